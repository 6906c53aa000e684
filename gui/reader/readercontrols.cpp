#include "gui/reader/readercontrols.h"

#include "gui/app/dialogs.h"
#include "session/session.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace pleq {

ReaderControls::ReaderControls(Session& session, QWidget* mainWindow, const DiagnosticControls& diagnostics,
                               QWidget* logWindow)
    : QObject(mainWindow)
    , m_link(session.reader())
    , m_mainWindow(mainWindow)
    , m_logWindow(logWindow)
    , m_diagnostics(diagnostics)
{
    setObjectName(QStringLiteral("readerControls"));

    if (m_diagnostics.open)
        connect(m_diagnostics.open, &QPushButton::clicked, this,
                [this] { runCommand(m_mainWindow, [this] { m_link.openDiagnosticPort(); }); });
    if (m_diagnostics.send)
        connect(m_diagnostics.send, &QPushButton::clicked, this, [this] {
            runCommand(m_mainWindow, [this] {
                m_link.sendDiagnostic(m_diagnostics.command ? m_diagnostics.command->text() : QString());
            });
        });

    if (mainWindow) {
        auto* shortcut = new QShortcut(QKeySequence(LogShortcut), mainWindow);
        shortcut->setObjectName(QStringLiteral("main.readerLogShortcut"));
        connect(shortcut, &QShortcut::activated, this, &ReaderControls::showLog);
        m_filteredWindow = mainWindow;
        mainWindow->installEventFilter(this);
    }
}

ReaderControls::~ReaderControls() = default;

void ReaderControls::showLog()
{
    if (!m_logWindow)
        return;
    m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}

bool ReaderControls::eventFilter(QObject* watched, QEvent* event)
{
    // The application ends with the main window: a running acquisition stops
    // at once and releases the port.
    if (watched == m_filteredWindow && event->type() == QEvent::Close && m_link.acquiring())
        m_link.stop();
    return QObject::eventFilter(watched, event);
}

} // namespace pleq
