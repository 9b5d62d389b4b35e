#include "dialogs/PortSettingDlg.h"

#include "dialogs/ModalUi.h"
#include "dialogs/FirmwareHeader.h"
#include "dialogs/SettingTables.h"
#include "platform/ComPorts.h"
#include "serial/CommSession.h"
#include "serial/PortProbe.h"
#include "skin/ScreenFit.h"
#include "ui_PortSettingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace {

constexpr int kUserWidth = 356;
constexpr int kAdministratorWidth = 700;
constexpr int kHeight = 438;
constexpr int kRightColumn = 350;   // where the Administrator and File Option groups begin
constexpr int kAdministrator = 2;
constexpr int kButtonRowMargin = 8;   // above and below the buttons when the body scrolls

void Fill(QComboBox* list, std::span<const ValueRow> table)
{
    for (const ValueRow& row : table)
        list->addItem(QString::fromLatin1(row.name));
}

// On Linux a COM number is only a name: say which device it opens and whether it was there
// when the program started.
QString PortTip(int n)
{
    const QString path = QFile::decodeName(platform::ComDevicePath(n).c_str());
    const QFileInfo link(path);
    const QString device = link.isSymLink() ? path + " -> " + link.symLinkTarget() : path;
    const bool found = n >= 0 && n <= 9 && g_bPortAvail[n];
    return QString("COM%1 opens %2 (%3 at start)").arg(n).arg(device, found ? "found" : "not found");
}

void AddPortTips(QComboBox* list)
{
    for (std::size_t i = 0; i < g_portTable.size(); ++i)
        list->setItemData(static_cast<int>(i), PortTip(g_portTable[i].value), Qt::ToolTipRole);
}

}  // namespace

void ShowValue(QComboBox* list, std::span<const ValueRow> table, int value)
{
    const int row = FindRow(table, value);
    if (row >= 0)
        list->setCurrentIndex(row);
}

int ReadChoice(const QComboBox* list, std::span<const ValueRow> table, int fallback)
{
    const int row = list->currentIndex();
    if (row < 0 || row >= static_cast<int>(table.size()))
        return fallback;
    return table[static_cast<std::size_t>(row)].value;
}

CPortSettingDlg::CPortSettingDlg(QWidget* parent, CModalUi& modal, CCommSession& session,
                                 int mode, int skin, int protocol, int account, int skinVersion,
                                 int model)
    : QDialog(parent),
      m_pSession(session),
      m_nMode(mode),
      m_nSkin(skin),
      m_nProtocol(protocol),
      m_nAccount(account),
      m_nSkinVersion(skinVersion),
      m_nModel(model),
      m_modal(modal),
      m_ui(std::make_unique<Ui::PortSettingDlg>())
{
    m_ui->setupUi(this);
    SeparateButtonRow();
    connect(m_ui->IDC_DEFAULT, &QPushButton::clicked, this, &CPortSettingDlg::OnDefault);
    connect(m_ui->IDC_OPEN, &QPushButton::clicked, this, &CPortSettingDlg::OnOpen);
    connect(m_ui->IDOK, &QPushButton::clicked, this, &CPortSettingDlg::OnOK);
    connect(m_ui->IDCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->IDC_MODEL, &QComboBox::activated, this, &CPortSettingDlg::ApplyModelRule);
    OnInitDialog();
}

CPortSettingDlg::~CPortSettingDlg() = default;

void CPortSettingDlg::OnInitDialog()
{
    for (QWidget* locked : {static_cast<QWidget*>(m_ui->IDC_STOP_BITS),
                            static_cast<QWidget*>(m_ui->IDC_PARITY),
                            static_cast<QWidget*>(m_ui->IDC_DATA_BITS),
                            static_cast<QWidget*>(m_ui->IDC_BAUD_RATE),
                            static_cast<QWidget*>(m_ui->IDC_SKIN_VERSION)})
        locked->setEnabled(false);
    Fill(m_ui->IDC_PORT, g_portTable);
    AddPortTips(m_ui->IDC_PORT);
    Fill(m_ui->IDC_BAUD_RATE, g_baudTable);
    Fill(m_ui->IDC_DATA_BITS, g_dataBitsTable);
    Fill(m_ui->IDC_STOP_BITS, g_stopBitsTable);
    Fill(m_ui->IDC_PARITY, g_parityTable);
    Fill(m_ui->IDC_MODE, g_modeTable);
    Fill(m_ui->IDC_SKIN, g_skinTable);
    Fill(m_ui->IDC_SKIN_VERSION, g_skinVersionTable);
    Fill(m_ui->IDC_ACCOUNT, g_accountTable);
    Fill(m_ui->IDC_MODEL, g_modelTable);
    Fill(m_ui->IDC_PROTOCOL, g_protocolTable);
    Fill(m_ui->IDC_FIRMWARE_MODE, g_firmwareModeTable);
    // Lists start without a selection: a value no row has leaves them so.
    for (QComboBox* list : findChildren<QComboBox*>())
        list->setCurrentIndex(-1);
    const CCommPort& port = *m_pSession.m_pPort;
    ShowValues(&port.m_nPort, port.m_dcb);
}

// The controls move into the body as they are, at the same places; the buttons stay on the
// dialog, above the body.
void CPortSettingDlg::SeparateButtonRow()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    const QList<QPushButton*> row = {m_ui->IDOK, m_ui->IDCANCEL, m_ui->IDC_DEFAULT};
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_scroll && !row.contains(child))
            child->setParent(m_body);
    }
    m_scroll->setWidget(m_body);
    m_scroll->lower();
    // The body is no stop of its own; Tab goes through its controls in the order they read,
    // left half then right half, then along the button row from left to right.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    QList<QWidget*> order = m_body->findChildren<QWidget*>();
    order.append({m_ui->IDC_DEFAULT, m_ui->IDOK, m_ui->IDCANCEL});
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (!(next->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous != nullptr)
            setTabOrder(previous, next);
        previous = next;
    }
    m_nButtonTop = m_ui->IDOK->y();
}

// The whole dialog where the screen has room for it. Where it has not, the dialog takes the
// room there is, the body scrolls and the buttons sit in a row below it, always in reach.
void CPortSettingDlg::FitOnScreen(QSize whole)
{
    m_body->resize(whole);
    const QSize room = ClientArea(this).size();
    const bool fits = room.isEmpty() || (whole.width() <= room.width() && whole.height() <= room.height());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize size = fits ? whole : QSize(whole.width() + scrollBar, whole.height()).boundedTo(room);
    const int band = fits ? 0 : m_ui->IDOK->height() + 2 * kButtonRowMargin;
    setFixedSize(size);
    m_scroll->setGeometry(0, 0, size.width(), size.height() - band);
    const int buttonTop = fits ? m_nButtonTop : size.height() - band + kButtonRowMargin;
    for (QPushButton* button : {m_ui->IDOK, m_ui->IDCANCEL, m_ui->IDC_DEFAULT})
        button->move(button->x(), buttonTop);
}

void CPortSettingDlg::ShowValues(const int* port, const DCB& dcb)
{
    const bool narrow = m_nAccount == 0 || m_nAccount == 1;
    FitOnScreen(QSize(narrow ? kUserWidth : kAdministratorWidth, kHeight));
    // The window's frame hides the right column's first pixels on the original platform; here
    // the width is the client's, so the right column is hidden outright.
    for (QWidget* child : m_body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->x() >= kRightColumn)
            child->setVisible(!narrow);
    if (m_nModel >= 0 && m_nModel <= 2)
        m_ui->IDC_PROTOCOL->setEnabled(m_nAccount == kAdministrator);
    if (port != nullptr)
        ShowValue(m_ui->IDC_PORT, g_portTable, *port);
    ShowValue(m_ui->IDC_BAUD_RATE, g_baudTable, static_cast<int>(dcb.BaudRate));
    ShowValue(m_ui->IDC_DATA_BITS, g_dataBitsTable, dcb.ByteSize);
    ShowValue(m_ui->IDC_STOP_BITS, g_stopBitsTable, dcb.StopBits);
    ShowValue(m_ui->IDC_PARITY, g_parityTable, dcb.Parity);
    ShowValue(m_ui->IDC_MODE, g_modeTable, m_nMode);
    ShowValue(m_ui->IDC_SKIN, g_skinTable, m_nSkin);
    ShowValue(m_ui->IDC_ACCOUNT, g_accountTable, m_nAccount);
    ShowValue(m_ui->IDC_MODEL, g_modelTable, m_nModel);
    ApplyModelRule();
}

// A Model list without a selection keeps the model the dialog was given; with a model outside
// the table there is no protocol or skin variant to choose, so those lists stay as they are.
void CPortSettingDlg::ApplyModelRule()
{
    m_nModel = ReadChoice(m_ui->IDC_MODEL, g_modelTable, m_nModel);
    if (m_nModel >= 0 && m_nModel <= 2) {
        m_ui->IDC_PROTOCOL->setEnabled(m_nAccount == kAdministrator);
        ShowValue(m_ui->IDC_PROTOCOL, g_protocolTable, m_nModel == 2 ? 2 : 1);
        ShowValue(m_ui->IDC_SKIN_VERSION, g_skinVersionTable, 2);
        m_ui->IDC_OPEN->setEnabled(m_nModel != 2);
    }
    for (QWidget* locked : {static_cast<QWidget*>(m_ui->IDC_FIRMWARE_MODE),
                            static_cast<QWidget*>(m_ui->IDC_MODEL_ID),
                            static_cast<QWidget*>(m_ui->IDC_FIRMWARE_VER),
                            static_cast<QWidget*>(m_ui->IDC_ENFORCED),
                            static_cast<QWidget*>(m_ui->IDC_SAVE)})
        locked->setEnabled(false);
    m_ui->IDC_SAVE->hide();
}

void CPortSettingDlg::OnDefault()
{
    m_nMode = 0;
    m_nSkin = 0;
    ShowValues(nullptr, g_dcbDefault);
}

void CPortSettingDlg::OnOpen()
{
    const QString chosen = m_modal.GetOpenFileName(this, "DownLoad File(*.BIN)", m_strLastFolder);
    if (chosen.isEmpty())
        return;
    m_strLastFolder = QFileInfo(chosen).absolutePath();
    m_strFirmwarePath = chosen;
    FirmwareHeader header;
    if (!ReadFirmwareHeader(QFile::encodeName(chosen).toStdString(), &header))
        return;
    ShowValue(m_ui->IDC_FIRMWARE_MODE, g_firmwareModeTable, header.mode);
    m_strModelId = QString::asprintf("%04X", header.modelId);
    m_strFirmwareVer = QString::asprintf("%d", header.version);
    m_bEnforced = header.enforced ? 1 : 0;
    PushHeaderValues();
    m_ui->IDC_MODEL_ID->setEnabled(true);
    m_ui->IDC_FIRMWARE_VER->setEnabled(true);
    m_ui->IDC_ENFORCED->setEnabled(true);
    m_ui->IDC_FIRMWARE_MODE->setEnabled(false);
    m_ui->IDC_SAVE->setEnabled(true);
    m_ui->IDC_SAVE->hide();
}

void CPortSettingDlg::PushHeaderValues()
{
    m_ui->IDC_MODEL_ID->setText(m_strModelId);
    m_ui->IDC_FIRMWARE_VER->setText(m_strFirmwareVer);
    m_ui->IDC_ENFORCED->setChecked(m_bEnforced != 0);
    m_ui->IDC_FIRMWARE_PATH->setText(m_strFirmwarePath);
}

// A list without a selection keeps the value the dialog was given for it.
void CPortSettingDlg::OnOK()
{
    CCommPort& port = *m_pSession.m_pPort;
    DCB dcb = port.m_dcb;
    const int portNumber = ReadChoice(m_ui->IDC_PORT, g_portTable, port.m_nPort);
    dcb.BaudRate = static_cast<DWORD>(ReadChoice(m_ui->IDC_BAUD_RATE, g_baudTable, static_cast<int>(dcb.BaudRate)));
    dcb.ByteSize = static_cast<BYTE>(ReadChoice(m_ui->IDC_DATA_BITS, g_dataBitsTable, dcb.ByteSize));
    dcb.StopBits = static_cast<BYTE>(ReadChoice(m_ui->IDC_STOP_BITS, g_stopBitsTable, dcb.StopBits));
    dcb.Parity = static_cast<BYTE>(ReadChoice(m_ui->IDC_PARITY, g_parityTable, dcb.Parity));
    m_nMode = ReadChoice(m_ui->IDC_MODE, g_modeTable, m_nMode);
    m_nSkin = ReadChoice(m_ui->IDC_SKIN, g_skinTable, m_nSkin);
    m_nAccount = ReadChoice(m_ui->IDC_ACCOUNT, g_accountTable, m_nAccount);
    m_nModel = ReadChoice(m_ui->IDC_MODEL, g_modelTable, m_nModel);
    m_nProtocol = ReadChoice(m_ui->IDC_PROTOCOL, g_protocolTable, m_nProtocol);
    m_nSkinVersion = ReadChoice(m_ui->IDC_SKIN_VERSION, g_skinVersionTable, m_nSkinVersion);
    m_pSession.Disconnect();
    if (!port.SetPortConfig(portNumber, dcb)) {
        m_modal.MessageBox(this, "Not Available !!", "Error");
        m_pSession.Connect();
        return;
    }
    m_pSession.SaveSettings("Serial.ini");
    m_pSession.Connect();
    m_bEnforced = m_ui->IDC_ENFORCED->isChecked() ? 1 : 0;
    m_strModelId = m_ui->IDC_MODEL_ID->text();
    m_strFirmwareVer = m_ui->IDC_FIRMWARE_VER->text();
    accept();
}
