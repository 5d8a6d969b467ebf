/*
 * Stores a logic graph's layers in an archive and rebuilds them, accepting older file versions on
 * reading and producing the current layout on writing. A layer record holds its blocks with their
 * links first and the connectors afterwards, because a connector names its target by the block's
 * position in the layer, which may come later. Blocks that appear several times share one master;
 * lists with the same number across these appearances form a group, and connectors are stored per
 * group. New objects are obtained from the document while reading, and the lists keep their
 * vectors in its arena. Each read sequence must mirror its write sequence exactly.
 */
#include "sdk/logic/LogicObjects.h"

#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicException.h"
#include "sdk/logic/LogicGraph.h"

#include <algorithm>
#include <unordered_map>

namespace LogicSDK {
namespace {

// Stored sizes of the smallest records, which bound the counts a file may announce: an empty property chunk is a
// header and a count; a string is at least its length byte.
constexpr int kEmptyPropertiesBytes = 12 + 4;
// Name length byte, four rectangle floats and the packed colour: 21 bytes.
constexpr int kMinAnnotationBytes = 1 + 4 * 4 + 4;
// Class id, empty name, position, three flag words with the integer value, and an empty property
// set: 45 bytes. Colour, selection and link count are left out because older versions lack them;
// counting them would refuse valid old files.
constexpr int kMinBlockEntryBytes = 4 + 1 + 2 * 4 + 4 * 4 + kEmptyPropertiesBytes;
// Position, spare word, two flag words and the integer value: 24 bytes. The selection word is not
// counted, so this stays a lower bound.
constexpr int kMinLinkBytes = 2 * 4 + 4 * 4;
// Target block, target list, kind, value and the two pins make six words. Link indices, colour and
// flags exist only in later versions, and kind 0 stores no parameters, so none of them may be
// counted.
constexpr int kMinConnectorBytes = 6 * 4 + kEmptyPropertiesBytes;

// Consumes a whole word but keeps only its lowest bit, so a stored 2 reads as clear.
uint32_t ReadBit(CArchive& ar)
{
    return ar.ReadUInt32() & 1u;
}

[[noreturn]] void ThrowBadReference()
{
    throw CLogicException("Invalid logic connector reference");
}

template <class T>
bool Is(const CLogicBlock& block)
{
    return Engine::DynamicCast<const T>(&block) != nullptr;
}

}  // namespace

// ---- annotations

void CLogicAnnotation::Serialize(CArchive& ar)
{
    if (ar.IsWriting()) {
        ar.WriteString(m_sName);
        ar.WriteQuad32(m_afRect[0], m_afRect[1], m_afRect[2], m_afRect[3]);
        ar.WriteUInt32(Engine::CColor::Pack(m_color));
    } else {
        ar.ReadString(m_sName);
        ar.ReadQuad32(m_afRect[0], m_afRect[1], m_afRect[2], m_afRect[3]);
        m_color = Engine::CColor::Unpack(ar.ReadUInt32());
    }
}

// ---- layers

CLogicLayer::CLogicLayer(CLogicDocument& document) : m_properties(document.GetRegistry()), m_pDocument(&document) {}

// The blocks in the layer are masters only, so each property set is visited once. Connectors that
// leave a link are still reached, since the walk covers the outputs of the whole group; inputs are
// not walked, as each connector would then turn up twice.
void CLogicLayer::Accept(ILogicPropertyVisitor& visitor)
{
    visitor.Visit(m_properties);
    for (CLogicBlock* pBlock : m_blocks)
        pBlock->Accept(visitor);
    for (CLogicBlock* pBlock : m_blocks) {
        for (int32_t i = 0; i < pBlock->GetListCount(); ++i) {
            CLogicGroupWalk walk(pBlock->GetList(i), true);
            while (walk.Next())
                walk.GetCurrent()->Accept(visitor);
        }
    }
}

void CLogicLayer::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (ar.IsWriting())
        Write(ar);
    else
        Read(ar, nVersion);
}

// Works in two passes: all blocks with their links, then the connector lists of all blocks in the
// same order. Read depends on this split to resolve references to blocks further on.
void CLogicLayer::Write(CArchive& ar)
{
    m_properties.Serialize(ar);
    ar.WriteUInt32(m_bFlag ? 1u : 0u);
    ar.WriteString(m_sName);
    ar.WriteUInt32(static_cast<uint32_t>(m_annotations.size()));
    for (CLogicAnnotation* pAnnotation : m_annotations)
        pAnnotation->Serialize(ar);

    ar.WriteUInt32(static_cast<uint32_t>(m_blocks.size()));
    std::unordered_map<const CLogicBlock*, uint32_t> ordinals;
    for (CLogicBlock* pBlock : m_blocks) {
        // The ordinal is the block's index in m_blocks, starting at 0, which is the number Read
        // uses to look the target up again.
        ordinals.emplace(pBlock, static_cast<uint32_t>(ordinals.size()));
        ar.WriteInt32(GetBlockClassId(pBlock));
        pBlock->Serialize(ar, CLogicDocument::kVersion);
        ar.WriteUInt32(static_cast<uint32_t>(pBlock->GetLinkCount()));
        for (int32_t i = 0; i < pBlock->GetLinkCount(); ++i)
            pBlock->GetLink(i)->Serialize(ar, CLogicDocument::kVersion);
    }

    for (CLogicBlock* pBlock : m_blocks) {
        for (int32_t i = 0; i < pBlock->GetListCount(); ++i) {
            CLogicConnectorList* pList = pBlock->GetList(i);
            pList->Serialize(ar, CLogicDocument::kVersion);
            // The count covers the outputs of the master and all its links, so the links' lists
            // get no section of their own. Each record tells by its source link which appearance
            // the connector leaves.
            const int32_t nCount = GetGroupSize(pList, true);
            ar.WriteUInt32(static_cast<uint32_t>(nCount));
            for (int32_t j = 0; j < nCount; ++j) {
                int32_t nSourceLink = -1;
                int32_t nIndexInList = 0;
                CLogicConnector* pConnector = GetGroupConnector(pList, j, nSourceLink, nIndexInList);
                CLogicConnectorList* pTargetList = pConnector->m_pTarget;
                CLogicBlock* pTarget = pTargetList->GetBlock();
                CLogicBlock* pTargetMaster = pTarget->GetMaster();
                const auto it = ordinals.find(pTargetMaster);
                // A target outside this layer has no ordinal the record could name.
                if (it == ordinals.end())
                    throw CLogicException("Connector target is not on layer '%s'", m_sName.CStr());
                // -1 stands for the master itself; otherwise this is the position among the
                // master's links, which Read restores in the same order.
                int32_t nTargetLink = -1;
                if (pTarget->IsLink()) {
                    const auto& links = pTargetMaster->m_links;
                    nTargetLink = static_cast<int32_t>(std::find(links.begin(), links.end(), pTarget) - links.begin());
                }
                ar.WriteInt32(nSourceLink);
                ar.WriteUInt32(it->second);
                ar.WriteInt32(nTargetLink);
                ar.WriteInt32(pTargetList->GetIndex());
                // Kind and value are written here and not by the connector, because Read needs
                // them to create the connector before it can let it read the rest.
                ar.WriteInt32(pConnector->m_nKind);
                ar.WriteInt32(pConnector->m_nValue);
                pConnector->Serialize(ar, CLogicDocument::kVersion, true);
            }
        }
    }
}

void CLogicLayer::Read(CArchive& ar, uint32_t nVersion)
{
    m_properties.Serialize(ar);
    m_bFlag = ReadBit(ar) != 0;
    ar.ReadString(m_sName);
    // Older files have no annotation count at all, so not even a zero may be read for them.
    if (nVersion >= 0x9000) {
        const int32_t nAnnotations = ar.ReadCount(kMinAnnotationBytes);
        m_annotations.reserve(static_cast<std::size_t>(nAnnotations));
        for (int32_t i = 0; i < nAnnotations; ++i)
            m_pDocument->CreateAnnotation(this)->Serialize(ar);
    }

    const int32_t nBlocks = ar.ReadCount(kMinBlockEntryBytes);
    m_blocks.reserve(static_cast<std::size_t>(nBlocks));
    for (int32_t i = 0; i < nBlocks; ++i) {
        const int32_t nClassId = ar.ReadInt32();
        // Files from 0x3000 up to and including 0x8000 carry one more word after the class id. Its
        // value is dropped, but it must be consumed to keep the following fields aligned.
        if (nVersion >= 0x3000 && nVersion <= 0x8000)
            ar.ReadUInt32();
        CLogicBlock* pBlock = CreateBlockByClassId(*m_pDocument, nClassId);
        if (pBlock == nullptr)
            throw CLogicException("Invalid logic block class id %d", nClassId);
        // Until InsertBlock below, the block is in no layer, so a failure while reading its record
        // has to delete it here before the exception goes on.
        try {
            pBlock->Serialize(ar, nVersion);
        } catch (...) {
            m_pDocument->DeleteBlock(pBlock);
            throw;
        }
        // Blocks must keep their file order in m_blocks, because connector records refer to them
        // by index.
        m_pDocument->InsertBlock(this, pBlock, -1);
        if (nVersion >= 0x8000) {
            const int32_t nLinks = ar.ReadCount(kMinLinkBytes);
            pBlock->m_links.reserve(static_cast<std::size_t>(nLinks));
            for (int32_t j = 0; j < nLinks; ++j)
                m_pDocument->CreateBlockLink(pBlock)->Serialize(ar, nVersion);
        }
    }

    // Starts only when all blocks and links exist, so a connector may point forward as well as
    // back.
    for (int32_t nBlock = 0; nBlock < GetBlockCount(); ++nBlock) {
        CLogicBlock& block = *GetBlock(nBlock);
        int32_t nLists = block.GetListCount();
        // Older files store one list fewer for these classes. An object block has four lists, so a
        // file before 0x5000 supplies lists 0 to 2; a message block has two, so one before 0x6000
        // supplies list 0 only.
        if ((nVersion < 0x5000 && Is<CLogicObjectBlock>(block)) || (nVersion < 0x6000 && Is<CLogicMessageBlock>(block)))
            --nLists;
        for (int32_t i = 0; i < nLists; ++i) {
            // These lists have no bytes in such files: a location block has just list 0 before
            // 0x2000, and an action block lists 0 to 2 before 0xC000. They are skipped without
            // reading and stay empty.
            if ((nVersion < 0x2000 && i > 0 && Is<CLogicLocationBlock>(block)) ||
                (nVersion < 0xC000 && i > 2 && Is<CLogicActionBlock>(block)))
                continue;
            ReadConnectors(ar, nVersion, block, i);
        }
    }
}

// Reads the section of one group: the list's prefix, the connector count, then the records. Every
// index from the file is checked before use, and a bad one throws.
void CLogicLayer::ReadConnectors(CArchive& ar, uint32_t nVersion, CLogicBlock& block, int32_t nList)
{
    CLogicConnectorList* pList = block.GetList(nList);
    pList->Serialize(ar, nVersion);
    const int32_t nCount = ar.ReadCount(kMinConnectorBytes);
    // Without links every record that follows leaves this very list, and each record takes room in the file.
    if (block.GetLinkCount() == 0)
        pList->m_outputs.reserve(static_cast<std::size_t>(nCount));
    for (int32_t j = 0; j < nCount; ++j) {
        CLogicConnectorList* pSource = pList;
        if (nVersion >= 0x8000) {
            const int32_t nSourceLink = ar.ReadInt32();
            // -1 keeps the master's list as the source; any other number selects the list of the
            // same number on that link.
            if (nSourceLink != -1) {
                if (nSourceLink < 0 || nSourceLink >= block.GetLinkCount())
                    ThrowBadReference();
                pSource = block.GetLink(nSourceLink)->GetList(nList);
            }
        }
        const uint32_t nTargetBlock = ar.ReadUInt32();
        const int32_t nTargetLink = nVersion >= 0x8000 ? ar.ReadInt32() : -1;
        const int32_t nTargetList = ar.ReadInt32();
        const int32_t nKind = ar.ReadInt32();
        const int32_t nValue = ar.ReadInt32();

        // The index is unsigned, so a stored -1 becomes a huge number and is refused by this one
        // comparison.
        if (nTargetBlock >= m_blocks.size())
            ThrowBadReference();
        CLogicBlock* pTarget = m_blocks[nTargetBlock];
        if (nTargetLink != -1) {
            if (nTargetLink < 0 || nTargetLink >= pTarget->GetLinkCount())
                ThrowBadReference();
            pTarget = pTarget->GetLink(nTargetLink);
        }
        // GetList gives null for a number outside the target's lists, negative ones included, so
        // this check also covers the range.
        CLogicConnectorList* pTargetList = pTarget->GetList(nTargetList);
        if (pTargetList == nullptr)
            ThrowBadReference();
        // The kind has to be given at creation, since the connector reads its parameters through a
        // record whose layout depends on it.
        m_pDocument->CreateConnector(pSource, pTargetList, nKind, nValue)->Serialize(ar, nVersion, true);
    }
}

// ---- connector lists

void CLogicConnectorList::Bind(CLogicBlock* pBlock)
{
    // A list is default-constructed without a block or arena, so it must be bound before GetIndex
    // is called or connectors are added. Binding replaces both vectors with empty ones.
    m_pBlock = pBlock;
    const CArenaAllocator<CLogicConnector*> allocator(&pBlock->GetDocument().GetArena());
    m_inputs = CArenaVector<CLogicConnector*>(allocator);
    m_outputs = CArenaVector<CLogicConnector*>(allocator);
}

// Handles only what precedes the connectors; their own count and records are handled by the layer.
// Files after 0x8000 and before 0xA000 have nothing here.
void CLogicConnectorList::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (ar.IsWriting()) {
        ar.WriteUInt32(static_cast<uint32_t>(GetGroupSize(this, false)));
        ar.WriteUInt32(static_cast<uint32_t>(GetGroupSize(this, true)));
        return;
    }
    if (nVersion >= 0xA000) {
        // The group's counts take no room of their own, so every list of a file could claim the whole rest of it:
        // reserving from them would ask for memory in the square of the file's size, never given back by the arena.
        // The vectors grow as the connectors are read instead.
        ar.ReadUInt32();
        ar.ReadUInt32();
    } else if (nVersion <= 0x8000) {
        // Old files put an empty property set before the connectors. A set with entries is
        // refused, because nothing here would consume them.
        if (ar.ReadChunkHeader().id != PlaceSDK::CPlaceCustomProperties::kChunkId)
            throw CLogicException("Custom properties chunk expected");
        if (ar.ReadUInt32() != 0)
            throw CLogicException("Invalid number of custom properties");
    }
}

int32_t CLogicConnectorList::GetIndex() const
{
    return m_pBlock->IndexOfList(this);
}

// List 2 of a master and list 2 of any of its links belong together; lists 1 and 2 of the same
// block do not.
bool CLogicConnectorList::IsSameGroup(const CLogicConnectorList& other) const
{
    return this == &other ||
           (m_pBlock->GetMaster() == other.m_pBlock->GetMaster() && GetIndex() == other.GetIndex());
}

// ---- blocks

CLogicBlock::CLogicBlock(CLogicDocument& document, CLogicBlock* pMaster)
    : m_properties(document.GetRegistry()),
      m_pDocument(&document),
      m_links(CArenaAllocator<CLogicBlock*>(&document.GetArena())),
      m_pMaster(pMaster != nullptr ? pMaster : this)
{
}

// Keeps only a pointer to the array, so the derived class must keep it alive and unmoved for the
// block's lifetime.
void CLogicBlock::SetLists(CLogicConnectorList* pLists, int32_t nCount)
{
    m_pLists = pLists;
    m_nListCount = nCount;
    for (int32_t i = 0; i < nCount; ++i)
        pLists[i].Bind(this);
}

void CLogicBlock::SetFlag(int nBit, bool bSet)
{
    const auto nMask = static_cast<uint8_t>(1u << nBit);
    m_nFlags = static_cast<uint8_t>(bSet ? (m_nFlags | nMask) : (m_nFlags & ~nMask));
}

void CLogicBlock::Accept(ILogicPropertyVisitor& visitor)
{
    visitor.Visit(m_properties);
}

// Flag bits 5 to 7 of the target survive: flags 0xE0 receiving 0x05 become 0xE5. Layer, master,
// links and connectors are not copied.
void CLogicBlock::CopyTo(CLogicBlock& other) const
{
    other.m_sName = m_sName;
    other.m_nFlags = static_cast<uint8_t>((other.m_nFlags & ~kFlagsUsed) | (m_nFlags & kFlagsUsed));
    other.m_position = m_position;
    other.m_nValue = m_nValue;
    other.m_color = m_color;
    other.m_properties.AssignFrom(m_properties);
}

bool CLogicBlock::IsSelected() const
{
    return m_pDocument->m_view.IsSelected(this);
}

// The version test comes first so that older files, which have no such word, lose no bytes to it.
// A clear bit leaves the current selection as it is.
void CLogicBlock::ReadSelected(CArchive& ar, uint32_t nVersion)
{
    if (nVersion >= 0x4001 && ReadBit(ar) != 0)
        m_pDocument->m_view.Select(this);
}

void CLogicBlock::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (ar.IsWriting()) {
        ar.WriteString(m_sName);
        ar.WriteVector2(m_position.x, m_position.y);
        // Packs flag bits 0, 4 and 3 into bits 0, 1 and 2; bits 1 and 2 follow in words of their
        // own. Flags 0x11, for example, are stored as 3, and reading 3 sets bits 0 and 4 again.
        ar.WriteUInt32((m_nFlags & 0x01u) | ((m_nFlags >> 3) & 0x02u) | ((m_nFlags >> 1) & 0x04u));
        ar.WriteUInt32((m_nFlags >> 1) & 1u);
        ar.WriteUInt32((m_nFlags >> 2) & 1u);
        ar.WriteInt32(m_nValue);
        m_properties.Serialize(ar);
        ar.WriteUInt32(Engine::CColor::Pack(m_color));
        ar.WriteUInt32(IsSelected() ? 1u : 0u);
        return;
    }
    ar.ReadString(m_sName);
    ar.ReadPair32(m_position.x, m_position.y);
    const uint32_t nPacked = ar.ReadUInt32();
    SetFlag(0, (nPacked & 0x01u) != 0);
    SetFlag(4, (nPacked & 0x02u) != 0);
    SetFlag(3, (nPacked & 0x04u) != 0);
    SetFlag(1, ReadBit(ar) != 0);
    SetFlag(2, ReadBit(ar) != 0);
    m_nValue = ar.ReadInt32();
    m_properties.Serialize(ar);
    // Blocks of older files keep the white colour they were constructed with.
    if (nVersion >= 0x7000)
        m_color = Engine::CColor::Unpack(ar.ReadUInt32());
    ReadSelected(ar, nVersion);
}

CLogicConnectorList* CLogicBlock::GetList(int32_t nIndex)
{
    return nIndex >= 0 && nIndex < m_nListCount ? &m_pLists[nIndex] : nullptr;
}

// Climbs until a block is its own master, which is how a master is marked; the link's own m_pLayer
// is not consulted.
CLogicLayer* CLogicBlock::GetMasterLayer() const
{
    const CLogicBlock* pBlock = this;
    while (pBlock->m_pMaster != pBlock)
        pBlock = pBlock->m_pMaster;
    return pBlock->m_pLayer;
}

int32_t CLogicBlock::IndexOfList(const CLogicConnectorList* pList) const
{
    for (int32_t i = 0; i < m_nListCount; ++i) {
        if (&m_pLists[i] == pList)
            return i;
    }
    return -1;
}

// ---- links

CLogicBlockLink::CLogicBlockLink(CLogicBlock& master) : CLogicBlock(master.GetDocument(), &master)
{
    const int32_t nCount = master.GetListCount();
    Engine::CBlockList& arena = master.GetDocument().GetArena();
    // The arena returns raw memory, so each list is constructed in place. This must happen before
    // SetLists, which assigns to the lists' vectors.
    auto* pLists = static_cast<CLogicConnectorList*>(arena.Allocate(sizeof(CLogicConnectorList) * nCount));
    for (int32_t i = 0; i < nCount; ++i)
        new (&pLists[i]) CLogicConnectorList();
    SetLists(pLists, nCount);
}

// The lists were constructed in place, so they are destroyed by hand, and before their memory goes
// back to the arena.
CLogicBlockLink::~CLogicBlockLink()
{
    for (int32_t i = 0; i < m_nListCount; ++i)
        m_pLists[i].~CLogicConnectorList();
    m_pDocument->GetArena().Free(m_pLists);
}

void CLogicBlockLink::Accept(ILogicPropertyVisitor& visitor)
{
    m_pMaster->Accept(visitor);
}

void CLogicBlockLink::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (ar.IsWriting()) {
        ar.WriteVector2(m_position.x, m_position.y);
        // Takes the place of the packed flags in a master's record; the reader ignores it, as
        // those bits belong to the master.
        ar.WriteUInt32(0);
        ar.WriteUInt32((m_nFlags >> 1) & 1u);
        ar.WriteUInt32((m_nFlags >> 2) & 1u);
        ar.WriteInt32(m_nValue);
        ar.WriteUInt32(IsSelected() ? 1u : 0u);
        return;
    }
    ar.ReadPair32(m_position.x, m_position.y);
    ar.ReadUInt32();
    SetFlag(1, ReadBit(ar) != 0);
    SetFlag(2, ReadBit(ar) != 0);
    m_nValue = ar.ReadInt32();
    // Links are read only from 0x8000 on, so the selection word is present in every link record.
    ReadSelected(ar, nVersion);
}

// ---- connector parameters

void CLogicConnectorParams::CopyTo(CLogicConnectorParams&) const {}

// Kind 0 has no fields and therefore adds no bytes to a connector record.
void CLogicConnectorParams::Serialize(CArchive&, uint32_t) {}

namespace {

// Initial floats of each kind.
constexpr float kInitialValues[CLogicConnectorParams::kKindCount][3] = {
    {}, {0.5f}, {20.0f}, {20.0f, 20.0f, 0.5f}, {20.0f, 20.0f, 20.0f}, {}, {20.0f, 20.0f}, {20.0f, 0.5f},
};

}  // namespace

// Takes the row of its kind: kind 3 starts with 20, 20 and 0.5. For kind 5 the loop does not run,
// and its single placeholder element stays 0.
template <int32_t nKind, int32_t nFloats>
CLogicConnectorParamsOf<nKind, nFloats>::CLogicConnectorParamsOf()
{
    for (int32_t i = 0; i < nFloats; ++i)
        m_afValues[i] = kInitialValues[nKind][i];
}

// The cast succeeds only for the very same kind. Kinds 1 and 2 both hold one float but are
// different types, so copying between them leaves the target unchanged.
template <int32_t nKind, int32_t nFloats>
void CLogicConnectorParamsOf<nKind, nFloats>::CopyTo(CLogicConnectorParams& other) const
{
    auto* pOther = Engine::DynamicCast<CLogicConnectorParamsOf>(&other);
    if (pOther != nullptr)
        *pOther = *this;
}

// The layout is the same in every file version: integer, flag byte, then the floats. Kind 5 writes
// no floats, although its array has one element.
template <int32_t nKind, int32_t nFloats>
void CLogicConnectorParamsOf<nKind, nFloats>::Serialize(CArchive& ar, uint32_t)
{
    if (ar.IsWriting()) {
        ar.WriteInt32(m_nValue);
        ar.WriteInt8(m_bFlag ? 1 : 0);
        for (int32_t i = 0; i < nFloats; ++i)
            ar.WriteFloat(m_afValues[i]);
        return;
    }
    m_nValue = ar.ReadInt32();
    m_bFlag = ar.ReadInt8() != 0;
    for (int32_t i = 0; i < nFloats; ++i)
        m_afValues[i] = ar.ReadFloat();
}

// The member templates are defined only in this source file, so other sources can link just the
// kinds instantiated here. A new kind also needs a row in kInitialValues and a larger kKindCount.
template class CLogicConnectorParamsOf<1, 1>;
template class CLogicConnectorParamsOf<2, 1>;
template class CLogicConnectorParamsOf<3, 3>;
template class CLogicConnectorParamsOf<4, 3>;
template class CLogicConnectorParamsOf<5, 0>;
template class CLogicConnectorParamsOf<6, 2>;
template class CLogicConnectorParamsOf<7, 2>;

// ---- connectors

CLogicConnector::CLogicConnector(CLogicDocument& document, int32_t nKind, CLogicConnectorParams* pParams,
                                 int32_t nValue, CLogicConnectorList* pSource, CLogicConnectorList* pTarget)
    : m_nKind(nKind),
      m_pParams(pParams),
      m_nValue(nValue),
      m_pSource(pSource),
      m_pTarget(pTarget),
      m_properties(document.GetRegistry())
{
}

void CLogicConnector::Accept(ILogicPropertyVisitor& visitor)
{
    visitor.Visit(m_properties);
}

// The record does not say whether it holds pins, so bPins must be the same for writing and
// reading. The target pin comes before the source pin.
void CLogicConnector::Serialize(CArchive& ar, uint32_t nVersion, bool bPins)
{
    if (ar.IsWriting()) {
        if (bPins) {
            ar.WriteInt32(m_nTargetPin);
            ar.WriteInt32(m_nSourcePin);
        }
        m_pParams->Serialize(ar, nVersion);
        ar.WriteUInt32(Engine::CColor::Pack(m_color));
        ar.WriteUInt32(m_nFlags & 0x03u);
        m_properties.Serialize(ar);
        return;
    }
    if (bPins) {
        m_nTargetPin = ar.ReadInt32();
        m_nSourcePin = ar.ReadInt32();
    }
    m_pParams->Serialize(ar, nVersion);
    if (nVersion >= 0x7000) {
        m_color = Engine::CColor::Unpack(ar.ReadUInt32());
        // Only the two lowest flag bits are stored; the others keep their current value. Flags
        // 0x80 with a stored 3 become 0x83.
        m_nFlags = static_cast<uint8_t>((m_nFlags & ~0x03u) | (ar.ReadUInt32() & 0x03u));
    }
    m_properties.Serialize(ar);
}

}  // namespace LogicSDK
