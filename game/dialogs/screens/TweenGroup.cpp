/*
 * Sets up the grouping clock: a group without a live parent begins with its current time at its
 * start time.
 */
#include "game/dialogs/screens/TweenGroup.h"

#include <utility>

CTweenGroup::CTweenGroup(Engine::CRefPtr<Engine::CTweenNode> pParent, double dDelay)
    : CTweenNode(std::move(pParent), dDelay)
{
    if (!m_pParent.IsLive())
        m_dCurrentTime = m_dStartTime;
}

CTweenGroup::CTweenGroup(bool bAccumulate, double dStartTime) : CTweenGroup(nullptr, dStartTime)
{
    m_bRelative = bAccumulate;
}
