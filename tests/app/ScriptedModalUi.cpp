#include "tests/app/ScriptedModalUi.h"

#include "resources/ResourceIds.h"

int ScriptedModalUi::MessageBox(QWidget*, const QString& text, const QString& caption)
{
    boxes.push_back({text, caption});
    if (insideBox)
        insideBox();
    return IDOK;
}

QString ScriptedModalUi::GetOpenFileName(const QString& filter)
{
    openFilters.push_back(filter);
    return fileAnswer;
}

QString ScriptedModalUi::GetSaveFileName(const QString& filter)
{
    saveFilters.push_back(filter);
    return fileAnswer;
}

int ScriptedModalUi::BrowseForFolder(QWidget*, QString* folder)
{
    ++folderRuns;
    if (folderResult == 1)
        *folder = folderAnswer;
    return folderResult;
}

void ScriptedModalUi::RunSuccessDialog(const QString& filePath)
{
    successRuns.push_back(filePath);
    if (insideBox)
        insideBox();
}

void ScriptedModalUi::RunAboutBox(QWidget*)
{
    ++aboutRuns;
}

int ScriptedModalUi::RunPasswordDialog()
{
    ++passwordRuns;
    if (insideBox)
        insideBox();
    return passwordResult;
}
