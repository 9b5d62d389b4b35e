/*
 * Lets only one copy of the program run and shows its main window. Run takes a lock file from
 * platform::InstanceGuard and builds the raise path in the guard's folder before choosing a
 * branch, because both branches read m_strRaisePath. If another copy holds the lock,
 * RaiseRunningCopy asks that copy, through the raise path, to bring its window forward, then exits
 * with 0. Otherwise Run checks for a display, sets up Qt and the message pump, and InitInstance
 * runs the main dialog modally while a raise server listens for later copies.
 */
#include "app/MainApp.h"

#include "app/MainDlg.h"
#include "app/QtModalUi.h"
#include "app/RaiseChannel.h"
#include "platform/InstanceGuard.h"
#include "platform/qt/QtMessagePump.h"
#include "resources/ResourceIds.h"
#include "skin/FocusRingStyle.h"
#include "skin/ResourcePaths.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool HasDisplay()
{
    // Any one of the three variables, set and non-empty, is enough; a variable set to an empty
    // string counts as unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

}  // namespace

int CMainApp::Run(int argc, char** argv)
{
    platform::InstanceGuard guard;
    const platform::InstanceState state = guard.Acquire("vizedo.lock");
    m_strRaisePath = guard.Folder() + "/vizedo.raise";
    switch (state) {
    case platform::InstanceState::AnotherRuns:
        return RaiseRunningCopy(argc, argv);
    // The lock could not be made, so a second copy started now would run beside this one instead
    // of raising it.
    case platform::InstanceState::Unguarded:
        std::fprintf(stderr, "vizedo: cannot make the single-copy lock (%s); running anyway\n",
                     guard.Failure().c_str());
        break;
    case platform::InstanceState::First:
        break;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "vizedo: no display to show the window on (DISPLAY is not set).\n"
                             "Start it from a desktop session, or under Xvfb.\n");
        return 1;
    }
    QApplication application(argc, argv);
    SetUpApplication();
    // Workers report through synchronous messages to this thread; without the pump the first
    // progress message would wait for ever.
    QtMessagePump pump;
    if (!pump.IsInstalled()) {
        std::fprintf(stderr, "vizedo: cannot set up the message pump of the window "
                             "(no event descriptor); see the system log for why.\n");
        return 1;
    }
    // InitInstance's result is ignored: once the window closes, the exit status is always 0.
    InitInstance();
    return 0;
}

void CMainApp::SetUpApplication()
{
    QApplication::setApplicationName("Vizedo");
    // Where the focus is shows in every dialog, for those who work by keyboard alone.
    QApplication::setStyle(new CFocusRingStyle);
    QApplication::setWindowIcon(QIcon(IconResourcePath(IDI_MAINFRAME)));
}

bool CMainApp::InitInstance()
{
    CQtModalUi modal;
    CMainDlg dialog(modal);
    // The lambda holds the dialog by reference; this is sound because raiser is declared after
    // dialog and so is destroyed before it.
    CRaiseServer raiser(QFile::decodeName(m_strRaisePath.c_str()), [&dialog] { dialog.BringToFront(); });
    if (!raiser.IsListening())
        std::fprintf(stderr, "vizedo: a second copy will not be able to bring this window to the "
                             "front (%s)\n",
                     raiser.Failure().toLocal8Bit().constData());
    dialog.DoModal();
    return false;
}

// Still one window: this copy ends, and the running one comes to the front. A user who
// started it from a terminal is told what happened; a desktop launcher shows nothing.
int CMainApp::RaiseRunningCopy(int argc, char** argv) const
{
    // This branch uses only a core application and no widgets, so it needs no display.
    const QCoreApplication application(argc, argv);
    QString failure;
    const RaiseAnswer answer = AskRunningCopyToRaise(QFile::decodeName(m_strRaisePath.c_str()), &failure);
    // The request has already been sent by this point, so the running window is raised even when
    // there is no terminal to report to.
    if (!isatty(STDERR_FILENO))
        return 0;
    switch (answer) {
    case RaiseAnswer::Raised:
        std::fprintf(stderr, "vizedo: already running; its window was brought to the front\n");
        break;
    case RaiseAnswer::Pending:
        std::fprintf(stderr, "vizedo: already running; its window comes to the front as soon "
                             "as it is free\n");
        break;
    case RaiseAnswer::Unreached:
        std::fprintf(stderr, "vizedo: already running, but its window could not be brought to "
                             "the front (%s)\n",
                     failure.toLocal8Bit().constData());
        break;
    }
    return 0;
}
