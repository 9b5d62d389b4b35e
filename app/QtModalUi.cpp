/*
 * Implements the modal UI interface with Qt: a plain message box, open and save file pickers built
 * by one shared helper, a replace question, a folder browser and the tool's own dialogs. Each
 * method builds its dialog on the stack, runs it modally with exec or DoModal, and turns the
 * answer into an IDOK/IDCANCEL code, a bool or a path. An empty path means the user cancelled. The
 * save picker never asks about overwriting, so a caller saving a file is expected to settle the
 * final name first and then call ConfirmReplace on it.
 */
#include "app/QtModalUi.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/FolderDialog.h"
#include "dialogs/PasswordDlg.h"
#include "dialogs/SuccessDlg.h"
#include "resources/ResourceIds.h"
#include "skin/ScreenFit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The folder chooser of a Y-Modem upload: file-system folders only, with an edit box.
constexpr unsigned kUploadFolderFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

// Returns the first selected path, or an empty string when the dialog is not accepted or nothing
// was selected. Open mode only accepts a file that already exists, while save mode accepts any
// name.
QString RunFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& filter,
                      const QString& start)
{
    QFileDialog dialog(owner, QString(), start);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // The name written may differ from the name typed (".bin" is added): the caller asks
    // about the name it will really write.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(filter);
    // "*.BIN" matches "image.bin" too, as the box makers' tools have always named files.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    FitToScreen(&dialog);
    // The empty-list check keeps first() from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

int CQtModalUi::MessageBox(QWidget* owner, const QString& text, const QString& caption)
{
    // The result of exec is ignored: the box has only an Ok button, so every way of closing it is
    // reported as IDOK.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}

QString CQtModalUi::GetOpenFileName(QWidget* owner, const QString& filter, const QString& start)
{
    return RunFileDialog(owner, QFileDialog::AcceptOpen, filter, start);
}

QString CQtModalUi::GetSaveFileName(QWidget* owner, const QString& filter, const QString& start)
{
    return RunFileDialog(owner, QFileDialog::AcceptSave, filter, start);
}

bool CQtModalUi::ConfirmReplace(QWidget* owner, const QString& path)
{
    // Only the file name is shown, so "/home/u/image.bin" asks about "image.bin".
    QMessageBox box(QMessageBox::Warning, "Save As",
                    QString("%1 already exists.\nDo you want to replace it?")
                        .arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, owner);
    // No is the default button, so pressing Enter keeps the existing file; every answer other than
    // Yes gives false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int CQtModalUi::BrowseForFolder(QWidget* owner, const QString& start, QString* folder)
{
    CFolderDialog dialog(QString(), start, owner, kUploadFolderFlags);
    const int result = dialog.DoModal();
    // The chosen folder is written only when the result is 1; any other result leaves *folder
    // unchanged and is passed back as it is.
    if (result == 1)
        *folder = dialog.ChosenFolder();
    return result;
}

void CQtModalUi::RunSuccessDialog(QWidget* owner, const QString& filePath)
{
    CSuccessDlg dialog(owner, filePath);
    dialog.exec();
}

void CQtModalUi::RunAboutBox(QWidget* owner)
{
    CAboutDlg dialog(owner);
    dialog.exec();
}

int CQtModalUi::RunPasswordDialog(QWidget* owner)
{
    CPasswordDlg dialog(owner);
    // Any way of closing other than acceptance, such as Cancel or the close button, counts as
    // IDCANCEL.
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
