/*
 * Maps file class ids to block classes and back, and walks a logic document in two ways: block by
 * block, or connector by connector over one list number of a master and its links. Both id lookups
 * scan a single table that pairs each id with the document method that makes the block. The two
 * functions at the end remove links from the graph. Their order matters: merging must come before
 * deletion, because a deleted link takes the connectors still on its lists with it.
 */
#include "sdk/logic/LogicGraph.h"

#include "engine/reflection/Registrar.h"

#include <memory>
#include <vector>

namespace LogicSDK {
namespace {

using CCreateOperation = CLogicBlock* (CLogicDocument::*)();

struct CBlockClassEntry {
    Engine::ClassTypeNode* pType;
    const char* pName;
    int32_t nClassId;
    CCreateOperation pCreate;
};

// Built on the first call and shared from then on. Id 8 has no row, so CreateBlockByClassId
// answers it with null; CLogicBlockLink has none either, which is why GetBlockClassId gives -1 for
// a link.
const std::vector<CBlockClassEntry>& BlockClassTable()
{
    static const std::vector<CBlockClassEntry> s_table = {
        {CLogicActionBlock::GetStaticType(), "CLogicActionBlock", 2, &CLogicDocument::CreateActionBlock},
        {CLogicObjectBlock::GetStaticType(), "CLogicObjectBlock", 1, &CLogicDocument::CreateObjectBlock},
        {CLogicActionObjectBlock::GetStaticType(), "CLogicActionObjectBlock", 3,
         &CLogicDocument::CreateActionObjectBlock},
        {CLogicSummatorBlock::GetStaticType(), "CLogicSummatorBlock", 4, &CLogicDocument::CreateSummatorBlock},
        {CLogicLocationBlock::GetStaticType(), "CLogicLocationBlock", 5, &CLogicDocument::CreateLocationBlock},
        {CLogicMessageBlock::GetStaticType(), "CLogicMessageBlock", 6, &CLogicDocument::CreateMessageBlock},
        {CLogicCounterBlock::GetStaticType(), "CLogicCounterBlock", 7, &CLogicDocument::CreateCounterBlock},
        {CLogicConditionBlock::GetStaticType(), "CLogicConditionBlock", 9, &CLogicDocument::CreateConditionBlock},
        {CLogicInitBlock::GetStaticType(), "CLogicInitBlock", 10, &CLogicDocument::CreateInitBlock},
        {CLogicTerminatorBlock::GetStaticType(), "CLogicTerminatorBlock", 11, &CLogicDocument::CreateTerminatorBlock},
        {CLogicMemoryBlock::GetStaticType(), "CLogicMemoryBlock", 12, &CLogicDocument::CreateMemoryBlock},
    };
    return s_table;
}

template <class T>
void RegisterBlockClass(const char* pName)
{
    Engine::Reflection::CClassRegistration<T>(Engine::CString("LogicSDK::") + pName).template Base<CLogicBlock>();
}

const bool s_bLogicGraphRegistered = [] {
    Engine::Reflection::CClassRegistration<CLogicBlock>("LogicSDK::CLogicBlock").Base<ILogicObject>();
    RegisterBlockClass<CLogicActionBlock>("CLogicActionBlock");
    RegisterBlockClass<CLogicObjectBlock>("CLogicObjectBlock");
    RegisterBlockClass<CLogicActionObjectBlock>("CLogicActionObjectBlock");
    RegisterBlockClass<CLogicSummatorBlock>("CLogicSummatorBlock");
    RegisterBlockClass<CLogicLocationBlock>("CLogicLocationBlock");
    RegisterBlockClass<CLogicMessageBlock>("CLogicMessageBlock");
    RegisterBlockClass<CLogicCounterBlock>("CLogicCounterBlock");
    RegisterBlockClass<CLogicConditionBlock>("CLogicConditionBlock");
    RegisterBlockClass<CLogicInitBlock>("CLogicInitBlock");
    RegisterBlockClass<CLogicTerminatorBlock>("CLogicTerminatorBlock");
    RegisterBlockClass<CLogicMemoryBlock>("CLogicMemoryBlock");
    RegisterBlockClass<CLogicBlockLink>("CLogicBlockLink");
    return true;
}();

}  // namespace

// The table holds pointers to virtual methods, so a document class that overrides a creation
// method has its own version called here.
CLogicBlock* CreateBlockByClassId(CLogicDocument& document, int32_t nClassId)
{
    for (const CBlockClassEntry& entry : BlockClassTable()) {
        if (entry.nClassId == nClassId)
            return (document.*entry.pCreate)();
    }
    return nullptr;
}

// Matches the exact type node: a class derived from a listed one gives -1 unless it has a row of
// its own.
int32_t GetBlockClassId(const CLogicBlock* pBlock)
{
    const Engine::ClassTypeNode* pType = pBlock->GetType();
    for (const CBlockClassEntry& entry : BlockClassTable()) {
        if (entry.pType == pType)
            return entry.nClassId;
    }
    return -1;
}

CLogicIterator::CLogicIterator(CLogicDocument& document, bool bIncludeLinks, bool bSingleLayer, int32_t nLayer)
    : m_pDocument(&document), m_nLayer(nLayer), m_bIncludeLinks(bIncludeLinks), m_bSingleLayer(bSingleLayer)
{
}

// With links included, a master with two links is returned first and sets m_nLink to 0. The next
// two calls return link 0 and link 1, raising it to 2, and the call after that goes on to the next
// block. The end does not clear m_pCurrent, so callers must go by the return value.
bool CLogicIterator::Next()
{
    if (m_pCurrent != nullptr && m_nLink >= 0) {
        CLogicBlock* pMaster = m_pCurrent->GetMaster();
        if (m_nLink < pMaster->GetLinkCount()) {
            m_pCurrent = pMaster->GetLink(m_nLink++);
            return true;
        }
        m_pCurrent = pMaster;
        m_nLink = -1;
    }
    const int32_t nLayers = m_pDocument->GetLayerCount();
    if (m_nLayer >= nLayers)
        return false;
    ++m_nBlock;
    // A loop rather than a single test, since several layers in a row may be empty.
    while (m_nBlock >= m_pDocument->GetLayer(m_nLayer)->GetBlockCount()) {
        if (m_bSingleLayer || m_nLayer + 1 >= nLayers)
            return false;
        ++m_nLayer;
        m_nBlock = 0;
    }
    m_pCurrent = m_pDocument->GetLayer(m_nLayer)->GetBlock(m_nBlock);
    if (m_bIncludeLinks)
        m_nLink = m_pCurrent->GetLinkCount() > 0 ? 0 : -1;
    return true;
}

CLogicGroupWalk::CLogicGroupWalk(CLogicConnectorList* pList, bool bOutputs) : m_pList(pList), m_bOutputs(bOutputs) {}

// Expects a walk that was started on the master's list. Started on a link's list, it would visit
// that list first and then again among the links. Once at the end, further calls keep returning
// false.
bool CLogicGroupWalk::Next()
{
    if (m_pBlock == nullptr)
        m_pBlock = m_pList->GetBlock()->GetMaster();
    ++m_nIndex;
    const auto& connectors = Connectors(*m_pList);
    if (m_nIndex < static_cast<int32_t>(connectors.size())) {
        m_pCurrent = connectors[static_cast<std::size_t>(m_nIndex)];
        return true;
    }
    // Taken from the starting list before m_pList moves on to the links' lists.
    if (m_nListNumber < 0)
        m_nListNumber = m_pList->GetIndex();
    for (;;) {
        ++m_nLink;
        if (m_nLink >= m_pBlock->GetLinkCount()) {
            m_pCurrent = nullptr;
            return false;
        }
        // A link without this list, or with nothing on it, is passed over, so a true result has a
        // connector behind it.
        CLogicConnectorList* pList = m_pBlock->GetLink(m_nLink)->GetList(m_nListNumber);
        if (pList != nullptr && !Connectors(*pList).empty()) {
            m_pList = pList;
            m_nIndex = 0;
            m_pCurrent = Connectors(*pList).front();
            return true;
        }
    }
}

// Steps the walk nIndex + 1 times. With 2 connectors on the master's list, none on link 0 and 3 on
// link 1, nIndex 3 gives the second connector of link 1: nLink is 1 and nIndexInList is 1. Past
// the end both output arguments are left untouched.
CLogicConnector* GetGroupConnector(CLogicConnectorList* pList, int32_t nIndex, int32_t& nLink, int32_t& nIndexInList,
                                   bool bOutputs)
{
    CLogicBlock* pBlock = pList->GetBlock();
    if (pBlock->IsLink())
        pList = pBlock->GetMaster()->GetList(pList->GetIndex());
    CLogicGroupWalk walk(pList, bOutputs);
    for (int32_t i = 0; i <= nIndex; ++i) {
        if (!walk.Next())
            return nullptr;
    }
    nLink = walk.GetLinkIndex();
    nIndexInList = walk.GetIndexInList();
    return walk.GetCurrent();
}

int32_t GetGroupSize(CLogicConnectorList* pList, bool bOutputs)
{
    CLogicBlock* pBlock = pList->GetBlock();
    const int32_t nNumber = pList->GetIndex();
    CLogicBlock* pMaster = pBlock->GetMaster();
    const auto size = [bOutputs](const CLogicConnectorList* p) {
        return static_cast<int32_t>(bOutputs ? p->m_outputs.size() : p->m_inputs.size());
    };
    int32_t nSize = size(pMaster->GetList(nNumber));
    for (int32_t i = 0; i < pMaster->GetLinkCount(); ++i)
        nSize += size(pMaster->GetLink(i)->GetList(nNumber));
    return nSize;
}

// Appends the links' connectors behind the master's own in link order. CLogicGroupWalk uses the
// same order, so a connector keeps its position in the group. The links themselves stay, with
// empty lists.
void MergeLinksIntoMasters(CLogicDocument& document)
{
    CLogicIterator it(document, false, false);
    while (it.Next()) {
        CLogicBlock* pMaster = it.GetCurrent();
        for (int32_t nLink = 0; nLink < pMaster->GetLinkCount(); ++nLink) {
            CLogicBlock* pLink = pMaster->GetLink(nLink);
            for (int32_t i = 0; i < pLink->GetListCount(); ++i) {
                CLogicConnectorList* pFrom = pLink->GetList(i);
                CLogicConnectorList* pTo = pMaster->GetList(i);
                for (CLogicConnector* pConnector : pFrom->m_outputs) {
                    pTo->m_outputs.push_back(pConnector);
                    pConnector->m_pSource = pTo;
                }
                for (CLogicConnector* pConnector : pFrom->m_inputs) {
                    pTo->m_inputs.push_back(pConnector);
                    pConnector->m_pTarget = pTo;
                }
                // Otherwise the connectors would sit on two lists, and deleting the link would
                // delete connectors that the master now holds.
                pFrom->m_outputs.clear();
                pFrom->m_inputs.clear();
            }
        }
    }
}

void DeleteAllLinks(CLogicDocument& document)
{
    CLogicIterator it(document, false, false);
    while (it.Next()) {
        CLogicBlock* pMaster = it.GetCurrent();
        // Takes link 0 repeatedly because a deletion shortens the master's link list; a rising
        // index would skip links.
        while (pMaster->GetLinkCount() > 0)
            document.DeleteBlock(pMaster->GetLink(0));
    }
}

}  // namespace LogicSDK
