#pragma once
// A clock of tweens: the root that a state advances once per update step, passing its time on to every tween made
// under it. An accumulating group runs on its own time (the steps added up from its start), any other takes the
// time it is given.

#include "engine/scene/Tween.h"

class CTweenGroup : public Engine::CTweenNode {
    QV_CLASS_TYPE_NODE(CTweenGroup, Engine::CTweenNode)
public:
    // bAccumulate: the group's time grows by each step; otherwise it takes each update's time. Both start at
    // dStartTime.
    CTweenGroup(bool bAccumulate, double dStartTime);

    // The group's time becomes dNow (accumulating: grows by dStep), then every child advances to it.
    void Advance(double dNow, double dStep) { Update(dNow, dStep); }
    // The time since the group started.
    double GetElapsed() const { return m_dCurrentTime - m_dStartTime; }
};
