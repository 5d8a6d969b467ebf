// Quest objects and locations made by the chapter's load from written content and played through the game part's
// frame: content the objects cannot use is refused at load, widget saves read back at their limits, a
// hidden-object scene gives its objects their first visibility back, a location keeps its sprite files and those of
// its windows, a pickup without a flight appears in its cell, a picture list's items fly to their places in the row
// and only those its row shows are offered, a move keeps the selection only when its connector asks, a summator
// ends a scene only through the first terminator it reaches, and the periodic sparkle shows as the location's active
// place.

#include "engine/controls/BaseControl.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "game/logic/QuestHintList.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestCircleObject.h"
#include "game/quest/QuestLeverObject.h"
#include "game/quest/QuestMirrorObject.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestSliderObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kChapterActivate = 0x01;
constexpr uint32_t kChapterHide = 0x04;
constexpr uint32_t kChapterPickup = 0x10;
constexpr uint32_t kChapterMoveHere = 0x80;
constexpr double kChapterStep = 0.02;
const char* const kItemsSpr = "spr/chapter1/items.spr";

CLogicBlock* Block(CLogicDocument& document, CLogicBlock* pBlock, const char* pName)
{
    return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
}

// An object block of the place object of the same name in the location's "bg", visible and active.
CLogicBlock* ObjectBlock(CLogicDocument& document, const char* pName, const char* pLocation,
                         const char* pClass = nullptr)
{
    CLogicBlock* pBlock = Block(document, document.CreateObjectBlock(), pName);
    const std::string file = std::string("place/chapter1/") + pLocation + ".place";
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject", TestSupport::PlacePath(file.c_str(), "bg", {pName}));
    TestSupport::SetInt(pBlock->m_properties, "InitFlags", 3);
    if (pClass != nullptr)
        TestSupport::SetString(pBlock->m_properties, "Class", pClass);
    return pBlock;
}

// A click on the object runs the action block (its root).
CLogicBlock* ClickAction(CLogicDocument& document, const char* pAction, CLogicBlock* pObject, uint32_t nFlags = 0)
{
    CLogicBlock* pBlock = Block(document, document.CreateActionBlock(), pAction);
    TestSupport::Wire(document, pBlock, 1, pObject, 0, nFlags);
    return pBlock;
}

// Chapter 1 with location0 and location1 and the scene ho1; the start enters location1. Each test adds its objects
// (places and blocks) and loads the chapter, then steps it 50 times a second.
class QuestChapter : public ::testing::Test {
protected:
    QuestChapter()
    {
        m_chapter.locations = {"location0", "location1"};
        m_chapter.hiddenObjectScenes = {"ho1"};
        m_chapter.itemSprites.push_back({"box", {Content::SImage(40, 40, 0xFF3080C0u)}});
    }
    // Every location plays its scene "main" from the moment it is first shown.
    void MainScenes()
    {
        for (const auto* pNames : {&m_chapter.locations, &m_chapter.hiddenObjectScenes})
            for (const std::string& location : *pNames)
                m_chapter.locationSubScenes[location] = {{"main", 1.0}};
    }
    ~QuestChapter() override
    {
        if (m_pPart)
            m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
    }

    void Place(const char* pLocation, Content::SPlaceObject object)
    {
        m_chapter.locationObjects[pLocation].push_back(std::move(object));
    }
    // A 40 x 40 box of the items' sprite file.
    void Box(const char* pLocation, const char* pName, float x, float y)
    {
        Place(pLocation, {pName, x, y, 40.0f, 40.0f, kItemsSpr, "box"});
    }
    void Logic(std::function<void(CLogicDocument&)> build)
    {
        m_chapter.chapterLogic = [build](CLogicDocument& document) {
            TestSupport::Wire(document, Block(document, document.CreateInitBlock(), "start"), 0,
                              TestSupport::FindBlock(document, "location1"), 0, kChapterActivate);
            build(document);
        };
    }
    // The scene ho1 lists the items (boxes in a row from (500, 300), 120 apart, each found by its click) as pictures
    // or as words; a click on the opener, a box at (100, 400) of location1, starts the scene and moves there. More
    // blocks of the chapter's logic come from the last argument.
    void HiddenObjectScene(const char* pOpener, const std::vector<std::string>& items, bool bPictures,
                           const std::function<void(CLogicDocument&)>& more = nullptr)
    {
        Box("location1", pOpener, 100.0f, 400.0f);
        for (size_t i = 0; i < items.size(); ++i) {
            Box("ho1", items[i].c_str(), 500.0f + 120.0f * static_cast<float>(i), 300.0f);
            m_chapter.strings.emplace_back("LISTED_" + items[i], items[i]);
        }
        const std::string opener = pOpener;
        Logic([opener, bPictures, more](CLogicDocument& document) {
            CLogicBlock* pOpen = ClickAction(document, ("use_" + opener).c_str(),
                                             ObjectBlock(document, opener.c_str(), "location1"));
            CLogicBlock* pScene = Block(document, document.CreateActionObjectBlock(), "search");
            TestSupport::SetLogicFile(pScene->m_properties, "LogicFile", "logic/chapter1_ho1.logic");
            TestSupport::SetInt(pScene->m_properties, "HiddenObjectIndex", 1);
            TestSupport::SetEnum(pScene->m_properties, "ActionObjectType", 2);
            TestSupport::SetFlags(pScene->m_properties, "ActionObjectFlags", 0);
            TestSupport::SetBool(pScene->m_properties, "PictureHidden", bPictures);
            TestSupport::Wire(document, pOpen, 2, pScene, 0);
            TestSupport::Wire(document, pOpen, 2, TestSupport::FindBlock(document, "ho1"), 0, kChapterMoveHere);
            if (more)
                more(document);
        });
        m_chapter.hiddenObjectLogicOf = [items](CLogicDocument& document, int32_t nIndex) {
            if (nIndex != 1)
                return;
            CLogicBlock* pInit = Block(document, document.CreateInitBlock(), "scene_start");
            TestSupport::SetInt(pInit->m_properties, "HiddenObjectIndex", 1);
            CLogicBlock* pSummator = Block(document, document.CreateSummatorBlock(), "found_all");
            TestSupport::SetEnum(pSummator->m_properties, "SummatorType", 1);
            for (const std::string& item : items) {
                CLogicBlock* pItem = ObjectBlock(document, item.c_str(), "ho1");
                TestSupport::SetBool(pItem->m_properties, "ClassicHiddenObject", true);
                TestSupport::SetString(pItem->m_properties, "NameID", ("LISTED_" + item).c_str());
                TestSupport::Wire(document, pInit, 0, pItem, 0, kChapterActivate);
                TestSupport::Wire(document, ClickAction(document, ("find_" + item).c_str(), pItem, kChapterPickup),
                                  2, pSummator, 0);
            }
            CLogicBlock* pEnd = Block(document, document.CreateTerminatorBlock(), "done");
            TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 1);
            TestSupport::Wire(document, pSummator, 1, pEnd, 0);
        };
    }
    // The opener of HiddenObjectScene clicked, and the steps until the scene is entered and its change has ended.
    bool EnterScene()
    {
        Click(120, 420);
        return StepUntil([&] { return Current() == "ho1" && !m_pPart->IsTransitionRunning(); });
    }
    CPartGame& Make()
    {
        MainScenes();
        try {
            Content::WriteChapterData(m_dir.Path(), m_chapter);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // The mirror's click sounds from the chapter's bank.
        Content::InsertBefore(m_dir.File("data/xml/sound.xml"), "<sample id=\"cursor_over_book\"",
                              "<sample id=\"cabinet_mirror\" file=\"chapter1/mirror.wav\"/>");
        if (m_dir.Exists("data/ogg/chapter1/coin_put.wav"))
            m_dir.Write("data/ogg/chapter1/mirror.wav", m_dir.Read("data/ogg/chapter1/coin_put.wav"));
        if (!m_bOpen)
            m_app.OpenContent(m_dir.File("data"));
        m_bOpen = true;
        m_app.SetLast(true);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        return *m_pPart;
    }
    std::string LoadError()
    {
        CPartGame& part = Make();
        return TestSupport::ErrorOf([&] { part.LoadChapter(); });
    }
    // Loaded, started and stepped for a second, in location1.
    CPartGame& Play()
    {
        CPartGame& part = Make();
        const std::string error = TestSupport::ErrorOf([&] {
            // Made current, the game part loads its chapter.
            m_app.SetCurrentState(CRefPtr<Engine::CGameState>(&part));
            part.GetNavigation().StartChapter(false);
        });
        EXPECT_EQ(error, "");
        Step(50);
        return part;
    }
    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += kChapterStep;
            const std::string error = TestSupport::ErrorOf([&] { m_pPart->StepUpdate(m_fNow, kChapterStep); });
            ASSERT_EQ(error, "") << "at " << m_fNow;
        }
    }
    bool StepUntil(const std::function<bool()>& done, int nSteps = 500)
    {
        for (int i = 0; i < nSteps && !done(); ++i)
            Step();
        return done();
    }
    void Click(int32_t x, int32_t y)
    {
        m_app.PressLeft(x, y);
        Step();
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
        Step();
    }
    CQuestObject* Object(const char* pName) const
    {
        for (CQuestObject* pObject : m_pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    }
    CQuestLocationController* Location(const char* pName) const { return m_pPart->FindLocationByPlaceFileName(
        (std::string("place/chapter1/") + pName + ".place").c_str()); }
    std::string Current() const
    {
        return m_pPart->GetCurrentLocation() != nullptr ? m_pPart->GetCurrentLocation()->GetName().CStr() : "";
    }
    static std::vector<uint8_t> Save(CPartGame& part)
    {
        CMemFile file;
        CArchive archive(&file, true);
        part.SerializeState(archive, 0x10009);
        return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    Content::SChapterData m_chapter;
    CRefPtr<CPartGame> m_pPart;
    bool m_bOpen = false;
    double m_fNow = 1.0;
};

// --- Content the objects cannot use ---

TEST_F(QuestChapter, AMirrorWhoseSpriteHasNoFramesIsRefusedAtLoad)
{
    // Every click steps the mirror's index modulo its pictures: without a frame there is nothing to step through.
    m_chapter.itemSprites.push_back({"blank", {}});
    m_chapter.itemSprites.push_back({"three", {Content::SImage(8, 8), Content::SImage(8, 8), Content::SImage(8, 8)}});
    for (const auto& [pSprite, pError] :
         {std::pair{"blank", "CQuestMirrorObject::ReadObjectBlock(...) : FAILED : The sprite of 'mirror' has no frames"},
          std::pair{"three", ""}}) {
        SCOPED_TRACE(pSprite);
        m_chapter.locationObjects["location1"] = {{"mirror", 100.0f, 100.0f, 40.0f, 40.0f, kItemsSpr, pSprite}};
        Logic([](CLogicDocument& document) {
            TestSupport::SetInt(ObjectBlock(document, "mirror", "location1", "CQuestMirrorObject")->m_properties,
                                "MirrorAnswer", 0);
        });
        EXPECT_EQ(LoadError(), pError);
    }
}

TEST_F(QuestChapter, ACircleStartingOutsideItsHoursIsRefusedAtLoad)
{
    // A start outside 0..N-1 would be saved and then refused by the load of that save.
    Box("location1", "dial", 100.0f, 100.0f);
    struct SCase {
        int32_t nStart;
        const char* pError;
    };
    for (const SCase& c : {SCase{12, "CQuestCircleObject::ReadObjectBlock(...) : FAILED : StartHour 12 is outside 0..11"},
                           SCase{-1, "CQuestCircleObject::ReadObjectBlock(...) : FAILED : StartHour -1 is outside 0..11"},
                           SCase{11, ""}, SCase{0, ""}}) {
        SCOPED_TRACE(c.nStart);
        Logic([&c](CLogicDocument& document) {
            CLogicBlock* pDial = ObjectBlock(document, "dial", "location1", "CQuestCircleObject");
            TestSupport::SetInt(pDial->m_properties, "CircleNumHours", 12);
            TestSupport::SetInt(pDial->m_properties, "StartHour", c.nStart);
        });
        EXPECT_EQ(LoadError(), c.pError);
    }
}

// Each widget saved at the last value it can hold reads back into a new game part of the same chapter.
TEST_F(QuestChapter, EveryWidgetsSaveReadsBackAtItsLimits)
{
    m_chapter.itemSprites.push_back({"three", {Content::SImage(8, 8), Content::SImage(8, 8), Content::SImage(8, 8)}});
    Box("location1", "dial", 100.0f, 100.0f);
    Content::SPlaceObject lever("lever", 300.0f, 100.0f, 40.0f, 200.0f, kItemsSpr, "box");
    lever.controlPoints = {{"bottom", 0.5f, 0.9f}, {"top", 0.5f, 0.1f}};
    Place("location1", lever);
    Place("location1", {"slider", 500.0f, 100.0f, 40.0f, 200.0f, kItemsSpr, "box"});
    Place("location1", {"mirror", 700.0f, 100.0f, 40.0f, 40.0f, kItemsSpr, "three"});
    Logic([](CLogicDocument& document) {
        CLogicBlock* pDial = ObjectBlock(document, "dial", "location1", "CQuestCircleObject");
        TestSupport::SetInt(pDial->m_properties, "CircleNumHours", 12);
        TestSupport::SetInt(pDial->m_properties, "StartHour", 11);
        TestSupport::SetInt(pDial->m_properties, "CircleAnswer1", 4);
        CLogicBlock* pLever = ObjectBlock(document, "lever", "location1", "CQuestLeverObject");
        for (const auto& [pName, nValue] :
             {std::pair{"SliderNumHours", 4}, std::pair{"SliderCurrentHour", 3}, std::pair{"SliderWidth", 40},
              std::pair{"SliderHeight", 40}})
            TestSupport::SetInt(pLever->m_properties, pName, nValue);
        CLogicBlock* pSlider = ObjectBlock(document, "slider", "location1", "CQuestSliderObject");
        TestSupport::SetInt(pSlider->m_properties, "SliderNumHours", 5);
        TestSupport::SetInt(pSlider->m_properties, "SliderAnswer1", 4);
        TestSupport::SetInt(ObjectBlock(document, "mirror", "location1", "CQuestMirrorObject")->m_properties,
                            "MirrorAnswer", 2);
    });
    CPartGame& part = Play();
    // The mirror's last picture is two clicks on.
    Click(720, 120);
    Step(20);
    Click(720, 120);
    Step(20);
    auto* pMirror = dynamic_cast<CQuestMirrorObject*>(Object("mirror"));
    auto* pDial = dynamic_cast<CQuestCircleObject*>(Object("dial"));
    auto* pLever = dynamic_cast<CQuestLeverObject*>(Object("lever"));
    auto* pSlider = dynamic_cast<CQuestSliderObject*>(Object("slider"));
    ASSERT_TRUE(pMirror != nullptr && pDial != nullptr && pLever != nullptr && pSlider != nullptr);
    ASSERT_EQ(pMirror->GetIndex(), 2);
    ASSERT_EQ(pDial->GetRings().at(0).m_nHour, 11);
    ASSERT_EQ(pLever->GetPosition(), 3);
    const std::vector<uint8_t> bytes = Save(part);

    CPartGame& loaded = Make();
    loaded.LoadChapter();
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
                  CArchive archive(&file, false);
                  loaded.SerializeState(archive, 0x10009);
              }),
              "");
    EXPECT_EQ(dynamic_cast<CQuestMirrorObject*>(Object("mirror"))->GetIndex(), 2);
    EXPECT_EQ(dynamic_cast<CQuestCircleObject*>(Object("dial"))->GetRings().at(0).m_nHour, 11);
    EXPECT_EQ(dynamic_cast<CQuestLeverObject*>(Object("lever"))->GetPosition(), 3);
    EXPECT_EQ(dynamic_cast<CQuestSliderObject*>(Object("slider"))->GetStop(), pSlider->GetStop());
}

// --- The location ---

// The scene's objects start as the chapter's load made them, whatever was shown or hidden of them before.
TEST_F(QuestChapter, AHiddenObjectSceneStartsWithItsObjectsAsTheChapterStartedThem)
{
    Box("location1", "key", 100.0f, 400.0f);
    Box("ho1", "vase", 300.0f, 300.0f);
    Box("ho1", "cup", 500.0f, 300.0f);
    Logic([](CLogicDocument& document) {
        // The key hides the vase and then starts the scene.
        CLogicBlock* pVase = ObjectBlock(document, "vase", "ho1");
        CLogicBlock* pKeyAction = ClickAction(document, "use_key", ObjectBlock(document, "key", "location1"));
        TestSupport::Wire(document, pKeyAction, 2, pVase, 0, kChapterHide);
        CLogicBlock* pScene = Block(document, document.CreateActionObjectBlock(), "search");
        TestSupport::SetLogicFile(pScene->m_properties, "LogicFile", "logic/chapter1_ho1.logic");
        TestSupport::SetInt(pScene->m_properties, "HiddenObjectIndex", 1);
        TestSupport::SetEnum(pScene->m_properties, "ActionObjectType", 2);
        TestSupport::SetFlags(pScene->m_properties, "ActionObjectFlags", 0);
        TestSupport::Wire(document, pKeyAction, 2, pScene, 0);
    });
    m_chapter.hiddenObjectLogicOf = [](CLogicDocument& document, int32_t nIndex) {
        if (nIndex != 1)
            return;
        CLogicBlock* pInit = Block(document, document.CreateInitBlock(), "scene_start");
        TestSupport::SetInt(pInit->m_properties, "HiddenObjectIndex", 1);
        CLogicBlock* pCup = ObjectBlock(document, "cup", "ho1");
        TestSupport::SetBool(pCup->m_properties, "ClassicHiddenObject", true);
        TestSupport::SetString(pCup->m_properties, "NameID", "HO_CUP");
        TestSupport::Wire(document, pInit, 0, pCup, 0, kChapterActivate);
        CLogicBlock* pSummator = Block(document, document.CreateSummatorBlock(), "found_all");
        TestSupport::SetEnum(pSummator->m_properties, "SummatorType", 1);
        TestSupport::Wire(document, ClickAction(document, "find_cup", pCup, kChapterPickup), 2, pSummator, 0);
        CLogicBlock* pEnd = Block(document, document.CreateTerminatorBlock(), "done");
        TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 1);
        TestSupport::Wire(document, pSummator, 1, pEnd, 0);
    };
    Play();
    CQuestObject* pVase = Object("vase");
    ASSERT_NE(pVase, nullptr);
    ASSERT_FALSE(pVase->IsHidden());
    Click(120, 420);
    ASSERT_TRUE(Location("ho1")->IsHOPlaying()) << "the key started the scene";
    EXPECT_FALSE(pVase->IsHidden()) << "shown again as the chapter started it";
    EXPECT_FALSE(Object("cup")->IsHidden()) << "the item to find shows";
}

TEST_F(QuestChapter, ALocationKeepsTheSpriteFilesOfItsPlaceAndOfItsWindows)
{
    m_chapter.locations.push_back("window1");
    Place("window1", {"frame", 200.0f, 200.0f, 300.0f, 200.0f, "spr/chapter1/window.spr", "frame"});
    Logic([](CLogicDocument& document) {
        TestSupport::SetPlaceFile(TestSupport::FindBlock(document, "window1")->m_properties, "BgPlaceFile",
                                  "place/chapter1/location1.place");
    });
    Make();
    Content::WriteContentFile(m_dir.File("data"), "spr/chapter1/window.spr",
                              Content::SpriteFileBytes({{"frame", {Content::SImage(30, 20)}}}));
    m_pPart->LoadChapter();
    CQuestLocationController* pHost = Location("location1");
    CQuestLocationController* pWindow = Location("window1");
    ASSERT_TRUE(pHost != nullptr && pWindow != nullptr);
    EXPECT_EQ(pHost->GetSubLocations(), std::vector<CQuestLocationController*>{pWindow});
    EXPECT_EQ(pWindow->GetParentLocation(), pHost);
    EXPECT_TRUE(pWindow->IsWindowLocation()) << "the chapter load links the window to the place it opens over";
    EXPECT_FALSE(pHost->IsWindowLocation());
    ASSERT_TRUE(pHost->GetPreloadedSprites());
    std::vector<std::string> kept;
    const CResourceFileList<Engine::Graphics::CSprFile>& files = pHost->GetPreloadedSprites()->GetList();
    for (int i = 0; i < files.GetFileCount(); ++i)
        kept.emplace_back(files.GetAt(i)->GetFileName().CStr());
    EXPECT_NE(std::find(kept.begin(), kept.end(), "spr/chapter1/window.spr"), kept.end());
    EXPECT_FALSE(pWindow->GetPreloadedSprites()) << "its host keeps them";
}

// --- Pickups ---

TEST_F(QuestChapter, AnItemTakenWithoutAFlightAppearsInItsCellAndPulsesThereBeforeItArrives)
{
    Box("location1", "gem", 400.0f, 300.0f);
    Logic([](CLogicDocument& document) {
        CLogicBlock* pGem = ObjectBlock(document, "gem", "location1");
        TestSupport::SetBool(pGem->m_properties, "PickupWithoutFly", true);
        ClickAction(document, "take_gem", pGem, kChapterPickup);
    });
    CPartGame& part = Play();
    CQuestObject* pGem = Object("gem");
    ASSERT_NE(pGem, nullptr);
    Click(420, 320);
    ASSERT_EQ(part.GetInventory()->IndexOf(pGem), 0);
    EXPECT_TRUE(pGem->IsHidden()) << "gone from the location at once";
    EXPECT_TRUE(pGem->IsAppearingInSlot());
    EXPECT_TRUE(pGem->IsFlying());
    // It arrives 0.4 + 0.5 s after the pickup, right after its pulse ("fly_to_inventory_scale_before_fly_time").
    int nSteps = 0;
    EXPECT_TRUE(StepUntil([&] { return ++nSteps, !pGem->IsFlying(); }, 200));
    EXPECT_NEAR(static_cast<double>(nSteps + 2) * kChapterStep, 0.9, 0.1);
    EXPECT_TRUE(pGem->HasArrived());
}

// A picture list lays its items out in a row of the panel: a found item flies to its own place there, and the flight's
// length (its time) is that of the way there.
TEST_F(QuestChapter, AFoundItemOfAPictureListFliesToItsPlaceInTheRow)
{
    HiddenObjectScene("key", {"cup"}, true);
    CPartGame& part = Play();
    ASSERT_TRUE(EnterScene()) << Current();
    ASSERT_TRUE(Location("ho1")->IsPictureList());
    CQuestObject* pCup = Object("cup");
    ASSERT_NE(pCup, nullptr);
    const Engine::Geometry::CVector2 place = part.GetSpaces().GetHud().TransformPoint(pCup->GetHOListPosition());
    m_app.PressLeft(520, 320);
    Step();
    ASSERT_TRUE(pCup->IsFlying());
    ASSERT_NE(pCup->GetPathSpline(), nullptr);
    bool bMirrored = false;
    const float fToPlace = CQuestObject::PathLength(
        *pCup->GetPathSpline(),
        CQuestObject::FitPath(*pCup->GetPathSpline(), pCup->GetFlightStart(), place, bMirrored));
    const float fToCorner = CQuestObject::PathLength(
        *pCup->GetPathSpline(),
        CQuestObject::FitPath(*pCup->GetPathSpline(), pCup->GetFlightStart(),
                              part.GetSpaces().GetHud().TransformPoint({0.0f, 0.0f}), bMirrored));
    ASSERT_GT(std::abs(fToPlace - fToCorner), 10.0f) << "the row lies away from the panel's corner";
    EXPECT_NEAR(pCup->GetPathLength(), fToPlace, 0.5f);
}

// A picture list offers the items whose pictures its row shows. A row of two pictures ("inventory_max_items" 2: two
// cells, two pictures) leaves the third of three items waiting: the hint names only the first two, a click on the third
// is not taken while one on the first is, and the row stands where the item cells' page arrows showed.
TEST_F(QuestChapter, APictureListOffersOnlyTheItemsItsRowShows)
{
    m_chapter.omit.insert("inventory_max_items");
    m_chapter.settings.emplace_back("inventory_max_items", "2");
    const std::vector<std::string> pickups = {"key", "gem", "ring"};
    for (size_t i = 0; i < pickups.size(); ++i)
        Box("location1", pickups[i].c_str(), 300.0f + 100.0f * static_cast<float>(i), 500.0f);
    HiddenObjectScene("door", {"cup", "bell", "feather"}, true, [pickups](CLogicDocument& document) {
        for (const std::string& name : pickups)
            ClickAction(document, ("take_" + name).c_str(), ObjectBlock(document, name.c_str(), "location1"),
                        kChapterPickup);
    });
    CPartGame& part = Play();
    for (size_t i = 0; i < pickups.size(); ++i) {
        Click(320 + 100 * static_cast<int32_t>(i), 520);
        Step(60);
    }
    ASSERT_EQ(part.GetInventory()->GetItemCount(), 3);
    const auto arrowShows = [&](int32_t nId) {
        const Engine::Controls::CBaseControl* pArrow = part.GetHud().GetHudDialog()->FindChild(nId).Get();
        return pArrow != nullptr && (pArrow->m_nStyle & Engine::Controls::STYLE_VISIBLE) != 0;
    };
    ASSERT_TRUE(arrowShows(HudIds::kPageBack) && arrowShows(HudIds::kPageOn)) << "three items, two cells";

    ASSERT_TRUE(EnterScene()) << Current();
    // The pictures' counters fade in.
    Step(50);
    CQuestLocationController& scene = *Location("ho1");
    ASSERT_TRUE(scene.IsPictureList());
    ASSERT_EQ(part.GetInventory()->GetPictureColumns(), 2);
    part.GetHintList().Search(&scene, true);
    std::vector<std::string> hinted;
    for (const CQuestHintEntry& entry : part.GetHintList().GetEntries())
        hinted.push_back(entry.GetObject() != nullptr ? entry.GetObject()->GetObjectBlock()->m_sName.CStr() : "");
    std::sort(hinted.begin(), hinted.end());
    EXPECT_EQ(hinted, (std::vector<std::string>{"bell", "cup"}));
    EXPECT_FALSE(arrowShows(HudIds::kPageBack));
    EXPECT_FALSE(arrowShows(HudIds::kPageOn));

    // The feather at (740, 300), the cup at (500, 300).
    Click(760, 320);
    EXPECT_FALSE(Object("feather")->IsPickedUp()) << "not offered yet";
    Click(520, 320);
    EXPECT_TRUE(Object("cup")->IsPickedUp());
}

// --- Location changes and summators ---

// A move keeps the item on the cursor when its connector says "DontClearInventorySelection"; any other move drops it
// back into its cell. The door takes the click while an item is selected ("CanApplySelectedObject"), and its action's
// "ActionFlags" 1 keeps its own hands off the item.
TEST_F(QuestChapter, AMoveKeepsTheSelectedItemOnlyWhenItsConnectorSaysSo)
{
    // The heads-up display as a player meets it, clear of the item cells.
    m_chapter.bRoadDialogs = true;
    Box("location1", "key", 300.0f, 500.0f);
    Box("location1", "door", 100.0f, 200.0f);
    for (const bool bKeep : {true, false}) {
        SCOPED_TRACE(bKeep ? "kept" : "dropped");
        Logic([bKeep](CLogicDocument& document) {
            ClickAction(document, "take_key", ObjectBlock(document, "key", "location1"), kChapterPickup);
            CLogicBlock* pDoor = ObjectBlock(document, "door", "location1");
            TestSupport::SetBool(pDoor->m_properties, "CanApplySelectedObject", true);
            CLogicBlock* pOpen = ClickAction(document, "open", pDoor);
            TestSupport::SetInt(pOpen->m_properties, "ActionFlags", 1);
            LogicSDK::CLogicConnector* pMove = TestSupport::Wire(document, pOpen, 2,
                                                                 TestSupport::FindBlock(document, "location0"), 0,
                                                                 kChapterMoveHere);
            TestSupport::SetBool(pMove->m_properties, "DontClearInventorySelection", bKeep);
        });
        CPartGame& part = Play();
        Click(320, 520);
        CQuestObject* pKey = Object("key");
        ASSERT_TRUE(StepUntil([&] { return pKey->HasArrived(); }));
        ASSERT_EQ(part.GetInventory()->IndexOf(pKey), 0);
        const Engine::Geometry::CPoint cell = part.GetInventory()->GetItemScreenPosition(pKey);
        Click(cell.x, cell.y);
        ASSERT_EQ(part.GetInventory()->GetSelected(), pKey);
        Click(120, 220);
        ASSERT_TRUE(StepUntil([&] { return Current() == "location0" && !part.IsTransitionRunning(); })) << Current();
        EXPECT_EQ(part.GetInventory()->GetSelected(), bKeep ? pKey : nullptr);
    }
}

// A summator whose outputs reach a plain terminator first ends no hidden-object scene, whatever terminator follows:
// the chapter loads (no scene is looked up for it), and the summator fires as soon as it is reached.
TEST_F(QuestChapter, ASummatorReachingAPlainTerminatorFirstEndsNoScene)
{
    Box("location1", "key", 100.0f, 400.0f);
    Box("location1", "lamp", 300.0f, 200.0f);
    Logic([](CLogicDocument& document) {
        CLogicBlock* pGate = Block(document, document.CreateSummatorBlock(), "gate");
        TestSupport::SetEnum(pGate->m_properties, "SummatorType", 2);
        TestSupport::Wire(document, ClickAction(document, "use_key", ObjectBlock(document, "key", "location1")), 2,
                          pGate, 0);
        TestSupport::Wire(document, pGate, 1, Block(document, document.CreateTerminatorBlock(), "stop"), 0);
        CLogicBlock* pEnd = Block(document, document.CreateTerminatorBlock(), "scene_end");
        TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 1);
        TestSupport::Wire(document, pGate, 1, pEnd, 0);
        TestSupport::Wire(document, pGate, 1, ObjectBlock(document, "lamp", "location1"), 0, kChapterHide);
    });
    Play();
    ASSERT_FALSE(HasFailure()) << "the chapter loads";
    ASSERT_FALSE(Object("lamp")->IsHidden());
    Click(120, 420);
    EXPECT_TRUE(Object("lamp")->IsHidden());
}

// --- The sparkle ---

TEST_F(QuestChapter, ThePeriodicSparkleShowsAsTheLocationsActivePlaceAndStaysThere)
{
    Box("location1", "lamp", 600.0f, 200.0f);
    Box("location1", "door", 100.0f, 200.0f);
    Logic([](CLogicDocument& document) {
        ObjectBlock(document, "lamp", "location1");
        TestSupport::Wire(document, ClickAction(document, "open", ObjectBlock(document, "door", "location1")), 2,
                          TestSupport::FindBlock(document, "location0"), 0, kChapterMoveHere);
    });
    Play();
    CQuestLocationController* pLocation = Location("location1");
    // "game_hint_glim_period" 10 and its spread 4: it fires within 14 s.
    ASSERT_TRUE(StepUntil([&] { return !pLocation->GetActivePlaces().empty(); }, 750));
    ASSERT_EQ(pLocation->GetActivePlaces().size(), 1u);
    const CQuestObject* pShown = pLocation->GetSparkleObject();
    ASSERT_NE(pShown, nullptr);
    const Engine::CGlimEmitterInstance& sparkle = *pLocation->GetActivePlaces()[0];
    EXPECT_GE(sparkle.m_fX, pShown->GetBounds().left);
    EXPECT_LE(sparkle.m_fX, pShown->GetBounds().right);
    EXPECT_GE(sparkle.m_fY, pShown->GetBounds().top);
    EXPECT_LE(sparkle.m_fY, pShown->GetBounds().bottom);
    // The next sparkle takes the place of this one.
    const CRefPtr<Engine::CGlimEmitterInstance> pFirst = pLocation->GetActivePlaces()[0];
    ASSERT_TRUE(StepUntil([&] { return pLocation->GetActivePlaces().at(0) != pFirst; }, 750));
    EXPECT_EQ(pLocation->GetActivePlaces().size(), 1u);
    EXPECT_EQ(pFirst->m_nEmitting, 0) << "the one before stopped";

    // Left behind, it stops and goes.
    const CRefPtr<Engine::CGlimEmitterInstance> pLast = pLocation->GetActivePlaces()[0];
    Click(120, 220);
    ASSERT_TRUE(StepUntil([&] { return Current() == "location0"; }));
    EXPECT_TRUE(pLocation->GetActivePlaces().empty());
    EXPECT_EQ(pLast->m_nEmitting, 0);
}

}  // namespace
