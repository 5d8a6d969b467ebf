#pragma once
// The drawing surfaces of the paint and erasing objects: one place layer whose "Texture" sprite is replaced by a
// texture the brush changes pixel by pixel, with a coverage sum of what is still to do. The paint canvas takes its
// coverage from the layer's "mask" and tints the picture with the brush; the erase canvas takes the picture's own
// opacity and wipes it away.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextureManager.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CGameApplication;
}
namespace Engine::Graphics {
class CGraphics;
class CSpriteInstance;
}  // namespace Engine::Graphics
namespace PlaceSDK {
class CPlaceLayerInstance;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CPaintCanvas : public Engine::CReferenced {
public:
    // The texture and coverage bitmaps are this square, so one texture serves any canvas up to that size.
    static constexpr int32_t kTextureSide = 1024;
    // What the texture is made for: painting (the erase canvas has its own).
    static constexpr int32_t kTextureUsage = 4;
    // At most this many stamps per stroke, however far the pointer went.
    static constexpr int32_t kMaxStamps = 3;
    static constexpr float kFadeSpeed = 1.5f;

    // Reads the layer's drawn objects, its "Background" and "Texture" sprites and the canvas size; builds no
    // texture. Throws when "Background" or "Texture" is missing or no sprite object.
    CPaintCanvas(Engine::CGameApplication* pApp, PlaceSDK::CPlaceLayerInstance* pLayer,
                 Engine::Graphics::CSpriteInstance* pBrush, Engine::Graphics::CTextureSet* pTextures,
                 float fCompletePercent, Engine::CRefPtr<Engine::Graphics::CFont> pFont);
    ~CPaintCanvas() override;

    // Builds the textures unless the canvas has a live one.
    void EnsureTexture();
    // Renders the sprites into the bitmaps, sums the coverage and makes the texture. Refuses a picture whose size
    // differs from the background's, and a background that is empty, larger than the texture or without coverage.
    virtual Engine::CRefPtr<Engine::Graphics::CTexture> BuildTextures();
    // One brush stroke between two screen points: evenly spaced stamps from the start, the end left for the next
    // stroke; only the changed rectangle is uploaded. True when the coverage changed.
    bool Stroke(float fFromX, float fFromY, double fTime, float fToX, float fToY);
    // One stamp at the screen point; the changed canvas rectangle (clamped to the canvas) goes out.
    bool StampBrush(Engine::Geometry::CIntRect& changed, float fScreenX, float fScreenY);
    // The screen rectangle follows the view; a complete canvas fades.
    void Update(double fStep);
    void UpdateRects();
    // The layer's objects with the canvas texture in place of "Texture", then the percent text.
    void Render(float fAlpha);
    void DrawTexture(float fAlpha);

    bool IsComplete() const { return m_bComplete; }
    float GetFade() const { return m_fFade; }
    float GetShownFraction() const { return m_fShownFraction; }
    float GetThreshold() const { return m_fThreshold; }
    int32_t GetInitialCoverage() const { return m_nInitialCoverage; }
    int32_t GetCoverage() const { return m_nCoverage; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    Engine::CRefPtr<Engine::Graphics::CTexture> GetTexture() const { return m_pTexture; }
    Engine::Graphics::CBitmap* GetTextureBitmap() const { return m_pTextureBitmap.Get(); }
    Engine::Graphics::CBitmap* GetMaskBitmap() const { return m_pMaskBitmap.Get(); }
    const Engine::Geometry::CRect& GetScreenRect() const { return m_screenRect; }
    const Engine::Geometry::CRect& GetSceneRect() const { return m_sceneRect; }

    // Drawn by its object: the texture at full opacity and the percent text, the scene mapped through the view.
    void Show(const Engine::Geometry::CMatrix23& view);
    // The scene maps to the screen through the view; the owning object follows its location's view every update.
    void FollowView(const Engine::Geometry::CMatrix23& view) { m_viewTransform = view; }
    // The alpha of the last drawing.
    float GetLastAlpha() const { return m_fLastAlpha; }

protected:
    float m_fAlphaFactor = 0.0f;
    float m_fLastAlpha = 0.0f;
    bool m_bShowPercent = false;
    // Scene to screen.
    Engine::Geometry::CMatrix23 m_viewTransform;

    // What differs between painting and erasing.
    virtual int32_t TextureUsage() const { return kTextureUsage; }
    // Builds the coverage map; the sum of its alpha over the canvas.
    virtual int64_t BuildCoverage();
    // Blends one brush pixel into the canvas at (x, y); the coverage change.
    virtual int32_t StampPixel(const uint8_t* pBrush, int32_t x, int32_t y);
    // How far apart a stroke's stamps are; 0 makes every stroke a single stamp.
    virtual float StrokeSpacing() const;
    // The vertex alpha of the texture quad and the alpha Render hands to DrawTexture.
    virtual float TextureAlpha(float fAlpha) const;
    virtual float RenderTextureAlpha(float fAlpha) const { return fAlpha; }
    virtual bool ShowsPercent() const { return !m_bComplete || m_fFade != 0.0f; }

    Engine::Graphics::CGraphics* Graphics() const;
    uint8_t* Pixel(Engine::Graphics::CBitmap& bitmap, int32_t x, int32_t y) const;

    std::vector<PlaceSDK::CPlaceObjectInstance*> m_drawnObjects;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
    PlaceSDK::CPlaceLayerInstance* m_pLayer;
    Engine::CRefPtr<Engine::Graphics::CTexture> m_pTexture;
    Engine::CRefPtr<Engine::Graphics::CBitmap> m_pTextureBitmap;
    Engine::Geometry::CRect m_screenRect;
    Engine::Geometry::CRect m_sceneRect;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    Engine::CRefPtr<Engine::Graphics::CBitmap> m_pBrushBitmap;
    Engine::CRefPtr<Engine::Graphics::CBitmap> m_pMaskBitmap;
    int32_t m_nInitialCoverage = 0;
    int32_t m_nCoverage = 0;
    bool m_bComplete = false;
    float m_fFade = 1.0f;
    float m_fThreshold;
    float m_fShownFraction = 0.0f;
    Engine::CGameApplication* m_pApp;
    Engine::Graphics::CSpriteInstance* m_pBrush;
    Engine::Graphics::CTextureSet* m_pTextures;
    Engine::Graphics::CSpriteInstance* m_pBackground = nullptr;
    Engine::Graphics::CSpriteInstance* m_pPicture = nullptr;
};

class CEraseCanvas : public CPaintCanvas {
public:
    static constexpr int32_t kTextureUsage = 8;

    using CPaintCanvas::CPaintCanvas;
    ~CEraseCanvas() override;

    // Takes the texture out of the texture set (unless touch input keeps it and the release is not forced), then
    // lets the texture, the brush and the coverage go; a later EnsureTexture builds them again.
    void ReleaseTextures(bool bForce);
    // As the paint canvas builds, with the time the build takes left out of the input's clock.
    Engine::CRefPtr<Engine::Graphics::CTexture> BuildTextures() override;

protected:
    int32_t TextureUsage() const override { return kTextureUsage; }
    int64_t BuildCoverage() override;
    int32_t StampPixel(const uint8_t* pBrush, int32_t x, int32_t y) override;
    float TextureAlpha(float fAlpha) const override { return fAlpha * 2.0f; }
    float RenderTextureAlpha(float fAlpha) const override { return fAlpha * m_fFade; }
    bool ShowsPercent() const override { return true; }
    // Under touch input the spacing follows the device class; without it a stroke is one stamp.
    float StrokeSpacing() const override;
};

// --- Helpers of the widget objects ---
// The sprite's current frame drawn into a new bitmap (an empty bitmap for an instance without a sprite).
Engine::CRefPtr<Engine::Graphics::CBitmap> RenderSpriteToBitmap(const Engine::Graphics::CSpriteInstance& sprite);
