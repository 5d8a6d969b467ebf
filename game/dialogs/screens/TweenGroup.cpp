#include "game/dialogs/screens/TweenGroup.h"

CTweenGroup::CTweenGroup(bool bAccumulate, double dStartTime) : CTweenNode(nullptr, 0.0)
{
    m_bRelative = bAccumulate;
    m_dStartTime = dStartTime;
    m_dCurrentTime = dStartTime;
}
