#pragma once
// The hint balloons over the menu scene's graves: one hit area a grave, shown while the pointer rests on it.

#include "engine/core/Referenced.h"
#include "engine/reflection/TypeNode.h"
#include "game/mainmenu/MainMenuState.h"

#include <algorithm>
#include <vector>

class CGraveHints : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CGraveHints, Engine::CReferenced)
public:
    // The menu is not counted: it owns the hints.
    explicit CGraveHints(CMainMenuState* pMenu) : m_pMenu(pMenu) {}

    CMainMenuState* GetMenu() const { return m_pMenu; }
    // Each enabled area fades in (2 per second) while the point (scene coordinates) lies on it, out otherwise; a
    // disabled one has alpha 0.
    void Update(double fElapsed, float x, float y)
    {
        for (SGraveArea& area : m_areas) {
            const bool bOver = area.fLeft <= x && x <= area.fRight && area.fTop <= y && y <= area.fBottom &&
                               area.outline.ContainsPoint(x, y);
            const float fStep = static_cast<float>(fElapsed) * 2.0f * (bOver ? 1.0f : -1.0f);
            area.fAlpha = area.bEnabled ? std::clamp(area.fAlpha + fStep, 0.0f, 1.0f) : 0.0f;
        }
    }
    // The balloons of the areas that show; the profile work draws them.
    void Draw() {}
    std::vector<SGraveArea> m_areas;

private:
    CMainMenuState* m_pMenu;
};
