#include "sdk/place/PlaceLayer.h"

#include "sdk/place/PlaceObject.h"

namespace PlaceSDK {

Engine::ClassTypeNode* CPlaceLayer::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceLayer::GetType() const { return GetStaticType(); }

CPlaceLayer::CPlaceLayer() = default;

// Objects outlive their layer only through other owners; they must not keep pointing at it.
CPlaceLayer::~CPlaceLayer() {
    for (Engine::CRefPtr<CPlaceObject>& pObject : m_objects) {
        if (pObject->GetLayer() == this)
            pObject->SetLayer(nullptr);
    }
}

void CPlaceLayer::AddObject(CPlaceObject* pObject) {
    if (!pObject)
        return;
    m_objects.emplace_back(pObject);
    pObject->SetLayer(this);
}

}  // namespace PlaceSDK
