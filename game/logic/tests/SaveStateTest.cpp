/*
 * Pins down the byte layout of the controllers' saved state. Save and Load run a controller's
 * Serialize over a memory file, in the writing and the reading direction, and the tests compare
 * the raw bytes and then the values the getters report. Values that come from the block's
 * properties are checked after loading as well, to show that they are not part of the state. The
 * last test writes a whole controller table through one archive.
 */
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/logic/tests/ControllerFixture.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ErrorOf.h"

using namespace LogicSDK;
using TestSupport::ErrorOf;

namespace {

using CBytes = std::vector<uint8_t>;

// The bytes are copied out because the memory file ends with this function.
CBytes Save(CQuestLogicController& controller)
{
    CMemFile file;
    CArchive ar(&file, true);
    EXPECT_TRUE(controller.Serialize(ar));
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

// Loads the bytes; true when every byte was taken.
bool Load(CQuestLogicController& controller, const CBytes& bytes)
{
    // A read past the end throws out of Serialize, so a state cut short never reaches the return.
    // Surplus bytes do not throw and show up as false.
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    EXPECT_TRUE(controller.Serialize(ar));
    return ar.GetBytesLeft() == 0;
}

}  // namespace

using SaveState = ControllerFixture;

// The bytes are, in order, done, hint blocked and can force hint for an action, and completed,
// object flag 1 and object flag 2 for an action object.
TEST_F(SaveState, ActionControllersSaveTheirThreeFlagsAndNothingElse)
{
    CLogicBlock* pAction = Block(m_document.CreateActionBlock(), "action");
    // Set on the block so that CountsThisQuest can be checked after loading: it must still be true
    // although no saved byte carries it.
    TestSupport::SetBool(pAction->m_properties, "CountThisQuest", true);
    CQuestActionController action(&m_game);
    action.ReadBlockParams(pAction);
    action.MarkDone();
    EXPECT_EQ(Save(action), (CBytes{1, 0, 1}));
    // Another action whose hints a connector blocked.
    CQuestActionController blocked(&m_game);
    blocked.ReadBlockParams(pAction);
    CLogicConnector* pBlocking = Link(Block(m_document.CreateMemoryBlock(), "memory"), 1, pAction);
    // An activation through a connector with this flag sets the second byte and leaves the action
    // not done.
    TestSupport::SetFlags(pBlocking->m_properties, "ConnectorFlags", 0x4000);
    blocked.Activate(Activation(pBlocking));
    EXPECT_EQ(Save(blocked), (CBytes{0, 1, 1}));

    // Loading: any non-zero byte is true; the block's values stay as read.
    EXPECT_TRUE(Load(action, CBytes{2, 0, 0}));
    EXPECT_TRUE(action.IsDone());
    EXPECT_FALSE(action.IsHintBlocked());
    EXPECT_FALSE(action.CanForceHint());
    EXPECT_TRUE(action.CountsThisQuest());
    EXPECT_TRUE(action.WaitsForOtherScenes());

    CLogicBlock* pObject = Block(m_document.CreateActionObjectBlock(), "object");
    // The block's flags only give the starting values: 1 sets object flag 1, which is saved as the
    // second byte. The load below then replaces both flags, while the type stays as the block gave
    // it.
    TestSupport::SetFlags(pObject->m_properties, "ActionObjectFlags", 1);
    TestSupport::SetEnum(pObject->m_properties, "ActionObjectType", 4);
    CQuestActionObjectController object(&m_game);
    object.ReadBlockParams(pObject);
    object.MarkCompleted();
    EXPECT_EQ(Save(object), (CBytes{1, 1, 0}));
    EXPECT_TRUE(Load(object, CBytes{0, 0, 0xFF}));
    EXPECT_FALSE(object.IsCompleted());
    EXPECT_FALSE(object.HasObjectFlag1());
    EXPECT_TRUE(object.HasObjectFlag2());
    EXPECT_TRUE(object.IsLogicObject());

    // A state cut short fails.
    EXPECT_EQ(ErrorOf([&] { Load(action, CBytes{1, 1}); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
}

TEST_F(SaveState, CountingControllersSaveAByteAndACount)
{
    CLogicBlock* pMemory = Block(m_document.CreateMemoryBlock(), "memory");
    // Neither loaded count is limited by this maximum: 0x01020304 and 7 are both kept as they are.
    TestSupport::SetInt(pMemory->m_properties, "MaxCounter", 3);
    CQuestMemoryController memory(&m_game, pMemory);
    // A count no play reaches: only a saved game gives it.
    ASSERT_TRUE(Load(memory, CBytes{1, 4, 3, 2, 1}));
    ASSERT_TRUE(memory.IsFirstDone());
    // The count is four bytes with the lowest first, so 4, 3, 2, 1 reads as 0x01020304.
    ASSERT_EQ(memory.GetCount(), 0x01020304);
    EXPECT_EQ(Save(memory), (CBytes{1, 4, 3, 2, 1}));
    EXPECT_TRUE(Load(memory, CBytes{0, 7, 0, 0, 0}));
    EXPECT_FALSE(memory.IsFirstDone());
    EXPECT_EQ(memory.GetCount(), 7);
    EXPECT_EQ(memory.GetMaxCounter(), 3);

    CLogicBlock* pSummator = Block(m_document.CreateSummatorBlock(), "summator");
    // This single incoming connector is what makes GetNeeded return 1 further down.
    Link(pMemory, 1, pSummator);
    TestSupport::SetEnum(pSummator->m_properties, "SummatorType", 2);
    CQuestSummatorController summator(&m_game, pSummator);
    // A negative count no play reaches: only a saved game gives it.
    ASSERT_TRUE(Load(summator, CBytes{1, 0xFE, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(summator.HasFired());
    // The count is signed: FE FF FF FF is 0xFFFFFFFE, which is -2.
    ASSERT_EQ(summator.GetCount(), -2);
    EXPECT_EQ(Save(summator), (CBytes{1, 0xFE, 0xFF, 0xFF, 0xFF}));
    // The flag byte 3 loads as true, and the count is 9 + 1 * 256 = 265, or 0x109.
    EXPECT_TRUE(Load(summator, CBytes{3, 9, 1, 0, 0}));
    EXPECT_TRUE(summator.HasFired());
    EXPECT_EQ(summator.GetCount(), 0x109);
    EXPECT_EQ(summator.GetNeeded(), 1);
    EXPECT_FALSE(summator.IsAndMode());

    EXPECT_EQ(ErrorOf([&] { Load(memory, CBytes{1}); }),
              "Archive serialization error: Cannot read 4 bytes, 0 readed");
    // The flag takes the first byte, which leaves two of the four the count needs, hence "2
    // readed".
    EXPECT_EQ(ErrorOf([&] { Load(summator, CBytes{1, 2, 3}); }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");
}

TEST_F(SaveState, ControllersSaveInListOrderWithNoChunks)
{
    CLogicBlock* pAction = Block(m_document.CreateActionBlock(), "action");
    CLogicBlock* pMemory = Block(m_document.CreateMemoryBlock(), "memory");
    Block(m_document.CreateMessageBlock(), "message");
    Block(m_document.CreateTerminatorBlock(), "terminator");
    CLogicBlock* pSummator = Block(m_document.CreateSummatorBlock(), "summator");
    // Comes after all the blocks are made and before the first ControllerOf, which needs the
    // controllers to exist.
    CreateControllers();
    ControllerOf<CQuestActionController>(pAction)->MarkDone();
    // A memory without MaxCounter counts nothing in play and an activation counts on the summator: a saved game
    // gives the count of two and the fired summator of no count.
    ASSERT_TRUE(Load(*ControllerOf<CQuestMemoryController>(pMemory), CBytes{0, 2, 0, 0, 0}));
    ASSERT_TRUE(Load(*ControllerOf<CQuestSummatorController>(pSummator), CBytes{1, 0, 0, 0, 0}));

    CMemFile file;
    // One archive takes all the controllers, so their bytes simply follow each other: 3 for the
    // action, 5 for the memory, none for the message and the terminator, 5 for the summator, 13 in
    // all. Nothing marks where a controller begins, so a reader has to visit them in the same
    // order.
    CArchive writer(&file, true);
    for (CQuestLogicController* pController : m_game.GetControllerTable().GetControllers())
        EXPECT_TRUE(pController->Serialize(writer));
    EXPECT_EQ(CBytes(file.GetData(), file.GetData() + file.GetSize()),
              (CBytes{1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0}));
}
