// Tells the user that a firmware download succeeded and counts a percentage, once a second,
// for as long as the box needs to flash it; OK becomes usable at 100 %.
#pragma once

#include "skin/TransparentStatic.h"

#include <QDialog>
#include <QFont>
#include <QTimer>

#include <memory>

namespace Ui {
class SuccessDlg;
}

class CSuccessDlg : public QDialog {
    Q_OBJECT
public:
    CSuccessDlg(QWidget* parent, const QString& filePath);
    ~CSuccessDlg() override;

    int TicksLeft() const { return m_nTicksLeft; }
    int TicksTotal() const { return m_nTicksTotal; }

private:
    void OnInitDialog();
    void Tick();

    std::unique_ptr<Ui::SuccessDlg> m_ui;
    CTransparentStatic* m_percentLabel;
    QFont m_font;
    QString m_strFilePath;
    int m_nTicksLeft = 0;
    int m_nTicksTotal = 0;
    QTimer m_timer;   // timer 4
};
