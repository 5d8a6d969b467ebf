/*
 * Answers from the mouse and touch state the input object holds at the moment, keeping nothing
 * here.
 */
#include "game/dialogs/screens/ScreenInput.h"

#include <algorithm>

bool WentDown(Engine::CApplication* pApp, int32_t nButton) {
    if (pApp == nullptr || pApp->GetInput() == nullptr || nButton < 0 || nButton > 2)
        return false;
    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    // Only up before and down now counts: a held button has both values set and gives false.
    return mouse.m_buttons[nButton] != 0 && mouse.m_prevButtons[nButton] == 0;
}

bool IsButtonDown(Engine::CApplication* pApp, int32_t nButton) {
    if (pApp == nullptr || pApp->GetInput() == nullptr || nButton < 0 || nButton > 2)
        return false;
    return pApp->GetInput()->GetMouse().m_buttons[nButton] != 0;
}

bool TouchTapped(Engine::CApplication* pApp) {
    if (pApp == nullptr || pApp->GetInput() == nullptr)
        return false;
    const std::vector<Engine::CTouchPoint>& points = pApp->GetInput()->GetTouch().m_points;
    // One ended touch is enough, even while other fingers stay down.
    return std::any_of(points.begin(), points.end(), [](const Engine::CTouchPoint& point) {
        return point.m_nPhase == Engine::CTouchPoint::PHASE_ENDED;
    });
}
