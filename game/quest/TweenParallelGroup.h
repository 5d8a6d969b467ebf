#pragma once
// A tween interval over tweens that run side by side: it lasts until the latest of them ends.

#include "engine/scene/Tween.h"

class CTweenParallelGroup : public Engine::CTweenInterval {
    QV_CLASS_TYPE_NODE(CTweenParallelGroup, Engine::CTweenInterval)
public:
    CTweenParallelGroup(Engine::CRefPtr<Engine::CTweenNode> pParent, double dStartOffset);

    // The duration becomes the latest end among the child intervals, counted from the group's start; 0 without one.
    virtual void RecomputeDuration();
};
