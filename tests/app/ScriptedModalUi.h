// The modal seam answered from a test script: every call is recorded, answers come from the
// fields set beforehand, and a hook may run inside a box (while a worker waits for it).
#pragma once

#include "dialogs/ModalUi.h"

#include <QString>

#include <functional>
#include <ostream>
#include <vector>

class ScriptedModalUi final : public CModalUi {
public:
    struct Box {
        QString text;
        QString caption;
        bool operator==(const Box&) const = default;
        friend void PrintTo(const Box& box, std::ostream* out)
        {
            *out << '"' << box.text.toStdString() << "\" / \"" << box.caption.toStdString() << '"';
        }
    };

    int MessageBox(QWidget* owner, const QString& text, const QString& caption) override;
    QString GetOpenFileName(const QString& filter) override;
    QString GetSaveFileName(const QString& filter) override;
    int BrowseForFolder(QWidget* parent, QString* folder) override;
    void RunSuccessDialog(const QString& filePath) override;
    void RunAboutBox(QWidget* parent) override;
    int RunPasswordDialog() override;

    // Answers.
    QString fileAnswer;            // empty: the file dialog is cancelled
    int folderResult = 2;
    QString folderAnswer;
    int passwordResult = 2;
    std::function<void()> insideBox;   // runs inside each message box, Success and Password dialog

    // What was asked.
    std::vector<Box> boxes;
    std::vector<QString> openFilters;
    std::vector<QString> saveFilters;
    int folderRuns = 0;
    std::vector<QString> successRuns;
    int aboutRuns = 0;
    int passwordRuns = 0;
};
