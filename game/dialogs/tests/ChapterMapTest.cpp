#include "game/dialogs/ChapterMap.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/RecordingGameGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CIntRect;

// The map's drawing as lines of text; texts measure 10 pixels a character and plates are 60 pixels tall.
class CRecordedMap : public CChapterMap {
public:
    using CChapterMap::CChapterMap;
    std::vector<std::string> m_draws;

protected:
    void Add(const char* pFormat, ...)
    {
        char line[160];
        va_list args;
        va_start(args, pFormat);
        std::vsnprintf(line, sizeof line, pFormat, args);
        va_end(args);
        m_draws.emplace_back(line);
    }
    void DrawLayer(const char* pName, float fAlpha) override { Add("layer %s %.2f", pName, fAlpha); }
    void DrawPicture(int32_t nIndex, float fAlpha) override { Add("picture %d %.2f", nIndex, fAlpha); }
    void DrawPlate(const char* pSprite, const CIntRect& r, float fAlpha) override
    {
        Add("plate %s %d %d %d %d %.2f", pSprite, r.left, r.top, r.right, r.bottom, fAlpha);
    }
    void DrawText(const Engine::CString& text, const CIntRect& r, float fAlpha) override
    {
        Add("text %s %d %d %d %d %.2f", text.CStr(), r.left, r.top, r.right, r.bottom, fAlpha);
    }
    void DrawStamp(float x, float y, float fScale, float fAlpha) override
    {
        Add("stamp %.0f %.0f %.4f %.2f", x, y, fScale, fAlpha);
    }
    void DrawOverlay(float fAlpha) override { Add("overlay %.2f", fAlpha); }
    void BeginPop(float, float, float fScale, float) override { Add("pop %.3f", fScale); }
    void EndPop() override { Add("end pop"); }
    float MeasureText(const Engine::CString& text) const override { return 10.0f * static_cast<float>(text.GetLength()); }
    int32_t GetSpriteHeight(const char*) const override { return 60; }
};

// A started chapter and a map place of three locations in a row (the first with a triangular shape), their names
// below them and their pictures; the blocks of the game's locations 1 to 3 name them as their markers.
class ChapterMapTest : public ::testing::Test {
protected:
    // The chapter load reads no map place of its own: the map is made over a place it does read, the chapter's
    // animations place, written here with the map's layers.
    static constexpr const char* kChapterMapPath = "place/chapter1/animations.place";

    ChapterMapTest()
    {
        m_app.ReadAchievementsSetting(false);
        Content::SChapterData data;
        // The game's locations 1 to 3 ("location1", "location2" and the scene "ho1") are marked by the map's
        // locations 0 to 2, which the chapter load finds in its place.
        data.chapterLogic = [](LogicSDK::CLogicDocument& document) {
            const char* const locations[] = {"location1", "location2", "ho1"};
            for (int32_t i = 0; i < 3; ++i)
                TestSupport::SetObject(
                    TestSupport::FindBlock(document, locations[i])->m_properties, "MapPlaceObject",
                    TestSupport::PlacePath(kChapterMapPath, "locations", {("location" + std::to_string(i)).c_str()}));
        };
        Content::WriteChapterData(m_dir.Path(), data);
        m_dir.Write(std::string("data/") + kChapterMapPath, Content::Text(BuildPlace(true, true)->Bytes()));
        m_app.OpenContent(m_dir.File("data"));
        m_app.SetGameGraphics(&m_cursors);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        m_pPart->GetNavigation().StartChapter(false);
        m_nSoundsBefore = m_pPart->GetFrame().GetPlayedInterfaceSounds().size();
    }
    ~ChapterMapTest() override
    {
        m_pMap = nullptr;
        m_pPart = nullptr;
    }

    // The map place; bNames: a name per location (else one fewer), bPictures: the layer "locations_pic".
    static std::unique_ptr<TestSupport::CPlaceBuilder> BuildPlace(bool bNames, bool bPictures)
    {
        auto pPlace = std::make_unique<TestSupport::CPlaceBuilder>(nullptr, "place/chapter1/map.place");
        TestSupport::CPlaceBuilder& place = *pPlace;
        place.Layer("bg").Object("back").Sprite(1).At(0, 0).Size(1024, 768);
        place.Layer("locations");
        for (int32_t i = 0; i < 3; ++i) {
            place.Object(("location" + std::to_string(i)).c_str()).Sprite(1).At(100.0f + 200.0f * i, 100).Size(100, 80);
            if (i == 0)
                place.Mask({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
        }
        place.Layer("names");
        for (int32_t i = 0; i < (bNames ? 3 : 2); ++i)
            place.Object(("name" + std::to_string(i)).c_str()).Sprite(1).At(100.0f + 200.0f * i, 200).Size(100, 30);
        if (bPictures) {
            place.Layer("locations_pic");
            for (int32_t i = 0; i < 3; ++i)
                place.Object(("picture" + std::to_string(i)).c_str()).Sprite(1).At(100.0f + 200.0f * i, 100).Size(100, 80);
        }
        place.Layer("title").Object("title").Sprite(1).At(312, 20).Size(400, 40);
        place.Layer("tutorial").Object("arrow").Sprite(1).At(0, 0).Size(10, 10);
        place.SubScene("main", 1.0);
        place.SubScene("location2", 1.0);
        return pPlace;
    }
    // A map place of the test's own in place of the chapter's (its locations mark none of the game's).
    TestSupport::CPlaceBuilder& Place(bool bNames = true, bool bPictures = true)
    {
        m_pPlace = BuildPlace(bNames, bPictures);
        return *m_pPlace;
    }
    // The map over the test's own place, else over the chapter's as the chapter load read it.
    CRecordedMap& Map()
    {
        PlaceSDK::CPlaceFile* pPlace = m_pPlace ? m_pPlace->File() : m_pPart->GetResources().GetAnimationsPlace().Get();
        m_pMap = CRefPtr<CRecordedMap>(new CRecordedMap(&m_pPart->GetDialogHost(), pPlace));
        m_pMap->ResetHighlights();
        return *m_pMap;
    }
    // Updates of 0.05 s with the cursor at (x, y) for the time.
    void Rest(int32_t x, int32_t y, double dFor, bool bFreeze = false)
    {
        for (double d = 0.0; d + 1e-9 < dFor; d += 0.05) {
            m_dNow += 0.05;
            m_pMap->Update(x, y, bFreeze, m_dNow, 0.05);
        }
    }
    int32_t Played(const char* pName) const
    {
        const std::vector<Engine::CString>& sounds = m_pPart->GetFrame().GetPlayedInterfaceSounds();
        return static_cast<int32_t>(std::count(sounds.begin() + static_cast<std::ptrdiff_t>(m_nSoundsBefore),
                                               sounds.end(), Engine::CString(pName)));
    }
    std::vector<std::string> Drawn(const char* pPrefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_pMap->m_draws)
            if (line.rfind(pPrefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    TestSupport::CRecordingGameGraphics m_cursors;
    CRefPtr<CPartGame> m_pPart;
    size_t m_nSoundsBefore = 0;
    std::unique_ptr<TestSupport::CPlaceBuilder> m_pPlace;
    CRefPtr<CRecordedMap> m_pMap;
    double m_dNow = 0.0;
};

}  // namespace

TEST_F(ChapterMapTest, ARestingCursorLightsALocationOncePerRiseAndLeavingLetsItFall)
{
    CRecordedMap& map = Map();
    ASSERT_EQ(map.GetLocations().size(), 3u);
    EXPECT_EQ(map.GetLocations()[1]->GetGameLocation(), 2);
    Rest(350, 140, 0.1);
    EXPECT_FLOAT_EQ(map.GetHighlights()[1], 0.4f) << "step / map_location_fade_time";
    EXPECT_EQ(map.GetHovered(), 2);
    EXPECT_EQ(m_cursors.m_cursors.back(), 12);
    Rest(350, 140, 0.5);
    EXPECT_FLOAT_EQ(map.GetHighlights()[1], 1.0f);
    EXPECT_EQ(Played("location_target"), 1);
    // With freeze nothing moves.
    Rest(10, 10, 0.2, true);
    EXPECT_FLOAT_EQ(map.GetHighlights()[1], 1.0f);
    Rest(10, 10, 0.1);
    EXPECT_FLOAT_EQ(map.GetHighlights()[1], 0.6f);
    EXPECT_EQ(map.GetHovered(), -1);
    Rest(10, 10, 0.5);
    EXPECT_FLOAT_EQ(map.GetHighlights()[1], 0.0f);
    Rest(350, 140, 0.3);
    EXPECT_EQ(Played("location_target"), 2);

    // The first location is clicked only inside its triangle.
    Rest(190, 170, 0.05);
    EXPECT_EQ(map.GetHovered(), -1);
    Rest(110, 110, 0.05);
    EXPECT_EQ(map.GetHovered(), 1);
}

TEST_F(ChapterMapTest, ALocationNeitherActiveNorCompleteIsNotDrawnNorHoveredThroughItsName)
{
    CRecordedMap& map = Map();
    map.GetLocations()[2]->SetTravelState(false, 0);
    map.Render();
    EXPECT_EQ(Drawn("plate location_name ").size(), 2u);
    EXPECT_TRUE(Drawn("text The Chapel").empty());
    Rest(550, 215, 0.1);
    EXPECT_EQ(map.GetHovered(), -1);
    // The name plate of an active one takes the cursor.
    Rest(350, 225, 0.1);
    EXPECT_EQ(map.GetHovered(), 2);
}

TEST_F(ChapterMapTest, WhileTheTutorialNamesLocationTwoNoOtherLightsOrTakesAClick)
{
    CRefPtr<CQuestTutorial> pTutorial(new CQuestTutorial(&m_pPart->GetDialogHost()));
    TestSupport::LoadTutorialXml(*pTutorial, "<tutorial><part id=\"1\"><step map_location_to_click=\"2\"/></part></tutorial>");
    m_pPart->GetWindows().SetTutorial(pTutorial);
    Engine::Geometry::CMatrix23 view = m_pPart->GetSpaces().GetView();
    view.tx = 10.0f;
    m_pPart->GetSpaces().SetView(view);
    CRecordedMap& map = Map();
    Rest(350, 140, 0.3);
    EXPECT_EQ(map.GetHovered(), -1);
    EXPECT_FLOAT_EQ(map.GetHighlights()[1], 0.0f);
    map.OnClick();
    EXPECT_FALSE(map.IsClicked());
    // The hint window points at location 2's point.
    EXPECT_EQ(m_pPart->GetGuidance().GetHintAnchor().x, 510);
    EXPECT_EQ(m_pPart->GetGuidance().GetHintAnchor().y, 100);
    Rest(550, 140, 0.05);
    EXPECT_EQ(map.GetHovered(), 3);
    map.OnClick();
    EXPECT_TRUE(pTutorial->GetStep()->IsMapLocationClicked());
}

TEST_F(ChapterMapTest, AClickSoundsFadesTheMapOutAndASecondClickDoesNothing)
{
    CRecordedMap& map = Map();
    Rest(350, 140, 0.05);
    map.OnClick();
    EXPECT_TRUE(map.IsClicked());
    EXPECT_TRUE(m_pPart->GetGuidance().WasMapClicked());
    EXPECT_EQ(map.GetClickedLocation(), 2);
    EXPECT_EQ(Played("location_push"), 1);
    Rest(550, 140, 0.5);
    map.OnClick();
    EXPECT_EQ(Played("location_push"), 1);
    EXPECT_EQ(map.GetClickedLocation(), 2);
    EXPECT_FALSE(map.IsClosed());
    // "map_fade_time" is 1 s; automatic play makes it 0.1.
    Rest(550, 140, 0.6);
    EXPECT_TRUE(map.IsClosed());
    EXPECT_FLOAT_EQ(map.GetFadeTime(), 1.0f);
    m_app.SetAutoPlayActive(true);
    EXPECT_FLOAT_EQ(map.GetFadeTime(), 0.1f);
}

TEST_F(ChapterMapTest, PlatesCountsAndStampsAreDrawnAtTheirDesktopSizes)
{
    CRecordedMap& map = Map();
    map.GetLocations()[0]->SetTravelState(true, 7);
    map.GetLocations()[2]->SetTravelState(false, 0);
    // Finished half a second ago: the stamp is half way in.
    map.GetLocations()[2]->MarkComplete();
    Rest(10, 10, 0.5);
    ASSERT_NEAR(map.GetLocations()[2]->GetCompleteTime(), 0.5f, 1e-5f);
    map.Render();
    // "The Quay" is 80 wide and "The Lighthouse" 140: W = 170 about the centres 150 and 350, from c - W/2 - 115 to
    // c + W/2 + 75.
    EXPECT_EQ(Drawn("plate location_name ")[0], "plate location_name -50 212 310 242 1.00");
    EXPECT_EQ(Drawn("plate location_name ")[1], "plate location_name 150 212 510 242 1.00");
    EXPECT_EQ(Drawn("plate location_name_disabled")[0], "plate location_name_disabled 350 212 710 242 1.00");
    EXPECT_EQ(Drawn("text 07")[0], "text 07 15 212 55 252 1.00");
    EXPECT_EQ(Drawn("text 07").size(), 1u) << "no count for the complete location";
    // The stamp: scale 1 + (t - 1)^2 (2.70158 (t - 1) + 1.70158) at opacity t.
    EXPECT_EQ(Drawn("stamp"), (std::vector<std::string>{"stamp 434 228 1.0877 0.50"}));
    EXPECT_EQ(Drawn("layer").back(), "layer tutorial 1.00");
    EXPECT_TRUE(Drawn("overlay").empty());
}

TEST_F(ChapterMapTest, WithTouchInputTheMapFadesThroughABlackOverlay)
{
    m_app.SetTouch(3);
    CRecordedMap& map = Map();
    CRefPtr<CTweenGroup> pGroup(new CTweenGroup(false, 0.0));
    map.StartFadeIn(CRefPtr<Engine::CTweenNode>(pGroup.Get()));
    // Touch input delays the fade by its own length.
    pGroup->Advance(1.5, 0.5);
    map.Render();
    EXPECT_EQ(Drawn("layer bg")[0], "layer bg 1.00");
    EXPECT_EQ(Drawn("overlay"), (std::vector<std::string>{"overlay 0.50"}));
    EXPECT_TRUE(Drawn("picture").empty());
}

TEST_F(ChapterMapTest, TheSaveHoldsOneBytePerLocationAndARestoredStampShowsWhole)
{
    CRecordedMap& map = Map();
    map.GetLocations()[1]->MarkComplete();
    CMemFile file;
    {
        CArchive archive(&file, true);
        map.Serialize(archive);
    }
    EXPECT_EQ(file.GetSize(), 3u);
    file.Seek(0, 0);
    CRecordedMap& restored = Map();
    {
        CArchive archive(&file, false);
        restored.Serialize(archive);
    }
    EXPECT_TRUE(restored.GetLocations()[1]->IsComplete());
    EXPECT_FLOAT_EQ(restored.GetLocations()[1]->GetCompleteTime(), 1.0f);
    restored.GetLocations()[1]->SetTravelState(false, 0);
    restored.Render();
    EXPECT_EQ(Drawn("stamp"), (std::vector<std::string>{"stamp 234 228 1.0000 1.00"}));

    // A short save is refused by the archive.
    CMemFile shortFile;
    shortFile.Write("\1", 1);
    shortFile.Seek(0, 0);
    CArchive archive(&shortFile, false);
    EXPECT_EQ(TestSupport::ErrorOf([&] { restored.Serialize(archive); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
}

TEST_F(ChapterMapTest, APlaceThatDoesNotFitItsLocationsIsRefusedAtConstruction)
{
    Place(true, false);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Map(); }),
              "Can't find layer 'locations_pic' in place file 'place/chapter1/map.place'");
    Place(false, true);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Map(); }),
              "CChapterMap::CChapterMap(...) : FAILED : Map place 'place/chapter1/map.place' does not fit its locations");

    // Without "locations" the map has none and draws its background only.
    m_pPlace = std::make_unique<TestSupport::CPlaceBuilder>(nullptr, "place/chapter1/map.place");
    m_pPlace->Layer("bg").Object("back").Sprite(1).At(0, 0).Size(1024, 768);
    m_pPlace->Layer("title").Object("title").Sprite(1).At(312, 20).Size(400, 40);
    m_pPlace->SubScene("main", 1.0);
    CRecordedMap& empty = Map();
    EXPECT_TRUE(empty.GetLocations().empty());
    Rest(350, 140, 0.1);
    empty.Render();
    EXPECT_TRUE(Drawn("plate location").empty());
    EXPECT_EQ(Drawn("layer bg").size(), 1u);

    // A title layer without its object keeps the place's lookup message.
    m_pPlace = std::make_unique<TestSupport::CPlaceBuilder>(nullptr, "place/chapter1/map.place");
    m_pPlace->Layer("title");
    CRecordedMap& bare = Map();
    EXPECT_EQ(TestSupport::ErrorOf([&] { bare.Render(); }),
              "Can't find object 'title' in place layer 'title' in place file 'place/chapter1/map.place'");
}

TEST_F(ChapterMapTest, ANewLocationPopsInWithItsSoundAndSceneOnceItsDelayHasRun)
{
    CRecordedMap& map = Map();
    CRefPtr<CTweenGroup> pGroup(new CTweenGroup(false, 0.0));
    map.StartAppear(1, CRefPtr<Engine::CTweenNode>(pGroup.Get()), 1.0, 0.5);
    pGroup->Advance(0.4, 0.4);
    Rest(10, 10, 0.05);
    EXPECT_EQ(Played("new_location"), 0) << "still in its delay";
    pGroup->Advance(0.75, 0.35);
    Rest(10, 10, 0.1);
    EXPECT_EQ(Played("new_location"), 1);
    bool bSceneStarted = false;
    for (int32_t i = 0; i < 4; ++i)
        if (const CRefPtr<CScenePlayback> pPlayback = map.GetScenePlayer()->GetPlayback(i))
            bSceneStarted = bSceneStarted || (pPlayback->GetSubSceneName() != nullptr &&
                                              std::string(pPlayback->GetSubSceneName()) == "location2");
    EXPECT_TRUE(bSceneStarted);
    // A quarter of the way its plate shows at half strength, through the pop (1 + e with u = 0.75).
    map.Render();
    EXPECT_EQ(Drawn("plate location_name ")[1], "plate location_name 150 212 510 242 0.50");
    EXPECT_EQ(Drawn("pop"), (std::vector<std::string>{"pop 1.183"}));
    pGroup->Advance(2.0, 1.25);
    Rest(10, 10, 0.05);
    EXPECT_FALSE(map.GetLocations()[1]->IsAppearing());
    EXPECT_EQ(Played("new_location"), 1);
}
