#pragma once
// A logic graph held in memory and its ".logic" file: the layers with their blocks, links, connectors and
// annotations, the controller that gives the graph its editing rules, the property registry that types every custom
// property of the graph, the document's own settings, a string list and the view state of an editing view. Every
// graph object is carved from the document's arena, which is freed as a whole with the document.

#include "engine/core/Archive.h"
#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlacePropertyRegistry.h"

#include <cstdint>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace LogicSDK {

class CLogicBaseController;

class CLogicViewState {
public:
    explicit CLogicViewState(CLogicDocument& document) : m_pDocument(&document) {}

    // Zoom, scroll position and, from 0x4001, the current layer's index (-1 for none). Reading leaves the index
    // in m_nPendingLayer until the layers it names are read.
    void Serialize(CArchive& ar, uint32_t nVersion);
    // Makes the layer of the pending index current; an index outside the layer list gives no current layer.
    void ResolvePendingLayer();

    bool IsSelected(const CLogicBlock* pBlock) const;
    // Adds a block once.
    void Select(CLogicBlock* pBlock);
    void Deselect(const CLogicBlock* pBlock);

    float m_fZoom = 1.0f;
    Engine::Geometry::CVector2 m_scroll;
    CLogicLayer* m_pCurrentLayer = nullptr;
    std::vector<CLogicBlock*> m_selection;
    CLogicDocument* m_pDocument;
    int32_t m_nPendingLayer = -1;
};

class CLogicDocument : public ILogicObject {
    QV_CLASS_TYPE_NODE(CLogicDocument, ILogicObject)
public:
    static constexpr uint32_t kFileId = 0x43474F4C;
    static constexpr uint32_t kVersion = 0xC000;
    static constexpr std::size_t kArenaBlockSize = 0x7FFC;

    // Empty, with a null controller.
    CLogicDocument();
    ~CLogicDocument() override;
    CLogicDocument(const CLogicDocument&) = delete;
    CLogicDocument& operator=(const CLogicDocument&) = delete;

    // The document's settings, then every layer's property sets.
    virtual void Accept(ILogicPropertyVisitor& visitor);
    // Writes the whole file, or reads one in place of the document's content. A failed read keeps what was read.
    virtual void Serialize(CArchive& ar);
    // A new empty layer, in no layer list yet.
    virtual CLogicLayer* CreateLayer();
    virtual CLogicAnnotation* CreateAnnotation(CLogicLayer* pLayer);
    virtual void DeleteAnnotation(CLogicAnnotation* pAnnotation);
    virtual void DeleteLayer(CLogicLayer* pLayer);
    // Inserts before nIndex (a negative index appends) and sets the block's layer.
    virtual void InsertBlock(CLogicLayer* pLayer, CLogicBlock* pBlock, int32_t nIndex);
    // Takes the block out of the layer; it stays alive.
    virtual void RemoveBlockAt(CLogicLayer* pLayer, int32_t nIndex);
    // CLogicException "Invalid logic connector kind %d" for a kind outside 0 to 7.
    virtual CLogicConnector* CreateConnector(CLogicConnectorList* pSource, CLogicConnectorList* pTarget,
                                             int32_t nKind, int32_t nValue);
    virtual void DeleteConnector(CLogicConnector* pConnector);
    virtual CLogicBlock* CreateActionBlock();
    virtual CLogicBlock* CreateActionObjectBlock();
    virtual CLogicBlock* CreateSummatorBlock();
    virtual CLogicBlock* CreateObjectBlock();
    virtual CLogicBlock* CreateLocationBlock();
    virtual CLogicBlock* CreateMessageBlock();
    virtual CLogicBlock* CreateCounterBlock();
    virtual CLogicBlock* CreateConditionBlock();
    virtual CLogicBlock* CreateInitBlock();
    virtual CLogicBlock* CreateTerminatorBlock();
    virtual CLogicBlock* CreateMemoryBlock();
    virtual CLogicBlock* CreateBlockLink(CLogicBlock* pBlock);
    // A link goes alone; a master leaves its layer and takes its links and every connector of its groups with it.
    virtual void DeleteBlock(CLogicBlock* pBlock);
    // Hooks of the graph checks; the plain document records nothing.
    virtual void ReportBlockMessage(CLogicBlock* pBlock, const Engine::CString& text);
    virtual void ReportConnectorMessage(CLogicConnector* pConnector, const Engine::CString& text);
    virtual void ClearConnectorMessage(CLogicConnector* pConnector);
    virtual void ClearBlockMessage(CLogicBlock* pBlock);

    // Deletes every layer, the last first; controller, registry, settings, string list, zoom and scroll stay.
    void Clear();

    // Replaces the controller by a new instance of the named class bound to the document. CLogicException
    // "Invalid logic controller class '%s'", with the old controller kept, when the class is unknown, is
    // not a controller, is abstract or has no "pDoc" constructor.
    void SetControllerByName(const Engine::CString& className);
    CLogicBaseController& GetController() const { return *m_pController; }

    int32_t GetLayerCount() const { return static_cast<int32_t>(m_layers.size()); }
    CLogicLayer* GetLayer(int32_t nIndex) const { return m_layers[static_cast<std::size_t>(nIndex)]; }
    int32_t IndexOfLayer(const CLogicLayer* pLayer) const;

    PlaceSDK::CPlacePropertyRegistry& GetRegistry() { return m_registry; }
    Engine::CBlockList& GetArena() { return m_arena; }
    const Engine::CBlockList& GetArena() const { return m_arena; }

    // Constructs an object in the arena; the allocation is given back when the constructor throws.
    template <class T, class... TArgs>
    T* New(TArgs&&... args)
    {
        void* pMemory = m_arena.Allocate(sizeof(T));
        try {
            return new (pMemory) T(std::forward<TArgs>(args)...);
        } catch (...) {
            m_arena.Free(pMemory);
            throw;
        }
    }
    // Destroys an object made by New.
    template <class T>
    void Destroy(T* pObject)
    {
        pObject->~T();
        m_arena.Free(pObject);
    }

    std::vector<Engine::CString> m_strings;
    CLogicBaseController* m_pController = nullptr;
    std::vector<CLogicLayer*> m_layers;
    PlaceSDK::CPlacePropertyRegistry m_registry;
    PlaceSDK::CPlaceCustomProperties m_settings;
    CLogicViewState m_view;

private:
    // A block of the class, or a link when given its master, counted among the document's blocks.
    template <class T, class... TArgs>
    T* CreateBlock(TArgs&&... args);
    void Write(CArchive& ar);
    void Read(CArchive& ar);
    // Deletes every connector of the block's lists and takes the block out of the selection and its master's links.
    void DestroyBlock(CLogicBlock* pBlock);

    Engine::CBlockList m_arena;
    // Every block alive, in a layer or not (links included): the arena runs no destructors, so the document must.
    std::unordered_set<CLogicBlock*> m_liveBlocks;
};

}  // namespace LogicSDK
