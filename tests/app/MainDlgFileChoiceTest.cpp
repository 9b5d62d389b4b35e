// Where the file and folder choosers open, who owns them, and the question before a File Save
// replaces a file.
#include "tests/app/WindowFixture.h"

#include "app/RegistryValue.h"
#include "platform/Registry.h"
#include "skin/TransparentStatic.h"

#include <sys/stat.h>

namespace {

using MainWindowFileChoice = WindowTest;

// Every chooser is owned by the main window, and opens where the last choice was made: the
// folder of the file chosen, or the folder chosen.
TEST_F(MainWindowFileChoice, ChoosersBelongToTheWindowAndOpenWhereTheLastChoiceWas)
{
    Open();
    struct ChoiceCase {
        int protocol;
        int mode;
        QString answer;        // the file, or the folder for a Y-Modem upload
        QString start;         // where the chooser was asked to open
    };
    const ChoiceCase cases[] = {
        {2, 0, "/d/a/image.wcs", ""},   // nothing chosen yet: the working folder
        {2, 0, "", "/d/a"},             // cancelled: nothing moves
        {1, 0, "/d/b/app.bin", "/d/a"},
        {2, 1, "/d/up", "/d/b"},
        {1, 1, "/d/c/dump", "/d/up"},
        {2, 0, "/d/x.wcs", "/d/c"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        window->m_nProtocol = c.protocol;
        window->m_nMode = c.mode;
        modal.fileAnswer = c.answer;
        modal.folderResult = c.answer.isEmpty() ? 2 : 1;
        modal.folderAnswer = c.answer;
        modal.fileStarts.clear();
        modal.folderStarts.clear();
        window->OnFileOpenSave();
        const auto& starts = c.protocol == 2 && c.mode == 1 ? modal.folderStarts : modal.fileStarts;
        EXPECT_EQ(starts, std::vector<QString>{c.start});
    }
    ASSERT_FALSE(modal.owners.empty());
    for (QWidget* owner : modal.owners)
        EXPECT_EQ(owner, window.get());
}

// The folder is kept with the other preferences, as a string value beside them; they keep
// their own form.
TEST_F(MainWindowFileChoice, TheFolderIsKeptWithThePreferences)
{
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_SKIN", 1);
    const std::string folder = home.Path("Fächer mit \"Zeichen\"");
    Open();
    modal.fileAnswer = QString::fromStdString(folder + "/image.wcs");
    window->OnFileOpenSave();
    window.reset();

    DWORD type = 0;
    unsigned char bytes[4096] = {};
    DWORD size = sizeof bytes;
    ASSERT_EQ(platform::RegQueryValue(REGISTRY_KEY, "Program_Comm_Folder", &type, bytes, &size), 0);
    EXPECT_EQ(type, platform::REG_SZ);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), folder + std::string(1, '\0'));
    size = sizeof bytes;
    ASSERT_EQ(platform::RegQueryValue(REGISTRY_KEY, "Program_Comm_SKIN", &type, bytes, &size), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), std::string("\x01\0\0\0", 4));

    Open();
    EXPECT_EQ(window->m_nSkin, 1);
    modal.fileAnswer.clear();
    window->OnFileOpenSave();
    EXPECT_EQ(modal.fileStarts.back(), QString::fromStdString(folder));
}

// A stored folder that is not a string (hand-edited) is not taken.
TEST_F(MainWindowFileChoice, AFolderValueOfAnotherTypeIsIgnored)
{
    const unsigned char dword[4] = {1, 0, 0, 0};
    ASSERT_EQ(platform::RegSetValue(REGISTRY_KEY, "Program_Comm_Folder", platform::REG_DWORD, dword, 4), 0);
    Open();
    EXPECT_EQ(window->m_strLastFolder, "");
}

// File Save writes the name typed plus ".bin": that is the name asked about before an
// existing file is replaced. Declining opens the dialog again on the name typed.
TEST_F(MainWindowFileChoice, SaveAsksAboutTheNameWrittenBeforeReplacingIt)
{
    struct SaveCase {
        const char* title;
        std::vector<std::string> existing;
        std::vector<std::string> typed;   // one answer per dialog shown; "" cancels
        bool replace;
        std::vector<std::string> asked;   // the questions, by file name
        std::string chosen;               // "" : the earlier choice stays
    };
    const SaveCase cases[] = {
        {"replace the .bin that exists", {"dump.bin"}, {"dump"}, true, {"dump.bin"}, "dump.bin"},
        {"a file of the typed name is not touched", {"dump"}, {"dump"}, true, {}, "dump.bin"},
        {"a new name asks nothing", {}, {"new"}, true, {}, "new.bin"},
        {"a name that ends in .BIN is itself", {"old.BIN"}, {"old.BIN"}, true, {"old.BIN"}, "old.BIN"},
        {"declined, then another name", {"dump.bin"}, {"dump", "other"}, false, {"dump.bin"}, "other.bin"},
        {"declined, then cancelled", {"dump.bin"}, {"dump", ""}, false, {"dump.bin"}, ""},
    };
    Open();
    window->m_nProtocol = 1;
    window->m_nMode = 1;
    int number = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A folder of its own per case.
        const std::string folder = "case" + std::to_string(++number) + "/";
        ASSERT_EQ(mkdir(home.Path(folder).c_str(), 0700), 0);
        for (const std::string& name : c.existing)
            home.WriteFile(folder + name, "kept");
        window->m_strFilePath = "earlier";
        modal.nextFileAnswers.clear();
        for (const std::string& name : c.typed)
            modal.nextFileAnswers.push_back(name.empty() ? QString() : Q(home.Path(folder + name)));
        modal.replaceAnswer = c.replace;
        modal.replaceQuestions.clear();
        modal.fileStarts.clear();
        window->OnFileOpenSave();
        std::vector<QString> asked;
        for (const std::string& name : c.asked)
            asked.push_back(Q(home.Path(folder + name)));
        EXPECT_EQ(modal.replaceQuestions, asked);
        EXPECT_EQ(window->m_strFilePath,
                  c.chosen.empty() ? QString("earlier") : Q(home.Path(folder + c.chosen)));
        if (c.typed.size() > 1) {
            EXPECT_EQ(modal.fileStarts.at(1), Q(home.Path(folder + c.typed.front())))
                << "the dialog opens again on the name typed";
        }
        for (const std::string& name : c.existing)
            EXPECT_EQ(home.ReadFile(folder + name), "kept");
    }
}

}  // namespace
