#include "app/MainApp.h"

#include "app/MainDlg.h"
#include "app/QtModalUi.h"
#include "platform/InstanceGuard.h"
#include "platform/qt/QtMessagePump.h"
#include "resources/ResourceIds.h"
#include "skin/FocusRingStyle.h"
#include "skin/ResourcePaths.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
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
    switch (guard.Acquire("vizedo.lock")) {
    case platform::InstanceState::AnotherRuns:
        return 0;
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
    dialog.DoModal();
    return false;
}
