// Construction, initialisation, tear-down and the window-level events of the main window.
#include "app/MainDlg.h"

#include "dialogs/ModalUi.h"
#include "app/RegistryValue.h"
#include "protocol/Messages.h"
#include "resources/ResourceIds.h"
#include "serial/CommSession.h"
#include "skin/CellFont.h"
#include "skin/PercentProgressBar.h"
#include "skin/ResourcePaths.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"
#include "ui_MainDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

namespace {

constexpr const char* kModeValue = "Program_Comm_Mode";
constexpr const char* kProtocolValue = "Program_Comm_Protocol";
constexpr const char* kSkinValue = "Program_Comm_SKIN";
constexpr const char* kFolderValue = "Program_Comm_Folder";
constexpr int kTextCellHeight = 22;
constexpr int kDefaultSkin = 2;

}  // namespace

CMainDlg::CMainDlg(CModalUi& modal, QWidget* parent)
    : CSkinDialog(parent),
      m_modal(modal),
      m_ui(std::make_unique<Ui::MainDlg>()),
      m_target([this](UINT msg, WPARAM w, LPARAM l) { return OnMessage(msg, w, l); }),
      m_timers([this](int id) { OnTimer(id); })
{
    m_ui->setupUi(this);
    m_progress = m_ui->IDC_PROGRESS;
    m_pathLine = m_ui->IDC_PATH_LINE;
    m_statusLine = m_ui->IDC_STATUS_LINE;
    m_noticeLine = m_ui->IDC_NOTICE_LINE;
    m_downUpLoadButton = m_ui->IDC_DOWN_UP_LOAD;
    m_settingButton = m_ui->IDC_SETTING;
    m_cancelButton = m_ui->IDC_CANCEL_TRANSFER;
    m_fileOpenSaveButton = m_ui->IDC_FILE_OPEN_SAVE;
    m_closeButton = m_ui->IDC_CLOSE;
    m_hIcon = QIcon(IconResourcePath(IDI_MAINFRAME));
    // A long path shows both its ends; the whole of it is in the tooltip.
    m_pathLine->SetElideMode(Qt::ElideMiddle);

    // A caption-less window of its own, shown in the task bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(size());

    connect(m_fileOpenSaveButton, &QPushButton::clicked, this, &CMainDlg::OnFileOpenSave);
    connect(m_downUpLoadButton, &QPushButton::clicked, this, &CMainDlg::OnDownUpLoad);
    connect(m_cancelButton, &QPushButton::clicked, this, &CMainDlg::OnCancelTransfer);
    connect(m_closeButton, &QPushButton::clicked, this, &CMainDlg::OnCloseButton);
    connect(m_settingButton, &QPushButton::clicked, this, &CMainDlg::OnSetting);
    QApplication::instance()->installEventFilter(this);

    ReadRegistryValue(REGISTRY_KEY, kModeValue, &m_nMode);
    ReadRegistryValue(REGISTRY_KEY, kProtocolValue, &m_nProtocol);
    if (ReadRegistryValue(REGISTRY_KEY, kSkinValue, &m_nSkin) != 0)
        m_nSkin = kDefaultSkin;
    // The protocol always starts as Y-Modem, whatever was stored.
    m_nProtocol = 2;
    std::string folder;
    ReadRegistryText(REGISTRY_KEY, kFolderValue, &folder);
    m_strLastFolder = QFile::decodeName(folder.c_str());
}

CMainDlg::~CMainDlg()
{
    DestroyWindow();
}

int CMainDlg::DoModal()
{
    OnInitDialog();
    const int result = exec();
    DestroyWindow();
    return result;
}

void CMainDlg::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

bool CMainDlg::OnInitDialog()
{
    if (!m_hIcon.isNull())
        setWindowIcon(m_hIcon);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));

    m_pSession = std::make_unique<CCommSession>(&m_target);
    m_pSession->LoadSettings("Serial.ini");
    m_pSession->Connect();

    // The skin's outline is the window's shape; the window moves when dragged anywhere.
    SetDragMove(1);
    SetDrawMode(SKIN_DRAW_FIT_WINDOW);
    SetTransparentColor(RGB(255, 0, 0), 1);

    m_fontText = CellHeightFont("Sylfaen", kTextCellHeight, FW_BOLD);
    for (QWidget* control : {static_cast<QWidget*>(m_statusLine), static_cast<QWidget*>(m_noticeLine),
                             static_cast<QWidget*>(m_downUpLoadButton),
                             static_cast<QWidget*>(m_settingButton),
                             static_cast<QWidget*>(m_cancelButton),
                             static_cast<QWidget*>(m_fileOpenSaveButton)})
        control->setFont(m_fontText);

    for (CSkinButton* button : {m_downUpLoadButton, m_settingButton, m_fileOpenSaveButton, m_cancelButton})
        button->SetTransparent(1);
    m_downUpLoadButton->SetText(m_nMode == 1 ? "UpLoad" : "DownLoad");
    m_settingButton->SetText("Setting");
    m_fileOpenSaveButton->SetText(m_nMode == 1 ? "File Save" : "File Open");
    m_cancelButton->SetText("Cancel");

    m_fontProgress = CellHeightFont("Arial", 0, FW_BOLD);
    m_progress->setFont(m_fontProgress);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->SetTextFormat("%d%%", PBS_TEXT_PERCENT);

    m_timers.SetTimer(TIMER_STATUS, TIMER_STATUS_MS);

    SetProgress(0);
    RefreshModeView();
    ApplySkin(m_nSkin);
    return true;
}

void CMainDlg::DestroyWindow()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    for (int id : {TIMER_STATUS, TIMER_PASSWORD, 3, 4})
        m_timers.KillTimer(id);
    WriteRegistryValue(REGISTRY_KEY, kModeValue, m_nMode);
    WriteRegistryValue(REGISTRY_KEY, kSkinValue, m_nSkin);
    WriteRegistryValue(REGISTRY_KEY, kProtocolValue, m_nProtocol);
    if (!m_strLastFolder.isEmpty())
        WriteRegistryText(REGISTRY_KEY, kFolderValue, QFile::encodeName(m_strLastFolder).toStdString());
    // Stops any transfer and the receive thread while the message target and the session
    // still exist: the worker's last messages are handled by a window that can read both.
    if (m_pSession) {
        m_pSession->Disconnect();
        m_pSession.reset();
    }
}

// The workers' messages: one row a message, one handler a row; a row without a handler takes
// the message and does nothing.
LRESULT CMainDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_COMM_RECEIVED:
    case UM_COMM_RECEIVED_ALT:
        break;
    case UM_TRANSFER_RESULT:
        OnTransferResult(static_cast<int>(wParam));
        break;
    case UM_SEND_PROGRESS:
    case UM_RECEIVE_PROGRESS:
        OnTransferProgress(wParam, lParam);
        break;
    case UM_UPLOAD_SAVED:
        OnUploadSaved(static_cast<int>(wParam));
        break;
    case UM_WAIT_NOTICE:
        OnWaitNotice();
        break;
    case UM_UPLOAD_FILENAME:
        OnUploadFileName();
        break;
    default:
        break;
    }
    return 0;
}

// Escape and the window manager's close never end the window; only the close button does.
void CMainDlg::reject()
{
    if (m_bCloseAllowed)
        CSkinDialog::reject();
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    if (m_bCloseAllowed)
        CSkinDialog::closeEvent(event);
    else
        event->ignore();
}

// The window has no caption bar and so no system menu: its entries live in a context menu,
// opened by the right button, or by the menu key or Shift+F10 at the focused control (the
// platform gives the menu key the mouse pointer's place, which a keyboard user does not watch).
void CMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* focused = focusWidget();
    if (event->reason() == QContextMenuEvent::Keyboard && focused != nullptr)
        ShowSystemMenu(focused->mapToGlobal(focused->rect().center()));
    else
        ShowSystemMenu(event->globalPos());
}

void CMainDlg::ShowSystemMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    const QString text = QString::fromLatin1(IDS_ABOUTBOX_TEXT);
    if (!text.isEmpty()) {
        menu.addSeparator();
        menu.addAction(text, this, [this] { OnSysCommand(ID_SYSMENU_ABOUT); });
    }
    menu.exec(globalPos);
}

bool CMainDlg::OpenMenuByKeyboard(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || widget == nullptr ||
        widget->window() != this)
        return false;
    ShowSystemMenu(widget->mapToGlobal(widget->rect().center()));
    return true;
}

void CMainDlg::OnSysCommand(int command)
{
    if ((command & 0xFFF0) == ID_SYSMENU_ABOUT)
        m_modal.RunAboutBox(this);
}

void CMainDlg::OnTimer(int id)
{
    if (id == TIMER_STATUS)
        RefreshStatusLine();
    else if (id == TIMER_PASSWORD)
        OnPasswordTimer();
}
