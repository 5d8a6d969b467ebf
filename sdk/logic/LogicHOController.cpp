/*
 * Supplies the editing rules of a graph: default properties for new blocks and connectors, a check
 * for missing properties, the decision which pins may be joined, and colours and captions for
 * display. Nearly every rule branches on the exact class of a block, and the connection rules also
 * on the number of a connector list. CanConnect first looks for lists on which the two pins are
 * already wired, then falls back on the fixed pin tables, and MakeConnectResult gives the final
 * verdict. The controller works on the document it is bound to and stores nothing of its own in
 * the file.
 */
#include "sdk/logic/LogicHOController.h"

#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicException.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlacePropertyType.h"

namespace LogicSDK {

using PlaceSDK::CPlaceCustomProperties;
using PlaceSDK::CPlaceObjectPath;

namespace {

// True for the exact class only. A link has its own type, CLogicBlockLink, so it fails this test
// whatever its master is; IsMasterA is the test that looks through links.
template <class TBlock>
bool IsA(const CLogicBlock* pBlock)
{
    return pBlock != nullptr && pBlock->GetType() == TBlock::GetStaticType();
}

// The class of the block the appearance stands for.
template <class TBlock>
bool IsMasterA(const CLogicBlock* pBlock)
{
    return pBlock != nullptr && IsA<TBlock>(pBlock->GetMaster());
}

constexpr int32_t Opposite(int32_t nDirection)
{
    return nDirection == CLogicPinKind::kInput ? CLogicPinKind::kOutput : CLogicPinKind::kInput;
}

// The direction here is mere filler, since MakeConnectResult refuses kNone whichever way it
// points.
constexpr CLogicPinKind kNoPin{CLogicPinKind::kNone, CLogicPinKind::kInput};

const CPlaceObjectPath* FindPlaceObject(const CPlaceCustomProperties& properties, const char* pName)
{
    const auto* pValue =
        PlaceSDK::ValueAs<PlaceSDK::CPlaceObjectRefValue>(properties.FindValue(Engine::CString(pName)));
    return pValue != nullptr ? &pValue->GetValue() : nullptr;
}

bool HasProperty(const CPlaceCustomProperties& properties, const char* pName)
{
    return properties.HasValue(Engine::CString(pName));
}

bool OutputsHaveSourcePin(const CLogicConnectorList& list, int32_t nPin)
{
    for (const CLogicConnector* pConnector : list.m_outputs) {
        if (pConnector->m_nSourcePin == nPin)
            return true;
    }
    return false;
}

bool InputsHaveTargetPin(const CLogicConnectorList& list, int32_t nPin)
{
    for (const CLogicConnector* pConnector : list.m_inputs) {
        if (pConnector->m_nTargetPin == nPin)
            return true;
    }
    return false;
}

// Searches from the highest number down, so if lists 1 and 3 both pass the test the answer is 3.
// Gives -1 when none passes.
template <class TTest>
int32_t FindLastList(CLogicBlock* pBlock, TTest test)
{
    for (int32_t i = pBlock->GetListCount() - 1; i >= 0; --i) {
        if (test(*pBlock->GetList(i)))
            return i;
    }
    return -1;
}

Engine::CColor ColorOf(int nRed, int nGreen, int nBlue)
{
    return Engine::CColor(static_cast<float>(nRed) / 255.0f, static_cast<float>(nGreen) / 255.0f,
                          static_cast<float>(nBlue) / 255.0f, 1.0f);
}

}  // namespace

// Refuses a second block for the same object before creating anything. The new block is in no
// layer yet, and the duplicate search sees layers only, so the caller should insert it before
// asking for the same object again. The block is named after the last entry of the object's path,
// if there is one.
CLogicBlock* CLogicHOController::CreateBlockForPlaceObject(const CPlaceObjectPath& object)
{
    if (const CLogicBlock* pExisting = FindBlockByPlaceObject(object)) {
        const char* pFirst = object.m_names.empty() ? "" : object.m_names.front().CStr();
        throw CLogicException("Block with PlaceObject = '%s:%s:%s' already exists with name '%s'",
                              object.m_sFile.CStr(), object.m_sLayer.CStr(), pFirst, pExisting->m_sName.CStr());
    }
    CLogicBlock* pBlock = m_pDocument->CreateObjectBlock();
    try {
        OnBlockCreated(pBlock);
        if (!object.m_names.empty())
            pBlock->m_sName = object.m_names.back();
        SetTypedProperty(pBlock->m_properties, "PlaceObject", PlaceSDK::PROPERTY_PLACE_OBJECT, object);
    } catch (...) {
        // The document already owns the block at this point, so a failure while filling it in must
        // delete it again.
        m_pDocument->DeleteBlock(pBlock);
        throw;
    }
    return pBlock;
}

// Links are left out of the walk because the properties belong to their master. An object block
// without a PlaceObject value matches nothing.
CLogicBlock* CLogicHOController::FindBlockByPlaceObject(const CPlaceObjectPath& object) const
{
    CLogicIterator it(*m_pDocument, false, false);
    while (it.Next()) {
        CLogicBlock* pBlock = it.GetCurrent();
        if (!IsA<CLogicObjectBlock>(pBlock))
            continue;
        const CPlaceObjectPath* pPath = FindPlaceObject(pBlock->m_properties, "PlaceObject");
        if (pPath != nullptr && PlaceSDK::PropertyPayload::Equals(*pPath, object))
            return pBlock;
    }
    return nullptr;
}

void CLogicHOController::CheckDocument()
{
    CLogicDocument& document = *m_pDocument;
    for (int32_t nLayer = 0; nLayer < document.GetLayerCount(); ++nLayer) {
        const CLogicLayer* pLayer = document.GetLayer(nLayer);
        for (int32_t nBlock = 0; nBlock < pLayer->GetBlockCount(); ++nBlock) {
            CLogicBlock* pBlock = pLayer->GetBlock(nBlock);
            // Old messages go first, so that the block shows the findings of this run alone.
            document.ClearBlockMessage(pBlock);
            CheckConnectors(pBlock);

            const CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
            // Tests that the property is present, not what it holds. An object block that lacks
            // both of its properties gets two reports.
            const auto require = [&](const char* pName) {
                if (!HasProperty(properties, pName))
                    document.ReportBlockMessage(
                        pBlock, Engine::CString::Format("Property %s does not exist\n", pName));
            };
            if (IsA<CLogicObjectBlock>(pBlock)) {
                require("InitFlags");
                require("PlaceObject");
            } else if (IsA<CLogicLocationBlock>(pBlock)) {
                require("LocationInitFlags");
            } else if (IsA<CLogicSummatorBlock>(pBlock)) {
                require("SummatorType");
            } else if (IsA<CLogicActionObjectBlock>(pBlock)) {
                require("ActionObjectFlags");
            } else if (IsA<CLogicInitBlock>(pBlock) || IsA<CLogicTerminatorBlock>(pBlock)) {
                require("HiddenObjectIndex");
            }
        }
    }
}

// Looks at outputs only, which reaches a connector from its source end and so avoids checking it a
// second time from its target. The class tests go through the master, so a link would be checked
// by the rules of its master's class.
void CLogicHOController::CheckConnectors(CLogicBlock* pBlock)
{
    CLogicDocument& document = *m_pDocument;
    const Engine::CString missingFlags("Property ConnectorFlags does not exist");
    const bool bAction = IsMasterA<CLogicActionBlock>(pBlock);
    const bool bMessageOrInit = IsMasterA<CLogicMessageBlock>(pBlock) || IsMasterA<CLogicInitBlock>(pBlock);
    for (int32_t nList = 0; nList < pBlock->GetListCount(); ++nList) {
        for (CLogicConnector* pConnector : pBlock->GetList(nList)->m_outputs) {
            document.ClearConnectorMessage(pConnector);
            const bool bHasFlags = HasProperty(pConnector->m_properties, "ConnectorFlags");
            const CLogicBlock* pTarget = pConnector->m_pTarget->GetBlock();
            if (bAction && nList == 2 && !IsMasterA<CLogicCounterBlock>(pTarget) &&
                !IsMasterA<CLogicActionObjectBlock>(pTarget) && !IsMasterA<CLogicSummatorBlock>(pTarget)) {
                const int32_t nFlags = GetIntegerProperty(pConnector->m_properties, "ConnectorFlags");
                const int32_t nActionFlags = GetIntegerProperty(pBlock->GetMaster()->m_properties, "ActionFlags");
                // Passes when the connector's flags are 6 or 16, or when the action's flags are 3,
                // 5 or 7. Connector flags 0 with action flags 1 are reported; connector flags 0
                // with action flags 5 are not. The presence test that follows is independent, so
                // one connector can get both messages.
                if (nFlags != 6 && nFlags != 16 && nActionFlags != 7 && nActionFlags != 5 && nActionFlags != 3)
                    document.ReportConnectorMessage(pConnector, Engine::CString("Quest error"));
                if (!bHasFlags)
                    document.ReportConnectorMessage(pConnector, missingFlags);
            }
            if (bMessageOrInit && !bHasFlags)
                document.ReportConnectorMessage(pConnector, missingFlags);
        }
    }
}

// Classes not named here start without properties. An object block still has no PlaceObject
// afterwards; CreateBlockForPlaceObject adds it.
void CLogicHOController::OnBlockCreated(CLogicBlock* pBlock)
{
    CPlaceCustomProperties& properties = pBlock->m_properties;
    if (IsA<CLogicObjectBlock>(pBlock))
        SetFlagsProperty(properties, "InitFlags", 3, "EObjectBlockInitFlags");
    else if (IsA<CLogicSummatorBlock>(pBlock))
        SetEnumProperty(properties, "SummatorType", 1, "ESummatorBlockTypes");
    else if (IsA<CLogicLocationBlock>(pBlock))
        SetFlagsProperty(properties, "LocationInitFlags", 1, "ELocationBlockFlags");
    else if (IsA<CLogicActionObjectBlock>(pBlock))
        SetEnumProperty(properties, "ActionObjectType", 1, "EActionObjectBlockType");
}

// Needs the connector's source to be set already, because the source's class and list number
// decide; the target plays no part. The value 0 makes the property present, which satisfies the
// presence test of CheckConnectors, but it is not one of the flag values accepted there for list 2
// of an action.
void CLogicHOController::OnConnectorCreated(CLogicConnector* pConnector)
{
    const CLogicBlock* pSource = pConnector->m_pSource->GetBlock();
    const int32_t nList = pConnector->m_pSource->GetIndex();
    const bool bQualifies = (IsA<CLogicActionBlock>(pSource) && nList >= 1 && nList <= 3) ||
                            (IsA<CLogicSummatorBlock>(pSource) && nList == 1) ||
                            (IsA<CLogicMessageBlock>(pSource) && nList == 1);
    if (bQualifies)
        SetFlagsProperty(pConnector->m_properties, "ConnectorFlags", 0, "EConnectorFlags");
}

// Neither reads nor writes, so the archive stays where it was. Data added here has to be handled
// in both directions, or what follows in the file would be read from the wrong place.
void CLogicHOController::Serialize(CArchive&, uint32_t) {}

// The row is chosen by the block's class and the entry by list number: list 3 of an object block
// is an input of kind 6, and list 4 gives kNoPin. A link matches no row and gives kNoPin as well.
CLogicPinKind CLogicHOController::GetPinKind(const CLogicBlock* pBlock, int32_t nList)
{
    constexpr int32_t in = CLogicPinKind::kInput;
    constexpr int32_t out = CLogicPinKind::kOutput;
    struct SRow {
        bool (*pTest)(const CLogicBlock*);
        // Marks how many entries of kinds are filled, so that the unused tail of a shorter row is
        // not taken for a pin kind.
        int32_t nCount;
        CLogicPinKind kinds[4];
    };
    static const SRow s_rows[] = {
        {&IsA<CLogicObjectBlock>, 4, {{2, out}, {0, in}, {1, in}, {6, in}}},
        {&IsA<CLogicActionBlock>, 4, {{2, in}, {0, out}, {1, out}, {1, in}}},
        {&IsA<CLogicActionObjectBlock>, 3, {{0, in}, {1, out}, {1, in}}},
        {&IsA<CLogicSummatorBlock>, 2, {{1, in}, {1, out}}},
        {&IsA<CLogicLocationBlock>, 2, {{1, in}, {1, out}}},
        {&IsA<CLogicMessageBlock>, 2, {{1, in}, {1, out}}},
        {&IsA<CLogicCounterBlock>, 3, {{1, in}, {1, out}, {1, out}}},
        {&IsA<CLogicMemoryBlock>, 3, {{1, in}, {1, out}, {1, out}}},
        {&IsA<CLogicConditionBlock>, 4, {{1, out}, {1, out}, {1, in}, {6, out}}},
        {&IsA<CLogicInitBlock>, 1, {{1, out}}},
        {&IsA<CLogicTerminatorBlock>, 1, {{1, in}}},
    };
    for (const SRow& row : s_rows) {
        if (row.pTest(pBlock))
            return nList >= 0 && nList < row.nCount ? row.kinds[nList] : kNoPin;
    }
    return kNoPin;
}

int32_t CLogicHOController::FindPinList(int32_t nPin, const CLogicBlock* pBlock, int32_t nKind, int32_t nDirection)
{
    // These classes number their pins as their lists; a pin past the lists names none.
    if (IsA<CLogicCounterBlock>(pBlock) || IsA<CLogicMemoryBlock>(pBlock))
        return nPin >= 0 && nPin <= 2 ? nPin : -1;
    // Kind and direction are ignored here because they could not tell the lists apart: lists 0 and
    // 1 of a condition block are both outputs of kind 1, as are lists 1 and 2 of a counter.
    if (IsA<CLogicConditionBlock>(pBlock))
        return nPin >= 0 && nPin <= 3 ? nPin : -1;
    // For the remaining classes the pin number is ignored instead. No kind and direction pair
    // occurs twice in their rows, so at most one list fits.
    const CLogicPinKind wanted{nKind, nDirection};
    for (int32_t i = pBlock->GetListCount() - 1; i >= 0; --i) {
        if (GetPinKind(pBlock, i) == wanted)
            return i;
    }
    return -1;
}

CLogicPinKind CLogicHOController::GetDefaultPinKind(const CLogicBlock* pBlock, int32_t nPin, int32_t nKind,
                                                    int32_t nDirection)
{
    // The pins that stand for the list of the same number, from 0 up to nLast.
    const auto listOfPin = [&](int32_t nLast) { return nPin >= 0 && nPin <= nLast ? GetPinKind(pBlock, nPin) : kNoPin; };
    // The pin number has no say for an object block; the kind asked for fixes the direction. Asked
    // with kNone it answers kNone, which tells CanConnect to take the kind from the other end.
    if (IsA<CLogicObjectBlock>(pBlock)) {
        switch (nKind) {
        case 0: return {0, CLogicPinKind::kInput};
        case 6: return {6, CLogicPinKind::kInput};
        case 1: return {1, CLogicPinKind::kInput};
        case 2: return {2, CLogicPinKind::kOutput};
        default: return {nKind, nDirection};
        }
    }
    if (IsA<CLogicActionBlock>(pBlock) || IsA<CLogicConditionBlock>(pBlock))
        return listOfPin(3);
    if (IsA<CLogicActionObjectBlock>(pBlock)) {
        if (nPin == 1)
            return GetPinKind(pBlock, 1);
        return {nKind == 0 ? 0 : 1, CLogicPinKind::kInput};
    }
    if (IsA<CLogicSummatorBlock>(pBlock)) {
        // A summator has more pins than lists: pins 0 and 1 both stand for input list 0, and pin 2
        // stands for output list 1.
        if (nPin == 0 || nPin == 1)
            return GetPinKind(pBlock, 0);
        return nPin == 2 ? GetPinKind(pBlock, 1) : kNoPin;
    }
    if (IsA<CLogicLocationBlock>(pBlock) || IsA<CLogicMessageBlock>(pBlock))
        return listOfPin(1);
    if (IsA<CLogicCounterBlock>(pBlock) || IsA<CLogicMemoryBlock>(pBlock))
        return listOfPin(2);
    if (IsA<CLogicInitBlock>(pBlock) || IsA<CLogicTerminatorBlock>(pBlock))
        return listOfPin(0);
    return kNoPin;
}

// Every acceptance by CanConnect passes through here. List 1 of an action block, an output of kind
// 0, may go to list 0 of an action-object block, an input of kind 0; list 2 of the action, an
// output of kind 1, may not. A refusal carries -1 for both lists and an empty text.
CLogicConnectAnswer CLogicHOController::MakeConnectResult(const CLogicPinKind& source, int32_t nSourceList,
                                                          const CLogicPinKind& target, int32_t nTargetList)
{
    if (nSourceList >= 0 && nTargetList >= 0 && source.m_nDirection == CLogicPinKind::kOutput &&
        target.m_nDirection == CLogicPinKind::kInput && source.m_nKind == target.m_nKind &&
        source.m_nKind != CLogicPinKind::kNone)
        return {true, nSourceList, nTargetList, Engine::CString()};
    return {false, -1, -1, Engine::CString()};
}

// A pin that already has connectors keeps the list they are on. The answer therefore depends on
// the present wiring as well as on the classes, and the fixed tables decide alone only when both
// pins are free.
CLogicConnectAnswer CLogicHOController::CanConnect(CLogicBlock* pSource, int32_t nSourcePin, CLogicBlock* pTarget,
                                                   int32_t nTargetPin)
{
    const CLogicConnectAnswer refused{false, -1, -1, Engine::CString()};
    const int32_t nOut = FindOutputListOfPin(pSource, nSourcePin);
    const int32_t nIn = FindInputListOfPin(pTarget, nTargetPin);
    if (nOut >= 0 && nIn >= 0)
        return MakeConnectResult(GetPinKind(pSource, nOut), nOut, GetPinKind(pTarget, nIn), nIn);

    // One side is wired already: the other side's pin must name a list of the matching kind.
    const auto matchSide = [](const CLogicBlock* pBlock, int32_t nPin, const CLogicPinKind& known,
                              CLogicPinKind& kind) {
        kind = {known.m_nKind, Opposite(known.m_nDirection)};
        const int32_t nList = FindPinList(nPin, pBlock, kind.m_nKind, kind.m_nDirection);
        // Both lookups must agree, as FindPinList disregards either the kind or the pin, depending
        // on the class. Suppose the target is wired on an input of kind 0 and the source is an
        // action block: FindPinList gives list 1 for whatever pin is passed, but only pin 1 has
        // the default kind 0 output, so pin 2 is refused.
        if (nList < 0 || !(GetDefaultPinKind(pBlock, nPin, kind.m_nKind, kind.m_nDirection) == kind))
            return -1;
        return nList;
    };
    if (nIn >= 0) {
        const CLogicPinKind target = GetPinKind(pTarget, nIn);
        CLogicPinKind source;
        const int32_t nList = matchSide(pSource, nSourcePin, target, source);
        return nList < 0 ? refused : MakeConnectResult(source, nList, target, nIn);
    }
    if (nOut >= 0) {
        const CLogicPinKind source = GetPinKind(pSource, nOut);
        CLogicPinKind target;
        const int32_t nList = matchSide(pTarget, nTargetPin, source, target);
        return nList < 0 ? refused : MakeConnectResult(source, nOut, target, nList);
    }

    // Neither pin is wired, so both are asked for their own kind, and a side without one adopts
    // the other's. From an object block to pin 0 of an action block, the target answers kind 2
    // input, the source asked again with kind 2 answers kind 2 output, and list 0 is joined to
    // list 0. Two object blocks both answer kNone and are refused.
    CLogicPinKind source = GetDefaultPinKind(pSource, nSourcePin, CLogicPinKind::kNone, 0);
    CLogicPinKind target = GetDefaultPinKind(pTarget, nTargetPin, CLogicPinKind::kNone, 0);
    const bool bSourceNone = source.m_nKind == CLogicPinKind::kNone;
    const bool bTargetNone = target.m_nKind == CLogicPinKind::kNone;
    if (bSourceNone && bTargetNone)
        return refused;
    if (bSourceNone)
        source = GetDefaultPinKind(pSource, nSourcePin, target.m_nKind, target.m_nDirection);
    else if (bTargetNone)
        target = GetDefaultPinKind(pTarget, nTargetPin, source.m_nKind, source.m_nDirection);
    return MakeConnectResult(source, FindPinList(nSourcePin, pSource, source.m_nKind, source.m_nDirection), target,
                             FindPinList(nTargetPin, pTarget, target.m_nKind, target.m_nDirection));
}

// A result of -1 means that no connector leaves from this pin yet, which CanConnect takes as a
// free pin.
int32_t CLogicHOController::FindOutputListOfPin(CLogicBlock* pBlock, int32_t nPin)
{
    return FindLastList(pBlock, [nPin](const CLogicConnectorList& list) { return OutputsHaveSourcePin(list, nPin); });
}

int32_t CLogicHOController::FindInputListOfPin(CLogicBlock* pBlock, int32_t nPin)
{
    return FindLastList(pBlock, [nPin](const CLogicConnectorList& list) { return InputsHaveTargetPin(list, nPin); });
}

void CLogicHOController::GetBackgroundColor(void*, Engine::CColor& color)
{
    color = ColorOf(169, 219, 185);
}

// Where no case below applies, the width is 3 and the colour stays as the caller passed it in.
// That includes connectors leaving links of classes other than action and action-object, since the
// link's own type matches none of the cases.
void CLogicHOController::GetConnectorStyle(CLogicConnector* pConnector, CLogicConnectorStyle& style)
{
    style.m_fWidth = 3.0f;
    const CLogicBlock* pSource = pConnector->m_pSource->GetBlock();
    const int32_t nList = pConnector->m_pSource->GetIndex();
    // Action and action-object blocks colour their links' connectors as their own.
    if (IsMasterA<CLogicActionBlock>(pSource) || IsMasterA<CLogicActionObjectBlock>(pSource))
        pSource = pSource->GetMaster();

    const auto set = [&](Engine::CColor color, float fWidth) {
        style.m_color = color;
        style.m_fWidth = fWidth;
    };
    if (IsA<CLogicActionObjectBlock>(pSource) && nList == 1)
        set(ColorOf(0, 0, 255), 1.0f);
    else if (IsA<CLogicActionBlock>(pSource) && nList == 2)
        set(ColorOf(255, 0, 0), 1.0f);
    else if (IsA<CLogicObjectBlock>(pSource) && nList == 0)
        set(ColorOf(160, 160, 160), 3.0f);
    else if (IsA<CLogicSummatorBlock>(pSource) && nList == 1)
        set(ColorOf(208, 121, 132), 1.0f);
    else if (IsA<CLogicCounterBlock>(pSource) && nList == 2)
        set(ColorOf(255, 0, 0), 1.0f);
    else if (IsA<CLogicLocationBlock>(pSource) && nList == 1)
        set(ColorOf(0, 114, 54), 1.0f);
    else if (IsA<CLogicConditionBlock>(pSource) && nList == 1)
        set(ColorOf(0, 0, 255), 1.0f);
    else if ((IsA<CLogicInitBlock>(pSource) && nList == 0) || (IsA<CLogicMessageBlock>(pSource) && nList == 1))
        style.m_fWidth = 1.0f;
}

// Reads the master's properties, so a link shows the same caption as its master. The text is the
// last name of the place object's path, or empty when there is no such path or it has no names.
Engine::CString CLogicHOController::GetBlockCaption(CLogicBlock* pBlock)
{
    const CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    const PlaceSDK::CSettingDefinition* pDefinition = properties.GetRegistry().Find(Engine::CString("PlaceObject"));
    // The registry's type is checked first, because another graph may have registered the same
    // property name with a different type.
    if (pDefinition == nullptr || pDefinition->m_pType != PlaceSDK::GetPropertyTypeById(PlaceSDK::PROPERTY_PLACE_OBJECT))
        return Engine::CString();
    const CPlaceObjectPath* pPath = FindPlaceObject(properties, "PlaceObject");
    if (pPath == nullptr || pPath->m_names.empty())
        return Engine::CString();
    return pPath->m_names.back();
}

namespace {

// SetControllerByName finds the class by this name and builds it through the constructor whose
// parameter is called "pDoc"; changing either string would make that call throw.
const bool s_bLogicHOControllerRegistered = [] {
    Engine::Reflection::CClassRegistration<CLogicHOController>("LogicSDK::CLogicHOController")
        .Base<CLogicBaseController>()
        .Constructor<CLogicDocument*>({"pDoc"});
    return true;
}();

}  // namespace

}  // namespace LogicSDK
