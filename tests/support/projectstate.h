#pragma once

#include "core/model/project.h"

#include <QStringList>

namespace pleq::test {

// Every field of a project, one line each ("executor=Иванова", "densities
// A1=0,5", "samples 1,1=Проба №1"), for comparing whole projects: a QCOMPARE
// of two states names the first line that differs.
inline QStringList projectState(const Project& project)
{
    QStringList lines{
        QStringLiteral("executor=") + project.executor(),
        QStringLiteral("kit=") + project.kitRow(),
        QStringLiteral("plate name=") + project.plateName(),
        QStringLiteral("first well=") + project.firstRow().text() + project.firstColumn().text(),
        QStringLiteral("horizontal=%1").arg(project.horizontal()),
        QStringLiteral("control count=") + project.controlCount().text(),
        QStringLiteral("repetitions=") + project.repetitions().text(),
        QStringLiteral("material=%1").arg(int(project.material())),
        QStringLiteral("log=") + project.readerLog().join(QLatin1Char('|')),
        QStringLiteral("locked=%1").arg(project.plateLocked()),
    };
    const auto plate = [&lines](const char* name, const PlateGrid& grid) {
        for (int row = 1; row <= PlateGrid::Rows; ++row)
            for (int col = 1; col <= PlateGrid::Columns; ++col)
                lines.append(QStringLiteral("%1 %2=%3")
                                 .arg(QLatin1String(name), PlateGrid::rowLetter(row) + QString::number(col),
                                      grid.cell(col, row)));
        lines.append(QStringLiteral("%1 file headers=%2").arg(QLatin1String(name), grid.fileHeaders().join(u'|')));
    };
    plate("layout", project.plateLayout());
    plate("densities", project.densityTable());
    plate("results", project.resultTable());
    const SampleTable& samples = project.sampleTable();
    // The rows as the project file counts them, the header row included.
    lines.append(QStringLiteral("samples rows=%1").arg(samples.count() + 1));
    for (int row = 1; row <= samples.count(); ++row)
        for (int col = 0; col < SampleTable::Columns; ++col)
            lines.append(QStringLiteral("samples %1,%2=%3").arg(col).arg(row).arg(samples.cell(col, row)));
    lines.append(QStringLiteral("samples file headers=") + samples.fileHeaders().join(u'|'));
    for (int col = 1; col <= PlateGrid::Columns; ++col)
        for (int row = 1; row <= PlateGrid::Rows; ++row) {
            const WellResult& well = project.resultWells().at(col, row);
            lines.append(QStringLiteral("result %1%2=%3 %4")
                             .arg(PlateGrid::rowLetter(row))
                             .arg(col)
                             .arg(well.value ? QString::number(*well.value) : QStringLiteral("none"),
                                  QLatin1String(verdictName(well.verdict))));
        }
    for (const SummaryValue& value : project.summary())
        lines.append(QStringLiteral("summary %1=%2 %3|%4 %5 %6")
                         .arg(value.slot)
                         .arg(value.name, value.caption, value.value, QLatin1String(summaryColorName(value.color)))
                         .arg(value.visible));
    return lines;
}

// The lines of `after` that `before` does not hold, in order.
inline QStringList changedLines(const QStringList& before, const QStringList& after)
{
    QStringList changed;
    for (const QString& line : after)
        if (!before.contains(line))
            changed.append(line);
    return changed;
}

} // namespace pleq::test
