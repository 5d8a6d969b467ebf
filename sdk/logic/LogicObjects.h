#pragma once
// The objects of a logic graph: layers with their annotations, the eleven block classes and block links, connector
// lists and connectors with their parameter records. Every object belongs to one document, lives in its arena and is
// created and deleted only through it.

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/logic/LogicArena.h"
#include "sdk/place/PlaceCustomProperties.h"

#include <cstdint>
#include <vector>

namespace LogicSDK {

class CLogicDocument;
class CLogicLayer;
class CLogicBlock;
class CLogicConnector;

// Receives every custom property set of a graph once (see CLogicDocument::Accept).
class ILogicPropertyVisitor {
public:
    virtual void Visit(PlaceSDK::CPlaceCustomProperties& properties) = 0;

protected:
    ~ILogicPropertyVisitor() = default;
};

// The root of the graph's objects: each reports its reflection class node. Layers, annotations and connectors
// report this common node; blocks and the document their own.
class ILogicObject {
    QV_CLASS_TYPE_NODE(ILogicObject)
public:
    virtual ~ILogicObject() = default;
};

// A named, coloured rectangle on a layer.
class CLogicAnnotation : public ILogicObject {
public:
    explicit CLogicAnnotation(CLogicLayer* pLayer) : m_pLayer(pLayer) {}

    // Name, the four rectangle floats, colour.
    void Serialize(CArchive& ar);

    float m_afRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Engine::CString m_sName;
    CLogicLayer* m_pLayer;
    Engine::CColor m_color{66.0f / 255.0f, 235.0f / 255.0f, 255.0f / 255.0f, 208.0f / 255.0f};
};

class CLogicLayer : public ILogicObject {
public:
    explicit CLogicLayer(CLogicDocument& document);

    // The layer's own property set, then its blocks', then its connectors' (list by list, group by group).
    virtual void Accept(ILogicPropertyVisitor& visitor);
    // The layer record with its blocks, links, annotations and connector section; nVersion is the file's.
    virtual void Serialize(CArchive& ar, uint32_t nVersion);

    CLogicDocument& GetDocument() const { return *m_pDocument; }
    int32_t GetBlockCount() const { return static_cast<int32_t>(m_blocks.size()); }
    CLogicBlock* GetBlock(int32_t nIndex) const { return m_blocks[static_cast<std::size_t>(nIndex)]; }

    // Masters only, in file order.
    std::vector<CLogicBlock*> m_blocks;
    Engine::CString m_sName;
    PlaceSDK::CPlaceCustomProperties m_properties;
    CLogicDocument* m_pDocument;
    bool m_bFlag = true;
    std::vector<CLogicAnnotation*> m_annotations;

private:
    void Write(CArchive& ar);
    void Read(CArchive& ar, uint32_t nVersion);
    void ReadConnectors(CArchive& ar, uint32_t nVersion, CLogicBlock& block, int32_t nList);
};

// One numbered list of a block: the connectors that end at it and those that leave it.
class CLogicConnectorList {
public:
    CLogicConnectorList() = default;
    CLogicConnectorList(const CLogicConnectorList&) = delete;
    CLogicConnectorList& operator=(const CLogicConnectorList&) = delete;

    // Binds a new list to its block and gives its vectors the block's document arena.
    void Bind(CLogicBlock* pBlock);

    // Writing: the input and output counts of the list's whole group. Reading: those counts, passed over (from
    // 0xA000), the empty custom property chunk of old files (up to 0x8000), or nothing.
    void Serialize(CArchive& ar, uint32_t nVersion);

    CLogicBlock* GetBlock() const { return m_pBlock; }
    // The number of the list within its block.
    int32_t GetIndex() const;
    // The same list, or the list of the same number of another appearance of the same master.
    bool IsSameGroup(const CLogicConnectorList& other) const;

    CLogicBlock* m_pBlock = nullptr;
    CArenaVector<CLogicConnector*> m_inputs;
    CArenaVector<CLogicConnector*> m_outputs;
};

// A block of the graph; the base of the eleven block classes and of links.
class CLogicBlock : public ILogicObject {
    QV_CLASS_TYPE_NODE(CLogicBlock, ILogicObject)
public:
    // Flag bits that each appearance keeps on its own; the others belong to the master.
    static constexpr uint8_t kFlagsOfAppearance = 0x06;
    static constexpr uint8_t kFlagsUsed = 0x1F;

    // A link forwards to its master; a block visits its own property set.
    virtual void Accept(ILogicPropertyVisitor& visitor);
    ~CLogicBlock() override = default;
    // Name, flag bits 0 to 4, position, integer value, colour and property values.
    virtual void CopyTo(CLogicBlock& other) const;
    // The block record (of a master; a link writes its own).
    virtual void Serialize(CArchive& ar, uint32_t nVersion);
    // The list of that number, or null outside the block's lists.
    virtual CLogicConnectorList* GetList(int32_t nIndex);
    virtual int32_t GetListCount() const { return m_nListCount; }

    CLogicDocument& GetDocument() const { return *m_pDocument; }
    CLogicBlock* GetMaster() const { return m_pMaster; }
    bool IsLink() const { return m_pMaster != this; }
    // The layer of the block's master.
    CLogicLayer* GetMasterLayer() const;
    // The number of the list within the block, -1 when the list is not the block's.
    int32_t IndexOfList(const CLogicConnectorList* pList) const;
    int32_t GetLinkCount() const { return static_cast<int32_t>(m_links.size()); }
    CLogicBlock* GetLink(int32_t nIndex) const { return m_links[static_cast<std::size_t>(nIndex)]; }
    bool IsSelected() const;

    // The connectors of a list's group (the master's list of that number, then the same list of each link, in link
    // order), whichever appearance's list is given: their number, and the one at an index (null outside).
    static int32_t GetOutputConnectorCount(CLogicConnectorList* pList);
    static CLogicConnector* GetOutputConnector(CLogicConnectorList* pList, int32_t nIndex);
    static int32_t GetInputConnectorCount(CLogicConnectorList* pList);
    static CLogicConnector* GetInputConnector(CLogicConnectorList* pList, int32_t nIndex);
    // The connector's "ConnectorFlags"; 0 when it has none. The pickup bit marks a connector that takes the item up.
    static int32_t GetConnectorFlags(const CLogicConnector* pConnector);
    static constexpr int32_t kConnectorPickup = 0x10;

    PlaceSDK::CPlaceCustomProperties m_properties;
    CLogicDocument* m_pDocument;
    CLogicLayer* m_pLayer = nullptr;
    Engine::CString m_sName;
    Engine::Geometry::CVector2 m_position;
    uint8_t m_nFlags = 0x01;
    Engine::CColor m_color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_nValue = 0;
    CArenaVector<CLogicBlock*> m_links;
    CLogicBlock* m_pMaster;

protected:
    // The lists are the derived class's; pMaster is null for an ordinary block.
    CLogicBlock(CLogicDocument& document, CLogicBlock* pMaster);
    // Binds the derived class's lists to the block.
    void SetLists(CLogicConnectorList* pLists, int32_t nCount);
    void SetFlag(int nBit, bool bSet);
    void ReadSelected(CArchive& ar, uint32_t nVersion);

    CLogicConnectorList* m_pLists = nullptr;
    int32_t m_nListCount = 0;
};

// A block class with a fixed number of lists.
template <int32_t N>
class CLogicBlockWithLists : public CLogicBlock {
protected:
    explicit CLogicBlockWithLists(CLogicDocument& document) : CLogicBlock(document, nullptr) { SetLists(m_aLists, N); }

    CLogicConnectorList m_aLists[N];
};

#define QV_LOGIC_BLOCK_CLASS(Name, nLists)                                                \
    class Name final : public CLogicBlockWithLists<nLists> {                             \
        QV_CLASS_TYPE_NODE(Name, CLogicBlock)                                            \
    public:                                                                              \
        explicit Name(CLogicDocument& document) : CLogicBlockWithLists(document) {}       \
    };

QV_LOGIC_BLOCK_CLASS(CLogicObjectBlock, 4)
QV_LOGIC_BLOCK_CLASS(CLogicActionBlock, 4)
QV_LOGIC_BLOCK_CLASS(CLogicActionObjectBlock, 3)
QV_LOGIC_BLOCK_CLASS(CLogicSummatorBlock, 2)
QV_LOGIC_BLOCK_CLASS(CLogicLocationBlock, 2)
QV_LOGIC_BLOCK_CLASS(CLogicMessageBlock, 2)
QV_LOGIC_BLOCK_CLASS(CLogicCounterBlock, 3)
QV_LOGIC_BLOCK_CLASS(CLogicConditionBlock, 4)
QV_LOGIC_BLOCK_CLASS(CLogicInitBlock, 1)
QV_LOGIC_BLOCK_CLASS(CLogicTerminatorBlock, 1)
QV_LOGIC_BLOCK_CLASS(CLogicMemoryBlock, 3)

#undef QV_LOGIC_BLOCK_CLASS

// A further appearance of a block on its layer: own position, bits 1 and 2 and lists; everything else is the
// master's.
class CLogicBlockLink final : public CLogicBlock {
    QV_CLASS_TYPE_NODE(CLogicBlockLink, CLogicBlock)
public:
    // As many empty lists as the master has, in one arena allocation.
    explicit CLogicBlockLink(CLogicBlock& master);
    ~CLogicBlockLink() override;

    void Accept(ILogicPropertyVisitor& visitor) override;
    // The link record: position, a spare word, bits 1 and 2, integer value, selected.
    void Serialize(CArchive& ar, uint32_t nVersion) override;
};

// The parameters of a connector, chosen by its kind (0 to 7). Kind 0 has none.
class CLogicConnectorParams {
    QV_CLASS_TYPE_NODE(CLogicConnectorParams)
public:
    static constexpr int32_t kKindCount = 8;

    virtual ~CLogicConnectorParams() = default;
    // Copies every field into a record of the same kind.
    virtual void CopyTo(CLogicConnectorParams& other) const;
    virtual void Serialize(CArchive& ar, uint32_t nVersion);

    virtual int32_t GetKind() const { return 0; }
};

// Kinds 1 to 7: an integer, a flag and nFloats floats.
template <int32_t nKind, int32_t nFloats>
class CLogicConnectorParamsOf final : public CLogicConnectorParams {
    QV_CLASS_TYPE_NODE(CLogicConnectorParamsOf, CLogicConnectorParams)
public:
    CLogicConnectorParamsOf();

    void CopyTo(CLogicConnectorParams& other) const override;
    void Serialize(CArchive& ar, uint32_t nVersion) override;
    int32_t GetKind() const override { return nKind; }

    int32_t m_nValue = 0;
    bool m_bFlag = false;
    float m_afValues[nFloats > 0 ? nFloats : 1] = {};
};

using CLogicConnectorParams1 = CLogicConnectorParamsOf<1, 1>;
using CLogicConnectorParams2 = CLogicConnectorParamsOf<2, 1>;
using CLogicConnectorParams3 = CLogicConnectorParamsOf<3, 3>;
using CLogicConnectorParams4 = CLogicConnectorParamsOf<4, 3>;
using CLogicConnectorParams5 = CLogicConnectorParamsOf<5, 0>;
using CLogicConnectorParams6 = CLogicConnectorParamsOf<6, 2>;
using CLogicConnectorParams7 = CLogicConnectorParamsOf<7, 2>;

// A directed edge from a list of one block to a list of another on the same layer.
class CLogicConnector : public ILogicObject {
public:
    CLogicConnector(CLogicDocument& document, int32_t nKind, CLogicConnectorParams* pParams, int32_t nValue,
                    CLogicConnectorList* pSource, CLogicConnectorList* pTarget);

    virtual void Accept(ILogicPropertyVisitor& visitor);
    // Target pin and source pin (when bPins), parameters, colour and flags (from 0x7000), custom properties.
    virtual void Serialize(CArchive& ar, uint32_t nVersion, bool bPins);

    int32_t m_nKind;
    CLogicConnectorParams* m_pParams;
    int32_t m_nValue;
    CLogicConnectorList* m_pSource;
    CLogicConnectorList* m_pTarget;
    int32_t m_nSourcePin = -1;
    int32_t m_nTargetPin = -1;
    PlaceSDK::CPlaceCustomProperties m_properties;
    Engine::CColor m_color{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t m_nFlags = 0;
};

}  // namespace LogicSDK
