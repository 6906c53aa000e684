#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace pleq {

class ArchiveSession;
class CalculationSession;
class DensityView;
class EditStack;
class GridView;
class Project;
class ProtocolWindow;
class ReaderLink;
class Session;

// CalculationWindow, "Расчет": the densities of the plate (typed in while "Ручной ввод" is
// checked, or fetched by the session's reader link: "Получить данные" and
// "Прервать" start and stop it, and they, the connection label and the error
// box of a failed acquisition follow the link's state as the session signals
// it), the coloured result grid and the ten summary slots of the last
// calculation. The run goes to the session, which keeps it while the plate is
// as it left it; the densities change only through the undo stack. While the
// plate is locked nothing here changes the densities or the results.
class CalculationWindow : public QWidget
{
    Q_OBJECT
public:
    // Runs go to `session`, edits through `edits`; both hold the same project.
    CalculationWindow(CalculationSession& session, EditStack& edits, QWidget* parent = nullptr);

    void calculate();            // "Расчет"
    void writeAndShowProtocol(); // "Протокол"
    void clearAllDensities();    // "Очистить данные"

    // The archive "Протокол" stores each run in; none: the protocol only.
    void setArchiveSession(ArchiveSession* session) { m_archive = session; }
    // The session whose reader link "Получить данные" and "Прервать" start
    // and stop; the buttons, the connection label and the error box of a
    // failed acquisition follow the link's state as the session signals it.
    // Without it they stay as they are.
    void connectReader(Session& session);

Q_SIGNALS:
    // A click on the connection label: the reader's log is wanted.
    void readerLogRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's parts, one per group box.
    QGroupBox* createDensityBox();
    void connectDensityGrid();
    QGroupBox* createCalculationBox();
    QGroupBox* createSummaryBox(QWidget* parent);

    // The density grid's keys: a block pasted, wells cleared.
    void pasteBlock(QPoint well, const QString& text);
    void clearWells(const QList<QPoint>& wells);
    void showProtocol(const QString& path); // in the viewer, or in a window of ours
    void showSummary();
    void manualEntryChanged();
    void setPlateLocked(bool locked);
    void showConnection(bool established);
    void showAcquiring(bool running);

    CalculationSession& m_session;
    EditStack& m_edits;
    ReaderLink* m_reader = nullptr;
    Project& m_project;
    DensityView* m_densityGrid;
    GridView* m_resultGrid;
    QCheckBox* m_manualEntryBox;
    QPushButton* m_calculateButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_connectionLabel = nullptr;
    std::array<QLabel*, 10> m_labels{};        // by slot
    QPointer<ProtocolWindow> m_protocolWindow; // where no viewer opens result.txt
    ArchiveSession* m_archive = nullptr;
};

} // namespace pleq
