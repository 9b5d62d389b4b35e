// The main window's commands: choosing the file, starting and cancelling a transfer, closing.
#include "app/MainDlg.h"

#include "dialogs/ModalUi.h"
#include "app/UploadNaming.h"
#include "serial/CommSession.h"
#include "serial/StartWaitNotice.h"
#include "skin/TransparentStatic.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr const char* kBinFilter = "DownLoad File(*.BIN)";
constexpr const char* kWcsFilter = "DownLoad File(*.WCS)";

QByteArray LocalPath(const QString& path)
{
    return QFile::encodeName(path);
}

}  // namespace

void CMainDlg::OnFileOpenSave()
{
    QString chosen;
    if (m_nProtocol == 1 && m_nMode == 0) {
        chosen = m_modal.GetOpenFileName(this, kBinFilter, m_strLastFolder);
    } else if (m_nProtocol == 1) {
        chosen = ChooseXmodemSaveFile();
    } else if (m_nProtocol == 2 && m_nMode == 0) {
        chosen = m_modal.GetOpenFileName(this, kWcsFilter, m_strLastFolder);
    } else if (m_nProtocol == 2 && m_nMode == 1) {
        QString folder;
        if (m_modal.BrowseForFolder(this, m_strLastFolder, &folder) != 1)
            return;
        m_strLastFolder = folder;
        m_strUploadFolder = folder;
        ShowFilePath(m_strUploadFolder);
        m_strFilePath = QFile::decodeName(
            JoinUploadPath(LocalPath(folder).toStdString(), UPLOAD_TEMP_NAME).c_str());
        return;
    }
    if (chosen.isEmpty())
        return;
    m_strLastFolder = QFileInfo(chosen).absolutePath();
    m_strFilePath = chosen;
    ShowFilePath(m_strFilePath);
}

// The file written is the name typed plus ".bin" when it lacks one: the question before
// replacing an existing file is about that name. Declining it opens the dialog again on the
// name typed.
QString CMainDlg::ChooseXmodemSaveFile()
{
    QString start = m_strLastFolder;
    for (;;) {
        const QString typed = m_modal.GetSaveFileName(this, kBinFilter, start);
        if (typed.isEmpty() || m_nMode != 1)
            return typed;
        const QString written =
            QFile::decodeName(WithBinExtension(LocalPath(typed).toStdString()).c_str());
        const QFileInfo target(written);
        if (!(target.exists() || target.isSymLink()) || m_modal.ConfirmReplace(this, written))
            return written;
        start = typed;
    }
}

void CMainDlg::OnDownUpLoad()
{
    if (m_strFilePath.isEmpty())
        OnFileOpenSave();
    StartTransfer();
}

void CMainDlg::StartTransfer()
{
    if (!m_pSession->m_pPort->m_bOpen) {
        ShowResultBox(0, "COM Collision !!!");
        return;
    }
    if (m_strFilePath.isEmpty())
        return;
    ShowNotice("Now Loading....");
    m_pSession->Disconnect();
    m_pSession->Connect();
    const QByteArray path = LocalPath(m_strFilePath);
    int started = 0;
    if (m_nMode == 0) {
        started = m_pSession->StartDownload(path.constData(), m_nProtocol);
        m_nTransferState = started ? 1 : 0;
    } else if (m_nMode == 1) {
        started = m_pSession->StartUpload(path.constData(), m_nProtocol);
        m_nTransferState = started ? 2 : 0;
    }
    if ((m_nMode == 0 || m_nMode == 1) && !started)
        ShowResultBox(0, QString("Not Find - DownLoad File!!\n%1").arg(m_strFilePath));
    RefreshModeView();
    if (started)
        DescribeStartWait();
}

// "Now Loading...." keeps its words; what it waits for, and what to do when nothing comes,
// is its tooltip and what a screen reader says after it. The next notice takes both away.
void CMainDlg::DescribeStartWait()
{
    const QString text = QString::fromStdString(
        StartWaitNotice(m_pSession->m_pPort->m_nPort, m_nMode == 0,
                        LocalPath(m_strFilePath).toStdString(), "Cancel"));
    m_noticeLine->setToolTip(text);
    m_noticeLine->setAccessibleDescription(text);
}

void CMainDlg::OnCancelTransfer()
{
    ShowNotice("Wait a Moment....");
    if (m_nMode == 0)
        m_pSession->StopDownload();
    else if (m_nMode == 1)
        m_pSession->StopUpload();
    RefreshModeView();
}

void CMainDlg::OnCloseButton()
{
    m_bCloseAllowed = 1;
    accept();
}
