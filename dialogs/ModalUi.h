// Everything the windows run modally goes through this seam: message boxes, file and folder
// choosers, the replace question, the Success, Password and About dialogs. The program uses
// the Qt dialogs; tests answer them from a script. Every one is owned by, and centred on, the
// window that asks (`owner`).
#pragma once

#include <QString>

class QWidget;

class CModalUi {
public:
    virtual ~CModalUi() = default;

    // A box with only OK and no icon. Returns IDOK.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The chosen file's full path; empty when cancelled. `filter` is in "Name(*.X)" form.
    // `start` is the folder to open, or a file whose folder opens with its name filled in;
    // a start that no longer exists opens the working folder.
    virtual QString GetOpenFileName(QWidget* owner, const QString& filter, const QString& start) = 0;
    virtual QString GetSaveFileName(QWidget* owner, const QString& filter, const QString& start) = 0;
    // Asks whether the existing file `path` may be replaced; true to replace it.
    virtual bool ConfirmReplace(QWidget* owner, const QString& path) = 0;
    // 1 with `*folder` set, 2 when cancelled, -1 when the pick is not a file-system folder.
    // The chooser opens in `start`.
    virtual int BrowseForFolder(QWidget* owner, const QString& start, QString* folder) = 0;
    virtual void RunSuccessDialog(QWidget* owner, const QString& filePath) = 0;
    virtual void RunAboutBox(QWidget* owner) = 0;
    // IDOK only after the right password; IDCANCEL when the dialog was closed without it.
    virtual int RunPasswordDialog(QWidget* owner) = 0;
};
