#include "engine/graphics/fonts/GeneratedFont.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/image/ImageBuffer.h"
#include "engine/graphics/sprites/SprDocument.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SprProfile.h"

namespace Engine::Graphics {

namespace {

constexpr const char* kFontSprite = "font";

}  // namespace

CRefPtr<CFont> BuildGeneratedFontSprite(CGraphics* pGraphics, CGeneratedFontSink& sink, const CString& fontId,
                                        CSprFileHolder* pFiles)
{
    CRefPtr<CFont> pFont = sink.m_pFont;
    if (!pFont)
        throw CException("Engine::Graphics::BuildGeneratedFontSprite(...) : FAILED : No font");
    // Sorting now marks both tables sorted, so drawing never sorts them.
    pFont->GetKerningPairs();
    pFont->GetCharacters();

    CRefPtr<CSprFile> pFile(new CSprFile(fontId, pGraphics));
    SprSDK::CSprDocument document;
    SprSDK::CSprProfile* pProfile = document.AddProfile("default profile");
    // PNG with alpha at full quality: the glyphs' edges are all alpha, which a lossy format would smear.
    pProfile->m_ImageFormat = 6;
    pProfile->m_ImageQuality = 100;
    pProfile->m_BitDepth = 8;
    pProfile->m_bPartBorder = true;
    SprSDK::CSprDocumentSprite* pSprite = document.AddSprite(kFontSprite);
    // The font may be asked to render glyphs into bitmaps later, which needs the pages' pixels.
    pSprite->m_bFreeAfterCreate = false;
    for (const CRefPtr<CBitmap>& pBitmap : sink.m_Bitmaps) {
        CImageBuffer view;
        view.m_Width = pBitmap->m_Width;
        view.m_Height = pBitmap->m_Height;
        view.m_pPixels = pBitmap->m_pPixels;
        view.m_bPixelsNotOwned = true;
        if (pSprite->AddFrame(view, CString()) == nullptr)
            throw CException("Engine::Graphics::BuildGeneratedFontSprite(...) : FAILED : AddFrame");
    }

    int64_t estimatedBytes = 0;
    document.BuildPages(estimatedBytes, pFile->GetData());
    pFile->CreateTextures();

    pFont->m_pSprite = pFile->FindAnimSprite(kFontSprite)->GetSharedInstance();
    pFont->m_pSprFile = pFile;
    pFont->m_nTexturePaddingLeft = sink.m_PaddingLeft;
    pFont->m_nTexturePaddingTop = sink.m_PaddingTop;
    pFont->m_nTexturePaddingRight = sink.m_PaddingRight;
    pFont->m_nTexturePaddingBottom = sink.m_PaddingBottom;

    if (pFiles != nullptr) {
        if (CSprFileManager* pManager = pFiles->GetManager())
            pManager->RegisterFile(pFile.Get());
        pFiles->Add(pFile.Get());
    }
    return pFont;
}

}  // namespace Engine::Graphics
