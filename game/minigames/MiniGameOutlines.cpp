/*
 * Turns place objects into polylines in place coordinates for hit tests, and shifts such
 * polylines. The two builders part ways on an object without a mask: one falls back to its bounds,
 * the other returns false.
 */
#include "game/minigames/MiniGameOutlines.h"

#include "engine/core/Spline.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <vector>

namespace {

constexpr float kRegionTolerance = 2.0f;

}  // namespace

void MiniGameHitOutline(Engine::Geometry::CPolyline& outline, const PlaceSDK::CPlaceObject& object, float fTolerance)
{
    // A mask without keys counts as none here, so the object still gets a rectangle that can be
    // hit.
    if (object.GetMask() != nullptr && object.GetMask()->GetKeyCount() > 0) {
        outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), fTolerance);
        return;
    }
    const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(object);
    outline.Clear();
    // The corners run round the rectangle; in another order the edges would cross.
    outline.AddPoint({bounds.left, bounds.top, 0.0f});
    outline.AddPoint({bounds.right, bounds.top, 0.0f});
    outline.AddPoint({bounds.right, bounds.bottom, 0.0f});
    outline.AddPoint({bounds.left, bounds.bottom, 0.0f});
}

bool BuildRegionPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon)
{
    polygon.Clear();
    if (object.GetMask() == nullptr)
        return false;
    polygon.BuildFromSpline(PlaceSDK::GetWorldRegion(object), kRegionTolerance);
    return true;
}

void TranslatePolyline(Engine::Geometry::CPolyline& polygon, float dx, float dy)
{
    // Copied before Clear() empties the polyline being read.
    const std::vector<Engine::Geometry::CVector3> points = polygon.GetPoints();
    polygon.Clear();
    for (const Engine::Geometry::CVector3& p : points)
        polygon.AddPoint({p.x + dx, p.y + dy, p.z});
}
