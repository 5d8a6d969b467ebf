// The hidden-object list of a location and the classic word list that shows it: building and starting the list,
// finds and their strike-through, word pages, the picture row, the win and the restart on loading; the word list's
// layout, slots, drawing and stroke effects.

#include "engine/core/Archive.h"
#include "engine/core/Logger.h"
#include "engine/core/MemFile.h"
#include "engine/core/Random.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFont.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CPoint;
using SListSettings = std::vector<std::pair<std::string, std::string>>;

// A started chapter of the content whose panel draws with the test font (letters 10 pixels wide, lines of 20): the
// cells span x 20 to 740, so a list of 4 per row has columns of 180 pixels. The location "ho1" is current and lists
// quest objects without place objects. The words "w<n>" of the locale are n + 1 letters "a" wide ("w0" is "a").
class CClassicListGame {
public:
    explicit CClassicListGame(SListSettings settings = SListSettings(), std::set<std::string> omit = {})
    {
        m_app.ReadAchievementsSetting(false);
        Content::SChapterData data;
        data.omit = std::move(omit);
        for (const auto& [name, value] : settings)
            data.omit.insert(name);
        data.settings = std::move(settings);
        for (int32_t i = 0; i < 16; ++i)
            data.strings.emplace_back("w" + std::to_string(i), std::string(static_cast<size_t>(i + 1), 'a'));
        data.strings.emplace_back("same", "key");
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        m_pPart->GetNavigation().StartChapter(false);
        m_pPart->GetSpaces().SetHud({}, {});
        if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr)
            m_app.Graphics().CreateQuadBatch();
        m_pFont = TestSupport::MakeTestFont(&m_app.Graphics());
        Panel().SetHOWhiteFont(m_pFont.Get());
        Panel().SetHOYellowFont(m_pFont.Get());
        Panel().SetItemFont(m_pFont.Get());
        m_pPart->GetResources().SetTextFont(m_pFont);
        Panel().LayoutClassicHiddenList();
        m_pLocation = std::make_unique<CQuestLocationController>(m_pPart.Get(), nullptr, true);
        m_pLocation->SetName("ho1");
        TestSupport::EnterAtOnce(*m_pPart, m_pLocation.get());
        Engine::GetGlobalRandom().Seed(7);
    }
    virtual ~CClassicListGame()
    {
        if (m_pPart) {
            m_pPart->GetChapter().SetCurrentLocation(nullptr);
            m_pPart->GetChapter().ClearLocationsAndObjects();
        }
        m_pLocation.reset();
        m_objects.clear();
        m_pFont = nullptr;
        m_pPart = nullptr;
    }

    CInventoryPanel& Panel() const { return *m_pPart->GetInventory(); }
    CQuestLocationController& Location() const { return *m_pLocation; }
    // A new quest object of the game part, listed under the word.
    CQuestObject& Add(const std::string& word)
    {
        CQuestObject& object = *m_objects.emplace_back(std::make_unique<CQuestObject>(m_pPart.Get(), nullptr, nullptr));
        m_pPart->GetChapter().AddQuestObject(&object);
        m_pLocation->AddHOItem(&object, word.c_str());
        return object;
    }
    // Entries "w0" .. "w<n-1>", one object each, entry 0 with nExtra more; then the list starts as a word list.
    void List(int32_t nEntries, int32_t nExtra = 0, bool bPictures = false)
    {
        for (int32_t i = 0; i < nEntries; ++i) {
            Add("w" + std::to_string(i));
            for (int32_t j = 0; i == 0 && j < nExtra; ++j)
                Add("w0");
        }
        m_pLocation->StartHOList(bPictures);
        m_pLocation->RebuildHODisplayIndex();
    }
    static void Pick(CQuestObject& object) { object.RestorePickedUp(true); }
    void Step(double fSeconds, double fStep = 0.05)
    {
        for (double t = 0.0; t + 1e-9 < fSeconds; t += fStep)
            m_pLocation->UpdateHOList(fStep);
    }
    std::vector<TestSupport::SDrawnQuad> Draw()
    {
        m_app.Graphics().ClearCalls();
        Panel().DrawClassicHiddenList(m_pLocation.get());
        return m_app.Graphics().DrawnQuads();
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    CRefPtr<Engine::Graphics::CFont> m_pFont;
    std::unique_ptr<CQuestLocationController> m_pLocation;
    std::deque<std::unique_ptr<CQuestObject>> m_objects;
    // Place objects for the quest objects that need one.
    TestSupport::CPlaceBuilder m_place;
};

class ClassicList : public ::testing::Test, public CClassicListGame {};

// The same with word pages of six entries.
class ClassicListOfSix : public ::testing::Test, public CClassicListGame {
public:
    ClassicListOfSix() : CClassicListGame(SListSettings{{"objects_visible_in_text_hidden", "6"}}) {}
};

// The quads of one row of text, by their tops.
std::vector<TestSupport::SDrawnQuad> QuadsAt(const std::vector<TestSupport::SDrawnQuad>& quads, float fTop)
{
    std::vector<TestSupport::SDrawnQuad> row;
    for (const TestSupport::SDrawnQuad& quad : quads)
        if (quad.top == fTop && quad.bottom - quad.top == 20.0f)
            row.push_back(quad);
    return row;
}

// --- Building and starting ---

TEST_F(ClassicList, ObjectsOfOneNameShareAnEntryAndCarryItsName)
{
    CQuestObject& a = Add("w1");
    CQuestObject& b = Add("w2");
    CQuestObject& c = Add("w1");
    CQuestLocationController& location = Location();
    EXPECT_EQ(location.GetHOObjects(), (std::vector<CQuestObject*>{&a, &b, &c}));
    EXPECT_EQ(location.GetHOGroups(), (std::vector<std::vector<CQuestObject*>>{{&a, &c}, {&b}}));
    EXPECT_STREQ(c.GetName().CStr(), "w1");
    EXPECT_EQ(location.GetHOStates(), (std::vector<float>{-1.0f, -1.0f}));
    EXPECT_EQ(location.GetHOAvailability(), (std::vector<float>{-1.0f, -1.0f}));

    // An entry without an active object is not listed: the listed numbers skip it.
    b.SetActive(false);
    Add("w3");
    location.StartHOList(false);
    location.RebuildHODisplayIndex();
    EXPECT_EQ(location.GetListedEntryCount(), 2);
    EXPECT_EQ(location.GetHOEntryCounts(), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(location.GetHODisplayIndex().size(), 2u);
    EXPECT_EQ(location.FindHOEntry(&location.GetHOObjects()[3][0]), 1);
    EXPECT_EQ(location.FindHOEntry(&b), -1);
    EXPECT_EQ(Panel().GetClassicListSlot(&location, &b), 2) << "no listed group: the number of listed ones";

    location.ClearHOList();
    EXPECT_TRUE(location.GetHOObjects().empty() && location.GetHONames().empty() && location.GetHOGroups().empty() &&
                location.GetHOStates().empty() && location.GetHODisplayIndex().empty());
}

TEST_F(ClassicListOfSix, AWordListShowsOnePageAtATimeAndAPictureListShowsAll)
{
    ASSERT_EQ(Panel().GetVisibleInList(), 6);
    List(12);
    CQuestLocationController& location = Location();
    const std::vector<bool> first = {true, true, true, true, true, true, false, false, false, false, false, false};
    EXPECT_EQ(location.GetHOVisible(), first);
    EXPECT_EQ(location.GetHOAppearance()[5], 1.0f);
    EXPECT_EQ(location.GetHOAppearance()[6], 0.0f);

    for (int32_t i = 0; i < 6; ++i) {
        Pick(*location.GetHOGroups()[static_cast<size_t>(i)][0]);
        location.OnHOItemFound(i);
    }
    Step(1.0);
    EXPECT_EQ(location.GetHOVisible(), first) << "not struck through yet";
    Step(1.1);
    std::vector<bool> second(12, false);
    for (int32_t i = 6; i < 12; ++i)
        second[static_cast<size_t>(i)] = true;
    EXPECT_EQ(location.GetHOVisible(), second);
    EXPECT_EQ(location.GetPageCursor(), 6);
    EXPECT_FALSE(location.UpdateHOList(0.0)) << "six entries wait";

    CClassicListGame pictures(SListSettings{{"objects_visible_in_text_hidden", "6"}});
    pictures.List(12, 0, true);
    EXPECT_EQ(pictures.Location().GetHOVisible(), std::vector<bool>(12, true));
}

// --- Finds ---

TEST_F(ClassicList, AnEntryOfThreeStrikesToMidStrokeCountsDownAndWaitsAgain)
{
    List(2, 2);
    CQuestLocationController& location = Location();
    EXPECT_EQ(location.GetHOEntryCounts()[0], 3);
    CQuestObject& first = *location.GetHOGroups()[0][0];
    Pick(first);
    location.OnHOItemFound(&first);
    EXPECT_TRUE(first.IsDone());
    EXPECT_EQ(location.GetHOStates()[0], 0.0f);
    EXPECT_EQ(Panel().GetStrokeEmitters().size(), 1u);
    Step(0.9);
    EXPECT_EQ(location.GetHOEntryCounts()[0], 3) << "the count drops at mid-stroke";
    Step(0.2);
    EXPECT_EQ(location.GetHOEntryCounts()[0], 2);
    EXPECT_EQ(location.GetHOStates()[0], -1.0f);

    // Entries the list does not hold, and every find after the win, change nothing.
    location.OnHOItemFound(-1);
    location.OnHOItemFound(2);
    EXPECT_EQ(location.GetHOStates(), (std::vector<float>{-1.0f, -1.0f}));
    location.OnHOWin();
    location.OnHOItemFound(1);
    EXPECT_EQ(location.GetHOStates()[1], -1.0f);
    EXPECT_TRUE(Panel().GetStrokeEmitters().empty());
}

TEST_F(ClassicList, AFindOfAnEntryWithNothingLeftMarksItInTheList)
{
    List(2);
    CQuestLocationController& location = Location();
    // The word font drawn at its own size, then at half of it: the mark lands at the word's centre either way,
    // where its stroke starts.
    for (const int32_t nFontScale : {256, 512}) {
        SCOPED_TRACE(nFontScale);
        m_pFont->GetSprite()->m_pSprite->m_Scale = static_cast<uint16_t>(nFontScale);
        m_pFont->GetSprite()->m_pSprite->m_ScaleReciprocal = static_cast<uint16_t>(256 * 256 / nFontScale);
        Panel().LayoutClassicHiddenList();
        // Each find starts one mark and one stroke of its own.
        Panel().ClearStrokeEffects();
        const size_t nMarks = Panel().GetCellEffects().size();
        // Entry 1's one object is picked up: nothing is left of it.
        Pick(*location.GetHOGroups()[1][0]);
        location.RefreshHOCounts();
        ASSERT_EQ(location.GetHOEntryCounts()[1], 0);
        location.OnHOItemFound(1);
        ASSERT_EQ(Panel().GetCellEffects().size(), nMarks + 1);
        const CInventoryPanel::SEffect& mark = Panel().GetCellEffects().back();
        EXPECT_TRUE(mark.bInList);
        CPoint centre;
        ASSERT_TRUE(Panel().GetClassicListEntryCenter(1, &location, centre));
        EXPECT_EQ(mark.pEmitter->m_fX, static_cast<float>(centre.x));
        EXPECT_EQ(mark.pEmitter->m_fY, static_cast<float>(centre.y));
        ASSERT_EQ(Panel().GetStrokeEmitters().size(), 1u);
        EXPECT_EQ(Panel().GetStrokeEmitters()[0]->m_fY, static_cast<float>(centre.y));
        EXPECT_EQ(location.GetHOStates()[1], 0.0f);
    }
    m_pFont->GetSprite()->m_pSprite->m_Scale = 256;
}

TEST_F(ClassicList, TheListIsCompleteOnceEveryEntryIsStruckAndTheLastShown)
{
    List(2);
    CQuestLocationController& location = Location();
    for (int32_t i = 0; i < 2; ++i) {
        Pick(*location.GetHOGroups()[static_cast<size_t>(i)][0]);
        location.OnHOItemFound(i);
    }
    EXPECT_FALSE(location.UpdateHOList(0.5));
    Step(1.6);
    EXPECT_TRUE(location.UpdateHOList(0.0));

    // Pages of six with fourteen entries, all found at once: the frame that strikes them through turns to the second
    // page (entries 6 to 12), which leaves the last entry unshown; the next turns to the third, entry 13 alone, and
    // the list is complete.
    CClassicListGame pages(SListSettings{{"objects_visible_in_text_hidden", "6"}});
    pages.List(14);
    CQuestLocationController& paged = pages.Location();
    for (int32_t i = 0; i < 14; ++i) {
        Pick(*paged.GetHOGroups()[static_cast<size_t>(i)][0]);
        paged.OnHOItemFound(i);
    }
    EXPECT_FALSE(paged.UpdateHOList(1.0));
    EXPECT_FALSE(paged.UpdateHOList(1.0)) << "a word list waits for its last entry to show";
    EXPECT_EQ(paged.GetHOStates(), std::vector<float>(14, 2.0f));
    std::vector<bool> second(14, false);
    for (size_t i = 6; i <= 12; ++i)
        second[i] = true;
    EXPECT_EQ(paged.GetHOVisible(), second);
    EXPECT_EQ(paged.GetPageCursor(), 6);

    EXPECT_TRUE(paged.UpdateHOList(0.0)) << "the third page shows the last entry";
    std::vector<bool> third(14, false);
    third[13] = true;
    EXPECT_EQ(paged.GetHOVisible(), third);
    EXPECT_EQ(paged.GetPageCursor(), 12);
    EXPECT_FALSE(paged.GetHOVisible()[0]) << "an earlier page stays hidden";
}

TEST_F(ClassicList, EnteringTheLocationSetsEachEntryByWhatIsLeftToPick)
{
    List(3, 0, true);
    CQuestLocationController& location = Location();
    CQuestObject& second = *location.GetHOGroups()[1][0];
    Pick(second);
    // The third object is picked, found and struck through in two seconds, the other two entries are found and half
    // a second into their strokes; then the third object comes back not picked up, as a restored chapter has it.
    CQuestObject& third = *location.GetHOGroups()[2][0];
    Pick(third);
    location.OnHOItemFound(2);
    location.UpdateHOList(1.0);
    location.UpdateHOList(1.0);
    location.OnHOItemFound(0);
    location.OnHOItemFound(1);
    location.UpdateHOList(0.5);
    third.RestorePickedUp(false);
    ASSERT_EQ(location.GetHOStates(), (std::vector<float>{0.5f, 0.5f, 2.0f}));
    location.ResetHOStates();
    EXPECT_EQ(location.GetHOStates(), (std::vector<float>{-1.0f, 2.0f, -1.0f}));
    EXPECT_EQ(second.GetHOListScale(), 0.0f) << "a struck picture is hidden";
    location.RefreshHOCounts();
    EXPECT_EQ(location.GetHOEntryCounts(), (std::vector<int32_t>{1, 0, 1}));

    // The hint search asks whether an object's entry shows, and whether it heads a group whose counter shows.
    // Word pages of one entry: once the first entry is struck the next page shows the other two.
    CClassicListGame pages(SListSettings{{"objects_visible_in_text_hidden", "1"}});
    pages.List(3);
    CQuestLocationController& paged = pages.Location();
    Pick(*paged.GetHOGroups()[0][0]);
    paged.OnHOItemFound(0);
    pages.Step(2.1);
    ASSERT_EQ(paged.GetHOVisible(), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(paged.IsHOGroupMarked(paged.GetHOGroups()[0][0]));
    EXPECT_TRUE(paged.IsHOGroupMarked(paged.GetHOGroups()[1][0]));

    // A picture list's head counts as animating while its counter shows and its picture is seen: the row laid out
    // shows the counter, which fades in over half a second on the object's steps, and the picture shrinks as the
    // entry's stroke runs.
    CClassicListGame pictures;
    pictures.List(3, 0, true);
    CQuestLocationController& row = pictures.Location();
    CQuestObject& head = *row.GetHOGroups()[0][0];
    row.LayoutPictureList();
    ASSERT_TRUE(head.IsHOCounterShown());
    head.UpdateStep(0.0, 0.0005, false);
    ASSERT_EQ(head.GetHOCounterAlpha() * head.GetHOListScale(), 0.001f);
    EXPECT_FALSE(row.IsHOEntryAnimating(&head)) << "a counter just coming in";
    head.UpdateStep(0.0005, 0.5, false);
    Pick(head);
    row.OnHOItemFound(0);
    row.UpdateHOList(0.5);
    row.LayoutPictureList();
    ASSERT_EQ(head.GetHOCounterAlpha(), 1.0f);
    ASSERT_EQ(head.GetHOListScale(), 0.5f);
    EXPECT_TRUE(row.IsHOEntryAnimating(&head));
    row.UpdateHOList(0.499);
    row.LayoutPictureList();
    ASSERT_GT(head.GetHOListScale(), 0.0f);
    ASSERT_LE(head.GetHOListScale(), 0.001f);
    EXPECT_FALSE(row.IsHOEntryAnimating(&head)) << "a picture all but struck";
}

TEST(ClassicListTouch, ASmallTouchScreenStartsItsTwelveWordsInTheirFixedPlaces)
{
    CClassicListGame game;
    game.m_app.SetTouch(1);
    game.List(12);
    EXPECT_STREQ(game.Location().GetHONames()[0].CStr(), "w3") << "width rank 8 of twelve";
    EXPECT_STREQ(game.Location().GetHONames()[4].CStr(), "w11") << "the widest";
}

// --- The picture row ---

TEST_F(ClassicList, AStruckPictureClosesItsSlotAndALonePictureMovesToTheMiddle)
{
    // Pictures 100 wide from x 20: grid cell 0's centre is (70, 50), the row at y 60, seven columns from x 80.
    List(3, 0, true);
    CQuestLocationController& location = Location();
    CQuestObject& a = *location.GetHOGroups()[0][0];
    CQuestObject& b = *location.GetHOGroups()[1][0];
    CQuestObject& c = *location.GetHOGroups()[2][0];
    // b picked and found, a second later c found, half a second on.
    Pick(b);
    location.OnHOItemFound(1);
    location.UpdateHOList(1.0);
    location.OnHOItemFound(2);
    location.UpdateHOList(0.5);
    ASSERT_EQ(location.GetHOStates(), (std::vector<float>{-1.0f, 1.5f, 0.5f}));
    // The third was found and flies to its place in the row.
    c.FlyToInventory(m_pPart->GetClocks().GetGameTweens(), -1, 0, {0.0f, 0.0f}, {-1.0f, -1.0f});
    ASSERT_TRUE(c.IsFlying());
    location.LayoutPictureList();
    struct SPlaced {
        CQuestObject* pObject;
        float x, fScale;
        bool bCounter;
    } placed[] = {{&a, 80.0f, 1.0f, true}, {&b, 180.0f, 0.0f, true}, {&c, 230.0f, 0.5f, false}};
    for (const SPlaced& p : placed) {
        EXPECT_EQ(p.pObject->GetHOListPosition().x, p.x);
        EXPECT_EQ(p.pObject->GetHOListPosition().y, 60.0f);
        EXPECT_EQ(p.pObject->GetHOListScale(), p.fScale);
        EXPECT_EQ(p.pObject->IsHOCounterShown(), p.bCounter);
    }
    EXPECT_EQ(c.GetFlightTarget().x, 230.0f) << "a flight aims at the new place";

    // a picked and found; two seconds on a and b are struck, c (not picked) waits again.
    Pick(a);
    location.OnHOItemFound(0);
    location.UpdateHOList(1.0);
    location.UpdateHOList(1.0);
    ASSERT_EQ(location.GetHOStates(), (std::vector<float>{2.0f, 2.0f, -1.0f}));
    location.LayoutPictureList();
    EXPECT_EQ(c.GetHOListPosition().x, 70.0f + 6.0f * 100.0f / 2.0f);
    EXPECT_EQ(c.GetHOListPosition().y, 60.0f - 10.0f);
    EXPECT_TRUE(c.IsHOCounterShown());
    EXPECT_EQ(c.GetFlightTarget().y, 50.0f);
}

// --- The word order of small touch screens ---

TEST_F(ClassicList, TwelveWordsTakeTheirFixedPlacesByWidth)
{
    // Entry n is n + 1 letters wide, so width rank r is entry 11 - r.
    List(12);
    CQuestLocationController& location = Location();
    location.ShowWordList(0);
    const int32_t aRank[12] = {8, 1, 9, 10, 0, 11, 4, 3, 5, 6, 2, 7};
    for (size_t p = 0; p < 12; ++p)
        EXPECT_STREQ(location.GetHONames()[p].CStr(), ("w" + std::to_string(11 - aRank[p])).c_str()) << p;
    EXPECT_EQ(location.GetHOGroups()[0][0]->GetName(), location.GetHONames()[0]);
}

TEST_F(ClassicList, AnythingButTwelveWordsIsLoggedAndRefused)
{
    for (int32_t nEntries : {11, 13}) {
        SCOPED_TRACE(nEntries);
        CClassicListGame game;
        game.List(nEntries);
        TestSupport::CLogCapture log;
        EXPECT_EQ(TestSupport::ErrorOf([&] { game.Location().ShowWordList(3); }),
                  "Проверьте ХО ho1 (picture=3)! Одинаковые слова в переводе (Locale.xml)");
        for (int32_t i = 0; i < nEntries; ++i)
            EXPECT_TRUE(log.HasLine("word w" + std::to_string(i) + " x 1")) << i;
    }
    // Two names with one text measure alike and keep their order; a name without a text fails.
    CClassicListGame missing;
    missing.Add("nowhere");
    EXPECT_EQ(TestSupport::ErrorOf([&] { missing.Location().ShowWordList(0); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'nowhere'");
}

// --- The win and the restart on loading ---

TEST_F(ClassicList, TheWinWritesItsStatisticsAndClosesTheList)
{
    List(2);
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    pLayer->m_sName = "HO1";
    CQuestActionObjectController scene(m_pPart.Get());
    LogicSDK::CLogicBlock* pSceneBlock =
        TestSupport::AddBlock(document, pLayer, document.CreateActionObjectBlock(), "scene");
    // A hidden-object scene.
    TestSupport::SetFlags(pSceneBlock->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pSceneBlock->m_properties, "ActionObjectType", 2);
    scene.ReadBlockParams(pSceneBlock);
    CQuestLocationController& location = Location();
    location.SetHOController(&scene);
    m_pPart->GetProgress().RestorePlayTime(40.0);
    location.SetHOStatistics(30.0, 3, 1, 2);
    location.OnHOItemFound(0);
    ASSERT_FALSE(Panel().GetStrokeEmitters().empty());
    Engine::CRefPtr<Engine::CGlimEmitterInstance> pStroke = Panel().GetStrokeEmitters()[0];

    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    location.OnHOWin();
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    const std::string key = "SURVEY: CHAPTER" + std::to_string(m_pPart->GetChapterOrdinal()) + "_HO_WIN_<HO1>";
    for (const std::string& line : {key + " = 40.000000", key + "_TIME = 30.000000", key + "_EMPTY_CLICKS = 3",
                                    key + "_FREEZ = 1", key + "_HINT = 2"})
        EXPECT_TRUE(log.HasLine(line)) << line;
    EXPECT_EQ(location.GetHOPlayTime(), 0.0);
    EXPECT_EQ(location.GetEmptyClicks() + location.GetFreezes() + location.GetHOHintsUsed(), 0);
    EXPECT_TRUE(location.IsHOWon());
    EXPECT_TRUE(scene.IsCompleted());
    EXPECT_EQ(location.GetHOController(), nullptr);
    EXPECT_EQ(pStroke->m_nEmitting, 0);
    EXPECT_TRUE(Panel().GetStrokeEmitters().empty() && Panel().GetStrokeSplines().empty() &&
                Panel().GetStrokeEntries().empty());
}

TEST_F(ClassicListOfSix, ALoadedListStartsAgainOnItsFirstPageWithItsEntriesStruck)
{
    List(12);
    CQuestLocationController& location = Location();
    for (int32_t i = 0; i < 6; ++i) {
        Pick(*location.GetHOGroups()[static_cast<size_t>(i)][0]);
        location.OnHOItemFound(i);
    }
    Step(2.1);
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_EQ(location.GetHOStates()[static_cast<size_t>(i)], 2.0f) << i;
    ASSERT_TRUE(location.GetHOVisible()[6]);
    location.SetHOStatistics(12.0, 4, location.GetFreezes(), location.GetHOHintsUsed());
    CMemFile file;
    {
        CArchive archive(&file, true);
        location.Serialize(archive);
    }
    CQuestLocationController loaded(m_pPart.Get(), nullptr, true);
    CMemFile in(file.GetData(), static_cast<int>(file.GetSize()));
    CArchive archive(&in, false);
    loaded.Serialize(archive);
    EXPECT_EQ(loaded.GetHOStates(), location.GetHOStates());
    EXPECT_EQ(loaded.GetHOPlayTime(), 0.0);
    EXPECT_EQ(loaded.GetEmptyClicks(), 0);
    EXPECT_EQ(loaded.GetPageCursor(), 0);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(loaded.GetHOVisible()[i], i < 6) << i;
    EXPECT_EQ(loaded.GetItemsToFind().size(), 12u) << "a list not won is to find";
}

// --- The word list's layout and slots ---

TEST_F(ClassicList, ThePageLiesInRowsWithTheMiddleOfFirstAndLastAfterIt)
{
    struct SCase {
        const char* pName;
        SListSettings settings;
        int32_t nTop, nRowHeight;
    } cases[] = {{"rows of 1.5 line heights", {}, 7, 30},
                 {"rows in pixels, moved down", {{"classic_hidden_row_height_pixels", "25"}, {"classic_hidden_delta_y", "3"}},
                  10, 25}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CClassicListGame game(c.settings);
        const std::vector<CPoint>& entries = game.Panel().GetListEntries();
        ASSERT_EQ(entries.size(), 13u);
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(entries[static_cast<size_t>(i)], (CPoint{20 + 180 * (i % 4), c.nTop + c.nRowHeight * (i / 4)})) << i;
        EXPECT_EQ(entries[12], (CPoint{(20 + 560) / 2, (2 * c.nTop + 2 * c.nRowHeight) / 2}));
    }
    // Touch screens: a phone spans the panel from its left edge (x -80, columns of 205) and sits the rows over
    // "iphone-ho-inventory" (60 high) at the screen's foot; a tablet only starts lower.
    struct STouch {
        int32_t nDevice;
        CPoint first, second;
    } touches[] = {{1, {-70, 768 + 30 - 60 - 45 - 10 - 2}, {-70 + 205, 681}}, {2, {-70, 683}, {135, 683}},
                   {3, {20, 11}, {200, 11}}};
    for (const STouch& t : touches) {
        SCOPED_TRACE(t.nDevice);
        CClassicListGame game;
        game.m_app.SetTouch(t.nDevice);
        game.Panel().LayoutClassicHiddenList();
        EXPECT_EQ(game.Panel().GetListEntries()[0], t.first);
        EXPECT_EQ(game.Panel().GetListEntries()[1], t.second);
    }
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  Content::SChapterData data;
                  data.omit.insert("classic_hidden_rows_count");
                  TestSupport::CTempDir dir;
                  Content::WriteChapterData(dir.Path(), data);
                  TestSupport::CGameTestApp app;
                  app.ReadAchievementsSetting(false);
                  app.OpenContent(dir.File("data"));
                  CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
                  pPart->LoadChapter();
              }),
              "Can't find setting named 'classic_hidden_rows_count'");
}

TEST_F(ClassicList, SlotsCountListedGroupsAndEntriesPastThePositionsHaveNoPlace)
{
    // Fifteen entries, the second without an active object when the list starts: fourteen listed.
    for (int32_t i = 0; i < 15; ++i)
        Add("w" + std::to_string(i));
    CQuestLocationController& location = Location();
    location.GetHOGroups()[1][0]->SetActive(false);
    location.StartHOList(false);
    location.RebuildHODisplayIndex();
    CQuestObject& third = *location.GetHOGroups()[2][0];
    EXPECT_EQ(Panel().GetClassicListSlot(&location, &third), 1);
    EXPECT_EQ(Panel().GetClassicListSlotCenter(&location, &third), (CPoint{200 + 90, 7 + 10}));
    EXPECT_EQ(Panel().GetClassicListSlotCenter(&location, location.GetHOGroups()[1][0]), (CPoint{0, 0}));

    // Fourteen listed entries: the thirteenth takes the middle, the fourteenth has no place.
    TestSupport::CLogCapture log;
    CQuestObject& last = *location.GetHOGroups()[14][0];
    EXPECT_EQ(Panel().GetClassicListSlotCenter(&location, &last), (CPoint{0, 0}));
    ASSERT_EQ(location.GetListedEntryCount(), 14);
    location.OnHOItemFound(13);
    EXPECT_TRUE(Panel().GetStrokeEmitters().empty());
    Draw();
    int32_t nLines = 0;
    for (const std::string& line : log.Lines())
        nLines += line.find("beyond its 13 positions") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nLines, 1) << "once for the location";
}

// --- Drawing ---

TEST_F(ClassicList, WordsCarryTheirCountsAndFoundWordsFadeUnderTheirStroke)
{
    // "w0" of three objects left: "a" and, 20 pixels after it, "x3"; "w1": "aa" alone.
    List(2, 2);
    CQuestLocationController& location = Location();
    const std::vector<TestSupport::SDrawnQuad> quads = QuadsAt(Draw(), 7.0f);
    EXPECT_EQ(Panel().GetGroupCounts(), (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {1, 1}}));
    ASSERT_EQ(quads.size(), 1u + 2u + 2u);
    EXPECT_EQ(quads[0].color >> 24, 255u);

    // Half available (its one object hidden in the scene, two thirds of a second per full change): plain at full
    // opacity, then the available font at half.
    CQuestObject& second = *location.GetHOGroups()[1][0];
    m_place.Object("w1");
    PlaceSDK::CPlaceObjectInstance* pHidden = m_place.File()->FindObject(*m_place.Layer(), "w1");
    ASSERT_NE(pHidden, nullptr);
    pHidden->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    second.BindPlaceObject(pHidden);
    location.UpdateHOList(0.0);
    location.UpdateHOList(0.5 / 0.66);
    ASSERT_NEAR(location.GetHOAvailability()[1], 0.5f, 1e-4f);
    ASSERT_EQ(location.GetHOStates()[1], -1.0f);
    ASSERT_EQ(location.GetHOEntryCounts()[1], 1);
    std::vector<uint32_t> alphas;
    for (const TestSupport::SDrawnQuad& quad : QuadsAt(Draw(), 7.0f))
        if (quad.left >= 200.0f)
            alphas.push_back(quad.color >> 24);
    std::sort(alphas.begin(), alphas.end());
    EXPECT_EQ(alphas, (std::vector<uint32_t>{127u, 127u, 255u, 255u}));

    // Struck halfway with nothing left: the word at max(fade minimum, 2 - s), the stroke at s - 1. Picked up, its
    // availability falls back within the stroke's frames.
    Pick(second);
    location.OnHOItemFound(1);
    location.UpdateHOList(1.0);
    location.UpdateHOList(0.5);
    ASSERT_EQ(location.GetHOStates()[1], 1.5f);
    ASSERT_EQ(location.GetHOEntryCounts()[1], 0);
    const std::vector<TestSupport::SDrawnQuad> struck = Draw();
    alphas.clear();
    for (const TestSupport::SDrawnQuad& quad : QuadsAt(struck, 7.0f))
        if (quad.left >= 200.0f)
            alphas.push_back(quad.color >> 24);
    EXPECT_EQ(alphas, (std::vector<uint32_t>{127u, 127u}));
    bool bStroke = false;
    for (const TestSupport::SDrawnQuad& quad : struck)
        bStroke = bStroke || (quad.bottom - quad.top != 20.0f && (quad.color >> 24) == 127u);
    EXPECT_TRUE(bStroke);

    // Each draw lifts the place of the coin texts.
    EXPECT_EQ(Panel().GetTopCenterRect().top, -9);
}

TEST_F(ClassicList, TheHudBarSlidesInTheListsStripWhileTheGameShowsTheListAndDropsItAfterItsFade)
{
    List(3);
    CInventoryPanel& panel = Panel();
    const auto barQuads = [this]() {
        m_app.Graphics().ClearCalls();
        m_pPart->GetRenderer().DrawHudBarPc();
        return m_app.Graphics().DrawnQuads().size();
    };
    // Before the game shows the list the bar has the items' row alone.
    EXPECT_FALSE(panel.IsSliding());
    const size_t nRow = barQuads();

    // Shown through its fade ("classic_ho_inventory_fade_time" 0.3): the panel slides, and the bar draws the top
    // strip and the list's frame.
    for (int32_t i = 0; i < 8; ++i)
        panel.Update(false, true, false, 0, 0, 0.0, 0.05);
    EXPECT_TRUE(panel.IsSliding());
    EXPECT_FLOAT_EQ(panel.GetListAlpha(), 1.0f);
    EXPECT_GT(barQuads(), nRow);

    // No longer shown: it fades out and the bar is the items' row again.
    for (int32_t i = 0; i < 8; ++i)
        panel.Update(false, false, false, 0, 0, 0.0, 0.05);
    EXPECT_FALSE(panel.IsSliding());
    EXPECT_EQ(barQuads(), nRow);
}

// --- Strokes ---

TEST_F(ClassicList, TwoStrokeEmittersRunBothWaysAlongTheSplineAndStopAtTheEnd)
{
    CClassicListGame game(SListSettings{{"classic_hidden_set_two_line_stroke_emmiters", "1"}});
    game.List(2);
    CQuestLocationController& location = game.Location();
    CInventoryPanel& panel = game.Panel();
    location.OnHOItemFound(0);
    ASSERT_EQ(panel.GetStrokeEmitters().size(), 1u);
    ASSERT_EQ(panel.GetBackStrokeEmitters().size(), 1u);
    // Entry 0's centre: (20 + 90, 7 + 10).
    EXPECT_EQ(panel.GetStrokeEmitters()[0]->m_fX, 110.0f);
    EXPECT_EQ(panel.GetBackStrokeEmitters()[0]->m_fY, 17.0f);

    // The list's strip shows: a step of the row with the list on show makes it active.
    panel.Update(false, true, false, 0, 0, 0.0, 0.0);
    ASSERT_TRUE(panel.IsListActive());
    location.UpdateHOList(0.25);
    ASSERT_EQ(location.GetHOStates()[0], 0.25f);
    panel.AdvanceStrokeEffects();
    const Engine::Geometry::CSpline& spline = panel.GetStrokeSplines()[0];
    EXPECT_FLOAT_EQ(panel.GetStrokeEmitters()[0]->m_fX, 110.0f + spline.GetPointAt(0.25f).x);
    EXPECT_FLOAT_EQ(panel.GetBackStrokeEmitters()[0]->m_fX, 110.0f + spline.GetPointAt(0.75f).x);
    EXPECT_EQ(panel.GetStrokeEmitters()[0]->m_nEmitting, 1);
    location.UpdateHOList(0.75);
    ASSERT_EQ(location.GetHOStates()[0], 1.0f);
    panel.AdvanceStrokeEffects();
    EXPECT_EQ(panel.GetStrokeEmitters()[0]->m_nEmitting, 0);
    EXPECT_EQ(panel.GetBackStrokeEmitters()[0]->m_nEmitting, 0);
}

TEST(ClassicListStrokes, WithoutStrokeSplinesTheWordIsStillStruck)
{
    CClassicListGame game(SListSettings(), {"place/common.place:ClassicHiddeInvGlimSplines"});
    game.List(2);
    TestSupport::CLogCapture log;
    game.Location().OnHOItemFound(0);
    game.Location().OnHOItemFound(1);
    EXPECT_TRUE(game.Panel().GetStrokeEmitters().empty());
    EXPECT_EQ(game.Location().GetHOStates(), (std::vector<float>{0.0f, 0.0f}));
    int32_t nLines = 0;
    for (const std::string& line : log.Lines())
        nLines += line.find("ClassicHiddeInvGlimSplines") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nLines, 1);
}

}  // namespace
