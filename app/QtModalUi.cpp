#include "app/QtModalUi.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/FolderDialog.h"
#include "dialogs/PasswordDlg.h"
#include "dialogs/SuccessDlg.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The folder chooser of a Y-Modem upload: file-system folders only, with an edit box.
constexpr unsigned kUploadFolderFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

QString RunFileDialog(QFileDialog::AcceptMode mode, const QString& filter)
{
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    // "*.BIN" matches "image.bin" too, as the box makers' tools have always named files.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

int CQtModalUi::MessageBox(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}

QString CQtModalUi::GetOpenFileName(const QString& filter)
{
    return RunFileDialog(QFileDialog::AcceptOpen, filter);
}

QString CQtModalUi::GetSaveFileName(const QString& filter)
{
    return RunFileDialog(QFileDialog::AcceptSave, filter);
}

int CQtModalUi::BrowseForFolder(QWidget* parent, QString* folder)
{
    CFolderDialog dialog(QString(), QString(), parent, kUploadFolderFlags);
    const int result = dialog.DoModal();
    if (result == 1)
        *folder = dialog.ChosenFolder();
    return result;
}

void CQtModalUi::RunSuccessDialog(const QString& filePath)
{
    CSuccessDlg dialog(nullptr, filePath);
    dialog.exec();
}

void CQtModalUi::RunAboutBox(QWidget* parent)
{
    CAboutDlg dialog(parent);
    dialog.exec();
}

int CQtModalUi::RunPasswordDialog()
{
    CPasswordDlg dialog(nullptr);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
