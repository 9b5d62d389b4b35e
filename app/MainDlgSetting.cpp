// The Setting command and the administrator's password request (the Home key).
#include "app/MainDlg.h"

#include "dialogs/ModalUi.h"
#include "dialogs/PortSettingDlg.h"
#include "resources/ResourceIds.h"
#include "serial/CommSession.h"

#include <QKeyEvent>

namespace {

constexpr unsigned TIMER_PASSWORD_MS = 100;
constexpr int kAdministrator = 2;

}  // namespace

void CMainDlg::OnSetting()
{
    CPortSettingDlg dialog(this, m_modal, *m_pSession, m_nMode, m_nSkin, m_nProtocol,
                           m_nAccount, m_nSkinVersion, m_nModel);
    dialog.m_strLastFolder = m_strLastFolder;
    const int result = dialog.exec();
    // A firmware file viewed there moves the choosers' folder, whatever the dialog's end.
    m_strLastFolder = dialog.m_strLastFolder;
    if (result != QDialog::Accepted)
        return;
    if (dialog.m_nMode != m_nMode) {
        m_nMode = dialog.m_nMode;
        RefreshModeView();
        ShowFilePath(QString());
        m_strFilePath.clear();
    }
    if (dialog.m_nSkin != m_nSkin || dialog.m_nSkinVersion != m_nSkinVersion) {
        m_nSkin = dialog.m_nSkin;
        m_nSkinVersion = dialog.m_nSkinVersion;
        ApplySkin(m_nSkin);
    }
    // After the skin: its colours that depend on the model follow the model it was shown with.
    m_nAccount = dialog.m_nAccount;
    m_nModel = dialog.m_nModel;
    m_nProtocol = dialog.m_nProtocol;
    RefreshStatusLine();
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (OpenMenuByKeyboard(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress && !m_bPasswordPending &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget == this || isAncestorOf(widget))) {
            m_bPasswordPending = 1;
            m_timers.SetTimer(TIMER_PASSWORD, TIMER_PASSWORD_MS);
        }
    }
    return QDialog::eventFilter(watched, event);   // the key goes on as usual
}

// Only the right password grants Administrator: a dialog closed with Escape or its close box
// grants nothing.
void CMainDlg::OnPasswordTimer()
{
    m_timers.KillTimer(TIMER_PASSWORD);
    m_timers.KillTimer(TIMER_STATUS);
    if (m_modal.RunPasswordDialog(this) == IDOK) {
        m_nAccount = kAdministrator;
        RefreshStatusLine();
        RefreshModeView();
    }
    m_bPasswordPending = 0;
    m_timers.SetTimer(TIMER_STATUS, TIMER_STATUS_MS);
}
