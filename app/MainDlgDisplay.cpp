// What the main window shows: the workers' results and progress, the mode view and the
// three text lines.
#include "app/MainDlg.h"

#include "dialogs/ModalUi.h"
#include "app/StatusLine.h"
#include "app/UploadNaming.h"
#include "platform/File.h"
#include "protocol/Status.h"
#include "serial/CommSession.h"
#include "serial/PortProbe.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QFile>

void CMainDlg::OnTransferResult(int code)
{
    m_nTransferState = 0;
    switch (code) {
    case RESULT_SUCCESS:
        m_nTransferState = 3;
        if (m_nMode != 0)
            ShowResultBox(1, "Upload Success");
        else if (m_nModel == 0 || m_nModel == 1)
            m_modal.RunSuccessDialog(this, m_strFilePath);
        else
            ShowResultBox(1, "Download Success!!");
        break;
    case RESULT_NO_HANDSHAKE:
        ShowResultBox(0, "SetTop Power Off and On");
        break;
    case RESULT_STOPPED:
        break;
    case RESULT_NO_DATA:
        ShowResultBox(0, "No Send Data");
        break;
    case RESULT_MODEL_CHECK:
        ShowResultBox(0, "Model Version Check");
        break;
    default:
        return;
    }
    DiscardFailedXmodemUpload(code);
    SetProgress(0);
    RefreshModeView();
    ShowNotice(QString());
}

// A failed or stopped X-Modem upload would leave the chosen file holding part of a dump,
// which later reads as a whole one. The worker still holds it open; removing the name is
// enough, the data go when it closes.
void CMainDlg::DiscardFailedXmodemUpload(int code)
{
    if (code != RESULT_SUCCESS && m_nMode == 1 && m_nProtocol == 1 && !m_strFilePath.isEmpty())
        platform::DeleteFile(QFile::encodeName(m_strFilePath).constData());
}

void CMainDlg::OnTransferProgress(WPARAM done, LPARAM total)
{
    const auto doneBytes = static_cast<std::int32_t>(done);
    const auto totalBytes = static_cast<std::int32_t>(total);
    if (totalBytes <= 0)
        return;
    // Widened: a padded last block may pass the total, and large images overflow 32 bits.
    const auto percent = doneBytes == 0 ? 0 : static_cast<std::int64_t>(doneBytes) * 100 / totalBytes;
    SetProgress(static_cast<int>(percent));
}

void CMainDlg::SetProgress(int percent)
{
    setWindowTitle(QString::asprintf("Vizedo(%d%%)", percent));
    m_progress->SetPos(percent);
    if (percent >= 0)
        ShowNotice(QString());
}

void CMainDlg::OnWaitNotice()
{
    ShowNotice("Wait a Moment....");
}

void CMainDlg::RefreshModeView()
{
    const bool upload = m_nMode != 0;
    setWindowTitle(upload ? "Vizedo(UpLoad)" : "Vizedo(DownLoad)");
    m_downUpLoadButton->SetText(upload ? "UpLoad" : "DownLoad");
    m_fileOpenSaveButton->SetText(upload ? "File Save" : "File Open");
    const bool running = m_nTransferState == 1 || m_nTransferState == 2;
    // Cancel takes the focus when it appears and gives it back to DownLoad/UpLoad when it
    // goes, with the focus ring if the focus had one.
    const bool cancelAppears = running && m_cancelButton->isHidden();
    const bool cancelGoes = !running && !m_cancelButton->isHidden();
    const auto* focused = qobject_cast<CSkinButton*>(focusWidget());
    const Qt::FocusReason reason =
        focused != nullptr && focused->m_bKeyboardFocus ? Qt::OtherFocusReason : Qt::MouseFocusReason;
    for (QWidget* idleControl : {static_cast<QWidget*>(m_downUpLoadButton),
                                 static_cast<QWidget*>(m_settingButton),
                                 static_cast<QWidget*>(m_fileOpenSaveButton),
                                 static_cast<QWidget*>(m_closeButton)})
        idleControl->setVisible(!running);
    m_cancelButton->setVisible(running);
    m_progress->setVisible(running);
    if (cancelAppears)
        m_cancelButton->setFocus(reason);
    else if (cancelGoes)
        m_downUpLoadButton->setFocus(reason);
    RefreshStatusLine();
}

void CMainDlg::RefreshStatusLine()
{
    std::string text;
    if (!m_pSession->m_pPort->m_bOpen) {
        text = ClosedPortStatusLine(m_pSession->m_pPort->m_nPort, g_bPortAvail);
        m_pSession->Disconnect();
        m_pSession->Connect();
    } else if (m_nTransferState == 1) {
        text = STATUS_DOWNLOADING;
    } else if (m_nTransferState == 2) {
        text = STATUS_UPLOADING;
    } else {
        text = IdleStatusLine(m_nModel, m_nAccount, m_nProtocol);
    }
    const QString line = QString::fromStdString(text);
    if (m_statusLine->text() != line)
        m_statusLine->SetText(line);
    // The line keeps its words; why the port is closed, and what to do, is in the tooltip.
    const QString why = QString::fromStdString(m_pSession->m_pPort->FailureText());
    if (m_statusLine->toolTip() != why)
        m_statusLine->setToolTip(why);
}

void CMainDlg::ShowFilePath(const QString& text)
{
    m_pathLine->SetText(text);
}

void CMainDlg::ShowNotice(const QString& text)
{
    m_noticeLine->SetText(text);
    m_noticeLine->setToolTip(QString());
    m_noticeLine->setAccessibleDescription(QString());
}

int CMainDlg::ShowResultBox(int kind, const QString& text)
{
    if (kind != 0 && kind != 1)
        return 0;
    return m_modal.MessageBox(this, text, kind == 0 ? "Error" : "Success");
}

void CMainDlg::OnUploadFileName()
{
    m_strUploadName = QFile::decodeName(m_pSession->m_szRecvName);
    // Where it will be stored: a name already taken is numbered.
    ShowFilePath(QFile::decodeName(
        ExpectedUploadPath(QFile::encodeName(m_strUploadFolder).toStdString(),
                           QFile::encodeName(m_strUploadName).toStdString())
            .c_str()));
}

void CMainDlg::OnUploadSaved(int result)
{
    if (m_nProtocol != 2 || m_nMode != 1)
        return;
    const std::string folder = QFile::encodeName(m_strUploadFolder).toStdString();
    if (result != 0) {
        DiscardUpload(folder);
        return;
    }
    const std::string announced = QFile::encodeName(m_strUploadName).toStdString();
    const SavedUpload saved = SaveUpload(folder, announced);
    // The path line names the file that holds the data, which a taken name has numbered.
    ShowFilePath(QFile::decodeName(saved.path.c_str()));
    if (!saved.problem.empty())
        ShowResultBox(0, QFile::decodeName(UnnamedUploadMessage(announced, saved).c_str()));
}
