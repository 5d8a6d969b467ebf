#pragma once
// A spline placed in the scene.

#include "sdk/place/PlaceObject.h"

namespace PlaceSDK {

class CPlaceDocument;

// Its spline is the object's mask member, which this kind always holds.
class CPlaceSplineObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceSplineObject, CPlaceObject)
public:
    explicit CPlaceSplineObject(CPlaceDocument& document);

    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_SPLINE, pArena);
    }
    Engine::Geometry::CSpline& GetSpline() { return *GetMask(); }
};

}  // namespace PlaceSDK
