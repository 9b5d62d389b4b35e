/*
 * Shows the success message and counts a dark red percentage up once per platform second. The
 * number of ticks comes from the firmware file's size through SuccessWaitSeconds, and OK stays
 * disabled until the count runs out.
 */
#include "dialogs/SuccessDlg.h"

#include "dialogs/SuccessWait.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "skin/CellFont.h"
#include "ui_SuccessDlg.h"

#include <QFile>
#include <QPushButton>

#include <chrono>

namespace {

constexpr unsigned kTickMs = 1000;
constexpr int kPercentCellHeight = 34;
constexpr COLORREF kPercentColour = RGB(140, 0, 0);

const char* const kMessage =
    "Download Success!!\n\n- Please wait!!\n  Until STB LED is printed from \"Flsh\" to \"good\"\t";

}  // namespace

CSuccessDlg::CSuccessDlg(QWidget* parent, const QString& filePath)
    : QDialog(parent), m_ui(std::make_unique<Ui::SuccessDlg>()), m_strFilePath(filePath)
{
    m_ui->setupUi(this);
    m_percentLabel = m_ui->IDC_SUCCESS_PERCENT;
    // A caption, but no close box: only OK (when the count is over) or Escape end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    connect(m_ui->IDOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_timer, &QTimer::timeout, this, &CSuccessDlg::Tick);
    OnInitDialog();
}

CSuccessDlg::~CSuccessDlg()
{
    m_timer.stop();
}

void CSuccessDlg::OnInitDialog()
{
    m_ui->IDOK->setEnabled(false);
    // The one-second tick goes through the platform clock, so a test's speed factor shortens the
    // whole wait without changing the tick count.
    m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(
        platform::ScaledDuration(kTickMs)));
    DWORD size = 0;
    // When the size cannot be found, both counts stay 0. The first Tick then makes the left count
    // -1 and takes the finished branch, so no division by zero happens.
    if (platform::FindFileSize(QFile::encodeName(m_strFilePath).toStdString(), &size))
        m_nTicksTotal = m_nTicksLeft = SuccessWaitSeconds(size);
    m_ui->IDC_SUCCESS_MESSAGE->setText(QString::fromLatin1(kMessage));
    m_percentLabel->SetText(QStringLiteral("0 %"));
    m_font = CellHeightFont("Sylfaen", kPercentCellHeight, FW_BOLD);
    m_percentLabel->setFont(m_font);
    m_percentLabel->m_crText = kPercentColour;
    m_ui->IDOK->setFocus();
}

void CSuccessDlg::Tick()
{
    --m_nTicksLeft;
    QString text;
    if (m_nTicksLeft > 0) {
        // With 40 ticks in total and 30 left, this shows 100 - 3000/40 = 100 - 75 = 25 %.
        text = QString::asprintf("%d %%", 100 - (m_nTicksLeft * 100) / m_nTicksTotal);
    } else {
        m_timer.stop();
        m_ui->IDOK->setEnabled(true);
        text = QStringLiteral("100 %");
    }
    m_percentLabel->SetText(text);
}
