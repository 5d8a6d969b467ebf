#pragma once
// Tweens: small timed value animations made on the fly (fades, the appear and hide effects of controls). They form
// trees: the owner advances the root once per update step and every node passes the time on to its children. A
// child keeps its parent alive; the parent's list of children holds no references.

#include <vector>

#include "engine/core/Referenced.h"
#include "engine/reflection/TypeNode.h"

namespace Engine {

class CTweenNode : public CReferenced {
    QV_CLASS_TYPE_NODE(CTweenNode, CReferenced)
public:
    // Starts delay after the parent's current time and joins its children, brought to its clock at once; without a
    // live parent it starts at delay on a clock at 0.
    CTweenNode(CRefPtr<CTweenNode> parent, double dDelay);
    // Leaves the parent's children.
    ~CTweenNode() override;
    CTweenNode(const CTweenNode&) = delete;
    CTweenNode& operator=(const CTweenNode&) = delete;

    // Hooks of a node whose subtree gains a float tween, or loses a child; nothing here.
    virtual void OnChildAdded(CTweenNode* pChild);
    virtual void OnChildRemoved(CTweenNode* pChild);
    // Sets the clock to dTime (a relative node adds dStep to its own clock instead), then updates the children in
    // order with the clock.
    virtual void Update(double dTime, double dStep);

    // Takes the child's first entry out of the parent's children (nothing when it has none), tells the parent, and
    // drops the child's link to it.
    static void RemoveChild(CTweenNode* pParent, CTweenNode* pChild);

    const std::vector<CTweenNode*>& GetChildren() const { return m_Children; }
    CTweenNode* GetParent() const { return m_pParent.Get(); }

    double m_dStartTime = 0.0;
    double m_dCurrentTime = 0.0;
    // The last step of an update that was not relative.
    double m_dStep = 0.0;
    // Runs its own clock: the times handed in are ignored, the steps added up.
    bool m_bRelative = false;

protected:
    CRefPtr<CTweenNode> m_pParent;
    std::vector<CTweenNode*> m_Children;

private:
    void UpdateNode(double dTime, double dStep);
};

class CTweenInterval : public CTweenNode {
    QV_CLASS_TYPE_NODE(CTweenInterval, CTweenNode)
public:
    CTweenInterval(CRefPtr<CTweenNode> parent, double dDelay, double dDuration);

    // The elapsed part of the duration, unclamped: below 0 before the start, above 1 after the end; 0 for no
    // duration.
    double GetProgress() const;
    // Inside its span, both ends included.
    bool IsRunning() const;
    // The clock is past the span's end: the interval has run, also one of no duration (whose progress stays 0).
    bool HasRun() const { return m_dCurrentTime > m_dStartTime + m_dDuration; }
    // The clock is past the start.
    bool HasStarted() const { return m_dCurrentTime > m_dStartTime; }

    double m_dDuration;
};

class CTweenFloatBase : public CTweenInterval {
    QV_CLASS_TYPE_NODE(CTweenFloatBase, CTweenInterval)
public:
    // Tells a live parent that a float tween joined it.
    CTweenFloatBase(CRefPtr<CTweenNode> parent, double dDelay, double dDuration);

    // The value at the node's current time.
    virtual float GetValue() = 0;
};

// From one value to another through an easing of the progress.
class CTweenFloat : public CTweenFloatBase {
    QV_CLASS_TYPE_NODE(CTweenFloat, CTweenFloatBase)
public:
    CTweenFloat(CRefPtr<CTweenNode> parent, float fFrom, float fTo, double dDelay, double dDuration);

    // From before the start, to after the end, the eased blend between them (the ends included).
    float GetValue() override;
    virtual float Ease(double dProgress) = 0;

    float m_fFrom;
    float m_fTo;
};

// A uniform acceleration over the first part of the duration, a constant rate, and a uniform deceleration over the
// last part.
double AccelDecelEase(double t, double dAccel, double dDecel);

class CTweenFloatAccelDecel : public CTweenFloat {
    QV_CLASS_TYPE_NODE(CTweenFloatAccelDecel, CTweenFloat)
public:
    CTweenFloatAccelDecel(CRefPtr<CTweenNode> parent, float fFrom, float fTo, double dDelay, double dDuration,
                          double dAccel, double dDecel);

    float Ease(double dProgress) override;

    double m_dAccel;
    double m_dDecel;
};

}  // namespace Engine
