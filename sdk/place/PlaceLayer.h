#pragma once
// One layer of a place: the objects that sit directly on it in drawing order, its flags and custom properties.

#include "engine/core/String.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceEntity.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace PlaceSDK {

class CPlaceDocument;
class CPlaceLayerInstance;
class CPlaceObject;

class CPlaceLayer {
public:
    // The custom properties are bound to the document's registry.
    explicit CPlaceLayer(CPlaceDocument& document);
    // Destroys its objects through the factory, last first.
    ~CPlaceLayer();
    CPlaceLayer(const CPlaceLayer&) = delete;
    CPlaceLayer& operator=(const CPlaceLayer&) = delete;

    // Chunk 0x2222 with the layer's objects, read with the place version; a wrong id throws
    // " Layer Serialize:Error Chunk ! ".
    void Serialize(CArchive& ar, int32_t nPlaceVersion);
    // Appends an object (factory: move to layer).
    void AddObject(CPlaceObject* pObject);
    int32_t GetObjectCount() const { return static_cast<int32_t>(m_objects.size()); }
    CPlaceObject* GetObject(int32_t nIndex) const { return m_objects[static_cast<size_t>(nIndex)]; }
    std::vector<CPlaceObject*>& GetObjects() { return m_objects; }
    const std::vector<CPlaceObject*>& GetObjects() const { return m_objects; }

    const Engine::CString& GetName() const { return m_sName; }
    void SetName(const Engine::CString& sName) { m_sName = sName; }
    CPlaceDocument& GetDocument() const { return *m_pDocument; }
    // The runtime handle the place file made with the layer, or null.
    CPlaceLayerInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(CPlaceLayerInstance* pInstance) { m_pInstance = pInstance; }
    CPlaceCustomProperties& GetCustomProperties() { return m_properties; }
    const CPlaceCustomProperties& GetCustomProperties() const { return m_properties; }

    // Stored and carried; only the blend flag and flag B have readers.
    bool m_bFlagA = false;
    // Cameras skip a layer with flag B.
    bool m_bFlagB = false;
    bool m_bFlagC = false;
    // Drawn with the alternative blend mode.
    bool m_bBlend = false;
    bool m_bEnabled = true;

private:
    std::vector<CPlaceObject*> m_objects;
    Engine::CString m_sName;
    CPlaceCustomProperties m_properties;
    CPlaceDocument* m_pDocument;
    CPlaceLayerInstance* m_pInstance = nullptr;
};

}  // namespace PlaceSDK
