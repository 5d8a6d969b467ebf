#include "game/minigames/MiniGameSequenceShared.h"

#include "engine/app/Input.h"
#include "engine/core/Spline.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGame.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

Engine::Geometry::CVector2 SequenceGamePointer(const CMiniGame& game)
{
    const Engine::CApplication* pApp = game.GetApplication();
    if (pApp == nullptr || pApp->GetInput() == nullptr)
        return {0.0f, 0.0f};
    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    return game.m_inputTransform.TransformPoint(
        {static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)});
}

Engine::Geometry::CRect SequenceGameClipRect(PlaceSDK::CPlaceFile& place, const char* pLayer)
{
    PlaceSDK::CPlaceLayerInstance* pLayerInstance = place.GetLayer(pLayer);
    PlaceSDK::CPlaceObjectInstance* pClip = pLayerInstance->GetObject("clip");
    return PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform());
}

void SequenceGameOutline(Engine::Geometry::CPolyline& outline, const PlaceSDK::CPlaceObject& object,
                         float fTolerance)
{
    if (object.GetMask() != nullptr) {
        outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), fTolerance);
        return;
    }
    const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(object);
    outline.Clear();
    outline.AddPoint({bounds.left, bounds.top, 0.0f});
    outline.AddPoint({bounds.right, bounds.top, 0.0f});
    outline.AddPoint({bounds.right, bounds.bottom, 0.0f});
    outline.AddPoint({bounds.left, bounds.bottom, 0.0f});
}

Engine::CRefPtr<Engine::CTweenFloatAccelDecel> SequenceGameTween(CMiniGame& game, float fFrom, float fTo,
                                                                 double dDelay, double dDuration, double dAccel,
                                                                 double dDecel)
{
    Engine::CRefPtr<CTweenGroup> pGroup = game.GetTweenGroup();
    return Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        Engine::CRefPtr<Engine::CTweenNode>(pGroup.Get()), fFrom, fTo, dDelay, dDuration, dAccel, dDecel));
}

bool SequenceGameTweenOver(const Engine::CTweenFloatBase& tween) { return IsFadeTweenOver(tween); }
