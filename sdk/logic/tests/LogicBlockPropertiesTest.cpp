/*
 * Pins down what the hidden-object controller puts into new blocks and connectors, and what it
 * reports when it checks a document. The tests call the creation hooks by hand, because creating a
 * block does not fill in its defaults; blocks that skip the hook are the ones the check finds
 * lacking. Describe turns a property set into strings, and CRecordingDocument logs the message
 * hooks as they are called, so the expected lists fix the order as well as the content.
 */
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/tests/HOTestSupport.h"
#include "sdk/logic/tests/LogicTestSupport.h"
#include "sdk/place/PlacePropertyType.h"
#include "tests/support/BoxedValues.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace LogicSDK;
using LogicTests::AddBlock;
using LogicTests::AddLayer;
using LogicTests::Connect;
using LogicTests::CRecordingDocument;
using PlaceSDK::GetPropertyTypeById;
using TestSupport::Boxed;
using TestSupport::ErrorOf;

namespace {

// "name type value enum" of each property of the set, in name order.
std::vector<std::string> Describe(const PlaceSDK::CPlaceCustomProperties& properties)
{
    std::vector<std::string> result;
    for (const auto& entry : properties.GetValues()) {
        const Engine::CString& name = entry.name;
        // Type and enum name come from the registry and just the value from the set, so a
        // comparison also covers how the setting was registered.
        const PlaceSDK::CSettingDefinition& definition = properties.GetRegistry().FindSetting(name);
        result.push_back(std::string(name.CStr()) + " " + definition.m_pType->GetName().CStr() + " " +
                         std::to_string(GetIntegerProperty(properties, name.CStr(), -1)) + " " +
                         definition.m_sEnumName.CStr());
    }
    return result;
}

using CStrings = std::vector<std::string>;

}  // namespace

// Two tables drive this test: one row per block type, then one per source block and output list.
// An empty list means that the hook must add nothing.
TEST(LogicBlockPropertiesTest, DefaultsOfNewBlocksAndConnectors)
{
    CRecordingDocument document;
    CLogicHOController& ho = document.HO();
    struct SCase {
        CLogicBlock* pBlock;
        CStrings properties;
    };
    const SCase blocks[] = {
        {document.CreateObjectBlock(), {"InitFlags flags 3 EObjectBlockInitFlags"}},
        {document.CreateSummatorBlock(), {"SummatorType enum 1 ESummatorBlockTypes"}},
        {document.CreateLocationBlock(), {"LocationInitFlags flags 1 ELocationBlockFlags"}},
        {document.CreateActionObjectBlock(), {"ActionObjectType enum 1 EActionObjectBlockType"}},
        {document.CreateActionBlock(), {}},    {document.CreateMessageBlock(), {}},
        {document.CreateCounterBlock(), {}},   {document.CreateConditionBlock(), {}},
        {document.CreateInitBlock(), {}},      {document.CreateTerminatorBlock(), {}},
        {document.CreateMemoryBlock(), {}},
    };
    for (const SCase& c : blocks) {
        ho.OnBlockCreated(c.pBlock);
        EXPECT_EQ(Describe(c.pBlock->m_properties), c.properties);
    }

    CLogicBlock* pAction = document.CreateActionBlock();
    CLogicBlock* pSummator = document.CreateSummatorBlock();
    CLogicBlock* pMessage = document.CreateMessageBlock();
    CLogicBlock* pObject = document.CreateObjectBlock();
    CLogicBlock* pCondition = document.CreateConditionBlock();
    // The value is 0, but the property has to exist: the check reports a connector that lacks it,
    // as "mnone" shows further down.
    const CStrings flags = {"ConnectorFlags flags 0 EConnectorFlags"};
    struct SConnectorCase {
        CLogicBlock* pSource;
        int32_t nList;
        CStrings properties;
    };
    // The target is the same list in these rows, so the source's type and list make the
    // difference: lists 1 to 3 of an action get flags and its list 0 gets none, while the object
    // and condition rows get nothing.
    const SConnectorCase connectors[] = {
        {pAction, 0, {}},     {pAction, 1, flags},    {pAction, 2, flags},   {pAction, 3, flags},
        {pSummator, 1, flags}, {pSummator, 0, {}},    {pMessage, 1, flags},  {pObject, 0, {}},
        {pObject, 3, {}},     {pCondition, 1, {}},    {pCondition, 3, {}},
    };
    for (const SConnectorCase& c : connectors) {
        SCOPED_TRACE(c.nList);
        CLogicConnector* pConnector = document.CreateConnector(c.pSource->GetList(c.nList), pMessage->GetList(0), 0, 0);
        ho.OnConnectorCreated(pConnector);
        EXPECT_EQ(Describe(pConnector->m_properties), c.properties);
    }
}

TEST(LogicBlockPropertiesTest, DefaultOfAnotherTypeInTheRegistryThrows)
{
    CRecordingDocument document;
    // Has to be registered before the hook runs, so that the hook meets a float where its own
    // default is of the flags type.
    document.GetRegistry().AddSetting(Engine::CString("InitFlags"), GetPropertyTypeById(PlaceSDK::PROPERTY_FLOAT));
    CLogicBlock* pBlock = document.CreateObjectBlock();
    EXPECT_EQ(ErrorOf([&] { document.HO().OnBlockCreated(pBlock); }), "Property types don't match");
    // The type clash must surface before anything is stored, so no half-made default stays on the
    // block.
    EXPECT_EQ(pBlock->m_properties.GetValues().Size(), 0u);
}

// One graph holds the cases. Its blocks skip OnBlockCreated, so their defaults are missing and
// give the check something to find.
TEST(LogicBlockPropertiesTest, CheckReportsMissingPropertiesAndQuestErrors)
{
    CRecordingDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    const auto block = [&](CLogicBlock* pBlock, const char* pName) { return AddBlock(document, pLayer, pBlock, pName); };
    const auto setFlags = [](CLogicConnector* pConnector, uint32_t nBits) {
        SetFlagsProperty(pConnector->m_properties, "ConnectorFlags", nBits, "EConnectorFlags");
    };

    block(document.CreateObjectBlock(), "obj");
    CLogicBlock* pAction = block(document.CreateActionBlock(), "act");
    CLogicBlock* pChecked = block(document.CreateActionBlock(), "act5");
    // The one block given ActionFlags. Its connector to "t" carries ConnectorFlags 0, like the one
    // from "act" to "m0", but no Quest error is expected for it.
    pChecked->m_properties.SetValue(Engine::CString("ActionFlags"), GetPropertyTypeById(PlaceSDK::PROPERTY_INT),
                                    Boxed(int32_t{5}));
    // Three messages on the same output differ in their connector's flags: 16 brings no report, 0
    // brings a Quest error, and no property at all brings the Quest error and a report of the
    // missing property.
    setFlags(Connect(document, pAction, 2, 2, block(document.CreateMessageBlock(), "m16"), 0, 0), 16);
    setFlags(Connect(document, pAction, 2, 2, block(document.CreateMessageBlock(), "m0"), 0, 0), 0);
    Connect(document, pAction, 2, 2, block(document.CreateMessageBlock(), "mnone"), 0, 0);
    // These connectors have no ConnectorFlags either, but unlike the one to "mnone" they are
    // expected to bring no report.
    for (const auto& [pTarget, pName] : {std::pair{document.CreateSummatorBlock(), "sum"},
                                         std::pair{document.CreateCounterBlock(), "cnt"},
                                         std::pair{document.CreateActionObjectBlock(), "ao"}})
        Connect(document, pAction, 2, 2, block(pTarget, pName), 0, 0);
    setFlags(Connect(document, pChecked, 2, 2, block(document.CreateTerminatorBlock(), "t"), 0, 0), 0);
    // Not the flow output: not checked.
    Connect(document, pAction, 1, 1, document.GetLayer(0)->GetBlock(0), 1, 1);
    CLogicBlock* pInit = block(document.CreateInitBlock(), "ini");
    Connect(document, pInit, 0, 0, pChecked, 3, 3);

    document.HO().CheckDocument();
    // Blocks come in layer order, and a clear precedes the reports on the same block or connector.
    // A block's connectors are handled between its clear and its own reports, as "ini" shows. They
    // follow the output lists, not their age: "act>obj" was made after the other connectors of
    // "act" but leaves from list 1, so it comes first. Block texts end in a newline, connector
    // texts do not.
    const CStrings expected = {
        "clear obj",
        "report obj: Property InitFlags does not exist\n",
        "report obj: Property PlaceObject does not exist\n",
        "clear act",
        "clear act>obj",
        "clear act>m16",
        "clear act>m0",
        "report act>m0: Quest error",
        "clear act>mnone",
        "report act>mnone: Quest error",
        "report act>mnone: Property ConnectorFlags does not exist",
        "clear act>sum",
        "clear act>cnt",
        "clear act>ao",
        "clear act5",
        "clear act5>t",
        "clear m16",
        "clear m0",
        "clear mnone",
        "clear sum",
        "report sum: Property SummatorType does not exist\n",
        "clear cnt",
        "clear ao",
        "report ao: Property ActionObjectFlags does not exist\n",
        "clear t",
        "report t: Property HiddenObjectIndex does not exist\n",
        "clear ini",
        "clear ini>act5",
        "report ini>act5: Property ConnectorFlags does not exist",
        "report ini: Property HiddenObjectIndex does not exist\n",
    };
    EXPECT_EQ(document.m_calls, expected);

    // A plain document's hooks record nothing: the check leaves the document as it was.
    CLogicDocument plain;
    plain.SetControllerByName(Engine::CString("LogicSDK::CLogicHOController"));
    CLogicLayer* pPlainLayer = AddLayer(plain);
    CLogicBlock* pObject = AddBlock(plain, pPlainLayer, plain.CreateObjectBlock(), "obj");
    // With its default set, "obj" still lacks PlaceObject and "ini" lacks HiddenObjectIndex, so
    // the check meets errors here too and must still change nothing.
    plain.GetController().OnBlockCreated(pObject);
    CLogicBlock* pPlainInit = AddBlock(plain, pPlainLayer, plain.CreateInitBlock(), "ini");
    Connect(plain, pPlainInit, 0, 0, pObject, 0, 0);
    // Taken once the graph is complete. The live count would reveal objects left behind in the
    // arena, the bytes a change in what gets saved.
    const int32_t nLive = plain.GetArena().GetLiveCount();
    const LogicTests::CBytes before = LogicTests::WriteDocument(plain);
    plain.GetController().CheckDocument();
    EXPECT_EQ(plain.GetArena().GetLiveCount(), nLive);
    EXPECT_EQ(LogicTests::WriteDocument(plain), before);
    // The default keeps its value 3, and the missing PlaceObject has not been added.
    EXPECT_EQ(Describe(pObject->m_properties), CStrings{"InitFlags flags 3 EObjectBlockInitFlags"});
}
