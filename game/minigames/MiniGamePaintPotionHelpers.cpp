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
    polygon.Clear();
    if (object.GetMask() == nullptr)
        return false;
    polygon.BuildFromSpline(PlaceSDK::GetWorldRegion(object), kRegionTolerance);
    return true;
}

void BuildHitPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon)
{
    if (BuildRegionPolygon(object, polygon))
        return;
    const Engine::Geometry::CRect b = PlaceSDK::GetWorldBounds(object);
    polygon.AddPoint({b.left, b.top, 0.0f});
    polygon.AddPoint({b.right, b.top, 0.0f});
    polygon.AddPoint({b.right, b.bottom, 0.0f});
    polygon.AddPoint({b.left, b.bottom, 0.0f});
}

void TranslatePolyline(Engine::Geometry::CPolyline& polygon, float dx, float dy)
{
    const std::vector<Engine::Geometry::CVector3> points = polygon.GetPoints();
    polygon.Clear();
    for (const Engine::Geometry::CVector3& p : points)
        polygon.AddPoint({p.x + dx, p.y + dy, p.z});
}

PlaceSDK::CPlaceObject* FindObjectInPlace(const PlaceSDK::CPlaceFile& place, const Engine::CString& name)
{
    const std::function<PlaceSDK::CPlaceObject*(const std::vector<PlaceSDK::CPlaceObject*>&)> search =
        [&](const std::vector<PlaceSDK::CPlaceObject*>& objects) -> PlaceSDK::CPlaceObject* {
        for (PlaceSDK::CPlaceObject* pObject : objects) {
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

Engine::Geometry::CVector2 CursorInGame(const CMiniGame& game)
{
    Engine::CApplication* pApp = game.GetApplication();
    if (pApp == nullptr || pApp->GetInput() == nullptr)
        return {};
    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    return game.m_inputTransform.TransformPoint(
        {static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)});
}

void SetGameClipRect(Engine::Graphics::CGraphics& graphics, const Engine::Geometry::CMatrix23& window,
                     const Engine::Geometry::CRect& rect)
{
    const Engine::Geometry::CVector2 a = window.TransformPoint({rect.left, rect.top});
    const Engine::Geometry::CVector2 b = window.TransformPoint({rect.right, rect.bottom});
    const auto x0 = static_cast<int32_t>(a.x);
    const auto y0 = static_cast<int32_t>(a.y);
    graphics.SetClipRect(x0, y0, static_cast<int32_t>(b.x) - x0, static_cast<int32_t>(b.y) - y0);
    graphics.gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, true);
}
