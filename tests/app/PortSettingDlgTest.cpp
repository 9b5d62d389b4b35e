// The Port Setting dialog driven through its controls, on a session whose COM1 is a pty.
#include "dialogs/FirmwareHeader.h"
#include "dialogs/PortSettingDlg.h"
#include "platform/SerialDevice.h"
#include "serial/CommSession.h"
#include "tests/app/ScriptedModalUi.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Members are built before the constructor body, so home, pty and session exist when COM1 is
// mapped to the pty, the settings are loaded and the port is connected for each test.
class PortSetting : public testing::Test {
protected:
    PortSetting()
    {
        home.MapCom(1, pty.slavePath());
        // Loading does not write Serial.ini: DefaultThenCancelChangesNothing still finds no such
        // file afterwards.
        session.LoadSettings("Serial.ini");
        session.Connect();
    }

    // Opens the dialog with these values; mode 1, skin 2 and protocol 2 unless told.
    std::unique_ptr<CPortSettingDlg> Make(int account, int model, int protocol = 2)
    {
        return std::make_unique<CPortSettingDlg>(nullptr, modal, session, 1, 2, protocol,
                                                 account, 2, model);
    }
    static QComboBox* List(CPortSettingDlg& d, const char* name) { return d.findChild<QComboBox*>(name); }
    static QString Shown(CPortSettingDlg& d, const char* name) { return List(d, name)->currentText(); }
    static QPushButton* Button(CPortSettingDlg& d, const char* name) { return d.findChild<QPushButton*>(name); }
    // Picks a row as the user does.
    static void Pick(CPortSettingDlg& d, const char* name, const QString& text)
    {
        QComboBox* list = List(d, name);
        const int row = list->findText(text);
        // A failed ASSERT inside this void helper returns from Pick only, and the calling test
        // carries on.
        ASSERT_GE(row, 0) << text.toStdString();
        list->setCurrentIndex(row);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so
        // the signal is raised here to run the dialog's handler.
        emit list->activated(row);
    }
    platform::LineSettings Line() const
    {
        platform::LineSettings s{};
        // Reads the settings back from the open descriptor, so the checks see what reached the pty
        // line rather than only the stored DCB.
        EXPECT_TRUE(platform::QueryLineSettings(platform::SerialFd(session.m_pPort->m_hPort), &s));
        return s;
    }

    TestHome home;
    PtyPair pty;
    ScriptedModalUi modal;
    CCommSession session{nullptr};
};

TEST_F(PortSetting, UserSeesTheLeftHalfAndTheModelsProtocol)
{
    // Model 2 is given protocol 1 and the others protocol 2, yet the expected protocol text
    // follows the model alone, for both account 0 and account 1.
    for (int model : {0, 1, 2}) {
        for (int account : {0, 1}) {
            auto dialog = Make(account, model, model == 2 ? 1 : 2);
            EXPECT_EQ(dialog->size(), QSize(356, 438));
            EXPECT_TRUE(List(*dialog, "IDC_MODEL")->isHidden()) << "the right column is out of sight";
            EXPECT_FALSE(List(*dialog, "IDC_PROTOCOL")->isEnabled());
            EXPECT_EQ(Shown(*dialog, "IDC_PROTOCOL"), model == 2 ? "Y-Modem" : "X-Modem");
            EXPECT_EQ(Shown(*dialog, "IDC_PORT"), "COM1");
            EXPECT_EQ(Shown(*dialog, "IDC_BAUD_RATE"), "115200");
            EXPECT_EQ(Shown(*dialog, "IDC_MODE"), "UpLoad");
            EXPECT_EQ(Shown(*dialog, "IDC_SKIN"), "Green");
            for (const char* locked : {"IDC_BAUD_RATE", "IDC_DATA_BITS", "IDC_STOP_BITS", "IDC_PARITY",
                                       "IDC_SKIN_VERSION"})
                EXPECT_FALSE(List(*dialog, locked)->isEnabled()) << locked;
        }
    }
}

TEST_F(PortSetting, PortRowsNameTheirDevice)
{
    auto dialog = Make(0, 2);
    // Row 0's tooltip names the COM1 link inside the test home and the pty slave it points to.
    const QString tip = List(*dialog, "IDC_PORT")->itemData(0, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith("COM1 opens " + QString::fromStdString(home.Path("dosdevices/com1")) +
                               " -> " + QString::fromStdString(pty.slavePath())))
        << tip.toStdString();
    // COM3 is not mapped, so its row names /dev/ttyS2, one below the COM number.
    EXPECT_TRUE(List(*dialog, "IDC_PORT")->itemData(2, Qt::ToolTipRole).toString().startsWith(
        "COM3 opens /dev/ttyS2 ("));
}

TEST_F(PortSetting, TablesInTheirOrder)
{
    // The lambda joins a list's rows with commas, so each check compares the whole table and its
    // order at once.
    auto dialog = Make(2, 2);
    auto names = [&](const char* list) {
        QStringList all;
        for (int i = 0; i < List(*dialog, list)->count(); ++i)
            all << List(*dialog, list)->itemText(i);
        return all.join(",").toStdString();
    };
    EXPECT_EQ(names("IDC_SKIN"), "Red,Green,Blue");
    EXPECT_EQ(names("IDC_PARITY"), "None,Event,Odd,Marque,Espace");
    EXPECT_EQ(names("IDC_ACCOUNT"), "User,Buyer,Administrator");
    EXPECT_EQ(names("IDC_SKIN_VERSION"), "Gradation,Gradation+DirAzer,Waterdrop");
    EXPECT_EQ(names("IDC_FIRMWARE_MODE"),
              "Loader,Application,SATTP_F,SATTP_C,EEPROM,Channel,Scamkey,Loader + APP,"
              "MASTER_(Update Mode),MASTER_(Menu Factory Mode");
}

TEST_F(PortSetting, AdministratorPicksModelProtocolAndAccount)
{
    auto dialog = Make(2, 2);
    // Account 2 opens the right column, widening the dialog from 356 to 700.
    EXPECT_EQ(dialog->size(), QSize(700, 438));
    EXPECT_FALSE(List(*dialog, "IDC_MODEL")->isHidden());
    EXPECT_TRUE(List(*dialog, "IDC_PROTOCOL")->isEnabled());
    EXPECT_EQ(Shown(*dialog, "IDC_PROTOCOL"), "Y-Modem");
    EXPECT_EQ(Shown(*dialog, "IDC_SKIN_VERSION"), "Waterdrop");
    // With model 2 the Open button is disabled; picking ST5105 switches the protocol to X-Modem
    // and enables it.
    EXPECT_FALSE(Button(*dialog, "IDC_OPEN")->isEnabled());
    EXPECT_TRUE(Button(*dialog, "IDC_SAVE")->isHidden());
    Pick(*dialog, "IDC_MODEL", "ST5105");
    EXPECT_EQ(Shown(*dialog, "IDC_PROTOCOL"), "X-Modem");
    EXPECT_TRUE(Button(*dialog, "IDC_OPEN")->isEnabled());
    // Dropping to User while the dialog is open keeps the width; after OK the dialog reports
    // account 0, model 0 for the ST5105 row, protocol 1 and skin version 2.
    Pick(*dialog, "IDC_ACCOUNT", "User");
    EXPECT_EQ(dialog->size(), QSize(700, 438)) << "the width stays while the dialog is open";
    Button(*dialog, "IDOK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_nAccount, 0);
    EXPECT_EQ(dialog->m_nModel, 0);
    EXPECT_EQ(dialog->m_nProtocol, 1);
    EXPECT_EQ(dialog->m_nSkinVersion, 2);
}

TEST_F(PortSetting, DefaultThenCancelChangesNothing)
{
    // The port is moved to 9600 first so Default's 115200 can be told apart; a cancel must leave
    // both the DCB and the real line at 9600 and write no Serial.ini.
    DCB dcb = session.m_pPort->m_dcb;
    dcb.BaudRate = 9600;
    ASSERT_EQ(session.m_pPort->SetPortConfig(1, dcb), 1);
    auto dialog = Make(0, 2);
    Button(*dialog, "IDC_DEFAULT")->click();
    EXPECT_EQ(Shown(*dialog, "IDC_BAUD_RATE"), "115200");
    EXPECT_EQ(Shown(*dialog, "IDC_SKIN"), "Blue");
    dialog->reject();
    EXPECT_EQ(session.m_pPort->m_dcb.BaudRate, 9600u);
    EXPECT_EQ(Line().baud, 9600u);
    EXPECT_FALSE(platform::PathExists(home.Path("Serial.ini")));
}

TEST_F(PortSetting, DefaultThenOkAppliesAndStores115200Line)
{
    DCB dcb = session.m_pPort->m_dcb;
    dcb.BaudRate = 9600;
    // With two stop bits set beforehand, Default plus OK gives a line reporting 1 stop bit while
    // the stored file holds StopBits=0.
    dcb.StopBits = 2;
    ASSERT_EQ(session.m_pPort->SetPortConfig(1, dcb), 1);
    auto dialog = Make(0, 2);
    Button(*dialog, "IDC_DEFAULT")->click();
    Button(*dialog, "IDOK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Default sets the mode and skin indices to 0.
    EXPECT_EQ(dialog->m_nMode, 0);
    EXPECT_EQ(dialog->m_nSkin, 0);
    ASSERT_TRUE(session.m_pPort->m_bOpen);
    EXPECT_EQ(session.m_pPort->m_nPort, 1);
    EXPECT_EQ(Line().baud, 115200u);
    EXPECT_EQ(Line().stopBits, 1u);
    const std::string ini = home.ReadFile("Serial.ini");
    for (const char* line : {"Id=1", "BaudRate=115200", "DataBits=8", "StopBits=0", "Parity=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
}

TEST_F(PortSetting, OkWithEvenParityStoresParity2)
{
    auto dialog = Make(0, 2);
    // The Event row becomes Parity 2 in the port's DCB and in the stored file alike.
    Pick(*dialog, "IDC_PARITY", "Event");   // disabled for the user; chosen here by the test
    Button(*dialog, "IDOK")->click();
    EXPECT_EQ(session.m_pPort->m_dcb.Parity, 2);
    EXPECT_NE(home.ReadFile("Serial.ini").find("Parity=2"), std::string::npos);
}

TEST_F(PortSetting, OkToAnotherPortOpensItOrLeavesItClosed)
{
    // A second pty mapped to COM2 gives OK a real device to move the session onto.
    PtyPair second;
    home.MapCom(2, second.slavePath());
    auto dialog = Make(0, 2);
    Pick(*dialog, "IDC_PORT", "COM2");
    Button(*dialog, "IDOK")->click();
    EXPECT_EQ(session.m_pPort->m_nPort, 2);
    EXPECT_TRUE(session.m_pPort->m_bOpen);

    // COM5 has nothing mapped: OK still accepts and stores Id=5, the port stays closed, and no
    // message box is shown.
    auto absent = Make(0, 2);
    Pick(*absent, "IDC_PORT", "COM5");   // nothing behind it
    Button(*absent, "IDOK")->click();
    EXPECT_EQ(absent->result(), QDialog::Accepted);
    EXPECT_EQ(session.m_pPort->m_nPort, 5);
    EXPECT_FALSE(session.m_pPort->m_bOpen);
    EXPECT_NE(home.ReadFile("Serial.ini").find("Id=5"), std::string::npos);
    EXPECT_TRUE(modal.boxes.empty());
}

// A port above 9 or a model outside the table leaves its list without a row; OK keeps the
// value the dialog was given rather than reading a row that is not there.
TEST_F(PortSetting, ListsWithoutARowKeepTheIncomingValue)
{
    // Port 12 is set while disconnected; it has no row in the port list, and model 5 has none in
    // the model list.
    session.Disconnect();
    ASSERT_EQ(session.m_pPort->SetPort(12), 1);
    auto dialog = Make(2, 5, 1);
    EXPECT_EQ(List(*dialog, "IDC_PORT")->currentIndex(), -1);
    EXPECT_EQ(List(*dialog, "IDC_MODEL")->currentIndex(), -1);
    Button(*dialog, "IDOK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(session.m_pPort->m_nPort, 12);
    EXPECT_EQ(dialog->m_nModel, 5);
    EXPECT_EQ(dialog->m_nProtocol, 1);
}

struct HeaderCase {
    const char* name;
    std::string bytes;
    const char* mode;   // the Firmware Mode list's text afterwards
    const char* modelId;
    const char* version;
    bool enforced;
};

// The cases run in turn on one dialog; each writes a file, scripts the file dialog's answer and
// clicks Open, then checks the mode, model ID, version, enforced box and path label.
TEST_F(PortSetting, FirmwareHeaderViewer)
{
    const HeaderCase cases[] = {
        {"app.bin", std::string("\x02\x00\x35\x7A\xF1\x13\xD1\x00", 8), "Application", "13F1", "209", true},
        {"swapped.bin", std::string("\x02\x00\x7A\x35\xF1\x13\xD1\x00", 8), "Application", "13F1", "209", false},
        {"short.bin", std::string("\x05\x00\x35\x7A", 4), "EEPROM", "0000", "0", true},
        {"empty.bin", std::string(), "EEPROM", "0000", "0", false},   // the mode list is left as it was
    };
    // Administrator with model 0, the ST5105 row, so the Open button is enabled.
    auto dialog = Make(2, 0);
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        home.WriteFile(c.name, c.bytes);
        modal.fileAnswer = QString::fromStdString(home.Path(c.name));
        Button(*dialog, "IDC_OPEN")->click();
        EXPECT_EQ(Shown(*dialog, "IDC_FIRMWARE_MODE"), c.mode);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("IDC_MODEL_ID")->text(), c.modelId);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("IDC_FIRMWARE_VER")->text(), c.version);
        EXPECT_EQ(dialog->findChild<QCheckBox*>("IDC_ENFORCED")->isChecked(), c.enforced);
        EXPECT_EQ(dialog->findChild<QLabel*>("IDC_FIRMWARE_PATH")->text(), modal.fileAnswer);
        // After each load the model ID field is editable while the mode list stays locked.
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("IDC_MODEL_ID")->isEnabled());
        EXPECT_FALSE(List(*dialog, "IDC_FIRMWARE_MODE")->isEnabled());
    }
    // front() is the filter passed on the first Open click.
    EXPECT_EQ(modal.openFilters.front(), "DownLoad File(*.BIN)");
}

TEST_F(PortSetting, UnreadableFirmwareFilesChangeNothing)
{
    // A missing path, a folder and a FIFO without a writer each carry a .bin name; a plain
    // blocking open of the FIFO would wait forever for a writer.
    home.WriteFile("app.bin", std::string("\x02\x00\x35\x7A\xF1\x13\xD1\x00", 8));
    ASSERT_EQ(mkdir(home.Path("folder.bin").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(home.Path("fifo.bin").c_str(), 0600), 0);
    auto dialog = Make(2, 0);
    // A good header is loaded first, so the values that must survive the bad files are known.
    modal.fileAnswer = QString::fromStdString(home.Path("app.bin"));
    Button(*dialog, "IDC_OPEN")->click();
    for (const char* bad : {"missing.bin", "folder.bin", "fifo.bin"}) {
        SCOPED_TRACE(bad);
        modal.fileAnswer = QString::fromStdString(home.Path(bad));
        Button(*dialog, "IDC_OPEN")->click();
        // Each unreadable pick must leave the Application mode and the 13F1 model ID from app.bin,
        // and show no box.
        EXPECT_EQ(Shown(*dialog, "IDC_FIRMWARE_MODE"), "Application");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("IDC_MODEL_ID")->text(), "13F1");
    }
    EXPECT_TRUE(modal.boxes.empty());
}

}  // namespace
