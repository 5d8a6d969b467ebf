/*
 * Builds and shifts region polygons of place objects, and finds an object by name anywhere in a
 * place, groups included. The functions keep no state between calls.
 */
#include "game/minigames/MiniGamePaintPotionHelpers.h"

#include "engine/app/Input.h"
#include "engine/core/Spline.h"
#include "engine/graphics/Graphics.h"
#include "game/minigames/MiniGame.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <functional>

namespace {

constexpr float kRegionTolerance = 2.0f;

}  // namespace

bool BuildRegionPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon)
{
    // Emptied first, so a reused polygon holds no old points when false is returned.
    polygon.Clear();
    if (object.GetMask() == nullptr)
        return false;
    polygon.BuildFromSpline(PlaceSDK::GetWorldRegion(object), kRegionTolerance);
    return true;
}

void TranslatePolyline(Engine::Geometry::CPolyline& polygon, float dx, float dy)
{
    // A copy, because the polygon is cleared and refilled in place.
    const std::vector<Engine::Geometry::CVector3> points = polygon.GetPoints();
    polygon.Clear();
    for (const Engine::Geometry::CVector3& p : points)
        polygon.AddPoint({p.x + dx, p.y + dy, p.z});
}

PlaceSDK::CPlaceObject* FindObjectInPlace(const PlaceSDK::CPlaceFile& place, const Engine::CString& name)
{
    // A std::function, because the lambda calls itself through this variable, which it captures by
    // reference.
    const std::function<PlaceSDK::CPlaceObject*(const std::vector<PlaceSDK::CPlaceObject*>&)> search =
        [&](const std::vector<PlaceSDK::CPlaceObject*>& objects) -> PlaceSDK::CPlaceObject* {
        for (PlaceSDK::CPlaceObject* pObject : objects) {
            // Tested before the children, so a group with the name wins over a child that shares
            // it.
            if (pObject->GetName().Equals(name))
                return pObject;
            if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(pObject))
                if (PlaceSDK::CPlaceObject* pFound = search(pGroup->GetChildren()))
                    return pFound;
        }
        return nullptr;
    };
    for (int32_t i = 0; i < place.GetLayerCount(); ++i)
        if (PlaceSDK::CPlaceObject* pFound = search(place.GetLayer(i)->GetObjects()))
            return pFound;
    return nullptr;
}

