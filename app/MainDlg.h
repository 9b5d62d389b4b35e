// The main window: its state, its commands, its reaction to the workers' messages and its
// status display. It draws nothing itself; it asks its controls to show values.
#pragma once

#include "app/WindowTimers.h"
#include "platform/WinTypes.h"
#include "platform/qt/QtMessageTarget.h"
#include "skin/SkinDialog.h"

#include <QFont>
#include <QIcon>

#include <cstdint>
#include <memory>

class CCommSession;
class CModalUi;
class CPercentProgressBar;
class CSkinButton;
class CTransparentStatic;

namespace Ui {
class MainDlg;
}

constexpr int TIMER_STATUS = 1;
constexpr int TIMER_PASSWORD = 2;
constexpr unsigned TIMER_STATUS_MS = 5000;

class CMainDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CMainDlg(CModalUi& modal, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // OnInitDialog, the modal run, then DestroyWindow.
    int DoModal();
    bool OnInitDialog();
    // Stops the timers, stores the preferences and ends the session (its threads and port)
    // before the window's message target goes away. Runs once.
    void DestroyWindow();

    // Shows the window (and a dialog it has open) above the others, restored if minimised.
    void BringToFront();

    // Commands.
    void OnFileOpenSave();
    void OnDownUpLoad();
    void OnCancelTransfer();
    void OnCloseButton();
    void OnTimer(int id);
    void OnSetting();
    void OnPasswordTimer();

    // Display.
    void SetProgress(int percent);
    void RefreshModeView();
    void RefreshStatusLine();
    void ShowFilePath(const QString& text);
    void ShowNotice(const QString& text);
    int ShowResultBox(int kind, const QString& text);

    // The look of skin 0 Blue, 1 Red or 2 Green (colours, icons, bitmap, button order by the
    // skin variant); any other value changes nothing.
    void ApplySkin(int skin);

    // Worker messages, dispatched by the message table.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnTransferResult(int code);
    void OnTransferProgress(WPARAM done, LPARAM total);
    void OnWaitNotice();
    void OnUploadFileName();
    void OnUploadSaved(int result);

    CCommSession* Session() const { return m_pSession.get(); }
    const CWindowTimers& Timers() const { return m_timers; }
    platform::HWND MessageTarget() { return &m_target; }

    // Members in the order the window declares them.
    CPercentProgressBar* m_progress;
    CTransparentStatic* m_pathLine;
    CTransparentStatic* m_statusLine;
    CTransparentStatic* m_noticeLine;
    QIcon m_hIcon;
    QFont m_fontText;
    CSkinButton* m_downUpLoadButton;
    CSkinButton* m_settingButton;
    CSkinButton* m_cancelButton;
    CSkinButton* m_fileOpenSaveButton;
    CSkinButton* m_closeButton;
    std::int32_t m_nAccount = 0;
    std::int32_t m_nSkinVersion = 2;
    std::int32_t m_nModel = 2;
    std::int32_t m_nProtocol = 2;
    std::int32_t m_bPasswordPending = 0;
    std::int32_t m_nMode = 0;
    std::int32_t m_nTransferState = 0;
    std::int32_t m_nSkin = 2;
    std::int32_t m_bCloseAllowed = 0;
    QString m_strFilePath;
    QString m_strUploadFolder;
    QString m_strUploadName;
    QFont m_fontProgress;
    // Where the file and folder choosers open: the folder of the file (or the folder) last
    // chosen, kept with the preferences; empty for the working folder.
    QString m_strLastFolder;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Sees every key press for the window and its controls before they do (the Home key).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartTransfer();
    QString ChooseXmodemSaveFile();
    void DescribeStartWait();
    void OnSysCommand(int command);
    void DiscardFailedXmodemUpload(int code);
    void ApplyButtonOrder();
    void ApplyTabOrder();
    void ShowSystemMenu(const QPoint& globalPos);
    // Shift+F10, the keyboard's other way to a context menu, for a control of this window.
    bool OpenMenuByKeyboard(QObject* watched, QEvent* event);

    CModalUi& m_modal;
    std::unique_ptr<Ui::MainDlg> m_ui;
    // Declared before the session, so that it outlives it: the session's threads send to it.
    QtMessageTarget m_target;
    std::unique_ptr<CCommSession> m_pSession;
    CWindowTimers m_timers;
    bool m_bDestroyed = false;
};
