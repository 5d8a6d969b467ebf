/*
 * Rewrites a loaded logic graph in place. Counter expansion first gathers the counters, then gives
 * each one two summators, copies its connectors onto them where the controller allows it, and
 * deletes it. Dialog expansion adds connectors but no blocks: it looks up the blocks of the
 * persons a message names and links them to the message's predecessors, to its output, or to both,
 * depending on where the message stands in its dialog.
 */
#include "sdk/logic/LogicRewrites.h"

#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/place/PlacePropertyType.h"

#include <vector>

namespace LogicSDK {

namespace {

using CConnectors = std::vector<CLogicConnector*>;

// The walks below create connectors, which may land on the very list walked (a block wired to itself).
CConnectors Snapshot(const CArenaVector<CLogicConnector*>& connectors)
{
    // Copies just the pointers, so the connectors must outlive the walk. They do, because
    // ExpandCounter deletes its counter after the last walk.
    return CConnectors(connectors.begin(), connectors.end());
}

CLogicConnector* CopyConnector(CLogicDocument& document, const CLogicConnector& original,
                               CLogicConnectorList* pSource, int32_t nSourcePin, CLogicConnectorList* pTarget,
                               int32_t nTargetPin)
{
    CLogicConnector* pConnector = document.CreateConnector(pSource, pTarget, original.m_nKind, original.m_nValue);
    pConnector->m_nSourcePin = nSourcePin;
    pConnector->m_nTargetPin = nTargetPin;
    pConnector->m_properties.AssignFrom(original.m_properties);
    return pConnector;
}

// Called once per summator for the same input. A refused connection just leaves that copy out, and
// the original stays on its lists for the second call.
void RewireInput(CLogicDocument& document, const CLogicConnector& input, CLogicBlock* pSummator)
{
    CLogicConnectorList* pSource = input.m_pSource;
    const int32_t nPin = input.m_nSourcePin;
    if (document.GetController().CanConnect(pSource->GetBlock(), nPin, pSummator, 0).bAllowed)
        CopyConnector(document, input, pSource, nPin, pSummator->GetList(0), 0);
}

// The near end becomes list 1, pin 2 of the summator, while the far end keeps its list and pin.
// The original connector is left in place here.
void MoveOutput(CLogicDocument& document, const CLogicConnector& output, CLogicBlock* pSummator)
{
    CLogicConnectorList* pTarget = output.m_pTarget;
    const int32_t nPin = output.m_nTargetPin;
    if (document.GetController().CanConnect(pSummator, 2, pTarget->GetBlock(), nPin).bAllowed)
        CopyConnector(document, output, pSummator->GetList(1), 2, pTarget, nPin);
}

CLogicBlock* MakeSummator(CLogicDocument& document, const CLogicBlock& counter, const char* pSuffix, int32_t nType)
{
    CLogicBlock* pSummator = document.CreateSummatorBlock();
    pSummator->m_sName = counter.m_sName;
    pSummator->m_sName.AppendCStr(pSuffix);
    pSummator->m_position = counter.m_position;
    // Takes the low three bits from the counter and the rest from the summator: 0x18 with a
    // counter's 0x0D gives 0x18 | 0x05 = 0x1D.
    pSummator->m_nFlags = static_cast<uint8_t>((pSummator->m_nFlags & ~0x07) | (counter.m_nFlags & 0x07));
    pSummator->m_nValue = counter.m_nValue;
    pSummator->m_properties.AssignFrom(counter.m_properties);
    // Has to follow AssignFrom, so that nothing copied from the counter can replace the type.
    SetSummatorType(pSummator, nType);
    return pSummator;
}

void ExpandCounter(CLogicDocument& document, CLogicBlock* pCounter)
{
    CLogicBlock* pOr = MakeSummator(document, *pCounter, "_OR", 2);
    CLogicBlock* pAnd = MakeSummator(document, *pCounter, "_AND", 1);
    document.InsertBlock(pCounter->m_pLayer, pOr, -1);
    document.InsertBlock(pCounter->m_pLayer, pAnd, -1);
    // A counter wired to itself keeps its loop. With its list 1 feeding its list 0, pass 0 adds
    // connectors from list 1 to both summators. Pass 1 finds these among the outputs and copies
    // them to start at the "_AND" summator, which gives "_AND" to "_OR" and "_AND" to itself, as
    // far as the controller allows.
    for (int32_t nList = 0; nList < pCounter->GetListCount(); ++nList) {
        CLogicConnectorList* pList = pCounter->GetList(nList);
        for (CLogicConnector* pInput : Snapshot(pList->m_inputs)) {
            RewireInput(document, *pInput, pOr);
            RewireInput(document, *pInput, pAnd);
        }
        if (nList == 2 || nList == 1) {
            for (CLogicConnector* pOutput : Snapshot(pList->m_outputs))
                MoveOutput(document, *pOutput, nList == 2 ? pOr : pAnd);
        }
    }
    // Comes last, since the loop reads the counter's lists and connectors up to its end.
    document.DeleteBlock(pCounter);
}

// Asks the master, so a link of a message block counts as a message too.
bool IsMessageBlock(const CLogicBlock* pBlock)
{
    return pBlock->GetMaster()->GetType() == CLogicMessageBlock::GetStaticType();
}

// The pointer refers to the message's own value, so it must not be used once that property
// changes.
const PlaceSDK::CPlaceObjectPath* FindPerson(const CLogicBlock& message, const char* pName)
{
    const auto* pValue = PlaceSDK::ValueAs<PlaceSDK::CPlaceObjectRefValue>(
        message.m_properties.FindValue(Engine::CString(pName)));
    return pValue != nullptr ? &pValue->GetValue() : nullptr;
}

// Take A > M1 > M2 > B, where M1 and M2 are messages. M1 starts the dialog, so its persons are
// linked from A. M2 ends it, so its persons are linked from M2's own output. A message without
// message neighbours does both, one between two messages neither.
void ExpandPersonDialog(CLogicHOController& controller, CLogicDocument& document, CLogicBlock* pMessage)
{
    const PlaceSDK::CPlaceObjectPath* pFirst = FindPerson(*pMessage, "PersonPlaceObject");
    if (pFirst == nullptr)
        return;
    const PlaceSDK::CPlaceObjectPath* pSecond = FindPerson(*pMessage, "Person2PlaceObject");
    std::vector<CLogicBlock*> persons;
    for (const PlaceSDK::CPlaceObjectPath* pPath : {pFirst, pSecond}) {
        CLogicBlock* pPerson = pPath != nullptr ? controller.FindBlockByPlaceObject(*pPath) : nullptr;
        if (pPerson != nullptr)
            persons.push_back(pPerson);
    }

    CLogicConnectorList* pInput = pMessage->GetList(0);
    CLogicConnectorList* pOutput = pMessage->GetList(1);
    bool bStarts = true;
    for (const CLogicConnector* pConnector : pInput->m_inputs)
        bStarts = bStarts && !IsMessageBlock(pConnector->m_pSource->GetBlock());
    // Stays true for a message without outputs, which therefore ends its dialog and still links
    // its persons.
    bool bEnds = true;
    for (const CLogicConnector* pConnector : pOutput->m_outputs)
        bEnds = bEnds && !IsMessageBlock(pConnector->m_pTarget->GetBlock());

    const PlaceSDK::CPlacePropertyValue* pDelay =
        pMessage->m_properties.FindValue(Engine::CString("PersonDialogDelay"));
    const auto* pFloat = PlaceSDK::ValueAs<PlaceSDK::CPlaceFloatValue>(pDelay);
    const float fDelay = pFloat != nullptr ? pFloat->GetValue() : 0.0f;

    // Unlike the counter rewrite, this does not ask CanConnect. The delay goes on start links; an
    // end link passes 0, which writes no "Delay".
    const auto link = [&](CLogicConnectorList* pSource, int32_t nSourcePin, CLogicBlock* pPerson, bool bStart) {
        CLogicConnector* pConnector = document.CreateConnector(pSource, pPerson->GetList(0), 0, 0);
        pConnector->m_nSourcePin = nSourcePin;
        pConnector->m_nTargetPin = 0;
        SetPersonLinkProperties(pConnector, bStart, bStart ? fDelay : 0.0f);
    };
    if (bStarts) {
        for (const CLogicConnector* pConnector : Snapshot(pInput->m_inputs)) {
            for (CLogicBlock* pPerson : persons)
                link(pConnector->m_pSource, pConnector->m_nSourcePin, pPerson, true);
        }
    }
    if (bEnds) {
        for (CLogicBlock* pPerson : persons)
            link(pOutput, 1, pPerson, false);
    }
}

}  // namespace

void ExpandCounterBlocks(CLogicDocument& document)
{
    // Collected first, because ExpandCounter inserts and deletes blocks on the layers walked here.
    // Where one counter feeds another, the later expansion meets the connectors that the earlier
    // one put on its summators.
    std::vector<CLogicBlock*> counters;
    for (int32_t nLayer = 0; nLayer < document.GetLayerCount(); ++nLayer) {
        const CLogicLayer* pLayer = document.GetLayer(nLayer);
        for (int32_t nBlock = 0; nBlock < pLayer->GetBlockCount(); ++nBlock) {
            CLogicBlock* pBlock = pLayer->GetBlock(nBlock);
            if (pBlock->GetType() == CLogicCounterBlock::GetStaticType())
                counters.push_back(pBlock);
        }
    }
    for (CLogicBlock* pCounter : counters)
        ExpandCounter(document, pCounter);
}

void ExpandPersonDialogs(CLogicHOController& controller, CLogicDocument& document)
{
    // Needs no list gathered beforehand: the expansion neither inserts nor deletes blocks.
    CLogicIterator it(document, false, false);
    while (it.Next()) {
        if (IsMessageBlock(it.GetCurrent()))
            ExpandPersonDialog(controller, document, it.GetCurrent());
    }
}

// ExpandCounter passes 2 for its "_OR" summator and 1 for its "_AND" one.
void SetSummatorType(CLogicBlock* pSummator, int32_t nValue)
{
    SetEnumProperty(pSummator->m_properties, "SummatorType", nValue, nullptr);
}

void SetPersonLinkProperties(CLogicConnector* pConnector, bool bDialogStart, float fDelay)
{
    SetFlagsProperty(pConnector->m_properties, "ConnectorFlags", bDialogStart ? 8 : 4, "EConnectorFlags");
    if (fDelay != 0.0f)
        SetTypedProperty(pConnector->m_properties, "Delay", PlaceSDK::PROPERTY_FLOAT, fDelay);
}

}  // namespace LogicSDK
