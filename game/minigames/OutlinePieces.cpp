/*
 * Gives mini-games a polyline around a place object and builds float tweens for them, in two
 * functions that share no state.
 */
#include "game/minigames/OutlinePieces.h"

#include "engine/scene/Tween.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGame.h"
#include "sdk/place/PlaceQueries.h"

Engine::Geometry::CPolyline BuildPieceOutline(const PlaceSDK::CPlaceObject& object)
{
    Engine::Geometry::CPolyline outline;
    if (object.GetMask() != nullptr) {
        // Returning here keeps the four corners below out of the flattened region.
        outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), 2.0f);
        return outline;
    }
    // The bounds have only four edges, so a turned object without a mask gets an upright box.
    const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(object);
    outline.AddPoint({bounds.left, bounds.top, 0.0f});
    outline.AddPoint({bounds.right, bounds.top, 0.0f});
    outline.AddPoint({bounds.right, bounds.bottom, 0.0f});
    outline.AddPoint({bounds.left, bounds.bottom, 0.0f});
    return outline;
}

Engine::CRefPtr<Engine::CTweenFloatAccelDecel> MakeGameTween(const CMiniGame& game, float fFrom, float fTo,
                                                             double dDelay, double dDuration, double dAccel,
                                                             double dDecel)
{
    // The new tween goes straight into a counted reference, which the caller then holds.
    return Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(game.GetTweenGroup().Get()), fFrom, fTo,
                                          dDelay, dDuration, dAccel, dDecel));
}
