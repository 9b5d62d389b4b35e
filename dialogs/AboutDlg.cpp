/*
 * Builds the About box from its form, fixes it at the form's size, shows the application icon at
 * 32 pixels and accepts on OK.
 */
#include "dialogs/AboutDlg.h"

#include "ui_AboutDlg.h"

#include <QApplication>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::AboutDlg>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    m_ui->IDC_ABOUT_ICON->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    connect(m_ui->IDOK, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;
