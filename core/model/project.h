#pragma once

#include "core/kits/kit.h"
#include "core/model/settings.h"
#include "core/model/grids.h"
#include "core/model/summary.h"
#include "core/model/wellresult.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace pleq {

// The one project the application holds, every piece in the text form its
// control shows, and the results of the last calculation as values. The
// windows present it and write the user's edits into it through the
// operations (core/model/operations.h and the folders'); the layout rules,
// calculations, project file, protocol and acquisition work on it alone, so
// they run the same without the windows (pleq-cli, tests).
class Project : public QObject
{
    Q_OBJECT
public:
    static const QString EmptyWell; // " - "

    explicit Project(QObject* parent = nullptr);

    // --- settings ---
    const QString& executor() const { return m_executor; }
    void setExecutor(const QString& name);

    // The kit; its catalogue entry (core/kits/catalogue.h) holds all that depends on it.
    Kit kit() const { return m_kit; }
    int kitIndex() const { return int(m_kit); } // the kit box row
    QString kitRow() const;
    int kitCode() const { return kitIndex() + 1; } // 1..5
    // The kit change: selects the kit and checks the vertical orientation.
    // The caption, the material box and the horizontal choice follow from the
    // kit's entry and are derived, never stored.
    void selectKit(Kit kit);
    bool materialOffered() const;
    bool horizontalOffered() const;
    QString caption() const { return QStringLiteral("Проект [") + kitRow() + QLatin1Char(']'); }

    const QString& plateName() const { return m_plateName; }
    void setPlateName(const QString& name);
    const FirstWell& firstWell() const { return m_firstWell; }
    const FirstRow& firstRow() const { return m_firstWell.row; }
    const FirstColumn& firstColumn() const { return m_firstWell.column; }
    void setFirstWell(const FirstWell& well);
    bool horizontal() const { return m_horizontal; } // else vertical
    void setHorizontal(bool horizontal);
    const ControlCount& controlCount() const { return m_controlCount; }
    void setControlCount(const ControlCount& count);
    const Repetitions& repetitions() const { return m_repetitions; }
    void setRepetitions(const Repetitions& repetitions);
    Material material() const { return m_material; }
    void setMaterial(Material material);

    // --- the four grids, as values ---
    // Each setter signals its grid's change when the value differs.
    const PlateGrid& plateLayout() const { return m_layout; }
    void setPlateLayout(const PlateGrid& grid);
    const SampleTable& sampleTable() const { return m_samples; }
    void setSampleTable(const SampleTable& table);
    const PlateGrid& densityTable() const { return m_densities; }
    void setDensityTable(const PlateGrid& grid);
    // The result grid shows the wells of the last calculation, each by its
    // shown text; only setResultWells and fillEmptyResults change it.
    const PlateGrid& resultTable() const { return m_results; }
    // A project file's grids: each set as above, then gridsReplaced.
    void replaceGrids(const PlateGrid& layout, const SampleTable& samples, const PlateGrid& densities);

    // --- the results of the last calculation ---
    const PlateWells& resultWells() const { return m_resultWells; }
    void setResultWells(const PlateWells& wells);

    // --- the summary of the calculations ---
    const Summary& summary() const { return m_summary; }
    void setSummaryValue(const SummaryValue& value); // into its slot

    // --- the reader log ---
    const QStringList& readerLog() const { return m_log; }
    void appendLog(const QString& line);

    // --- the plate being read ---
    // While the reader fills the densities nothing may change the kit, the
    // layout, the sample list, the densities, the results or the open project:
    // the densities go into the wells of the layout the acquisition began with.
    bool plateLocked() const { return m_plateLocked; }
    void setPlateLocked(bool locked);
    // Throws Error (PlateLockedMessage) while the plate is locked; every
    // operation that changes the plate calls it first.
    void ensureUnlocked() const;
    static const QString PlateLockedMessage;

    // --- the four reset operations ---
    void fillEmptyLayout();    // every well " - "
    void fillEmptyDensities(); // every well empty
    void fillEmptyResults();   // no well has a result: every well empty
    void resetSummary();       // the ten slots show "-"; colours stay

    // The sample list as it stands at start: "1", "Проба №1", "1".
    void resetSampleTable();

Q_SIGNALS:
    void settingsChanged();
    void kitChanged();
    void summaryChanged();
    void logAppended(const QString& line);
    void plateLockChanged(bool locked);
    void plateLayoutChanged();
    void sampleTableChanged();
    void densityTableChanged();
    void resultTableChanged();
    // The grids were replaced whole (a project file opened): a view starts afresh.
    void gridsReplaced();

private:
    QString m_executor;
    Kit m_kit = Kit::K01;
    QString m_plateName = QStringLiteral("Новый");
    FirstWell m_firstWell;
    bool m_horizontal = false;
    ControlCount m_controlCount;
    Repetitions m_repetitions;
    Material m_material = Material::Serum;

    PlateGrid m_layout{EmptyWell};
    SampleTable m_samples;
    PlateGrid m_densities;
    PlateGrid m_results;
    PlateWells m_resultWells;

    Summary m_summary;
    QStringList m_log;
    bool m_plateLocked = false;
};

} // namespace pleq
