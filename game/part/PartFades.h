#pragma once
// The chapter's whole-screen fades: the start fade out of black (whether it runs and its alpha), the black end fade
// of the map command, the chapter end's fade (started once the chapter is recorded) and the exit's (the one-second
// fade after the player confirmed leaving). A fade is null until it starts.

#include "engine/scene/Tween.h"

#include <utility>

class CPartFades {
public:
    using FadeRef = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>;

    // --- The start fade ---
    bool IsStartFadeOn() const { return m_bStartFade; }
    float GetStartFadeAlpha() const { return m_fStartFadeAlpha; }
    void SetStartFadeAlpha(float fAlpha) { m_fStartFadeAlpha = fAlpha; }
    // The start fade is over.
    void EndStartFade() { m_bStartFade = false; }
    // The start fade's black still lies over the chapter. Under achievements the flag stays set after the black is
    // gone for a player with a chapter done; what waits for the chapter to show (the tutorial) waits for this, or the
    // tutorial would never show its first step while it lets no click through.
    bool IsStartFadeDark() const { return m_bStartFade && m_fStartFadeAlpha > 0.0f; }

    // --- The end, chapter-end and exit fades ---
    const FadeRef& GetEndFade() const { return m_pEndFade; }
    void SetEndFade(FadeRef p) { m_pEndFade = std::move(p); }
    const FadeRef& GetChapterEndFade() const { return m_pChapterEndFade; }
    void SetChapterEndFade(FadeRef p) { m_pChapterEndFade = std::move(p); }
    const FadeRef& GetExitFade() const { return m_pExitFade; }
    void SetExitFade(FadeRef p) { m_pExitFade = std::move(p); }

private:
    bool m_bStartFade = true;
    float m_fStartFadeAlpha = 1.0f;
    FadeRef m_pEndFade;
    FadeRef m_pChapterEndFade;
    FadeRef m_pExitFade;
};
