/*
 * Feeds locale XML to a locale manager from memory and checks what can be looked up afterwards,
 * which warnings reach the log and which error texts come out. Each test makes its own manager,
 * loads it through LoadText and then activates a locale, because string and font lookups are
 * answered from the active one. Failures are compared as whole messages through ErrorOf, so
 * rewording an error breaks the test that expects it. The last but one test loads by path instead
 * and therefore has to set up and clear the shared file manager.
 */
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Engine::CLocaleManager;
using Engine::CString;
using Engine::CWString;
using TestSupport::CLogCapture;
using TestSupport::CTempDir;
using TestSupport::ErrorOf;

// Leaving out szSelected builds all locales in the text, while a name builds just the locale that
// matches it. The null last argument asks for locales to be built rather than for a list of names.
void LoadText(CLocaleManager& manager, const std::string& xml, const char* szSelected = "")
{
    CMemFile file(xml.data(), static_cast<int>(xml.size()));
    manager.LoadFromStream(file, szSelected, nullptr);
}

CWString Wide(const char* szText)
{
    return Engine::Utf8ToWide(szText);
}

// Two locales; the second lacks "ONLY_EN" and has "ONLY_DE". Fonts "title" exist device-less and for "ipad3",
// "tablet" only for "ipad3".
const std::string kTwoLocales =
    "<locales>"
    "<locale lang=\"EN\"><strings><string id=\"HELLO\">Hello</string><string id=\"ONLY_EN\">x</string>"
    "<string id=\"BYE\">Bye</string></strings>"
    "<fonts><font id=\"title\" ascent=\"10\" sprite=\"plain\"/>"
    "<font id=\"title\" device=\"ipad3\" ascent=\"20\" sprite=\"retina\"/>"
    "<font id=\"tablet\" device=\"ipad3\" ascent=\"30\" sprite=\"tab\"/></fonts></locale>"
    "<locale lang=\"DE\"><strings><string id=\"HELLO\">Hallo</string><string id=\"BYE\">Tschuess</string>"
    "<string id=\"ONLY_DE\">y</string></strings></locale>"
    "</locales>";

TEST(LocaleManagerTest, SelectedNameBuildsOnlyThatLocale)
{
    CLogCapture log;
    CLocaleManager manager;
    LoadText(manager, kTwoLocales, "DE");
    // Index 0 is the first locale built, not the first in the XML: "DE" stands second in the text
    // but is alone here.
    ASSERT_EQ(manager.GetLocaleCount(), 1);
    EXPECT_STREQ(manager.GetLocale(0)->m_name.CStr(), "DE");
    // The first locale was not built, so nothing is checked against it.
    EXPECT_FALSE(
        log.HasLine("Engine::CLocaleManager::Load(...) : WARNING : String 'ONLY_EN' not found in 'DE' locale"));

    manager.SetActiveLocale("DE");
    EXPECT_STREQ(manager.FindString("HELLO").CStr(), "Hallo");
    // Activation searches the built locales, so "EN" fails although the loaded XML contains it.
    EXPECT_EQ(ErrorOf([&] { manager.SetActiveLocale("EN"); }),
              "CLocaleManager::SetActiveLocale(...) : FAILED : Can't find 'EN' locale");

    // Selecting a name the XML doesn't have is no error at load time. It shows up as a count of 0.
    CLocaleManager none;
    LoadText(none, kTwoLocales, "FR");
    EXPECT_EQ(none.GetLocaleCount(), 0);
}

TEST(LocaleManagerTest, FullLoadWarnsOfStringsMissingFromLaterLocales)
{
    CLogCapture log;
    CLocaleManager manager;
    LoadText(manager, kTwoLocales);
    ASSERT_EQ(manager.GetLocaleCount(), 2);
    // The first locale is the reference: "ONLY_EN" is in "EN" and absent from "DE", so it is
    // reported. "HELLO" is in both and stays silent.
    EXPECT_TRUE(log.HasLine("Engine::CLocaleManager::Load(...) : WARNING : String 'ONLY_EN' not found in 'DE' locale"));
    EXPECT_FALSE(log.HasLine("Engine::CLocaleManager::Load(...) : WARNING : String 'HELLO' not found in 'DE' locale"));
    // The comparison runs one way. "ONLY_DE" is an extra of the later locale, so no log line may
    // mention it.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("ONLY_DE"), std::string::npos) << line;
}

TEST(LocaleManagerTest, DuplicateStringIdsFailWhateverTheirOrder)
{
    // In the first text the two "B" entries are kept apart by an "A", so comparing neighbours in
    // document order would miss them. In the second they are adjacent and have no text, so the ID
    // alone must count.
    for (const char* szStrings : {"<string id=\"B\">1</string><string id=\"A\"/><string id=\"B\">2</string>",
                                  "<string id=\"B\"/><string id=\"B\"/>"}) {
        CLocaleManager manager;
        const std::string xml =
            std::string("<locales><locale lang=\"EN\"><strings>") + szStrings + "</strings></locale></locales>";
        EXPECT_EQ(ErrorOf([&] { LoadText(manager, xml); }),
                  "Engine::CLocaleManager::Load(...) : FAILED : Duplicate string ID found for 'EN' locale, ID = 'B'");
        EXPECT_EQ(manager.GetLocaleCount(), 0);
    }
}

TEST(LocaleManagerTest, StringLookupsGoToTheActiveLocaleOnly)
{
    CLogCapture log;
    CLocaleManager manager;
    // Nothing active yet: lookups fail cleanly.
    EXPECT_EQ(manager.FindStringPtr("HELLO"), nullptr);
    // The two lookups treat a miss differently: FindStringPtr gives null, FindString throws with
    // the ID in the message.
    EXPECT_EQ(ErrorOf([&] { manager.FindString("HELLO"); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'HELLO'");

    LoadText(manager, kTwoLocales);
    manager.SetActiveLocale("DE");
    EXPECT_STREQ(manager.FindString("BYE").CStr(), "Tschuess");
    // The string exists in the loaded "EN" locale, but there is no fallback from "DE" to it.
    EXPECT_EQ(manager.FindStringPtr("ONLY_EN"), nullptr);
    EXPECT_EQ(ErrorOf([&] { manager.FindString("ONLY_EN"); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'ONLY_EN'");
    // These are near misses. "BY" is a prefix of "BYE", "BYEE" extends it, "HELLo" differs from
    // "HELLO" in case alone, and "ZZZ" sorts after all IDs. A search that stops at the closest
    // entry without testing for equality would return a wrong string.
    for (const char* szMiss : {"", "BY", "BYEE", "HELLo", "ZZZ"})
        EXPECT_EQ(manager.FindStringPtr(szMiss), nullptr) << szMiss;

    // Switching needs no new load, since both locales were built by the one LoadText call.
    manager.SetActiveLocale("EN");
    ASSERT_NE(manager.FindStringPtr("ONLY_EN"), nullptr);
    EXPECT_STREQ(manager.FindStringPtr("ONLY_EN")->CStr(), "x");
}

TEST(LocaleManagerTest, DeviceNameSelectsTheFonts)
{
    CLogCapture log;
    CLocaleManager plain;
    LoadText(plain, kTwoLocales, "EN");
    plain.SetActiveLocale("EN");
    EXPECT_STREQ(plain.FindFont("title").m_sprite.CStr(), "plain");
    // "EN" declares three fonts. With no device name set, the two "ipad3" entries are left out and
    // the plain "title" remains.
    EXPECT_EQ(plain.GetActiveLocale()->m_fonts.size(), 1u);
    EXPECT_EQ(ErrorOf([&] { plain.FindFont("tablet"); }),
              "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'tablet'");

    CLocaleManager retina;
    // The device name is set ahead of the load, so that it is known when the fonts are read.
    retina.SetDeviceName("ipad3");
    LoadText(retina, kTwoLocales, "EN");
    retina.SetActiveLocale("EN");
    EXPECT_STREQ(retina.FindFont("title").m_sprite.CStr(), "retina");
    // The "ipad3" entry replaces the device-less one of the same id: ascent 20, not 10. Two
    // declarations of "title" thus count as one font and raise no duplicate error.
    EXPECT_EQ(retina.FindFont("title").m_nAscent, 20);
    EXPECT_STREQ(retina.FindFont("tablet").m_sprite.CStr(), "tab");
    EXPECT_EQ(retina.GetActiveLocale()->m_fonts.size(), 2u);
}

TEST(LocaleManagerTest, FailedLoadKeepsWhatWasThereBefore)
{
    CLogCapture log;
    CLocaleManager manager;
    LoadText(manager, kTwoLocales, "EN");
    manager.SetActiveLocale("EN");
    // The "DE" part is valid and the error sits in "FR", so the load fails after one good locale
    // has already been read.
    const std::string broken = "<locales><locale lang=\"DE\"><strings><string id=\"A\"/></strings></locale>"
                               "<locale lang=\"FR\"><strings><string id=\"A\"/><string id=\"A\"/></strings></locale>"
                               "</locales>";
    EXPECT_NE(ErrorOf([&] { LoadText(manager, broken); }), "");
    // Nothing of the failed load is kept, not even its valid "DE". The earlier "EN" is still the
    // single locale, still active and still answers lookups.
    ASSERT_EQ(manager.GetLocaleCount(), 1);
    EXPECT_STREQ(manager.GetActiveLocale()->m_name.CStr(), "EN");
    EXPECT_STREQ(manager.FindString("HELLO").CStr(), "Hello");

    // A stream too short to tell the two forms apart fails with the archive's read error.
    EXPECT_EQ(ErrorOf([&] { LoadText(manager, "<a"); }), "Archive serialization error: Cannot read 4 bytes, 2 readed");
}

TEST(LocaleManagerTest, LoadsThroughTheFileManager)
{
    CTempDir dir;
    CFileManager& files = CFileManager::GetInstance();
    // The file manager is shared by the whole process, so settings left by other tests are cleared
    // first.
    files.Reset();
    files.SetLooseFiles(true);
    // The relative path "xml/Locale.xml" used below is found under this folder.
    files.GetFolders().push_back(dir.Path().c_str());
    dir.Write("xml/Locale.xml", kTwoLocales);
    CLogCapture log;

    CLocaleManager manager;
    std::vector<CString> names;
    manager.LoadLocaleList("xml/Locale.xml", names);
    // Listing returns the names in document order and builds no locale, hence the count of 0
    // below. A separate Load is needed before one can be activated.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].CStr(), "EN");
    EXPECT_STREQ(names[1].CStr(), "DE");
    EXPECT_EQ(manager.GetLocaleCount(), 0);

    manager.Load("xml/Locale.xml", "DE");
    manager.SetActiveLocale("DE");
    EXPECT_STREQ(manager.FindString("HELLO").CStr(), "Hallo");

    EXPECT_EQ(ErrorOf([&] { manager.LoadLocaleList("xml/Missing.xml", names); }),
              "Engine::CLocaleManager::LoadLocaleList(...) : FAILED : Can't open 'xml/Missing.xml' for reading");
    EXPECT_EQ(ErrorOf([&] { manager.Load("xml/Missing.xml", ""); }),
              "Engine::CLocaleManager::Load(...) : FAILED : Can't open 'xml/Missing.xml' for reading");
    // Takes the temporary folder out of the shared file manager again, so later tests don't search
    // it.
    files.Reset();
}

TEST(LocaleManagerTest, MissedCharactersAreReportedPerFont)
{
    CLogCapture log;
    CLocaleManager manager;
    // The fonts are declared as b, a, c on purpose: the report below has to come out in another
    // order than this.
    LoadText(manager, "<locales><locale lang=\"EN\"><fonts>"
                      "<font id=\"b\" ascent=\"1\" sprite=\"s\"/><font id=\"a\" ascent=\"1\" sprite=\"s\"/>"
                      "<font id=\"c\" ascent=\"1\" sprite=\"s\"/></fonts></locale></locales>");
    manager.SetActiveLocale("EN");
    EXPECT_NO_THROW(manager.ReportMissedCharacters());
    // With nothing missed, the report doesn't throw but still writes its two frame lines. They
    // stay in the capture and are skipped further down.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Missed Characters begin]", "[Missed Characters end]"}));

    manager.AddFontString("b", u'Ж', Wide("Жук"));
    // Repeating a call adds nothing: three calls for "b" leave two characters and two strings.
    manager.AddFontString("b", u'Ж', Wide("Жук"));
    manager.AddFontString("b", u'ы', Wide("мы"));
    manager.AddFontString("a", u'€', Wide("5 €"));
    EXPECT_EQ(manager.FindFont("b").m_missedCharacters, (std::vector<char16_t>{u'Ж', u'ы'}));
    EXPECT_EQ(manager.FindFont("b").m_fontStrings.size(), 2u);
    // The message comes from FindFont, which AddFontString uses to find its target, so an unknown
    // font throws instead of being ignored.
    EXPECT_EQ(ErrorOf([&] { manager.AddFontString("zz", u'x', Wide("x")); }),
              "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'zz'");

    // The exception follows the logging: the complete report is already in the log when it is
    // thrown.
    EXPECT_EQ(ErrorOf([&] { manager.ReportMissedCharacters(); }),
              "Some chars were missed. Please check log for details.");
    std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    // Steps over the two lines of the earlier empty report. The size check above guarantees that
    // they exist.
    const auto begin = lines.begin() + 2;
    // Fonts appear by id, "a" before "b", and "c" is absent because it missed nothing. The missed
    // characters of a font are joined into one run without separators.
    const std::vector<std::string> expected = {
        "[Missed Characters begin]",
        "    [Font 'a' begin]",
        "        [Strings begin]",
        "            5 €",
        "        [Strings end]",
        "        Characters : '€'",
        "    [Font 'a' end]",
        "    [Font 'b' begin]",
        "        [Strings begin]",
        "            Жук",
        "            мы",
        "        [Strings end]",
        "        Characters : 'Жы'",
        "    [Font 'b' end]",
        "[Missed Characters end]",
    };
    EXPECT_EQ(std::vector<std::string>(begin, std::min(lines.end(), begin + static_cast<long>(expected.size()))),
              expected);
}

}  // namespace
