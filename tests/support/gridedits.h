#pragma once

#include "core/model/project.h"

namespace pleq::test {

// A fixture's writes into the project's grids, past the operations (and
// their plate lock): one cell of a value set back whole.

inline void setLayoutWell(Project& project, int col, int row, const QString& text)
{
    PlateGrid grid = project.plateLayout();
    grid.setCell(col, row, text);
    project.setPlateLayout(grid);
}

inline void setDensity(Project& project, int col, int row, const QString& text)
{
    PlateGrid grid = project.densityTable();
    grid.setCell(col, row, text);
    project.setDensityTable(grid);
}

// A cell of sample `row` (1..N): column 0 its number, 1 its name, 2 its quantity.
inline void setSampleCell(Project& project, int col, int row, const QString& text)
{
    SampleTable samples = project.sampleTable();
    samples.setCell(col, row, text);
    project.setSampleTable(samples);
}

// Grows the sample list with empty rows or drops rows from its end.
inline void setSampleCount(Project& project, int count)
{
    SampleTable samples = project.sampleTable();
    if (count < samples.count())
        samples.truncate(count);
    while (samples.count() < count)
        samples.append({});
    project.setSampleTable(samples);
}

} // namespace pleq::test
