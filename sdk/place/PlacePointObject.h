#pragma once
// A point placed in the scene: the object's own record and nothing more.

#include "sdk/place/PlaceObject.h"

namespace PlaceSDK {

class CPlaceDocument;

class CPlacePointObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlacePointObject, CPlaceObject)
public:
    explicit CPlacePointObject(CPlaceDocument& document) : CPlaceObject(document) {}
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_POINT, pArena);
    }
};

}  // namespace PlaceSDK
