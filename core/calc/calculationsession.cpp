#include "core/calc/calculationsession.h"

#include "core/model/project.h"

namespace pleq {

CalculationSession::CalculationSession(Project& project, QObject* parent)
    : QObject(parent)
    , m_project(project)
{
    for (auto changed : {&Project::plateLayoutChanged, &Project::densityTableChanged, &Project::resultTableChanged,
                         &Project::gridsReplaced})
        connect(&m_project, changed, this, &CalculationSession::forget);
    connect(&m_project, &Project::kitChanged, this, &CalculationSession::forget);
    // Kits 04 and 05 calculate by the material; the plate name or the
    // executor may change without it.
    connect(&m_project, &Project::settingsChanged, this, [this] {
        if (m_project.material() != m_resultMaterial)
            forget();
    });
}

PlateResult CalculationSession::calculate(const MessageSink& message)
{
    m_lastRun.reset();
    PlateResult result = calculatePlate(m_project, message);
    m_lastRun = result;
    m_resultMaterial = m_project.material();
    return result;
}

} // namespace pleq
