/*
 * Owns a logic graph and handles its loading, saving, editing and destruction. Layers,
 * annotations, blocks and connectors are made with New and released with Destroy, while plain
 * pointers join them: layers to blocks, masters to links, lists to connectors, and the view to its
 * selection and current layer. Each delete method therefore detaches an object from those that
 * point to it before destroying it. Blocks are also kept in m_liveBlocks from creation on, so the
 * destructor finds even those that are in no layer.
 */
#include "sdk/logic/LogicDocument.h"

#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"
#include "sdk/logic/LogicController.h"
#include "sdk/logic/LogicException.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace LogicSDK {
namespace {

// A class name read from a damaged file may hold any bytes: those that are not printable are shown as "\xNN".
std::string PrintableName(const Engine::CString& name)
{
    std::string text;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        // Without the unsigned cast a byte such as 0xE9 could be negative and print as FFFFFFE9;
        // with it the text is "\xE9", four characters that fit the buffer.
        const auto c = static_cast<unsigned char>(name.CStr()[i]);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

// A layer record is at least an empty property chunk, its flag, an empty name and a block count.
constexpr int kMinLayerBytes = 12 + 4 + 4 + 1 + 4;

// An item that is not in the vector is ignored. DeleteLayer relies on this for a layer that has
// not yet joined the document.
template <class T>
void EraseFirst(std::vector<T*>& items, const T* pItem)
{
    const auto it = std::find(items.begin(), items.end(), pItem);
    if (it != items.end())
        items.erase(it);
}

// Takes the connector out of the list's vector, or out of the same vector of another list of its group.
bool RemoveFromGroup(CLogicConnectorList* pList, CLogicConnector* pConnector, bool bOutputs)
{
    const auto remove = [pConnector, bOutputs](CLogicConnectorList* p) {
        auto& connectors = bOutputs ? p->m_outputs : p->m_inputs;
        const auto it = std::find(connectors.begin(), connectors.end(), pConnector);
        if (it == connectors.end())
            return false;
        connectors.erase(it);
        return true;
    };
    // The connector's own list is tried first, then the list of the same number in the master,
    // then in each link. DestroyBlock depends on this search: it deletes the connectors it finds
    // in a list until the list is empty, even when a connector names another list of the group.
    if (remove(pList))
        return true;
    CLogicBlock* pMaster = pList->GetBlock()->GetMaster();
    const int32_t nNumber = pList->GetIndex();
    if (remove(pMaster->GetList(nNumber)))
        return true;
    for (int32_t i = 0; i < pMaster->GetLinkCount(); ++i) {
        if (remove(pMaster->GetLink(i)->GetList(nNumber)))
            return true;
    }
    return false;
}

}  // namespace

// ---- view state

void CLogicViewState::Serialize(CArchive& ar, uint32_t nVersion)
{
    if (ar.IsWriting()) {
        ar.WriteFloat(m_fZoom);
        ar.WriteVector2(m_scroll.x, m_scroll.y);
        // Without a current layer this writes -1, which ResolvePendingLayer turns back into null.
        ar.WriteInt32(m_pDocument->IndexOfLayer(m_pCurrentLayer));
        return;
    }
    m_pCurrentLayer = nullptr;
    m_nPendingLayer = -1;
    m_fZoom = ar.ReadFloat();
    ar.ReadPair32(m_scroll.x, m_scroll.y);
    // Older files hold no layer index, so the view keeps no current layer and the pending index
    // stays -1.
    if (nVersion >= 0x4001) {
        m_nPendingLayer = ar.ReadInt32();
        ResolvePendingLayer();
    }
}

void CLogicViewState::ResolvePendingLayer()
{
    const int32_t nIndex = m_nPendingLayer;
    // An index outside the document's layers gives null: with two layers, 0 and 1 resolve, while 2
    // and -1 do not.
    m_pCurrentLayer = nIndex >= 0 && nIndex < m_pDocument->GetLayerCount() ? m_pDocument->GetLayer(nIndex) : nullptr;
}

bool CLogicViewState::IsSelected(const CLogicBlock* pBlock) const
{
    return std::find(m_selection.begin(), m_selection.end(), pBlock) != m_selection.end();
}

void CLogicViewState::Select(CLogicBlock* pBlock)
{
    // Keeps the selection free of duplicates, so that Deselect has to erase one entry at most.
    if (!IsSelected(pBlock))
        m_selection.push_back(pBlock);
}

void CLogicViewState::Deselect(const CLogicBlock* pBlock)
{
    EraseFirst(m_selection, pBlock);
}

// ---- document

CLogicDocument::CLogicDocument() : m_settings(m_registry), m_view(*this), m_arena(kArenaBlockSize)
{
    // Gives the document a controller from the start, since Write uses m_pController without a
    // null check.
    m_pController = new CLogicNullController(this);
}

CLogicDocument::~CLogicDocument()
{
    Clear();
    // Blocks made but never put in a layer, or taken out of one, hold properties and names on the heap.
    while (!m_liveBlocks.empty())
        DeleteBlock((*m_liveBlocks.begin())->GetMaster());
    delete m_pController;
    m_pController = nullptr;
    // Comes after the blocks, layers and annotations have been destroyed one by one, because their
    // destructors need the arena memory to be there still.
    m_arena.FreeAll();
    m_view.m_pCurrentLayer = nullptr;
    std::vector<CLogicBlock*>().swap(m_view.m_selection);
}

void CLogicDocument::Accept(ILogicPropertyVisitor& visitor)
{
    visitor.Visit(m_settings);
    for (CLogicLayer* pLayer : m_layers)
        pLayer->Accept(visitor);
}

int32_t CLogicDocument::IndexOfLayer(const CLogicLayer* pLayer) const
{
    const auto it = std::find(m_layers.begin(), m_layers.end(), pLayer);
    return pLayer != nullptr && it != m_layers.end() ? static_cast<int32_t>(it - m_layers.begin()) : -1;
}

void CLogicDocument::Serialize(CArchive& ar)
{
    if (ar.IsWriting())
        Write(ar);
    else
        Read(ar);
}

void CLogicDocument::Write(CArchive& ar)
{
    ar.WriteUInt32(kFileId);
    ar.WriteUInt32(kVersion);
    m_registry.Serialize(ar);
    m_settings.Serialize(ar);
    ar.WriteUInt32(static_cast<uint32_t>(m_layers.size()));
    // The class name is the key by which Read recreates the controller.
    ar.WriteString(Engine::Reflection::DescriptorOf(m_pController->GetType())->GetFullName());
    m_pController->Serialize(ar, kVersion);
    for (CLogicLayer* pLayer : m_layers)
        pLayer->Serialize(ar, kVersion);
    PlaceSDK::SerializeStringList(ar, m_strings);
    m_view.Serialize(ar, kVersion);
}

void CLogicDocument::Read(CArchive& ar)
{
    // The old content goes before the file ID is checked, so a rejected file leaves the document
    // without layers or settings.
    Clear();
    m_settings.RemoveAll();
    m_registry.RemoveAllSettings();

    if (ar.ReadUInt32() != kFileId)
        throw CLogicException("Invalid logic file ID");
    const uint32_t nVersion = ar.ReadUInt32();
    if (nVersion > kVersion)
        throw CLogicException("LogicSDK is outdated");
    // In these files the view comes before the layers, so its layer index cannot be resolved yet.
    // For version 0x4001 with index 1, the current layer stays null here, the index waits in
    // m_nPendingLayer, and the last step of Read finds layer 1.
    if (nVersion < 0x5000)
        m_view.Serialize(ar, nVersion);
    m_registry.Serialize(ar);
    m_settings.Serialize(ar);
    const int32_t nLayers = ar.ReadCount(kMinLayerBytes);
    Engine::CString controllerName;
    ar.ReadString(controllerName);
    SetControllerByName(controllerName);

    // With the room reserved, the push_back below does not reallocate and so cannot throw and lose
    // a layer that was just read.
    m_layers.reserve(static_cast<std::size_t>(nLayers));
    for (int32_t i = 0; i < nLayers; ++i) {
        CLogicLayer* pLayer = CreateLayer();
        try {
            pLayer->Serialize(ar, nVersion);
        } catch (...) {
            // Only whole layers join the document.
            DeleteLayer(pLayer);
            throw;
        }
        m_layers.push_back(pLayer);
    }
    if (nVersion > 0x3000)
        PlaceSDK::SerializeStringList(ar, m_strings);
    if (nVersion >= 0x5000)
        m_view.Serialize(ar, nVersion);
    else
        m_view.ResolvePendingLayer();
}

// Replaces the controller only once the new one exists; when the name is unknown or creation
// fails, the old controller stays in place.
void CLogicDocument::SetControllerByName(const Engine::CString& className)
{
    using namespace Engine::Reflection;
    CType* pType = GetTypeRegistry().GetInstance().FindType(className);
    CType* pBase = DescriptorOf<CLogicBaseController>();
    CValueList args;
    CValue document;
    Box<CLogicDocument*>(document, this);
    args.PushBack(document);

    const CConstructor* pConstructor = nullptr;
    // The class must be a concrete controller: the cast after creation takes the object as a
    // CLogicBaseController.
    if (pType != nullptr && (pType == pBase || pType->IsDerivedFrom(pBase)) && !pType->IsAbstract()) {
        for (const CConstructor* pCandidate : pType->GetConstructors()) {
            const auto& parameters = pCandidate->GetParameters();
            if (parameters.size() == 1 && parameters[0]->name.Equals(Engine::CString("pDoc")) &&
                pCandidate->Matches(args)) {
                pConstructor = pCandidate;
                break;
            }
        }
    }
    if (pConstructor == nullptr)
        throw CLogicException("Invalid logic controller class '%s'", PrintableName(className).c_str());

    CValue created;
    CLogicBaseController* pController = nullptr;
    try {
        pConstructor->Create(created, args, nullptr);
        pController = Unbox<CLogicBaseController*>(created);
    } catch (int) {
        throw CLogicException("Invalid logic controller class '%s'", PrintableName(className).c_str());
    }
    delete m_pController;
    m_pController = pController;
}

void CLogicDocument::Clear()
{
    // DeleteLayer takes the layer out of m_layers, which ends the loop. Settings, strings and the
    // controller are left alone.
    while (!m_layers.empty())
        DeleteLayer(m_layers.back());
}

CLogicLayer* CLogicDocument::CreateLayer()
{
    // The layer is not in m_layers yet; the caller adds it, as Read does once the layer is
    // complete.
    return New<CLogicLayer>(*this);
}

CLogicAnnotation* CLogicDocument::CreateAnnotation(CLogicLayer* pLayer)
{
    CLogicAnnotation* pAnnotation = New<CLogicAnnotation>(pLayer);
    // If the layer cannot take the pointer, nothing else would refer to the annotation, so it is
    // destroyed at once.
    try {
        pLayer->m_annotations.push_back(pAnnotation);
    } catch (...) {
        Destroy(pAnnotation);
        throw;
    }
    return pAnnotation;
}

void CLogicDocument::DeleteAnnotation(CLogicAnnotation* pAnnotation)
{
    EraseFirst(pAnnotation->m_pLayer->m_annotations, pAnnotation);
    Destroy(pAnnotation);
}

void CLogicDocument::DeleteLayer(CLogicLayer* pLayer)
{
    EraseFirst(m_layers, pLayer);
    // Ends because DeleteBlock removes the block from the layer named by its m_pLayer, so that
    // field must match the layer holding the block.
    while (!pLayer->m_blocks.empty())
        DeleteBlock(pLayer->m_blocks.back());
    if (m_view.m_pCurrentLayer == pLayer)
        m_view.m_pCurrentLayer = nullptr;
    while (!pLayer->m_annotations.empty())
        DeleteAnnotation(pLayer->m_annotations.back());
    Destroy(pLayer);
}

void CLogicDocument::InsertBlock(CLogicLayer* pLayer, CLogicBlock* pBlock, int32_t nIndex)
{
    auto& blocks = pLayer->m_blocks;
    // An index out of range appends. With three blocks, 1 inserts before the second block, and 3,
    // 4 and -1 all put the block last.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) > blocks.size())
        blocks.push_back(pBlock);
    else
        blocks.insert(blocks.begin() + nIndex, pBlock);
    // The block is not taken out of a former layer, so one that is already in a layer must be
    // removed from it first.
    pBlock->m_pLayer = pLayer;
}

void CLogicDocument::RemoveBlockAt(CLogicLayer* pLayer, int32_t nIndex)
{
    auto& blocks = pLayer->m_blocks;
    // The index is not checked and must be valid. The block itself lives on in m_liveBlocks and
    // can be inserted again.
    blocks[static_cast<std::size_t>(nIndex)]->m_pLayer = nullptr;
    blocks.erase(blocks.begin() + nIndex);
}

CLogicConnector* CLogicDocument::CreateConnector(CLogicConnectorList* pSource, CLogicConnectorList* pTarget,
                                                 int32_t nKind, int32_t nValue)
{
    CLogicConnectorParams* pParams = nullptr;
    switch (nKind) {
    case 0: pParams = New<CLogicConnectorParams>(); break;
    case 1: pParams = New<CLogicConnectorParams1>(); break;
    case 2: pParams = New<CLogicConnectorParams2>(); break;
    case 3: pParams = New<CLogicConnectorParams3>(); break;
    case 4: pParams = New<CLogicConnectorParams4>(); break;
    case 5: pParams = New<CLogicConnectorParams5>(); break;
    case 6: pParams = New<CLogicConnectorParams6>(); break;
    case 7: pParams = New<CLogicConnectorParams7>(); break;
    // An unknown kind is refused before anything is allocated or linked.
    default: throw CLogicException("Invalid logic connector kind %d", nKind);
    }
    CLogicConnector* pConnector = New<CLogicConnector>(*this, nKind, pParams, nValue, pSource, pTarget);
    // The connector now stands in two vectors, the source's outputs and the target's inputs, and
    // DeleteConnector has to clear both.
    pSource->m_outputs.push_back(pConnector);
    pTarget->m_inputs.push_back(pConnector);
    return pConnector;
}

void CLogicDocument::DeleteConnector(CLogicConnector* pConnector)
{
    RemoveFromGroup(pConnector->m_pSource, pConnector, true);
    RemoveFromGroup(pConnector->m_pTarget, pConnector, false);
    // The parameters belong to the connector and go first, as the pointer to them is read from it.
    Destroy(pConnector->m_pParams);
    Destroy(pConnector);
}

template <class T, class... TArgs>
T* CLogicDocument::CreateBlock(TArgs&&... args)
{
    T* pBlock = New<T>(std::forward<TArgs>(args)...);
    // A block missing from m_liveBlocks would escape the destructor, so a failed insert destroys
    // the block again.
    try {
        m_liveBlocks.insert(pBlock);
    } catch (...) {
        Destroy(pBlock);
        throw;
    }
    return pBlock;
}

CLogicBlock* CLogicDocument::CreateActionBlock() { return CreateBlock<CLogicActionBlock>(*this); }
CLogicBlock* CLogicDocument::CreateActionObjectBlock() { return CreateBlock<CLogicActionObjectBlock>(*this); }
CLogicBlock* CLogicDocument::CreateSummatorBlock() { return CreateBlock<CLogicSummatorBlock>(*this); }
CLogicBlock* CLogicDocument::CreateObjectBlock() { return CreateBlock<CLogicObjectBlock>(*this); }
CLogicBlock* CLogicDocument::CreateLocationBlock() { return CreateBlock<CLogicLocationBlock>(*this); }
CLogicBlock* CLogicDocument::CreateMessageBlock() { return CreateBlock<CLogicMessageBlock>(*this); }
CLogicBlock* CLogicDocument::CreateCounterBlock() { return CreateBlock<CLogicCounterBlock>(*this); }
CLogicBlock* CLogicDocument::CreateConditionBlock() { return CreateBlock<CLogicConditionBlock>(*this); }
CLogicBlock* CLogicDocument::CreateInitBlock() { return CreateBlock<CLogicInitBlock>(*this); }
CLogicBlock* CLogicDocument::CreateTerminatorBlock() { return CreateBlock<CLogicTerminatorBlock>(*this); }
CLogicBlock* CLogicDocument::CreateMemoryBlock() { return CreateBlock<CLogicMemoryBlock>(*this); }

CLogicBlock* CLogicDocument::CreateBlockLink(CLogicBlock* pBlock)
{
    // A link made from a link is attached to the master, so links do not form chains.
    CLogicBlock* pMaster = pBlock->GetMaster();
    CLogicBlockLink* pLink = CreateBlock<CLogicBlockLink>(*pMaster);
    try {
        pMaster->m_links.push_back(pLink);
    } catch (...) {
        // Undoes both steps of CreateBlock, or m_liveBlocks would keep a pointer to a destroyed
        // link.
        m_liveBlocks.erase(pLink);
        Destroy(pLink);
        throw;
    }
    return pLink;
}

void CLogicDocument::DeleteBlock(CLogicBlock* pBlock)
{
    if (!pBlock->IsLink()) {
        if (pBlock->m_pLayer != nullptr) {
            auto& blocks = pBlock->m_pLayer->m_blocks;
            const auto it = std::find(blocks.begin(), blocks.end(), pBlock);
            if (it != blocks.end())
                RemoveBlockAt(pBlock->m_pLayer, static_cast<int32_t>(it - blocks.begin()));
        }
        // Links go before their master because DestroyBlock reaches the master through them. Each
        // call removes a link from m_links, so index 0 is the next one: a block with two links
        // deletes link 0 twice, then itself.
        while (pBlock->GetLinkCount() > 0)
            DeleteBlock(pBlock->GetLink(0));
    }
    DestroyBlock(pBlock);
}

void CLogicDocument::DestroyBlock(CLogicBlock* pBlock)
{
    for (int32_t i = 0; i < pBlock->GetListCount(); ++i) {
        CLogicConnectorList* pList = pBlock->GetList(i);
        // DeleteConnector also detaches the connector at its other end, so no neighbouring block
        // keeps a pointer to it. Taking the front each time stays valid while the vector shrinks.
        while (!pList->m_inputs.empty())
            DeleteConnector(pList->m_inputs.front());
        while (!pList->m_outputs.empty())
            DeleteConnector(pList->m_outputs.front());
    }
    if (pBlock->IsLink()) {
        auto& links = pBlock->GetMaster()->m_links;
        const auto it = std::find(links.begin(), links.end(), pBlock);
        if (it != links.end())
            links.erase(it);
    }
    // The selection and the live set hold plain pointers, so both must forget the block before its
    // memory is released.
    m_view.Deselect(pBlock);
    m_liveBlocks.erase(pBlock);
    Destroy(pBlock);
}

// Messages are dropped here: reporting and clearing both have no effect.
void CLogicDocument::ReportBlockMessage(CLogicBlock*, const Engine::CString&) {}
void CLogicDocument::ReportConnectorMessage(CLogicConnector*, const Engine::CString&) {}
void CLogicDocument::ClearConnectorMessage(CLogicConnector*) {}
void CLogicDocument::ClearBlockMessage(CLogicBlock*) {}

}  // namespace LogicSDK
