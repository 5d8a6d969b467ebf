#pragma once
// Finding and walking the blocks of a logic document: the table of block classes by file class id, the iterator
// over every block (optionally with its links), the walk over a connector-list group (a master's list and the same
// list of each of its links) and the folding of links into their masters that the game does after reading.

#include "sdk/logic/LogicDocument.h"

#include <cstdint>

namespace LogicSDK {

// A new block of the class with that file id, in no layer yet; null for an id no class has.
CLogicBlock* CreateBlockByClassId(CLogicDocument& document, int32_t nClassId);
// The file id of the block's class; -1 for a link.
int32_t GetBlockClassId(const CLogicBlock* pBlock);

// Every master of a document, or of one layer, optionally each followed by its links. Valid while no block, link or
// layer of the walked document is added or deleted (deleting links of the current master is allowed).
class CLogicIterator {
public:
    // Starts before the first block of layer nLayer.
    CLogicIterator(CLogicDocument& document, bool bIncludeLinks, bool bSingleLayer, int32_t nLayer = 0);

    // Steps to the next block; false at the end.
    bool Next();
    CLogicBlock* GetCurrent() const { return m_pCurrent; }
    int32_t GetLayerIndex() const { return m_nLayer; }
    int32_t GetBlockIndex() const { return m_nBlock; }

private:
    CLogicDocument* m_pDocument;
    CLogicBlock* m_pCurrent = nullptr;
    int32_t m_nLayer;
    int32_t m_nBlock = -1;
    int32_t m_nLink = -1;
    bool m_bIncludeLinks;
    bool m_bSingleLayer;
};

// The connectors of one direction of a list's group: the master's list first, then the lists of the same number of
// its links in link order.
class CLogicGroupWalk {
public:
    CLogicGroupWalk(CLogicConnectorList* pList, bool bOutputs);

    bool Next();
    CLogicConnector* GetCurrent() const { return m_pCurrent; }
    // -1 while on the master's list.
    int32_t GetLinkIndex() const { return m_nLink; }
    int32_t GetIndexInList() const { return m_nIndex; }

private:
    const CArenaVector<CLogicConnector*>& Connectors(const CLogicConnectorList& list) const
    {
        return m_bOutputs ? list.m_outputs : list.m_inputs;
    }

    CLogicConnectorList* m_pList;
    int32_t m_nListNumber = -1;
    CLogicConnector* m_pCurrent = nullptr;
    CLogicBlock* m_pBlock = nullptr;
    int32_t m_nIndex = -1;
    int32_t m_nLink = -1;
    bool m_bOutputs;
};

// The output (or input) connector at position nIndex of the list's group (null past the end), with the link index of
// the list that holds it (-1 for the master's) and its position there.
CLogicConnector* GetGroupConnector(CLogicConnectorList* pList, int32_t nIndex, int32_t& nLink, int32_t& nIndexInList,
                                   bool bOutputs = true);
// The number of input or output connectors of the list's whole group.
int32_t GetGroupSize(CLogicConnectorList* pList, bool bOutputs);

// Moves every connector of every link's lists onto the same list of its master.
void MergeLinksIntoMasters(CLogicDocument& document);
// Deletes every link of the document.
void DeleteAllLinks(CLogicDocument& document);

}  // namespace LogicSDK
