#pragma once

// A plate map written compactly: the wells that are not " - ", as "A1=S+"
// entries in row order (A1 .. A12, B1 .. H12). Failing comparisons then name
// the first well that differs.

#include "core/model/project.h"
#include "core/model/grids.h"

#include <QStringList>

namespace pleq::test {

inline QString wellName(int col, int row)
{
    return PlateGrid::rowLetter(row) + QString::number(col);
}

inline QStringList wellsOf(const PlateGrid& plate)
{
    QStringList wells;
    for (int row = 1; row <= PlateGrid::Rows; ++row)
        for (int col = 1; col <= PlateGrid::Columns; ++col)
            if (plate.cell(col, row) != Project::EmptyWell)
                wells.append(wellName(col, row) + QLatin1Char('=') + plate.cell(col, row));
    return wells;
}

// The same entries in row order, whatever order they were written in.
inline QStringList sortedWells(const QStringList& entries)
{
    PlateGrid plate(Project::EmptyWell);
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const int row = entry.at(0).unicode() - 'A' + 1;
        const int col = entry.mid(1, eq - 1).toInt();
        Q_ASSERT(eq > 1 && row >= 1 && row <= 8 && col >= 1 && col <= 12);
        plate.setCell(col, row, entry.mid(eq + 1));
    }
    return wellsOf(plate);
}

// The header cells a file gets are "1".."12", "A".."H" and the corner " - ":
// the map keeps none of a file's own.
inline bool headersIntact(const PlateGrid& plate)
{
    return plate.fileHeaders().isEmpty();
}

} // namespace pleq::test
