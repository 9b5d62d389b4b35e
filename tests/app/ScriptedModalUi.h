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
    QString GetOpenFileName(QWidget* owner, const QString& filter, const QString& start) override;
    QString GetSaveFileName(QWidget* owner, const QString& filter, const QString& start) override;
    bool ConfirmReplace(QWidget* owner, const QString& path) override;
    int BrowseForFolder(QWidget* owner, const QString& start, QString* folder) override;
    void RunSuccessDialog(QWidget* owner, const QString& filePath) override;
    void RunAboutBox(QWidget* owner) override;
    int RunPasswordDialog(QWidget* owner) override;

    // Answers.
    QString fileAnswer;            // empty: the file dialog is cancelled
    std::vector<QString> nextFileAnswers;   // when set, taken in turn before fileAnswer
    bool replaceAnswer = false;
    int folderResult = 2;
    QString folderAnswer;
    int passwordResult = 2;
    std::function<void()> insideBox;   // runs inside each message box, Success and Password dialog

    // What was asked.
    std::vector<Box> boxes;
    std::vector<QString> openFilters;
    std::vector<QString> saveFilters;
    std::vector<QString> fileStarts;     // where each file dialog was asked to open
    std::vector<QString> replaceQuestions;
    std::vector<QString> folderStarts;
    std::vector<QWidget*> owners;        // the owner of every modal run, in order
    int folderRuns = 0;
    std::vector<QString> successRuns;
    int aboutRuns = 0;
    int passwordRuns = 0;

private:
    QString NextFileAnswer(QWidget* owner, const QString& start);
};
