// The game's fades whose length the content gives, each at a length of 0: every one is over within a step, as its
// owner's "has run" means the clock is past its start and its length (a tween of no length has no progress of its
// own to tell).

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr double kZeroStep = 0.02;
// The chapter load reads no map place of its own: the map is made over the chapter's animations place, written with
// the map's layers.
constexpr const char* kZeroMapPath = "place/chapter1/animations.place";

// The start opens location1; a click on the keeper shows him as a person and opens his message, which names him.
void ZeroSpeakerLogic(CLogicDocument& document)
{
    using TestSupport::Wire;
    Wire(document, TestSupport::AddBlock(document, document.m_layers[0], document.CreateInitBlock(), "start"), 0,
         TestSupport::FindBlock(document, "location1"), 0, 0x01);
    CLogicBlock* pKeeper =
        TestSupport::AddBlock(document, document.m_layers[0], document.CreateObjectBlock(), "keeper");
    const auto keeper = TestSupport::PlacePath("place/chapter1/location1.place", "bg", {"keeper"});
    TestSupport::SetObject(pKeeper->m_properties, "PlaceObject", keeper);
    TestSupport::SetInt(pKeeper->m_properties, "InitFlags", 3);
    TestSupport::SetBool(pKeeper->m_properties, "Person", true);
    CLogicBlock* pTalk = TestSupport::AddBlock(document, document.m_layers[0], document.CreateActionBlock(), "talk");
    CLogicBlock* pMessage =
        TestSupport::AddBlock(document, document.m_layers[0], document.CreateMessageBlock(), "hello");
    TestSupport::SetString(pMessage->m_properties, "MessageTextID", "HELLO");
    TestSupport::SetBool(pMessage->m_properties, "MessageBox", true);
    TestSupport::SetObject(pMessage->m_properties, "PersonPlaceObject", keeper);
    Wire(document, pTalk, 1, pKeeper, 0, 0x08);
    Wire(document, pTalk, 2, pMessage, 0);
}

// A map place of two locations in a row with their names and pictures.
std::string ZeroMapPlace()
{
    TestSupport::CPlaceBuilder place(nullptr, "place/chapter1/map.place");
    place.Layer("bg").Object("back").Sprite(1).At(0, 0).Size(1024, 768);
    for (const char* pLayer : {"locations", "names", "locations_pic"}) {
        place.Layer(pLayer);
        for (int32_t i = 0; i < 2; ++i)
            place.Object((std::string(pLayer) + std::to_string(i)).c_str())
                .Sprite(1)
                .At(100.0f + 200.0f * static_cast<float>(i), pLayer[1] == 'a' ? 200.0f : 100.0f)
                .Size(100, 80);
    }
    place.Layer("title").Object("title").Sprite(1).At(312, 20).Size(400, 40);
    place.SubScene("main", 1.0);
    return Content::Text(place.Bytes());
}

class ZeroLengthFades : public TestSupport::CChapterPlayTest {
protected:
    ZeroLengthFades()
    {
        try {
            Content::SChapterData chapter;
            chapter.locations = {"location0", "location1"};
            chapter.hiddenObjectScenes = {"ho1"};
            chapter.locationObjects["location1"] = {
                {"keeper", 300.0f, 150.0f, 100.0f, 200.0f, "spr/chapter1/items.spr", "keeper"}};
            chapter.locationSubScenes["location1"] = {{"main", 1.0}};
            chapter.itemSprites.push_back({"keeper", {Content::SImage(100, 200, 0xFFFFFFFFu)}});
            chapter.strings.emplace_back("HELLO", "Evening");
            for (const char* pName : {"person_fade_time", "map_fade_time"}) {
                chapter.omit.insert(pName);
                chapter.settings.emplace_back(pName, "0");
            }
            chapter.chapterLogic = ZeroSpeakerLogic;
            Content::WriteChapterData(m_dir.Path(), chapter);
            Content::InsertBefore(m_dir.File("data/xml/sound.xml"), "<sample id=\"cursor_over_book\"",
                                  "<sample id=\"HELLO\" file=\"chapter1/HELLO.wav\"/>");
            m_dir.Write(std::string("data/") + kZeroMapPath, ZeroMapPlace());
            m_app.OpenContent(m_dir.File("data"));
        } catch (const Engine::CException& e) {
            ADD_FAILURE() << e.GetMessage().CStr();
        }
        m_app.ReadAchievementsSetting(false);
        m_app.AddActiveProfile();
        m_app.SetLast(true);
    }
    void Frames(int32_t nCount) override
    {
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        for (int32_t i = 0; i < nCount; ++i) {
            m_fTime += kZeroStep;
            desktop.RouteInput(desktop.GetInputTransform());
            desktop.ProcessPostedMessages();
            m_app.Update(m_fTime, kZeroStep);
            desktop.Tick(m_fTime, kZeroStep);
            m_app.StepUpdate(m_fTime, kZeroStep);
            m_app.ReleaseButtons();
        }
    }
    // The map over the chapter's place, opened on the game part's clock as the game part opens it.
    CChapterMap& Map()
    {
        m_pMap = Engine::CRefPtr<CChapterMap>(
            new CChapterMap(&Part()->GetDialogHost(), Part()->GetResources().GetAnimationsPlace().Get()));
        m_pMap->ResetHighlights();
        m_pMap->StartFadeIn(Engine::CRefPtr<Engine::CTweenNode>(Part()->GetClocks().GetGameTweens()));
        return *m_pMap;
    }
    // Steps of the map with the pointer on its first location, on the game part's clock.
    void MapSteps(int32_t nCount)
    {
        for (int32_t i = 0; i < nCount; ++i) {
            Frames(1);
            m_pMap->Update(150, 140, false, Part()->GetClocks().GetGameTime(), kZeroStep);
        }
    }
    int32_t Played(const char* pName) const
    {
        const std::vector<Engine::CString>& sounds = Part()->GetFrame().GetPlayedInterfaceSounds();
        return static_cast<int32_t>(std::count(sounds.begin(), sounds.end(), Engine::CString(pName)));
    }

    Engine::CRefPtr<CChapterMap> m_pMap;
};

TEST_F(ZeroLengthFades, EveryContentTimedFadeOfNoLengthIsOverWithinAStep)
{
    m_app.StartGamePart(false);
    ASSERT_NE(Part(), nullptr);
    Frames(20);
    struct SRow {
        const char* pName;
        std::function<bool()> ended;
    };
    const SRow rows[] = {
        {"\"person_fade_time\": the speaker's picture",
         [&] {
             PressAt(Centre("keeper"), 1);
             return Object("keeper")->GetPersonAlpha() == 1.0f;
         }},
        {"\"person_fade_time\": the darkening behind the speaker",
         [&] { return Part()->GetFrame().GetCharacterDim() == 1.0f; }},
        {"\"map_fade_time\": the map's fade in, then its fade out after a click",
         [&] {
             CChapterMap& map = Map();
             MapSteps(1);
             map.OnClick();
             MapSteps(2);
             return map.IsClicked() && map.IsClosed();
         }},
        {"a location's pop-in on the map",
         [&] {
             CChapterMap& map = Map();
             map.StartAppear(1, Engine::CRefPtr<Engine::CTweenNode>(Part()->GetClocks().GetGameTweens()), 0.0, 0.0);
             MapSteps(2);
             return !map.GetLocations()[1]->IsAppearing() && Played("new_location") == 1;
         }},
    };
    for (const SRow& row : rows)
        EXPECT_TRUE(row.ended()) << row.pName;
}

}  // namespace
