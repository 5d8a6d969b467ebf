// The renderer's generated fonts, and the demo player's overlay font made with them.

#include "engine/core/Logger.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/fonts/FontGenerator.h"
#include "engine/graphics/fonts/GeneratedFont.h"
#include "engine/graphics/sprites/SprFileManager.h"

#include <string>
#include <utility>

namespace Engine::Graphics {

// With pFontData given, the glyphs come from that memory and faceName is not read; with null, the
// named system font is used at the same point size. The generator delivers into the sink, which
// wraps a new empty font, and the sprite is then built from the sink into the caller's file list.
CRefPtr<CFont> CGraphics::GenerateFont(CSprFileHolder& files, const CWString& faceName, const void* pFontData,
                                       size_t nFontDataSize, float fPointSize, const CWString& characters,
                                       const CString& fontId)
{
    CFontGenerator::CParams params;
    params.m_fSize = fPointSize;
    params.m_Characters = characters;
    params.m_nHintingMode = 2;

    CGeneratedFontSink sink(CRefPtr<CFont>(new CFont(this)));
    {
        // Declared before the generator, so it is destroyed after it and stays valid for the
        // generator's whole life.
        const CFontGenerator::CFontData data =
            pFontData != nullptr ? CFontGenerator::CFontData::FromMemory(pFontData, nFontDataSize, 0)
                                 : CFontGenerator::CFontData::CreateFromSystemFont(faceName, fPointSize);
        // No method is called on the generator: its constructor and destructor do the work.
        // Closing the block ends both, so the sink has received everything before the sprite is
        // built from it.
        CFontGenerator generator(data, sink, params);
    }
    return BuildGeneratedFontSprite(this, sink, fontId, &files);
}

CRefPtr<CFont> CGraphics::GenerateFont(CSprFileHolder& files, const CWString& faceName, float fPointSize,
                                       const CWString& characters, const CString& fontId)
{
    // The null data pointer selects the system font branch of the overload above.
    return GenerateFont(files, faceName, nullptr, 0, fPointSize, characters, fontId);
}

namespace {

// Draws with a generated font whose sprite file it keeps in a list of its own, given back when it goes.
class CGeneratedOverlayFont : public IDemoOverlayFont {
public:
    // The graphics object is kept as a plain pointer and must outlive this font. Asking for the
    // sprite file manager creates it if this is its first use.
    explicit CGeneratedOverlayFont(CGraphics* pGraphics)
        : m_pGraphics(pGraphics), m_pFiles(new CSprFileHolder(pGraphics->GetSprFileManager().Get()))
    {
    }

    // Must run before DrawText, which otherwise sets a null font on its renderer.
    void Generate(const CDemoOverlayFontRequest& request)
    {
        std::u16string codes;
        // Both ends are included: 32 to 126 gives 95 characters. A last code below the first gives
        // an empty set.
        for (int32_t code = request.m_nFirstCharacter; code <= request.m_nLastCharacter; ++code)
            codes.push_back(static_cast<char16_t>(code));
        CWString characters;
        characters.AssignBuffer(codes.data(), static_cast<int32_t>(codes.size()));
        m_pFont = m_pGraphics->GenerateFont(*m_pFiles, Utf8ToWide(CString(request.m_pFace)),
                                            static_cast<float>(request.m_nSize), characters,
                                            CString(request.m_pName));
    }

    void DrawText(const CString& text, int32_t x, int32_t y, uint32_t nColor) override
    {
        // A new renderer for each call, so no font or colour carries over from an earlier text.
        CTextRenderer renderer(m_pGraphics);
        renderer.SetFont(m_pFont);
        renderer.m_nColor = nColor;
        DrawTextString(renderer, static_cast<float>(x), static_cast<float>(y), text,
                       static_cast<float>(m_pGraphics->m_videoMode.m_nWidth),
                       static_cast<float>(m_pGraphics->m_videoMode.m_nHeight), 0, 0);
    }

    CFont* GetFont() const { return m_pFont.Get(); }

private:
    CGraphics* m_pGraphics;
    // Declared before the font: the font goes first, then the list gives its file back.
    CRefPtr<CSprFileHolder> m_pFiles;
    CRefPtr<CFont> m_pFont;
};

// Every program with a renderer gets its demo overlay from generated fonts.
const bool s_bOverlayFontInstalled = [] {
    // Runs during static initialization, so the setter cannot count on objects of other source
    // files being constructed yet.
    CDemoPlayer::SetOverlayFontFactory(&CreateDemoOverlayFont);
    return true;
}();

}  // namespace

std::unique_ptr<IDemoOverlayFont> CreateDemoOverlayFont(CGraphicsDriver* pDriver,
                                                        const CDemoOverlayFontRequest& request)
{
    auto* pGraphics = dynamic_cast<CGraphics*>(pDriver);
    // Also taken for a null driver, since the cast of null gives null.
    if (pGraphics == nullptr)
        return nullptr;
    auto pFont = std::make_unique<CGeneratedOverlayFont>(pGraphics);
    pFont->Generate(request);
    return pFont;
}

}  // namespace Engine::Graphics
