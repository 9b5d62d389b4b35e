// A modal folder picker: the user chooses a folder of the file system, or cancels.
#pragma once

#include <QString>

class QWidget;

// Browse flags the callers pass; only the ones that matter here are named.
constexpr unsigned BIF_RETURNONLYFSDIRS = 0x1;
constexpr unsigned BIF_STATUSTEXT = 0x4;
constexpr unsigned BIF_EDITBOX = 0x10;
constexpr unsigned BIF_NEWDIALOGSTYLE = 0x40;

class CFolderDialog {
public:
    CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent,
                  unsigned flags);

    // 1: a folder was picked and ChosenFolder() holds its path; 2: cancelled (ChosenFolder()
    // unchanged); -1: what was picked is not a folder of the file system.
    int DoModal();

    // Decides what a picked path amounts to: 1 and the cleaned folder path, or -1.
    static int Validate(const QString& picked, QString* folder);

    const QString& ChosenFolder() const { return m_strChosenFolder; }

private:
    QString m_strTitle;
    QString m_strInitialFolder;
    QWidget* m_pParent;
    unsigned m_nFlags;
    QString m_strChosenFolder;
};
