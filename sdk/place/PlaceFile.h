#pragma once
// A loaded place: its layers and the definitions of the user properties its objects may carry.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceLayer.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

// The declaration of one user property of a place's objects.
struct CSettingDefinition {
    // Type ids the readers of properties distinguish.
    enum EType : int32_t { TYPE_CONTROL_POINT = 4, TYPE_ENUMERATION = 7, TYPE_FLAGS = 8, TYPE_LOCALE_STRING = 14 };

    Engine::CString m_sName;
    int32_t m_nType = 0;
};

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

    std::vector<CSettingDefinition>& GetDefinitions() { return m_definitions; }
    const std::vector<CSettingDefinition>& GetDefinitions() const { return m_definitions; }

private:
    std::vector<Engine::CRefPtr<CPlaceLayer>> m_layers;
    std::vector<CSettingDefinition> m_definitions;
};

// The definition of the property named sName; throws "Can't find setting named '%s'" when there is none.
const CSettingDefinition& FindSettingDefinition(const std::vector<CSettingDefinition>& definitions,
                                                const char* sName);

}  // namespace PlaceSDK
