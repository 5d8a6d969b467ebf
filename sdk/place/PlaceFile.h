#pragma once
// A loaded place: its layers and the property registry whose definitions type the custom properties of its
// objects.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlacePropertyRegistry.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceFile : public Engine::CReferenced {
public:
    CPlaceFile();
    ~CPlaceFile() override;

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Appends a layer and makes this file its owner.
    void AddLayer(CPlaceLayer* pLayer);
    int32_t GetLayerCount() const { return static_cast<int32_t>(m_layers.size()); }
    CPlaceLayer* GetLayer(int32_t nIndex) const { return m_layers[static_cast<size_t>(nIndex)].Get(); }

    CPlacePropertyRegistry& GetDefinitions() { return m_definitions; }
    const CPlacePropertyRegistry& GetDefinitions() const { return m_definitions; }

private:
    // Declared first so that it outlives the layers: the values of their objects live in its arena.
    CPlacePropertyRegistry m_definitions;
    std::vector<Engine::CRefPtr<CPlaceLayer>> m_layers;
};

}  // namespace PlaceSDK
