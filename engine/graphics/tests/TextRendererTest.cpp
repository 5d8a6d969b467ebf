#include "engine/graphics/TextRenderer.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/LineBreak.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "tests/support/FakeAppContext.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

// The test font: every letter 10 pixels wide and the space 5, lines of 20 pixels, a kerning pair (A, V, -2), and
// '.' on a frame of 8 x 12. The 2x form stores everything at twice the size under the scale word 512, so both
// forms measure the same on screen.
const char16_t kCharacters[] = u"abcdefghijklmnopqrstuvwxyzAV .";

struct SFontOptions {
    uint16_t scaleWord = 256;
    int32_t padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
    int32_t leading = 0;
};

int32_t DisplayWidth(char16_t c)
{
    return c == u' ' ? 5 : c == u'.' ? 8 : 10;
}

int32_t DisplayHeight(char16_t c)
{
    return c == u'.' ? 12 : 20;
}

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pGraphics = &m_app.Graphics();
        // A screen for the quads to land on, so that none is dropped as off screen.
        CVideoMode& mode = m_pGraphics->m_videoMode;
        mode.m_nWidth = mode.m_nScreenWidth = mode.m_nViewportRight = 800;
        mode.m_nHeight = mode.m_nScreenHeight = mode.m_nViewportBottom = 600;
        ASSERT_TRUE(m_pGraphics->CreateQuadBatch());
    }

    TestSupport::CGraphics_Null& G() { return *m_pGraphics; }

    CRefPtr<CFont> MakeFont(const SFontOptions& options = {})
    {
        const int32_t k = options.scaleWord == 512 ? 2 : 1;
        CRefPtr<CSprFile> pFile(new CSprFile("test_font.spr", m_pGraphics));
        CSprFileData& data = pFile->m_Data;
        data.ReserveImages(1);
        data.ReserveSprites(1);

        // One solid white page that every glyph's rectangle is cut from.
        auto* pImage = static_cast<SprFile::CImage*>(data.CreateImage());
        ImageTest::Fill(*pImage, 64 * k, 64 * k, [](int32_t, int32_t) { return ImageTest::Pixel{255, 255, 255, 255}; });
        data.AddImage(pImage);

        SprSDK::CAnimSpriteData* pSprite = data.CreateSprite();
        pSprite->m_Name = "font";
        pSprite->SetScale(options.scaleWord);
        const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(kCharacters));
        for (int32_t i = 0; i < n; ++i) {
            SprSDK::CSprFrame frame(pSprite);
            frame.m_Width = DisplayWidth(kCharacters[i]) * k;
            frame.m_Height = DisplayHeight(kCharacters[i]) * k;
            SprSDK::CSprFramePart part;
            part.m_pImage = pImage;
            part.m_Right = frame.m_Width;
            part.m_Bottom = frame.m_Height;
            part.m_bTransparent = true;
            frame.m_Parts.push_back(part);
            pSprite->m_Frames.push_back(frame);
        }
        data.AddSprite(pSprite);
        pFile->CreateTextures();

        CLocaleManager::CFontInfo info;
        info.m_id = "test";
        info.m_sprite = "font";
        info.m_nHeight = 20 * k;
        info.m_nExternalLeading = options.leading;
        info.m_nLetterPaddingLeft = options.padLeft;
        info.m_nLetterPaddingTop = options.padTop;
        info.m_nLetterPaddingRight = options.padRight;
        info.m_nLetterPaddingBottom = options.padBottom;
        for (int32_t i = 0; i < n; ++i) {
            CLocaleManager::CGlyph glyph;
            glyph.m_nCode = kCharacters[i];
            glyph.m_fHorzAdvance = static_cast<float>(DisplayWidth(kCharacters[i]) * k);
            info.m_glyphs.push_back(glyph);
        }
        CLocaleManager::CKerningPair pair;
        pair.m_nFirst = 'A';
        pair.m_nSecond = 'V';
        pair.m_fAmount = -2.0f * static_cast<float>(k);
        info.m_kerningPairs.push_back(pair);
        m_pFile = pFile;
        return CRefPtr<CFont>(new CFont(m_pGraphics, pFile, "font", info));
    }

    CQuadBatch& Batch() { return G().GetQuadBatch(); }

    std::vector<CDrawItem> QueuedItems()
    {
        CQuadBatch& batch = Batch();
        return std::vector<CDrawItem>(batch.m_items.begin(), batch.m_items.begin() + batch.m_nItemCount);
    }

    TestSupport::CFakeAppContext m_app;
    TestSupport::CGraphics_Null* m_pGraphics = nullptr;
    CRefPtr<CSprFile> m_pFile;
};

struct SPlaced {
    char16_t code;
    float x, y;
    bool operator==(const SPlaced& o) const { return code == o.code && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const SPlaced& p)
{
    return os << "('" << static_cast<char>(p.code) << "' " << p.x << ", " << p.y << ")";
}

// Where a layout puts each glyph, relative to the box origin (100, 50), collected instead of drawn.
std::vector<SPlaced> Layout(CTextRenderer& renderer, const std::u16string& text, float boxWidth, float boxHeight,
                            int32_t flags)
{
    renderer.m_bCollect = true;
    renderer.m_Glyphs.clear();
    renderer.DrawText(100.0f, 50.0f, text.c_str(), -1, boxWidth, boxHeight, flags, 0);
    std::vector<SPlaced> placed;
    for (const CTextGlyph& g : renderer.m_Glyphs)
        placed.push_back({static_cast<char16_t>(g.code), g.x - 100.0f, g.y - 50.0f});
    return placed;
}

// A segment as (width, characters, whitespace before a line end, line end).
using Segment = std::tuple<float, int32_t, int32_t, int>;

std::vector<Segment> Split(CTextRenderer& renderer, const std::u16string& text)
{
    std::vector<uint8_t> breaks(text.size());
    FindLineBreaks(text.data(), static_cast<int32_t>(text.size()), breaks.data());
    std::vector<CTextRenderer::SSegment> segments;
    renderer.SplitWords(text.data(), static_cast<int32_t>(text.size()), breaks.data(), segments);
    std::vector<Segment> out;
    for (const CTextRenderer::SSegment& s : segments)
        out.emplace_back(s.width, s.count, s.whitespaceBeforeLineEnd, s.lineEnd);
    return out;
}

TEST_F(TextRendererTest, SplitWordsMakesWhitespaceAndWordPairs)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    struct Case {
        std::u16string text;
        std::vector<Segment> expected;
    };
    const Case cases[] = {
        // Spaces end their word; the last code unit always ends one.
        {u"ab  cd", {{0, 0, 0, 0}, {30, 4, 0, 0}, {0, 0, 0, 0}, {20, 2, 0, 0}}},
        // CR LF is one line end of two characters; the word before it stops short of it.
        {u"cd\r\nx", {{0, 0, 0, 0}, {20, 2, 0, 0}, {0, 2, 0, 1}, {10, 1, 0, 0}}},
        {u"a\n\nb", {{0, 0, 0, 0}, {10, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}, {10, 1, 0, 0}}},
        // A tab after a break opportunity starts a whitespace run of the tab width.
        {u"a\u200B\tb", {{0, 0, 0, 0}, {10, 2, 0, 0}, {16, 1, 0, 0}, {10, 1, 0, 0}}},
        // Kerning counts inside a word.
        {u"AV", {{0, 0, 0, 0}, {18, 2, 0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(renderer, c.text), c.expected) << std::string(c.text.begin(), c.text.end());

    // Both spacings are added after every code unit of a word and every whitespace of a run.
    renderer.m_fCharSpacing = 1.0f;
    renderer.GetFont()->m_fCharacterSpacing = 0.5f;
    EXPECT_EQ(Split(renderer, u"ab"), (std::vector<Segment>{{0, 0, 0, 0}, {23, 2, 0, 0}}));
    EXPECT_EQ(Split(renderer, u"a\u200B\tb")[2], (Segment{16, 1, 0, 0}));
}

TEST_F(TextRendererTest, WrapKeepsTheSpaceWithTheWordBeforeIt)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    EXPECT_EQ(Layout(renderer, u"a b", 18.0f, 0.0f, 0x40),
              (std::vector<SPlaced>{{u'a', 0, 0}, {u' ', 10, 0}, {u'b', 0, 20}}));
    // Wide enough for all of it: one line.
    EXPECT_EQ(Layout(renderer, u"a b", 25.0f, 0.0f, 0x40),
              (std::vector<SPlaced>{{u'a', 0, 0}, {u' ', 10, 0}, {u'b', 15, 0}}));
}

TEST_F(TextRendererTest, LineEndsInWrappedText)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    struct Case {
        std::u16string text;
        std::vector<SPlaced> expected;
    };
    const Case cases[] = {
        {u"a\r\nb", {{u'a', 0, 0}, {u'b', 0, 20}}},
        {u"a\nb", {{u'a', 0, 0}, {u'b', 0, 20}}},
        {u"a\rb", {{u'a', 0, 0}, {u'b', 0, 20}}},
        {u"a\n\nb", {{u'a', 0, 0}, {u'b', 0, 40}}},
        // Spaces before a line end stay with their word; a space after it is a word of its own on the next line.
        {u"a  \n b", {{u'a', 0, 0}, {u' ', 10, 0}, {u' ', 15, 0}, {u' ', 0, 20}, {u'b', 5, 20}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout(renderer, c.text, 1000.0f, 0.0f, 0x40), c.expected)
            << std::string(c.text.begin(), c.text.end());
}

TEST_F(TextRendererTest, AWordWiderThanTheBoxOverflowsOnItsLine)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    const std::vector<SPlaced> placed = Layout(renderer, u"abcdefghijklmnopqrstuvwxy", 100.0f, 0.0f, 0x40);
    ASSERT_EQ(placed.size(), 25u);
    for (const SPlaced& p : placed)
        EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(placed.back().x, 240.0f);
    // After it, the next word wraps as usual.
    const std::vector<SPlaced> two = Layout(renderer, u"abcdefghijklmnopqrstuvwxy a", 100.0f, 0.0f, 0x40);
    EXPECT_EQ(two.back(), (SPlaced{u'a', 0, 20}));
}

TEST_F(TextRendererTest, WithoutWrapOnlyLineFeedsEndLines)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    // A CR is drawn as a character (the font has none, so it takes no room); the length is not consulted.
    EXPECT_EQ(Layout(renderer, u"a\rb\nab", 1000.0f, 0.0f, 0),
              (std::vector<SPlaced>{{u'a', 0, 0}, {u'b', 10, 0}, {u'a', 0, 20}, {u'b', 10, 20}}));
    renderer.m_bCollect = true;
    renderer.m_Glyphs.clear();
    renderer.DrawText(0.0f, 0.0f, u"ab\nab", 1, 1000.0f, 0.0f, 0, 0);
    EXPECT_EQ(renderer.m_Glyphs.size(), 4u);
}

TEST_F(TextRendererTest, HorizontalAlignment)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    struct Case {
        int32_t flags;
        float firstX;
    };
    // "ab" is 20 wide in a box of 85.
    const Case cases[] = {{0, 0}, {1, 33}, {2, 65}, {3, 0}, {0x41, 33}, {0x42, 65}, {0x40, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Layout(renderer, u"ab", 85.0f, 0.0f, c.flags).front().x, c.firstX) << c.flags;

    // A span gives the box as a rectangle: right-aligned and at the bottom of (100, 50) - (185, 90).
    renderer.m_Glyphs.clear();
    DrawTextSpan(renderer, 100.0f, 50.0f, 185.0f, 90.0f, CString("ab"), 0x12, 0);
    ASSERT_EQ(renderer.m_Glyphs.size(), 2u);
    EXPECT_EQ(renderer.m_Glyphs[0].x, 165.0f);
    EXPECT_EQ(renderer.m_Glyphs[0].y, 70.0f);
}

TEST_F(TextRendererTest, VerticalAlignmentOfTwoLines)
{
    SFontOptions options;
    options.scaleWord = 512;
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont(options));
    renderer.m_fLineSpacing = 0.5f;
    struct Case {
        int32_t flags;
        float firstY, secondY;
    };
    // Two lines of 20 with a gap of 0.5 leave 59.5 of a box 100 high: exact without wrap at the bottom, rounded
    // down when centred; rounded to nearest with wrap.
    const Case cases[] = {{0x10, 59.5f, 80.0f}, {0x20, 29.0f, 49.5f}, {0x30, 29.0f, 49.5f},
                          {0x50, 60.0f, 80.5f}, {0x60, 30.0f, 50.5f}, {0x00, 0.0f, 20.5f}};
    for (const Case& c : cases) {
        const std::vector<SPlaced> placed = Layout(renderer, u"a\nb", 1000.0f, 100.0f, c.flags);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(placed[0].y, c.firstY) << c.flags;
        EXPECT_EQ(placed[1].y, c.secondY) << c.flags;
    }
}

TEST_F(TextRendererTest, JustifiedParagraphFillsAllButTheLastLine)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    // Lines "aa b ", "cc d " (40 wide each in a box of 45) and "ee f".
    const std::vector<SPlaced> placed = Layout(renderer, u"aa b cc d ee f", 45.0f, 0.0f, 0x44);
    std::vector<SPlaced> letters;
    for (const SPlaced& p : placed)
        if (p.code == u'b' || p.code == u'd' || p.code == u'f')
            letters.push_back(p);
    // The space after b and d ends exactly at the right edge (30 + 10 + 5); the last line keeps its own spacing.
    EXPECT_EQ(letters, (std::vector<SPlaced>{{u'b', 30, 0}, {u'd', 30, 20}, {u'f', 25, 40}}));
    EXPECT_EQ(placed[4], (SPlaced{u' ', 40, 0}));
    // Without justification the words keep their places.
    EXPECT_EQ(Layout(renderer, u"aa b cc d ee f", 45.0f, 0.0f, 0x40)[3], (SPlaced{u'b', 25, 0}));
    // Justification with centring leaves the pen at the left edge.
    EXPECT_EQ(Layout(renderer, u"aa b cc d ee f", 45.0f, 0.0f, 0x45).back(), (SPlaced{u'f', 25, 40}));
}

TEST_F(TextRendererTest, PenSnapsToTheTexturePixelGrid)
{
    for (const auto& [scaleWord, expected] : {std::pair<uint16_t, float>{256, 10.0f}, {512, 10.5f}}) {
        SFontOptions options;
        options.scaleWord = scaleWord;
        CTextRenderer renderer(&G());
        renderer.SetFont(MakeFont(options));
        renderer.m_fCharSpacing = 0.3f;
        const std::vector<SPlaced> placed = Layout(renderer, u"ab", 1000.0f, 0.0f, 0);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(placed[1].x, expected) << scaleWord;
    }
}

TEST_F(TextRendererTest, KerningAppliesBetweenNeighboursOnly)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    EXPECT_EQ(Layout(renderer, u"AV", 1000.0f, 0.0f, 0)[1].x, 8.0f);
    // A tab between them removes it and advances by the tab width.
    EXPECT_EQ(Layout(renderer, u"A\tV", 1000.0f, 0.0f, 0)[1].x, 26.0f);
    EXPECT_EQ(Layout(renderer, u"VA", 1000.0f, 0.0f, 0)[1].x, 10.0f);
}

TEST_F(TextRendererTest, MeasureCountsTopAndBottomPaddingsTwice)
{
    SFontOptions options;
    options.padLeft = 1;
    options.padRight = 1;
    options.padTop = 2;
    options.padBottom = 3;
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont(options));
    const Geometry::CVector2 size = MeasureText(renderer, CString("ab"), 1000.0f, 0);
    EXPECT_EQ(size.x, 24.0f);
    EXPECT_EQ(size.y, 30.0f);
    // Vertical alignment is ignored; two lines, and a wrapped text, measure their full extent.
    const Geometry::CVector2 two = MeasureText(renderer, "ab\nabc", 1000.0f, 0x10);
    EXPECT_EQ(two.x, 36.0f);
    EXPECT_EQ(two.y, 55.0f);
    const Geometry::CVector2 wrapped = MeasureText(renderer, "ab abc", 40.0f, 0x40);
    EXPECT_EQ(wrapped.x, 36.0f);
    EXPECT_EQ(wrapped.y, 55.0f);
    // Nothing was queued.
    EXPECT_EQ(Batch().m_nItemCount, 0);
}

TEST_F(TextRendererTest, EmptyNullOrFontlessTextDrawsNothing)
{
    CTextRenderer renderer(&G());
    renderer.m_fMeasuredWidth = 7.0f;
    renderer.m_fMeasuredHeight = 8.0f;
    // No font yet.
    renderer.DrawText(0.0f, 0.0f, u"ab", -1, 100.0f, 100.0f, 0x100, 0);
    renderer.DrawText(0.0f, 0.0f, u"ab", -1, 100.0f, 100.0f, 0x40, 0);
    renderer.SetFont(MakeFont());
    renderer.DrawText(0.0f, 0.0f, nullptr, -1, 100.0f, 100.0f, 0x100, 0);
    renderer.DrawText(0.0f, 0.0f, u"", -1, 100.0f, 100.0f, 0x140, 0);
    EXPECT_EQ(renderer.m_fMeasuredWidth, 7.0f);
    EXPECT_EQ(renderer.m_fMeasuredHeight, 8.0f);
    EXPECT_EQ(Batch().m_nItemCount, 0);
    const Geometry::CVector2 size = MeasureText(renderer, "", 100.0f, 0);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
    DrawTextSpan(renderer, 0.0f, 0.0f, 100.0f, 100.0f, CString(), 0x40, 0);
    EXPECT_EQ(Batch().m_nItemCount, 0);
}

TEST_F(TextRendererTest, EachVisibleCharacterQueuesOneSpriteItem)
{
    CTextRenderer renderer(&G());
    CRefPtr<CFont> pFont = MakeFont();
    renderer.SetFont(pFont);
    renderer.m_nColor = 0x80FF0000;
    DrawTextString(renderer, 100.0f, 50.0f, CString("ab"), 1000.0f, 0.0f, 0, 4);
    const std::vector<CDrawItem> items = QueuedItems();
    ASSERT_EQ(items.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].m_pFrameSource, pFont->GetSprite());
        EXPECT_EQ(items[i].m_nFrame, static_cast<int32_t>(i));
        EXPECT_EQ(items[i].m_nColor, 0x80FF0000u);
        EXPECT_EQ(items[i].m_nFlags & 0x7FF, 0x44u);
        EXPECT_FALSE(items[i].m_bCentred);
    }
    EXPECT_EQ(items[0].m_fX, 100.0f);
    EXPECT_EQ(items[1].m_fX, 110.0f);
    EXPECT_EQ(items[1].m_fY, 50.0f);
    // At commit the items take the font's page texture.
    CDrawContext(&G()).CommitItems(false, 0);
    EXPECT_EQ(Batch().m_items[0].m_pTexture.Get(), m_pFile->GetTexture(0));
    EXPECT_NE(m_pFile->GetTexture(0), nullptr);
}

TEST_F(TextRendererTest, MissingCharacterIsReportedWithFontAndText)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    DrawTextUtf8(renderer, 0.0f, 0.0f, "a\xE2\x82\xAC" "b", 1000.0f, 0.0f, 0, 0);
    const std::vector<CDrawItem> items = QueuedItems();
    ASSERT_EQ(items.size(), 2u);
    // The missing character takes no room.
    EXPECT_EQ(items[1].m_fX, 10.0f);
    ASSERT_EQ(m_app.m_missing.size(), 1u);
    EXPECT_EQ(m_app.m_missing[0].fontId, "test");
    EXPECT_EQ(m_app.m_missing[0].character, u'\u20AC');
    EXPECT_EQ(m_app.m_missing[0].text, u"a\u20ACb");
}

TEST_F(TextRendererTest, FontNameSwitchDrawsTheFontIdInstead)
{
    CTextRenderer renderer(&G());
    renderer.SetFont(MakeFont());
    G().m_bShowFontNames = true;
    renderer.m_bCollect = true;
    renderer.DrawText(0.0f, 0.0f, u"\u20AC\u20AC", -1, 1000.0f, 0.0f, 0, 0);
    G().m_bShowFontNames = false;
    std::u16string drawn;
    for (const CTextGlyph& g : renderer.m_Glyphs)
        drawn += static_cast<char16_t>(g.code);
    EXPECT_EQ(drawn, u"test");
    EXPECT_TRUE(m_app.m_missing.empty());
}

TEST_F(TextRendererTest, DestructorFlushesWhatItQueued)
{
    {
        CTextRenderer renderer(&G());
        renderer.SetFont(MakeFont());
        DrawTextString(renderer, 0.0f, 0.0f, CString("ab"), 1000.0f, 0.0f, 0, 0);
        EXPECT_EQ(Batch().m_nItemCount, 2);
        G().ClearCalls();
    }
    EXPECT_EQ(Batch().m_nItemCount, 0);
    // Both glyphs were drawn: one batch of two quads.
    size_t vertices = 0;
    for (const TestSupport::SGraphicsCall& call : G().CallsNamed("gDrawPrimitive"))
        vertices += call.vertices.size() / sizeof(CQuadVertex);
    EXPECT_EQ(vertices, 8u);
}

TEST_F(TextRendererTest, CollectingKeepsGlyphRecordsForATransform)
{
    CTextRenderer renderer(&G());
    CRefPtr<CFont> pFont = MakeFont();
    renderer.SetFont(pFont);
    renderer.m_bCollect = true;
    renderer.m_nColor = 0xFF00FF00;
    renderer.DrawText(100.0f, 50.0f, u"ab", -1, 1000.0f, 0.0f, 0, 4);
    renderer.DrawText(100.0f, 50.0f, u"a", -1, 1000.0f, 0.0f, 0, 4);
    // The list grows with every draw.
    ASSERT_EQ(renderer.m_Glyphs.size(), 3u);
    EXPECT_EQ(Batch().m_nItemCount, 0);
    const CTextGlyph& b = renderer.m_Glyphs[1];
    EXPECT_EQ(b.x, 110.0f);
    EXPECT_EQ(b.y, 50.0f);
    EXPECT_EQ(b.pivotX, 115.0f);
    EXPECT_EQ(b.pivotY, 60.0f);
    EXPECT_EQ(b.scaleX, 1.0f);
    EXPECT_EQ(b.angle, 0.0f);
    EXPECT_EQ(b.pSprite, pFont->GetSprite());
    EXPECT_EQ(b.frame, 1);
    EXPECT_EQ(b.code, u'b');
    EXPECT_EQ(b.colour, 0xFF00FF00u);
    EXPECT_EQ(b.drawFlags, 4u);

    // A zoom of 1 turns corners into centres; EmitGlyphs queues them centred.
    renderer.m_Glyphs.resize(2);
    CTextZoom zoom;
    zoom.Apply(renderer.m_Glyphs);
    renderer.EmitGlyphs();
    const std::vector<CDrawItem> items = QueuedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[1].m_bCentred);
    EXPECT_EQ(items[1].m_fX, 115.0f);
    EXPECT_EQ(items[1].m_fY, 60.0f);
    EXPECT_EQ(items[1].m_nFrame, 1);
    EXPECT_EQ(items[1].m_nColor, 0xFF00FF00u);
    EXPECT_EQ(items[1].m_nFlags & 0x7FF, 0x44u);
}

TEST_F(TextRendererTest, GlyphTransformsReadTheFrameSize)
{
    CRefPtr<CFont> pFont = MakeFont();
    CTextGlyph glyph;
    glyph.x = 10.0f;
    glyph.y = 10.0f;
    glyph.pSprite = pFont->GetSprite();
    glyph.frame = 29;  // '.', 8 x 12
    CTextGlyph unknownFrame = glyph;
    unknownFrame.frame = 999;
    std::vector<CTextGlyph> glyphs{glyph, unknownFrame};
    CTextZoom zoom;
    zoom.m_fZoom = 2.0f;
    zoom.Apply(glyphs);
    EXPECT_EQ(glyphs[0].x, 28.0f);
    EXPECT_EQ(glyphs[0].y, 32.0f);
    EXPECT_EQ(glyphs[0].scaleX, 2.0f);
    EXPECT_EQ(glyphs[0].scaleY, 2.0f);
    // A frame the sprite does not have counts as size 0.
    EXPECT_EQ(glyphs[1].x, 20.0f);
    EXPECT_EQ(glyphs[1].y, 20.0f);
}

TEST_F(TextRendererTest, SpriteResolutionFactorIsTheInverseDisplayScale)
{
    struct Case {
        uint16_t scaleWord;
        float factor;
    };
    const Case cases[] = {{256, 1.0f}, {512, 2.0f}, {384, 1.5f}, {128, 0.5f}};
    for (const Case& c : cases) {
        SFontOptions options;
        options.scaleWord = c.scaleWord;
        // Frames are stored at k times their display size only for the two usual forms; the factor reads the
        // scale word alone.
        CRefPtr<CFont> pFont = MakeFont(options);
        EXPECT_EQ(SpriteResolutionFactor(*pFont->GetSprite()), c.factor) << c.scaleWord;
    }
    SprSDK::CAnimSpriteData empty(nullptr);
    empty.SetScale(512);
    EXPECT_EQ(SpriteResolutionFactor(empty), 1.0f);
}

}  // namespace
