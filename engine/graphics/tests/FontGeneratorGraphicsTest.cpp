// Generated fonts through the renderer: the glyph images become the frames of a sprite file whose pages get their
// textures from the renderer's texture manager, and the font draws from that sprite.

#include "engine/app/DemoPlayer.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/fonts/FontGenerator.h"
#include "engine/graphics/fonts/GeneratedFont.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/FakeAppContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const Bytes& DejaVu()
{
    static const Bytes bytes = [] {
        std::ifstream in(kDejaVuSans, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

CWString Wide(std::u16string_view text)
{
    CWString s;
    s.AssignBuffer(text.data(), static_cast<int32_t>(text.size()));
    return s;
}

// The characters 32 to 127, as the demo overlay asks for them.
CWString PrintableAscii()
{
    std::u16string codes;
    for (char16_t c = 32; c <= 127; ++c)
        codes.push_back(c);
    return Wide(codes);
}

// What a run with the renderer's parameters hands its sink, for comparison.
void GenerateReference(const CFontGenerator::CFontData& data, const CWString& characters, float size,
                       CGeneratedFontSink& sink)
{
    CFontGenerator::CParams params;
    params.m_fSize = size;
    params.m_Characters = characters;
    params.m_nHintingMode = 2;
    CFontGenerator generator(data, sink, params);
}

class FontGeneratorGraphicsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(DejaVu().empty()) << kDejaVuSans << " (fonts-dejavu-core) is needed";
        m_pGraphics = &m_app.Graphics();
        // A screen for the quads to land on, so that none is dropped as off screen.
        CVideoMode& mode = m_pGraphics->m_videoMode;
        mode.m_nWidth = mode.m_nScreenWidth = mode.m_nViewportRight = 800;
        mode.m_nHeight = mode.m_nScreenHeight = mode.m_nViewportBottom = 600;
        ASSERT_TRUE(m_pGraphics->CreateQuadBatch());
        m_pFiles = CRefPtr<CSprFileHolder>(new CSprFileHolder(G().GetSprFileManager().Get()));
    }
    void TearDown() override { m_pFiles = nullptr; }

    TestSupport::CGraphics_Null& G() { return *m_pGraphics; }

    CRefPtr<CFont> GenerateFromDejaVu(std::u16string_view characters, float size, const char* pId)
    {
        return G().GenerateFont(*m_pFiles, CWString(), DejaVu().data(), DejaVu().size(), size, Wide(characters),
                                CString(pId));
    }

    // The quads the renderer drew since the last ClearCalls, as their vertices.
    std::vector<CQuadVertex> DrawnVertices()
    {
        std::vector<CQuadVertex> vertices;
        for (const TestSupport::SGraphicsCall& call : G().CallsNamed("gDrawPrimitive")) {
            const size_t n = call.vertices.size() / sizeof(CQuadVertex);
            const size_t first = vertices.size();
            vertices.resize(first + n);
            std::memcpy(vertices.data() + first, call.vertices.data(), n * sizeof(CQuadVertex));
        }
        return vertices;
    }

    TestSupport::CFakeAppContext m_app;
    TestSupport::CGraphics_Null* m_pGraphics = nullptr;
    CRefPtr<CSprFileHolder> m_pFiles;
};

TEST_F(FontGeneratorGraphicsTest, GlyphsBecomeTheFramesOfTheFontSprite)
{
    // U+FFFF is a non-character that no font maps.
    const std::u16string_view characters = u"V AAB\uFFFF";
    CGeneratedFontSink reference;
    GenerateReference(CFontGenerator::CFontData::FromMemory(DejaVu().data(), DejaVu().size()), Wide(characters),
                      12.0f, reference);
    const CRefPtr<CFont> pFont = GenerateFromDejaVu(characters, 12.0f, "gen_font");
    ASSERT_TRUE(pFont);

    // The character table: each mapped character once, in code order, frame = glyph number.
    const std::vector<CFont::CharEntry>& chars = pFont->GetCharacters();
    ASSERT_EQ(chars.size(), 4u);
    ASSERT_EQ(reference.m_Chars.size(), 4u);
    const char16_t expectedCodes[] = {u' ', u'A', u'B', u'V'};
    for (size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chars[i].m_nCode, expectedCodes[i]);
        EXPECT_EQ(chars[i].m_nFrame, static_cast<int32_t>(i));
        EXPECT_EQ(chars[i].m_fAdvance, reference.m_Chars[i].advance);
        EXPECT_EQ(chars[i].m_nBitmapOffsetX, reference.m_Chars[i].offsetX);
        EXPECT_EQ(chars[i].m_nBitmapOffsetY, reference.m_Chars[i].offsetY);
    }
    EXPECT_FALSE(pFont->HasGlyph(0xFFFF));
    EXPECT_EQ(pFont->GetAscent(), reference.m_Ascent);
    EXPECT_EQ(pFont->GetLineHeight(), reference.m_LineHeight);
    EXPECT_EQ(pFont->GetLeading(), reference.m_Leading);
    EXPECT_EQ(pFont->m_nLetterPaddingLeft + pFont->m_nLetterPaddingRight, 0);
    EXPECT_EQ(pFont->m_nTexturePaddingLeft, 1);
    EXPECT_EQ(pFont->m_nTexturePaddingTop, 1);
    EXPECT_EQ(pFont->m_nTexturePaddingRight, 1);
    EXPECT_EQ(pFont->m_nTexturePaddingBottom, 1);
    EXPECT_TRUE(pFont->m_bCharactersSorted);
    EXPECT_TRUE(pFont->m_bKerningSorted);

    // The sprite file: named by the id, in the caller's list, its sprite "font" holding one frame per glyph.
    CSprFile* pFile = pFont->m_pSprFile.Get();
    ASSERT_NE(pFile, nullptr);
    EXPECT_STREQ(pFile->GetFileName().CStr(), "gen_font");
    EXPECT_TRUE(m_pFiles->GetList().Contains(pFile));
    ASSERT_NE(pFont->GetSprite(), nullptr);
    EXPECT_EQ(pFont->GetSprite(), pFile->FindAnimSprite("font")->GetSharedInstance());
    SprFile::CAnimSprite* pSprite = pFile->FindAnimSprite("font");
    ASSERT_EQ(pSprite->m_Frames.size(), reference.m_Bitmaps.size());
    for (int32_t i = 0; i < static_cast<int32_t>(reference.m_Bitmaps.size()); ++i) {
        SCOPED_TRACE(i);
        const CBitmap& glyph = *reference.m_Bitmaps[static_cast<size_t>(i)];
        EXPECT_EQ(pFont->GetFrameWidth(i), glyph.m_Width);
        EXPECT_EQ(pFont->GetFrameHeight(i), glyph.m_Height);
        // The frame drawn back out of the pages is the glyph image, border included.
        CRefPtr<CBitmap> pFrame;
        pSprite->GenerateBitmap(pFrame, i);
        ASSERT_TRUE(pFrame);
        ASSERT_EQ(pFrame->m_Width, glyph.m_Width);
        ASSERT_EQ(pFrame->m_Height, glyph.m_Height);
        const size_t bytes = static_cast<size_t>(glyph.m_Width) * static_cast<size_t>(glyph.m_Height) * 4;
        EXPECT_EQ(std::memcmp(pFrame->m_pPixels, glyph.m_pPixels, bytes), 0);
    }
    // The space: a transparent 1 x 1 image in its border, with its advance kept.
    EXPECT_EQ(pFont->GetFrameWidth(0), 3);
    EXPECT_EQ(pFont->GetFrameHeight(0), 3);
    EXPECT_GT(pFont->GetCharAdvance(u' '), 0.0f);

    // Every page has its texture from the renderer's texture manager, made on the device.
    ASSERT_GT(pFile->GetImageCount(), 0);
    for (int32_t i = 0; i < pFile->GetImageCount(); ++i) {
        SCOPED_TRACE(i);
        SprFile::CImage* pImage = pFile->GetImage(i);
        ASSERT_TRUE(pImage->m_pTexture);
        EXPECT_EQ(pImage->m_pTexture->GetManager(), G().GetTextureManager());
        EXPECT_TRUE(pImage->IsTextureReady());
    }
    EXPECT_GE(G().Stats().texturesCreated, pFile->GetImageCount());
}

TEST_F(FontGeneratorGraphicsTest, KerningAndAdvancesReachTheFont)
{
    const std::u16string_view characters = u"AVTo\uFFFF";
    CGeneratedFontSink reference;
    GenerateReference(CFontGenerator::CFontData::FromMemory(DejaVu().data(), DejaVu().size()), Wide(characters),
                      12.0f, reference);
    const CRefPtr<CFont> pFont = GenerateFromDejaVu(characters, 12.0f, "kern_font");

    const std::vector<CFont::KerningPair>& pairs = pFont->GetKerningPairs();
    ASSERT_EQ(pairs.size(), reference.m_KerningPairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pairs[i].m_nFirst, reference.m_KerningPairs[i].first);
        EXPECT_EQ(pairs[i].m_nSecond, reference.m_KerningPairs[i].second);
        EXPECT_EQ(pairs[i].m_fAmount, reference.m_KerningPairs[i].amount);
        EXPECT_NE(pairs[i].m_nFirst, 0xFFFFu);
        EXPECT_NE(pairs[i].m_nSecond, 0xFFFFu);
    }
    const float kern = pFont->GetKerning(u'A', u'V');
    EXPECT_LT(kern, 0.0f);
    EXPECT_EQ(pFont->GetTextWidth(u"AV", 16.0f, -1, 1.0f),
              pFont->GetCharAdvance(u'A') + pFont->GetCharAdvance(u'V') + kern);
}

TEST_F(FontGeneratorGraphicsTest, InstalledFaceGivesTheOverlayFont)
{
    // "Arial" is whatever fontconfig makes of it, DejaVu Sans at worst.
    CGeneratedFontSink reference;
    GenerateReference(CFontGenerator::CFontData::CreateFromSystemFont(Wide(u"Arial"), 12.0f), PrintableAscii(),
                      12.0f, reference);
    const CRefPtr<CFont> pFont = G().GenerateFont(*m_pFiles, Wide(u"Arial"), 12.0f, PrintableAscii(), "info_font");

    // One glyph per mapped character of 32..127: every printable one at least.
    EXPECT_GE(pFont->GetCharacters().size(), 95u);
    EXPECT_EQ(pFont->GetCharacters().size(), reference.m_Chars.size());
    EXPECT_EQ(pFont->GetSprite()->m_pSprite->m_Frames.size(), reference.m_Chars.size());
    for (char16_t c = 32; c < 127; ++c)
        EXPECT_TRUE(pFont->HasGlyph(c)) << static_cast<int>(c);
    EXPECT_EQ(pFont->GetTextWidth(u"AV", 16.0f, -1, 1.0f),
              pFont->GetCharAdvance(u'A') + pFont->GetCharAdvance(u'V') + pFont->GetKerning(u'A', u'V'));
    EXPECT_STREQ(pFont->m_pSprFile->GetFileName().CStr(), "info_font");
    EXPECT_TRUE(m_pFiles->GetList().Contains(pFont->m_pSprFile.Get()));
    // Registered under the font id while the list holds it, and given back with the list.
    EXPECT_EQ(G().GetSprFileManager()->GetUseCount("info_font"), 1);
    EXPECT_EQ(G().GetSprFileManager()->FindFile("info_font").Get(), pFont->m_pSprFile.Get());
    m_pFiles = nullptr;
    EXPECT_EQ(G().GetSprFileManager()->GetUseCount("info_font"), 0);
}

TEST_F(FontGeneratorGraphicsTest, BadFontDataLeavesNoFontAndNoFile)
{
    const char garbage[] = "this is not a font, just some bytes that no font reader accepts";
    std::string message;
    try {
        G().GenerateFont(*m_pFiles, CWString(), garbage, sizeof(garbage), 12.0f, Wide(u"AB"), "bad_font");
    } catch (const CException& e) {
        message = e.GetMessage().CStr();
    }
    EXPECT_EQ(message, "Graphics::CGraphics::GenerateFont(...) : FAILED : FT_New_Memory_Face");
    EXPECT_EQ(m_pFiles->GetList().GetFileCount(), 0);
    EXPECT_FALSE(G().GetSprFileManager()->Find("bad_font"));
    EXPECT_EQ(G().Stats().texturesCreated, 0);
}

TEST_F(FontGeneratorGraphicsTest, DemoOverlayDrawsItsTextWithAGeneratedFont)
{
    EXPECT_EQ(CreateDemoOverlayFont(nullptr, CDemoOverlayFontRequest{}), nullptr);

    std::unique_ptr<IDemoOverlayFont> pOverlay = CreateDemoOverlayFont(&G(), CDemoOverlayFontRequest{});
    ASSERT_NE(pOverlay, nullptr);
    G().ClearCalls();
    pOverlay->DrawText("Time: 1.250\nPaused", 11, 11, 0xFF000000u);
    const std::vector<CQuadVertex> vertices = DrawnVertices();
    // One quad per character but the line break.
    ASSERT_EQ(vertices.size(), 4 * std::strlen("Time: 1.250Paused"));
    float top = vertices.front().y;
    float bottom = vertices.front().y;
    for (const CQuadVertex& vertex : vertices) {
        EXPECT_EQ(vertex.color, 0xFF000000u);
        top = std::min(top, vertex.y);
        bottom = std::max(bottom, vertex.y);
    }
    // The text starts at the point given (the glyph images' transparent border lies around it) and takes two lines.
    EXPECT_GE(top, 10.0f);
    EXPECT_GT(bottom - top, 2.0f * static_cast<float>(12 * 96 / 72) - 4.0f);
}

TEST_F(FontGeneratorGraphicsTest, DemoPlayerGetsItsOverlayFontFromTheRenderer)
{
    // No factory was installed by hand: the renderer's own serves the player.
    CDemoPlayer player(&m_app);
    G().ClearCalls();
    player.DrawOverlay();
    const std::vector<CQuadVertex> vertices = DrawnVertices();
    const size_t quads = std::strlen("Time: 0.000");
    ASSERT_EQ(vertices.size(), 2 * 4 * quads);
    // The shadow first, then the text.
    EXPECT_EQ(vertices.front().color, 0xFF000000u);
    EXPECT_EQ(vertices.back().color, 0xFFFFFFFFu);
}

}  // namespace
