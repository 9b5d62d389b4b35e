/*
 * Runs Qt's own folder-only file dialog over the parent and turns the outcome into DoModal's
 * codes. Cancelling gives 2. Otherwise DoModal returns what Validate makes of the first selected
 * path. Validate answers -1 for an empty, relative or non-folder path; on 1 it stores the cleaned
 * absolute path, which ChosenFolder then returns.
 */
#include "dialogs/FolderDialog.h"

#include "skin/ScreenFit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder,
                             QWidget* parent, unsigned flags)
    : m_strTitle(title), m_strInitialFolder(initialFolder), m_pParent(parent), m_nFlags(flags)
{
}

int CFolderDialog::DoModal()
{
    QFileDialog dialog(m_pParent, m_strTitle, m_strInitialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog: the same on every desktop, and one that tests can drive.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    FitToScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    const QStringList picked = dialog.selectedFiles();
    return Validate(picked.isEmpty() ? QString() : picked.first(), &m_strChosenFolder);
}

int CFolderDialog::Validate(const QString& picked, QString* folder)
{
    const QFileInfo info(picked);
    if (picked.isEmpty() || !info.isAbsolute() || !info.isDir())
        return -1;
    *folder = QDir::cleanPath(info.absoluteFilePath());
    return 1;
}
