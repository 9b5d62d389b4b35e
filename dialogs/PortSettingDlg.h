// The Port Setting dialog: the port and its line, the direction and the skin; for an
// administrator also the model, protocol and account, and a viewer of a firmware file's
// header. OK applies the port and line to the session and stores them; the other choices are
// handed back to the caller.
#pragma once

#include "serial/ValueTables.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class CCommSession;
class CModalUi;
class QComboBox;
class QScrollArea;
struct DCB;

namespace Ui {
class PortSettingDlg;
}

class CPortSettingDlg : public QDialog {
    Q_OBJECT
public:
    CPortSettingDlg(QWidget* parent, CModalUi& modal, CCommSession& session, int mode, int skin,
                    int protocol, int account, int skinVersion, int model);
    ~CPortSettingDlg() override;

    std::int32_t m_bEnforced = 0;
    QString m_strModelId;
    QString m_strFirmwareVer;
    QString m_strFirmwarePath;
    CCommSession& m_pSession;
    std::int32_t m_nMode;
    std::int32_t m_nSkin;
    std::int32_t m_nProtocol;
    std::int32_t m_nAccount;
    std::int32_t m_nSkinVersion;
    std::int32_t m_nModel;
    // Where Open starts, and after it the folder of the file it chose.
    QString m_strLastFolder;

    void OnDefault();
    void OnOpen();
    void OnOK();

private:
    void OnInitDialog();
    void ShowValues(const int* port, const DCB& dcb);
    void SeparateButtonRow();
    void FitOnScreen(QSize whole);
    void ApplyModelRule();
    void PushHeaderValues();

    CModalUi& m_modal;
    std::unique_ptr<Ui::PortSettingDlg> m_ui;
    // Everything but the button row, in a scroll area that scrolls only on a screen too small
    // for the whole dialog.
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    int m_nButtonTop = 0;   // where the layout puts the buttons
};

// Selects the first row holding `value`; without one the selection stays as it was.
void ShowValue(QComboBox* list, std::span<const ValueRow> table, int value);
// The value of the selected row; `fallback` when the list has no selection.
int ReadChoice(const QComboBox* list, std::span<const ValueRow> table, int fallback);
