// Start-up, stored preferences, closing, and the status line's port texts.
#include "tests/app/WindowFixture.h"

#include "app/RegistryValue.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "resources/ResourceIds.h"
#include "serial/CommSession.h"
#include "serial/PortProbe.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using MainWindowStart = WindowTest;

// The raw bytes and type of a stored preference.
std::pair<DWORD, std::string> Stored(const char* name)
{
    // 16 bytes hold the 4-byte values read here. size comes back as the stored length, so the
    // string holds exactly the stored bytes.
    unsigned char bytes[16] = {};
    DWORD type = 0;
    DWORD size = sizeof bytes;
    // A nonzero result means the value could not be read, reported as type 0 with "missing".
    if (platform::RegQueryValue(REGISTRY_KEY, name, &type, bytes, &size) != 0)
        return {0, "missing"};
    return {type, std::string(reinterpret_cast<char*>(bytes), size)};
}

// The four bytes of v, lowest first: Le(2) gives 02 00 00 00. This is the form in which the checks
// below expect integers stored, even under type REG_SZ.
std::string Le(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

TEST_F(MainWindowStart, WithoutStoredPreferencesStartsAsDownloadGreenYmodemAndStoresThemAtClose)
{
    Open();
    EXPECT_EQ(window->m_nMode, 0);
    EXPECT_EQ(window->m_nSkin, 2);
    EXPECT_EQ(window->m_nProtocol, 2);
    EXPECT_EQ(window->m_nModel, 2);
    EXPECT_EQ(window->m_nAccount, 0);
    EXPECT_EQ(window->m_nSkinVersion, 2);
    EXPECT_EQ(window->windowTitle(), "Vizedo(DownLoad)");
    EXPECT_EQ(window->m_downUpLoadButton->text(), "DownLoad");
    EXPECT_EQ(window->m_fileOpenSaveButton->text(), "File Open");
    EXPECT_EQ(window->m_settingButton->text(), "Setting");
    EXPECT_EQ(window->m_cancelButton->text(), "Cancel");
    EXPECT_FALSE(window->m_cancelButton->isVisible());
    EXPECT_FALSE(window->m_progress->isVisible());
    EXPECT_EQ(StatusText(), "Ver 2.09-5EEE-RUY ( 2008.04.22. )");
    EXPECT_EQ(window->m_statusLine->accessibleName(), StatusText());
    EXPECT_EQ(window->size(), QSize(590, 300));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // Nothing is written at start. The values appear only once the window is destroyed.
    EXPECT_EQ(Stored("Program_Comm_Mode").second, "missing");

    Click(window->m_closeButton);
    // The close button ends the dialog as Accepted, and DestroyWindow then stores mode, skin and
    // protocol.
    EXPECT_EQ(window->result(), QDialog::Accepted);
    window->DestroyWindow();
    EXPECT_EQ(Stored("Program_Comm_Mode"), std::make_pair(platform::REG_SZ, Le(0)));
    EXPECT_EQ(Stored("Program_Comm_SKIN"), std::make_pair(platform::REG_SZ, Le(2)));
    EXPECT_EQ(Stored("Program_Comm_Protocol"), std::make_pair(platform::REG_SZ, Le(2)));
}

TEST_F(MainWindowStart, StoredProtocolIsIgnoredAndAnUnknownSkinIsKept)
{
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_Mode", 1);
    // The stored protocol 1 is not taken, and 2 is used as without preferences. Stored mode 1 and
    // unknown skin 7 are kept.
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_Protocol", 1);
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_SKIN", 7);
    Open();
    EXPECT_EQ(window->m_nMode, 1);
    EXPECT_EQ(window->m_nProtocol, 2);
    EXPECT_EQ(window->m_nSkin, 7);
    EXPECT_EQ(window->windowTitle(), "Vizedo(UpLoad)");
    EXPECT_EQ(window->m_downUpLoadButton->text(), "UpLoad");
    EXPECT_EQ(window->m_fileOpenSaveButton->text(), "File Save");
    // Destroying the window writes the values back: mode 1 and skin 7 as read, protocol as 2.
    window.reset();
    EXPECT_EQ(Stored("Program_Comm_SKIN").second, Le(7));
    EXPECT_EQ(Stored("Program_Comm_Protocol").second, Le(2));
    EXPECT_EQ(Stored("Program_Comm_Mode").second, Le(1));
}

TEST_F(MainWindowStart, OnlyTheCloseButtonEndsTheWindow)
{
    Open();
    // Escape and close() both leave the window shown with m_bCloseAllowed at 0. Only the close
    // button sets it to 1 and hides the window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->m_bCloseAllowed, 0);
    Click(window->m_closeButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->m_bCloseAllowed, 1);
}

TEST_F(MainWindowStart, ControlsCarryTheirIds)
{
    Open();
    EXPECT_EQ(Control(window.get(), IDC_DOWN_UP_LOAD), window->m_downUpLoadButton);
    EXPECT_EQ(Control(window.get(), IDC_CLOSE), window->m_closeButton);
    EXPECT_EQ(Control(window.get(), IDC_STATUS_LINE), window->m_statusLine);
    EXPECT_EQ(Control(window.get(), IDC_PROGRESS), window->m_progress);
    // Both geometries are in window coordinates of the 590 by 300 frameless window.
    EXPECT_EQ(window->m_downUpLoadButton->geometry(), QRect(436, 64, 140, 48));
    EXPECT_EQ(window->m_progress->geometry(), QRect(14, 214, 562, 44));
}

// A holder of the port that keeps its own lock, as another program of ours would.
class PortHolder {
public:
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal. The exclusive
    // flock with LOCK_NB must succeed at once, so the port is already locked when the window
    // starts.
    explicit PortHolder(const std::string& device)
        : m_fd(open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~PortHolder() { Release(); }
    // Closing the descriptor drops its flock. Setting m_fd to -1 makes a second Release, or the
    // destructor after it, do nothing.
    void Release()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST_F(MainWindowStart, PortHeldByAnotherProgramIsReportedAndRetakenOnTheFirstRefreshAfter)
{
    platform::SetClockSpeed(50);   // the 5-second refresh every 100 ms
    // The probe is marked done with availability entry 1 set. The expectations below show that a
    // locked port at start is reported as held by another program.
    g_bPortsProbed = 1;
    g_bPortAvail[1] = 1;
    PortHolder holder(pty.slavePath());
    Open();
    EXPECT_FALSE(window->Session()->m_pPort->m_bOpen);
    EXPECT_EQ(StatusText(), "Disconnect !!! ( Another Comm Program Exit )");
    EXPECT_TRUE(window->m_statusLine->toolTip().contains("held by another program"))
        << window->m_statusLine->toolTip().toStdString();
    // Releasing the lock lets a later refresh reopen the port without reopening the window.
    holder.Release();
    // The refresh that reopens the port still shows the disconnect text; the next one the
    // idle line.
    EXPECT_TRUE(RunUntil([&] { return window->Session()->m_pPort->m_bOpen != 0; }));
    EXPECT_EQ(StatusText(), "Disconnect !!! ( Another Comm Program Exit )");
    // The idle line returns only on a later refresh, and the tooltip is cleared with it.
    EXPECT_TRUE(RunUntil([&] { return StatusText() == "Ver 2.09-5EEE-RUY ( 2008.04.22. )"; }));
    EXPECT_EQ(window->m_statusLine->toolTip(), "");
}

TEST_F(MainWindowStart, PortAbsentAtStartReadsAsResetting)
{
    g_bPortsProbed = 1;
    g_bPortAvail[2] = 0;
    // Serial.ini selects Id 2, whose availability entry is 0. The port is then reported as
    // resetting, with "no such device" in the tooltip.
    home.WriteFile("Serial.ini", "[COM]\nId=2\n");
    Open();
    EXPECT_FALSE(window->Session()->m_pPort->m_bOpen);
    EXPECT_EQ(StatusText(), "Disconnect !!! ( Port Resetting )");
    EXPECT_TRUE(window->m_statusLine->toolTip().contains("no such device"))
        << window->m_statusLine->toolTip().toStdString();
}

TEST_F(MainWindowStart, AboutBoxFromTheContextMenu)
{
    Open();
    // Queued before the event, so it runs inside the context menu's own loop. Down then Return
    // choose the entry expected to open the about box.
    QTimer::singleShot(0, [] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), window->mapToGlobal(QPoint(100, 100)));
    // sendEvent delivers the event at once, so the menu and the about box have finished before
    // aboutRuns is checked.
    QApplication::sendEvent(window.get(), &event);
    EXPECT_EQ(modal.aboutRuns, 1);
}

}  // namespace
