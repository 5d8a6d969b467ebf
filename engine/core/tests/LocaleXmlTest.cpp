/*
 * Pins down the XML grammar of locale files: how glyph, kerning, font and string elements become
 * data, and which exact message each kind of malformed input gives. Most tests wrap a small
 * fragment in a complete document, load it into a fresh manager from memory and inspect the one
 * font or string that results. Tables of fragment and message cover the failures, and after each
 * of them the manager must hold no locale. The remaining tests cover parts of a file that are
 * passed over, and number parsing under a foreign process locale.
 */
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <clocale>

#include <string>
#include <vector>

namespace {

using Engine::CLocaleManager;
using Engine::CString;
using TestSupport::ErrorOf;

// Passing pNames switches the load from building locales to listing them: the names go into the
// vector and the manager stays empty.
void LoadText(CLocaleManager& manager, const std::string& xml, const char* szSelected = "",
              std::vector<CString>* pNames = nullptr)
{
    CMemFile file(xml.data(), static_cast<int>(xml.size()));
    manager.LoadFromStream(file, szSelected, pNames);
}

// One locale "EN" with the given font content.
std::string FontDocument(const std::string& fontBody, const std::string& fontAttributes = "")
{
    // fontAttributes is pasted directly after the closing quote of the sprite attribute, so it has
    // to begin with a space.
    return "<locales><locale lang=\"EN\"><fonts><font id=\"main\" ascent=\"12\" sprite=\"fonts/main\"" +
           fontAttributes + ">" + fontBody + "</font></fonts></locale></locales>";
}

// FindFont searches the active locale, so "EN" is activated first. The result is a reference to
// the manager's own data, so the manager has to outlive its use.
const CLocaleManager::CFontInfo& OnlyFont(CLocaleManager& manager)
{
    manager.SetActiveLocale("EN");
    return manager.FindFont("main");
}

TEST(LocaleXmlTest, CharsListsGiveOneGlyphPerSymbolUnit)
{
    CLocaleManager manager;
    // The three lists run parallel to the characters of symbol, and a run of blanks, tabs and
    // newlines counts as one separator. "AbЖ" gives three glyphs although it takes four bytes in
    // UTF-8, because the count goes by decoded character. The single char element adds the fourth.
    LoadText(manager, FontDocument("<chars symbol=\"AbЖ\" bitmap_offset_x=\"1 2\t\n 3\" bitmap_offset_y=\"0 0 -4\" "
                                   "horz_advance=\"5 5.5 -6\"/><char symbol=\"z\"/>"));
    const auto& glyphs = OnlyFont(manager).m_glyphs;
    ASSERT_EQ(glyphs.size(), 4u);
    // The third row shows the pairing: Ж is U+0416 and takes the third entry of each list, so 3,
    // -4 and -6. The last row holds the defaults of a char without attributes, where the advance
    // is -1 and not 0.
    const struct {
        uint32_t nCode;
        int32_t nX, nY;
        float fAdvance;
    } expected[] = {{'A', 1, 0, 5.0f}, {'b', 2, 0, 5.5f}, {0x0416, 3, -4, -6.0f}, {'z', 0, 0, -1.0f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glyphs[i].m_nCode, expected[i].nCode) << i;
        EXPECT_EQ(glyphs[i].m_nBitmapOffsetX, expected[i].nX) << i;
        EXPECT_EQ(glyphs[i].m_nBitmapOffsetY, expected[i].nY) << i;
        EXPECT_EQ(glyphs[i].m_fHorzAdvance, expected[i].fAdvance) << i;
    }
}

TEST(LocaleXmlTest, MalformedGlyphAndKerningElementsFail)
{
    // The message tells where list parsing stopped. "1,2,3" stops at the comma, where white space
    // is due, and "1 2" for the three symbols "abc" runs out at the place of the next separator.
    // In "1 x" the separator is fine and the number is not. A lone "." or "-" is no number either.
    // For char and kern_pair each symbol must be exactly one character, and for kern_pairs both
    // strings must have the same length; these breaches name the font's id instead.
    const struct {
        const char* szBody;
        const char* szError;
    } cases[] = {
        {"<chars symbol=\"abc\" bitmap_offset_x=\"1,2,3\" bitmap_offset_y=\"0 0 0\" horz_advance=\"5 5 5\"/>",
         "Unable to parse white spaces '1,2,3'"},
        {"<chars symbol=\"abc\" bitmap_offset_x=\"1 2\" bitmap_offset_y=\"0 0 0\" horz_advance=\"5 5 5\"/>",
         "Unable to parse white spaces '1 2'"},
        {"<chars symbol=\"ab\" bitmap_offset_x=\"1 x\" bitmap_offset_y=\"0 0\" horz_advance=\"5 5\"/>",
         "Unable to parse int '1 x'"},
        {"<chars symbol=\"ab\" bitmap_offset_x=\"1 2\" bitmap_offset_y=\"0 0\" horz_advance=\"5 .\"/>",
         "Unable to parse float '5 .'"},
        {"<chars symbol=\"ab\" bitmap_offset_x=\"1 2\" bitmap_offset_y=\"0 0\" horz_advance=\"5 x\"/>",
         "Unable to parse float '5 x'"},
        {"<chars symbol=\"ab\" bitmap_offset_x=\"1 2\" bitmap_offset_y=\"0 0\" horz_advance=\"5 -\"/>",
         "Unable to parse float '5 -'"},
        {"<chars symbol=\"a\" bitmap_offset_x=\"1\" bitmap_offset_y=\"0\" horz_advance=\"-\"/>",
         "Unable to parse float '-'"},
        {"<kern_pairs first=\"ab\" second=\"cd\" amount=\"1 x\"/>", "Unable to parse float '1 x'"},
        {"<kern_pairs first=\"ab\" second=\"cd\" amount=\"1 -\"/>", "Unable to parse float '1 -'"},
        {"<chars symbol=\"a\" bitmap_offset_x=\"1\" bitmap_offset_y=\"0\"/>",
         "Unable to find attribute 'horz_advance'"},
        {"<char symbol=\"ab\"/>", "Font symbol is invalid (id = 'main')"},
        {"<char symbol=\"\"/>", "Font symbol is invalid (id = 'main')"},
        {"<kern_pair first=\"ab\" second=\"c\" amount=\"1\"/>", "Font kerning pair is invalid (id = 'main')"},
        {"<kern_pairs first=\"ab\" second=\"c\" amount=\"1 2\"/>", "Font kerning pair is invalid (id = 'main')"},
        {"<kern_pairs first=\"ab\" second=\"cd\" amount=\"1;2\"/>", "Unable to parse white spaces '1;2'"},
        {"<kern_pair first=\"a\" second=\"b\"/>", "Unable to find attribute 'amount'"},
        {"<char symbol=\"a\"><char symbol=\"b\"/></char>", "Unable to parse 'char' element in locale file"},
        {"<glyph/>", "Unable to parse 'glyph' element in locale file"},
    };
    for (const auto& c : cases) {
        // A new manager for each case, so the count of 0 below can't be blurred by an earlier
        // load.
        CLocaleManager manager;
        EXPECT_EQ(ErrorOf([&] { LoadText(manager, FontDocument(c.szBody)); }), c.szError) << c.szBody;
        EXPECT_EQ(manager.GetLocaleCount(), 0) << c.szBody;
    }
}

TEST(LocaleXmlTest, KerningPairsAreReadSingleAndAsLists)
{
    CLocaleManager manager;
    // The list form pairs by position: "To" and "oy" give T with o at -2 and o with y at 0.25.
    // Together with the single pair that makes three entries, in document order.
    LoadText(manager, FontDocument("<kern_pair first=\"A\" second=\"V\" amount=\"-1.5\"/>"
                                   "<kern_pairs first=\"To\" second=\"oy\" amount=\"-2 0.25\"/>"));
    const auto& pairs = OnlyFont(manager).m_kerningPairs;
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].m_nFirst, uint32_t{'A'});
    EXPECT_EQ(pairs[0].m_nSecond, uint32_t{'V'});
    // The amounts here are exact in binary floating point, so they can be compared for equality.
    EXPECT_EQ(pairs[0].m_fAmount, -1.5f);
    EXPECT_EQ(pairs[1].m_nFirst, uint32_t{'T'});
    EXPECT_EQ(pairs[1].m_nSecond, uint32_t{'o'});
    EXPECT_EQ(pairs[1].m_fAmount, -2.0f);
    EXPECT_EQ(pairs[2].m_nFirst, uint32_t{'o'});
    EXPECT_EQ(pairs[2].m_nSecond, uint32_t{'y'});
    EXPECT_EQ(pairs[2].m_fAmount, 0.25f);
}

TEST(LocaleXmlTest, FontAttributesAndTheirDefaults)
{
    CLocaleManager manager;
    // The eight paddings get the distinct values 1 to 8, so two swapped fields would show. The
    // font has no glyphs in spite of chars="99999999", and the load must still succeed: the
    // attribute doesn't have to agree with the content.
    LoadText(manager, FontDocument("", " height=\"20\" texture_padding_left=\"1\" texture_padding_top=\"2\" "
                                       "texture_padding_right=\"3\" texture_padding_bottom=\"4\" "
                                       "letter_padding_left=\"5\" letter_padding_top=\"6\" letter_padding_right=\"7\" "
                                       "letter_padding_bottom=\"8\" external_leading=\"-3\" chars=\"99999999\""));
    const CLocaleManager::CFontInfo& font = OnlyFont(manager);
    EXPECT_STREQ(font.m_id.CStr(), "main");
    EXPECT_STREQ(font.m_sprite.CStr(), "fonts/main");
    EXPECT_TRUE(font.m_device.IsEmpty());
    // Same order as the expected list below; a field added here needs its value at the same place
    // there.
    const int32_t values[] = {font.m_nAscent,
                              font.m_nHeight,
                              font.m_nTexturePaddingLeft,
                              font.m_nTexturePaddingTop,
                              font.m_nTexturePaddingRight,
                              font.m_nTexturePaddingBottom,
                              font.m_nLetterPaddingLeft,
                              font.m_nLetterPaddingTop,
                              font.m_nLetterPaddingRight,
                              font.m_nLetterPaddingBottom,
                              font.m_nExternalLeading};
    EXPECT_EQ(std::vector<int32_t>(std::begin(values), std::end(values)),
              (std::vector<int32_t>{12, 20, 1, 2, 3, 4, 5, 6, 7, 8, -3}));

    CLocaleManager defaults;
    LoadText(defaults, FontDocument(""));
    const CLocaleManager::CFontInfo& plain = OnlyFont(defaults);
    // A missing height is stored as -1, which keeps it apart from an explicit 0. Missing paddings
    // and leading are plain 0.
    EXPECT_EQ(plain.m_nHeight, -1);
    EXPECT_EQ(plain.m_nExternalLeading, 0);
    EXPECT_EQ(plain.m_nTexturePaddingLeft, 0);
    EXPECT_EQ(plain.m_nLetterPaddingBottom, 0);

    // These three have no default, so dropping one of them makes the whole load fail.
    for (const char* szMissing : {"ascent", "sprite", "id"}) {
        std::string xml = "<locales><locale lang=\"EN\"><fonts><font id=\"main\" ascent=\"12\" sprite=\"s\"/>"
                          "</fonts></locale></locales>";
        // The leading space ties the match to the start of an attribute name.
        const size_t at = xml.find(std::string(" ") + szMissing + "=");
        // Cuts from that space through the closing quote. The inner find gives the opening quote,
        // the outer one the closing quote, and the last + 1 includes it. For "ascent" exactly the
        // text ascent="12" and the space before it go, and the XML stays well formed.
        xml.erase(at, xml.find('"', xml.find('"', at) + 1) + 1 - at);
        CLocaleManager manager;
        EXPECT_EQ(ErrorOf([&] { LoadText(manager, xml); }),
                  std::string("Unable to find attribute '") + szMissing + "'");
    }
}

TEST(LocaleXmlTest, StringTextIsKeptVerbatim)
{
    CLocaleManager manager;
    // The declared count of two billion is far from the two strings present, and the load must
    // cope with it. The second string mixes line breaks, an entity and a CDATA section to show
    // that they end up in one text.
    LoadText(manager, "<locales><locale lang=\"EN\"><strings count=\"2000000000\">"
                      "<string id=\"EMPTY\"/>"
                      "<string id=\"TEXT\">\n  Line &amp; more\n  <![CDATA[<b>]]> Ünï</string>"
                      "</strings></locale></locales>");
    manager.SetActiveLocale("EN");
    EXPECT_STREQ(manager.FindString("EMPTY").CStr(), "");
    // Line breaks and indentation survive, the entity is decoded, and the CDATA content is joined
    // in without its markers.
    EXPECT_STREQ(manager.FindString("TEXT").CStr(), "\n  Line & more\n  <b> Ünï");
    const auto* pRecord = manager.GetActiveLocale()->FindRecord("TEXT");
    ASSERT_NE(pRecord, nullptr);
    // Ü and ï take two bytes each in UTF-8 but one unit each in the wide text, so the wide form is
    // shorter by two. All other characters count the same in both.
    EXPECT_EQ(pRecord->m_wideText.GetLength(), pRecord->m_text.GetLength() - 2);
}

TEST(LocaleXmlTest, GrammarErrorsNameTheElement)
{
    // Three kinds of failure are told apart. An element under the wrong parent is named, even if
    // it is legal elsewhere, as "strings" directly under "locales" is. A missing attribute is
    // named too, while an empty lang gets a message of its own. Text that isn't complete XML gives
    // the general message. The blank document is four characters long because fewer than four
    // bytes would already fail with a read error before parsing.
    const struct {
        const char* szXml;
        const char* szError;
    } cases[] = {
        {"<locales><strings/></locales>", "Unable to parse 'strings' element in locale file"},
        {"<strings/>", "Unable to parse 'strings' element in locale file"},
        {"<locales><locale lang=\"EN\"><string id=\"a\"/></locale></locales>",
         "Unable to parse 'string' element in locale file"},
        {"<locales><locale lang=\"EN\"><strings><string id=\"a\"><b/></string></strings></locale></locales>",
         "Unable to parse 'b' element in locale file"},
        {"<locales><google_docs><doc><x/></doc></google_docs></locales>", "Unable to parse 'x' element in locale file"},
        {"<locales><images><image><layer/><frame/></image></images></locales>",
         "Unable to parse 'frame' element in locale file"},
        {"<locales><locale/></locales>", "Unable to find attribute 'lang'"},
        {"<locales><locale lang=\"\"/></locales>",
         "Engine::CLocaleManager::Load(...) : FAILED : Attribute 'lang' is undefined"},
        {"<locales><locale lang=\"EN\"><strings><string/></strings></locale></locales>",
         "Unable to find attribute 'id'"},
        {"<locales><locale lang=\"EN\"><strings><string id=\"a\">x</strings></locale></locales>",
         "Unable to parse locale file"},
        {"<locales><locale lang=\"EN\">", "Unable to parse locale file"},
        {"    ", "Unable to parse locale file"},
        {"<locales><locale lang=\"EN\"><fonts><font id=\"f\" ascent=\"1\" sprite=\"s\"/>"
         "<font id=\"f\" ascent=\"2\" sprite=\"t\"/></fonts></locale></locales>",
         "Engine::CLocaleManager::Load(...) : FAILED : Duplicate font has been found for 'EN' locale, id = 'f'"},
    };
    for (const auto& c : cases) {
        CLocaleManager manager;
        EXPECT_EQ(ErrorOf([&] { LoadText(manager, c.szXml); }), c.szError) << c.szXml;
        EXPECT_EQ(manager.GetLocaleCount(), 0) << c.szXml;
    }
}

TEST(LocaleXmlTest, SideSectionsAreAcceptedAndIgnored)
{
    CLocaleManager manager;
    // These sections have to keep to their own grammar but add no data, so the count below is 1.
    // The empty fonts element with count="1" passes as well.
    LoadText(manager, "<locales>"
                      "<google_docs><doc key=\"1\">x</doc></google_docs>"
                      "<image_devices><image_device name=\"ipad\"/></image_devices>"
                      "<fonts_strings><font_strings><font_string>abc</font_string></font_strings></fonts_strings>"
                      "<fonts_metrics><font_metrics/></fonts_metrics>"
                      "<images><image><layer/></image></images>"
                      "<locale lang=\"EN\"><strings><string id=\"A\">a</string></strings><fonts count=\"1\"/></locale>"
                      "</locales>");
    ASSERT_EQ(manager.GetLocaleCount(), 1);
    manager.SetActiveLocale("EN");
    EXPECT_STREQ(manager.FindString("A").CStr(), "a");
}

TEST(LocaleXmlTest, LocalesReadPastNeedNoAttributes)
{
    // The "DE" locale is full of faults that would stop a build: a string without id, a font
    // without its required attributes and a char with too long a symbol. Its elements are all in
    // legal places, though, so it can be passed over.
    const std::string xml = "<locales>"
                            "<locale lang=\"DE\"><strings><string>no id</string></strings>"
                            "<fonts><font><chars symbol=\"ab\"/><char symbol=\"toolong\"/></font></fonts></locale>"
                            "<locale lang=\"EN\"><strings><string id=\"A\">a</string></strings></locale>"
                            "</locales>";
    CLocaleManager manager;
    // "DE" is skipped with its attributes unchecked, so the load succeeds and "EN" takes index 0.
    LoadText(manager, xml, "EN");
    ASSERT_EQ(manager.GetLocaleCount(), 1);
    EXPECT_STREQ(manager.GetLocale(0)->m_name.CStr(), "EN");

    std::vector<CString> names;
    CLocaleManager lister;
    // Listing looks at the lang attributes and likewise doesn't stumble over the contents of "DE".
    LoadText(lister, xml, "", &names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].CStr(), "DE");
    EXPECT_STREQ(names[1].CStr(), "EN");
    EXPECT_EQ(lister.GetLocaleCount(), 0);

    // A list read that fails hands out no names.
    std::vector<CString> partial;
    // "EN" has been read correctly by the time the second locale fails, so this shows that names
    // are handed over at the end and not one by one.
    EXPECT_EQ(ErrorOf([&] { LoadText(lister, "<locales><locale lang=\"EN\"/><locale/></locales>", "", &partial); }),
              "Unable to find attribute 'lang'");
    EXPECT_TRUE(partial.empty());

    // Building every locale reads the first one's elements and fails on them.
    CLocaleManager all;
    // The string without id is the first fault in document order, so its message is the one that
    // comes out.
    EXPECT_EQ(ErrorOf([&] { LoadText(all, xml); }), "Unable to find attribute 'id'");
}

TEST(LocaleXmlTest, NumbersIgnoreTheProcessLocale)
{
    const char* szPrevious = setlocale(LC_NUMERIC, nullptr);
    // Copied, because the buffer setlocale returns may be overwritten by the calls below.
    const std::string previous = szPrevious ? szPrevious : "C";
    // A locale whose decimal separator is a comma, when the system has one.
    bool bCommaLocale = false;
    // setlocale returns null and changes nothing for a name the system lacks, so the first
    // installed one is used.
    for (const char* szName : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (setlocale(LC_NUMERIC, szName)) {
            bCommaLocale = true;
            break;
        }
    // With no such locale the test would pass without proving anything. Nothing has been changed
    // at this point, so there is nothing to restore.
    if (!bCommaLocale)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    CLocaleManager manager;
    // Loaded while the comma is in force. A parser that follows the process locale would stop at
    // the point and read 2.75 as 2 or reject it.
    LoadText(manager, FontDocument("<kern_pair first=\"A\" second=\"V\" amount=\"2.75\"/>"
                                   "<chars symbol=\"a\" bitmap_offset_x=\"7\" bitmap_offset_y=\"0\" "
                                   "horz_advance=\"1.5\"/>"));
    // The setting belongs to the whole process, so it is put back before the checks and doesn't
    // carry over into other tests.
    setlocale(LC_NUMERIC, previous.c_str());
    const CLocaleManager::CFontInfo& font = OnlyFont(manager);
    EXPECT_EQ(font.m_kerningPairs.at(0).m_fAmount, 2.75f);
    EXPECT_EQ(font.m_glyphs.at(0).m_fHorzAdvance, 1.5f);
}

}  // namespace
