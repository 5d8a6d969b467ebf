/*
 * Builds small chapters in a temporary folder, loads them into a real game part and checks what
 * comes out: the controllers made from logic blocks, the errors that stop a load, hidden-object
 * scenes, and the firing of connectors and action blocks. A case stores builder functions in
 * m_chapter, then Load() writes the data, makes the part and loads the chapter, so builders must
 * be set first. Results are read back through block names, flag bits on blocks and connectors, the
 * log, and the call list of the recording object class. That list, its activation hook and the
 * logger outlive a single case, so the base fixture resets them. The derived fixtures each wrap
 * one logic graph in a build function and add a helper that sets it off where one is needed.
 */
#include "engine/core/Logger.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Engine::CRefPtr;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicDocument;
using LogicSDK::CLogicLayer;
using TestSupport::CRecordingClassObject;
using CStrings = std::vector<std::string>;

// Goes into a block's "Class" property as text, so it needs the namespace although the code below
// uses the short name. The load looks the class up by this string and stops when there is no
// reflector for it, as the "CNoSuchObject" case shows.
constexpr const char* kRecordingClass = "TestSupport::CRecordingClassObject";

using CTestPart = CPartGame;

// An object block of a place object of the location's "bg" layer, visible and active unless told.
CLogicBlock* Object(CLogicDocument& document, CLogicLayer* pLayer, const char* pName, const char* pPlaceObject,
                    const char* pLocation = "location0", int32_t nInitFlags = 3)
{
    // The place file is put together from pLocation, so "location1" gives
    // "place/chapter1/location1.place", and pPlaceObject must be an object of that file's "bg"
    // layer. In nInitFlags, 3 starts the object shown and active, while 2 starts it shown but
    // inactive, which the "hidden" block of the coin and pickup case relies on.
    CLogicBlock* pBlock = TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), pName);
    const std::string file = std::string("place/chapter1/") + pLocation + ".place";
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject", TestSupport::PlacePath(file.c_str(), "bg", {pPlaceObject}));
    TestSupport::SetInt(pBlock->m_properties, "InitFlags", nInitFlags);
    return pBlock;
}

CLogicBlock* Add(CLogicDocument& document, CLogicLayer* pLayer, CLogicBlock* pBlock, const char* pName)
{
    return TestSupport::AddBlock(document, pLayer, pBlock, pName);
}

CLogicBlock* ActionObject(CLogicDocument& document, CLogicLayer* pLayer, const char* pName, int32_t nType)
{
    CLogicBlock* pBlock = Add(document, pLayer, document.CreateActionObjectBlock(), pName);
    // Both properties are written out here so that a case only has to choose the type:
    // SceneBlock() passes 2 for a hidden-object scene, and the controller creation case passes 4
    // for its puzzle.
    TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", nType);
    return pBlock;
}

// A hidden-object scene block of the chapter logic for "logic/chapter1_ho1.logic" and the index.
CLogicBlock* SceneBlock(CLogicDocument& document, CLogicLayer* pLayer, const char* pName, int32_t nIndex,
                        const char* pFile = "logic/chapter1_ho1.logic")
{
    // The logic file and the index together tie the scene to its hidden-object logic. A summator
    // in that file is matched to the scene block with the same file and index, so a case that
    // changes only one of them breaks the pair on purpose.
    CLogicBlock* pBlock = ActionObject(document, pLayer, pName, 2);
    TestSupport::SetLogicFile(pBlock->m_properties, "LogicFile", pFile);
    TestSupport::SetInt(pBlock->m_properties, "HiddenObjectIndex", nIndex);
    return pBlock;
}

// The base fixture of the file. The part keeps a pointer to the application it is made with, so
// m_pPart is declared after m_app and is released first. Pointers to blocks, objects and
// controllers belong to the part that was loaded last; look them up again after each Load().
class BlockControllers : public ::testing::Test {
protected:
    using CBuild = std::function<void(CLogicDocument&, CLogicLayer*)>;

    void SetUp() override
    {
        // Achievements are off unless a case turns them on, so ordinary cases leave no unlocks
        // behind. The cases that count unlocks call this with true before they load the chapter.
        m_app.ReadAchievementsSetting(false);
        // These are the place objects that Object() can name. Each sits at (10, 20) and measures
        // 40 x 30, so its centre is (30, 35), the point the zoom case expects. Their order here
        // matters too: objects of one location are sorted by it, "key" before "box".
        for (const char* pName : {"key", "door", "coin", "gem", "box", "lamp", "ring"})
            m_chapter.backgroundObjects.push_back({pName, 10.0f, 20.0f, 40.0f, 30.0f, "", ""});
        // The call list is static and would otherwise still hold the lines of the case that ran
        // before, which would break the exact comparisons against it.
        CRecordingClassObject::Calls().clear();
        CRecordingClassObject::OnActivate() = nullptr;
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
    }
    void TearDown() override
    {
        // The hook may hold a lambda that captures a finished case's local variables by reference,
        // so it is dropped before the part is released and before another case can activate an
        // object.
        CRecordingClassObject::OnActivate() = nullptr;
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
        // Releases the part while the application and the temporary folder it works with still
        // exist.
        m_pPart = nullptr;
    }

    void ChapterLogic(CBuild build)
    {
        // The function is captured by value because it runs only later, after the caller's builder
        // argument is gone. When it runs the document already has its first layer and the location
        // blocks, which is why builders can look up "location1" by name. A further call replaces
        // the previous builder.
        m_chapter.chapterLogic = [build](CLogicDocument& document) { build(document, document.m_layers[0]); };
    }
    void HiddenObjectLogic(CBuild build)
    {
        // Only the hidden-object document with index 1, "logic/chapter1_ho1.logic", gets the
        // builder's blocks. It is the first one the chapter loads, so HOBlock() finds those blocks
        // in element 0 of the loaded list.
        m_chapter.hiddenObjectLogicOf = [build](CLogicDocument& document, int32_t nIndex) {
            if (nIndex == 1)
                build(document, document.m_layers[0]);
        };
    }
    CTestPart& Make()
    {
        // Everything in m_chapter is written anew on each call, so changes made between two calls
        // reach the next part. For the same reason a file that a case wants to replace by hand has
        // to be written after Make() and before LoadChapter().
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        // The content is read once per application; later writes of the folder are read as files are opened.
        if (!m_bContentOpen)
            m_app.OpenContent(m_dir.File("data"));
        m_bContentOpen = true;
        // Releasing the old part first keeps two parts from existing on one application. With the
        // assignment below alone, the new part would be constructed before the old one was let go.
        m_pPart = nullptr;
        m_pPart = CRefPtr<CTestPart>(new CTestPart(&m_app, 0));
        return *m_pPart;
    }
    CTestPart& Load()
    {
        Make().LoadChapter();
        return *m_pPart;
    }
    std::string LoadError()
    {
        // The part is made outside the guarded call, so only an error of the chapter load itself
        // is returned. A load that succeeds gives an empty string, which the coin icon case uses
        // as its expected value for a chapter without coins.
        CTestPart& part = Make();
        return TestSupport::ErrorOf([&] { part.LoadChapter(); });
    }
    CLogicBlock* Block(const char* pName) const
    {
        // Searches the logic of the part loaded last, so it needs a loaded chapter. Block names
        // must be unique within the document for the result to be the block the case means.
        return TestSupport::FindBlock(m_pPart->GetChapter().GetChapterLogic(), pName);
    }
    CLogicBlock* HOBlock(const char* pName) const
    {
        return TestSupport::FindBlock(*m_pPart->GetChapter().GetHOLogic()[0], pName);
    }
    template <class T = CQuestObject>
    T* ControllerOf(CLogicBlock* pBlock) const
    {
        return Engine::DynamicCast<T>(m_pPart->FindControllerByBlock(pBlock));
    }
    CQuestObject* ObjectOf(const char* pName) const { return ControllerOf(Block(pName)); }
    // The first output connector of the block.
    static CLogicConnector* OutputOf(CLogicBlock* pBlock, int32_t nList = 0)
    {
        return CLogicBlock::GetOutputConnector(pBlock->GetList(nList), 0);
    }

    TestSupport::CTempDir m_dir;
    Content::SChapterData m_chapter;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CTestPart> m_pPart;
    bool m_bContentOpen = false;
};

// --- Creation ---

TEST_F(BlockControllers, EveryBlockClassGetsItsControllerInTheArenaFoundByItsBlock)
{
    // One block of each kind that gets a controller, plus an init block as the counterexample. The
    // location blocks are not added here because the generated chapter brings them along.
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        Object(d, l, "object", "key");
        Add(d, l, d.CreateActionBlock(), "action");
        ActionObject(d, l, "puzzle", 4);
        Add(d, l, d.CreateMemoryBlock(), "memory");
        Add(d, l, d.CreateMessageBlock(), "message");
        Add(d, l, d.CreateConditionBlock(), "condition");
        Add(d, l, d.CreateTerminatorBlock(), "terminator");
        Add(d, l, d.CreateSummatorBlock(), "summator");
        Add(d, l, d.CreateInitBlock(), "init");
    });
    CTestPart& part = Load();
    // Checks that the block has a controller and that the part's object pool owns it, then hands
    // the pointer on for the class check. It uses EXPECT rather than ASSERT, so one missing
    // controller is reported by its block name and the remaining blocks are still checked.
    const auto owned = [&](const char* pName) {
        CQuestLogicController* pController = part.FindControllerByBlock(Block(pName));
        EXPECT_TRUE(pController != nullptr && part.GetObjectPool().Owns(pController)) << pName;
        return pController;
    };
    EXPECT_NE(Engine::DynamicCast<CQuestObject>(owned("object")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestActionController>(owned("action")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestActionObjectController>(owned("puzzle")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestMemoryController>(owned("memory")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestMessageController>(owned("message")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestConditionController>(owned("condition")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestTerminatorController>(owned("terminator")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestSummatorController>(owned("summator")), nullptr);
    // A location block finds its location.
    EXPECT_EQ(owned("location1"), part.GetChapter().GetLocations()[1]);
    // An init block has no controller of its own. It acts through its output connectors during the
    // load, which a later case follows through the recorded calls.
    EXPECT_EQ(part.FindControllerByBlock(Block("init")), nullptr);
    // The lookups by block go through this table, and the load has to leave it sorted once every
    // controller is registered.
    EXPECT_TRUE(part.GetControllerTable().IsSorted());
}

TEST_F(BlockControllers, AnEmptyDocumentLeavesBothTablesEmptyAndSorted)
{
    // Uses Make() without loading the chapter, so the tables hold nothing yet and the counts below
    // can come only from the handmade document, which has one layer and no blocks.
    CTestPart& part = Make();
    CLogicDocument document;
    TestSupport::AddLayer(document);
    CreateBlockControllers(part, document);
    EXPECT_EQ(part.GetControllerTable().GetPairCount(), 0);
    EXPECT_TRUE(part.GetControllerTable().IsSorted());
    EXPECT_TRUE(part.GetChapter().GetQuestObjects().empty());
    EXPECT_TRUE(part.GetChapter().GetDuplicatePlaceObjects().empty());
}

TEST_F(BlockControllers, AHiddenObjectSummatorGetsItsActionObjectBlockOrTheLoadStops)
{
    // The terminator behind the summator carries index 1. A scene block with index 1 is its match
    // and becomes the summator's hidden-object block; with index 4 nothing matches and the load
    // must stop instead of leaving the summator without a block.
    for (const int32_t nSceneIndex : {1, 4}) {
        SCOPED_TRACE(nSceneIndex);
        ChapterLogic([&](CLogicDocument& d, CLogicLayer* l) { SceneBlock(d, l, "scene", nSceneIndex); });
        HiddenObjectLogic([](CLogicDocument& d, CLogicLayer* l) {
            CLogicBlock* pSummator = Add(d, l, d.CreateSummatorBlock(), "sum");
            CLogicBlock* pEnd = Add(d, l, d.CreateTerminatorBlock(), "end");
            TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 1);
            // The summator leads to the terminator through output list 1, not list 0. This link is
            // how the summator gets its index: the value 1 in the error text below is the
            // terminator's, not that of the scene block.
            TestSupport::Wire(d, pSummator, 1, pEnd, 0);
        });
        if (nSceneIndex == 1) {
            Load();
            auto* pSummator = ControllerOf<CQuestSummatorController>(HOBlock("sum"));
            ASSERT_NE(pSummator, nullptr);
            EXPECT_EQ(pSummator->GetHiddenObjectBlock(), Block("scene"));
        } else {
            // The text says that no ObjectActionBlock was found in the main scheme for the
            // hidden-object logic file, followed by the file and the index. It is compared in
            // full, so a change of wording in the load has to be made here as well.
            EXPECT_EQ(LoadError(), "Не найден ObjectActionBlock в основной схеме для logic-файла ХО. "
                                   "'logic/chapter1_ho1.logic', HOIndex: 1");
        }
    }
}

TEST_F(BlockControllers, AnInitBlockFiresItsOutputsInOrderAndObjectsOfAClassLieInTheArena)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        CLogicBlock* pInit = Add(d, l, d.CreateInitBlock(), "init");
        // The order b, a, c is neither the order of the names nor that of the place objects (key,
        // door, gem belong to a, b, c). A pass that sorted the targets in either way would
        // therefore fail, and only the order of wiring gives the expected calls.
        for (const char* pName : {"b", "a", "c"}) {
            CLogicBlock* pObject = Object(d, l, pName, pName[0] == 'a' ? "key" : pName[0] == 'b' ? "door" : "gem");
            TestSupport::SetString(pObject->m_properties, "Class", kRecordingClass);
            TestSupport::Wire(d, pInit, 0, pObject, 0);
        }
    });
    CTestPart& part = Load();
    // All three constructions come before the first activation, so an init block fires only when
    // every object exists. An activation line holds the object's name, the fade time, the game
    // time, the step and five flag digits; time and step are 0 because this happens during the
    // load.
    EXPECT_EQ(CRecordingClassObject::Calls(),
              (CStrings{"Construct", "Construct", "Construct", "Activate b 0 0 0 10000", "Activate a 0 0 0 10000",
                        "Activate c 0 0 0 10000"}));
    // Bit 0x08 in a block's flags marks it as visited. Bit 0x02 in a connector's flags, used
    // further down, marks the connector as having taken effect.
    EXPECT_NE(Block("init")->m_nFlags & 0x08, 0);
    CQuestObject* pObject = ObjectOf("a");
    ASSERT_NE(Engine::DynamicCast<CRecordingClassObject>(pObject), nullptr);
    EXPECT_TRUE(part.GetObjectPool().Owns(pObject));
}

// --- Counter links and pickups ---

TEST_F(BlockControllers, ACounterLinksTheFirstPickupOfAMessageBlockAndSkipsAnActionTarget)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        // This counter is fed by two blocks. The message block offers two pickups, key and gem, of
        // which only the first becomes a part; the action block adds ring. The box therefore ends
        // up with the parts key and ring, in the order the feeding blocks were wired.
        CLogicBlock* pCounter = Add(d, l, d.CreateCounterBlock(), "counter");
        TestSupport::Wire(d, pCounter, 0, Object(d, l, "box", "box"), 0);
        CLogicBlock* pMessage = Add(d, l, d.CreateMessageBlock(), "message");
        TestSupport::Wire(d, pMessage, 0, pCounter, 0);
        TestSupport::Wire(d, pMessage, 0, Object(d, l, "key", "key"), 0, 0x10);
        TestSupport::Wire(d, pMessage, 0, Object(d, l, "gem", "gem"), 0, 0x10);
        CLogicBlock* pAction = Add(d, l, d.CreateActionBlock(), "action");
        TestSupport::Wire(d, pAction, 0, pCounter, 0);
        TestSupport::Wire(d, pAction, 0, Object(d, l, "ring", "ring"), 0);

        // The second counter leads to an action block instead of an object, so there is nothing
        // that could own its parts. The lamp that its feeder leads to must stay an ordinary
        // object, with no owner and no inventory mark.
        CLogicBlock* pSkipped = Add(d, l, d.CreateCounterBlock(), "skipped");
        TestSupport::Wire(d, pSkipped, 0, Add(d, l, d.CreateActionBlock(), "target"), 0);
        CLogicBlock* pFeeder = Add(d, l, d.CreateActionBlock(), "feeder");
        TestSupport::Wire(d, pFeeder, 0, pSkipped, 0);
        TestSupport::Wire(d, pFeeder, 0, Object(d, l, "lamp", "lamp"), 0);
    });
    TestSupport::CLogCapture log;
    Load();
    // The log line gives the number of PICKUP connectors of a hidden-object scene, mini-game or
    // dialog, here 2, and names the block. Connector kind 0x10 is what makes key and gem count as
    // pickups of the message.
    EXPECT_TRUE(log.HasLine("Кол-во конекторов с PICKUP из ХО, Минигейма или диалога 2. Блок message"));
    CQuestObject* pBox = ObjectOf("box");
    EXPECT_EQ(pBox->GetParts(), (std::vector<CQuestObject*>{ObjectOf("key"), ObjectOf("ring")}));
    EXPECT_EQ(ObjectOf("key")->GetCounterOwner(), pBox);
    EXPECT_EQ(ObjectOf("gem")->GetCounterOwner(), nullptr);
    // Parts of a message are linked only; the pickup marks still see the PICKUP connectors.
    EXPECT_EQ(ObjectOf("ring")->GetCursorType(), 7);
    EXPECT_TRUE(ObjectOf("ring")->IsInventoryItem());
    EXPECT_EQ(ObjectOf("gem")->GetCursorType(), 7);
    EXPECT_EQ(ObjectOf("lamp")->GetCounterOwner(), nullptr);
    EXPECT_FALSE(ObjectOf("lamp")->IsInventoryItem());
}

// --- Load checks ---

TEST_F(BlockControllers, MalformedLogicStopsTheLoadNamingWhatToMend)
{
    // One way to spoil a chapter that is otherwise valid: the change to make to the chapter data,
    // and the complete error text the load must stop with.
    struct SCase {
        const char* pName;
        std::function<void(Content::SChapterData&)> change;
        std::string error;
    };
    const std::vector<SCase> cases = {
        {"location without block", [](Content::SChapterData& c) { c.locationsWithoutBlock = {"location1"}; },
         "Не задана локация в Logic! place/chapter1/location1.place"},
        {"empty connector into a location",
         [](Content::SChapterData& c) {
             c.chapterLogic = [](CLogicDocument& d) {
                 // Kind 0x10 is a pickup connector, which is none of the three kinds the error
                 // text allows into a location block.
                 TestSupport::Wire(d, Add(d, d.m_layers[0], d.CreateActionBlock(), "go"), 0,
                                   TestSupport::FindBlock(d, "location0"), 0, 0x10);
             };
         },
         "location0 - неверные (пустые?) коннекторы к блоку (должны быть ACTIVATE/DEACTIVATE/MOVE_TO_LOCATION"},
        {"no LocationInitFlags",
         [](Content::SChapterData& c) {
             c.chapterLogic = [](CLogicDocument& d) {
                 CLogicBlock* pBlock = TestSupport::FindBlock(d, "ho1");
                 // All properties are removed and the place file is put back, so the init flags
                 // are the only thing missing. Without the place file the load could stop for a
                 // different reason. The last case of the table does the same for an object block.
                 pBlock->m_properties.RemoveAll();
                 TestSupport::SetPlaceFile(pBlock->m_properties, "PlaceFile", "place/chapter1/ho1.place");
             };
         },
         "'LocationInitFlags' not specified for object block 'ho1'"},
        {"a place that is no location",
         [](Content::SChapterData& c) {
             c.chapterLogic = [](CLogicDocument& d) {
                 CLogicBlock* pBlock = Add(d, d.m_layers[0], d.CreateLocationBlock(), "menu");
                 TestSupport::SetPlaceFile(pBlock->m_properties, "PlaceFile", "place/game.place");
                 // The init flags are set so that the unknown place is the only thing wrong with
                 // this block.
                 TestSupport::SetInt(pBlock->m_properties, "LocationInitFlags", 1);
             };
         },
         "No location for place file 'place/game.place' of location block 'menu'"},
        {"object without place object",
         [](Content::SChapterData& c) {
             c.chapterLogic = [](CLogicDocument& d) { Add(d, d.m_layers[0], d.CreateObjectBlock(), "bare"); };
         },
         "'PlaceObject' not specified for object block 'bare'"},
        {"unknown class",
         [](Content::SChapterData& c) {
             c.chapterLogic = [](CLogicDocument& d) {
                 TestSupport::SetString(Object(d, d.m_layers[0], "odd", "key")->m_properties, "Class", "CNoSuchObject");
             };
         },
         "Can't find reflector for class 'CNoSuchObject' in object block 'odd'"},
        {"chapter object without InitFlags",
         [](Content::SChapterData& c) {
             c.chapterLogic = [](CLogicDocument& d) {
                 CLogicBlock* pBlock = Object(d, d.m_layers[0], "flagless", "key");
                 pBlock->m_properties.RemoveAll();
                 TestSupport::SetObject(pBlock->m_properties, "PlaceObject",
                                        TestSupport::PlacePath("place/chapter1/location0.place", "bg", {"key"}));
             };
         },
         "'InitFlags' not specified for object block 'flagless'"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // The chapter data lives on in the fixture, so what the previous case changed is taken
        // back first. A new case that changes another field of the chapter data needs a reset here
        // too, or its defect carries over into the cases after it.
        m_chapter.locationsWithoutBlock.clear();
        m_chapter.chapterLogic = nullptr;
        c.change(m_chapter);
        EXPECT_EQ(LoadError(), c.error);
    }
}

TEST_F(BlockControllers, APlaceObjectOfTwoObjectBlocksIsLoggedAndStopsTheLoad)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        Object(d, l, "first", "key");
        Object(d, l, "second", "key");
    });
    TestSupport::CLogCapture log;
    // The exception only says that a place object may not be used twice in the scheme and refers
    // to the log. The names of the blocks are in the log line, the later block first, so both
    // outputs have to be checked.
    EXPECT_EQ(LoadError(), "Повторное использование place объекта в схеме недопустимо. См.log");
    EXPECT_TRUE(log.HasLine("Повторное использование place объекта в схеме: second, first"));
}

TEST_F(BlockControllers, ALocationBlockSetsItsLocationAndZoomsOnlyWithZoomInOnCrossFade)
{
    // Both locations get the same properties except for ZoomInOnCrossFade. The character at index
    // 8 is the digit after "location", so location1 gets true and location2 gets false, and a
    // difference between them can come only from that switch.
    ChapterLogic([](CLogicDocument& d, CLogicLayer*) {
        for (const char* pName : {"location1", "location2"}) {
            CLogicBlock* pBlock = TestSupport::FindBlock(d, pName);
            TestSupport::SetObject(pBlock->m_properties, "ZoomToObject",
                                   TestSupport::PlacePath("place/chapter1/location1.place", "bg", {"key"}));
            TestSupport::SetBool(pBlock->m_properties, "ZoomInOnCrossFade", pName[8] == '1');
            TestSupport::SetBool(pBlock->m_properties, "Cutscene", true);
            TestSupport::SetFloat(pBlock->m_properties, "ForceCrossFadeTime", 0.5f);
            // With the value 2 the location is not enabled at the start. The generated location0
            // keeps its own flags and serves as the enabled counterpart in the last check.
            TestSupport::SetInt(pBlock->m_properties, "LocationInitFlags", 2);
        }
    });
    CTestPart& part = Load();
    const CQuestLocationController& zooming = *part.GetChapter().GetLocations()[1];
    const CQuestLocationController& plain = *part.GetChapter().GetLocations()[2];
    EXPECT_TRUE(zooming.HasZoomPoint());
    // The zoom point is the centre of the "key" object: 10 + 40 / 2 = 30 across and 20 + 30 / 2 =
    // 35 down.
    EXPECT_FLOAT_EQ(zooming.GetZoomPoint(0), 30.0f);
    EXPECT_FLOAT_EQ(zooming.GetZoomPoint(1), 35.0f);
    EXPECT_FALSE(plain.HasZoomPoint());
    EXPECT_TRUE(plain.IsCutscene());
    EXPECT_FLOAT_EQ(plain.GetForceCrossFadeTime(), 0.5f);
    EXPECT_FALSE(plain.IsEnabledAtStart());
    EXPECT_TRUE(part.GetChapter().GetLocations()[0]->IsEnabledAtStart());
}

TEST_F(BlockControllers, TheEndFadeRunsFromBlackToClearOverTheMapFadeTimeOnTheRealTimeClock)
{
    CTestPart& part = Load();
    // Brings the real-time clock to 10.0 before the fade starts. The map fade time in the test
    // data is one second, so the value is 1 at 10.0, 0.5 at 10.5 and 0 at 11.0.
    part.StepUpdate(10.0, 0.01);
    part.StartEndFade();
    ASSERT_TRUE(part.GetFades().GetEndFade());
    EXPECT_FLOAT_EQ(part.GetFades().GetEndFade()->GetValue(), 1.0f);
    part.StepUpdate(10.5, 0.5);
    EXPECT_FLOAT_EQ(part.GetFades().GetEndFade()->GetValue(), 0.5f);
    part.StepUpdate(11.0, 0.5);
    EXPECT_FLOAT_EQ(part.GetFades().GetEndFade()->GetValue(), 0.0f);
}

// --- Objects ---

TEST_F(BlockControllers, ObjectBlocksMakeCoinsPickupsAndNoObjectForAPortal)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        CLogicBlock* pCoin = Object(d, l, "coin", "coin");
        TestSupport::SetBool(pCoin->m_properties, "Coin", true);
        // The coin block names a class as well, but being a coin decides what is made: a crystal
        // object. The recording class is never constructed, which the empty call list below
        // confirms.
        TestSupport::SetString(pCoin->m_properties, "Class", kRecordingClass);
        CLogicBlock* pPortal = Object(d, l, "portal", "lamp");
        // The portal is marked as a coin on purpose. It is counted among the coin blocks, yet no
        // object and no controller is made for it, which explains two coin blocks against one
        // crystal object.
        TestSupport::SetBool(pPortal->m_properties, "Coin", true);
        TestSupport::SetBool(pPortal->m_properties, "PortalLocation", true);
        TestSupport::SetInt(Object(d, l, "item", "key")->m_properties, "InventoryPosition", 0);
        CLogicBlock* pCursor = Object(d, l, "cursor", "gem");
        // Position 0 is a real inventory position, not a missing one. An object with a position
        // gets cursor type 7 unless the block names its own, so "item" ends with 7 and "cursor"
        // keeps 3.
        TestSupport::SetInt(pCursor->m_properties, "InventoryPosition", 0);
        TestSupport::SetInt(pCursor->m_properties, "CursorType", 3);
        Object(d, l, "hidden", "box", "location1", 2);
    });
    TestSupport::CLogCapture log;
    CTestPart& part = Load();
    EXPECT_NE(Engine::DynamicCast<CQuestCrystalObject>(ObjectOf("coin")), nullptr);
    EXPECT_TRUE(ObjectOf("coin")->IsCoin());
    EXPECT_TRUE(CRecordingClassObject::Calls().empty());
    // Two coin blocks, one crystal object: the portal makes none.
    EXPECT_EQ(part.GetFrame().GetCoinBlockCount(), 2);
    EXPECT_EQ(part.GetFrame().GetCrystalObjectCount(), 1);
    EXPECT_EQ(part.FindControllerByBlock(Block("portal")), nullptr);
    EXPECT_TRUE(log.HasLine("Свойство PortalLocation найдено в блоке portal"));
    EXPECT_EQ(ObjectOf("item")->GetCursorType(), 7);
    EXPECT_TRUE(ObjectOf("item")->IsInventoryItem());
    EXPECT_EQ(ObjectOf("cursor")->GetCursorType(), 3);
    EXPECT_TRUE(ObjectOf("item")->IsInLocation0());
    const CQuestObject* pHidden = ObjectOf("hidden");
    EXPECT_FALSE(pHidden->IsInLocation0());
    EXPECT_EQ(pHidden->GetLocation(), part.GetChapter().GetLocations()[1]);
    EXPECT_FALSE(pHidden->IsActive());
    EXPECT_FALSE(pHidden->IsHidden());
    EXPECT_FLOAT_EQ(pHidden->GetStrokeFadeSpeed(), 2.0f);
    EXPECT_STREQ(pHidden->GetName().CStr(), "hidden");
    // The lookup has to work in the other direction too, from the place object back to the quest
    // object bound to it.
    EXPECT_EQ(part.FindQuestObject(&pHidden->GetPlaceObject()->GetObject()), pHidden);
    // Bound to its place object: the hit bounds are the place object's.
    EXPECT_EQ(pHidden->GetBounds(), PlaceSDK::GetWorldBounds(pHidden->GetPlaceObject()->GetObject()));
    EXPECT_GT(pHidden->GetBounds().right, pHidden->GetBounds().left);
}

// The coin counter by the inventory shows the common place's first coin icon, at that icon's size, once a coin
// block made its coin; a chapter without coins leaves it as its layer made it.
TEST_F(BlockControllers, ACoinGivesTheCoinCounterTheFirstCoinIconAtItsSize)
{
    // The two icons differ in size and picture, so taking the wrong one shows in the checks: the
    // first measures 30 x 26, the second 12 x 12.
    m_chapter.coinIcons = {{"gold", 0.0f, 0.0f, 30.0f, 26.0f, "spr/common.spr", "coin_icon"},
                           {"silver", 0.0f, 0.0f, 12.0f, 12.0f, "spr/common.spr", "coin_icon"}};
    for (const bool bCoin : {true, false}) {
        SCOPED_TRACE(bCoin);
        ChapterLogic([bCoin](CLogicDocument& d, CLogicLayer* l) {
            TestSupport::SetBool(Object(d, l, "coin", "coin")->m_properties, "Coin", bCoin);
        });
        CTestPart& part = Load();
        ASSERT_TRUE(part.GetHud().GetMenuButtonDialog());
        // The coin counter is the child with id 1003 of the menu button dialog. The second turn of
        // the loop loads a new part, so the dialog has to be fetched again each time.
        auto* pCounter = Engine::DynamicCast<CPuzzleButton>(part.GetHud().GetMenuButtonDialog()->FindChild(1003).Get());
        ASSERT_NE(pCounter, nullptr);
        const Engine::Geometry::CIntRect& rc = pCounter->m_rcWindow;
        if (!bCoin) {
            EXPECT_EQ(pCounter->GetPicture(), nullptr);
            EXPECT_NE(rc.right - rc.left, 30);
            continue;
        }
        ASSERT_NE(pCounter->GetPicture(), nullptr);
        EXPECT_STREQ(pCounter->GetPicture()->GetName().CStr(), "gold");
        // Compares addresses, so the counter must show the object of the common place itself and
        // not a copy with the same name.
        EXPECT_EQ(pCounter->GetPicture(), &part.GetResources().GetCommonPlace()->FindObject("gold")->GetObject());
        EXPECT_EQ(rc.right - rc.left, 30);
        EXPECT_EQ(rc.bottom - rc.top, 26);
        EXPECT_EQ(pCounter->GetFont(), part.GetResources().GetDialogFont());
    }
}

// A coin needs the common place's "CrystalsIcons" with an icon in it; a chapter without coins does not.
TEST_F(BlockControllers, ACoinWithoutACoinIconStopsTheLoadNamingTheLayer)
{
    // Three states are told apart: the icon layer is missing, the layer exists but is empty, and
    // the layer is missing while no block is a coin. The last one expects an empty text, which
    // means the load went through, so the layer is needed only when a coin is made.
    const struct {
        bool bOmitLayer;
        bool bCoin;
        const char* pError;
    } cases[] = {
        {true, true, "Can't find layer 'CrystalsIcons' in place file 'place/common.place'"},
        {false, true,
         "CPartGame::CreateQuestObject(...) : FAILED : Layer 'CrystalsIcons' of the common place has no coin icon for "
         "coin block 'coin'"},
        {true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pError);
        m_chapter.omit.clear();
        // An entry names the place file and the layer to leave out, separated by a colon. The set
        // is cleared at the top of each turn, otherwise the second case would run without the
        // layer and report the first error.
        if (c.bOmitLayer)
            m_chapter.omit.insert("place/common.place:CrystalsIcons");
        m_chapter.coinIcons.clear();
        const bool bCoin = c.bCoin;
        ChapterLogic([bCoin](CLogicDocument& d, CLogicLayer* l) {
            TestSupport::SetBool(Object(d, l, "coin", "coin")->m_properties, "Coin", bCoin);
        });
        EXPECT_EQ(LoadError(), c.pError);
    }
}

TEST_F(BlockControllers, InitFlagsSetTheObjectUnlessKeptAndHiddenObjectLogicStartsInactive)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        TestSupport::SetBool(Object(d, l, "kept", "key", "location0", 3)->m_properties, "KeepFlags", true);
        Object(d, l, "shown", "door", "location0", 3);
    });
    HiddenObjectLogic([](CLogicDocument& d, CLogicLayer* l) { Object(d, l, "item", "gem", "ho1", 3); });
    CTestPart& part = Load();
    // Both objects are hidden and made inactive by hand, then their init flags are applied again.
    // Only this shows the effect of KeepFlags: "kept" stays as it was set, while "shown" returns
    // to visible and active because its flags are 3.
    for (const char* pName : {"kept", "shown"}) {
        CQuestObject* pObject = ObjectOf(pName);
        pObject->Hide();
        pObject->SetActive(false);
        part.GetLoader().ApplyObjectInitFlags(pObject, Block(pName));
    }
    EXPECT_TRUE(ObjectOf("kept")->IsHidden());
    EXPECT_FALSE(ObjectOf("kept")->IsActive());
    EXPECT_FALSE(ObjectOf("shown")->IsHidden());
    EXPECT_TRUE(ObjectOf("shown")->IsActive());
    // The item's flags are 3 as well, but objects of the hidden-object logic start inactive
    // whatever their flags say. The scene's init blocks wake them later.
    EXPECT_FALSE(ControllerOf(HOBlock("item"))->IsActive());
}

TEST_F(BlockControllers, ObjectsAreOrderedByTheirLocationsPlaceInTheChapter)
{
    // Created in the reverse order of their locations.
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        // Two rules give the expected order: first the location's position in the chapter, then
        // the order within the place, where "key" comes before "box". That yields earlier, early,
        // middle, late. The list in block order keeps the order of creation and still begins with
        // "late".
        Object(d, l, "late", "door", "location2");
        Object(d, l, "middle", "key", "location1");
        Object(d, l, "early", "box", "location0");
        Object(d, l, "earlier", "key", "location0");
    });
    CTestPart& part = Load();
    EXPECT_EQ(part.GetChapter().GetQuestObjects(), (std::vector<CQuestObject*>{ObjectOf("earlier"), ObjectOf("early"),
                                                                               ObjectOf("middle"), ObjectOf("late")}));
    EXPECT_EQ(part.GetChapter().GetQuestObjectsInBlockOrder().front(), ObjectOf("late"));
    // The chapter's order, not the order of the locations in memory.
    std::vector<CQuestLocationController*> locations = part.GetChapter().GetLocations();
    // Both lists are copied because the chapter's own lists are emptied before they are filled
    // again. Swapping the first and third location must turn the object order around by location,
    // while earlier and early keep their order within location0.
    const std::vector<CQuestObject*> objects = part.GetChapter().GetQuestObjects();
    std::swap(locations[0], locations[2]);
    part.GetChapter().ClearLocationsAndObjects();
    for (CQuestLocationController* pLocation : locations)
        part.GetChapter().AddLocation(pLocation);
    for (CQuestObject* pObject : objects)
        part.GetChapter().AddQuestObject(pObject);
    part.GetChapter().SortQuestObjects();
    EXPECT_EQ(
        part.GetChapter().GetQuestObjects(),
        (std::vector<CQuestObject*>{ObjectOf("late"), ObjectOf("middle"), ObjectOf("earlier"), ObjectOf("early")}));
}

// --- Hidden-object scenes ---

class HiddenObjectScenes : public BlockControllers {
protected:
    // Two classic items in ho1; init blocks of indices 1 and 2 enable and activate one each; a summator of index 2
    // with nSummatorInputs inputs (one for each object the scene's init activates).
    void Build(int32_t nSummatorInputs)
    {
        ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
            SceneBlock(d, l, "scene", 2);
            // The logic file of this scene is not among the loaded ones. The chapter still loads,
            // and the error appears only when the scene is started or completed.
            SceneBlock(d, l, "lost", 1, "logic/chapter1_ho9.logic");
        });
        HiddenObjectLogic([nSummatorInputs](CLogicDocument& d, CLogicLayer* l) {
            for (const auto& [pInitName, nIndex, pItem, pPlace] :
                 {std::tuple{"init1", 1, "item1", "gem"}, std::tuple{"init2", 2, "item2", "ring"}}) {
                CLogicBlock* pItemBlock = Object(d, l, pItem, pPlace, "ho1");
                TestSupport::SetBool(pItemBlock->m_properties, "ClassicHiddenObject", true);
                CLogicBlock* pInit = Add(d, l, d.CreateInitBlock(), pInitName);
                TestSupport::SetInt(pInit->m_properties, "HiddenObjectIndex", nIndex);
                TestSupport::Wire(d, pInit, 0, pItemBlock, 0, 1);
            }
            CLogicBlock* pSummator = Add(d, l, d.CreateSummatorBlock(), "sum");
            CLogicBlock* pEnd = Add(d, l, d.CreateTerminatorBlock(), "end");
            TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 2);
            TestSupport::Wire(d, pSummator, 1, pEnd, 0);
            // The number of inputs must equal the number of objects the scene activates. Index 2
            // activates one item, so Build(1) gives a scene that can be played and Build(2) one
            // that stops with an error on starting.
            for (int32_t i = 0; i < nSummatorInputs; ++i)
                TestSupport::Wire(d, Add(d, l, d.CreateActionBlock(), "in"), 0, pSummator, 0);
        });
    }
};

TEST_F(HiddenObjectScenes, OnlyInitBlocksOfTheScenesIndexFireButAllMarkTheirClassicObjects)
{
    Build(1);
    CTestPart& part = Load();
    CQuestLocationController* pLocation = part.GetHiddenScenes().StartHiddenObjectScene(Block("scene"), 1.0, 0.5);
    // The hidden-object location "ho1" comes after location0 to location2 and therefore has index
    // 3.
    ASSERT_EQ(pLocation, part.GetChapter().GetLocations()[3]);
    EXPECT_STREQ(pLocation->GetHOLogicFile().CStr(), "logic/chapter1_ho1.logic");
    EXPECT_EQ(pLocation->GetHOController(), part.FindControllerByBlock(Block("scene")));
    // Both items are listed although only the init block of index 2 fires. The classic objects are
    // gathered from all init blocks of the file, and the enabled mark below follows the same rule.
    EXPECT_EQ(pLocation->GetClassicHiddenObjects(),
              (std::vector<CQuestObject*>{ControllerOf(HOBlock("item1")), ControllerOf(HOBlock("item2"))}));
    EXPECT_TRUE(pLocation->IsHOPlaying());
    for (const char* pName : {"item1", "item2"})
        EXPECT_TRUE(ControllerOf(HOBlock(pName))->IsEnabledByInit()) << pName;
    // The connector of the scene's index reached its object; the other did not.
    EXPECT_NE(CLogicBlock::GetOutputConnector(HOBlock("init2")->GetList(0), 0)->m_nFlags & 0x02, 0);
    EXPECT_EQ(CLogicBlock::GetOutputConnector(HOBlock("init1")->GetList(0), 0)->m_nFlags & 0x02, 0);
    EXPECT_NE(HOBlock("item2")->m_nFlags & 0x08, 0);
    EXPECT_EQ(HOBlock("item1")->m_nFlags & 0x08, 0);
}

TEST_F(HiddenObjectScenes, AScenesFailuresNameTheBlockOrTheFile)
{
    Build(2);
    CTestPart& part = Load();
    // The text says that the number of inputs of the summator does not match the number of objects
    // to find, and ends with the name of the scene block. Here it is two inputs against one
    // object.
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.GetHiddenScenes().StartHiddenObjectScene(Block("scene"), 0.0, 0.0); }),
              "Не совпадает кол-во входов в сумматоре ХО и кол-во объектов дли поиска на локации. scene");
    // A "LogicFile" no file was loaded for: an error, never an index of -1.
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.GetHiddenScenes().StartHiddenObjectScene(Block("lost"), 0.0, 0.0); }),
              "Can't find hidden-object logic file 'logic/chapter1_ho9.logic'");
    auto* pLost = ControllerOf<CQuestActionObjectController>(Block("lost"));
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.GetHiddenScenes().CompleteHiddenObjectScene(pLost, 0.0, 0.0); }),
              "Can't find hidden-object logic file 'logic/chapter1_ho9.logic'");
    // The plain question whether the action object belongs to the location answers false for the
    // same missing file instead of throwing, so it can be asked of any scene.
    EXPECT_FALSE(part.GetHiddenScenes().IsActionObjectInLocation(*pLost, *part.GetChapter().GetLocations()[3]));
}

TEST_F(HiddenObjectScenes, CompletionsWithoutHintsUnlockTheirAchievementsOnce)
{
    Build(1);
    m_app.ReadAchievementsSetting(true);
    // A player who earned 403 before, loaded from the saved profiles.
    TestSupport::SSavedProfile saved;
    saved.earnedAchievements = {403};
    CQuestProfile& profile = TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    CTestPart& part = Load();
    auto* pScene = ControllerOf<CQuestActionObjectController>(Block("scene"));
    part.GetHiddenScenes().StartHiddenObjectScene(Block("scene"), 0.0, 0.0);
    for (int32_t i = 0; i < 7; ++i)
        part.GetHiddenScenes().CompleteHiddenObjectScene(pScene, 0.0, 0.0);
    // Seven completions leave 401 and 407 pending, each once although the scene is completed again
    // and again. 403 is left out because the saved profile already has it. The counter still goes
    // up with each completion.
    EXPECT_EQ(profile.m_pendingIds, (std::vector<int32_t>{401, 407}));
    EXPECT_EQ(profile.m_nAchievementCounterC, 7);
    EXPECT_EQ(part.GetProgress().GetCounts().nHOScenes, 7);
    // The scene rewards no item: no result dialog holds its outputs back.
    EXPECT_FALSE(part.GetDialogs().IsHiddenResultOpen());
}

TEST_F(BlockControllers, CollectingTheChaptersLastCrystalUnlocksTheSetsAchievementBelowSixSets)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        TestSupport::SetBool(Object(d, l, "coin1", "coin")->m_properties, "Coin", true);
        TestSupport::SetBool(Object(d, l, "coin2", "lamp")->m_properties, "Coin", true);
    });
    m_app.ReadAchievementsSetting(true);
    m_app.AddActiveProfile();
    CTestPart& part = Load();
    ASSERT_EQ(part.GetFrame().GetCrystalObjectCount(), 2);
    // The set's achievement is 501 plus the sets done before; six sets are all there are.
    for (const int32_t nSets : {0, 5, 6}) {
        SCOPED_TRACE(nSets);
        // A player saved with the sets done before, loaded as the game's start loads it.
        TestSupport::SSavedProfile saved;
        saved.nCrystalSets = nSets;
        CQuestProfile& profile = TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        ASSERT_EQ(profile.m_nAchievementCounterA, nSets);
        SChapterCounts counts = part.GetProgress().GetCounts();
        // The same part serves all three turns, so the crystals found before are taken back.
        // Otherwise the next turn would start with two of two found, and the first pickup could
        // not stand for one crystal of two.
        counts.nCrystalsFound = 0;
        part.GetProgress().RestoreCounts(counts);
        const std::vector<int32_t> before = profile.m_pendingIds;
        part.GetInteraction().OnCrystalCollected();
        EXPECT_EQ(profile.m_pendingIds, before) << "one crystal of two";
        part.GetInteraction().OnCrystalCollected();
        EXPECT_EQ(profile.m_pendingIds.size(), before.size() + (nSets < 6 ? 1u : 0u));
        if (nSets < 6) {
            EXPECT_EQ(profile.m_pendingIds.back(), 501 + nSets);
        }
        EXPECT_EQ(profile.m_nAchievementCounterA, nSets < 6 ? nSets + 1 : 6);
    }
}

// --- Connectors ---

class Connectors : public BlockControllers {
protected:
    // "source" (an action block) leads to the recording object "target" through "connector".
    CTestPart& LoadWith(std::function<void(CLogicConnector*)> properties)
    {
        ChapterLogic([properties](CLogicDocument& d, CLogicLayer* l) {
            CLogicBlock* pTarget = Object(d, l, "target", "key");
            TestSupport::SetString(pTarget->m_properties, "Class", kRecordingClass);
            properties(TestSupport::Wire(d, Add(d, l, d.CreateActionBlock(), "source"), 0, pTarget, 0));
        });
        CTestPart& part = Load();
        // The load has already recorded the construction of the target. Clearing the list here
        // lets the cases compare it with their own firings alone.
        CRecordingClassObject::Calls().clear();
        return part;
    }
    CLogicConnector* Connector() const { return OutputOf(Block("source")); }
    void Fire(CTestPart& part, int32_t nWaitKey = -1) const
    {
        // Fires at game time 3 with a step of 0.25, values that show up again in the recorded line
        // when the connector acts at once. A wait key of -1 means that it waits for nothing.
        part.GetLogicHost().ExecuteActionBlock(Connector(), true, nWaitKey, true, true, false, 3.0, 0.25);
    }
};

TEST_F(Connectors, AnImmediateConnectorActivatesItsTargetWithItsRecord)
{
    CTestPart& part = LoadWith([](CLogicConnector* c) { TestSupport::SetFloat(c->m_properties, "FadeTime", 0.5f); });
    Fire(part);
    // Read as fade time 0.5 from the connector, time 3 and step 0.25 from Fire(), then the flag
    // digits. The connector has no delay, so it acts inside the call and nothing is left in the
    // queue.
    EXPECT_EQ(CRecordingClassObject::Calls(), (CStrings{"Activate target 0.5 3 0.25 10110"}));
    EXPECT_NE(Connector()->m_nFlags & 0x02, 0);
    EXPECT_TRUE(part.GetPending().WasActionExecuted());
    EXPECT_FALSE(part.GetPending().HasQueuedConnectors());
}

TEST_F(Connectors, ADelayedConnectorTakesEffectWhenTheSummedStepsReachItsDelay)
{
    CTestPart& part = LoadWith([](CLogicConnector* c) {
        TestSupport::SetFloat(c->m_properties, "Delay", 2.5f);
        TestSupport::SetFloat(c->m_properties, "FadeTime", 0.75f);
    });
    Fire(part);
    // Four steps of 0.5 add up to 2.0, which is short of the delay of 2.5; the fifth reaches it.
    // The target then receives the time and step of the pass that released it, 2.5 and 0.5, and
    // not those of the original firing.
    for (int32_t i = 1; i <= 4; ++i)
        part.GetConnectors().RunQueuedConnectors(false, false, false, i * 0.5, 0.5);
    EXPECT_TRUE(CRecordingClassObject::Calls().empty());
    part.GetConnectors().RunQueuedConnectors(false, false, false, 2.5, 0.5);
    EXPECT_EQ(CRecordingClassObject::Calls(), (CStrings{"Activate target 0.75 2.5 0.5 10101"}));
    EXPECT_FALSE(part.GetPending().HasQueuedConnectors());
}

TEST_F(Connectors, AConnectorWaitingForTheResultDialogCountsItsDelayOnlyOnceReleased)
{
    CTestPart& part = LoadWith([](CLogicConnector* c) {
        TestSupport::SetBool(c->m_properties, "WaitForHiddenResultDlg", true);
        TestSupport::SetFloat(c->m_properties, "Delay", 1.0f);
    });
    Fire(part);
    // Ten seconds pass, ten times the delay, without effect, because an entry with a wait key does
    // not count its delay. After key 0 is released the full second still has to run, here as two
    // halves.
    for (int32_t i = 0; i < 10; ++i)
        part.GetConnectors().RunQueuedConnectors(false, false, false, 0.0, 1.0);
    EXPECT_TRUE(CRecordingClassObject::Calls().empty());
    part.GetPending().ReleaseQueuedConnectors(0);
    part.GetConnectors().RunQueuedConnectors(false, false, false, 0.0, 0.5);
    EXPECT_TRUE(CRecordingClassObject::Calls().empty());
    part.GetConnectors().RunQueuedConnectors(false, false, false, 0.0, 0.5);
    EXPECT_EQ(CRecordingClassObject::Calls().size(), 1u);
}

TEST_F(Connectors, AnAutohintConnectorKeepsOnlyItsWaitKeyTheExecutedFlagAndTheInventoryFlag)
{
    CTestPart& part = LoadWith([](CLogicConnector* c) {
        TestSupport::SetBool(c->m_properties, "AutohintDontApplyConnectorFlags", true);
        // These settings are there to be left unused: the map is not enabled, the profile gets no
        // pending id and the target is not activated. The connector does not even get its bit
        // 0x02, so it counts as not having taken effect.
        TestSupport::SetBool(c->m_properties, "HideInventoryAfterScene", false);
        TestSupport::SetBool(c->m_properties, "DisableMap", false);
        TestSupport::SetInt(c->m_properties, "ShowGrave", 5);
    });
    CQuestProfile& profile = m_app.AddActiveProfile();
    Fire(part);
    EXPECT_TRUE(part.GetPending().WasActionExecuted());
    EXPECT_TRUE(part.GetPending().IsInventoryHiddenAfterScene());
    // The map stays disabled, as the chapter started.
    EXPECT_TRUE(part.GetPending().IsMapDisabled());
    EXPECT_TRUE(profile.m_pendingIds.empty());
    EXPECT_FALSE(part.GetPending().HasQueuedConnectors());
    EXPECT_TRUE(CRecordingClassObject::Calls().empty());
    EXPECT_EQ(Connector()->m_nFlags & 0x02, 0);
}

TEST_F(Connectors, FiringsThatAddOrRemoveQueuedEntriesAreWalkedSafely)
{
    CTestPart& part = LoadWith([](CLogicConnector*) {});
    CLogicConnector* pConnector = Connector();
    CQuestLogicController* pTarget = ObjectOf("target");
    int32_t nActivations = 0;
    // The first activation comes from the 0.1 second entry and queues another one, which the same
    // pass takes as the second. That one forces a nested run, which takes the entry waiting on key
    // 7 as the third. The outer pass must then cope with a queue that shrank while it was being
    // walked.
    CRecordingClassObject::OnActivate() = [&](CRecordingClassObject&, const CLogicActivation&) {
        ++nActivations;
        if (nActivations == 1) {
            // Added during the pass: taken in the same pass.
            part.GetPending().QueueConnector(pConnector, false, 0.1, 0.0, -1, pTarget, false);
        } else if (nActivations == 2) {
            // A forced run inside a firing takes the waiting entry away.
            part.GetConnectors().RunQueuedConnectors(true, false, false, 0.0, 0.0);
        }
    };
    part.GetPending().QueueConnector(pConnector, false, 0.1, 0.0, -1, pTarget, false);
    // Key 7 is not released anywhere in this case, so only a forced run can take this entry. That
    // makes the count of three depend on the nested run.
    part.GetPending().QueueConnector(pConnector, false, 0.0, 0.0, 7, pTarget, false);
    part.GetConnectors().RunQueuedConnectors(false, false, false, 0.0, 0.5);
    EXPECT_EQ(nActivations, 3);
    EXPECT_FALSE(part.GetPending().HasQueuedConnectors());

    // A pass takes at most 10000 entries.
    CRecordingClassObject::OnActivate() = nullptr;
    // Three entries more than a pass may take, all without delay and without a target. Exactly
    // those three must remain, which shows that the limit ends the pass and that the rest is kept
    // for the next one.
    for (int32_t i = 0; i < CPartConnectors::kMaxEntriesPerPass + 3; ++i)
        part.GetPending().QueueConnector(pConnector, false, 0.0, 0.0, -1, nullptr, false);
    part.GetConnectors().RunQueuedConnectors(false, false, false, 0.0, 0.5);
    EXPECT_EQ(part.GetPending().GetQueuedConnectorCount(), 3u);
}

TEST_F(Connectors, AResultDialogConnectorWaitsForTheDialogAndHeldRunsPassItsWaitingEntries)
{
    CTestPart& part = LoadWith([](CLogicConnector* c) { TestSupport::SetBool(c->m_properties, "ShowHiddenResultDlg", true); });
    Fire(part);
    EXPECT_TRUE(part.GetDialogs().IsHiddenResultOpen());
    EXPECT_EQ(part.GetDialogs().GetHiddenResultFor(), ObjectOf("target"));
    ASSERT_EQ(part.GetPending().GetQueuedConnectorCount(), 1u);
    // Firing opens the dialog and parks the connector under wait key 0, the key that is released
    // when a connector waits for the result dialog.
    EXPECT_EQ(part.GetPending().GetQueuedConnector(0).nWaitKey, 0);
    // Held while the dialog is open, and passed over by a run for location targets only.
    part.GetConnectors().RunQueuedConnectors(true, false, true, 0.0, 0.0);
    part.GetConnectors().RunQueuedConnectors(true, true, false, 0.0, 0.0);
    EXPECT_TRUE(CRecordingClassObject::Calls().empty());
    // A forced run with neither restriction takes the entry even though its key was not released.
    // It passes on its own time of 4.
    part.GetConnectors().RunQueuedConnectors(true, false, false, 4.0, 0.0);
    EXPECT_EQ(CRecordingClassObject::Calls(), (CStrings{"Activate target 0 4 0 11101"}));
}

TEST_F(Connectors, ADelayTakesEffectAtOnceWhenTheTargetIsTheExpectedController)
{
    CTestPart& part = LoadWith([](CLogicConnector* c) { TestSupport::SetFloat(c->m_properties, "Delay", 3.0f); });
    // The last argument is the controller the caller expects. As long as it is not the connector's
    // target the delay of 3 holds and the connector is queued; when it is the target, the
    // connector acts within the call and passes on time 1 and step 0.5.
    part.GetLogicHost().ExecuteActionBlock(Connector(), false, -1, true, false, true, 1.0, 0.5, ObjectOf("lamp"));
    EXPECT_EQ(part.GetPending().GetQueuedConnectorCount(), 1u);
    part.GetLogicHost().ExecuteActionBlock(Connector(), false, -1, true, true, true, 1.0, 0.5, ObjectOf("target"));
    EXPECT_EQ(CRecordingClassObject::Calls(), (CStrings{"Activate target 0 1 0.5 00110"}));
}

TEST(ConnectorSound, TheLastSoundAndTheLastButtonOrLocationDelayOfALayerWin)
{
    LogicSDK::CLogicDocument document;
    CLogicLayer* pLayer = TestSupport::AddLayer(document);
    CLogicBlock* pAction = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "a");
    CLogicBlock* pObject = TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), "o");
    CLogicBlock* pLocation = TestSupport::AddBlock(document, pLayer, document.CreateLocationBlock(), "l");
    // The delay of 9 belongs to an ordinary connector to an object and is ignored, although the
    // sound set on the same connector counts. Only connectors of kind 0x80 or those that lead to a
    // location supply a delay: first 2.0, then 0.5, and the later one stays.
    CLogicConnector* pPlain = TestSupport::Wire(document, pAction, 0, pObject, 0);
    TestSupport::SetFloat(pPlain->m_properties, "Delay", 9.0f);
    CLogicConnector* pButton = TestSupport::Wire(document, pAction, 0, pObject, 0, 0x80);
    TestSupport::SetFloat(pButton->m_properties, "Delay", 2.0f);
    CLogicConnector* pMove = TestSupport::Wire(document, pObject, 0, pLocation, 0);
    TestSupport::SetFloat(pMove->m_properties, "Delay", 0.5f);
    TestSupport::SetSample(pPlain->m_properties, "PlaySoundFX", "chapter1", "door_open");
    Engine::CString name;
    double fDelay = -1.0;
    CPartConnectors::FindConnectorSoundAndDelay(*pLayer, name, fDelay);
    EXPECT_STREQ(name.CStr(), "door_open");
    EXPECT_DOUBLE_EQ(fDelay, 0.5);
}

// --- Action blocks ---

class ActionBlocks : public BlockControllers {
protected:
    // "use" (an action block, "ActionFlags" and "FadeTime" as given) is fed by "key" and "door" and leads to "lamp".
    CTestPart& LoadWith(int32_t nFlags, float fFadeTime)
    {
        ChapterLogic([=](CLogicDocument& d, CLogicLayer* l) {
            CLogicBlock* pUse = Add(d, l, d.CreateActionBlock(), "use");
            TestSupport::SetInt(pUse->m_properties, "ActionFlags", nFlags);
            TestSupport::SetFloat(pUse->m_properties, "FadeTime", fFadeTime);
            TestSupport::Wire(d, Object(d, l, "key", "key"), 0, pUse, 0);
            TestSupport::Wire(d, Object(d, l, "door", "door"), 0, pUse, 0);
            TestSupport::Wire(d, pUse, 0, Object(d, l, "lamp", "lamp"), 0);
            // Not wired to anything, so it shares no action block with "key". The shared action
            // case needs such an object.
            Object(d, l, "gem", "gem");
        });
        return Load();
    }
    void Trigger(CTestPart& part) const
    {
        // "key" is the item being used and "door" the target it is used on. The objects are handed
        // over explicitly; the action flags act on these two and not on whatever is wired to the
        // block.
        part.GetConnectors().TriggerActionBlock(Block("use"), ObjectOf("key"), ObjectOf("door"), false, 1.0, 0.5);
    }
};

TEST_F(ActionBlocks, AUseWritesItsSurveyLineAppliesItsFlagsAndFiresItsOutputs)
{
    CTestPart& part = LoadWith(1 | 2, 0.0f);
    // Sets a known play time, since the survey line ends with it: 12.5 seconds are written as
    // 12.500000.
    part.GetProgress().RestorePlayTime(12.5);
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    TestSupport::CLogCapture log;
    Trigger(part);
    const std::string key = "CHAPTER" + std::to_string(part.GetChapterOrdinal()) + "_ACTION_BLOCK_<use>_<key>_TO_<door>";
    EXPECT_TRUE(log.HasLine("SURVEY: " + key + " = 12.500000"));
    // Flags 1 and 2 together hide both objects, and with a fade time of 0 this happens within the
    // call.
    EXPECT_TRUE(ObjectOf("key")->IsHidden());
    EXPECT_TRUE(ObjectOf("door")->IsHidden());
    EXPECT_NE(OutputOf(Block("use"))->m_nFlags & 0x02, 0);
    EXPECT_NE(Block("key")->m_nFlags & 0x08, 0);
    EXPECT_TRUE(ControllerOf<CQuestActionController>(Block("use"))->IsDone());
}

TEST_F(ActionBlocks, AFadeKeepsTheTargetVisibleForItsTimeThenHidesIt)
{
    CTestPart& part = LoadWith(0, 1.0f);
    Trigger(part);
    // Half of the one-second fade has passed. The target is still shown with an alpha of 1, marked
    // as animating; only the end of the fade hides it, clears the mark and removes the entry from
    // the animations.
    part.GetConnectors().UpdateObjectAnimations(false, 0.5);
    EXPECT_FALSE(ObjectOf("door")->IsHidden());
    EXPECT_TRUE(ObjectOf("door")->IsAnimating());
    EXPECT_FLOAT_EQ(ObjectOf("door")->GetPlaceObject()->GetObject().GetColor().a, 1.0f);
    part.GetConnectors().UpdateObjectAnimations(false, 0.5);
    EXPECT_TRUE(ObjectOf("door")->IsHidden());
    EXPECT_FALSE(ObjectOf("door")->IsAnimating());
    EXPECT_TRUE(part.GetObjectAnimations().IsEmpty());
}

TEST_F(ActionBlocks, BitFourDisablesTheTargetAndPutsOutItsHighlight)
{
    CTestPart& part = LoadWith(4, 0.0f);
    // Gives the highlight a value other than 0, so that the later check proves it was put out and
    // was not simply dark from the start.
    ObjectOf("door")->SetHighlightAlpha(0.7f);
    Trigger(part);
    EXPECT_FALSE(ObjectOf("door")->IsEnabled());
    EXPECT_FLOAT_EQ(ObjectOf("door")->GetHighlightAlpha(), 0.0f);
    EXPECT_FALSE(ObjectOf("door")->IsHidden());
    EXPECT_FALSE(ObjectOf("key")->IsHidden());
}

TEST_F(ActionBlocks, ASharedActionRunsOnlyForObjectsThatLeadToOneActionBlock)
{
    CTestPart& part = LoadWith(2, 0.0f);
    // "key" leads to the action block but "gem" leads nowhere, so there is no common block. The
    // call returns false and must leave the block unvisited.
    EXPECT_FALSE(part.GetConnectors().ExecuteSharedAction(ObjectOf("key"), ObjectOf("gem"), 0.0, 0.0));
    EXPECT_EQ(Block("use")->m_nFlags & 0x08, 0);
    EXPECT_FALSE(ObjectOf("door")->IsHidden());
    EXPECT_TRUE(part.GetConnectors().ExecuteSharedAction(ObjectOf("key"), ObjectOf("door"), 0.0, 0.0));
    EXPECT_NE(Block("use")->m_nFlags & 0x08, 0);
    // Neither object is passed on: no flag acts on them.
    EXPECT_FALSE(ObjectOf("door")->IsHidden());
    EXPECT_NE(OutputOf(Block("use"))->m_nFlags & 0x02, 0);
}

}  // namespace

namespace {

// --- Scenes, music and sounds of connectors and action blocks ---

class ConnectorScenes : public BlockControllers {
protected:
    // location0 holds the sub-scene "door_open"; "go" leads to "door" through a connector with the scene, "end"
    // to "key" through one that ends it before playing it again, and "use" (an action block with the same scene)
    // to "lamp" (with the action flags given).
    CTestPart& LoadScenes(bool bBlocks, int32_t nUseFlags = 0)
    {
        ChapterLogic([bBlocks, nUseFlags](CLogicDocument& d, CLogicLayer* l) {
            // The three action blocks share one scene, so the cases can tell a scene that was
            // added from one that was replaced or dropped by counting playbacks on the location.
            CLogicConnector* pPlay = TestSupport::Wire(d, Add(d, l, d.CreateActionBlock(), "go"), 0,
                                                       Object(d, l, "door", "door"), 0);
            // Without the "SceneDontBlockOtherScenes" property a connector's scene does not block
            // others. Setting the property to false, as the blocking cases do, makes it block.
            TestSupport::SetSceneInterval(pPlay->m_properties, "Scene", "place/chapter1/location0.place", "door_open", "");
            if (bBlocks)
                TestSupport::SetBool(pPlay->m_properties, "SceneDontBlockOtherScenes", false);
            CLogicConnector* pEnd = TestSupport::Wire(d, Add(d, l, d.CreateActionBlock(), "end"), 0,
                                                      Object(d, l, "key", "key"), 0);
            TestSupport::SetSceneInterval(pEnd->m_properties, "UpdateSceneToEnd", "place/chapter1/location0.place",
                                          "door_open", "");
            TestSupport::SetSceneInterval(pEnd->m_properties, "Scene", "place/chapter1/location0.place", "door_open", "");
            CLogicBlock* pUse = Add(d, l, d.CreateActionBlock(), "use");
            TestSupport::SetSceneInterval(pUse->m_properties, "Scene", "place/chapter1/location0.place", "door_open", "");
            TestSupport::SetInt(pUse->m_properties, "ActionFlags", nUseFlags);
            TestSupport::Wire(d, pUse, 0, Object(d, l, "lamp", "lamp"), 0);
        });
        CTestPart& part = Make();
        TestSupport::CPlaceBuilder place;
        place.Layer("bg");
        for (const char* pName : {"workspace", "key", "door", "lamp"})
            place.Object(pName).Sprite(0).At(10, 20).Size(40, 30);
        place.SubScene("door_open", 2.0);
        // Replaces the generated location file with one that contains the sub-scene. It has to
        // happen between Make(), which would overwrite it, and LoadChapter(), which reads it. The
        // new "bg" layer must hold every place object the logic above refers to.
        m_dir.Write("data/place/chapter1/location0.place", Content::Text(place.Bytes()));
        part.LoadChapter();
        // Makes location0 the current location without a transition, so no location change is
        // still under way when a case fires its connectors.
        CPartGame::SLocationChange instant;
        instant.bInstant = true;
        part.GetLocationHost().ChangeLocation(part.GetChapter().GetLocations()[0], instant);
        return part;
    }
    void Fire(CTestPart& part, const char* pSource) const
    {
        part.GetLogicHost().ExecuteActionBlock(OutputOf(Block(pSource)), false, -1, true, false, false, 5.0, 0.1);
    }
};

TEST_F(ConnectorScenes, AConnectorsScenePlaysOnTheLocationThatHoldsItsPlaceUntilEndedByAnother)
{
    for (const bool bBlocks : {false, true}) {
        SCOPED_TRACE(bBlocks);
        CTestPart& part = LoadScenes(bBlocks);
        Fire(part, "go");
        const CQuestLocationController& location = *part.GetChapter().GetLocations()[0];
        EXPECT_TRUE(part.GetPending().WasSceneStarted());
        EXPECT_TRUE(location.IsScenePlaying(false));
        EXPECT_EQ(location.IsScenePlaying(true), bBlocks);
        EXPECT_EQ(part.GetConnectors().IsBlockingScenePlaying(), bBlocks);
        // The scene belongs to a place of the location, so the location's own player runs it and
        // the player of the windows stays empty.
        EXPECT_EQ(part.GetWindows().GetScenePlayer().Get()->GetPlaybackCount(), 0);
        ASSERT_EQ(part.GetChapter().GetPlayedScenes().size(), 1u);
        EXPECT_STREQ(part.GetChapter().GetPlayedScenes()[0].key.CStr(), "place/chapter1/location0.place:door_open");
        // Each firing of "end" first finishes the running scene and then plays it again, so the
        // count stays at 1 even after two of them. Firing "go" does not end anything and raises it
        // to 2.
        Fire(part, "end");
        Fire(part, "end");
        EXPECT_EQ(part.GetChapter().GetLocations()[0]->GetScenePlayer().GetPlaybackCount(), 1);
        Fire(part, "go");
        EXPECT_EQ(part.GetChapter().GetLocations()[0]->GetScenePlayer().GetPlaybackCount(), 2);
    }
}

TEST_F(ConnectorScenes, AnActionBlockWhoseSceneWaitsIsDroppedWhileABlockingScenePlays)
{
    CTestPart& part = LoadScenes(true);
    auto* pUse = ControllerOf<CQuestActionController>(Block("use"));
    ASSERT_TRUE(pUse->HasScene());
    Fire(part, "go");
    // The use is dropped, not queued: the outputs do not fire and no second playback appears. Once
    // the running scene is removed, the same call goes through, and the scene it starts does not
    // block others.
    part.GetConnectors().TriggerActionBlock(Block("use"), nullptr, ObjectOf("lamp"), false, 5.0, 0.1);
    EXPECT_EQ(OutputOf(Block("use"))->m_nFlags & 0x02, 0);
    EXPECT_EQ(part.GetChapter().GetLocations()[0]->GetScenePlayer().GetPlaybackCount(), 1);
    part.GetChapter().GetLocations()[0]->GetScenePlayer().RemoveRunningScenes();
    part.GetConnectors().TriggerActionBlock(Block("use"), nullptr, ObjectOf("lamp"), false, 5.0, 0.1);
    EXPECT_NE(OutputOf(Block("use"))->m_nFlags & 0x02, 0);
    EXPECT_TRUE(part.GetChapter().GetLocations()[0]->IsScenePlaying(false));
    EXPECT_FALSE(part.GetChapter().GetLocations()[0]->IsScenePlaying(true));
}

TEST_F(ConnectorScenes, AUseWaitingBehindABlockingSceneIsDroppedAfterItsVisitedBits)
{
    CTestPart& part = LoadScenes(true, 2);
    Fire(part, "go");
    ASSERT_TRUE(part.GetConnectors().IsBlockingScenePlaying());
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    TestSupport::CLogCapture log;
    part.GetConnectors().TriggerActionBlock(Block("use"), ObjectOf("key"), ObjectOf("lamp"), false, 5.0, 0.1);
    // The visited bits of the block and of both objects are set before the blocking scene is
    // looked at, so they stay even though the use is dropped. Everything after that point must be
    // missing: the survey line, the hiding of the lamp through flag 2, the outputs and the done
    // mark.
    EXPECT_NE(Block("use")->m_nFlags & 0x08, 0);
    EXPECT_NE(Block("key")->m_nFlags & 0x08, 0);
    EXPECT_NE(Block("lamp")->m_nFlags & 0x08, 0);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("SURVEY:"), std::string::npos) << line;
    EXPECT_FALSE(ObjectOf("lamp")->IsHidden());
    EXPECT_EQ(OutputOf(Block("use"))->m_nFlags & 0x02, 0);
    EXPECT_FALSE(ControllerOf<CQuestActionController>(Block("use"))->IsDone());
    EXPECT_EQ(part.GetChapter().GetLocations()[0]->GetScenePlayer().GetPlaybackCount(), 1);
}

TEST_F(ConnectorScenes, AConnectorStopsTheMusicAndPlaysItsSoundEffect)
{
    ChapterLogic([](CLogicDocument& d, CLogicLayer* l) {
        CLogicConnector* pConnector =
            TestSupport::Wire(d, Add(d, l, d.CreateActionBlock(), "go"), 0, Object(d, l, "door", "door"), 0);
        TestSupport::SetBool(pConnector->m_properties, "StopMusic", true);
        // No bank has this effect, so trying to play it throws, and the error proves that the
        // connector got as far as its sound. The music is already stopped by then, so the stop has
        // to come before the sound.
        TestSupport::SetSample(pConnector->m_properties, "PlaySoundFX", "chapter1", "no_such_effect");
    });
    CTestPart& part = Load();
    ASSERT_TRUE(part.GetMusicPlaylist());
    EXPECT_EQ(TestSupport::ErrorOf([&] { Fire(part, "go"); }), "Sound FX not found : no_such_effect");
    EXPECT_TRUE(part.GetMusicPlaylist()->IsStopped());
}

}  // namespace
