#pragma once
// What the widget tests share: a font made in code (every letter 10 pixels wide, the space 5, lines of 20 pixels),
// a click or change handler that writes into the journal, and the quads a paint pass drew.

#include "engine/controls/tests/JournalControl.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/tests/ImageTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ControlsTests {

// kCharacters: the characters the font has glyphs for.
inline Engine::CRefPtr<Engine::Graphics::CFont> MakeTestFont(Engine::Graphics::CGraphics* pGraphics,
                                                             const char16_t* kCharacters = u"abcdefghijklmnopqrstuvwxyzOK ") {
    using namespace Engine;
    using namespace Engine::Graphics;
    CRefPtr<CSprFile> pFile(new CSprFile("controls_test_font.spr", pGraphics));
    CSprFileData& data = pFile->m_Data;
    data.ReserveImages(1);
    data.ReserveSprites(1);
    auto* pImage = static_cast<SprFile::CImage*>(data.CreateImage());
    ImageTest::Fill(*pImage, 64, 64, [](int32_t, int32_t) { return ImageTest::Pixel{255, 255, 255, 255}; });
    data.AddImage(pImage);
    SprSDK::CAnimSpriteData* pSprite = data.CreateSprite();
    pSprite->m_Name = "font";
    const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(kCharacters));
    auto width = [](char16_t c) { return c == u' ' ? 5 : 10; };
    for (int32_t i = 0; i < n; ++i) {
        SprSDK::CSprFrame frame(pSprite);
        frame.m_Width = width(kCharacters[i]);
        frame.m_Height = 20;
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
    info.m_nHeight = 20;
    for (int32_t i = 0; i < n; ++i) {
        CLocaleManager::CGlyph glyph;
        glyph.m_nCode = kCharacters[i];
        glyph.m_fHorzAdvance = static_cast<float>(width(kCharacters[i]));
        info.m_glyphs.push_back(glyph);
    }
    return CRefPtr<CFont>(new CFont(pGraphics, pFile, "font", info));
}

// Writes "<name> handler" into the journal with the control it was given, answering true.
class CJournalHandler : public Engine::Controls::IControlHandler {
public:
    CJournalHandler(CJournal* pJournal, std::string sName) : m_pJournal(pJournal), m_sName(std::move(sName)) {}
    bool Invoke(Engine::CRefPtr<CBaseControl> pControl, void* pArgs) override {
        SEntry entry{m_sName, -20};
        entry.control = pControl.Get();
        entry.key = pArgs ? 1 : 0;
        m_pJournal->entries.push_back(entry);
        return true;
    }

private:
    CJournal* m_pJournal;
    std::string m_sName;
};

// Corners and colour of a drawn quad.
using TestSupport::SDrawnQuad;

inline std::vector<SDrawnQuad> QuadsDrawn(const TestSupport::CNullGraphics& graphics) { return graphics.DrawnQuads(); }

}  // namespace ControlsTests
