#pragma once
// The hint indicator of the game part's screen: one of three pictures shown at a point, cross-faded into the next in
// half a second. A picture is an animated sprite or a layer of the fader's place; a progress-driven picture follows
// a value (the hint's charge) through the sub-scene of its name, and the third is drawn over both with an opacity
// the owner sets each frame.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CTweenFloatAccelDecel;
}

namespace Engine::Graphics {
class CDrawContext;
class CSpriteInstance;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceFile;
}

struct CSceneFaderEntry {
    Engine::Graphics::CSpriteInstance* m_pSprite = nullptr;
    // Frames per second of the sprite.
    float m_fFrameRate = 0.0f;
    bool m_bWrapFrames = false;
    bool m_bPingPongFrames = false;
    // A layer of the fader's place; used when there is no sprite.
    Engine::CString m_sName;
    // The picture's animation follows the progress value.
    bool m_bProgress = false;
    // Seconds into the sub-scene of the entry's name.
    double m_dAnimTime = 0.0;
};

class CSceneFader : public Engine::CReferenced {
public:
    // Three empty entries over the place of the layer entries (kept counted; may be null).
    explicit CSceneFader(PlaceSDK::CPlaceFile* pPlace);
    ~CSceneFader() override;

    void SetEntry(int32_t nIndex, const char* pName, bool bProgress, Engine::Graphics::CSpriteInstance* pSprite,
                  float fFrameRate, bool bPingPong, bool bWrap);
    // Cross-fades from the current entry to this one over half a second from the clock value; nothing when it is
    // the current entry already.
    void SetTarget(int32_t nIndex, double dStartTime);
    // Ends a running cross-fade: the current entry shows fully at once.
    void Reset();
    // Advances the sprite clock by the step and the cross-fade to the time, dropping it once it has run out.
    void Update(double dTime, double dStep);
    // A progress-driven current entry takes progress x its sub-scene's length as its animation time; throws "Scene
    // '%s' not found in Place file '%s'" when the place's scene lacks the sub-scene.
    void SetProgress(float fProgress);
    // The current entry (fading in, fully opaque halfway through the fade), the previous one fading out, then the
    // overlay entry at its own opacity.
    void Draw(Engine::Graphics::CDrawContext& context, const Engine::Geometry::CVector2& point);
    // A sprite entry at its frame for the clock, else its layer with the layer's "center" object on the point; a
    // missing layer or "center" throws the place's message.
    virtual void DrawEntry(Engine::Graphics::CDrawContext& context, const Engine::Geometry::CVector2& point,
                           float fAlpha, int32_t nIndex);

    bool IsFading() const { return static_cast<bool>(m_pFade); }
    // The fade's value 0..1; 1 without a fade.
    float GetFadeValue() const;

    // The entry shown (fading in); the one it replaced.
    int32_t GetCurrent() const { return m_nCurrent; }
    int32_t GetPrevious() const { return m_nPrevious; }
    const CSceneFaderEntry& GetEntry(int32_t nIndex) const { return m_Entries.at(static_cast<size_t>(nIndex)); }
    // The sprite entries' clock.
    double GetClock() const { return m_dTime; }
    // The opacity entry 2 is drawn at over the others.
    void SetOverlayAlpha(float fAlpha) { m_fOverlayAlpha = fAlpha; }

private:
    int32_t m_nCurrent = 0;
    int32_t m_nPrevious = 0;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFade;
    // The sprite entries' clock, reset at each change of the current entry.
    double m_dTime = 0.0;
    int32_t m_nCount = 3;
    std::vector<CSceneFaderEntry> m_Entries;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    // The opacity of entry 2, set by the owner every frame.
    float m_fOverlayAlpha = 0.0f;
};

// Starts the fader's cross-fade to the entry at the time unless it shows that entry already.
inline void SceneFaderSetTarget(CSceneFader& fader, int32_t nIndex, double dTime) { fader.SetTarget(nIndex, dTime); }
