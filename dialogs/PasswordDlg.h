// Asks for the administrator password. OK only with the right word; a wrong one empties the
// field and the dialog stays open. Escape or the close box end it with Cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class PasswordDlg;
}

class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasswordDlg(QWidget* parent);
    ~CPasswordDlg() override;

    // True when `entry` is the administrator password, exactly (case and blanks count).
    static bool IsPassword(const QString& entry);

    QString m_strPassword;

private:
    void Check();

    std::unique_ptr<Ui::PasswordDlg> m_ui;
};
