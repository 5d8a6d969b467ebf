#pragma once
// Darkens the whole screen with black at an alpha that moves between a fade-in and a fade-out alpha over a fixed
// duration, and tells subscribers when a fade has finished.

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

class CScreenFadeControl : public CBaseControl {
public:
    // Visible, and hit-testing descends into its children without testing its own rectangle.
    static constexpr uint32_t kDefaultStyle = 0x21000000;
    // Requests applied by the next Update.
    enum ECommand : int32_t { COMMAND_NONE = 0, COMMAND_FADE_IN = 1, COMMAND_FADE_OUT = 2, COMMAND_STOP = 3 };
    // Below this alpha nothing is drawn.
    static constexpr float kMinimumAlpha = 0.001f;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Reads only the fade words; the base style words are left alone.
    void ParseStyle() override;
    void Update(double fNow, double fElapsed) override;
    void Draw(CPaintContext& context) override;
    // The amount as the fill uses it.
    virtual double Ease(double fAmount) const { return fAmount; }

    // The alpha of the fill now.
    float GetAlpha() const;

    // 0 fully faded in (clear), 1 fully faded out.
    double m_fAmount = 0.0;
    float m_fDuration = 0.5f;
    float m_fFadeOutAlpha = 1.0f;
    float m_fFadeInAlpha = 0.0f;
    bool m_bFadingOut = false;
    int32_t m_nCommand = COMMAND_NONE;
    bool m_bRunning = false;
    CHandlerList m_finishedHandlers;
};

}  // namespace Engine::Controls
