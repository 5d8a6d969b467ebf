// Where a hint at a quest object points: its hint point, its control points on the screen, the hint arrow pulled back
// into the visible screen, and a random point of its region.

#include "game/quest/QuestObject.h"

#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A region no draw lands in (a sliver, or one holding no whole point) gives up after this many.
constexpr int32_t kMaxDraws = 1000;

// Halves go upward for either sign: 2.5 gives 3 and -2.5 gives -2.
int32_t ObjectHintsRound(float f) { return static_cast<int32_t>(std::floor(f + 0.5f)); }

// Asks for the names at 0, 1, 2 and so on until an empty one comes back, so the index of the first
// empty name is the count.
int32_t ControlPointCount(const PlaceSDK::CPlaceObject& object)
{
    int32_t n = 0;
    while (!PlaceSDK::GetNthSettingNameOfKind4(object.GetCustomProperties(), n).IsEmpty())
        ++n;
    return n;
}

// A value of low .. high - 1; a range narrower than two values gives its low end.
int32_t Draw(Engine::CRandom& random, int32_t nLow, int32_t nHigh)
{
    const int32_t nRange = nHigh - nLow;
    // The narrow case is taken first, so the remainder is not taken by zero or by a negative range
    // turned into a huge unsigned one. With 10 and 14 the range is 4, the remainder 0 to 3 and the
    // result 10 to 13.
    return nRange <= 1 ? nLow : nLow + static_cast<int32_t>(random.Next() % static_cast<uint32_t>(nRange));
}

}  // namespace

// One generator serves all quest objects. It is seeded from the clock on the first call, so the
// points drawn differ from run to run.
Engine::CRandom& CQuestObject::GetHintRandom()
{
    // Not the program-wide generator: demo playback checks every draw of that one.
    static Engine::CRandom s_random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return s_random;
}

Engine::Geometry::CPoint CQuestObject::GetControlPointScreenPos(const PlaceSDK::CPlaceObject& object, int32_t nIndex)
{
    const Engine::Geometry::CVector2 point = PlaceObjectPointToWorld(object, nIndex);
    return {ObjectHintsRound(point.x), ObjectHintsRound(point.y)};
}

// Needs a bound place object, since the pointer is used without a test. The number of control
// points picks the answer: none gives the pivot, one gives that point, two or more give the arrow
// point on the way from point 0 to point 1.
Engine::Geometry::CVector2 CQuestObject::GetHintPoint()
{
    const PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
    if (m_bCanBeHiddenInHO) {
        // A hidden object answers with its own position, a visible one with the middle of its
        // world bounds; control points are not looked at in either case.
        if (IsHidden())
            return {object.GetTransform().position.x, object.GetTransform().position.y};
        const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(object);
        return {(bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f};
    }
    const int32_t nPoints = ControlPointCount(object);
    if (nPoints == 0)
        return PlaceSDK::GetWorldPivot(object);
    const Engine::Geometry::CPoint first = GetControlPointScreenPos(object, 0);
    const Engine::Geometry::CVector2 point{static_cast<float>(first.x), static_cast<float>(first.y)};
    return nPoints == 1 ? point : GetHintArrowPoint(point);
}

void CQuestObject::CacheHintPoint(const Engine::Geometry::CVector2& point)
{
    // The point and the flag are set together, because GetHintArrowPoint tests the flag alone
    // before it returns the stored point.
    m_HintPoint = point;
    m_bHintPointCached = true;
}

// Takes control point 1 as the aim. An aim inside the inset screen rectangle is the answer itself;
// one outside is replaced by the place where the line from the first point crosses the rectangle's
// edge. The object must have at least two control points.
Engine::Geometry::CVector2 CQuestObject::GetHintArrowPoint(const Engine::Geometry::CVector2& first)
{
    // Once cached, the answer no longer depends on the argument, the object's position or the
    // display size.
    if (m_bHintPointCached)
        return m_HintPoint;
    const Engine::Geometry::CPoint aimPoint = GetControlPointScreenPos(m_pPlaceObject->GetObject(), 1);
    const Engine::Geometry::CVector2 aim{static_cast<float>(aimPoint.x), static_cast<float>(aimPoint.y)};
    const float fWidth = static_cast<float>(GetObjectHost().GetDisplayWidth());
    const float fHeight = static_cast<float>(GetObjectHost().GetDisplayHeight());
    const float fInsetX = static_cast<float>(GetObjectHost().ReadSettingInt("location_hint_distance_from_edge"));
    const float fInsetY = static_cast<float>(GetObjectHost().ReadSettingInt("location_hint_distance_from_edge_down"));
    // An inset wider than half the screen stops at its middle.
    const float fLeft = std::min(fInsetX, fWidth / 2.0f);
    const float fTop = std::min(fInsetY, fHeight / 2.0f);
    // With a width of 1000 and an inset of 600 the left side is 500 and the right side max(400,
    // 500) = 500, so the two sides meet in the middle instead of changing places.
    const float fRight = std::max(fWidth - fInsetX, fLeft);
    const float fBottom = std::max(fHeight - fInsetY, fTop);
    const Engine::Geometry::CVector2 a = GetObjectHost().GetWindowTransform().TransformPoint({fLeft, fTop});
    const Engine::Geometry::CVector2 b = GetObjectHost().GetWindowTransform().TransformPoint({fRight, fBottom});

    Engine::Geometry::CVector2 answer = aim;
    if (aim.x < a.x || aim.x > b.x || aim.y < a.y || aim.y > b.y) {
        // Set before the loop as the answer for a line that meets no edge, for instance when both
        // points lie beyond the same side.
        answer = first;
        const Engine::Geometry::CSegment line{first.x, first.y, aim.x, aim.y};
        const Engine::Geometry::CSegment edges[4] = {
            {a.x, a.y, b.x, a.y}, {a.x, a.y, a.x, b.y}, {b.x, b.y, a.x, b.y}, {b.x, b.y, b.x, a.y}};
        // The edges are tried in the order top, left, bottom, right, and the first one crossed
        // decides.
        for (const Engine::Geometry::CSegment& edge : edges) {
            if (Engine::Geometry::IntersectSegments(line, edge, answer))
                break;
        }
    }
    CacheHintPoint(answer);
    return answer;
}

// Draws whole points from the rounded bounds until one lies in the polygon. Running out of draws,
// or a polygon flag without any points, gives the centre of the bounds, which need not lie inside
// the region.
Engine::Geometry::CPoint CQuestObject::GetRandomPointInside() const
{
    const int32_t nLeft = ObjectHintsRound(m_bounds.left);
    const int32_t nTop = ObjectHintsRound(m_bounds.top);
    const int32_t nRight = ObjectHintsRound(m_bounds.right);
    const int32_t nBottom = ObjectHintsRound(m_bounds.bottom);
    const Engine::Geometry::CPoint centre{(nLeft + nRight) / 2, (nTop + nBottom) / 2};
    if (m_bHasPolygon && m_polygon.GetPointCount() == 0) {
        Engine::CLogger::GetInstance().Printf("Invalid spline on object: %s, Location: %s", m_name.CStr(),
                                              m_pLocation != nullptr ? m_pLocation->GetName().CStr() : "");
        return centre;
    }
    Engine::CRandom& random = GetHintRandom();
    for (int32_t nDraw = 0; nDraw < kMaxDraws; ++nDraw) {
        // Draw leaves out its high end, so bounds from 100 to 103 give 100, 101 or 102. The right
        // and bottom edges are not hit unless the range is empty.
        const int32_t x = Draw(random, nLeft, nRight);
        const int32_t y = Draw(random, nTop, nBottom);
        // Without a polygon the first draw is accepted.
        if (!m_bHasPolygon || m_polygon.ContainsPoint(static_cast<float>(x), static_cast<float>(y)))
            return {x, y};
    }
    return centre;
}
