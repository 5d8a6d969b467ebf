/*
 * Keeps trees of timed nodes on a common clock and turns that clock into eased float values. A
 * node joins its parent during construction and takes over its time; later, each Update passes
 * from a node down to its children. Values are computed on request, so GetValue reflects the clock
 * as last updated.
 */
#include "engine/scene/Tween.h"

#include <algorithm>
#include <utility>

namespace Engine {

CTweenNode::CTweenNode(CRefPtr<CTweenNode> parent, double dDelay) : m_dStartTime(dDelay), m_pParent(std::move(parent))
{
    if (!m_pParent.IsLive())
        return;
    // The delay counts from the parent's clock: a delay of 2 under a parent at 10 starts at 12.
    m_dStartTime = dDelay + m_pParent->m_dCurrentTime;
    m_pParent->m_Children.push_back(this);
    // The node's own update: a derived part is not built yet.
    UpdateNode(m_pParent->m_dCurrentTime, m_pParent->m_dStep);
}

CTweenNode::~CTweenNode()
{
    if (m_pParent.IsLive())
        RemoveChild(m_pParent.Get(), this);
}

void CTweenNode::OnChildAdded(CTweenNode*) {}

void CTweenNode::OnChildRemoved(CTweenNode*) {}

void CTweenNode::Update(double dTime, double dStep)
{
    UpdateNode(dTime, dStep);
}

void CTweenNode::UpdateNode(double dTime, double dStep)
{
    // A relative node leaves m_dStep alone, and its children follow its own clock, not dTime.
    if (m_bRelative) {
        m_dCurrentTime += dStep;
    } else {
        m_dCurrentTime = dTime;
        m_dStep = dStep;
    }
    // By index: a child's update may add or remove children.
    for (std::size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->Update(m_dCurrentTime, dStep);
}

void CTweenNode::RemoveChild(CTweenNode* pParent, CTweenNode* pChild)
{
    std::vector<CTweenNode*>& children = pParent->m_Children;
    const auto it = std::find(children.begin(), children.end(), pChild);
    if (it == children.end())
        return;
    children.erase(it);
    pParent->OnChildRemoved(pChild);
    // Last, because this may release the final reference to the parent, which the steps above
    // still use.
    pChild->m_pParent.Reset();
}

CTweenInterval::CTweenInterval(CRefPtr<CTweenNode> parent, double dDelay, double dDuration)
    : CTweenNode(std::move(parent), dDelay), m_dDuration(dDuration)
{
}

double CTweenInterval::GetProgress() const
{
    if (m_dDuration == 0.0)
        return 0.0;
    return (m_dCurrentTime - m_dStartTime) / m_dDuration;
}

bool CTweenInterval::IsRunning() const
{
    return m_dStartTime <= m_dCurrentTime && m_dCurrentTime <= m_dStartTime + m_dDuration;
}

CTweenFloatBase::CTweenFloatBase(CRefPtr<CTweenNode> parent, double dDelay, double dDuration)
    : CTweenInterval(std::move(parent), dDelay, dDuration)
{
    // The derived parts are not built yet, so a handler must not call GetValue, which is still
    // pure virtual here.
    if (m_pParent.IsLive())
        m_pParent->OnChildAdded(this);
}

CTweenFloat::CTweenFloat(CRefPtr<CTweenNode> parent, float fFrom, float fTo, double dDelay, double dDuration)
    : CTweenFloatBase(std::move(parent), dDelay, dDuration), m_fFrom(fFrom), m_fTo(fTo)
{
}

float CTweenFloat::GetValue()
{
    if (m_dStartTime > m_dCurrentTime)
        return m_fFrom;
    if (m_dCurrentTime > m_dStartTime + m_dDuration)
        return m_fTo;
    // With no duration this is reached only when the clock equals the start. From 0 to 10, start
    // 2, duration 4, a clock of 3 gives 10 * Ease(0.25).
    const double dProgress = m_dDuration == 0.0 ? 0.0 : (m_dCurrentTime - m_dStartTime) / m_dDuration;
    return static_cast<float>(m_fFrom + Ease(dProgress) * (m_fTo - m_fFrom));
}

double AccelDecelEase(double t, double dAccel, double dDecel)
{
    const double dSum = dAccel + dDecel;
    if (dSum == 0.0)
        return t;
    if (dSum > 1.0) {
        dAccel /= dSum;
        dDecel /= dSum;
    }
    // Half the constant rate, chosen so that the three pieces join and end at 1. With 0.25 and
    // 0.25 it is 2/3, and both formulas give 1/6 at t = 0.25.
    const double g = 1.0 / (2.0 - dAccel - dDecel);
    if (t < dAccel)
        return t * t * g / dAccel;
    if (t < 1.0 - dDecel)
        return g * (2.0 * t - dAccel);
    // Reached at t = 1 without a deceleration part; the formula below would divide by zero.
    if (dDecel == 0.0)
        return 1.0;
    return 1.0 - (1.0 - t) * (1.0 - t) * g / dDecel;
}

CTweenFloatAccelDecel::CTweenFloatAccelDecel(CRefPtr<CTweenNode> parent, float fFrom, float fTo, double dDelay,
                                             double dDuration, double dAccel, double dDecel)
    : CTweenFloat(std::move(parent), fFrom, fTo, dDelay, dDuration), m_dAccel(dAccel), m_dDecel(dDecel)
{
}

float CTweenFloatAccelDecel::Ease(double dProgress)
{
    return static_cast<float>(AccelDecelEase(dProgress, m_dAccel, m_dDecel));
}

}  // namespace Engine
