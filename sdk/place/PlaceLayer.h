#pragma once
// One layer of a place: its objects in layer order.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceFile;

class CPlaceLayer : public Engine::CReferenced {
public:
    CPlaceLayer();
    ~CPlaceLayer() override;

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Appends an object and makes this layer its owner.
    void AddObject(CPlaceObject* pObject);
    int32_t GetObjectCount() const { return static_cast<int32_t>(m_objects.size()); }
    CPlaceObject* GetObject(int32_t nIndex) const { return m_objects[static_cast<size_t>(nIndex)].Get(); }

    const Engine::CString& GetName() const { return m_sName; }
    void SetName(const Engine::CString& sName) { m_sName = sName; }
    // The place the layer belongs to (not owned); null while detached.
    CPlaceFile* GetPlaceFile() const { return m_pFile; }
    void SetPlaceFile(CPlaceFile* pFile) { m_pFile = pFile; }

private:
    Engine::CString m_sName;
    std::vector<Engine::CRefPtr<CPlaceObject>> m_objects;
    CPlaceFile* m_pFile = nullptr;
};

}  // namespace PlaceSDK
