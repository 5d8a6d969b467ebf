#include "sdk/place/PlaceFile.h"

#include "sdk/place/PlaceLayer.h"

namespace PlaceSDK {

Engine::ClassTypeNode* CPlaceFile::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFile::GetType() const { return GetStaticType(); }

CPlaceFile::CPlaceFile() = default;

// Layers and objects outlive their place only through other owners; they must not keep pointing at it, and objects
// kept so lose their properties, whose values live in the registry's arena.
CPlaceFile::~CPlaceFile() {
    for (Engine::CRefPtr<CPlaceLayer>& pLayer : m_layers) {
        if (pLayer->GetPlaceFile() != this)
            continue;
        pLayer->SetPlaceFile(nullptr);
        for (int32_t i = 0; i < pLayer->GetObjectCount(); ++i) {
            CPlaceCustomProperties& properties = pLayer->GetObject(i)->GetCustomProperties();
            if (&properties.GetRegistry() == &m_definitions)
                properties.RemoveAll();
        }
    }
}

void CPlaceFile::AddLayer(CPlaceLayer* pLayer) {
    if (!pLayer)
        return;
    m_layers.emplace_back(pLayer);
    pLayer->SetPlaceFile(this);
}

}  // namespace PlaceSDK
