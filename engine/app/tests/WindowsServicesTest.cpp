/*
 * These tests drive the system services an application asks for: language, data folder, message
 * boxes, opening documents, clipboard, display modes and memory. The fixture gives the service an
 * owner that supplies names and a window, a fake clipboard and an opener that only records
 * addresses, so nothing on the desktop is touched. Environment variables and temporary folders
 * steer the rest, and the captured log shows what was refused.
 */
#include "engine/app/WindowsServices.h"

#include "tests/support/FakeClipboard.h"
#include "tests/support/FakeMessageBox.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Engine::CString;
using Engine::CWindowsServices;

class CTestOwner : public Engine::ISystemServicesOwner {
public:
    CString GetMakerName() const override { return maker.c_str(); }
    CString GetApplicationName() const override { return name.c_str(); }
    CString GetAppDataDirName() const override { return dirName.c_str(); }
    void* GetWindow() const override { return window; }

    std::string maker = "Quorvel Games";
    std::string name = "Gloam Tides: The Hollowed Ashwaker";
    // While this is empty the data folder is named after the application; a test sets it to choose
    // the name itself.
    std::string dirName;
    void* window = nullptr;
};

class WindowsServicesTest : public ::testing::Test {
protected:
    WindowsServicesTest() {
        auto fakeClipboard = std::make_unique<TestSupport::CFakeClipboard>();
        // The plain pointer is taken before ownership moves into the service, and stays usable for
        // as long as the service keeps the clipboard.
        clipboard = fakeClipboard.get();
        services = std::make_unique<CWindowsServices>(&owner, std::move(fakeClipboard), [this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }

    TestSupport::CLogCapture log;
    TestSupport::CScopedEnv env;
    CTestOwner owner;
    TestSupport::CFakeClipboard* clipboard = nullptr;
    std::vector<std::string> opened;
    // Declared last and so destroyed first, while the owner and the list used by the opener still
    // exist.
    std::unique_ptr<CWindowsServices> services;
};

// LANGUAGE is asked before LC_ALL, and LC_ALL before LANG. An empty LANGUAGE is passed over, and
// of a list such as "de:en" the first entry counts. Encoding and modifier are dropped, and some
// codes differ from the locale's own: zh gives CH, cs gives CZ and ja gives JP. An unsupported
// language, "C" or no variable at all gives EN.
TEST_F(WindowsServicesTest, SystemLanguageComesFromTheLocaleVariables) {
    const struct {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* code;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "CH"}, {nullptr, nullptr, "cs_CZ", "CZ"},
        {nullptr, nullptr, "ja_JP.UTF-8", "JP"}, {nullptr, nullptr, "sv_SE", "SV"},
        {"de:en", nullptr, "en_US.UTF-8", "DE"}, {nullptr, "fr_FR@euro", "en_US", "FR"},
        {nullptr, nullptr, "pt_BR", "PT"},       {nullptr, nullptr, "C", "EN"},
        {nullptr, nullptr, nullptr, "EN"},       {nullptr, nullptr, "fi_FI", "EN"},
        {"", nullptr, "ru_RU.KOI8-R", "RU"},
    };
    for (const auto& c : cases) {
        TestSupport::CScopedEnv caseEnv;
        c.language ? caseEnv.Set("LANGUAGE", c.language) : caseEnv.Unset("LANGUAGE");
        c.lcAll ? caseEnv.Set("LC_ALL", c.lcAll) : caseEnv.Unset("LC_ALL");
        // Cleared so that a value from the machine running the test cannot decide a case.
        caseEnv.Unset("LC_MESSAGES");
        c.lang ? caseEnv.Set("LANG", c.lang) : caseEnv.Unset("LANG");
        EXPECT_STREQ(services->GetSystemLanguage(0).CStr(), c.code) << (c.lang ? c.lang : "(unset)");
    }
    env.Set("LANG", "de_DE.UTF-8");
    // Only index 0 names a language; the next one is empty even though LANG is set.
    EXPECT_STREQ(services->GetSystemLanguage(1).CStr(), "");
}

// The mask keeps the permission bits and drops the file type. The structure starts zeroed, so a
// path that does not exist gives 0 and fails the comparison instead of reading leftover memory.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The colon in the application name becomes " -" in the folder name, and both the maker's folder
// and the application's are made with mode 0700.
TEST_F(WindowsServicesTest, AppDataPathIsPerUserAndItsFoldersArePrivate) {
    TestSupport::CTempDir dir;
    env.Set("XDG_DATA_HOME", dir.Path());
    const std::string expected = dir.Path() + "/Quorvel Games/Gloam Tides - The Hollowed Ashwaker/";
    EXPECT_EQ(std::string(services->GetAppDataPath().CStr()), expected);
    EXPECT_EQ(ModeOf(dir.File("Quorvel Games")), 0700u);
    EXPECT_EQ(ModeOf(expected), 0700u);
    // A second call finds the folders and leaves them alone.
    chmod(expected.c_str(), 0750);
    EXPECT_EQ(std::string(services->GetAppDataPath().CStr()), expected);
    // A mode the user changed is kept: the folder is given 0700 only when it is created.
    EXPECT_EQ(ModeOf(expected), 0750u);
}

// Without XDG_DATA_HOME the path is built under .local/share in the home folder. The missing
// parents are made on the way, and .local is private as well.
TEST_F(WindowsServicesTest, AppDataPathFallsBackToTheHomeFolderAndUsesTheConfiguredName) {
    TestSupport::CTempDir home;
    env.Unset("XDG_DATA_HOME");
    env.Set("HOME", home.Path());
    owner.dirName = "GloamTides";
    const std::string expected = home.Path() + "/.local/share/Quorvel Games/GloamTides/";
    EXPECT_EQ(std::string(services->GetAppDataPath().CStr()), expected);
    EXPECT_EQ(ModeOf(home.File(".local")), 0700u);
    EXPECT_EQ(ModeOf(expected), 0700u);
}

TEST_F(WindowsServicesTest, AppDataPathIsEmptyWhenTheFolderCannotBeMade) {
    TestSupport::CTempDir dir;
    // A regular file cannot hold folders, so creating anything below it fails, whatever rights the
    // test runs with.
    dir.Write("blocker", "a file where a folder should go");
    env.Set("XDG_DATA_HOME", dir.File("blocker"));
    EXPECT_STREQ(services->GetAppDataPath().CStr(), "");
}

TEST_F(WindowsServicesTest, MessageBoxAnswersTheLabelIndexOrMinusOne) {
    TestSupport::CFakeMessageBox boxes;
    int window = 0;
    owner.window = &window;
    // Answers are used up in order: the first box gets 1, the index of "No", and the second gets
    // -1, which stands for no button.
    boxes.QueueAnswer(1);
    boxes.QueueAnswer(-1);
    EXPECT_EQ(services->ShowMessageBox("Quit", "Really quit?", {"Yes", "No"}), 1);
    EXPECT_EQ(services->ShowMessageBox("Quit", "Really quit?", {"Yes", "No"}), -1) << "closed with Escape";
    ASSERT_EQ(boxes.Shown().size(), 2u);
    const Platform::SMessageBox& box = boxes.Shown()[0];
    EXPECT_EQ(box.caption, "Quit");
    EXPECT_EQ(box.text, "Really quit?");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(box.window, &window);
}

// All labels share one budget of 520 UTF-16 units, and each label uses one more unit than its
// text. Length is counted in units, not bytes, so an emoji of four bytes costs two.
TEST_F(WindowsServicesTest, MessageBoxCaptionDefaultsToErrorAndLabelsAreCutAt520Units) {
    TestSupport::CFakeMessageBox boxes;
    const std::string longLabel(515, 'a');
    // "\xF0\x9F\x98\x80" is two UTF-16 units: 515 + 1 + 2 + 2 = 520 keeps the first two emoji of "Next".
    services->ShowMessageBox("", "text", {longLabel.c_str(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    ASSERT_EQ(boxes.Shown()[0].buttons.size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].buttons[1], "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");

    // A cut inside a character drops the whole character.
    services->ShowMessageBox("c", "t", {std::string(519, 'b').c_str(), "x"});
    // 518 + 1 leaves a single unit, and half of a two-unit character cannot be kept.
    services->ShowMessageBox("c", "t", {std::string(518, 'b').c_str(), "\xF0\x9F\x98\x80"});
    // A label cut to nothing still stands in the list as an empty button, so the answer's index
    // goes on matching the caller's labels.
    EXPECT_EQ(boxes.Shown()[1].buttons.back(), "");
    EXPECT_EQ(boxes.Shown()[2].buttons.back(), "");
}

// An address needs http or https, a host, and no blanks or control characters. Of local files only
// the ReadMe is accepted, by its relative path; a file address given by the caller is refused.
TEST_F(WindowsServicesTest, OpenDocumentOpensOnlyWebAddressesAndTheReadMe) {
    const char* refused[] = {"file:///etc/passwd", "/bin/sh", "ftp://x", "", "Doc/../../etc/passwd",
                             "http://", "https://example.com/a b", "http://x\n", "javascript:alert(1)",
                             "http:///etc/passwd"};
    for (const char* target : refused)
        services->OpenDocument(target);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.HasLine("Engine::CWindowsServices::OpenDocument(...) : FAILED : Refused to open '/bin/sh'"));
    // The line break in the address is logged as "?", which keeps the report on one line.
    EXPECT_TRUE(log.HasLine("Engine::CWindowsServices::OpenDocument(...) : FAILED : Refused to open 'http://x?'"));

    services->OpenDocument("https://example.com/game?x=1");
    // The scheme is compared without regard to case, but the address is passed on as it was
    // written.
    services->OpenDocument("HTTP://example.com");
    // Backslashes become slashes, and the relative path is turned into an absolute file address
    // before it reaches the opener.
    services->OpenDocument("Doc\\ReadMe.htm");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://example.com/game?x=1");
    EXPECT_EQ(opened[1], "HTTP://example.com");
    EXPECT_EQ(opened[2].rfind("file:///", 0), 0u);
    EXPECT_NE(opened[2].find("/Doc/ReadMe.htm"), std::string::npos);
}

// Text goes through as UTF-8, the two bytes of the accented letter included. Setting an empty text
// is a success, so an empty answer from GetClipboardText does not tell an empty clipboard from an
// unavailable one; SetClipboardText does, by returning false.
TEST_F(WindowsServicesTest, ClipboardCarriesTextAndReportsAnUnavailableClipboard) {
    EXPECT_TRUE(services->SetClipboardText("h\xC3\xA9llo"));
    EXPECT_STREQ(services->GetClipboardText().CStr(), "h\xC3\xA9llo");
    EXPECT_TRUE(services->SetClipboardText(""));
    EXPECT_STREQ(services->GetClipboardText().CStr(), "");
    clipboard->SetUnavailable(true);
    EXPECT_FALSE(services->SetClipboardText("x"));
    EXPECT_STREQ(services->GetClipboardText().CStr(), "");
}

TEST_F(WindowsServicesTest, ScreensaverAndWallpaperAreNotAvailableHere) {
    EXPECT_FALSE(services->IsScreensaverInstalled("Gloam"));
    services->InstallScreensaver("Gloam");
    EXPECT_FALSE(services->SetWallpaper(nullptr, "Wallpaper1"));
    int lines = 0;
    // Only lines that begin with the class name count. The three calls above leave one line each,
    // and the count is taken before the later calls so that they cannot add to it.
    for (const std::string& line : log.Lines())
        lines += line.find("Engine::CWindowsServices::") == 0;
    EXPECT_EQ(lines, 3);
    const Engine::CModeFlags flags = services->GetModeFlags();
    EXPECT_EQ(flags.m_nFirst, 1);
    EXPECT_EQ(flags.m_nSecond, 1);
    EXPECT_STREQ(services->GetLaunchItem().m_item.CStr(), "");
}

TEST_F(WindowsServicesTest, DisplayModesAndMemoryComeFromTheSystem) {
    // Set before the first display question, so that the answers come from SDL's dummy driver and
    // need no screen.
    env.Set("SDL_VIDEODRIVER", "dummy");
    const Engine::CDisplayMode current = services->GetCurrentDisplayMode();
    EXPECT_GT(current.m_nWidth, 0);
    EXPECT_EQ(current.m_fScale, 1.0f);
    const std::vector<Engine::CDisplayMode> modes = services->GetDisplayModes();
    ASSERT_FALSE(modes.empty());
    // Modes with fewer than 16 bits per pixel are left out of the list.
    for (const Engine::CDisplayMode& mode : modes)
        EXPECT_GE(mode.m_nBitsPerPixel, 16);
    // The amounts depend on the machine, so all that can be asked is that the system gave an
    // answer.
    EXPECT_GT(services->GetProcessMemoryUsage(), 0u);
    EXPECT_GT(services->GetAvailableMemory(), 0u);
}

}  // namespace
