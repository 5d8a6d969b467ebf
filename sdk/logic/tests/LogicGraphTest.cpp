/*
 * Checks the logic graph in memory and in its binary form. Graphs are built either through a
 * document's own calls or as hand-written bytes from CLogicFileBuilder, then read, written,
 * walked, merged or deleted, and the resulting blocks, links, connectors and error texts are
 * compared. A link repeats its master's lists, so a connector may end on the master or on a link,
 * and much of the checking is about keeping those two apart. Reading goes through ReadError, where
 * an empty string means success. Arena live counts taken before and after an operation show
 * whether objects were left behind.
 */
#include "sdk/logic/LogicController.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/tests/LogicTestSupport.h"
#include "sdk/logic/tests/TestControllers.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogicFileBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace LogicSDK;
using LogicTests::AddLayer;
using LogicTests::CBytes;
using LogicTests::ReadDocument;
using LogicTests::WriteDocument;
using TestSupport::CLogicFileBuilder;
using TestSupport::ErrorOf;

namespace {

// Colour expected on blocks and connectors read from versions below 0x7000.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Differs from white in its two middle bytes, so a colour taken from the file can be told from the
// default.
constexpr uint32_t kRed = 0xFF0000FF;

// Returns the text of the error that the read raised, or an empty string if it went through. The
// document belongs to the caller, who can inspect what a failed read left in it.
std::string ReadError(CLogicDocument& document, const CBytes& bytes)
{
    return ErrorOf([&] { ReadDocument(document, bytes); });
}

// The position -1 appends, so blocks get their index in the layer in the order of the calls. The
// class id has to be a known one: CreateBlockByClassId gives null for others, and the result is
// passed on unchecked.
CLogicBlock* AddBlock(CLogicDocument& document, CLogicLayer* pLayer, int32_t nClassId)
{
    CLogicBlock* pBlock = CreateBlockByClassId(document, nClassId);
    document.InsertBlock(pLayer, pBlock, -1);
    return pBlock;
}

}  // namespace

TEST(LogicGraphTest, BlockClassTable)
{
    CLogicDocument document;
    // Pairs of class id and number of connector lists. The ids run from 1 to 12 with a gap at 8,
    // which is tested below as an unknown id.
    const std::vector<std::pair<int32_t, int32_t>> classes = {{1, 4}, {2, 4}, {3, 3},  {4, 2},  {5, 2}, {6, 2},
                                                              {7, 3}, {9, 4}, {10, 1}, {11, 1}, {12, 3}};
    for (const auto& [nId, nLists] : classes) {
        SCOPED_TRACE(nId);
        CLogicBlock* pBlock = CreateBlockByClassId(document, nId);
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(GetBlockClassId(pBlock), nId);
        EXPECT_EQ(pBlock->GetListCount(), nLists);
        // The valid indices are 0 to nLists - 1. One past the end and -1 must both give null
        // instead of reaching outside the list array.
        EXPECT_NE(pBlock->GetList(nLists - 1), nullptr);
        EXPECT_EQ(pBlock->GetList(nLists), nullptr);
        EXPECT_EQ(pBlock->GetList(-1), nullptr);
        EXPECT_EQ(pBlock->m_nFlags, 0x01);
        // A link has no class id of its own and reports -1, but it mirrors the list count of its
        // master. For class 4 both the block and its link have two lists.
        CLogicBlock* pLink = document.CreateBlockLink(pBlock);
        EXPECT_EQ(GetBlockClassId(pLink), -1);
        EXPECT_EQ(pLink->GetListCount(), nLists);
        EXPECT_EQ(pLink->GetMaster(), pBlock);
        document.DeleteBlock(pBlock);
    }
    // Covers both ends of the id range, the gap at 8, and the -1 that GetBlockClassId reports for
    // a link, which therefore cannot be used to create one.
    for (int32_t nId : {0, 8, 13, -1})
        EXPECT_EQ(CreateBlockByClassId(document, nId), nullptr) << nId;

    // The pointer is held as the base interface, so the casts depend on the runtime type: the
    // block's own class and its base succeed, while a sibling class and the link class give null.
    ILogicObject* pObject = CreateBlockByClassId(document, 9);
    EXPECT_NE(Engine::DynamicCast<CLogicConditionBlock>(pObject), nullptr);
    EXPECT_NE(Engine::DynamicCast<CLogicBlock>(pObject), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CLogicActionBlock>(pObject), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CLogicBlockLink>(pObject), nullptr);
}

// Each row: a file of one layer with one block of the class, list records for the lists the version stores, and
// one connector on list 0 aimed at the last stored list (on the block's link when the version has links).
TEST(LogicGraphTest, VersionGates)
{
    struct SCase {
        uint32_t nVersion;
        int32_t nClassId;
        // How many lists the file holds, which can be fewer than the block has in memory.
        int32_t nStoredLists;
    };
    // The first eight rows come in pairs on either side of the version that adds a list: class 1
    // gains its fourth list at 0x5000, class 2 at 0xC000, class 5 its second at 0x2000 and class 6
    // at 0x6000. The class 2 rows from 0x8001 down to 0x6FFF straddle the versions where links
    // (0x8000) and colours (0x7000) begin.
    const SCase cases[] = {
        {0x4FFF, 1, 3}, {0x5000, 1, 4}, {0xBFFF, 2, 3}, {0xC000, 2, 4}, {0x1FFF, 5, 1}, {0x2000, 5, 2},
        {0x5FFF, 6, 1}, {0x6000, 6, 2}, {0x8001, 2, 3}, {0x8000, 2, 3}, {0x7FFF, 2, 3}, {0x7000, 2, 3},
        {0x6FFF, 2, 3}, {0xA000, 12, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.nVersion << " class " << std::dec << c.nClassId);
        const bool bLinks = c.nVersion >= 0x8000;
        CLogicFileBuilder file(c.nVersion);
        TestSupport::SLogicBlock block;
        block.nClassId = c.nClassId;
        block.name = "B";
        block.nColor = kRed;
        block.nLinks = bLinks ? 1 : 0;
        file.Start(1).Layer("L", 1).Block(block);
        if (bLinks)
            file.Link(5.0f, 6.0f);
        TestSupport::SLogicConnector connector;
        connector.nSourceLink = 0;
        connector.nTargetLink = 0;
        // Aims at the highest index the version can hold. For class 1 at 0x4FFF that is list 2 of
        // lists 0 to 2; for class 5 at 0x1FFF it is list 0, so the connector loops back to its own
        // list.
        connector.nTargetList = static_cast<uint32_t>(c.nStoredLists - 1);
        connector.nKind = 3;
        connector.nValue = 7;
        connector.nColor = kRed;
        connector.nFlags = 3;
        // List 0 carries the one connector record, and the loop below adds the remaining stored
        // lists, of which the last counts one incoming connector. With a single stored list the
        // loop adds nothing.
        file.List(1, 0, 1).Connector(connector);
        for (int32_t i = 1; i < c.nStoredLists; ++i)
            file.List(0, i == c.nStoredLists - 1 ? 1 : 0, 0);
        file.End();

        CLogicDocument document;
        ASSERT_EQ(ReadError(document, file.Data()), "");
        ASSERT_EQ(document.GetLayerCount(), 1);
        ASSERT_EQ(document.GetLayer(0)->GetBlockCount(), 1);
        CLogicBlock* pBlock = document.GetLayer(0)->GetBlock(0);
        EXPECT_EQ(GetBlockClassId(pBlock), c.nClassId);
        ASSERT_EQ(pBlock->GetLinkCount(), bLinks ? 1 : 0);
        // From 0x8000 both ends sit on link 0; in older versions they sit on the block itself.
        CLogicBlock* pEnd = bLinks ? pBlock->GetLink(0) : pBlock;
        ASSERT_EQ(pEnd->GetList(0)->m_outputs.size(), 1u);
        CLogicConnector* pConnector = pEnd->GetList(0)->m_outputs[0];
        EXPECT_EQ(pConnector->m_pTarget, pEnd->GetList(c.nStoredLists - 1));
        EXPECT_EQ(pConnector->m_nKind, 3);
        EXPECT_EQ(pConnector->m_nValue, 7);
        // Lists newer than the file must still exist, but empty. Class 1 at 0x4FFF stores three
        // lists, so list 3 is the one checked here.
        for (int32_t i = c.nStoredLists; i < pBlock->GetListCount(); ++i)
            EXPECT_TRUE(pBlock->GetList(i)->m_inputs.empty() && pBlock->GetList(i)->m_outputs.empty());
        // Connector flags follow the same version limit as colours: the 3 given to the builder is
        // expected back from 0x7000 on, and 0 below that.
        const bool bColours = c.nVersion >= 0x7000;
        EXPECT_EQ(Engine::CColor::Pack(pBlock->m_color), bColours ? kRed : kWhite);
        EXPECT_EQ(Engine::CColor::Pack(pConnector->m_color), bColours ? kRed : kWhite);
        EXPECT_EQ(pConnector->m_nFlags, bColours ? 3 : 0);
    }
}

TEST(LogicGraphTest, OldListRecordMustBeAnEmptyPropertyChunk)
{
    // Builds a file that stops right after the first list record, since the read is expected to
    // fail there. The caller varies the first word, an id, and the last, a property count; the two
    // words between stay fixed.
    const auto fileWithListRecord = [](uint32_t nId, uint32_t nCount) {
        CLogicFileBuilder file(0x8000);
        TestSupport::SLogicBlock block;
        block.nClassId = 10;
        file.Start(1).Layer("L", 1).Block(block);
        file.Writer().U32(nId).U32(257).U32(4).U32(nCount);
        return file.Data();
    };
    CLogicDocument document;
    // The id is checked before the count. A wrong id fails even with a count of 0, and the right
    // id 0xCDCD gets as far as having its count of 1 refused.
    EXPECT_EQ(ReadError(document, fileWithListRecord(0xC0C0, 0)), "Custom properties chunk expected");
    EXPECT_EQ(ReadError(document, fileWithListRecord(0xCDCD, 1)), "Invalid number of custom properties");
}

TEST(LogicGraphTest, PackedFlagsSetOnlyTheirBits)
{
    CLogicFileBuilder file(0xC000);
    TestSupport::SLogicBlock block;
    // The packed 6 ends up as 0x18, which is 6 shifted left by two, and nBit2 adds 0x04, so the
    // flags become 0x1C. The 0x01 that a newly created block carries must not survive the read.
    block.nPacked = 6;
    block.nBit2 = 1;
    block.nSelected = 1;
    file.Start(1).Layer("L", 1).Block(block);
    // The builder's default block has class 2, which stores four lists in version 0xC000.
    for (int i = 0; i < 4; ++i)
        file.List(0);
    file.End();
    CLogicDocument document;
    ASSERT_EQ(ReadError(document, file.Data()), "");
    CLogicBlock* pBlock = document.GetLayer(0)->GetBlock(0);
    EXPECT_EQ(pBlock->m_nFlags, 0x18 | 0x04);
    // The selected mark does not become a flag bit: it puts the block into the view's selection.
    EXPECT_EQ(document.m_view.m_selection, std::vector<CLogicBlock*>{pBlock});
}

// A master M with two links and a second block T: M list 0 leaves from the master (to T list 0) and from link 1 (to
// T list 1); M list 1 aims at link 0's list 2.
TEST(LogicGraphTest, LinkedConnectorsWriteUnderTheMastersGroup)
{
    CLogicDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    // Has to match the name given to the builder below, because the two results are compared byte
    // for byte.
    pLayer->m_sName = Engine::CString("L");
    CLogicBlock* pM = AddBlock(document, pLayer, 2);
    CLogicBlock* pT = AddBlock(document, pLayer, 2);
    CLogicBlock* pL0 = document.CreateBlockLink(pM);
    CLogicBlock* pL1 = document.CreateBlockLink(pM);
    // Sets link 1 apart from link 0, which stays at the origin, so swapped links would show in the
    // bytes and after reading.
    pL1->m_position = {7.0f, 8.0f};
    // The last arguments 1, 2 and 3 are connector values. They serve as tags that identify the
    // connectors in the records and in the copy.
    document.CreateConnector(pM->GetList(0), pT->GetList(0), 0, 1);
    document.CreateConnector(pL1->GetList(0), pT->GetList(1), 0, 2);
    document.CreateConnector(pM->GetList(1), pL0->GetList(2), 0, 3);

    CLogicFileBuilder file(0xC000);
    TestSupport::SLogicBlock block;
    block.nLinks = 2;
    file.Start(1).Layer("L", 2).Block(block).Link(0.0f, 0.0f).Link(7.0f, 8.0f);
    block.nLinks = 0;
    file.Block(block);
    TestSupport::SLogicConnector connector;
    // Targets are given by block index within the layer, so 1 means T. The link fields keep their
    // defaults, which stand for the master itself.
    connector.nTargetBlock = 1;
    connector.nValue = 1;
    // One list record covers the master and its links. The connector leaving the master comes
    // first, then the one leaving link 1, told apart by nSourceLink.
    file.List(2, 0, 2).Connector(connector);
    connector.nSourceLink = 1;
    connector.nTargetList = 1;
    connector.nValue = 2;
    file.Connector(connector);
    // Clears the source link and the other fields of the previous record, so that this connector
    // starts from the master again.
    connector = {};
    connector.nTargetBlock = 0;
    connector.nTargetLink = 0;
    connector.nTargetList = 2;
    connector.nValue = 3;
    file.List(1, 0, 1).Connector(connector);
    // Lists 2 and 3 of M. List 2 counts an incoming connector although that connector ends on link
    // 0, because incoming connectors are also counted for the whole group.
    file.List(0, 1, 0).List(0, 0, 0);
    file.List(0, 1, 0).List(0, 1, 0).List(0).List(0);
    file.End();
    const CBytes bytes = WriteDocument(document);
    EXPECT_EQ(bytes, file.Data());

    // Reading must put the connectors back on the exact link or master they came from, not gather
    // them on the master, and must restore the incoming side as well.
    CLogicDocument copy;
    ReadDocument(copy, bytes);
    CLogicBlock* pCopyM = copy.GetLayer(0)->GetBlock(0);
    CLogicBlock* pCopyT = copy.GetLayer(0)->GetBlock(1);
    ASSERT_EQ(pCopyM->GetLinkCount(), 2);
    ASSERT_EQ(pCopyM->GetList(0)->m_outputs.size(), 1u);
    EXPECT_EQ(pCopyM->GetList(0)->m_outputs[0]->m_nValue, 1);
    ASSERT_EQ(pCopyM->GetLink(1)->GetList(0)->m_outputs.size(), 1u);
    EXPECT_EQ(pCopyM->GetLink(1)->GetList(0)->m_outputs[0]->m_pTarget, pCopyT->GetList(1));
    ASSERT_EQ(pCopyM->GetLink(0)->GetList(2)->m_inputs.size(), 1u);
    EXPECT_EQ(pCopyM->GetLink(0)->GetList(2)->m_inputs[0]->m_pSource, pCopyM->GetList(1));
    EXPECT_EQ(pCopyM->GetLink(1)->m_position.x, 7.0f);
    // Writing the copy again must give the same bytes, so neither reading nor writing changes the
    // order of blocks, links or connectors.
    EXPECT_EQ(WriteDocument(copy), bytes);
}

TEST(LogicGraphTest, GroupWalkAndIteratorWithLinks)
{
    CLogicDocument document;
    EXPECT_FALSE(CLogicIterator(document, true, false).Next());
    // Empty layers lie before and after the filled one, so the iterator has to step over a layer
    // without blocks instead of ending there.
    CLogicLayer* pEmpty = AddLayer(document);
    (void)pEmpty;
    CLogicLayer* pLayer = AddLayer(document);
    AddLayer(document);
    CLogicBlock* pM = AddBlock(document, pLayer, 4);
    CLogicBlock* pN = AddBlock(document, pLayer, 10);
    CLogicBlock* pL0 = document.CreateBlockLink(pM);
    CLogicBlock* pL1 = document.CreateBlockLink(pM);
    CLogicConnector* pA = document.CreateConnector(pL0->GetList(1), pN->GetList(0), 0, 0);
    CLogicConnector* pB = document.CreateConnector(pL1->GetList(1), pN->GetList(0), 0, 0);

    std::vector<CLogicBlock*> walked;
    // With true as the second argument the walk includes links, directly after their master: M,
    // link 0, link 1, then N.
    CLogicIterator all(document, true, false);
    while (all.Next())
        walked.push_back(all.GetCurrent());
    EXPECT_EQ(walked, (std::vector<CLogicBlock*>{pM, pL0, pL1, pN}));
    walked.clear();
    // Leaves links out and stays on the layer with the given index. Index 1 is the filled layer;
    // the same walk on index 0 finds nothing and does not run on into the next layer.
    CLogicIterator masters(document, false, true, 1);
    while (masters.Next())
        walked.push_back(masters.GetCurrent());
    EXPECT_EQ(walked, (std::vector<CLogicBlock*>{pM, pN}));
    CLogicIterator single(document, false, true, 0);
    EXPECT_FALSE(single.Next());

    // -2 is neither a valid index nor the usual -1, so a result that was not written would show.
    int32_t nLink = -2;
    int32_t nIndex = -2;
    // Connectors on the same list of a master and its links are numbered as one sequence. The
    // master's list is empty here, so number 0 is pA on link 0, number 1 is pB on link 1, and
    // number 2 lies past the end. Passing the master's list or a link's list gives the same
    // numbering.
    EXPECT_EQ(GetGroupConnector(pM->GetList(1), 0, nLink, nIndex), pA);
    EXPECT_EQ(nLink, 0);
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(GetGroupConnector(pL0->GetList(1), 1, nLink, nIndex), pB);
    EXPECT_EQ(nLink, 1);
    EXPECT_EQ(GetGroupConnector(pM->GetList(1), 2, nLink, nIndex), nullptr);
    // Lists belong to one group if they have the same index under the same master; list 0 and list
    // 1 of M do not.
    EXPECT_TRUE(pL0->GetList(1)->IsSameGroup(*pM->GetList(1)));
    EXPECT_FALSE(pL0->GetList(1)->IsSameGroup(*pM->GetList(0)));
    EXPECT_EQ(pL1->GetMasterLayer(), pLayer);
}

TEST(LogicGraphTest, MergeAndDeleteLinksFoldTheGraphOntoMasters)
{
    CLogicDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    CLogicBlock* pM = AddBlock(document, pLayer, 2);
    CLogicBlock* pL0 = document.CreateBlockLink(pM);
    CLogicBlock* pL1 = document.CreateBlockLink(pM);
    // Both ends sit on links, so merging has to move the source and the target.
    CLogicConnector* pLoop = document.CreateConnector(pL0->GetList(0), pL1->GetList(1), 2, 0);
    const int32_t nLive = document.GetArena().GetLiveCount();

    // Merging comes first: it moves connector ends onto the masters, so the links no longer hold
    // any connectors when they are deleted.
    MergeLinksIntoMasters(document);
    DeleteAllLinks(document);
    EXPECT_EQ(pM->GetLinkCount(), 0);
    // The connector is the same object with its ends moved, not a new one, so pointers to it stay
    // valid.
    EXPECT_EQ(pLoop->m_pSource, pM->GetList(0));
    EXPECT_EQ(pLoop->m_pTarget, pM->GetList(1));
    // The expected value must be an arena vector too, so it borrows the allocator of the list it
    // is compared with.
    EXPECT_EQ(pM->GetList(0)->m_outputs, CArenaVector<CLogicConnector*>({pLoop}, pM->GetList(0)->m_outputs.get_allocator()));
    EXPECT_EQ(pM->GetList(1)->m_inputs.size(), 1u);
    EXPECT_EQ(document.GetArena().GetLiveCount(), nLive - 4);  // two links and their list arrays
}

TEST(LogicGraphTest, DeletingAMasterTakesItsLinksAndEveryConnectorOfItsGroups)
{
    CLogicDocument document;
    CLogicLayer* pLayer = AddLayer(document);
    const int32_t nBefore = document.GetArena().GetLiveCount();
    CLogicBlock* pM = AddBlock(document, pLayer, 3);
    CLogicBlock* pOther = AddBlock(document, pLayer, 4);
    CLogicBlock* pLink = document.CreateBlockLink(pM);
    // Three ways to touch the doomed group: out of the link, into the master and into the link.
    // The last two leave from the same list of pOther, so both must be removed from it.
    document.CreateConnector(pLink->GetList(2), pOther->GetList(0), 7, 0);
    document.CreateConnector(pOther->GetList(1), pM->GetList(0), 1, 0);
    document.CreateConnector(pOther->GetList(1), pLink->GetList(1), 5, 0);
    // A selected link must leave the selection when its master is deleted, or the view would keep
    // a pointer to a freed block.
    document.m_view.Select(pLink);

    document.DeleteBlock(pM);
    EXPECT_EQ(pLayer->m_blocks, std::vector<CLogicBlock*>{pOther});
    EXPECT_TRUE(pOther->GetList(0)->m_inputs.empty());
    EXPECT_TRUE(pOther->GetList(1)->m_outputs.empty());
    EXPECT_TRUE(document.m_view.m_selection.empty());
    document.DeleteBlock(pOther);
    // Back at the count taken before any block existed, which shows that the blocks, the link,
    // their lists and the connectors were all released.
    EXPECT_EQ(document.GetArena().GetLiveCount(), nBefore);
}

TEST(LogicGraphTest, WritingATargetOnAnotherLayerFails)
{
    CLogicDocument document;
    CLogicLayer* pFirst = AddLayer(document);
    pFirst->m_sName = Engine::CString("First");
    CLogicLayer* pSecond = AddLayer(document);
    CLogicBlock* pA = AddBlock(document, pFirst, 10);
    CLogicBlock* pB = AddBlock(document, pSecond, 10);
    // Connecting across layers works in memory. It is the writer that refuses, since a connector
    // record names its target by an index within the layer, and the message names the source's
    // layer.
    document.CreateConnector(pA->GetList(0), pB->GetList(0), 0, 0);
    EXPECT_EQ(ErrorOf([&] { WriteDocument(document); }), "Connector target is not on layer 'First'");
}

TEST(LogicGraphTest, ControllerClassesByName)
{
    // The smallest complete file: no layers, just a controller name.
    const auto fileNaming = [](const std::string& controller) {
        return CLogicFileBuilder(0xC000).Start(0, controller).End().Data();
    };
    CLogicDocument document;
    ASSERT_EQ(ReadError(document, fileNaming("LogicTests::CTestController")), "");
    auto* pController = Engine::DynamicCast<LogicTests::CTestController>(&document.GetController());
    ASSERT_NE(pController, nullptr);
    // A controller made from a name in a file must be bound to the document that read it.
    EXPECT_EQ(pController->GetDocument(), &document);
    EXPECT_STREQ(Engine::Reflection::DescriptorOf(pController->GetType())->GetFullName().CStr(),
                 "LogicTests::CTestController");
    EXPECT_EQ(ErrorOf([&] { document.SetControllerByName(Engine::CString("LogicSDK::CLogicNullController")); }), "");
    EXPECT_NE(Engine::DynamicCast<CLogicNullController>(&document.GetController()), nullptr);

    for (const char* pName : {"LogicTests::CNoSuchController", "LogicTests::CUnrelatedClass",
                              "LogicTests::CAbstractTestController", "LogicSDK::CLogicBaseController"}) {
        SCOPED_TRACE(pName);
        // A refused name must leave the current controller in place, so the address is compared
        // and not just the type.
        const CLogicBaseController* pBefore = &document.GetController();
        EXPECT_EQ(ReadError(document, fileNaming(pName)),
                  std::string("Invalid logic controller class '") + pName + "'");
        EXPECT_EQ(&document.GetController(), pBefore);
    }
    // A damaged name is shown with its bytes that are not printable escaped, not raw into the log and the box.
    EXPECT_EQ(ReadError(document, fileNaming("LogicTests::C\x01Test\xE9\x7F")),
              "Invalid logic controller class 'LogicTests::C\\x01Test\\xE9\\x7F'");
}

TEST(LogicGraphTest, HostileFilesFailWithTheirMessages)
{
    // One block with two links and a single list record, followed by one connector whatever nCount
    // claims. The data ends there, so a larger count runs into the end of the file.
    const auto file = [](int32_t nClassId, const TestSupport::SLogicConnector& connector, uint32_t nCount = 1) {
        CLogicFileBuilder builder(0xC000);
        TestSupport::SLogicBlock block;
        block.nClassId = nClassId;
        block.nLinks = 2;
        builder.Start(1).Layer("L", 1).Block(block).Link(0, 0).Link(0, 0).List(nCount).Connector(connector);
        return builder.Data();
    };
    // The variants below change one field each. With two links the valid link indices are 0 and 1,
    // so source link 2 is just out of range; the layer has one block and class 10 has one list, so
    // index 1 is just out of range for both.
    TestSupport::SLogicConnector good;
    TestSupport::SLogicConnector kind = good;
    kind.nKind = 8;
    TestSupport::SLogicConnector block = good;
    block.nTargetBlock = 1;
    TestSupport::SLogicConnector link = good;
    link.nTargetLink = 5;
    TestSupport::SLogicConnector source = good;
    source.nSourceLink = 2;
    TestSupport::SLogicConnector list = good;
    list.nTargetList = 1;

    const struct {
        CBytes bytes;
        std::string message;
    } cases[] = {
        {file(8, good), "Invalid logic block class id 8"},
        {file(10, kind), "Invalid logic connector kind 8"},
        {file(10, block), "Invalid logic connector reference"},
        {file(10, link), "Invalid logic connector reference"},
        {file(10, source), "Invalid logic connector reference"},
        {file(10, list), "Invalid logic connector reference"},
        {file(10, good, 0x10000000), "Archive serialization error: Cannot read"},
        {CLogicFileBuilder(0xC000).Start(0x7FFFFFFF).Data(), "Archive serialization error: Cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CLogicDocument document;
        const std::string error = ReadError(document, c.bytes);
        // Compares just the start of the text, because the archive's message goes on after the
        // part given here.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message);
        // A failed read must not leave a half-built layer in the document.
        EXPECT_EQ(document.GetLayerCount(), 0);
    }

    // Lists whose counts claim the rest of the file, which the counts themselves take no room of: the file reads,
    // and no list keeps room for more connectors than it holds.
    constexpr uint32_t kBlocks = 200;
    const CBytes claiming = CLogicFileBuilder::ListsClaimingTheRest(kBlocks);
    CLogicDocument document;
    ASSERT_EQ(ReadError(document, claiming), "");
    ASSERT_EQ(document.GetLayerCount(), 1);
    const CLogicLayer* pLayer = document.GetLayer(0);
    ASSERT_EQ(pLayer->GetBlockCount(), static_cast<int32_t>(kBlocks));
    // Counts outgoing connectors alone, so a connector that also appears in its target's incoming
    // list is counted once.
    size_t nConnectors = 0;
    for (int32_t i = 0; i < pLayer->GetBlockCount(); ++i)
        for (int32_t nList = 0; nList < pLayer->GetBlock(i)->GetListCount(); ++nList) {
            const CLogicConnectorList& list = *pLayer->GetBlock(i)->GetList(nList);
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(nList));
            // One spare slot is allowed; room reserved from the claimed count would exceed this.
            EXPECT_LE(list.m_inputs.capacity(), list.m_inputs.size() + 1);
            EXPECT_LE(list.m_outputs.capacity(), list.m_outputs.size() + 1);
            nConnectors += list.m_outputs.size();
        }
    EXPECT_EQ(nConnectors, kBlocks - 1);
    // The arena holds the graph in a few chunks, not a chunk per list.
    EXPECT_LE(document.GetArena().GetBlockCount() * CLogicDocument::kArenaBlockSize, 4 * claiming.size() + 0x10000);
}
