#pragma once
// A node that only groups tweens under one clock: the root that a state advances once per update step, passing its
// time on to every tween made under it. An accumulating group runs on its own time (the steps added up from its
// start), any other takes the time it is given.

#include "engine/scene/Tween.h"

class CTweenGroup : public Engine::CTweenNode {
    QV_CLASS_TYPE_NODE(CTweenGroup, Engine::CTweenNode)
public:
    // With a live parent the group joins its children and starts dDelay after the parent's time; without one it is
    // a root whose clock starts at dDelay, so that tweens made under it before its first update start from there.
    CTweenGroup(Engine::CRefPtr<Engine::CTweenNode> pParent, double dDelay);
    // A root starting at dStartTime; bAccumulate: its time grows by each step, otherwise it takes each update's time.
    CTweenGroup(bool bAccumulate, double dStartTime);

    // The group's time becomes dNow (accumulating: grows by dStep), then every child advances to it.
    void Advance(double dNow, double dStep) { Update(dNow, dStep); }
    // The time since the group started.
    double GetElapsed() const { return m_dCurrentTime - m_dStartTime; }
};
