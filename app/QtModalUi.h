// The seam's real side: Qt's message box and file dialog, and the tool's own dialogs.
#pragma once

#include "dialogs/ModalUi.h"

class CQtModalUi final : public CModalUi {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption) override;
    QString GetOpenFileName(const QString& filter) override;
    QString GetSaveFileName(const QString& filter) override;
    int BrowseForFolder(QWidget* parent, QString* folder) override;
    void RunSuccessDialog(const QString& filePath) override;
    void RunAboutBox(QWidget* parent) override;
    int RunPasswordDialog() override;
};
