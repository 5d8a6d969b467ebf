/*
 * Exercises a document as a container: the bytes it writes, the file versions it reads, what
 * remains after a broken file, and the release of what it owns. The file tests feed it streams
 * made by hand or by CLogicFileBuilder and get failures as text through ReadError. The ownership
 * tests compare the arena's live count, or the number of holders of a shared string, with a
 * baseline, which has to be taken before the document is filled.
 */
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicController.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicException.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/tests/HOTestSupport.h"
#include "sdk/logic/tests/LogicTestSupport.h"
#include "sdk/logic/tests/TestControllers.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogicFileBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace LogicSDK;
using LogicTests::CBytes;
using LogicTests::ReadDocument;
using LogicTests::WriteDocument;
using TestSupport::CByteWriter;
using TestSupport::CLogicFileBuilder;
using TestSupport::ErrorOf;

namespace {

// Gives the error text of the read, or an empty string when it succeeds, so both outcomes can be
// asserted the same way.
std::string ReadError(CLogicDocument& document, const CBytes& bytes)
{
    return ErrorOf([&] { ReadDocument(document, bytes); });
}

// Reflection yields the name with its namespace, the form in which the file stores the controller.
Engine::CString ControllerName(const CLogicDocument& document)
{
    return Engine::Reflection::DescriptorOf(document.GetController().GetType())->GetFullName();
}

}  // namespace

TEST(LogicDocumentTest, NewDocumentWritesItsFileAndReadsItBack)
{
    CLogicDocument document;
    const CBytes bytes = WriteDocument(document);

    CByteWriter expected;
    expected.Tag("LOGC").U32(0xC000);
    expected.U32(0xC0C0).U32(4099);  // the rest of the registry chunk is the place writer's
    // A fresh registry serialized on its own supplies the chunk's contents, so this test need not
    // repeat their format.
    const CBytes registry = [] {
        CMemFile file;
        CArchive ar(&file, true);
        PlaceSDK::CPlacePropertyRegistry().Serialize(ar);
        return CBytes(file.GetData(), file.GetData() + file.GetSize());
    }();
    // Skips 8 bytes, the two 32-bit numbers of the chunk that were written by hand above.
    expected.Bytes(registry.data() + 8, registry.size() - 8);
    const CBytes settings = CLogicFileBuilder::EmptyPropertiesChunk();
    expected.Bytes(settings.data(), settings.size());
    // 0x1E is 30, the length of the name that follows: 10 characters for "LogicSDK::" and 20 for
    // the class.
    expected.U32(0).U8(0x1E).Bytes("LogicSDK::CLogicNullController");
    // The last four values are the view of a new document: zoom 1, scroll 0 and 0, and -1 because
    // no layer is current.
    expected.U32(0).F32(1.0f).F32(0.0f).F32(0.0f).I32(-1);
    EXPECT_EQ(bytes, expected.Data());
    // Holds the builder's chunk against literal bytes, since the expected file above relies on it.
    EXPECT_EQ(settings, (CBytes{0xCD, 0xCD, 0, 0, 1, 1, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));

    CLogicDocument copy;
    ReadDocument(copy, bytes);
    // Comparing the rewritten bytes also covers stored fields that have no assertion of their own.
    EXPECT_EQ(WriteDocument(copy), bytes);
    EXPECT_EQ(copy.GetLayerCount(), 0);
    EXPECT_NE(Engine::DynamicCast<CLogicNullController>(&copy.GetController()), nullptr);
    EXPECT_EQ(copy.GetController().GetDocument(), &copy);
    // The null controller refuses without needing blocks. The pins 3 and 4 must not turn up in the
    // answer, whose lists both stay 0.
    const CLogicConnectAnswer answer = copy.GetController().CanConnect(nullptr, 3, nullptr, 4);
    EXPECT_FALSE(answer.bAllowed);
    EXPECT_EQ(answer.nSourceList, 0);
    EXPECT_EQ(answer.nTargetList, 0);
    EXPECT_TRUE(answer.message.IsEmpty());
    EXPECT_STREQ(ControllerName(copy).CStr(), "LogicSDK::CLogicNullController");
}

TEST(LogicDocumentTest, FileIdAndVersionChecks)
{
    CLogicDocument document;
    EXPECT_EQ(ReadError(document, CByteWriter().Tag("LOGX").U32(0xC000).Data()), "Invalid logic file ID");
    // Nothing follows the version: a reader that went on would meet a short read instead.
    EXPECT_EQ(ReadError(document, CByteWriter().Tag("LOGC").U32(0xC001).Data()), "LogicSDK is outdated");
    // The same document takes a good file after two refused ones, so a failed header check must
    // not spoil later reads.
    EXPECT_EQ(ReadError(document, CLogicFileBuilder(0xC000).Start(0).End().Data()), "");
}

TEST(LogicDocumentTest, StringListAndViewStateFollowTheVersion)
{
    {
        CLogicDocument document;
        // Put there before the read to tell a list left alone from one replaced by an empty one.
        document.m_strings.push_back(Engine::CString("stale"));
        ASSERT_EQ(ReadError(document, CLogicFileBuilder(0x3000).Start(0).End().Data()), "");
        EXPECT_EQ(document.m_strings.size(), 1u);  // no list in the file: the old one stays
    }
    {
        CLogicDocument document;
        // One version above the previous case the list is in the file, and it replaces the
        // document's own.
        ASSERT_EQ(ReadError(document, CLogicFileBuilder(0x3001).Start(0).End({"a", "bc"}).Data()), "");
        ASSERT_EQ(document.m_strings.size(), 2u);
        EXPECT_STREQ(document.m_strings[1].CStr(), "bc");
    }
    // Zoom 2, scroll 3 and 4, current layer index 1.
    const CLogicFileBuilder::SView view{2.0f, 3.0f, 4.0f, 1};
    // Start and End both get the view, so the same result is expected on either side of 0x5000.
    // Index 1 has to resolve to the second layer, "B".
    for (uint32_t nVersion : {0x4FFFu, 0x5000u}) {
        SCOPED_TRACE(nVersion);
        CLogicFileBuilder file(nVersion);
        file.Start(2, "LogicSDK::CLogicNullController", view).Layer("A", 0).Layer("B", 0).End({}, view);
        CLogicDocument document;
        ASSERT_EQ(ReadError(document, file.Data()), "");
        EXPECT_EQ(document.m_view.m_fZoom, 2.0f);
        EXPECT_EQ(document.m_view.m_scroll.y, 4.0f);
        ASSERT_EQ(document.GetLayerCount(), 2);
        EXPECT_EQ(document.m_view.m_pCurrentLayer, document.GetLayer(1));
    }
    {
        // Here just Start gets the view, so a zoom of 2 shows that it was read from there. With a
        // single layer, index 1 names none.
        CLogicFileBuilder file(0x4000);
        file.Start(1, "LogicSDK::CLogicNullController", view).Layer("A", 0).End();
        CLogicDocument document;
        ASSERT_EQ(ReadError(document, file.Data()), "");
        EXPECT_EQ(document.m_view.m_fZoom, 2.0f);
        EXPECT_EQ(document.m_view.m_pCurrentLayer, nullptr);
    }
    {
        // An index past the layers names no layer.
        CLogicFileBuilder file(0xC000);
        file.Start(1).Layer("A", 0).End({}, CLogicFileBuilder::SView{1.0f, 0.0f, 0.0f, 7});
        CLogicDocument document;
        ASSERT_EQ(ReadError(document, file.Data()), "");
        EXPECT_EQ(document.m_view.m_pCurrentLayer, nullptr);
    }
}

TEST(LogicDocumentTest, CutFileKeepsTheLayersReadBeforeTheCut)
{
    CLogicDocument source;
    for (const char* pName : {"first", "second"}) {
        CLogicLayer* pLayer = source.CreateLayer();
        pLayer->m_sName = Engine::CString(pName);
        source.m_layers.push_back(pLayer);
        source.InsertBlock(pLayer, source.CreateActionBlock(), -1);
    }
    CBytes bytes = WriteDocument(source);
    CLogicDocument whole;
    ReadDocument(whole, bytes);
    const int32_t nLive = whole.GetArena().GetLiveCount();

    // Cut inside the second layer's block record.
    CLogicDocument document;
    const int32_t nEmpty = document.GetArena().GetLiveCount();
    // The cut has to reach back past the fields that close the file and end inside the second
    // block's record. If the size of that record changes, 80 may no longer hit it.
    bytes.resize(bytes.size() - 80);
    // rfind from position 0 tests for a prefix, which leaves the rest of the message open.
    EXPECT_EQ(ReadError(document, bytes).rfind("Archive serialization error: Cannot read", 0), 0u);
    ASSERT_EQ(document.GetLayerCount(), 1);
    EXPECT_STREQ(document.GetLayer(0)->m_sName.CStr(), "first");
    EXPECT_EQ(document.GetLayer(0)->GetBlockCount(), 1);
    // Half the objects of the whole file, nothing of the broken layer left over.
    EXPECT_EQ(document.GetArena().GetLiveCount() - nEmpty, (nLive - nEmpty) / 2);
}

TEST(LogicDocumentTest, ClearEmptiesTheSelectionAndGivesEveryObjectBack)
{
    CLogicDocument document;
    const int32_t nEmpty = document.GetArena().GetLiveCount();
    CLogicLayer* pLayer = document.CreateLayer();
    document.m_layers.push_back(pLayer);
    CLogicBlock* pA = document.CreateObjectBlock();
    CLogicBlock* pB = document.CreateMemoryBlock();
    document.InsertBlock(pLayer, pA, -1);
    // Index 0 puts pB in front of pA, whereas -1 appends.
    document.InsertBlock(pLayer, pB, 0);
    EXPECT_EQ(pLayer->GetBlock(0), pB);
    // No InsertBlock follows for the link, yet Clear has to give it back too.
    CLogicBlock* pLink = document.CreateBlockLink(pA);
    document.CreateConnector(pLink->GetList(0), pB->GetList(2), 4, 9);
    // Both ends of this connector are on one block, and it must still be given back exactly once.
    document.CreateConnector(pA->GetList(3), pA->GetList(0), 0, 0);
    document.CreateAnnotation(pLayer);
    document.m_view.Select(pA);
    document.m_view.Select(pLink);
    document.m_view.m_pCurrentLayer = pLayer;
    document.m_view.m_fZoom = 3.0f;
    // Makes sure the count moved at all; otherwise the comparison after Clear would prove nothing.
    ASSERT_GT(document.GetArena().GetLiveCount(), nEmpty);

    document.Clear();
    EXPECT_EQ(document.GetLayerCount(), 0);
    EXPECT_TRUE(document.m_view.m_selection.empty());
    EXPECT_EQ(document.m_view.m_pCurrentLayer, nullptr);
    // The selection and the current layer point at objects that are gone after Clear, so they are
    // reset; the zoom is kept.
    EXPECT_EQ(document.m_view.m_fZoom, 3.0f);
    EXPECT_EQ(document.GetArena().GetLiveCount(), nEmpty);
}

TEST(LogicDocumentTest, DestructionDestroysTheBlocksOfNoLayerToo)
{
    // Copies of this text share one buffer, so the number of sharers tells how many properties,
    // names and paths still hold it.
    const Engine::CString label("a text long enough for a buffer of its own");
    const int32_t nAlone = LogicTests::SharesOf(label);
    {
        CLogicDocument document;
        document.SetControllerByName(Engine::CString("LogicSDK::CLogicHOController"));
        CLogicLayer* pLayer = LogicTests::AddLayer(document);
        // Leaves one share of the text in the block's properties and hands the block back, so
        // calls can be nested.
        const auto labelled = [&](CLogicBlock* pBlock) {
            SetTypedProperty(pBlock->m_properties, "Label", PlaceSDK::PROPERTY_STRING, label);
            return pBlock;
        };
        // Made and never placed; taken out of its layer, still wired to a placed block; a link of a block never
        // placed; and the block the controller makes for a place object (its name and its path hold the text).
        labelled(document.CreateActionBlock());
        CLogicBlock* pTakenOut = labelled(document.CreateMemoryBlock());
        document.InsertBlock(pLayer, pTakenOut, -1);
        document.RemoveBlockAt(pLayer, 0);
        CLogicBlock* pPlaced = labelled(document.CreateInitBlock());
        document.InsertBlock(pLayer, pPlaced, -1);
        document.CreateConnector(pTakenOut->GetList(0), pPlaced->GetList(0), 0, 0);
        labelled(document.CreateBlockLink(labelled(document.CreateObjectBlock())));
        PlaceSDK::CPlaceObjectPath path = LogicTests::PlacePath("p.place", "L", {});
        path.m_names.push_back(label);
        document.GetController().CreateBlockForPlaceObject(path);
        // Drops the test's own path, so that just the document's shares are added to the baseline.
        path = PlaceSDK::CPlaceObjectPath();
        // The five labelled blocks (action, memory, init, object and the object's link) hold one
        // share each and the controller's block holds two: 5 + 2 = 7.
        EXPECT_EQ(LogicTests::SharesOf(label), nAlone + 7);
    }
    // The document has been destroyed at this point, and a block it had missed would still hold
    // its share.
    EXPECT_EQ(LogicTests::SharesOf(label), nAlone);
}

TEST(LogicDocumentTest, AcceptVisitsEveryPropertySetOnce)
{
    struct CCounter final : ILogicPropertyVisitor {
        std::vector<PlaceSDK::CPlaceCustomProperties*> visited;
        void Visit(PlaceSDK::CPlaceCustomProperties& properties) override { visited.push_back(&properties); }
    } counter;
    CLogicDocument document;
    CLogicLayer* pLayer = document.CreateLayer();
    document.m_layers.push_back(pLayer);
    CLogicBlock* pA = document.CreateActionBlock();
    CLogicBlock* pB = document.CreateInitBlock();
    document.InsertBlock(pLayer, pA, -1);
    document.InsertBlock(pLayer, pB, -1);
    CLogicBlock* pLink = document.CreateBlockLink(pA);
    CLogicConnector* pOnMaster = document.CreateConnector(pA->GetList(0), pB->GetList(0), 0, 0);
    // Hangs on the link instead of on pA itself, so the visit must reach the connectors of links
    // as well.
    CLogicConnector* pOnLink = document.CreateConnector(pLink->GetList(0), pB->GetList(0), 0, 0);

    document.Accept(counter);
    const std::vector<PlaceSDK::CPlaceCustomProperties*> expected = {
        &document.m_settings, &pLayer->m_properties, &pA->m_properties, &pB->m_properties,
        &pOnMaster->m_properties, &pOnLink->m_properties};
    // Comparing whole vectors checks order and number too: a connector met from both of its ends
    // would appear twice. The link's own property set is not among those expected.
    EXPECT_EQ(counter.visited, expected);
}
