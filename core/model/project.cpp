#include "core/model/project.h"

#include "core/model/errors.h"
#include "core/kits/catalogue.h"

namespace pleq {

const QString Project::EmptyWell = QStringLiteral(" - ");
const QString Project::PlateLockedMessage =
    QStringLiteral("Идет получение данных с ридера. Дождитесь окончания или нажмите «Прервать».");

Project::Project(QObject* parent)
    : QObject(parent)
{
    resetSampleTable();
}

void Project::setExecutor(const QString& name)
{
    if (m_executor == name)
        return;
    m_executor = name;
    Q_EMIT settingsChanged();
}

void Project::setPlateLocked(bool locked)
{
    if (m_plateLocked == locked)
        return;
    m_plateLocked = locked;
    Q_EMIT plateLockChanged(locked);
}

void Project::ensureUnlocked() const
{
    if (m_plateLocked)
        throw Error(PlateLockedMessage);
}

QString Project::kitRow() const
{
    return kitEntry(m_kit).rowText();
}

bool Project::materialOffered() const
{
    return kitEntry(m_kit).materialOffered;
}

bool Project::horizontalOffered() const
{
    return kitEntry(m_kit).horizontalOffered();
}

void Project::selectKit(Kit kit)
{
    m_kit = kit;
    m_horizontal = false;
    Q_EMIT kitChanged();
    Q_EMIT settingsChanged();
}

void Project::setPlateName(const QString& name)
{
    if (m_plateName == name)
        return;
    m_plateName = name;
    Q_EMIT settingsChanged();
}

void Project::setFirstWell(const FirstWell& well)
{
    if (m_firstWell == well)
        return;
    m_firstWell = well;
    Q_EMIT settingsChanged();
}

void Project::setHorizontal(bool horizontal)
{
    if (m_horizontal == horizontal)
        return;
    m_horizontal = horizontal;
    Q_EMIT settingsChanged();
}

void Project::setControlCount(const ControlCount& count)
{
    if (m_controlCount == count)
        return;
    m_controlCount = count;
    Q_EMIT settingsChanged();
}

void Project::setRepetitions(const Repetitions& repetitions)
{
    if (m_repetitions == repetitions)
        return;
    m_repetitions = repetitions;
    Q_EMIT settingsChanged();
}

void Project::setMaterial(Material material)
{
    if (m_material == material)
        return;
    m_material = material;
    Q_EMIT settingsChanged();
}

void Project::setSummaryValue(const SummaryValue& value)
{
    m_summary.put(value);
    Q_EMIT summaryChanged();
}

void Project::appendLog(const QString& line)
{
    m_log.append(line);
    Q_EMIT logAppended(line);
}

void Project::setPlateLayout(const PlateGrid& grid)
{
    if (m_layout == grid)
        return;
    m_layout = grid;
    Q_EMIT plateLayoutChanged();
}

void Project::setSampleTable(const SampleTable& table)
{
    if (m_samples == table)
        return;
    m_samples = table;
    Q_EMIT sampleTableChanged();
}

void Project::setDensityTable(const PlateGrid& grid)
{
    if (m_densities == grid)
        return;
    m_densities = grid;
    Q_EMIT densityTableChanged();
}

void Project::replaceGrids(const PlateGrid& layout, const SampleTable& samples, const PlateGrid& densities)
{
    setPlateLayout(layout);
    setSampleTable(samples);
    setDensityTable(densities);
    Q_EMIT gridsReplaced();
}

void Project::fillEmptyLayout()
{
    setPlateLayout(PlateGrid(EmptyWell));
}

void Project::fillEmptyDensities()
{
    setDensityTable(PlateGrid());
}

void Project::fillEmptyResults()
{
    m_resultWells = PlateWells();
    if (m_results == PlateGrid())
        return;
    m_results = PlateGrid();
    Q_EMIT resultTableChanged();
}

void Project::setResultWells(const PlateWells& wells)
{
    m_resultWells = wells;
    PlateGrid results;
    for (int col = 1; col <= PlateGrid::Columns; ++col)
        for (int row = 1; row <= PlateGrid::Rows; ++row)
            results.setCell(col, row, wells.at(col, row).shownText());
    if (m_results == results)
        return;
    m_results = results;
    Q_EMIT resultTableChanged();
}

void Project::resetSummary()
{
    m_summary.clearValues();
    Q_EMIT summaryChanged();
}

void Project::resetSampleTable()
{
    SampleTable samples;
    samples.append({QStringLiteral("1"), QStringLiteral("Проба №1"), QStringLiteral("1")});
    setSampleTable(samples);
}

} // namespace pleq
