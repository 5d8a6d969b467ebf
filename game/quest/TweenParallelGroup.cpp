/*
 * Starts a group at zero length and measures it from its children only when RecomputeDuration
 * runs.
 */
#include "game/quest/TweenParallelGroup.h"

#include <algorithm>

CTweenParallelGroup::CTweenParallelGroup(Engine::CRefPtr<Engine::CTweenNode> pParent, double dStartOffset)
    : CTweenInterval(std::move(pParent), dStartOffset, 0.0)
{
}

void CTweenParallelGroup::RecomputeDuration()
{
    double dDuration = 0.0;
    bool bAny = false;
    for (Engine::CTweenNode* pChild : GetChildren()) {
        const auto* pInterval = Engine::DynamicCast<Engine::CTweenInterval>(pChild);
        if (pInterval == nullptr)
            continue;
        // A child starting at 5 for 2 in a group starting at 4 ends at 3.
        const double dEnd = pInterval->m_dStartTime + pInterval->m_dDuration - m_dStartTime;
        // The first end replaces the initial 0, so a negative one survives.
        dDuration = bAny ? std::max(dDuration, dEnd) : dEnd;
        bAny = true;
    }
    m_dDuration = dDuration;
}
