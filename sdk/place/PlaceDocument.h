#pragma once
// The stored content of one place: its layers with their objects, the property registry and the place's own custom
// properties, the sprite and particle files its objects use, and the id maps and deferred links that tie objects
// together while a place is read.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceEntity.h"
#include "sdk/place/PlaceGlimFiles.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyRegistry.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace PlaceSDK {

class CPlaceCameraObject;
class CPlaceDocument;


// The camera block: how the place is viewed. Only the active camera is read at run time; the rest is carried.
class CPlaceCameraSettings {
public:
    CPlaceCameraSettings();
    virtual ~CPlaceCameraSettings() = default;
    // Chunk 0xAAAA; reading leaves the active camera's id pending until the objects are read.
    virtual void Serialize(CArchive& ar, CPlaceDocument& document);

    // f1..f12 at indexes 1..12, f13 and f14 at 13 and 14; f1 and f2 are not stored.
    bool m_abFlags[15];
    int32_t m_nValueA = -1;
    uint32_t m_anUnstored[2] = {0, 0};
    float m_fValueB = 1.0f;
    uint32_t m_nValueC = 0;
    uint32_t m_nValueD = 0;
    int32_t m_nValueE = 2;
    uint32_t m_nValueF = 0;
    uint32_t m_nValueG = 0;
    uint32_t m_nValueH = 0;
    CPlaceCameraObject* m_pActiveCamera = nullptr;
    Engine::Geometry::CVector3 m_eye{0.0f, 0.0f, -100.0f};
    float m_fFieldOfView = 0.7853982f;
    float m_fDistance = 100.0f;
    float m_fValueI = 0.0f;
    float m_fValueJ = 0.0f;
    float m_fValueK = 0.0f;
    float m_fZoom = 1.0f;
    // 1 / (tan(field of view / 2) * distance); not stored.
    float m_fScale;
    uint32_t m_nPendingCamera = 0;
};

// Editor state carried through the place file; nothing at run time reads it.
class CPlaceEditorSettings {
public:
    struct SEntry {
        uint32_t first = 0;
        uint32_t second = 0;
        bool bTransient = false;
    };
    // Chunk 0xA1A1.
    void Serialize(CArchive& ar);

    std::vector<SEntry> m_entries;
    bool m_abFlags[7] = {true, true, true, false, true, false, false};
    uint32_t m_nValueP = 10;
    uint32_t m_nValueQ = 50;
    uint32_t m_nValueR = 50;
    uint32_t m_nValueS = 0;
    uint32_t m_nValueT = 0;
};

class CPlaceDocument : public IPlaceEntity, public CPlaceSpriteRefTable {
    QV_CLASS_TYPE_NODE(CPlaceDocument, IPlaceEntity)
public:
    // Links both lists to the document; the runtime pointer is kept for the runtime's own use.
    CPlaceDocument(IPlaceObjectFactory& factory, CPlaceSpriteFileList& spriteFiles, CPlaceGlimFileList& glimFiles,
                   void* pRuntime = nullptr);
    // Unlinks the lists, clears every transform link and destroys the layers with their objects.
    ~CPlaceDocument() override;
    CPlaceDocument(const CPlaceDocument&) = delete;
    CPlaceDocument& operator=(const CPlaceDocument&) = delete;

    // The magic "plca" and the newest file and place version.
    static constexpr uint32_t kMagic = 0x61636C70;
    static constexpr uint32_t kVersion = 4153;

    // The whole body of a ".place" file, either way. Reading throws "Wrong place file ID", "PlaceSDK is outdated",
    // " Layer Serialize:Error Chunk ! " and the id and link messages as CPlaceException, "Unknown glim filename '%s'"
    // and the archive's read errors as CException; the document stays as far as it was read.
    void Serialize(CArchive& ar);
    // AfterLoad(0) on every object.
    void RunAfterLoad();
    // Hands the list's reporter one line per used emitter reference whose file lacks the emitter.
    void ReportMissingEmitters(CPlaceGlimFileList& list, const Engine::CString& placePath);
    // Meshes get their first render flag and sprites their graphics-dirty bit.
    void MarkGraphicsDirty();
    // Every mesh's modifiers get their Reset, in object order.
    void StartMeshModifiers();
    // Every emitter object that holds a runtime.
    template <class F>
    void ForEachEmitterObject(F f);
    // The document's property set, then each layer's followed by its objects'.
    template <class F>
    void VisitProperties(F f);

    // Chunk "THMB" is read into the thumbnail only while the switch is on.
    void SetLoadThumbnail(bool bLoad) { m_bLoadThumbnail = bLoad; }
    std::vector<uint8_t>& GetThumbnail() { return m_thumbnail; }
    CPlaceCameraSettings& GetCameraSettings() { return m_camera; }
    CPlaceEditorSettings& GetEditorSettings() { return m_editor; }
    std::vector<Engine::CString>& GetStrings() { return m_strings; }
    // Carried view settings: a float and two colours.
    uint32_t m_nViewColor1 = 0x808080;
    uint32_t m_nViewColor2 = 0xFFFFFF;
    float m_fViewValue = 0.75f;

    // A new object of the kind through the factory, with the type id set to the type. A type outside 1..8 makes
    // nothing and throws the empty CPlaceException.
    static CPlaceObject* CreateObjectByType(CPlaceDocument& document, uint32_t nType);

    IPlaceObjectFactory& GetFactory() const { return *m_pFactory; }
    CPlacePropertyRegistry& GetRegistry() { return m_registry; }
    const CPlacePropertyRegistry& GetRegistry() const { return m_registry; }
    CPlaceCustomProperties& GetCustomProperties() { return m_properties; }
    CPlaceSpriteFileList& GetSpriteFiles() const { return *m_pSpriteFiles; }
    CPlaceGlimFileList& GetGlimFiles() const { return *m_pGlimFiles; }
    void* GetRuntime() const { return m_pRuntime; }
    // Receives the warnings the place's objects report rather than throw, whenever they find them; none until the
    // document's owner sets one.
    IPlaceMessageSink* GetReporter() const { return m_pReporter; }
    void SetReporter(IPlaceMessageSink* pReporter) { m_pReporter = pReporter; }

    // Layers in drawing order. InsertLayer is the factory's add-layer operation (-1 appends).
    int32_t GetLayerCount() const { return static_cast<int32_t>(m_layers.size()); }
    CPlaceLayer* GetLayer(int32_t nIndex) const { return m_layers[static_cast<size_t>(nIndex)]; }
    void InsertLayer(CPlaceLayer* pLayer, int32_t nIndex);
    // Takes the layer out of the list without destroying it.
    void RemoveLayer(CPlaceLayer* pLayer);
    // Takes the first layer out of the list and of every camera's layers, and destroys it through the factory.
    void DestroyFirstLayer();
    // Destroys every layer, the document's property values and the registry's definitions.
    void Clear();
    // The objects of the document, groups' children included.
    int32_t CountObjects() const;

    // Id maps, filled while layers and objects are read and sorted once they are.
    void AddObjectId(uint32_t nId, CPlaceObject* pObject);
    void AddLayerId(uint32_t nId, CPlaceLayer* pLayer);
    void SortIdMaps();
    // 0 gives null; an id the map lacks throws "Can't find object by ID : '%d'".
    CPlaceObject* FindObjectById(uint32_t nId) const;
    // 0 gives null; an id the map lacks throws "Can't find layer by ID : '%d'".
    CPlaceLayer* FindLayerById(uint32_t nId) const;
    // Parent links named by id, set once every object is read.
    void AddDeferredParent(CPlaceObject* pObject, uint32_t nParentId);
    // Sets every deferred parent and empties the list; links that close a loop throw the loop message and none of
    // the list's links is kept.
    void ResolveDeferredParents();
    // Resolves the objects' links, then empties the layer id map and, when asked, the object id map.
    void FinishLoad(bool bClearObjectIds);
    // The id a writer stores for an object, layer or emitter runtime: a non-zero serial of this document.
    uint32_t IdOf(const void* pThing) { return m_writeIds.IdOf(pThing); }

    // The camera the place is viewed through, or null.
    CPlaceCameraObject* GetActiveCamera() const { return m_camera.m_pActiveCamera; }
    void SetActiveCamera(CPlaceCameraObject* pCamera) { m_camera.m_pActiveCamera = pCamera; }

    // The objects' reference visitors and drop operations, layer by layer over the objects directly on each.
    void VisitReferences(IPlaceReferenceVisitor& visitor);
    void DropReferences(CPlaceObject& dying);
    // "(Layer: '%s', Object: '%s')" for each object whose reference visitor reports the reference, joined by spaces.
    Engine::CString DescribeReferences(const CPlaceSpriteRef* pReference);

    void VisitSpriteReferences(IPlaceReferenceVisitor& visitor) override { VisitReferences(visitor); }
    Engine::CString DescribeReference(const CPlaceSpriteRef* pReference) override
    {
        return DescribeReferences(pReference);
    }

private:
    template <class TId>
    struct SIdMap {
        std::vector<std::pair<uint32_t, TId*>> pairs;
        bool bSorted = true;
    };

    void SerializeEmitterFiles(CArchive& ar);

    CPlaceSpriteFileList* m_pSpriteFiles;
    std::vector<uint8_t> m_thumbnail;
    bool m_bLoadThumbnail = false;
    std::vector<CPlaceLayer*> m_layers;
    CPlacePropertyRegistry m_registry;
    CPlaceCustomProperties m_properties;
    IPlaceObjectFactory* m_pFactory;
    CPlaceCameraSettings m_camera;
    CPlaceGlimFileList* m_pGlimFiles;
    CPlaceEditorSettings m_editor;
    SIdMap<CPlaceObject> m_objectIds;
    SIdMap<CPlaceLayer> m_layerIds;
    std::vector<std::pair<CPlaceObject*, uint32_t>> m_deferredParents;
    CPlaceIdMap m_writeIds;
    std::vector<Engine::CString> m_strings;
    void* m_pRuntime;
    IPlaceMessageSink* m_pReporter = nullptr;
};

template <class F>
void CPlaceDocument::ForEachEmitterObject(F f)
{
    CPlaceObjectIterator it(*this);
    while (it.Next()) {
        auto* pEmitter = Engine::DynamicCast<CPlaceGlimObject>(it.GetCurrent());
        if (pEmitter && pEmitter->GetEmitter())
            f(*pEmitter);
    }
}

template <class F>
void CPlaceDocument::VisitProperties(F f)
{
    f(m_properties);
    for (CPlaceLayer* pLayer : m_layers) {
        f(pLayer->GetCustomProperties());
        for (CPlaceObject* pObject : pLayer->GetObjects())
            pObject->VisitProperties(f);
    }
}

// The index of the layer in the document's list, -1 when absent.
int32_t IndexOfPointer(const CPlaceDocument& document, const CPlaceLayer* pLayer);

// Stable merge sort of (id, pointer) pairs by id.
template <class T>
void SortIdPairs(std::vector<std::pair<uint32_t, T*>>& pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace PlaceSDK
