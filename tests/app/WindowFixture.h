// The main window on COM1 mapped to a pty, its modal seam answered by a script, and the box
// on the pty master played by a script on a thread of its own while the test thread runs the
// window's event loop.
#pragma once

#include "app/MainDlg.h"
#include "tests/app/ScriptedModalUi.h"
#include "tests/protocol/TransferFixture.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QWidget;

class WindowTest : public testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // Constructs the window, initialises it and shows it.
    void Open();
    // Runs the event loop until `done` holds; false (and a failure) when a hang guard of
    // 30 s passes first.
    bool RunUntil(const std::function<bool()>& done);
    // Clicks a visible, enabled control of the window.
    void Click(QWidget* control);
    // Presses DownLoad/UpLoad, then plays `script` as the box until the transfer is over and
    // the worker has ended. A cancel the box requests is clicked on the window's Cancel.
    void RunTransfer(const std::function<void(Box&)>& script);

    std::string MakeFile(const std::string& name, const Bytes& content) const;
    QString StatusText() const;
    QString Q(const std::string& text) const { return QString::fromStdString(text); }

    TestHome home;
    PtyPair pty;
    ScriptedModalUi modal;
    std::unique_ptr<CMainDlg> window;
    std::atomic<bool> cancelRequested{false};
    // The status line and title right after the transfer started.
    QString statusWhileRunning;
};

// The window's control with this id.
QWidget* Control(QWidget* window, int id);

// Runs the event loop until `done` holds; false (and a failure) when `guardMs` pass first.
bool RunEventsUntil(const std::function<bool()>& done, int guardMs);
