/*
 * Asks for a password that is checked by its SHA-256 hex digest. The field's text is copied into
 * m_strPassword as it changes, and OK runs Check, which hashes the text and compares it with the
 * stored digest. A match accepts the dialog. Any other entry empties both m_strPassword and the
 * field, and the dialog stays open.
 */
#include "dialogs/PasswordDlg.h"

#include "ui_PasswordDlg.h"

#include <QCryptographicHash>
#include <QPushButton>

namespace {

// SHA-256 of the password, so that the word itself does not stand in the program.
constexpr const char* kPasswordDigest =
    "b99f717bd6da9bad24a3bc8fcc46c744cb28af37b97aa4db8e80088172fc2932";

}  // namespace

CPasswordDlg::CPasswordDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PasswordDlg>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    connect(m_ui->IDC_PASSWORD, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_strPassword = text; });
    connect(m_ui->IDOK, &QPushButton::clicked, this, &CPasswordDlg::Check);
}

CPasswordDlg::~CPasswordDlg() = default;

bool CPasswordDlg::IsPassword(const QString& entry)
{
    const QByteArray digest =
        QCryptographicHash::hash(entry.toUtf8(), QCryptographicHash::Sha256).toHex();
    return digest == kPasswordDigest;
}

void CPasswordDlg::Check()
{
    m_strPassword = m_ui->IDC_PASSWORD->text();
    if (IsPassword(m_strPassword)) {
        accept();
        return;
    }
    m_strPassword.clear();
    m_ui->IDC_PASSWORD->setText(m_strPassword);
}
