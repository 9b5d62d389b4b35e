// Everything the windows run modally goes through this seam: message boxes, file and folder
// choosers, the Success, Password and About dialogs. The program uses the Qt dialogs; tests
// answer them from a script.
#pragma once

#include <QString>

class QWidget;

class CModalUi {
public:
    virtual ~CModalUi() = default;

    // A box with only OK and no icon, owned by `owner`. Returns IDOK.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The chosen file's full path; empty when cancelled. `filter` is in "Name(*.X)" form.
    virtual QString GetOpenFileName(const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& filter) = 0;
    // 1 with `*folder` set, 2 when cancelled, -1 when the pick is not a file-system folder.
    virtual int BrowseForFolder(QWidget* parent, QString* folder) = 0;
    virtual void RunSuccessDialog(const QString& filePath) = 0;
    virtual void RunAboutBox(QWidget* parent) = 0;
    // IDOK only after the right password; IDCANCEL when the dialog was closed without it.
    virtual int RunPasswordDialog() = 0;
};
