/*
 * Runs ExpandCounterBlocks and ExpandPersonDialogs on small layers built in memory and compares
 * the outcome as text. Each test adds blocks and connectors, calls a rewrite once per layer, then
 * checks what the helpers read back: block names in layer order and one line per connector in
 * block, list and output order. The order is part of the expectation, so adding the blocks of a
 * test in another order changes the expected lists even when the wiring stays the same.
 */
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicRewrites.h"
#include "sdk/logic/tests/HOTestSupport.h"
#include "sdk/logic/tests/LogicTestSupport.h"
#include "sdk/place/PlacePropertyType.h"
#include "tests/support/BoxedValues.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace LogicSDK;
using LogicTests::AddBlock;
using LogicTests::AddLayer;
using LogicTests::Connect;
using LogicTests::CRecordingDocument;
using LogicTests::PlacePath;
using PlaceSDK::GetPropertyTypeById;
using TestSupport::Boxed;
using TestSupport::ErrorOf;

namespace {

using CStrings = std::vector<std::string>;

// "source list/pin>target list/pin kind value" and each property as " name=value".
std::string Describe(const CLogicConnector* pConnector)
{
    // A connector from list 2, pin 2 of block "A" to list 0, pin 0 of block "hero" begins "A
    // 2/2>hero 0/0 k0 v0"; its properties follow.
    std::ostringstream out;
    out << pConnector->m_pSource->GetBlock()->m_sName.CStr() << " " << pConnector->m_pSource->GetIndex() << "/"
        << pConnector->m_nSourcePin << ">" << pConnector->m_pTarget->GetBlock()->m_sName.CStr() << " "
        << pConnector->m_pTarget->GetIndex() << "/" << pConnector->m_nTargetPin << " k" << pConnector->m_nKind
        << " v" << pConnector->m_nValue;
    for (const auto& entry : pConnector->m_properties.GetValues()) {
        out << " " << entry.name.CStr() << "=";
        // Floats are printed by their own value, so a delay of 1.5 keeps its fraction; other types
        // go through the integer getter.
        if (const auto* pFloat = PlaceSDK::ValueAs<PlaceSDK::CPlaceFloatValue>(entry.pValue))
            out << pFloat->GetValue();
        else
            out << GetIntegerProperty(pConnector->m_properties, entry.name.CStr(), -1);
    }
    return out.str();
}

// Every connector of the layer, block by block and list by list, from the outputs' side.
CStrings LayerConnectors(const CLogicLayer* pLayer)
{
    // Walking only the output lists puts a connector under its source block, which is why a target
    // such as "T1" has no line of its own.
    CStrings result;
    for (int32_t i = 0; i < pLayer->GetBlockCount(); ++i) {
        CLogicBlock* pBlock = pLayer->GetBlock(i);
        for (int32_t nList = 0; nList < pBlock->GetListCount(); ++nList) {
            for (const CLogicConnector* pConnector : pBlock->GetList(nList)->m_outputs)
                result.push_back(Describe(pConnector));
        }
    }
    return result;
}

// Names come in the layer's index order, so a comparison shows where a block was put as well as
// whether it is there.
CStrings BlockNames(const CLogicLayer* pLayer)
{
    CStrings result;
    for (int32_t i = 0; i < pLayer->GetBlockCount(); ++i)
        result.emplace_back(pLayer->GetBlock(i)->m_sName.CStr());
    return result;
}

// The path uses the same "f" and "l" parts as AddPerson, so a message and a person block given the
// same name refer to the same place object.
void SetPerson(CLogicBlock* pMessage, const char* pProperty, const char* pName)
{
    pMessage->m_properties.SetValue(Engine::CString(pProperty), GetPropertyTypeById(PlaceSDK::PROPERTY_PLACE_OBJECT),
                                    Boxed(PlacePath("f", "l", {pName})));
}

// Unlike AddBlock, this passes no block name; the expected lines find the block under the place
// object's own name, such as "hero".
CLogicBlock* AddPerson(CRecordingDocument& document, CLogicLayer* pLayer, const char* pName)
{
    CLogicBlock* pPerson = document.HO().CreateBlockForPlaceObject(PlacePath("f", "l", {pName}));
    document.InsertBlock(pLayer, pPerson, -1);
    return pPerson;
}

}  // namespace

TEST(LogicRewritesTest, CounterBecomesAnOrAndAnAndSummator)
{
    CRecordingDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    CLogicBlock* pInit = AddBlock(document, pLayer, document.CreateInitBlock(), "In1");
    CLogicBlock* pGate = AddBlock(document, pLayer, document.CreateCounterBlock(), "Gate");
    CLogicBlock* pSummator = AddBlock(document, pLayer, document.CreateSummatorBlock(), "In2");
    CLogicBlock* pFirst = AddBlock(document, pLayer, document.CreateMessageBlock(), "T1");
    CLogicBlock* pSecond = AddBlock(document, pLayer, document.CreateMessageBlock(), "T2");
    // Position, flags, value and an extra property get distinctive values here, so that the checks
    // at the end can tell that both summators took them from the counter.
    pGate->m_position = Engine::Geometry::CVector2(3.0f, 4.0f);
    pGate->m_nFlags = 0x0E;
    pGate->m_nValue = 9;
    pGate->m_properties.SetValue(Engine::CString("Note"), GetPropertyTypeById(PlaceSDK::PROPERTY_INT),
                                 Boxed(int32_t{42}));

    // Kind 1 and value 5 differ from the other connectors' 0 and 0, so a copy that dropped either
    // would show in the expected lines.
    CLogicConnector* pWeighted = Connect(document, pInit, 0, 0, pGate, 0, 0, 1);
    pWeighted->m_nValue = 5;
    SetFlagsProperty(Connect(document, pSummator, 1, 2, pGate, 0, 0)->m_properties, "ConnectorFlags", 6,
                     "EConnectorFlags");
    // The counter's list 1 feeds T1 and its list 2 feeds T2. After the rewrite list 1 belongs to
    // the AND and list 2 to the OR.
    Connect(document, pGate, 1, 1, pFirst, 0, 0);
    Connect(document, pGate, 2, 2, pSecond, 0, 0);

    ExpandCounterBlocks(document);

    // The counter at index 1 is gone, so In2 moves up from 2 to 1, and the two summators stand at
    // the end as 4 and 5.
    EXPECT_EQ(BlockNames(pLayer), (CStrings{"In1", "In2", "T1", "T2", "Gate_OR", "Gate_AND"}));
    // Two inputs go to both summators and two outputs to one each: 2 × 2 + 2 = 6 lines. The
    // outputs leave from list 1, pin 2, whichever list and pin they had on the counter, and T2
    // comes first because Gate_OR stands before Gate_AND.
    const CStrings expected = {
        "In1 0/0>Gate_OR 0/0 k1 v5",
        "In1 0/0>Gate_AND 0/0 k1 v5",
        "In2 1/2>Gate_OR 0/0 k0 v0 ConnectorFlags=6",
        "In2 1/2>Gate_AND 0/0 k0 v0 ConnectorFlags=6",
        "Gate_OR 1/2>T2 0/0 k0 v0",
        "Gate_AND 1/2>T1 0/0 k0 v0",
    };
    EXPECT_EQ(LayerConnectors(pLayer), expected);
    // Pairs of block index and expected SummatorType: Gate_OR at 4 has type 2, Gate_AND at 5 has
    // type 1.
    for (const auto& [nIndex, nType] : {std::pair{4, 2}, std::pair{5, 1}}) {
        const CLogicBlock* pResult = pLayer->GetBlock(nIndex);
        SCOPED_TRACE(pResult->m_sName.CStr());
        EXPECT_EQ(pResult->GetType(), CLogicSummatorBlock::GetStaticType());
        EXPECT_EQ(GetIntegerProperty(pResult->m_properties, "SummatorType"), nType);
        EXPECT_EQ(GetIntegerProperty(pResult->m_properties, "Note"), 42);
        // The copied "Note" and the added "SummatorType" make two; a further property left on the
        // summator would fail here.
        EXPECT_EQ(pResult->m_properties.GetValues().Size(), 2u);
        EXPECT_EQ(pResult->m_position.x, 3.0f);
        EXPECT_EQ(pResult->m_position.y, 4.0f);
        // 0x0E has the bits 8, 4 and 2; the rewrite clears 8 and keeps the others, which gives
        // 0x06.
        EXPECT_EQ(pResult->m_nFlags, 0x06);
        EXPECT_EQ(pResult->m_nValue, 9);
        EXPECT_EQ(pResult->m_pLayer, pLayer);
    }
}

TEST(LogicRewritesTest, CountersWithoutAllowedConnectionsOrWiredToThemselves)
{
    // Unconnected, and connected under the null controller, which allows nothing: two bare summators each.
    CRecordingDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    AddBlock(document, pLayer, document.CreateCounterBlock(), "Lone");
    ExpandCounterBlocks(document);
    EXPECT_EQ(BlockNames(pLayer), (CStrings{"Lone_OR", "Lone_AND"}));
    EXPECT_EQ(LayerConnectors(pLayer), CStrings{});

    CLogicDocument plain;
    CLogicLayer* pPlainLayer = AddLayer(plain);
    CLogicBlock* pInit = AddBlock(plain, pPlainLayer, plain.CreateInitBlock(), "In");
    CLogicBlock* pCounter = AddBlock(plain, pPlainLayer, plain.CreateCounterBlock(), "C");
    Connect(plain, pInit, 0, 0, pCounter, 0, 0);
    ExpandCounterBlocks(plain);
    EXPECT_EQ(BlockNames(pPlainLayer), (CStrings{"In", "C_OR", "C_AND"}));
    // The connector from In to the counter goes with the counter and no copy replaces it, so the
    // list is empty although In is still there.
    EXPECT_EQ(LayerConnectors(pPlainLayer), CStrings{});

    // A counter feeding its own input: the connectors made while walking its lists are walked safely, and the
    // loop ends up on the summators.
    CRecordingDocument looped;
    CLogicLayer* pLoopLayer = AddLayer(looped);
    CLogicBlock* pLoop = AddBlock(looped, pLoopLayer, looped.CreateCounterBlock(), "L");
    Connect(looped, pLoop, 1, 1, pLoop, 0, 0);
    ExpandCounterBlocks(looped);
    // An input is copied to both summators and list 1 belongs to the AND, so the single loop
    // becomes two connectors, both from L_AND.
    EXPECT_EQ(LayerConnectors(pLoopLayer), (CStrings{"L_AND 1/2>L_OR 0/0 k0 v0", "L_AND 1/2>L_AND 0/0 k0 v0"}));
}

TEST(LogicRewritesTest, ASummatorTypeTypedOtherwiseFailsTheRewriteWithoutLeavingBlocks)
{
    // The share count is taken before any block holds the text, as the baseline for the comparison
    // at the end.
    const Engine::CString label("a text long enough for a buffer of its own");
    const int32_t nAlone = LogicTests::SharesOf(label);
    {
        CRecordingDocument document;
        // With the setting registered as a float, giving a summator its type hits a type mismatch,
        // which is the error expected below.
        document.GetRegistry().AddSetting(Engine::CString("SummatorType"),
                                          GetPropertyTypeById(PlaceSDK::PROPERTY_FLOAT));
        CLogicLayer* pLayer = AddLayer(document);
        CLogicBlock* pCounter = AddBlock(document, pLayer, document.CreateCounterBlock(), "C");
        // The summators copy the counter's properties before they are typed.
        SetTypedProperty(pCounter->m_properties, "Label", PlaceSDK::PROPERTY_STRING, label);
        EXPECT_EQ(ErrorOf([&] { ExpandCounterBlocks(document); }), "Property types don't match");
        // Only the counter is left: neither summator may reach the layer when the rewrite throws.
        EXPECT_EQ(BlockNames(pLayer), CStrings{"C"});
    }
    // This must come after the inner scope, once the document and its blocks are destroyed. A
    // summator that outlived them would still hold its copy of "Label" and keep the count above
    // nAlone.
    EXPECT_EQ(LogicTests::SharesOf(label), nAlone);
}

TEST(LogicRewritesTest, PersonDialogsLinkToThePersonsObjectBlocks)
{
    CRecordingDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    AddPerson(document, pLayer, "hero");
    AddPerson(document, pLayer, "sidekick");
    const auto block = [&](CLogicBlock* pBlock, const char* pName) { return AddBlock(document, pLayer, pBlock, pName); };

    // A chain of three messages of the hero, with a start delay.
    CLogicBlock* pStart = block(document.CreateActionBlock(), "A");
    CLogicBlock* pChain[3] = {block(document.CreateMessageBlock(), "M1"), block(document.CreateMessageBlock(), "M2"),
                              block(document.CreateMessageBlock(), "M3")};
    for (CLogicBlock* pMessage : pChain)
        SetPerson(pMessage, "PersonPlaceObject", "hero");
    // The delay is set on the first message of the chain and is expected on the connector from A,
    // the block that starts the dialog.
    pChain[0]->m_properties.SetValue(Engine::CString("PersonDialogDelay"),
                                     GetPropertyTypeById(PlaceSDK::PROPERTY_FLOAT), Boxed(1.5f));
    Connect(document, pStart, 2, 2, pChain[0], 0, 0);
    Connect(document, pChain[0], 1, 1, pChain[1], 0, 0);
    Connect(document, pChain[1], 1, 1, pChain[2], 0, 0);

    // A lone message of both persons, fed by two blocks, with a delay of 0.
    CLogicBlock* pLone = block(document.CreateMessageBlock(), "L");
    // One end and two starts for each of two persons: 2 × (1 + 2) = 6 of the expected lines come
    // from this message.
    SetPerson(pLone, "PersonPlaceObject", "hero");
    SetPerson(pLone, "Person2PlaceObject", "sidekick");
    pLone->m_properties.SetValue(Engine::CString("PersonDialogDelay"), GetPropertyTypeById(PlaceSDK::PROPERTY_FLOAT),
                                 Boxed(0.0f));
    Connect(document, block(document.CreateActionBlock(), "B"), 2, 2, pLone, 0, 0);
    Connect(document, block(document.CreateSummatorBlock(), "S"), 1, 2, pLone, 0, 0);

    // An unknown first person, and a message feeding itself (neither a start nor an end).
    CLogicBlock* pGhost = block(document.CreateMessageBlock(), "G");
    // No block was added for "ghost", so just the second person gets a connector; nothing feeds G,
    // so there is no start line for it.
    SetPerson(pGhost, "PersonPlaceObject", "ghost");
    SetPerson(pGhost, "Person2PlaceObject", "sidekick");
    CLogicBlock* pSelf = block(document.CreateMessageBlock(), "Self");
    SetPerson(pSelf, "PersonPlaceObject", "hero");
    Connect(document, pSelf, 1, 1, pSelf, 0, 0);

    // Taken before the rewrite, so that the loop below can leave out the connectors the test made
    // itself.
    const CStrings before = LayerConnectors(pLayer);
    ExpandPersonDialogs(document.HO(), document);

    CStrings added;
    for (const std::string& line : LayerConnectors(pLayer)) {
        if (std::find(before.begin(), before.end(), line) == before.end())
            added.push_back(line);
    }
    // Flags 8 mark a connector from the block that feeds a dialog's first message, flags 4 one
    // from its last message. M1 and M2 pass on to another message of the hero, so the chain ends
    // at M3 alone. The delay of 0 on L leaves no Delay property on the lines from B and S.
    const CStrings expected = {
        "A 2/2>hero 0/0 k0 v0 ConnectorFlags=8 Delay=1.5",
        "M3 1/1>hero 0/0 k0 v0 ConnectorFlags=4",
        "L 1/1>hero 0/0 k0 v0 ConnectorFlags=4",
        "L 1/1>sidekick 0/0 k0 v0 ConnectorFlags=4",
        "B 2/2>hero 0/0 k0 v0 ConnectorFlags=8",
        "B 2/2>sidekick 0/0 k0 v0 ConnectorFlags=8",
        "S 1/2>hero 0/0 k0 v0 ConnectorFlags=8",
        "S 1/2>sidekick 0/0 k0 v0 ConnectorFlags=8",
        "G 1/1>sidekick 0/0 k0 v0 ConnectorFlags=4",
    };
    EXPECT_EQ(added, expected);
    EXPECT_EQ(document.GetRegistry().GetEnumName(Engine::CString("ConnectorFlags")).CStr(),
              std::string("EConnectorFlags"));
}
