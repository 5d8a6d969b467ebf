#pragma once
// The game part's two tween clocks: the real-time one (interface fades, effects) and the game clock (flights,
// object fades), made together by the first update step and advanced once per step.

#include "engine/core/Referenced.h"
#include "game/dialogs/screens/TweenGroup.h"

class CPartClocks {
public:
    // Null before the first update step.
    CTweenGroup* GetUiTweens() const { return m_pUiTweens.Get(); }
    CTweenGroup* GetGameTweens() const { return m_pGameTweens.Get(); }
    // The game clock's time; 0 before it exists.
    double GetGameTime() const { return m_pGameTweens ? m_pGameTweens->GetElapsed() : 0.0; }
    // Makes the clocks that are missing: the real-time one at the time (advanced to it), the game clock from 0.
    void Start(double fNow, double fStep)
    {
        if (!m_pUiTweens) {
            m_pUiTweens = Engine::CRefPtr<CTweenGroup>(new CTweenGroup(false, fNow));
            m_pUiTweens->Advance(fNow, fStep);
        }
        if (!m_pGameTweens)
            m_pGameTweens = Engine::CRefPtr<CTweenGroup>(new CTweenGroup(true, 0.0));
    }
    // The game clock, then the real-time one, advance to the time (those that exist).
    void Advance(double fNow, double fStep)
    {
        if (m_pGameTweens)
            m_pGameTweens->Advance(fNow, fStep);
        if (m_pUiTweens)
            m_pUiTweens->Advance(fNow, fStep);
    }

private:
    Engine::CRefPtr<CTweenGroup> m_pUiTweens;
    Engine::CRefPtr<CTweenGroup> m_pGameTweens;
};
