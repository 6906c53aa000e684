#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace pleq {

// The texts of a plate's 96 wells: the plate map, the densities or the
// results. A well is addressed by its plate column (1..12) and row (1..8,
// A..H). The grids on screen add the header cells ("1".."12", "A".."H");
// they are no part of the value.
class PlateGrid
{
public:
    static constexpr int Columns = 12;
    static constexpr int Rows = 8;

    PlateGrid() = default; // every well empty
    explicit PlateGrid(const QString& blank) { m_wells.fill(blank); }

    const QString& cell(int col, int row) const { return m_wells[at(col, row)]; }
    void setCell(int col, int row, const QString& text) { m_wells[at(col, row)] = text; }

    // The texts a project file held in this grid's header cells, in the
    // file's order, kept only where they are not the standard ones, so that
    // such a file saves back as it was read. Only the project file reads them.
    const QStringList& fileHeaders() const { return m_fileHeaders; }
    void setFileHeaders(const QStringList& texts) { m_fileHeaders = texts; }

    bool operator==(const PlateGrid& other) const = default;

    // The row letter of row 1..8.
    static QString rowLetter(int row) { return QString(QLatin1Char(char('A' + row - 1))); }

private:
    static size_t at(int col, int row)
    {
        Q_ASSERT(col >= 1 && col <= Columns && row >= 1 && row <= Rows);
        return size_t((col - 1) * Rows + (row - 1));
    }

    std::array<QString, Columns * Rows> m_wells;
    QStringList m_fileHeaders;
};

// One sample of the sample list: its number (its row), its name and its
// quantity (the wells, or well pairs, it takes before repetition), as typed.
struct SampleRow {
    QString number;
    QString name;
    QString quantity;
    bool operator==(const SampleRow& other) const = default;
};

// The sample list: samples 1..count(). Column 0 of a sample is its number,
// 1 its name, 2 its quantity. The list's header row is no part of the value.
class SampleTable
{
public:
    static constexpr int Columns = 3;

    int count() const { return int(m_rows.size()); }
    const SampleRow& sample(int row) const { return m_rows.at(row - 1); }
    SampleRow& sample(int row) { return m_rows[row - 1]; }
    void append(const SampleRow& row) { m_rows.append(row); }
    // Keeps the first `count` samples.
    void truncate(int count) { m_rows.resize(count); }

    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // As PlateGrid::fileHeaders: the file's header row when it is not the standard one.
    const QStringList& fileHeaders() const { return m_fileHeaders; }
    void setFileHeaders(const QStringList& texts) { m_fileHeaders = texts; }

    bool operator==(const SampleTable& other) const = default;

    // The header of the list on screen and in the project file: "№", "Проба " (with its blank), "Кол-во".
    static QString headerText(int col);

private:
    QList<SampleRow> m_rows;
    QStringList m_fileHeaders;
};

inline QString SampleTable::headerText(int col)
{
    return col == 0 ? QStringLiteral("№") : col == 1 ? QStringLiteral("Проба ") : QStringLiteral("Кол-во");
}

inline const QString& SampleTable::cell(int col, int row) const
{
    const SampleRow& s = sample(row);
    return col == 0 ? s.number : col == 1 ? s.name : s.quantity;
}

inline void SampleTable::setCell(int col, int row, const QString& text)
{
    SampleRow& s = sample(row);
    (col == 0 ? s.number : col == 1 ? s.name : s.quantity) = text;
}

} // namespace pleq
