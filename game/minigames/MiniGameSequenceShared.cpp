/*
 * Two thin helpers: one turns the transform of a layer's "clip" object into a screen rectangle,
 * the other hands a tween to IsFadeTweenOver.
 */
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


Engine::Geometry::CRect SequenceGameClipRect(PlaceSDK::CPlaceFile& place, const char* pLayer)
{
    PlaceSDK::CPlaceLayerInstance* pLayerInstance = place.GetLayer(pLayer);
    PlaceSDK::CPlaceObjectInstance* pClip = pLayerInstance->GetObject("clip");
    // Only the clip object's transform is read here; what the object itself would draw does not
    // matter.
    return PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform());
}

bool SequenceGameTweenOver(const Engine::CTweenFloatBase& tween) { return IsFadeTweenOver(tween); }
