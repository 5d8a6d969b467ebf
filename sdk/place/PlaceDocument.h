#pragma once
// The stored content of one place: its layers with their objects, the property registry and the place's own custom
// properties, the sprite and particle files its objects use, and the id maps and deferred links that tie objects
// together while a place is read.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceEntity.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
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

// One particle file of a place, by name; the base is a placeholder without emitters, the runtime's files are loaded.
class CPlaceGlimFile : public Engine::CReferenced {
public:
    explicit CPlaceGlimFile(const Engine::CString& name) : m_name(name) {}
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    const Engine::CString& GetName() const { return m_name; }
    virtual int32_t GetEmitterCount() const { return 0; }
    // The name of the emitter at the index, or null.
    virtual const char* GetEmitterName(int32_t /*nIndex*/) const { return nullptr; }

private:
    Engine::CString m_name;
};

// The place's particle files and the emitter references that emitter objects store by id.
class CPlaceGlimFileList {
public:
    struct SEmitterEntry {
        Engine::CString emitterName;
        CPlaceGlimFile* pFile = nullptr;
        bool bUsed = false;
    };

    CPlaceGlimFileList() = default;
    virtual ~CPlaceGlimFileList() = default;
    CPlaceGlimFileList(const CPlaceGlimFileList&) = delete;
    CPlaceGlimFileList& operator=(const CPlaceGlimFileList&) = delete;

    // A file of the name for the list: the base makes a placeholder that lists no emitters.
    virtual Engine::CRefPtr<CPlaceGlimFile> CreateFile(const Engine::CString& name);
    // The file of the name, ignoring case (an empty name matches only an empty name), or null.
    CPlaceGlimFile* FindFile(const Engine::CString& name) const;
    void AddFile(const Engine::CRefPtr<CPlaceGlimFile>& pFile) { m_files.push_back(pFile); }
    int32_t GetFileCount() const { return static_cast<int32_t>(m_files.size()); }
    CPlaceGlimFile* GetFile(int32_t nIndex) const { return m_files[static_cast<size_t>(nIndex)].Get(); }

    // Emitter references by id.
    std::map<uint32_t, SEmitterEntry>& GetReferences() { return m_references; }
    CPlaceDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CPlaceDocument* pDocument) { m_pDocument = pDocument; }

protected:
    std::vector<Engine::CRefPtr<CPlaceGlimFile>> m_files;

private:
    std::map<uint32_t, SEmitterEntry> m_references;
    CPlaceDocument* m_pDocument = nullptr;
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
    // Sets every deferred parent (a link that closes a loop throws the loop message) and empties the list.
    void ResolveDeferredParents();
    // Resolves the objects' links, then empties the layer id map and, when asked, the object id map.
    void FinishLoad(bool bClearObjectIds);
    // The id a writer stores for an object, layer or emitter runtime: a non-zero serial of this document.
    uint32_t IdOf(const void* pThing) { return m_writeIds.IdOf(pThing); }

    // The camera the place is viewed through, or null.
    CPlaceCameraObject* GetActiveCamera() const { return m_pActiveCamera; }
    void SetActiveCamera(CPlaceCameraObject* pCamera) { m_pActiveCamera = pCamera; }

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

    CPlaceSpriteFileList* m_pSpriteFiles;
    std::vector<CPlaceLayer*> m_layers;
    CPlacePropertyRegistry m_registry;
    CPlaceCustomProperties m_properties;
    IPlaceObjectFactory* m_pFactory;
    CPlaceGlimFileList* m_pGlimFiles;
    CPlaceCameraObject* m_pActiveCamera = nullptr;
    SIdMap<CPlaceObject> m_objectIds;
    SIdMap<CPlaceLayer> m_layerIds;
    std::vector<std::pair<CPlaceObject*, uint32_t>> m_deferredParents;
    CPlaceIdMap m_writeIds;
    void* m_pRuntime;
};

// The index of the layer in the document's list, -1 when absent.
int32_t IndexOfPointer(const CPlaceDocument& document, const CPlaceLayer* pLayer);

// Stable merge sort of (id, pointer) pairs by id.
template <class T>
void SortIdPairs(std::vector<std::pair<uint32_t, T*>>& pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace PlaceSDK
