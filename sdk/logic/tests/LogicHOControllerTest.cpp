/*
 * Checks the rules that CLogicHOController adds to a logic document: which list a pin stands for,
 * which pins may be connected, how connectors and captions look, and how blocks are made for place
 * objects. Most tests take the controller from a CRecordingDocument through HO(), while the first
 * gets it by reading a file that names its class. Pin lookup underlies the connection answers: a
 * pin that already has connectors resolves to the list holding them, and one without falls back to
 * defaults that depend on the block's class. Blocks made for place objects are found again by
 * their path, but not until they are inserted into a layer.
 */
#include "sdk/logic/LogicException.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/tests/HOTestSupport.h"
#include "sdk/logic/tests/LogicTestSupport.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogicFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace LogicSDK;
using LogicTests::AddBlock;
using LogicTests::AddLayer;
using LogicTests::Connect;
using LogicTests::CRecordingDocument;
using LogicTests::PlacePath;
using TestSupport::CLogicFileBuilder;
using TestSupport::ErrorOf;

namespace {

// Also requires an empty message, even for a refusal. The HO controller marks a refusal with -1
// for both lists.
void ExpectAnswer(const CLogicConnectAnswer& answer, bool bAllowed, int32_t nSource, int32_t nTarget)
{
    EXPECT_EQ(answer.bAllowed, bAllowed);
    EXPECT_EQ(answer.nSourceList, nSource);
    EXPECT_EQ(answer.nTargetList, nTarget);
    EXPECT_STREQ(answer.message.CStr(), "");
}

// Compares channel by channel with float tolerance, as the expected values are fractions of 255
// that may not be exact.
void ExpectColor(const Engine::CColor& color, const Engine::CColor& expected)
{
    EXPECT_FLOAT_EQ(color.r, expected.r);
    EXPECT_FLOAT_EQ(color.g, expected.g);
    EXPECT_FLOAT_EQ(color.b, expected.b);
    EXPECT_FLOAT_EQ(color.a, expected.a);
}

}  // namespace

TEST(LogicHOControllerTest, FileNamingTheControllerGetsOneBoundToTheDocument)
{
    CLogicFileBuilder file(0xC000);
    file.Start(1, "LogicSDK::CLogicHOController").Layer("A", 0).End();
    CLogicDocument document;
    LogicTests::ReadDocument(document, file.Data());

    auto* pController = Engine::DynamicCast<CLogicHOController>(&document.GetController());
    ASSERT_NE(pController, nullptr);
    EXPECT_EQ(pController->GetDocument(), &document);
    EXPECT_STREQ(Engine::Reflection::DescriptorOf(pController->GetType())->GetFullName().CStr(),
                 "LogicSDK::CLogicHOController");
    // The controller stores nothing of its own: the file comes back byte for byte.
    EXPECT_EQ(LogicTests::WriteDocument(document), file.Data());

    // Starts from all zeros, alpha included, so a channel the controller failed to set would show.
    Engine::CColor color(0.0f, 0.0f, 0.0f, 0.0f);
    pController->GetBackgroundColor(nullptr, color);
    ExpectColor(color, Engine::CColor(169.0f / 255.0f, 219.0f / 255.0f, 185.0f / 255.0f, 1.0f));
}

TEST(LogicHOControllerTest, PinsResolveOnlyToListsTheBlockHas)
{
    CRecordingDocument document;
    struct SCase {
        CLogicBlock* pBlock;
        int32_t nPin;
        int32_t nList;
    };
    // For these classes the pin number is itself the list index, and anything outside the block's
    // lists gives -1. A condition block has four lists, so pin 3 is its last. The kind asked for
    // does not matter: counter pin 2 is found as an input here, yet it serves as a source in
    // ConnectDecisions.
    const SCase cases[] = {
        {document.CreateCounterBlock(), 2, 2}, {document.CreateCounterBlock(), 3, -1},
        {document.CreateCounterBlock(), -1, -1}, {document.CreateMemoryBlock(), 3, -1},
        {document.CreateConditionBlock(), 3, 3}, {document.CreateConditionBlock(), 4, -1},
        {document.CreateConditionBlock(), -2, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nPin);
        EXPECT_EQ(CLogicHOController::FindPinList(c.nPin, c.pBlock, 1, CLogicPinKind::kInput), c.nList);
    }
    // Other classes take the highest list of the wanted kind, whatever the pin.
    CLogicBlock* pAction = document.CreateActionBlock();
    // Pin 9 exists on no list, yet the answer depends on the kind alone: list 2 for the output and
    // list 3 for the input. Asking for 6 matches no list and gives -1.
    EXPECT_EQ(CLogicHOController::FindPinList(9, pAction, 1, CLogicPinKind::kOutput), 2);
    EXPECT_EQ(CLogicHOController::FindPinList(9, pAction, 1, CLogicPinKind::kInput), 3);
    EXPECT_EQ(CLogicHOController::FindPinList(0, pAction, 6, CLogicPinKind::kInput), -1);
    EXPECT_EQ(CLogicHOController::GetPinKind(pAction, 4), (CLogicPinKind{4, CLogicPinKind::kInput}));
    EXPECT_EQ(CLogicHOController::GetDefaultPinKind(pAction, -1, 1, 2), (CLogicPinKind{4, CLogicPinKind::kInput}));
}

TEST(LogicHOControllerTest, ConnectDecisions)
{
    CRecordingDocument document;
    CLogicHOController& ho = document.HO();
    CLogicLayer* pLayer = AddLayer(document);
    // Puts the block into the shared layer and hands it back, so fresh blocks can be created
    // inside the calls below.
    const auto block = [&](CLogicBlock* pBlock) { return AddBlock(document, pLayer, pBlock, "b"); };

    // Fresh blocks: both sides come from the pins' default kinds.
    CLogicBlock* pObject = block(document.CreateObjectBlock());
    CLogicBlock* pAction = block(document.CreateActionBlock());
    // The list numbers in an allowed answer are where the connector would be attached, which need
    // not equal the pins: object pin 5 becomes list 0.
    ExpectAnswer(ho.CanConnect(pObject, 5, pAction, 0), true, 0, 0);
    // Two object blocks have no matching pair of lists for these pins, so the whole answer is
    // refused, not just one side.
    ExpectAnswer(ho.CanConnect(pObject, 5, block(document.CreateObjectBlock()), 2), false, -1, -1);
    CLogicBlock* pInit = block(document.CreateInitBlock());
    CLogicBlock* pTerminator = block(document.CreateTerminatorBlock());
    // Direction matters: init to terminator is allowed, but the same two blocks the other way
    // round are refused.
    ExpectAnswer(ho.CanConnect(pInit, 0, pTerminator, 0), true, 0, 0);
    ExpectAnswer(ho.CanConnect(pTerminator, 0, pInit, 0), false, -1, -1);
    ExpectAnswer(ho.CanConnect(pTerminator, 0, block(document.CreateTerminatorBlock()), 0), false, -1, -1);
    CLogicBlock* pSummator = block(document.CreateSummatorBlock());
    // Summator pins are not list indices: source pin 2 means list 1, and target pins 0 and 1 both
    // mean list 0.
    ExpectAnswer(ho.CanConnect(pSummator, 2, block(document.CreateSummatorBlock()), 0), true, 1, 0);
    ExpectAnswer(ho.CanConnect(pSummator, 2, block(document.CreateSummatorBlock()), 1), true, 1, 0);
    // Summator pin 0 is its input: as a source it is refused.
    ExpectAnswer(ho.CanConnect(pSummator, 0, block(document.CreateSummatorBlock()), 0), false, -1, -1);
    CLogicBlock* pCounter = block(document.CreateCounterBlock());
    // A counter's pin is its list index, so pin 2 gives list 2. Pin 3 has no list and is refused
    // both as a source and as a target.
    ExpectAnswer(ho.CanConnect(pCounter, 2, pSummator, 0), true, 2, 0);
    ExpectAnswer(ho.CanConnect(pCounter, 3, pSummator, 0), false, -1, -1);
    ExpectAnswer(ho.CanConnect(pSummator, 2, pCounter, 3), false, -1, -1);

    // Wired pins resolve to the lists that hold their connectors.
    CLogicBlock* pWiredObject = block(document.CreateObjectBlock());
    CLogicBlock* pWiredAction = block(document.CreateActionBlock());
    // The arguments give block, list and pin for the source and then for the target. Afterwards
    // pin 7 of the wired object stands for list 0, pin 8 for list 2, and pin 9 of the wired action
    // for list 0.
    Connect(document, pWiredObject, 0, 7, pAction, 0, 1);
    Connect(document, pInit, 0, 1, pWiredObject, 2, 8);
    // This is the same pair of pins that is asked about next, so an existing connector between two
    // pins does not prevent another.
    Connect(document, pWiredObject, 0, 7, pWiredAction, 0, 9);
    ExpectAnswer(ho.CanConnect(pWiredObject, 7, pWiredAction, 9), true, 0, 0);
    // The target pin resolves to object list 2 (flow input): no flow output on an object block.
    ExpectAnswer(ho.CanConnect(block(document.CreateObjectBlock()), 7, pWiredObject, 8), false, -1, -1);
    // The source resolves to object list 0; a fresh action pin 0 matches it.
    ExpectAnswer(ho.CanConnect(pWiredObject, 7, block(document.CreateActionBlock()), 0), true, 0, 0);
    // A source pin that resolves to an input list is refused.
    ExpectAnswer(ho.CanConnect(pWiredAction, 9, block(document.CreateActionBlock()), 0), false, -1, -1);

    // A document with its default controller refuses a pair that the HO controller allowed above,
    // and it answers with lists 0 and 0 instead of -1.
    CLogicDocument plain;
    ExpectAnswer(plain.GetController().CanConnect(pObject, 5, pAction, 0), false, 0, 0);
}

TEST(LogicHOControllerTest, CaptionsAndConnectorStyles)
{
    CRecordingDocument document;
    CLogicHOController& ho = document.HO();
    CLogicLayer* pLayer = AddLayer(document);

    // The caption is the last element of the object path, here b. A block that was given no name
    // has an empty caption.
    CLogicBlock* pNamed = ho.CreateBlockForPlaceObject(PlacePath("f", "l", {"a", "b"}));
    EXPECT_STREQ(ho.GetBlockCaption(pNamed).CStr(), "b");
    EXPECT_STREQ(ho.GetBlockCaption(document.CreateObjectBlock()).CStr(), "");

    CLogicBlock* pAction = AddBlock(document, pLayer, document.CreateActionBlock(), "act");
    // A connector leaving a link must look the same as one leaving its master, which the first two
    // rows compare.
    CLogicBlock* pLink = document.CreateBlockLink(pAction);
    CLogicBlock* pObject = AddBlock(document, pLayer, document.CreateObjectBlock(), "obj");
    CLogicBlock* pMessage = AddBlock(document, pLayer, document.CreateMessageBlock(), "msg");
    struct SCase {
        CLogicConnector* pConnector;
        Engine::CColor color;
        float fWidth;
    };
    const Engine::CColor grey(160.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f, 1.0f);
    const Engine::CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    // No channel matches grey or red, so this colour coming back means the controller left the
    // caller's value alone.
    const Engine::CColor callers(0.25f, 0.5f, 0.75f, 0.5f);
    // Action list 2 gives red and object list 0 into action list 0 gives grey; the last two rows
    // keep the caller's colour. The width is 3 in the rows where an object block is at either end
    // and 1 in the others.
    const SCase cases[] = {
        {Connect(document, pAction, 2, 2, pMessage, 0, 0), red, 1.0f},
        {Connect(document, pLink, 2, 2, pMessage, 0, 0), red, 1.0f},
        {Connect(document, pObject, 0, 0, pAction, 0, 0), grey, 3.0f},
        {Connect(document, pMessage, 1, 1, pMessage, 0, 0), callers, 1.0f},
        {Connect(document, pAction, 1, 1, pObject, 1, 1), callers, 3.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(CRecordingDocument::Label(c.pConnector));
        // The width 7 appears in no expected result, so every row also proves that the width was
        // set, even where the colour is left alone.
        CLogicConnectorStyle style{callers, 7.0f};
        ho.GetConnectorStyle(c.pConnector, style);
        ExpectColor(style.m_color, c.color);
        EXPECT_FLOAT_EQ(style.m_fWidth, c.fWidth);
    }
}

TEST(LogicHOControllerTest, BlocksForPlaceObjects)
{
    CRecordingDocument document;
    CLogicHOController& ho = document.HO();
    CLogicLayer* pLayer = AddLayer(document);

    CLogicBlock* pBlock = ho.CreateBlockForPlaceObject(PlacePath("f", "l", {"a", "b"}));
    EXPECT_STREQ(pBlock->m_sName.CStr(), "b");
    // The new block is not yet in a layer: the caller has to insert it.
    EXPECT_EQ(pBlock->m_pLayer, nullptr);
    // Two properties are set: the initial flags and the full path, including the last element that
    // also became the name.
    ASSERT_EQ(pBlock->m_properties.GetValues().Size(), 2u);
    EXPECT_EQ(GetIntegerProperty(pBlock->m_properties, "InitFlags"), 3);
    // The lookup is by name and the cast by value type, so the pointer is tested before the path
    // is read through it.
    const auto* pPath = PlaceSDK::ValueAs<PlaceSDK::CPlaceObjectRefValue>(
        pBlock->m_properties.FindValue(Engine::CString("PlaceObject")));
    ASSERT_NE(pPath, nullptr);
    EXPECT_TRUE(PlaceSDK::PropertyPayload::Equals(pPath->GetValue(), PlacePath("f", "l", {"a", "b"})));

    // Not in a layer yet, so not found.
    EXPECT_EQ(ho.FindBlockByPlaceObject(PlacePath("f", "l", {"a", "b"})), nullptr);
    document.InsertBlock(pLayer, pBlock, -1);
    EXPECT_EQ(ho.FindBlockByPlaceObject(PlacePath("f", "l", {"a", "b"})), pBlock);
    // Taken before the refused call, so that a block created and then abandoned would raise the
    // count.
    const int32_t nArenaLive = document.GetArena().GetLiveCount();
    // The message gives the path without its last element, hence f:l:a for the elements a and b,
    // followed by the name of the block already there.
    EXPECT_EQ(ErrorOf([&] { ho.CreateBlockForPlaceObject(PlacePath("f", "l", {"a", "b"})); }),
              "Block with PlaceObject = 'f:l:a' already exists with name 'b'");
    EXPECT_EQ(document.GetArena().GetLiveCount(), nArenaLive);
    EXPECT_EQ(pLayer->GetBlockCount(), 1);

    // An empty object path is still a path: it is found again and refused as a duplicate, with
    // nothing after the second colon in the message.
    CLogicBlock* pEmpty = ho.CreateBlockForPlaceObject(PlacePath("f", "l", {}));
    // Renamed by hand to show that the message takes the name from the existing block, not from
    // the path.
    pEmpty->m_sName = "kept";
    document.InsertBlock(pLayer, pEmpty, -1);
    EXPECT_EQ(ErrorOf([&] { ho.CreateBlockForPlaceObject(PlacePath("f", "l", {})); }),
              "Block with PlaceObject = 'f:l:' already exists with name 'kept'");
}
