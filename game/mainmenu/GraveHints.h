#pragma once
// The hint balloons over the menu scene's graves: one hit area a grave, shown while the pointer rests on it.

#include "engine/core/Referenced.h"
#include "engine/reflection/TypeNode.h"
#include "game/mainmenu/MainMenuState.h"

#include <vector>

namespace PlaceSDK {
class CPlaceLayerInstance;
}

class CGraveHints : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CGraveHints, Engine::CReferenced)
public:
    // The menu is not counted: it owns the hints. Builds one area for each object of the menu scene's layer
    // "grave_area" and takes the layer "GraveHint"; a missing layer throws the place's lookup error.
    explicit CGraveHints(CMainMenuState* pMenu);

    CMainMenuState* GetMenu() const { return m_pMenu; }
    // Fades each area's hint in while the pointer (in the scene's coordinates) is over its grave, out otherwise, in
    // half a second.
    void Update(double dt, float x, float y);
    // Only the graves the profile has opened show hints.
    void EnableOpenedGraves(const CQuestProfile& profile);
    // Every hint that is not fully faded out, over the scene's view.
    void Draw();

    // The hint's pop-up scale at the alpha: 0.7 at 0, overshooting above 1 on the way, exactly 1 at 1.
    static float HintScale(float fAlpha);
    // The balloon's anchor on screen: the area's centre through the view, moved left so that a balloon of the width
    // stays on a screen of the width.
    static Engine::Geometry::CVector2 HintAnchor(const SGraveArea& area, const Engine::Geometry::CMatrix23& view,
                                                 int32_t nBalloonWidth, int32_t nScreenWidth);

    // One area a grave, in the order of the layer's objects.
    const std::vector<SGraveArea>& GetAreas() const { return m_areas; }

private:
    std::vector<SGraveArea> m_areas;
    void DrawHint(const SGraveArea& area);

    CMainMenuState* m_pMenu;
    PlaceSDK::CPlaceLayerInstance* m_pHintLayer = nullptr;
};

// The grave number of an area's name: the character after "grave" less '0'; 0 when the name ends before it.
int32_t ParseGraveNumber(const Engine::CString& name);
