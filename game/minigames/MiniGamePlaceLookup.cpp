/*
 * Searches the layers and objects of a place for the mini-games. A name that is not found gives
 * null, while a bad field or cells layer throws with the caller's name in the message, so that a
 * game does not go on with a grid it cannot cut.
 */
#include "game/minigames/MiniGamePlaceLookup.h"

#include "engine/core/Exception.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <functional>
#include <vector>

PlaceSDK::CPlaceObject* FindObjectInPlace(const PlaceSDK::CPlaceFile& place, const Engine::CString& name)
{
    // The lambda calls itself for nested groups, which needs the named std::function; an auto
    // lambda could not refer to itself.
    const std::function<PlaceSDK::CPlaceObject*(const std::vector<PlaceSDK::CPlaceObject*>&)> search =
        [&](const std::vector<PlaceSDK::CPlaceObject*>& objects) -> PlaceSDK::CPlaceObject* {
        for (PlaceSDK::CPlaceObject* pObject : objects) {
            // The object is tested before its children, so a group of the wanted name is found
            // before a child of the same name inside it.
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

Engine::Geometry::CRect LayerClipRect(PlaceSDK::CPlaceFile& place, const char* pLayer)
{
    PlaceSDK::CPlaceLayerInstance* pLayerInstance = place.GetLayer(pLayer);
    PlaceSDK::CPlaceObjectInstance* pClip = pLayerInstance->GetObject("clip");
    return PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform());
}

Engine::Geometry::CRect ReadGridField(const PlaceSDK::CPlaceFile& place, const char* pCaller)
{
    const PlaceSDK::CPlaceLayerInstance* pField = place.FindLayer("field");
    const PlaceSDK::CPlaceLayer* pLayer = pField != nullptr ? pField->GetLayer() : nullptr;
    if (pLayer != nullptr && pLayer->GetObjectCount() > 0) {
        const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(pLayer->GetObject(0)->GetTransform());
        if (rect.right > rect.left && rect.bottom > rect.top)
            return rect;
    }
    throw Engine::CException("%s : FAILED : Invalid layer 'field'", pCaller);
}

const PlaceSDK::CPlaceLayer& ReadGridCells(const PlaceSDK::CPlaceFile& place, const char* pCaller, int32_t nCount)
{
    const PlaceSDK::CPlaceLayer* pCells = place.GetLayer("cells")->GetLayer();
    const int32_t nFound = pCells != nullptr ? pCells->GetObjectCount() : 0;
    // The null test is needed on its own: a missing layer counts as 0 objects, which would match
    // an nCount of 0.
    if (pCells == nullptr || nFound != nCount)
        throw Engine::CException("%s : FAILED : Layer 'cells' must hold %d objects (found %d)", pCaller, nCount, nFound);
    return *pCells;
}
