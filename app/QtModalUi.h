// The seam's real side: Qt's message box and file dialog, and the tool's own dialogs.
#pragma once

#include "dialogs/ModalUi.h"

class CQtModalUi final : public CModalUi {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption) override;
    QString GetOpenFileName(QWidget* owner, const QString& filter, const QString& start) override;
    QString GetSaveFileName(QWidget* owner, const QString& filter, const QString& start) override;
    bool ConfirmReplace(QWidget* owner, const QString& path) override;
    int BrowseForFolder(QWidget* owner, const QString& start, QString* folder) override;
    void RunSuccessDialog(QWidget* owner, const QString& filePath) override;
    void RunAboutBox(QWidget* owner) override;
    int RunPasswordDialog(QWidget* owner) override;
};
