/*
 * Checks the font class built from a locale record and a sprite file: which records it refuses,
 * and what it answers about advances, kerning, text widths and missing characters. The fixture
 * writes a generated sprite file to a temporary folder and opens it through the fake application;
 * a record with matching codes is then joined to it to make a font. The file manager is one object
 * for the whole process, so it is reset before and after each test. Expected numbers are small
 * sums of the paddings, advances and frame sizes given in the test.
 */
#include "engine/graphics/Font.h"

#include "engine/graphics/sprites/SprFileManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "SprFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CLocaleManager;
using Engine::CRefPtr;
using Engine::Graphics::CFont;
using Engine::Graphics::CSprFile;
using SprRuntimeTest::BuildSpr;
using TestSupport::ErrorOf;

class FontTest : public ::testing::Test {
protected:
    FontTest()
    {
        // The reset comes first because the singleton may still hold folders from an earlier test;
        // the temporary folder is then where the loose files are looked up.
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
    }
    ~FontTest() override
    {
        // The destructor body runs before the members go, so the sprite files are released while
        // the application and its renderer still exist.
        m_app.Graphics().ReleaseSpriteFiles();
        CFileManager::GetInstance().Reset();
    }

    // A sprite "font" of solid rectangles of the given sizes, one frame per glyph.
    CRefPtr<CSprFile> GlyphFile(const std::vector<std::pair<int32_t, int32_t>>& sizes, uint16_t scale = 256)
    {
        // The counter gives each call a new file name, so two fonts in one test never share a
        // sprite file.
        const std::string name = "spr/font" + std::to_string(m_nFiles++) + ".spr";
        const auto solid = [](int32_t, int32_t) { return SprRuntimeTest::Pixel{255, 255, 255, 255}; };
        const std::vector<uint8_t> bytes = BuildSpr({{"font", sizes, solid, false, scale}}, 256);
        m_dir.Write(name, std::string(bytes.begin(), bytes.end()));
        return m_app.Graphics().GetSprFileManager()->OpenFile(name.c_str(), false);
    }

    // A record of the codes (advances from the list, -1 where it is shorter), heights as given.
    static CLocaleManager::CFontInfo Record(const std::u16string& codes, const std::vector<float>& advances = {},
                                            int32_t height = -1)
    {
        // Glyph i describes frame i of the sprite. A height of -1 leaves the font to take it from
        // the frames, and an advance of -1 leaves it to be worked out from the frame width.
        CLocaleManager::CFontInfo info;
        info.m_id = "main";
        info.m_sprite = "font";
        info.m_nHeight = height;
        for (size_t i = 0; i < codes.size(); ++i) {
            CLocaleManager::CGlyph glyph;
            glyph.m_nCode = codes[i];
            glyph.m_fHorzAdvance = i < advances.size() ? advances[i] : -1.0f;
            info.m_glyphs.push_back(glyph);
        }
        return info;
    }

    CRefPtr<CFont> Make(const CLocaleManager::CFontInfo& info, const CRefPtr<CSprFile>& file)
    {
        // Errors about a record that does not fit the sprite come out of this call, which is why
        // the tests wrap Make in ErrorOf.
        return m_app.Graphics().CreateFont(info, file);
    }

    // Members are destroyed in reverse order, so the folder outlives the application that reads
    // from it.
    TestSupport::CTempDir m_dir;
    TestSupport::CFakeAppContext m_app;
    int m_nFiles = 0;
};

TEST_F(FontTest, TheSpriteMustHaveOneFramePerGlyph)
{
    CRefPtr<CSprFile> ten = GlyphFile(std::vector<std::pair<int32_t, int32_t>>(10, {12, 20}));
    EXPECT_EQ(ErrorOf([&] { Make(Record(u"ABCDEFGHI"), ten); }),
              "CFont::CheckForValidSprite(...) : Invalid number of frames (10 - found, 9 - should be, sprite = font)");
    // This record has one code against ten frames, yet the error is about the name: the sprite has
    // to be found before its frames can be counted.
    CLocaleManager::CFontInfo missing = Record(u"A");
    missing.m_sprite = "glyphs";
    EXPECT_EQ(ErrorOf([&] { Make(missing, ten); }),
              "Can't find anim sprite 'glyphs' in '" + std::string(ten->GetFileName().CStr()) + "'");
}

TEST_F(FontTest, HeightsMustAgreeUnlessTheRecordGivesOne)
{
    CRefPtr<CSprFile> uneven = GlyphFile({{12, 20}, {12, 21}});
    EXPECT_EQ(ErrorOf([&] { Make(Record(u"AB"), uneven); }),
              "CFont::CheckForValidSprite(...) : Font characters must have same height");
    // A height in the record lifts the check and becomes the line height, although neither frame
    // is 24 high.
    CRefPtr<CFont> font = Make(Record(u"AB", {}, 24), uneven);
    EXPECT_EQ(font->GetLineHeight(), 24);

    CRefPtr<CFont> even = Make(Record(u"AB"), GlyphFile({{12, 20}, {12, 20}}));
    EXPECT_EQ(even->GetLineHeight(), 20);
}

// The common frame width is the answer when all frames share it, and -1 stands for mixed widths:
// 12, 13, 12 gives -1.
TEST_F(FontTest, FixedWidthOnlyWhenEveryFrameAgrees)
{
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> sizes;
        int32_t expected;
    };
    for (const Case& c : {Case{{{12, 20}, {12, 20}, {12, 20}}, 12}, Case{{{12, 20}, {13, 20}, {12, 20}}, -1},
                          Case{{{7, 20}}, 7}}) {
        // The same code is repeated for every frame, so a record may hold duplicates; the frame
        // count is what has to match.
        CRefPtr<CFont> font = Make(Record(std::u16string(c.sizes.size(), u'x')), GlyphFile(c.sizes));
        EXPECT_EQ(font->GetFixedWidth(), c.expected);
    }
}

TEST_F(FontTest, NegativeAdvancesTakeTheFrameWidthLessThePaddings)
{
    // B is listed first and takes frame 0, 20 wide; A takes frame 1 and brings its own advance of
    // 9.
    CLocaleManager::CFontInfo info = Record(u"BA", {-1.0f, 9.0f});
    info.m_nTexturePaddingLeft = 2;
    info.m_nTexturePaddingTop = 3;
    info.m_nTexturePaddingRight = 100;
    CRefPtr<CFont> font = Make(info, GlyphFile({{20, 16}, {14, 16}}));
    ASSERT_EQ(font->GetCharacters().size(), 2u);
    // Sorted by code: A (frame 1) first.
    EXPECT_EQ(font->GetCharacters()[0].m_nCode, u'A');
    EXPECT_EQ(font->GetCharacters()[0].m_nFrame, 1);
    EXPECT_FLOAT_EQ(font->GetCharacters()[0].m_fAdvance, 9.0f);
    // 20 - 2 - 3 = 15. The right padding of 100 would show at once if it entered the sum.
    EXPECT_FLOAT_EQ(font->GetCharacters()[1].m_fAdvance, 20.0f - 2.0f - 3.0f);

    // Frames the sprite does not have never read out of range.
    font->AddChar(5, u'C', 0, 0, -1.0f);
    font->AddChar(-1, u'D', 0, 0, -1.0f);
    EXPECT_FLOAT_EQ(font->GetCharAdvance(u'C'), 0.0f);
    EXPECT_FLOAT_EQ(font->GetCharAdvance(u'D'), 0.0f);
    // The 1 and 2 passed here leave the advance at 15, the same as B's from the same frame.
    font->AddChar(0, u'E', 1, 2, -1.0f);
    EXPECT_FLOAT_EQ(font->GetCharAdvance(u'E'), 15.0f);
}

TEST_F(FontTest, TextWidthsAddKerningAndSpacingOnlyBetweenCharacters)
{
    CLocaleManager::CFontInfo info = Record(u"ABV", {10.0f, 11.0f, 12.0f});
    info.m_nLetterPaddingLeft = 1;
    info.m_nLetterPaddingRight = 2;
    info.m_kerningPairs.push_back({u'A', u'V', -2.0f});
    info.m_kerningPairs.push_back({u'V', u'A', -1.0f});
    CRefPtr<CFont> font = Make(info, GlyphFile({{12, 20}, {12, 20}, {12, 20}}));
    font->m_fCharacterSpacing = 0.5f;
    // Letter paddings are part of every advance: 10 + 1 + 2 = 13 for A and 12 + 1 + 2 = 15 for V.
    const float a = 13.0f;
    const float v = 15.0f;
    EXPECT_FLOAT_EQ(font->GetCharAdvance(u'A'), a);
    // Kerning belongs to an ordered pair: AV and VA have values of their own, and a pair that is
    // not listed gives 0.
    EXPECT_FLOAT_EQ(font->GetKerning(u'A', u'V'), -2.0f);
    EXPECT_FLOAT_EQ(font->GetKerning(u'V', u'V'), 0.0f);
    // The limit is the number of characters measured, with -1 for the whole text; the scale
    // multiplies the finished sum, kerning and spacing included.
    struct Case {
        const char16_t* text;
        float tab;
        int32_t limit;
        float scale;
        float expected;
    };
    // AV is 13 + 15 - 2 + 0.5 = 26.5. With a tab between them it is 13 + 30 + 15 = 58, so neither
    // kerning nor spacing is added around a tab. AVA at scale 2 is 2 * 39 = 78.
    const Case cases[] = {
        {u"AV", 0, -1, 1, a + v - 2 + 0.5f},
        {u"A\tV", 30, -1, 1, a + 30 + v},
        {u"AB", 0, 1, 1, a},
        {u"AB", 0, 0, 1, 0},
        {u"", 0, -1, 1, 0},
        {u"AVA", 0, -1, 2, 2 * (a + v + a - 2 - 1 + 0.5f + 0.5f)},
        // A missing character adds nothing of its own but still sits between two others.
        {u"A?", 0, -1, 1, a + 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(font->GetTextWidth(c.text, c.tab, c.limit, c.scale), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size();
    EXPECT_FLOAT_EQ(font->GetTextWidth(nullptr, 0, -1, 1), 0.0f);
    EXPECT_FLOAT_EQ(font->MeasureText("", 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(font->MeasureText("AV", 0, 1), a + v - 2 + 0.5f);
}

TEST_F(FontTest, AHalfScaleSpriteHalvesAdvances)
{
    // A sprite scale of 512 against the usual 256 gives the factor 0.5: advance 10 becomes 5, line
    // height 20 becomes 10, and the 24 wide frame counts as 12.
    CRefPtr<CFont> font = Make(Record(u"A", {10.0f}, 20), GlyphFile({{24, 40}}, 512));
    EXPECT_FLOAT_EQ(font->GetSpriteScale(), 0.5f);
    EXPECT_FLOAT_EQ(font->GetCharAdvance(u'A'), 5.0f);
    EXPECT_FLOAT_EQ(font->GetLineHeightPixels(), 10.0f);
    EXPECT_EQ(font->GetFixedWidth(), 12);
}

TEST_F(FontTest, MissingCharactersAreReportedWithTheFontAndText)
{
    CRefPtr<CFont> font = Make(Record(u"A", {10.0f}), GlyphFile({{12, 20}}));
    // The three bytes are the UTF-8 form of U+20AC, so the wide text has two characters, of which
    // the font has only the first.
    const Engine::CWString text = Engine::Utf8ToWide("A\xE2\x82\xAC");
    CFont::SGlyph glyph;
    EXPECT_TRUE(font->FindGlyph(u'A', true, &text, glyph));
    // A failed lookup overwrites the result: the advance of 10 left by the A before it must be
    // gone.
    EXPECT_FALSE(font->FindGlyph(0x20AC, true, &text, glyph));
    EXPECT_EQ(glyph.m_nFrame, 0);
    EXPECT_FLOAT_EQ(glyph.m_fAdvance, 0.0f);
    ASSERT_EQ(m_app.m_missing.size(), 1u);
    EXPECT_EQ(m_app.m_missing[0].fontId, "main");
    EXPECT_EQ(m_app.m_missing[0].character, u'\x20AC');
    EXPECT_EQ(m_app.m_missing[0].text, u"A\x20AC");

    // HasGlyph, a lookup with false and GetCharAdvance all miss without reporting, so the list
    // must still hold one entry at the end.
    EXPECT_FALSE(font->HasGlyph(0x20AC));
    EXPECT_FALSE(font->FindGlyph(0x20AC, false, &text, glyph));
    EXPECT_FLOAT_EQ(font->GetCharAdvance(0x20AC), 0.0f);
    font->m_id = "";
    EXPECT_FALSE(font->FindGlyph(0x20AC, true, &text, glyph));
    EXPECT_EQ(m_app.m_missing.size(), 1u);
}

TEST_F(FontTest, AnEmptyFontIsFilledCharacterByCharacter)
{
    // No record and no sprite: the codes come only from AddChar, in whatever order, and each keeps
    // the frame number it was given.
    CFont font(&m_app.Graphics());
    EXPECT_EQ(font.GetSprite(), nullptr);
    font.AddChar(1, u'b', 0, 0, 7.0f);
    font.AddChar(0, u'a', 1, 2, -3.0f);
    EXPECT_TRUE(font.HasGlyph(u'a'));
    CFont::SGlyph glyph;
    ASSERT_TRUE(font.FindGlyph(u'b', false, nullptr, glyph));
    EXPECT_EQ(glyph.m_nFrame, 1);
    // Without a sprite an advance is kept as given.
    EXPECT_FLOAT_EQ(font.GetCharAdvance(u'a'), -3.0f);
    EXPECT_FALSE(font.FindGlyph(u'c', true, nullptr, glyph));
    EXPECT_TRUE(m_app.m_missing.empty());
}

}  // namespace
