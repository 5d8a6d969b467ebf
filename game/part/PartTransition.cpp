// The location change in progress: its tweens and the files it lets go at its end.

#include "game/part/PartTransition.h"

#include <algorithm>

// Call this before AddTween and FitClockToTweens, which both use the clock made here.
void CPartTransition::StartTweens(Engine::CRefPtr<Engine::CTweenNode> pClock)
{
    m_tweens.clear();
    // The clock has no length until FitClockToTweens sets one from the tweens added.
    m_pClock = Engine::CRefPtr<Engine::CTweenInterval>(new Engine::CTweenInterval(std::move(pClock), 0.0, 0.0));
}

// GetTweenValue finds tweens by position, so the order of these calls decides which value a reader
// gets.
void CPartTransition::AddTween(float fFrom, float fTo, double fDelay, double fLength)
{
    m_tweens.push_back(TweenRef(new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(m_pClock.Get()),
                                                                  fFrom, fTo, fDelay, fLength, 1.0, 1.0)));
}

void CPartTransition::FitClockToTweens()
{
    double fLength = 0.0;
    // Start times share the clock's time base, so its own start is subtracted: a clock at 10.0
    // with a tween starting at 10.5 for 1.0 gives 1.5. Without tweens the length stays 0.
    for (const TweenRef& pTween : m_tweens)
        fLength = std::max(fLength, pTween->m_dStartTime - m_pClock->m_dStartTime + pTween->m_dDuration);
    m_pClock->m_dDuration = fLength;
}

void CPartTransition::QueueRelease(Engine::Graphics::CSprFile* pFile)
{
    // Weak entries do not keep a queued file alive.
    const bool bQueued = std::any_of(m_releaseAtEnd.begin(), m_releaseAtEnd.end(),
                                     [pFile](const auto& pWeak) { return pWeak.Get() == pFile; });
    if (pFile != nullptr && !bQueued)
        m_releaseAtEnd.emplace_back(pFile);
}

void CPartTransition::UnqueueRelease(const Engine::Graphics::CSprFile* pFile)
{
    std::erase_if(m_releaseAtEnd, [pFile](const auto& pWeak) { return pWeak.Get() == pFile; });
}

bool CPartTransition::AddToCutsceneChain(CQuestLocationController* pLocation)
{
    // Entering A, B, then A again returns false and leaves the chain as A, B.
    if (std::find(m_cutsceneChain.begin(), m_cutsceneChain.end(), pLocation) != m_cutsceneChain.end())
        return false;
    m_cutsceneChain.push_back(pLocation);
    return true;
}
