#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QWidget;

namespace pleq {

class ReaderLink;
class Session;

// The main window's hidden diagnostic controls: "Инициализация" (open), "тест"
// (send) and the command text it sends.
struct DiagnosticControls {
    QPushButton* open = nullptr;
    QPushButton* send = nullptr;
    QLineEdit* command = nullptr;
};

// The main window's ways to the session's reader link: its hidden diagnostic
// controls open the port and send a command, Ctrl+L in the main window opens
// the log window (as showLog does for a click on the calculation window's
// connection label), and a running acquisition stops when the main window
// closes, releasing the port at once. The calculation window starts and stops
// the link and shows its state itself.
class ReaderControls : public QObject
{
    Q_OBJECT
public:
    static constexpr auto LogShortcut = Qt::CTRL | Qt::Key_L;

    ReaderControls(Session& session, QWidget* mainWindow, const DiagnosticControls& diagnostics, QWidget* logWindow);
    ~ReaderControls() override;

    void showLog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReaderLink& m_link;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_logWindow;
    DiagnosticControls m_diagnostics;
    // Only compared with the watched object, never used: an object being
    // destroyed still passes its last events through the filter.
    const QObject* m_filteredWindow = nullptr;
};

} // namespace pleq
