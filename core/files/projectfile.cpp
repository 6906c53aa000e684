#include "core/files/projectfile.h"

#include "core/files/fileio.h"
#include "core/model/errors.h"
#include "core/kits/catalogue.h"
#include "core/model/project.h"

#include <QList>
#include <QStringList>

namespace pleq {

namespace {

// Line numbers of the fixed part of the file (1-based, as people count them).
constexpr int ExecutorLine = 1;
constexpr int KitLine = 2;
constexpr int LayoutLine = 3; // 117 lines, column by column
constexpr int PlateNameLine = 120;
constexpr int FirstRowLine = 121;
constexpr int FirstColumnLine = 122;
constexpr int HorizontalLine = 123;
constexpr int VerticalLine = 124;
constexpr int ControlCountLine = 125;
constexpr int RepetitionsLine = 126;
constexpr int SampleCountLine = 127;
constexpr int SamplesLine = 128; // 3 * (N + 1) lines, column by column
// A plate grid in the file: its wells and its header cells, 13 x 9.
constexpr int PlateFileColumns = PlateGrid::Columns + 1;
constexpr int PlateFileRows = PlateGrid::Rows + 1;
constexpr int PlateCells = PlateFileColumns * PlateFileRows; // 117

const QString True = QStringLiteral("TRUE");
const QString False = QStringLiteral("FALSE");

// No project file comes near this; a larger file is a mistake, not a project.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

QString wellName(int col, int row)
{
    return PlateGrid::rowLetter(row) + QString::number(col);
}

// The header cells of a plate grid in the file's order: the corner, "A".."H", "1".."12".
QStringList plateHeaders(const QString& corner)
{
    QStringList texts{corner};
    for (int row = 1; row <= PlateGrid::Rows; ++row)
        texts.append(PlateGrid::rowLetter(row));
    for (int col = 1; col <= PlateGrid::Columns; ++col)
        texts.append(QString::number(col));
    return texts;
}

QStringList sampleHeaders()
{
    return {SampleTable::headerText(0), SampleTable::headerText(1), SampleTable::headerText(2)};
}

// A grid's header texts as a file holds them, when they are not the standard ones.
QStringList keptHeaders(const QStringList& texts, const QStringList& standard)
{
    return texts == standard ? QStringList() : texts;
}

// A plate grid from its 117 cells, column by column.
PlateGrid plateFromFile(const QStringList& cells, const QString& corner)
{
    PlateGrid grid;
    QStringList headers;
    int k = 0;
    for (int col = 0; col < PlateFileColumns; ++col) {
        for (int row = 0; row < PlateFileRows; ++row) {
            const QString& text = cells.at(k++);
            if (col == 0 || row == 0)
                headers.append(text);
            else
                grid.setCell(col, row, text);
        }
    }
    grid.setFileHeaders(keptHeaders(headers, plateHeaders(corner)));
    return grid;
}

QString plateCellName(const QString& grid, int col, int row)
{
    if (col == 0 || row == 0)
        return QStringLiteral("%1 header cell [%2,%3]").arg(grid).arg(col).arg(row);
    return QStringLiteral("%1 well %2").arg(grid, wellName(col, row));
}

QString sampleCellName(int col, int row)
{
    static const char* const columns[] = {"number", "name", "quantity"};
    if (row == 0)
        return QStringLiteral("sample list header \"%1\"").arg(QLatin1String(columns[col]));
    return QStringLiteral("%1 of sample %2").arg(QLatin1String(columns[col])).arg(row);
}

// Collects the lines of the file; every value must come back unchanged. A
// field's name is made only for the message that names it.
class Writer
{
public:
    void add(const QString& text, const QString& field)
    {
        add(text, [&] { return field; });
    }
    template<typename FieldName> void add(const QString& text, const FieldName& field)
    {
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            throw Error(QStringLiteral("The project cannot be saved: the %1 holds a line break").arg(field()));
        QString bad;
        files::appendWindows1251(m_bytes, text, '?', &bad);
        if (!bad.isEmpty())
            throw Error(
                QStringLiteral("The project cannot be saved: the %1 holds the character '%2' "
                               "(U+%3), which the Windows-1251 code page cannot store")
                    .arg(field(), bad)
                    .arg(QString::number(bad.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        m_bytes += "\r\n";
        ++m_lines;
    }
    void addPlate(const PlateGrid& grid, const QString& corner, const QString& name)
    {
        const QStringList headers = grid.fileHeaders().isEmpty() ? plateHeaders(corner) : grid.fileHeaders();
        int h = 0;
        for (int col = 0; col < PlateFileColumns; ++col)
            for (int row = 0; row < PlateFileRows; ++row)
                add(col == 0 || row == 0 ? headers.at(h++) : grid.cell(col, row),
                    [&] { return plateCellName(name, col, row); });
    }
    void reserve(qsizetype size) { m_bytes.reserve(size); }
    const QByteArray& bytes() const { return m_bytes; }
    int lines() const { return m_lines; }

private:
    QByteArray m_bytes;
    int m_lines = 0;
};

// The lines of a file: LF ends a line and a CR right before it is dropped, so
// a file that lost its CRs reads the same; a last line without an ending
// counts as a line. Only complete lines are split, the rest are looked up.
class Lines
{
public:
    explicit Lines(const QByteArray& bytes)
        : m_bytes(bytes)
    {
        for (qsizetype start = 0; start < bytes.size();) {
            m_starts.append(start);
            const qsizetype end = bytes.indexOf('\n', start);
            start = end < 0 ? bytes.size() : end + 1;
        }
        m_starts.append(bytes.size());
    }
    qsizetype count() const { return m_starts.size() - 1; }
    // Line n (1-based); a line past the end reads as an empty text.
    QString at(qint64 n) const
    {
        if (n < 1 || n > count())
            return QString();
        const qsizetype start = m_starts.at(qsizetype(n - 1));
        qsizetype end = m_starts.at(qsizetype(n));
        if (end > start && m_bytes.at(end - 1) == '\n')
            --end;
        if (end > start && m_bytes.at(end - 1) == '\r')
            --end;
        return files::fromWindows1251(m_bytes.mid(start, end - start));
    }
    // Line n as a value the project keeps. A CR that ends no line would stay
    // in the text, and the save refuses line breaks: such a file is refused
    // here, with the line and the field (`field()`, named only when needed).
    template<typename FieldName> QString value(qint64 n, FieldName field) const
    {
        QString text = at(n);
        if (text.contains(QLatin1Char('\r')))
            throw Error(QStringLiteral("Line %1: the %2 holds a carriage return that ends no line; "
                                       "the file is damaged and cannot be opened")
                            .arg(n)
                            .arg(field()));
        return text;
    }
    // `count` values from line `first` on; `field(i)` names the i-th.
    template<typename FieldName> QStringList range(qint64 first, int count, FieldName field) const
    {
        QStringList texts;
        texts.reserve(count);
        for (int i = 0; i < count; ++i)
            texts.append(value(first + i, [&] { return field(i); }));
        return texts;
    }

private:
    const QByteArray& m_bytes;
    QList<qsizetype> m_starts; // where each line begins, and the end of the file
};

// Everything a file restores, read and checked before the project is touched.
struct FileContent {
    QString executor;
    Kit kit = Kit::K01;
    QStringList layout;
    QString plateName, firstRow, firstColumn, controlCount, repetitions;
    bool horizontal = false;
    int sampleRows = 0;
    QStringList samples;
    QStringList densities;
    bool milk = false;
    bool serum = false;
};

FileContent parse(const QByteArray& bytes)
{
    const Lines lines(bytes);
    FileContent c;
    const auto named = [](const char* field) { return [field] { return QLatin1String(field); }; };
    // The i-th cell of a plate grid as the file holds it, column by column.
    const auto plateCell = [](const char* grid) {
        return [grid](int i) { return plateCellName(QLatin1String(grid), i / PlateFileRows, i % PlateFileRows); };
    };
    c.executor = lines.value(ExecutorLine, named("executor name"));

    // The kit is the second character of its row; a shorter line has none.
    const QString kitDigit = lines.at(KitLine).mid(1, 1);
    const int kit = toInt(kitDigit);
    if (kit < 1 || kit > KitCount)
        throw Error(
            QStringLiteral("Line 2 names no kit: '%1' is not a kit number from 1 to %2").arg(kitDigit).arg(KitCount));
    c.kit = Kit(kit - 1);

    c.layout = lines.range(LayoutLine, PlateCells, plateCell("plate layout"));
    c.plateName = lines.value(PlateNameLine, named("plate name"));
    c.firstRow = lines.value(FirstRowLine, named("first well row"));
    c.firstColumn = lines.value(FirstColumnLine, named("first well column"));
    // Vertical wins when both are marked; neither marked means vertical too.
    c.horizontal = lines.at(VerticalLine) != True && lines.at(HorizontalLine) == True;
    c.controlCount = lines.value(ControlCountLine, named("control count"));
    c.repetitions = lines.value(RepetitionsLine, named("repetitions"));

    const QString countText = lines.at(SampleCountLine);
    const int n = toInt(countText);
    if (n < 2)
        throw Error(
            QStringLiteral("Line 127: the sample list has %1 rows, at least 2 are needed (the header and one sample)")
                .arg(n));
    // The sample lines must all be there: a damaged count must not make the
    // open read (and allocate) far past the end of the file.
    const qint64 lastSampleLine = SamplesLine - 1 + 3 * (qint64(n) + 1);
    if (lastSampleLine > lines.count())
        throw Error(QStringLiteral("Line 127: the sample list of %1 rows needs the file to reach line %2, "
                                   "but it ends at line %3")
                        .arg(n)
                        .arg(lastSampleLine)
                        .arg(lines.count()));
    c.sampleRows = n;
    c.samples.reserve(3 * n);
    for (int col = 0; col < 3; ++col) // the line of row N in each column is not kept
        c.samples +=
            lines.range(SamplesLine + qint64(col) * (n + 1), n, [col](int row) { return sampleCellName(col, row); });

    const qint64 densityLine = lastSampleLine + 1;
    c.densities = lines.range(densityLine, PlateCells, plateCell("density table"));
    c.milk = lines.at(densityLine + PlateCells) == QLatin1String("1");
    c.serum = lines.at(densityLine + PlateCells + 1) == QLatin1String("1");
    return c;
}

} // namespace

QString projectFileName(const QString& chosen)
{
    return chosen.contains(QStringLiteral(".plq")) ? chosen : chosen + QStringLiteral(".plq");
}

QByteArray writeProjectFile(const Project& project)
{
    Writer w;
    w.reserve(4096); // a full plate's file is some 2 KB
    w.add(project.executor(), QStringLiteral("executor name"));
    w.add(project.kitRow(), QStringLiteral("kit"));
    w.addPlate(project.plateLayout(), Project::EmptyWell, QStringLiteral("plate layout"));
    w.add(project.plateName(), QStringLiteral("plate name"));
    w.add(project.firstRow().text(), QStringLiteral("first well row"));
    w.add(project.firstColumn().text(), QStringLiteral("first well column"));
    w.add(project.horizontal() ? True : False, {});
    w.add(project.horizontal() ? False : True, {});
    w.add(project.controlCount().text(), QStringLiteral("control count"));
    w.add(project.repetitions().text(), QStringLiteral("repetitions"));

    const SampleTable& samples = project.sampleTable();
    const int n = samples.count() + 1; // the header row and the samples
    if (n < 2)                         // such a file would not open again
        throw Error(QStringLiteral("The project cannot be saved: the sample list has no sample row"));
    w.add(QString::number(n), {});
    const QStringList headers = samples.fileHeaders().isEmpty() ? sampleHeaders() : samples.fileHeaders();
    for (int col = 0; col < SampleTable::Columns; ++col) {
        w.add(headers.at(col), [&] { return sampleCellName(col, 0); });
        for (int row = 1; row < n; ++row)
            w.add(samples.cell(col, row), [&] { return sampleCellName(col, row); });
        w.add(QString(), {}); // the row past the last sample
    }
    w.addPlate(project.densityTable(), QString(), QStringLiteral("density table"));
    w.add(project.material() == Material::Milk ? QStringLiteral("1") : QStringLiteral("0"), {});
    w.add(project.material() == Material::Serum ? QStringLiteral("1") : QStringLiteral("0"), {});
    Q_ASSERT(w.lines() == 249 + 3 * n);
    return w.bytes();
}

void readProjectFile(Project& project, const QByteArray& bytes)
{
    const FileContent c = parse(bytes);

    project.resetSummary();
    project.setExecutor(c.executor);
    project.setPlateName(c.plateName);
    project.setFirstWell({FirstRow::fromText(c.firstRow), FirstColumn::fromText(c.firstColumn)});
    project.setControlCount(ControlCount::fromText(c.controlCount));
    project.setRepetitions(Repetitions::fromText(c.repetitions));

    // The file's header cells are kept only where they are not the standard ones.
    SampleTable samples;
    const int n = c.sampleRows;
    for (int row = 1; row < n; ++row)
        samples.append({c.samples.at(row), c.samples.at(n + row), c.samples.at(2 * n + row)});
    samples.setFileHeaders(keptHeaders({c.samples.at(0), c.samples.at(n), c.samples.at(2 * n)}, sampleHeaders()));
    project.replaceGrids(plateFromFile(c.layout, Project::EmptyWell), samples, plateFromFile(c.densities, QString()));

    project.fillEmptyResults();

    if (c.milk)
        project.setMaterial(Material::Milk);
    if (c.serum)
        project.setMaterial(Material::Serum);

    // The kit change checks the vertical orientation; the stored one is then
    // selected again (kit 05 has no horizontal rule, so it stays vertical).
    project.selectKit(c.kit);
    project.setHorizontal(c.horizontal && project.horizontalOffered());
}

void saveProject(const Project& project, const QString& path)
{
    files::writeFileAtomically(path, writeProjectFile(project));
}

void openProject(Project& project, const QString& path)
{
    project.ensureUnlocked();
    readProjectFile(project, files::readFile(path, MaxFileSize));
}

} // namespace pleq
