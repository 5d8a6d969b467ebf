#pragma once
// Glyph transforms: what moves, scales, turns and fades the glyphs a text renderer laid out in collecting mode
// before they are drawn. A per-glyph text animation (CTextEffect and its bouncing form) lives with the control
// that shows the text and is advanced every update; a zoom places a text laid out at one size at another.

#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace SprSDK {
class CAnimSpriteData;
}

namespace Engine::Graphics {

class CSpriteInstance;

// One laid-out glyph. After layout, (x, y) is the top-left corner of its frame; a transform turns it into the
// frame's centre, which is what the renderer's EmitGlyphs expects.
struct CTextGlyph {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // The centre of the character cell after layout.
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float angle = 0.0f;
    // The font's sprite; not owned (the font keeps it).
    CSpriteInstance* pSprite = nullptr;
    int32_t frame = 0;
    uint16_t code = 0;
    uint32_t colour = 0xFFFFFFFF;
    uint32_t drawFlags = 0;
};

// The alpha (top) byte of a packed colour times the factor, truncated and kept within 0..255; the colour bytes
// stay.
uint32_t ScaleColorAlpha(uint32_t colour, float fFactor);
// Stored-to-display resolution of a sprite: 1 at scale word 256, 2 at 512, otherwise scale word / 256; 1 for a
// sprite without frame records or an instance without sprite.
float SpriteResolutionFactor(const SprSDK::CAnimSpriteData& sprite);
float SpriteResolutionFactor(const CSpriteInstance& instance);
// Display size of a glyph's frame; 0 x 0 when its sprite has no such frame.
void GetGlyphFrameSize(const CTextGlyph& glyph, float& fWidth, float& fHeight);

class CGlyphTransform {
public:
    virtual ~CGlyphTransform() = default;
    // Moves the glyphs of a renderer's glyph list (their positions become centres).
    virtual void Apply(std::vector<CTextGlyph>& glyphs) = 0;
    // Moves the transform's clock on by the elapsed seconds.
    virtual void Advance(double fElapsed) = 0;
};

// A per-glyph animation: glyph i starts i x delay seconds after the first and runs for duration seconds. By
// default each glyph grows from nothing past its size and settles, fades in and turns into place.
class CTextEffect : public CGlyphTransform {
public:
    // The defaults are those of the game's menu controls.
    explicit CTextEffect(float fDelay = 0.05f, float fDuration = 0.4f, float fSpin = 0.1f);

    void Apply(std::vector<CTextGlyph>& glyphs) override;
    void Advance(double fElapsed) override { m_fTime += fElapsed; }
    // Called before the other queries of glyph nIndex.
    virtual void BeginGlyph(int32_t nIndex);
    // Scale pair at a glyph's progress (0..1).
    virtual Geometry::CVector2 GetScale(float fProgress, int32_t nIndex);
    // Alpha factor at a glyph's progress.
    virtual float GetAlpha(float fProgress, int32_t nIndex);
    // Angle in radians at a glyph's progress.
    virtual float GetAngle(float fProgress, int32_t nIndex);
    // Moves the glyph's centre.
    virtual Geometry::CVector2 OffsetPosition(const Geometry::CVector2& point, float fProgress, int32_t nIndex);
    // Adjusts the pivot, given relative to the glyph's centre.
    virtual Geometry::CVector2 OffsetPivot(const Geometry::CVector2& pivot, float fProgress, int32_t nIndex);
    // Moves the pivot the glyph is scaled about, before it is scaled.
    virtual Geometry::CVector2 MovePivot(const Geometry::CVector2& pivot, float fProgress, int32_t nIndex);

    // Seconds between the starts of two successive glyphs.
    float m_fDelay;
    // Length of one glyph's animation, in seconds.
    float m_fDuration;
    double m_fTime = 0.0;
    // Set by Apply once the last glyph's animation is over.
    bool m_bFinished = false;
    // Runs every glyph's animation backwards (a text that goes away).
    bool m_bReverse = false;
    // Animates the glyphs in an order drawn from the seed (the same every frame).
    bool m_bShuffle = false;
    int32_t m_nSeed = 0;
    float m_fSpin;
};

// Glyphs that drop in and bounce on their line, each bounce lower by the decay factor.
class CBounceTextEffect : public CTextEffect {
public:
    // The defaults are those of the game's menu statics that show completion texts.
    explicit CBounceTextEffect(float fDelay = 0.06f, float fDuration = 2.0f, float fFrequency = 5.0f,
                               float fPhase = 1.0f, float fAmplitude = 100.0f, float fSettle = 0.0f,
                               float fDecay = 0.2f);

    Geometry::CVector2 GetScale(float fProgress, int32_t nIndex) override;
    float GetAlpha(float fProgress, int32_t nIndex) override;
    float GetAngle(float fProgress, int32_t nIndex) override;
    Geometry::CVector2 OffsetPosition(const Geometry::CVector2& point, float fProgress, int32_t nIndex) override;
    // Height above the line at a glyph's progress.
    float GetBounceHeight(float fProgress) const;

    float m_fFrequency;
    float m_fPhase;
    float m_fAmplitude;
    float m_fSettle;
    float m_fDecay;
};

// Scales a laid-out text about an origin.
class CTextZoom : public CGlyphTransform {
public:
    void Apply(std::vector<CTextGlyph>& glyphs) override;
    void Advance(double) override {}

    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fZoom = 1.0f;
};

}  // namespace Engine::Graphics
