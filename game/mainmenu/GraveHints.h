#pragma once
// The hint balloons over the menu scene's graves: one hit area a grave, shown while the pointer rests on it.

#include "engine/core/Referenced.h"
#include "engine/reflection/TypeNode.h"
#include "game/mainmenu/MainMenuState.h"

#include <vector>

class CGraveHints : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CGraveHints, Engine::CReferenced)
public:
    // The menu is not counted: it owns the hints.
    explicit CGraveHints(CMainMenuState* pMenu) : m_pMenu(pMenu) {}

    CMainMenuState* GetMenu() const { return m_pMenu; }
    std::vector<SGraveArea> m_areas;

private:
    CMainMenuState* m_pMenu;
};
