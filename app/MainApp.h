// The application: lets one copy run, then runs the main window until it closes.
#pragma once

class CMainApp {
public:
    // The process's exit status: 0 after the window closed or when another copy runs,
    // non-zero when the window cannot be shown at all.
    int Run(int argc, char** argv);
    // The application's name and icon, which every window and the About box take.
    static void SetUpApplication();

private:
    // Runs the main window modally; returns false so that the process ends after it.
    bool InitInstance();
};
