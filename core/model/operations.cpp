#include "core/model/operations.h"

#include "core/model/project.h"

namespace pleq {

void newProject(Project& project)
{
    project.ensureUnlocked();
    project.resetSummary();
}

void changeKit(Project& project, Kit kit)
{
    project.ensureUnlocked();
    project.selectKit(kit);
}

int addSampleRow(Project& project)
{
    project.ensureUnlocked();
    SampleTable samples = project.sampleTable();
    const int n = samples.count() + 1;
    samples.append({QString::number(n), QStringLiteral("Проба №") + QString::number(n), QStringLiteral("1")});
    project.setSampleTable(samples);
    return n;
}

void deleteSampleRow(Project& project, int row)
{
    project.ensureUnlocked();
    SampleTable samples = project.sampleTable();
    const int last = samples.count();
    if (row < 1 || row > last)
        return;
    if (last == 1) {
        samples.sample(1) = {QStringLiteral("1"), QStringLiteral("Проба крови №1"), QStringLiteral("1")};
        project.setSampleTable(samples);
        return;
    }
    for (int i = row; i < last; ++i)
        samples.sample(i) = {QString::number(i), samples.sample(i + 1).name, samples.sample(i + 1).quantity};
    samples.truncate(last - 1);
    project.setSampleTable(samples);
}

void clearDensities(Project& project)
{
    project.ensureUnlocked();
    PlateGrid densities = project.densityTable();
    for (int col = 1; col <= PlateGrid::Columns; ++col)
        for (int row = 1; row <= PlateGrid::Rows; ++row)
            densities.setCell(col, row, QString());
    project.setDensityTable(densities);
}

void changeExecutor(Project& project, const QString& name)
{
    project.ensureUnlocked();
    project.setExecutor(name);
}

void changePlateName(Project& project, const QString& name)
{
    project.ensureUnlocked();
    project.setPlateName(name);
}

void changeFirstWell(Project& project, const FirstWell& well)
{
    project.ensureUnlocked();
    project.setFirstWell(well);
}

void changeRepetitions(Project& project, const Repetitions& repetitions)
{
    project.ensureUnlocked();
    project.setRepetitions(repetitions);
}

void changeControlCount(Project& project, const ControlCount& count)
{
    project.ensureUnlocked();
    project.setControlCount(count);
}

void changeMaterial(Project& project, Material material)
{
    project.ensureUnlocked();
    project.setMaterial(material);
}

void changeOrientation(Project& project, bool horizontal)
{
    project.ensureUnlocked();
    project.setHorizontal(horizontal);
}

void changeSampleCell(Project& project, int col, int row, const QString& text)
{
    project.ensureUnlocked();
    SampleTable samples = project.sampleTable();
    samples.setCell(col, row, text);
    project.setSampleTable(samples);
}

void changeDensityCell(Project& project, int col, int row, const QString& text)
{
    project.ensureUnlocked();
    PlateGrid densities = project.densityTable();
    densities.setCell(col, row, text);
    project.setDensityTable(densities);
}

void restoreKit(Project& project, Kit kit, bool horizontal)
{
    project.ensureUnlocked();
    if (project.kit() != kit)
        project.selectKit(kit);
    project.setHorizontal(horizontal);
}

void restorePlateLayout(Project& project, const PlateGrid& layout)
{
    project.ensureUnlocked();
    project.setPlateLayout(layout);
}

void restoreSampleTable(Project& project, const SampleTable& samples)
{
    project.ensureUnlocked();
    project.setSampleTable(samples);
}

void restoreDensities(Project& project, const PlateGrid& densities)
{
    project.ensureUnlocked();
    project.setDensityTable(densities);
}

} // namespace pleq
