/*
 * Every override appends its owner to owners and its arguments to the matching record, then
 * returns the answer set beforehand. MessageBox, RunSuccessDialog and RunPasswordDialog also run
 * insideBox, when it is set, before returning.
 */
#include "tests/app/ScriptedModalUi.h"

#include "resources/ResourceIds.h"

int ScriptedModalUi::MessageBox(QWidget* owner, const QString& text, const QString& caption)
{
    owners.push_back(owner);
    boxes.push_back({text, caption});
    if (insideBox)
        insideBox();
    // Every box reports IDOK, whatever its text.
    return IDOK;
}

QString ScriptedModalUi::NextFileAnswer(QWidget* owner, const QString& start)
{
    owners.push_back(owner);
    fileStarts.push_back(start);
    // Queued answers are taken first in, first out, and after that fileAnswer repeats: with
    // nextFileAnswers {a, b} and fileAnswer c, four calls return a, b, c, c.
    if (nextFileAnswers.empty())
        return fileAnswer;
    const QString answer = nextFileAnswers.front();
    nextFileAnswers.erase(nextFileAnswers.begin());
    return answer;
}

QString ScriptedModalUi::GetOpenFileName(QWidget* owner, const QString& filter, const QString& start)
{
    openFilters.push_back(filter);
    return NextFileAnswer(owner, start);
}

QString ScriptedModalUi::GetSaveFileName(QWidget* owner, const QString& filter, const QString& start)
{
    saveFilters.push_back(filter);
    return NextFileAnswer(owner, start);
}

bool ScriptedModalUi::ConfirmReplace(QWidget* owner, const QString& path)
{
    owners.push_back(owner);
    replaceQuestions.push_back(path);
    return replaceAnswer;
}

int ScriptedModalUi::BrowseForFolder(QWidget* owner, const QString& start, QString* folder)
{
    owners.push_back(owner);
    folderStarts.push_back(start);
    ++folderRuns;
    // The folder is written only for result 1; with the default 2 it is left as the caller had it.
    if (folderResult == 1)
        *folder = folderAnswer;
    return folderResult;
}

void ScriptedModalUi::RunSuccessDialog(QWidget* owner, const QString& filePath)
{
    owners.push_back(owner);
    successRuns.push_back(filePath);
    if (insideBox)
        insideBox();
}

void ScriptedModalUi::RunAboutBox(QWidget* owner)
{
    owners.push_back(owner);
    ++aboutRuns;
}

int ScriptedModalUi::RunPasswordDialog(QWidget* owner)
{
    owners.push_back(owner);
    ++passwordRuns;
    if (insideBox)
        insideBox();
    return passwordResult;
}
