#include "sdk/place/PlaceFile.h"

#include "engine/core/Exception.h"
#include "sdk/place/PlaceLayer.h"

namespace PlaceSDK {

Engine::ClassTypeNode* CPlaceFile::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFile::GetType() const { return GetStaticType(); }

CPlaceFile::CPlaceFile() = default;

// Layers outlive their place only through other owners; they must not keep pointing at it.
CPlaceFile::~CPlaceFile() {
    for (Engine::CRefPtr<CPlaceLayer>& pLayer : m_layers) {
        if (pLayer->GetPlaceFile() == this)
            pLayer->SetPlaceFile(nullptr);
    }
}

void CPlaceFile::AddLayer(CPlaceLayer* pLayer) {
    if (!pLayer)
        return;
    m_layers.emplace_back(pLayer);
    pLayer->SetPlaceFile(this);
}

const CSettingDefinition& FindSettingDefinition(const std::vector<CSettingDefinition>& definitions,
                                                const char* sName) {
    for (const CSettingDefinition& definition : definitions) {
        if (sName && definition.m_sName.CompareCStr(sName) == 0)
            return definition;
    }
    throw Engine::CException("Can't find setting named '%s'", sName ? sName : "");
}

}  // namespace PlaceSDK
