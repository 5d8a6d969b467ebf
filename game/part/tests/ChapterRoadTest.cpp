// A chapter played through by the pointer as a player goes: the application starts the game part on a fresh
// profile, the key is picked up and used on the door, the safe's roll is turned to its code and its lever pulled,
// the hidden-object scene's items are clicked until the scene is won, the result dialog is closed, the mini-game
// the scene leads to is won, and the chapter's end leads into the next chapter of the order. A save in between
// resumes at the same place.

#include "engine/app/QuestProfile.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/reflection/Registrar.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/logic/QuestControllers.h"
#include "game/minigames/MiniGame.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/SavedProfiles.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CVector2;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kRoadActivate = 0x01;
constexpr uint32_t kRoadHide = 0x04;
constexpr uint32_t kRoadPickup = 0x10;
constexpr uint32_t kRoadMoveHere = 0x80;
constexpr uint32_t kRoadStartMiniGame = 0x2000;
constexpr double kRoadStep = 0.02;
const char* const kRoadItems[] = {"feather", "cup", "bottle"};

// The mini-game the scene leads to: it loads nothing and is won when the test says so.
class CRoadTestMiniGame : public CMiniGame {
    QV_CLASS_TYPE_NODE(CRoadTestMiniGame, CMiniGame)
public:
    explicit CRoadTestMiniGame(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}
    void Load() override {}
    void Update(double, double) override {}
    void StepUpdate(double, double) override {}
    void Render() override {}
    // Won, and finished at once: the application reports the win on its next step.
    void Win()
    {
        MarkWon();
        m_bFinished = true;
    }
    bool IsDone() const override { return m_bFinished; }

private:
    bool m_bFinished = false;
};

const bool s_bRoadMiniGameRegistered = [] {
    Engine::Reflection::CClassRegistration<CRoadTestMiniGame>("CRoadTestMiniGame")
        .Base<CMiniGame>()
        .Constructor<CAppArgument>({"pApp"});
    return true;
}();

// The first occurrence of the text in the file replaced.
void RoadReplaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t nAt = content.find(from);
    ASSERT_NE(nAt, std::string::npos) << from;
    content.replace(nAt, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

CLogicBlock* RoadBlock(CLogicDocument& document, CLogicBlock* pBlock, const char* pName)
{
    return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
}

// An object block of a place object of the location's "bg" layer.
CLogicBlock* RoadObject(CLogicDocument& document, const char* pName, const char* pLocation, int32_t nInitFlags)
{
    CLogicBlock* pBlock = RoadBlock(document, document.CreateObjectBlock(), pName);
    const std::string file = std::string("place/chapter1/") + pLocation + ".place";
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject", TestSupport::PlacePath(file.c_str(), "bg", {pName}));
    TestSupport::SetInt(pBlock->m_properties, "InitFlags", nInitFlags);
    return pBlock;
}

// The chapter's logic: the start opens location1; the key's root action picks it up; the key used on the door
// opens (hides) it and starts the safe; the open safe moves to ho1 and starts its scene; the won scene moves back and
// starts the mini-game, whose win ends the chapter.
void RoadChapterLogic(CLogicDocument& document)
{
    using TestSupport::Wire;
    CLogicBlock* pLocation1 = TestSupport::FindBlock(document, "location1");
    Wire(document, RoadBlock(document, document.CreateInitBlock(), "start"), 0, pLocation1, 0, kRoadActivate);
    CLogicBlock* pKey = RoadObject(document, "key", "location1", 3);
    CLogicBlock* pDoor = RoadObject(document, "door", "location1", 3);
    Wire(document, RoadBlock(document, document.CreateActionBlock(), "pickup_key"), 1, pKey, 0, kRoadPickup);
    // The key stays the player's: its use lacks "ActionFlags" 1, so it goes back into its cell.
    CLogicBlock* pOpen = RoadBlock(document, document.CreateActionBlock(), "open_door");
    TestSupport::SetInt(pOpen->m_properties, "ActionFlags", 0);
    Wire(document, pKey, 0, pOpen, 0);
    Wire(document, pOpen, 1, pDoor, 0, kRoadHide);

    CLogicBlock* pSafe = RoadBlock(document, document.CreateActionObjectBlock(), "safe");
    TestSupport::SetString(pSafe->m_properties, "Class", "CQuestLogicObjectChapter2Safe");
    TestSupport::SetPlaceFile(pSafe->m_properties, "PlaceFile", "place/chapter1/location1.place");
    TestSupport::SetEnum(pSafe->m_properties, "ActionObjectType", 4);
    TestSupport::SetFlags(pSafe->m_properties, "ActionObjectFlags", 0);
    Wire(document, pOpen, 2, pSafe, 0);

    CLogicBlock* pScene = RoadBlock(document, document.CreateActionObjectBlock(), "search");
    TestSupport::SetLogicFile(pScene->m_properties, "LogicFile", "logic/chapter1_ho1.logic");
    TestSupport::SetInt(pScene->m_properties, "HiddenObjectIndex", 1);
    TestSupport::SetEnum(pScene->m_properties, "ActionObjectType", 2);
    TestSupport::SetFlags(pScene->m_properties, "ActionObjectFlags", 0);
    Wire(document, pSafe, 1, TestSupport::FindBlock(document, "ho1"), 0, kRoadMoveHere);
    Wire(document, pSafe, 1, pScene, 0);

    CLogicBlock* pGame = RoadBlock(document, document.CreateActionObjectBlock(), "piano");
    TestSupport::SetString(pGame->m_properties, "MiniGameClass", "CRoadTestMiniGame");
    TestSupport::SetPlaceFile(pGame->m_properties, "PlaceFile", "place/chapter1/minigame_piano.place");
    TestSupport::SetString(pGame->m_properties, "MenuPlaceFile", "place/chapter1/minigame_menu.place");
    TestSupport::SetEnum(pGame->m_properties, "ActionObjectType", 1);
    TestSupport::SetFlags(pGame->m_properties, "ActionObjectFlags", 0);
    Wire(document, pScene, 1, pLocation1, 0, kRoadMoveHere);
    Wire(document, pScene, 1, pGame, 0, kRoadStartMiniGame);
    CLogicBlock* pEnd = RoadBlock(document, document.CreateTerminatorBlock(), "chapter_end");
    TestSupport::SetBool(pEnd->m_properties, "ChapterEnd", true);
    Wire(document, pGame, 1, pEnd, 0);
}

// The scene's logic: its start enables each item; each item's root action picks it up and feeds the summator,
// which ends the scene once every item is found.
void RoadSceneLogic(CLogicDocument& document, int32_t nIndex)
{
    if (nIndex != 1)
        return;
    using TestSupport::Wire;
    CLogicBlock* pInit = RoadBlock(document, document.CreateInitBlock(), "start");
    TestSupport::SetInt(pInit->m_properties, "HiddenObjectIndex", 1);
    CLogicBlock* pSummator = RoadBlock(document, document.CreateSummatorBlock(), "found_all");
    TestSupport::SetEnum(pSummator->m_properties, "SummatorType", 1);
    for (const char* pName : kRoadItems) {
        CLogicBlock* pItem = RoadObject(document, pName, "ho1", 1);
        TestSupport::SetBool(pItem->m_properties, "ClassicHiddenObject", true);
        TestSupport::SetString(pItem->m_properties, "NameID", (std::string("HO_") + pName).c_str());
        Wire(document, pInit, 0, pItem, 0, kRoadActivate);
        CLogicBlock* pFind = RoadBlock(document, document.CreateActionBlock(), (std::string("find_") + pName).c_str());
        Wire(document, pFind, 1, pItem, 0, kRoadPickup);
        Wire(document, pFind, 2, pSummator, 0);
    }
    CLogicBlock* pEnd = RoadBlock(document, document.CreateTerminatorBlock(), "done");
    TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 1);
    Wire(document, pSummator, 1, pEnd, 0);
}

class ChapterRoad : public TestSupport::CChapterPlayTest {
protected:
    ChapterRoad()
    {
        try {
            for (int32_t nChapter : {1, 4})
                WriteRoadChapter(nChapter);
            m_app.OpenContent(m_dir.File("data"));
        } catch (const Engine::CException& e) {
            ADD_FAILURE() << e.GetMessage().CStr();
        }
        m_app.ReadAchievementsSetting(false);
        m_app.AddActiveProfile();
        m_app.SetLast(true);
    }

    // The running profile's progress (coins, ids, flag bits, chapters, story slot, mode) saved with its story record
    // cut to the first half (a broken write), and loaded back as the game's start loads it; answers the cut record.
    std::vector<uint8_t> LoadProfileWithCutSave()
    {
        CQuestProfile& profile = *m_app.GetProfileObject();
        CMemFile& save = profile.m_storySave;
        const std::vector<uint8_t> cut(save.GetData(), save.GetData() + save.GetSize() / 2);
        TestSupport::SSavedProfile saved;
        saved.name = profile.GetName().CStr();
        saved.nCoins = profile.m_nSharedCounter;
        saved.committedIds = profile.m_committedIds;
        saved.flagBits = profile.m_flagBits;
        saved.chapters = profile.m_chapters;
        saved.nStoryChapterSlot = profile.m_nStoryChapterSlot;
        saved.bExpertMode = profile.m_bExpertMode;
        saved.storySave.assign(cut.begin(), cut.end());
        TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        return cut;
    }

    void WriteRoadChapter(int32_t nChapter)
    {
        Content::SChapterData chapter;
        chapter.nChapter = nChapter;
        chapter.bStartupFiles = nChapter == 1;
        chapter.locations = {"location0", "location1"};
        chapter.hiddenObjectScenes = {"ho1"};
        const std::string items = "spr/chapter" + std::to_string(nChapter) + "/items.spr";
        Content::SPlaceObject number("1", 600.0f, 200.0f, 64.0f, 64.0f, "", "");
        number.ints.emplace_back("code", 9);
        chapter.locationObjects["location1"] = {{"key", 100.0f, 200.0f, 48.0f, 48.0f, items, "key"},
                                                {"door", 300.0f, 150.0f, 96.0f, 160.0f, items, "door"},
                                                number,
                                                {"roll_1", 600.0f, 200.0f, 64.0f, 64.0f, "", ""},
                                                {"lever_action", 750.0f, 200.0f, 48.0f, 96.0f, "", ""}};
        chapter.locationSubScenes["location1"] = {{"main", 1.0}, {"lever_action", 1.0}};
        chapter.locationSubScenes["ho1"] = {{"main", 1.0}};
        float x = 100.0f;
        for (const char* pName : kRoadItems) {
            chapter.locationObjects["ho1"].push_back({pName, x, 300.0f, 48.0f, 48.0f, items, pName});
            chapter.strings.emplace_back(std::string("HO_") + pName, "A");
            x += 200.0f;
        }
        for (const char* pName : {"key", "door", "feather", "cup", "bottle"})
            chapter.itemSprites.push_back({pName, {Content::SImage(48, 48, 0xFF8060A0u)}});
        chapter.strings.emplace_back("CHAPTER4_MAP_TITLE", "Chapter 4");
        if (nChapter == 1) {
            chapter.chapterLogic = RoadChapterLogic;
            chapter.hiddenObjectLogicOf = RoadSceneLogic;
        }
        Content::WriteChapterData(m_dir.Path(), chapter);
        if (nChapter != 1)
            return;
        // The safe's sounds in the bank of its location, and the banks of the chapter that follows in the order.
        std::string sounds = "<part name=\"chapter1_location1\">";
        for (const char* pId : {"library_safe_rotate", "library_safe_lever_turn", "library_safe_lever_turn_final"})
            sounds += std::string("<sample id=\"chapter2/location_library/") + pId + "\" file=\"" + pId + ".wav\"/>";
        RoadReplaceInFile(m_dir.File("data/xml/sound.xml"), "<part name=\"chapter1_location1\"/>", sounds + "</part>");
        std::string next;
        for (const char* pId : {"cursor_over_book", "miss_click", "ho_wrong_click", "quest_fail", "wrong_combine",
                                "coin_put"})
            next += std::string("<sample id=\"") + pId + "\" file=\"chapter4/" + pId + ".wav\"/>";
        Content::InsertBefore(m_dir.File("data/xml/sound.xml"), "</parts>",
                              "<part name=\"chapter4\">" + next + "</part><part name=\"chapter4_location0\"/>"
                              "<part name=\"chapter4_location1\"/><part name=\"chapter4_ho1\"/>");
    }

    const char* CurrentLocation() const
    {
        return Part()->GetCurrentLocation() != nullptr ? Part()->GetCurrentLocation()->GetName().CStr() : "";
    }
    void Frames(int32_t nCount) override
    {
        for (int32_t i = 0; i < nCount; ++i) {
            m_fTime += kRoadStep;
            try {
                m_app.StepUpdate(m_fTime, kRoadStep);
                m_app.Update(m_fTime, kRoadStep);
            } catch (const Engine::CException& e) {
                ADD_FAILURE() << "at " << m_fTime << ": " << e.GetMessage().CStr();
                throw;
            }
            m_app.ReleaseButtons();
        }
    }
    // The centre of the item's cell in the inventory on the screen.
    CVector2 CellOf(const char* pBlockName) const
    {
        CInventoryPanel& inventory = *Part()->GetInventory();
        const int32_t nIndex = inventory.IndexOf(Object(pBlockName));
        EXPECT_GE(nIndex, 0) << pBlockName << " is not in the inventory";
        return Part()->GetSpaces().GetHud().TransformPoint(
            inventory.GetCellCenter(nIndex - inventory.GetFirstVisible()));
    }
    void SelectInInventory(const char* pBlockName)
    {
        CInventoryPanel& inventory = *Part()->GetInventory();
        const Engine::Geometry::CPoint cell = inventory.ScreenToPanel(CellOf(pBlockName));
        inventory.UpdateSelection(0, cell.x, cell.y, nullptr, m_fTime, 0.0);
        Frames(5);
    }
    // Plays from the start up to the open safe: the key picked up and used on the door.
    void PlayToTheSafe()
    {
        try {
            m_app.StartGamePart(false);
        } catch (const Engine::CException& e) {
            FAIL() << e.GetMessage().CStr();
        }
        ASSERT_NE(Part(), nullptr);
        Frames(20);
        ASSERT_STREQ(CurrentLocation(), "location1");
        PressAt(Centre("key"), 100);
        ASSERT_TRUE(Object("key")->IsInInventory()) << "the key is picked up";
        // The test content's HUD buttons lie over the first cells: the press goes to the panel as its input
        // step hands it on.
        SelectInInventory("key");
        ASSERT_EQ(Part()->GetInventory()->GetSelected(), Object("key"));
        PressAt(Centre("door"), 50);
        ASSERT_TRUE(Object("door")->IsHidden()) << "the door opens";
        // The key leaves the cursor and flies back into its cell.
        EXPECT_EQ(Part()->GetInventory()->GetSelected(), nullptr);
        EXPECT_TRUE(Object("key")->IsReturnFlight());
        Frames(100);
        EXPECT_FALSE(Object("key")->IsFlying());
        ASSERT_GE(Part()->GetInventory()->IndexOf(Object("key")), 0) << "the key stays in the inventory";
        ASSERT_TRUE(Part()->GetCurrentLocation()->GetActiveLogicObject()) << "the safe is open to play";
    }

    // From the open safe to the chapter's end: the roll turned to its code, the scene's items clicked, the
    // mini-game won; the next chapter of the order is running.
    void PlayFromTheSafeToTheEnd()
    {
        CPartGame* pPart = Part();
        PlaceSDK::CPlaceFile& place = *pPart->GetCurrentLocation()->GetPlace();
        const Engine::Geometry::CRect roll =
            PlaceSDK::ObjectScreenRect(place.FindObject("roll_1")->GetObject().GetTransform());
        PressAt({(roll.left + roll.right) / 2.0f, (roll.top + roll.bottom) / 2.0f}, 30);
        Frames(200);
        ASSERT_STREQ(CurrentLocation(), "ho1");
        for (const char* pName : kRoadItems) {
            PressAt(Centre(pName), 1);
            Frames(100);
            ASSERT_TRUE(Object(pName)->IsDone()) << pName;
        }
        Frames(200);
        auto* pMiniGame = dynamic_cast<CRoadTestMiniGame*>(m_app.GetCurrentMiniGame().Get());
        ASSERT_NE(pMiniGame, nullptr);
        pMiniGame->Win();
        Frames(300);
        ASSERT_NE(Part(), nullptr);
        ASSERT_NE(Part(), pPart) << "the next chapter runs";
    }
    // How often a saved chapter was refused.
    int32_t RefusedRecords() const
    {
        const std::vector<std::string> lines = m_log.Lines();
        return static_cast<int32_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("saved chapter state refused, the chapter starts anew : Archive serialization error") !=
                   std::string::npos;
        }));
    }

    TestSupport::CLogCapture m_log;
};

TEST_F(ChapterRoad, TheChapterPlaysThroughFromTheKeyToTheNextChapter)
{
    PlayToTheSafe();
    if (HasFatalFailure())
        return;
    // The safe: the roll turned to 9 (one step shows 9), then the lever.
    CPartGame* pPart = Part();
    PlaceSDK::CPlaceFile& place = *pPart->GetCurrentLocation()->GetPlace();
    const Engine::Geometry::CRect roll = PlaceSDK::ObjectScreenRect(place.FindObject("roll_1")->GetObject().GetTransform());
    PressAt({(roll.left + roll.right) / 2.0f, (roll.top + roll.bottom) / 2.0f}, 30);
    Frames(200);
    ASSERT_STREQ(CurrentLocation(), "ho1") << "the open safe leads into the scene";

    // The scene: each item clicked flies to its word; the list strikes it.
    CQuestLocationController* pScene = pPart->GetCurrentLocation();
    for (const char* pName : kRoadItems) {
        CQuestObject* pItem = Object(pName);

        ASSERT_TRUE(pItem->IsHOItem() && pItem->IsActive()) << pName;

        PressAt(Centre(pName), 1);
        ASSERT_TRUE(pItem->IsPickedUp()) << pName << " is taken by its click";
        const Engine::Geometry::CPoint word = pPart->GetInventory()->GetClassicListSlotCenter(pScene, pItem);
        const CVector2 target = pPart->GetSpaces().GetHud().TransformPoint({static_cast<float>(word.x), static_cast<float>(word.y)});
        EXPECT_NEAR(pItem->GetFlightTarget().x, target.x, 0.5f) << pName << " flies to its word";
        EXPECT_NEAR(pItem->GetFlightTarget().y, target.y, 0.5f) << pName << " flies to its word";
        EXPECT_GT(target.x + target.y, 0.0f);
        EXPECT_FALSE(pPart->GetInventory()->IndexOf(pItem) >= 0) << pName << " takes no cell";
        Frames(100);
        EXPECT_TRUE(pItem->IsDone()) << pName << " is found";
    }
    Frames(200);
    EXPECT_EQ(pPart->GetProgress().GetCounts().nHOScenes, 1) << "the scene is won";
    EXPECT_FALSE(pPart->GetDialogs().IsHiddenResultOpen()) << "no item to show: nothing waits for the result dialog";
    EXPECT_STREQ(CurrentLocation(), "location1") << "the won scene leads back";

    // The mini-game started by the scene's block; its win ends the chapter.
    auto* pMiniGame = dynamic_cast<CRoadTestMiniGame*>(m_app.GetCurrentMiniGame().Get());
    ASSERT_NE(pMiniGame, nullptr) << "the scene's end starts the mini-game";
    pMiniGame->Win();
    Frames(300);
    EXPECT_FALSE(m_app.GetCurrentMiniGame());
    ASSERT_NE(Part(), nullptr);
    EXPECT_NE(Part(), pPart) << "the chapter's end starts the next chapter";
    EXPECT_EQ(Part()->GetChapterId(), 3);
    EXPECT_EQ(m_app.GetProfileObject()->m_nStoryChapterSlot, 1);
    for (const std::string& line : m_log.Lines())
        EXPECT_EQ(line.find("EXCEPTION"), std::string::npos) << line;
}

TEST_F(ChapterRoad, ASaveResumesAtTheSamePlaceWithTheSameInventory)
{
    PlayToTheSafe();
    if (HasFatalFailure())
        return;
    Frames(10);
    m_app.SaveChapterState();
    m_app.StartGamePart(true);
    Frames(20);
    // What a fresh start does not have: the key in the inventory (a fresh one lies on the floor), the door open
    // and the safe awake.
    EXPECT_STREQ(CurrentLocation(), "location1");
    EXPECT_TRUE(Object("key")->IsInInventory());
    EXPECT_GE(Part()->GetInventory()->IndexOf(Object("key")), 0);
    EXPECT_TRUE(Object("door")->IsHidden()) << "the door is open";
    EXPECT_TRUE(Part()->GetCurrentLocation()->GetActiveLogicObject()) << "the safe is still open";
}

// A save while the key still flies to the inventory (the window closed during the pickup) lands the flight first:
// the connectors that wait for the landing fire, nothing is left pending, and the key stands in its cell.
TEST_F(ChapterRoad, ASaveDuringThePickupsFlightLandsItFirst)
{
    m_app.StartGamePart(false);
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    PressAt(Centre("key"), 2);
    CQuestObject* pKey = Object("key");
    ASSERT_TRUE(pKey->IsFlying()) << "the key is on its way";
    ASSERT_TRUE(Part()->GetPending().HasPickupWaiters()) << "its pickup waits for the landing";
    m_app.SaveChapterState();
    EXPECT_FALSE(pKey->IsFlying());
    EXPECT_FALSE(Part()->GetPending().HasPickupWaiters());
    EXPECT_FALSE(Part()->GetNavigation().IsAnythingPending(false));
    EXPECT_GE(Part()->GetInventory()->IndexOf(pKey), 0);
    for (const std::string& line : m_log.Lines())
        EXPECT_EQ(line.find("not settled"), std::string::npos) << line;

    m_app.StartGamePart(true);
    Frames(20);
    EXPECT_TRUE(Object("key")->IsInInventory());
    EXPECT_TRUE(Object("key")->GetPlaceObject()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
}

// A connector with "ClearSelection" takes the selected item off the cursor: it flies back into its cell and the
// drag ends with it.
TEST_F(ChapterRoad, AConnectorThatClearsTheSelectionSendsTheItemBackIntoItsCell)
{
    m_app.StartGamePart(false);
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    PressAt(Centre("key"), 100);
    SelectInInventory("key");
    CInventoryPanel& inventory = *Part()->GetInventory();
    ASSERT_EQ(inventory.GetSelected(), Object("key"));
    CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    CLogicBlock* pFrom = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "from");
    CLogicBlock* pTo = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "to");
    LogicSDK::CLogicConnector* pConnector = TestSupport::Connect(document, pFrom, 1, 0, pTo, 0, 0);
    TestSupport::SetBool(pConnector->m_properties, "ClearSelection", true);
    Part()->GetLogicHost().ExecuteActionBlock(pConnector, false, -1, true, false, false, m_fTime, kRoadStep);
    EXPECT_EQ(inventory.GetSelected(), nullptr);
    EXPECT_FALSE(inventory.IsItemDragged());
    EXPECT_TRUE(Object("key")->IsReturnFlight());
    EXPECT_TRUE(Object("key")->IsFlying()) << "on its way back";
    Frames(100);
    EXPECT_FALSE(Object("key")->IsFlying());
    EXPECT_GE(inventory.IndexOf(Object("key")), 0);
}

// A saved chapter cut short (a broken write, or a record of an older version) no longer stops "Continue" for good:
// the record is refused with its reason in the log and the chapter starts anew. The record and the profile's
// progress stay as they were until the next save; the chapter played on is saved over the refused record.
TEST_F(ChapterRoad, ADamagedSaveIsRefusedAndTheChapterStartsAnew)
{
    PlayToTheSafe();
    if (HasFatalFailure())
        return;
    Frames(10);
    m_app.SaveChapterState();
    const std::vector<uint8_t> cut = LoadProfileWithCutSave();
    CMemFile& save = m_app.GetProfileObject()->m_storySave;
    const std::vector<int32_t> chapters = m_app.GetProfileObject()->m_chapters;
    try {
        m_app.StartGamePart(true);
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    EXPECT_STREQ(CurrentLocation(), "location1");
    EXPECT_FALSE(Object("key")->IsInInventory()) << "the key lies on the floor again";
    EXPECT_FALSE(Object("door")->IsHidden());
    EXPECT_EQ(RefusedRecords(), 1);
    ASSERT_EQ(std::vector<uint8_t>(save.GetData(), save.GetData() + save.GetSize()), cut)
        << "the record stays as it was until the next save";
    EXPECT_EQ(m_app.GetProfileObject()->m_chapters, chapters);
    EXPECT_EQ(m_app.GetProfileObject()->m_nStoryChapterSlot, 0);

    // Played on (the key picked up again) and saved: the record is the new one and "Continue" resumes it.
    PressAt(Centre("key"), 100);
    ASSERT_TRUE(Object("key")->IsInInventory());
    m_app.SaveChapterState();
    EXPECT_NE(std::vector<uint8_t>(save.GetData(), save.GetData() + save.GetSize()), cut);
    m_app.StartGamePart(true);
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    EXPECT_EQ(RefusedRecords(), 1) << "the new record is taken";
    EXPECT_TRUE(Part()->GetProgress().IsStateLoaded());
    EXPECT_TRUE(Object("key")->IsInInventory()) << "the chapter resumes as it was played on";
    EXPECT_GE(Part()->GetInventory()->IndexOf(Object("key")), 0);
    EXPECT_FALSE(Object("door")->IsHidden());
}

// The record of a later chapter refused: the chapters done before it stay done and the chapter starts anew.
TEST_F(ChapterRoad, ADamagedSaveOfALaterChapterKeepsTheChaptersDone)
{
    PlayToTheSafe();
    if (HasFatalFailure())
        return;
    PlayFromTheSafeToTheEnd();
    if (HasFatalFailure())
        return;
    const std::vector<int32_t> chapters = m_app.GetProfileObject()->m_chapters;
    ASSERT_EQ(chapters, (std::vector<int32_t>{1, 0, 0, 0, 0, 0})) << "the first chapter is done";
    Frames(20);
    m_app.SaveChapterState();
    ASSERT_GT(m_app.GetProfileObject()->m_storySave.GetSize(), 2);
    const std::vector<uint8_t> cut = LoadProfileWithCutSave();
    CQuestProfile& profile = *m_app.GetProfileObject();
    CMemFile& save = profile.m_storySave;
    try {
        m_app.StartGamePart(true);
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    EXPECT_EQ(Part()->GetChapterId(), 3);
    EXPECT_FALSE(Part()->GetProgress().IsStateLoaded());
    EXPECT_EQ(RefusedRecords(), 1);
    EXPECT_EQ(profile.m_chapters, chapters);
    EXPECT_EQ(profile.m_nStoryChapterSlot, 1);
    EXPECT_EQ(std::vector<uint8_t>(save.GetData(), save.GetData() + save.GetSize()), cut);
}

TEST_F(ChapterRoad, EscapeAsThePlatformsKeyboardHoldsItOpensThePause)
{
    m_app.StartGamePart(false);
    Frames(20);
    ASSERT_FALSE(Part()->GetDialogs().GetPause());
    // Escape pressed through the window's keyboard, which stores 1 for a held key.
    m_app.PressKey(1);
    m_fTime += kRoadStep;
    m_app.StepUpdate(m_fTime, kRoadStep);
    ASSERT_TRUE(Part()->GetDialogs().GetPause());
    EXPECT_TRUE(Part()->GetDialogs().GetPause()->IsShowRequested());
    m_app.ReleaseKeys();
}

}  // namespace
