/*
 * Starts an application on locale files and archives written for each test, then checks which
 * locale becomes active, what the log blocks list and where files are searched for. LocaleXml
 * builds the input and BlockLines picks the answer out of the log. Files, settings, m_locale and
 * m_pak have to be in place before Start, which reads them. The file manager is a singleton shared
 * by the tests, so those that start several applications reset it between cases. The last test
 * starts on a damaged configuration file instead.
 */
#include "engine/core/ConfigFile.h"
#include "engine/core/LocaleManager.h"
#include "engine/app/tests/shell/ShellTestApp.h"
#include "tests/support/PakWriter.h"

#include <cstdio>

namespace ShellTests {
namespace {

using LocaleStartupTest = ShellTest;

// Each locale holds one string, the window title, with its own name in the text, so the title
// tells which locale was loaded: "DE" gives "Title DE". Names go in unescaped and must hold no XML
// special characters. An empty list gives a root element without children.
std::string LocaleXml(const std::vector<std::string>& locales) {
    std::string xml = "<locales>";
    for (const std::string& name : locales)
        xml += "<locale lang=\"" + name + "\"><strings><string id=\"WINDOW_TITLE\">Title " + name +
               "</string></strings></locale>";
    return xml + "</locales>";
}

// Joins the lines of every block with this name, in log order, without the markers. A block that
// is absent gives the same empty result as one without lines, and a block that is never closed
// runs to the end of the log.
std::vector<std::string> BlockLines(const std::vector<std::string>& lines, const std::string& block) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "[" + block + " begin]")
            inside = true;
        else if (line == "[" + block + " end]")
            inside = false;
        else if (inside)
            out.push_back(line);
    }
    return out;
}

TEST_F(LocaleStartupTest, ActiveLocaleIsTheFirstPreferredOneAvailable) {
    struct SCase {
        const char* name;
        std::vector<std::string> available;
        std::string rootAttributes;
        std::vector<std::string> systemLanguages;
        std::string active;
        // {""} is a block with one empty line, expected when neither a setting nor the system
        // names a locale; {} is no line at all.
        std::vector<std::string> preferred;
        // Compared only with whether the count of queries is above zero; how often the system was
        // asked does not matter.
        bool languagesAsked;
    };
    // "alias" sets PTEU, which is not available; it is tried as PTEU and then PT, and PT matches.
    // "setting before system" finds DE from the setting, so the system's FR is not even asked for.
    // "nothing matches" lists DE before EN and still expects EN: the fallback is English by name,
    // not the first locale in the file. "single locale wins" takes RU against both the setting and
    // the system.
    const SCase cases[] = {
        {"no keys", {"EN", "DE", "RU"}, "", {"DE"}, "EN", {""}, false},
        {"alias", {"EN", "PT"}, "active_locale=\"PTEU\"", {"EN"}, "PT", {"PTEU", "PT"}, false},
        {"setting before system", {"EN", "DE", "FR"}, "active_locale=\"DE\" use_system_locale=\"On\"", {"FR"}, "DE",
         {"DE"}, false},
        {"system languages", {"EN", "DE", "FR"}, "use_system_locale=\"1\"", {"FR", "EN"}, "FR", {"FR", "EN"}, true},
        {"system off", {"EN", "DE", "FR"}, "use_system_locale=\"off\"", {"FR"}, "EN", {""}, false},
        {"nothing matches", {"DE", "EN"}, "active_locale=\"JP\"", {"FR"}, "EN", {"JP"}, false},
        {"single locale wins", {"RU"}, "active_locale=\"DE\"", {"FR"}, "RU", {}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written under data/ but named without it in m_locale, because the path is looked up
        // inside the data folder.
        m_dir.Write("data/xml/Locale.xml", LocaleXml(c.available));
        WriteSettings("<settings debug_mode=\"1\" " + c.rootAttributes + "/>");
        auto app = MakeApp();
        app->m_locale = "xml/Locale.xml";
        app->m_pFake->m_languages = c.systemLanguages;
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        EXPECT_STREQ(app->GetActiveLocale().CStr(), c.active.c_str());
        EXPECT_EQ(app->m_pFake->m_languageQueries > 0, c.languagesAsked);
        // BlockLines joins repeated blocks, so the comparisons below hold only while the log
        // covers this one start.
        const std::vector<std::string> lines = LogLines();
        EXPECT_EQ(BlockLines(lines, "Available locales"), c.available);
        EXPECT_EQ(BlockLines(lines, "Preferred locales"), c.preferred);
        EXPECT_STREQ(app->GetTitle().CStr(), ("Title " + c.active).c_str());
        EXPECT_STREQ(app->GetLocaleManager().GetActiveLocale() ? "made" : "none", "made");
        app.reset();
        // The singleton outlives the application, and what one case left in it must not reach the
        // next.
        CFileManager::GetInstance().Reset();
    }
}

TEST_F(LocaleStartupTest, LocaleFileWithoutLocalesChoosesEnglishAndFailsToFindIt) {
    m_dir.Write("data/xml/Locale.xml", "<locales/>");
    WriteSettings("<settings debug_mode=\"1\"/>");
    auto app = MakeApp();
    app->m_locale = "xml/Locale.xml";
    EXPECT_FALSE(app->Start(m_clock));
    EXPECT_EQ(BlockLines(LogLines(), "Preferred locales"), std::vector<std::string>{""});
    // The locale is chosen before it is looked up, so the choice can still be read after the
    // failed start.
    EXPECT_STREQ(app->GetActiveLocale().CStr(), "EN");
    EXPECT_NE(std::string(app->GetFatalMessage().CStr()).find("'EN'"), std::string::npos);
}

TEST_F(LocaleStartupTest, MissingLocaleFileStopsTheStart) {
    WriteSettings("<settings debug_mode=\"1\"/>");
    auto app = MakeApp();
    app->m_locale = "xml/Locale.xml";
    EXPECT_FALSE(app->Start(m_clock));
    // The message carries the path as m_locale gives it, without the data folder.
    EXPECT_STREQ(app->GetFatalMessage().CStr(),
                 "Engine::CLocaleManager::LoadLocaleList(...) : FAILED : Can't open 'xml/Locale.xml' for reading");
}

// The localized folder takes the name of the data folder plus the locale. It comes first so that a
// file in data.DE is found before its namesake in data; the test does not create data.DE, yet
// expects it in the list.
TEST_F(LocaleStartupTest, DebugModeSearchesTheLocaleFolderFirst) {
    m_dir.Write("data/xml/Locale.xml", LocaleXml({"EN", "DE"}));
    WriteSettings("<settings debug_mode=\"yes\" active_locale=\"DE\"/>");
    auto app = MakeApp();
    app->m_locale = "xml/Locale.xml";
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    const std::vector<Engine::CString>& folders = CFileManager::GetInstance().GetFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_STREQ(folders[0].CStr(), "data.DE");
    EXPECT_STREQ(folders[1].CStr(), "data");
    EXPECT_STREQ(app->GetWindowTitle().CStr(), "Title DE");
}

// The localized archive's name is the main one with the locale put before the extension:
// GloamTides.pak and EN give GloamTidesEN.pak. Both archives hold a.txt with different text, so
// what is read shows which one is searched first.
TEST_F(LocaleStartupTest, ReleaseModeMountsTheLocalizedArchiveFirst) {
    ASSERT_TRUE(TestSupport::CTestPakWriter()
                    .Add("xml/Locale.xml", LocaleXml({"EN", "DE"}))
                    .Add("a.txt", "main")
                    .Write(m_dir.File("GloamTides.pak")));
    ASSERT_TRUE(TestSupport::CTestPakWriter().Add("a.txt", "english").Write(m_dir.File("GloamTidesEN.pak")));
    auto app = MakeApp();
    app->m_pak = "GloamTides.pak";
    app->m_locale = "xml/Locale.xml";
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    EXPECT_STREQ(app->GetActiveLocale().CStr(), "EN");
    EXPECT_EQ(CFileManager::GetInstance().GetPakFileCount(), 2);
    CFileManager::CFile file;
    ASSERT_TRUE(file.Open("a.txt"));
    // Zeroed and longer than the seven bytes read, so the text is terminated for the comparison
    // below.
    char text[16] = {};
    EXPECT_EQ(file.Read(text, 7), 7);
    EXPECT_STREQ(text, "english");
}

// A damaged archive was passed over with a line in the log, and the start then failed on the first file it should
// have held ("Can't open 'xml/Locale.xml' for reading"), naming no archive. It stops the start naming the archive;
// one that is not there is still passed over.
TEST_F(LocaleStartupTest, ADamagedArchiveStopsTheStartNamingIt) {
    ASSERT_TRUE(TestSupport::CTestPakWriter()
                    .Add("xml/Locale.xml", LocaleXml({"EN", "DE"}))
                    .Add("a.txt", std::string(2000, 'x'))
                    .Write(m_dir.File("whole.pak")));
    // The bytes of an intact archive, from which the cases below make the damaged ones.
    const std::string whole = m_dir.Read("whole.pak");
    struct SCase {
        const char* name;
        std::string main;
        // Empty means that no localized archive is written, while an empty main still makes a file
        // of zero length.
        std::string localized;
        // Empty means that the start must succeed and leave no fatal message.
        std::string message;
    } const cases[] = {
        {"the main one cut", whole.substr(0, whole.size() / 2), "",
         "CFileManager::AddPakFile(...) : FAILED : Invalid or corrupted archive 'GloamTides.pak' : Corrupted file "
         "index!"},
        {"the main one emptied", "", "",
         "CFileManager::AddPakFile(...) : FAILED : Invalid or corrupted archive 'GloamTides.pak' : File is too "
         "short"},
        {"the localized one of another kind", whole, "not an archive at all",
         "CFileManager::AddPakFile(...) : FAILED : Invalid or corrupted archive 'GloamTidesEN.pak' : Wrong pak file "
         "ID"},
        {"no localized one", whole, "", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.Write("GloamTides.pak", c.main);
        // Clears away the localized archive of an earlier case, since the last case needs it to be
        // absent. The result is ignored because there is often nothing to remove.
        std::remove(m_dir.File("GloamTidesEN.pak").c_str());
        if (!c.localized.empty())
            m_dir.Write("GloamTidesEN.pak", c.localized);
        CFileManager::GetInstance().Reset();
        auto app = MakeApp();
        app->m_pak = "GloamTides.pak";
        app->m_locale = "xml/Locale.xml";
        EXPECT_EQ(app->Start(m_clock), c.message.empty());
        EXPECT_STREQ(app->GetFatalMessage().CStr(), c.message.c_str());
    }
}

// Unlike a damaged archive, a damaged configuration does not stop the start: the defaults apply,
// and the checksum flag is what tells them from settings that were read.
TEST_F(LocaleStartupTest, DamagedConfigurationGivesDefaultsWithTheChecksumFlag) {
    m_dir.Write("appdata/Test.cfg", std::string(40, '\x5A'));
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    ASSERT_NE(app->GetConfigFile(), nullptr);
    EXPECT_TRUE(app->GetConfigFile()->IsChecksumInvalid());
    EXPECT_TRUE(app->GetConfigFile()->IsFullscreen());
    EXPECT_FLOAT_EQ(app->GetConfigFile()->GetVolume(0), 0.5f);
    // Nothing is written before the close.
    EXPECT_EQ(m_dir.Read("appdata/Test.cfg"), std::string(40, '\x5A'));
}

}  // namespace
}  // namespace ShellTests
