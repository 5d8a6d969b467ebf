/*
 * Keeps an editable pixel copy of one layer sprite, changes it under a brush, counts how much is
 * left to do and draws the result in the sprite's place. EnsureTexture renders the sprites into
 * bitmaps and sums the coverage. Each Stroke then goes through StampBrush to the virtual
 * StampPixel, which edits the bitmap and returns the coverage change, and Stroke uploads the
 * touched rectangle and derives completion. Stamping and drawing share m_viewTransform, so Show or
 * FollowView must set it first, and Update must run before Render because it computes the screen
 * rectangle. The erase variant reuses this path and replaces the coverage source, the pixel rule,
 * the spacing and the alpha curves.
 */
#include "game/quest/PaintCanvas.h"

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Engine::CRefPtr;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using Engine::Graphics::CBitmap;
using Engine::Graphics::CSpriteInstance;

namespace {

constexpr const char* kBadLayer = "Bad canvas layer '%s': %s";

Engine::Graphics::CSpriteInstance* SpriteOf(PlaceSDK::CPlaceLayerInstance& layer, const char* pName)
{
    PlaceSDK::CPlaceObjectInstance* pObject = PlaceSDK::AsSpriteObject(layer.GetObject(pName));
    const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pObject->GetObject());
    // An object of another type and a sprite object without an instance end in the same exception,
    // so callers use the result without a null check.
    CSpriteInstance* pInstance = pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
    if (pInstance == nullptr)
        throw Engine::CException("Incompatible region type in '%s', SpriteObject requested",
                                 pObject->GetObject().GetName().CStr());
    return pInstance;
}

Engine::CString SpriteName(const CSpriteInstance& sprite)
{
    return sprite.m_pSprite != nullptr ? sprite.m_pSprite->m_Name : Engine::CString();
}

// A blank square bitmap with the picture in its top-left corner.
CRefPtr<CBitmap> SquareWith(CRefPtr<CBitmap> pPicture)
{
    CRefPtr<CBitmap> pSquare(new CBitmap());
    pSquare->Create(CPaintCanvas::kTextureSide, CPaintCanvas::kTextureSide);
    // The picture sits at (0, 0), so the same x and y address a pixel in every square bitmap and
    // on the canvas. A bitmap without pixels leaves the square blank.
    if (pPicture && pPicture->m_pPixels != nullptr)
        CBitmap::CopyRect({0, 0}, {0, 0}, *pSquare, pPicture, {pPicture->m_Width, pPicture->m_Height});
    return pSquare;
}

}  // namespace

CRefPtr<CBitmap> RenderSpriteToBitmap(const CSpriteInstance& sprite)
{
    CRefPtr<CBitmap> pBitmap;
    // A negative frame number is rendered as frame 0.
    if (sprite.m_pSprite != nullptr)
        sprite.m_pSprite->GenerateBitmap(pBitmap, sprite.m_Item.m_nFrame < 0 ? 0 : sprite.m_Item.m_nFrame);
    // The result is never null; a sprite that could not be rendered shows up as a bitmap without
    // pixels.
    if (!pBitmap)
        pBitmap = CRefPtr<CBitmap>(new CBitmap());
    return pBitmap;
}

// The threshold is the share of coverage that may remain: 90 percent gives 1 - 0.9 = 0.1, so the
// canvas is complete once a tenth or less is left. Except for the font, the arguments are kept as
// plain pointers and must outlive the canvas.
CPaintCanvas::CPaintCanvas(Engine::CGameApplication* pApp, PlaceSDK::CPlaceLayerInstance* pLayer,
                           CSpriteInstance* pBrush, Engine::Graphics::CTextureSet* pTextures, float fCompletePercent,
                           CRefPtr<Engine::Graphics::CFont> pFont)
    : m_pFont(std::move(pFont)), m_pLayer(pLayer), m_fThreshold(1.0f - fCompletePercent / 100.0f), m_pApp(pApp),
      m_pBrush(pBrush), m_pTextures(pTextures)
{
    // "Texture" is drawn (by the canvas texture); a lower-case "texture" and the brush are not.
    for (PlaceSDK::CPlaceObject* pObject : pLayer->GetLayer()->GetObjects()) {
        if (pObject->GetTypeId() != PlaceSDK::CPlaceObject::TYPE_SPRITE || pObject->GetInstance() == nullptr ||
            pObject->GetName().EqualsCStr("brush") || pObject->GetName().EqualsCStr("texture"))
            continue;
        // The list keeps the layer's order, which is the drawing order in Render. Objects without
        // an instance were skipped above, so Render can dereference each entry.
        m_drawnObjects.push_back(pObject->GetInstance());
    }
    m_pBackground = SpriteOf(*pLayer, "Background");
    m_pPicture = SpriteOf(*pLayer, "Texture");
    const PlaceSDK::CPlaceTransform& t = pLayer->GetObject("Background")->GetObject().GetTransform();
    const float w = t.size.x * t.scale.x;
    const float h = t.size.y * t.scale.y;
    // The pivot is a fraction of the scaled size. With position 100, width 200 and pivot 0.5, left
    // is 100 - 100 = 0 and right is 100 + 100 = 200. A negative scale swaps the edges, and the
    // mapping in StampBrush still works because it divides by the signed difference.
    m_sceneRect = {t.position.x - t.pivot.x * w, t.position.y - t.pivot.y * h, t.position.x - (t.pivot.x - 1.0f) * w,
                   t.position.y - (t.pivot.y - 1.0f) * h};
    // The canvas size counts the background's own pixels, independent of the scene rectangle's
    // scale.
    Engine::Graphics::SpriteFrameSize(-1, *m_pBackground, m_nWidth, m_nHeight);
}

CPaintCanvas::~CPaintCanvas() = default;

// Null without an application or with another graphics type. Drawing is then skipped and the
// stroke spacing becomes 0.
Engine::Graphics::CGraphics* CPaintCanvas::Graphics() const
{
    return m_pApp != nullptr ? dynamic_cast<Engine::Graphics::CGraphics*>(m_pApp->GetGraphics()) : nullptr;
}

uint8_t* CPaintCanvas::Pixel(CBitmap& bitmap, int32_t x, int32_t y) const
{
    // Four bytes per pixel, alpha last, rows without padding: in a bitmap 1024 wide, (2, 1) lies
    // at byte (1024 + 2) * 4 = 4104. Nothing is range-checked here, so callers must keep x and y
    // inside the bitmap.
    return bitmap.m_pPixels + (static_cast<size_t>(y) * static_cast<size_t>(bitmap.m_Width) + x) * 4;
}

void CPaintCanvas::EnsureTexture()
{
    // A rebuild starts again from the sprites: earlier strokes are gone and the coverage is back
    // at its initial sum.
    if (!m_pTexture.IsLive() || m_pTexture->GetHardwareTexture() == nullptr)
        m_pTexture = BuildTextures();
}

// The new texture is only returned; EnsureTexture stores it. An exception on the way therefore
// leaves m_pTexture as it was.
CRefPtr<Engine::Graphics::CTexture> CPaintCanvas::BuildTextures()
{
    const char* pLayerName = m_pLayer->GetLayer()->GetName().CStr();
    // Refused before anything is rendered: the bitmaps are fixed squares, the stamp mapping divides by the
    // rectangle, and the completion ratio by the coverage.
    if (m_nWidth > kTextureSide || m_nHeight > kTextureSide)
        throw Engine::CException(kBadLayer, pLayerName, "too large");
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_sceneRect.right == m_sceneRect.left ||
        m_sceneRect.bottom == m_sceneRect.top)
        throw Engine::CException(kBadLayer, pLayerName, "zero size");
    m_pBrushBitmap = RenderSpriteToBitmap(*m_pBrush);
    int32_t nPictureWidth = 0;
    int32_t nPictureHeight = 0;
    Engine::Graphics::SpriteFrameSize(-1, *m_pPicture, nPictureWidth, nPictureHeight);
    // One pair of coordinates addresses the picture and the coverage within the background's size,
    // so the two sizes must agree.
    if (nPictureWidth != m_nWidth || nPictureHeight != m_nHeight)
        throw Engine::CException("Texture size of %s (%d, %d) <> %s (%d, %d) ", SpriteName(*m_pBackground).CStr(),
                                 m_nWidth, m_nHeight, SpriteName(*m_pPicture).CStr(), nPictureWidth, nPictureHeight);
    // Must come before BuildCoverage, because the erase canvas sums the alpha of this bitmap.
    m_pTextureBitmap = SquareWith(RenderSpriteToBitmap(*m_pPicture));
    const int64_t nCoverage = BuildCoverage();
    if (nCoverage <= 0)
        throw Engine::CException(kBadLayer, pLayerName, "no coverage");
    // The sum fits 32 bits: at most 1024 * 1024 * 255 = 267386880.
    m_nInitialCoverage = static_cast<int32_t>(nCoverage);
    m_nCoverage = m_nInitialCoverage;
    CRefPtr<Engine::Graphics::CTexture> pTexture;
    // The pixels stay with the texture: strokes change them and upload the changed part.
    m_pTextures->AddTexture(pTexture, m_pTextureBitmap, false, nullptr, false, 0, -1, 1);
    return pTexture;
}

int64_t CPaintCanvas::BuildCoverage()
{
    // The mask's alpha is the work still to do at each pixel; StampPixel lowers it in this copy,
    // not in the sprite.
    m_pMaskBitmap = SquareWith(RenderSpriteToBitmap(*SpriteOf(*m_pLayer, "mask")));
    int64_t nSum = 0;
    for (int32_t y = 0; y < m_nHeight; ++y)
        for (int32_t x = 0; x < m_nWidth; ++x)
            nSum += Pixel(*m_pMaskBitmap, x, y)[3];
    return nSum;
}

int64_t CEraseCanvas::BuildCoverage()
{
    // The picture's own alpha is the work to do, so no "mask" sprite is needed and m_pMaskBitmap
    // stays null.
    int64_t nSum = 0;
    for (int32_t y = 0; y < m_nHeight; ++y)
        for (int32_t x = 0; x < m_nWidth; ++x)
            nSum += Pixel(*m_pTextureBitmap, x, y)[3];
    return nSum;
}

int32_t CPaintCanvas::StampPixel(const uint8_t* pBrush, int32_t x, int32_t y)
{
    const int32_t a = pBrush[3];
    // A transparent brush pixel leaves the picture as it is (the blend would still darken it by 255/256).
    if (a == 0)
        return 0;
    uint8_t* pMask = Pixel(*m_pMaskBitmap, x, y);
    const int32_t m = pMask[3];
    // The remainder is capped at 255 - a, not reduced by a. With a = 100, a mask value of 255
    // drops to 155 and returns -100; a second such stamp returns 0, and a value of 40 stays 40.
    // Full completion of a pixel thus needs an opaque brush pixel.
    const int32_t n = std::min(255 - a, m);
    pMask[3] = static_cast<uint8_t>(n);
    uint8_t* pTexel = Pixel(*m_pTextureBitmap, x, y);
    // Colour keeps building up on repeated stamps even when the mask no longer changes. Brush 200
    // at a = 128 over 100 gives (25600 + 12700) / 256 = 149. The texel's alpha is left alone, so
    // the picture keeps its outline.
    for (int32_t c = 0; c < 3; ++c)
        pTexel[c] = static_cast<uint8_t>((pBrush[c] * a + pTexel[c] * (255 - a)) / 256);
    return n - m;
}

int32_t CEraseCanvas::StampPixel(const uint8_t* pBrush, int32_t x, int32_t y)
{
    uint8_t* pTexel = Pixel(*m_pTextureBitmap, x, y);
    const int32_t old = pTexel[3];
    // The same cap as in painting, applied to the picture's alpha: brush alpha 200 leaves at most
    // 55. A transparent brush pixel gives min(255, old) and changes nothing. The colour bytes stay
    // as they are.
    const int32_t n = std::min(255 - pBrush[3], old);
    pTexel[3] = static_cast<uint8_t>(n);
    return n - old;
}

bool CPaintCanvas::StampBrush(CIntRect& changed, float fScreenX, float fScreenY)
{
    // The pointer arrives in screen units, so it goes back through the view into the scene before
    // being scaled to canvas pixels.
    const CVector2 scene = Engine::Geometry::CMatrix23::Invert(m_viewTransform).TransformPoint({fScreenX, fScreenY});
    // Rounds to the nearest pixel: 400 pixels over a scene width of 200, at 50 from the left edge,
    // give floor(100.5) = 100. The floor matters left of the canvas, where a plain cast would
    // round towards zero.
    const auto px = static_cast<int32_t>(std::floor(static_cast<float>(m_nWidth) /
                                                        (m_sceneRect.right - m_sceneRect.left) *
                                                        (scene.x - m_sceneRect.left) +
                                                    0.5f));
    const auto py = static_cast<int32_t>(std::floor(static_cast<float>(m_nHeight) /
                                                        (m_sceneRect.bottom - m_sceneRect.top) *
                                                        (scene.y - m_sceneRect.top) +
                                                    0.5f));
    const int32_t bw = m_pBrushBitmap ? m_pBrushBitmap->m_Width : 0;
    const int32_t bh = m_pBrushBitmap ? m_pBrushBitmap->m_Height : 0;
    // Centres the brush: a width of 5 covers px - 2 to px + 2, a width of 4 covers px - 2 to px +
    // 1.
    const int32_t left = px - bw / 2;
    const int32_t top = py - bh / 2;
    // Right and bottom are exclusive. A stamp wholly off the canvas gives an inverted or empty
    // rectangle, which Stroke skips. It is set before the early return so that the caller can read
    // it in either case.
    changed = {std::max(left, 0), std::max(top, 0), std::min(left + bw, m_nWidth), std::min(top + bh, m_nHeight)};
    if (!m_pTextureBitmap || bw == 0 || m_pBrushBitmap->m_pPixels == nullptr)
        return false;
    const int32_t nBefore = m_nCoverage;
    for (int32_t j = 0; j < bh; ++j) {
        const int32_t y = top + j;
        // Rows and columns off the canvas are skipped because Pixel would address memory outside
        // the bitmap.
        if (y < 0 || y >= m_nHeight)
            continue;
        for (int32_t i = 0; i < bw; ++i) {
            const int32_t x = left + i;
            if (x < 0 || x >= m_nWidth)
                continue;
            m_nCoverage += StampPixel(Pixel(*m_pBrushBitmap, i, j), x, y);
        }
    }
    // StampPixel never returns a positive change, so changes cannot cancel out. A stamp that only
    // alters colours returns false.
    return m_nCoverage != nBefore;
}

float CPaintCanvas::StrokeSpacing() const
{
    const Engine::Graphics::CGraphics* pGraphics = Graphics();
    // Five percent of the video width: 50 at a width of 1000.
    return pGraphics != nullptr ? 0.05f * static_cast<float>(pGraphics->GetVideoMode().m_nWidth) : 0.0f;
}

float CEraseCanvas::StrokeSpacing() const
{
    const Engine::Graphics::CGraphics* pGraphics = Graphics();
    if (pGraphics == nullptr || m_pApp == nullptr || !m_pApp->IsTouchInputEnabled())
        return 0.0f;
    const int32_t nClass = m_pApp->GetDeviceProfile();
    // At a video width of 1000 this gives 40, 50 or 25. A smaller spacing means more stamps for
    // the same distance, up to kMaxStamps.
    const float fFactor = nClass == 1 ? 0.04f : nClass == 2 ? 0.05f : 0.025f;
    return static_cast<float>(pGraphics->GetVideoMode().m_nWidth) * fFactor;
}

bool CPaintCanvas::Stroke(float fFromX, float fFromY, double /*fTime*/, float fToX, float fToY)
{
    if (m_bComplete)
        return false;
    const float dx = fToX - fFromX;
    const float dy = fToY - fFromY;
    const float fSpacing = StrokeSpacing();
    int32_t nCount = 1;
    // With a spacing of 50, a distance of 120 gives 2 stamps, at 0 and 1/2 of the way. A distance
    // of 500 is cut from 10 to 3, at 0, 1/3 and 2/3, so fast strokes leave wider gaps. A stroke
    // without movement still stamps once.
    if (fSpacing > 0.0f)
        nCount = std::clamp(static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) / fSpacing), 1, kMaxStamps);
    bool bChanged = false;
    CIntRect dirty{0, 0, 0, 0};
    for (int32_t k = 0; k < nCount; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(nCount);
        CIntRect rect;
        bChanged |= StampBrush(rect, fFromX + f * dx, fFromY + f * dy);
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            continue;
        // An empty dirty rectangle is replaced, not merged, since its zeros would stretch the
        // union to the canvas corner.
        if (dirty.right <= dirty.left || dirty.bottom <= dirty.top)
            dirty = rect;
        else
            dirty = {std::min(dirty.left, rect.left), std::min(dirty.top, rect.top),
                     std::max(dirty.right, rect.right), std::max(dirty.bottom, rect.bottom)};
    }
    // The rectangle decides the upload, not bChanged: painting can alter colours while the
    // coverage stays the same.
    if (dirty.right > dirty.left && dirty.bottom > dirty.top && m_pTexture.IsLive() &&
        m_pTexture->GetHardwareTexture() != nullptr)
        m_pTexture->GetHardwareTexture()->UpdateFromBitmap(dirty, false);
    if (m_nInitialCoverage > 0) {
        const float fRatio = static_cast<float>(m_nCoverage) / static_cast<float>(m_nInitialCoverage);
        // Completion latches: nothing here clears it, and later strokes return at the top.
        if (m_fThreshold >= fRatio)
            m_bComplete = true;
        // Rescales the progress so that reaching the threshold shows 1. With threshold 0.1 and
        // ratio 0.55 it is 1 - 0.45 / 0.9 = 0.5. A threshold of 1 or more would make the divisor
        // zero or negative, so it shows 1 directly.
        m_fShownFraction =
            m_fThreshold < 1.0f ? std::clamp(1.0f - (fRatio - m_fThreshold) / (1.0f - m_fThreshold), 0.0f, 1.0f)
                                : 1.0f;
    }
    return bChanged;
}

// Until this is called the alpha factor is 0 and Render draws neither the layer's objects nor the
// percent text.
void CPaintCanvas::Show(const Engine::Geometry::CMatrix23& view)
{
    m_bShowPercent = true;
    m_fAlphaFactor = 1.0f;
    m_viewTransform = view;
}

void CPaintCanvas::UpdateRects()
{
    // Two opposite corners describe the whole rectangle only while the view does not rotate or
    // skew.
    const CVector2 a = m_viewTransform.TransformPoint({m_sceneRect.left, m_sceneRect.top});
    const CVector2 b = m_viewTransform.TransformPoint({m_sceneRect.right, m_sceneRect.bottom});
    m_screenRect = {a.x, a.y, b.x, b.y};
}

void CPaintCanvas::Update(double fStep)
{
    UpdateRects();
    // The fade starts at completion and falls from 1 to 0 over steps that add up to about 0.67.
    if (m_bComplete)
        m_fFade = std::clamp(m_fFade - kFadeSpeed * static_cast<float>(fStep), 0.0f, 1.0f);
}

float CPaintCanvas::TextureAlpha(float fAlpha) const
{
    // The fourth power keeps an unfinished picture faint while it fades in: 0.5 becomes 0.0625. At
    // 1 both branches agree, so completing at full alpha causes no jump.
    return m_bComplete ? fAlpha : fAlpha * fAlpha * fAlpha * fAlpha;
}

void CPaintCanvas::Render(float fAlpha)
{
    m_fLastAlpha = fAlpha;
    Engine::Graphics::CGraphics* pGraphics = Graphics();
    if (pGraphics == nullptr)
        return;
    const float fDrawAlpha = m_fAlphaFactor * fAlpha;
    CRect textBounds{0.0f, 0.0f, 0.0f, 0.0f};
    if (m_fAlphaFactor != 0.0f) {
        pGraphics->SetGlobalAlpha(std::clamp(fDrawAlpha, 0.0f, 1.0f));
        for (PlaceSDK::CPlaceObjectInstance* pObject : m_drawnObjects) {
            // Replaced inside the loop, so the canvas texture keeps the sprite's place in the
            // drawing order. The sprite's bounds are kept for placing the text.
            if (pObject->GetObject().GetName().EqualsCStr("Texture")) {
                DrawTexture(RenderTextureAlpha(fDrawAlpha));
                textBounds = PlaceSDK::GetWorldBounds(pObject->GetObject());
                continue;
            }
            PlaceSDK::CPlaceFile* pFile = pObject->GetPlaceFile();
            if (pFile == nullptr)
                continue;
            Engine::Graphics::CDrawContext context(pGraphics);
            pFile->RenderObject(*pObject, context, 0.0f, 0.0f, 1.0f);
            // Flushed per object, so that its quads are issued before a following DrawTexture,
            // which draws directly.
            context.Flush();
        }
        pGraphics->SetGlobalAlpha(1.0f);
    }
    if (!m_bShowPercent || !ShowsPercent() || !m_pFont)
        return;
    // The text box is converted to screen coordinates with the current transform, then drawn under
    // an identity transform, so the view does not scale the glyphs. The saved transform must be
    // put back for whatever is drawn next.
    const Engine::Geometry::CMatrix23 saved = pGraphics->GetTransform();
    const CVector2 a = saved.TransformPoint({textBounds.left, textBounds.top});
    const CVector2 b = saved.TransformPoint({textBounds.right, textBounds.bottom});
    const float fInsetX = (b.x - a.x) * 0.03f;
    const float fInsetY = (b.y - a.y) * 0.02f;
    pGraphics->SetTransform(Engine::Geometry::CMatrix23());
    {
        Engine::Graphics::CTextRenderer renderer(pGraphics);
        renderer.SetFont(m_pFont);
        renderer.m_nColor = Engine::CColor::WhiteWithAlpha(fDrawAlpha);
        // The cast cuts off the fraction: 0.999 shows 99%, and 100% appears only at the full
        // value. A box 200 wide has an inset of 6 on each side, leaving 188 for the text.
        Engine::Graphics::DrawTextString(
            renderer, a.x + fInsetX, a.y + fInsetY,
            Engine::CString::Format("%i%%", static_cast<int32_t>(m_fShownFraction * 100.0f)),
            b.x - a.x - 2.0f * fInsetX, b.y - a.y - 2.0f * fInsetY, Engine::Graphics::CTextRenderer::kAlignBottom, 4);
    }
    pGraphics->SetTransform(saved);
}

void CPaintCanvas::DrawTexture(float fAlpha)
{
    Engine::Graphics::CGraphics* pGraphics = Graphics();
    if (pGraphics == nullptr || !m_pTexture.IsLive() || m_pTexture->GetHardwareTexture() == nullptr)
        return;
    Engine::Graphics::CVertexBuffer* pBuffer = pGraphics->GetQuadBatch().GetVertexBuffer();
    if (pBuffer == nullptr)
        return;
    // Edges are cut to whole screen units.
    const float l = std::trunc(m_screenRect.left);
    const float t = std::trunc(m_screenRect.top);
    const float r = std::trunc(m_screenRect.right);
    const float b = std::trunc(m_screenRect.bottom);
    // Only the canvas part of the square texture is shown: a width of 512 in 1024 gives u = 0.5.
    const float u = static_cast<float>(m_nWidth) / static_cast<float>(m_pTextureBitmap->m_Width);
    const float v = static_cast<float>(m_nHeight) / static_cast<float>(m_pTextureBitmap->m_Height);
    const uint32_t nColour = Engine::CColor::WhiteWithAlpha(TextureAlpha(fAlpha));
    const Engine::Graphics::CQuadVertex quad[4] = {{l, t, 0.0f, nColour, 0.0f, 0.0f},
                                                   {r, t, 0.0f, nColour, u, 0.0f},
                                                   {r, b, 0.0f, nColour, u, v},
                                                   {l, b, 0.0f, nColour, 0.0f, v}};
    pBuffer->Lock(0, sizeof(quad), true);
    if (pBuffer->GetData() == nullptr)
        return;
    std::memcpy(pBuffer->GetData(), quad, sizeof(quad));
    pBuffer->Unlock();
    pGraphics->BindTexture(m_pTexture.Get());
    // The state of a queued item drawn clamped and alpha-blended.
    Engine::Graphics::CQuadBatch::ApplyItemState(*pGraphics, 0x44);
    pGraphics->DrawQuads(CRefPtr<Engine::Graphics::CVertexBuffer>(pBuffer), 0, 1);
}

// Unforced, so under touch input the texture stays in the set even after the canvas is gone.
CEraseCanvas::~CEraseCanvas() { ReleaseTextures(false); }

CRefPtr<Engine::Graphics::CTexture> CEraseCanvas::BuildTextures()
{
    // The wiping is timed on the input's clock; a build the player waits through must not count as time passed.
    Engine::CInput* pInput = m_pApp != nullptr ? m_pApp->GetInput() : nullptr;
    const Engine::CTimer::CPauseMark mark = Engine::CTimer::MarkPause(pInput != nullptr ? &pInput->GetTimer() : nullptr);
    // Resumes the clock from a destructor, so it also runs when the build throws. It holds a
    // reference to the mark, which must be declared before it.
    struct SResume {
        const Engine::CTimer::CPauseMark& mark;
        ~SResume() { Engine::CTimer::ResumeFromMark(mark); }
    } resume{mark};
    return CPaintCanvas::BuildTextures();
}

void CEraseCanvas::ReleaseTextures(bool bForce)
{
    const bool bTouch = m_pApp != nullptr && m_pApp->IsTouchInputEnabled();
    // Must happen before the pointer is cleared, since the set is told which texture to remove.
    if (m_pTexture && m_pTextures != nullptr && (!bTouch || bForce))
        m_pTextures->RemoveTexture(m_pTexture);
    // DrawTexture finds no live texture and StampBrush no bitmap after this, so drawing and
    // strokes have no effect until EnsureTexture builds again. The coverage counts keep their
    // values until then.
    m_pTexture = nullptr;
    m_pBrushBitmap = nullptr;
    m_pTextureBitmap = nullptr;
}
