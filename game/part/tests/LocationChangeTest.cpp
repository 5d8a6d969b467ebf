#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/core/Exception.h"
#include "engine/app/QuestProfile.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/logic/QuestHintList.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestObject.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/sound/SoundManager.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceSprFileList.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGameGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

CPartGame::SLocationChange Opt(bool bInstant, bool bZoom = false, bool bHudOverlay = false, bool bBlackOverlay = false)
{
    CPartGame::SLocationChange options;
    options.bInstant = bInstant;
    options.bZoom = bZoom;
    options.bHudOverlay = bHudOverlay;
    options.bBlackOverlay = bBlackOverlay;
    return options;
}

// The effect of the chapter's bank a connector plays.
void SetSound(LogicSDK::CLogicConnector* pConnector, const char* pName)
{
    TestSupport::SetSample(pConnector->m_properties, "PlaySoundFX", "chapter1", pName);
}

// A game part over the chapter content's settings and banks (no chapter loaded), with locations made from built
// places named after the content's locations, their blocks in one logic document.
class LocationChange : public ::testing::Test {
protected:
    LocationChange()
    {
        Content::SChapterData data;
        data.locations = {"location0", "location1", "location2", "window1", "window2"};
        data.hiddenObjectScenes = {"ho1"};
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->GetResources().SetChapterBank(m_bank.Open("chapter1"));
        m_pLayer = TestSupport::AddLayer(m_document);
    }
    ~LocationChange() override { m_pPart->GetChapter().ClearLocationsAndObjects(); }

    // A location over the place given, or over a place of its own with the workspace and the main scene.
    CQuestLocationController& Location(const char* pName, bool bHiddenObjectScene = false,
                                       PlaceSDK::CPlaceFile* pPlace = nullptr)
    {
        if (pPlace == nullptr) {
            m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>());
            m_places.back()->Layer("bg").Object("workspace").Sprite(1).At(0, 0).Size(1024, 768);
            m_places.back()->SubScene("main", 1.0);
            pPlace = m_places.back()->File();
        }
        m_locations.push_back(std::make_unique<CQuestLocationController>(m_pPart.Get(), pPlace, bHiddenObjectScene));
        CQuestLocationController& location = *m_locations.back();
        location.SetName(pName);
        location.SetBlock(TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), pName));
        // Enabled at the start, as the chapter content writes every location block.
        TestSupport::SetInt(Properties(location), "LocationInitFlags", 1);
        m_pPart->GetChapter().AddLocation(&location);
        return location;
    }
    // A window location over the parent whose logic has its exit button.
    // The player stands in a window of "location1", whose back button is the game part's.
    CQuestExitButtonObject* EnterWindowWithBackButton()
    {
        CQuestLocationController& location1 = Location("location1");
        CQuestLocationController& window = Window("window1", location1);
        Enter(location1, Opt(true));
        Enter(window, Opt(true));
        return static_cast<CQuestExitButtonObject*>(m_pPart->GetTransition().GetBackButton());
    }

    CQuestLocationController& Window(const char* pName, CQuestLocationController& parent)
    {
        CQuestLocationController& window = Location(pName);
        parent.AddWindowLocation(&window);
        m_places.back()->Object("back").Sprite(1);
        LogicSDK::CLogicBlock* pAction =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "back");
        LogicSDK::CLogicBlock* pObject =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "button");
        TestSupport::Connect(m_document, pAction, 0, 0, parent.GetBlock(), 0, 0);
        TestSupport::Connect(m_document, pAction, 1, 0, pObject, 0, 0);
        auto* pButton = m_pPart->GetControllerTable().Create<CQuestExitButtonObject>(m_pPart.Get());
        pButton->BindPlaceObject(m_places.back()->File()->FindObject(*m_places.back()->Layer(), "back"));
        m_pPart->GetControllerTable().Register(pObject, pButton);
        m_pPart->GetChapter().AddQuestObject(pButton);
        m_pPart->GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
        return window;
    }
    // The player's left button comes up; the game part's step that reads the release ends the objects' clicks.
    void ReleaseLeftButton()
    {
        m_app.SetLast(true);
        m_app.SetButton(0, false, true);
        m_fNow += 0.02;
        m_pPart->StepUpdate(m_fNow, 0.02);
        m_app.ReleaseButtons();
    }
    PlaceSDK::CPlaceCustomProperties& Properties(CQuestLocationController& location)
    {
        return location.GetBlock()->m_properties;
    }
    void Enter(CQuestLocationController& location, const CPartGame::SLocationChange& options = Opt(false))
    {
        m_pPart->GetLocationHost().ChangeLocation(&location, options);
    }
    // The (delay, length, from, to) of each transition tween.
    std::vector<std::vector<double>> Tweens() const
    {
        std::vector<std::vector<double>> tweens;
        const CPartTransition& transition = m_pPart->GetTransition();
        for (const auto& pTween : transition.GetTweens())
            tweens.push_back({pTween->m_dStartTime - transition.GetClock()->m_dStartTime, pTween->m_dDuration,
                              pTween->m_fFrom, pTween->m_fTo});
        return tweens;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    // The chapter's bank with the cutscenes' sound, its calls recorded.
    TestSupport::CScriptedMusicBank m_bank{{{"chapter1", {"whoosh", "ho_wrong_click"}, {"wind"}}}};
    CRefPtr<CPartGame> m_pPart;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CQuestLocationController>> m_locations;
    double m_fNow = 0.0;
};

// A chapter loaded from its content: cutscene locations marked by their blocks' "Cutscene", the connectors out of
// them carrying the chain's sound and delay and activating "location0", a window opening over "location1" by its
// "BgPlaceFile" with its back button, and the chain's sounds WAV files of the chapter's bank, decoded by the sound
// driver the application starts.
class LoadedChange : public ::testing::Test {
protected:
    // (location, sound, delay) of each cutscene; a delay below 0 is left out, and so is the connector when the sound
    // is too.
    struct SCutscene {
        const char* pLocation;
        const char* pSound;
        float fDelay;
    };
    LoadedChange() { EXPECT_TRUE(CSoundManager::GetInstance().CreateDriver(nullptr)); }
    ~LoadedChange() override
    {
        m_pPart = nullptr;
        m_app.SetGameGraphics(nullptr);
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetGroupVolume(0, 1.0f);
        sound.Shutdown();
    }
    CPartGame& Load(bool bLowMemory = false)
    {
        static const SCutscene kCutscenes[] = {
            {"location2", "whoosh", 2.0f}, {"location3", nullptr, 3.0f}, {"location4", "blip", 2.0f},
            {"location5", nullptr, 1.0f},  {"location6", "silent", 0.0f}, {"location7", "nothing", 1.0f},
            {"location8", nullptr, -1.0f}, {"location9", "ignored", -1.0f},
        };
        Content::SChapterData data;
        data.locations = {"location0", "location1", "location2", "location3", "location4", "location5",
                          "location6", "location7", "location8", "location9", "window1"};
        data.hiddenObjectScenes = {"ho1"};
        for (const std::string& name : data.locations)
            data.locationSubScenes[name] = {{"main", 1.0}};
        // The window's frame on its place ("rect") and its back button.
        data.locationObjects["window1"] = {{"rect", 200.0f, 100.0f, 600.0f, 400.0f, "", ""},
                                           {"back", 900.0f, 20.0f, 80.0f, 40.0f, "", ""}};
        data.chapterLogic = [](LogicSDK::CLogicDocument& document) {
            LogicSDK::CLogicLayer* pLayer = document.m_layers[0];
            LogicSDK::CLogicBlock* pLocation0 = TestSupport::FindBlock(document, "location0");
            for (const SCutscene& cut : kCutscenes) {
                LogicSDK::CLogicBlock* pBlock = TestSupport::FindBlock(document, cut.pLocation);
                TestSupport::SetBool(pBlock->m_properties, "Cutscene", true);
                if (cut.pSound == nullptr && cut.fDelay < 0.0f)
                    continue;
                LogicSDK::CLogicConnector* pOut = TestSupport::Wire(document, pBlock, 1, pLocation0, 0, 0x01);
                if (cut.pSound != nullptr)
                    SetSound(pOut, cut.pSound);
                if (cut.fDelay >= 0.0f)
                    TestSupport::SetFloat(pOut->m_properties, "Delay", cut.fDelay);
            }
            LogicSDK::CLogicBlock* pWindow = TestSupport::FindBlock(document, "window1");
            TestSupport::SetPlaceFile(pWindow->m_properties, "BgPlaceFile", "place/chapter1/location1.place");
            // The window's back button: an action leading to the location it opens over and to the button.
            LogicSDK::CLogicBlock* pBack =
                TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), "window1_back");
            TestSupport::SetObject(pBack->m_properties, "PlaceObject",
                                   TestSupport::PlacePath("place/chapter1/window1.place", "bg", {"back"}));
            TestSupport::SetInt(pBack->m_properties, "InitFlags", 3);
            TestSupport::SetString(pBack->m_properties, "Class", "CQuestExitButtonObject");
            LogicSDK::CLogicBlock* pLeave =
                TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "leave_window1");
            TestSupport::Wire(document, pLeave, 0, TestSupport::FindBlock(document, "location1"), 0, 0x01);
            TestSupport::Connect(document, pLeave, 1, 0, pBack, 0, 0);
        };
        Content::WriteChapterData(m_dir.Path(), data);
        // Six seconds, one second and nothing at 22050 Hz.
        std::string samples;
        for (const auto& [pId, nFrames] : {std::pair<const char*, size_t>{"whoosh", 6 * 22050},
                                           std::pair<const char*, size_t>{"blip", 22050},
                                           std::pair<const char*, size_t>{"silent", 0}}) {
            m_dir.Write(std::string("data/ogg/chapter1/") + pId + ".wav",
                        Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(nFrames * 2, '\0'))).Str());
            samples += std::string("<sample id=\"") + pId + "\" file=\"chapter1/" + pId + ".wav\"/>";
        }
        Content::InsertBefore(m_dir.File("data/xml/sound.xml"), "<sample id=\"coin_put\"", samples);
        m_app.m_bLowMemory = bLowMemory;
        if (bLowMemory)
            m_app.SetGameGraphics(&m_graphics);
        m_app.OpenContent(m_dir.File("data"));
        m_app.SetLast(true);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        // The loading job that follows the chapter's load, as the chapter's intro runs it: the sound files are read
        // and decoded.
        m_app.RunLoadingJob(false, false, -1, 0.0);
        return *m_pPart;
    }
    CQuestLocationController& Location(const char* pName) const
    {
        for (CQuestLocationController* pLocation : m_pPart->GetChapter().GetLocations())
            if (pLocation->GetName().Equals(pName))
                return *pLocation;
        ADD_FAILURE() << pName;
        return *m_pPart->GetChapter().GetLocations()[0];
    }
    // The connector out of a cutscene location, as the chapter load read it.
    LogicSDK::CLogicConnector* Out(const char* pLocation) const
    {
        LogicSDK::CLogicBlock* pBlock = Location(pLocation).GetBlock()->GetMaster();
        return LogicSDK::CLogicBlock::GetOutputConnector(pBlock->GetList(1), 0);
    }
    // The connector has fired.
    bool Fired(const char* pLocation) const { return (Out(pLocation)->m_nFlags & 0x02) != 0; }
    void Enter(const char* pName, const CPartGame::SLocationChange& options)
    {
        m_pPart->GetLocationHost().ChangeLocation(&Location(pName), options);
    }
    // The game part's own updates.
    void Steps(int32_t nCount)
    {
        for (int32_t i = 0; i < nCount; ++i) {
            m_fNow += 0.02;
            m_pPart->StepUpdate(m_fNow, 0.02);
        }
    }
    // The game part's updates until the change's transition is over (false when it still runs after ten seconds).
    bool RunOut()
    {
        for (int32_t i = 0; i < 500 && m_pPart->GetTransition().GetClock() != nullptr; ++i)
            Steps(1);
        return m_pPart->GetTransition().GetClock() == nullptr;
    }
    // The (delay, length, from, to) of each transition tween.
    std::vector<std::vector<double>> Tweens() const
    {
        std::vector<std::vector<double>> tweens;
        const CPartTransition& transition = m_pPart->GetTransition();
        for (const auto& pTween : transition.GetTweens())
            tweens.push_back({pTween->m_dStartTime - transition.GetClock()->m_dStartTime, pTween->m_dDuration,
                              pTween->m_fFrom, pTween->m_fTo});
        return tweens;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    TestSupport::CNullGameGraphics m_graphics;
    CRefPtr<CPartGame> m_pPart;
    double m_fNow = 0.0;
};

// A chain's first location defers its entry actions to the end of the transition; then they fire by themselves
// (after their delay), not held back like connectors that wait for the hidden-object result.
TEST_F(LoadedChange, ADeferredEntryFiresByItselfOnceTheTransitionEnds)
{
    Load(true);
    Enter("location1", Opt(true));
    Steps(5);
    Enter("location2", Opt(false));
    ASSERT_TRUE(m_pPart->GetTransition().HasDeferredEntry());
    ASSERT_TRUE(m_pPart->IsTransitionRunning());
    EXPECT_FALSE(Fired("location2")) << "held back while the transition runs";
    // The transition runs out, then the connector's delay of two seconds.
    Steps(200);
    EXPECT_FALSE(m_pPart->IsTransitionRunning());
    EXPECT_FALSE(m_pPart->GetTransition().HasDeferredEntry());
    EXPECT_TRUE(Fired("location2")) << "the entry connector fired after its delay";
}

// Entered with nothing to fade from (a restore or the chapter's start), a chain's first location gets a transition
// of no length: the next update ends it and the chain's entry actions run.
TEST_F(LoadedChange, AChainEnteredWithNothingToFadeFromRunsItsEntryOnTheNextUpdate)
{
    Load(true);
    Enter("location6", Opt(true));
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &Location("location6"));
    EXPECT_TRUE(m_pPart->IsTransitionRunning()) << "the chain fade";
    EXPECT_FALSE(Fired("location6"));
    Steps(1);
    EXPECT_FALSE(m_pPart->IsTransitionRunning());
    EXPECT_FALSE(m_pPart->GetTransition().HasDeferredEntry());
    EXPECT_TRUE(Fired("location6")) << "the entry connector fired";
}

// A restore straight into a window: the location it opens over starts its scenes, so that it plays behind it.
TEST_F(LoadedChange, ARestoreIntoAWindowStartsTheScenesOfTheLocationItOpensOver)
{
    Load();
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& window = Location("window1");
    ASSERT_TRUE(window.IsWindowLocation()) << "the chapter load links the window to the place it opens over";
    ASSERT_FALSE(location1.IsMainSceneStarted());
    Enter("window1", Opt(true));
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &window);
    EXPECT_TRUE(location1.IsMainSceneStarted());
}

// The sound of a cutscene chain can be heard while sound is on and its effect has a length; what is left of it
// shrinks by the delays of the chain's steps; a name the chapter's bank lacks is the bank's error.
TEST_F(LoadedChange, ACutsceneChainsSoundIsPlayableWhileItLastsAndTellsWhatIsLeft)
{
    Load();
    Enter("location1", Opt(true));
    EXPECT_FALSE(m_pPart->IsTransitionSoundPlayable()) << "no chain, no sound";
    EXPECT_EQ(m_pPart->GetTransitionSoundRemainingTime(), 0.0);
    Enter("location2", Opt(true));
    EXPECT_TRUE(m_pPart->IsTransitionSoundPlayable());
    EXPECT_DOUBLE_EQ(m_pPart->GetTransitionSoundRemainingTime(), 6.0);
    Enter("location3", Opt(true));
    EXPECT_DOUBLE_EQ(m_pPart->GetTransitionSoundRemainingTime(), 4.0);

    CSoundManager& sound = m_pPart->GetResources().GetChapterBank()->GetPart()->m_pOwner->GetManager();
    const float fVolume = sound.GetGroupVolume(0);
    sound.SetGroupVolume(0, 0.0f);
    EXPECT_FALSE(m_pPart->IsTransitionSoundPlayable()) << "the effects are turned down";
    sound.SetGroupVolume(0, fVolume);
    EXPECT_TRUE(m_pPart->IsTransitionSoundPlayable());

    Enter("location1", Opt(true));
    EXPECT_FALSE(m_pPart->IsTransitionSoundPlayable()) << "the chain ended";

    Enter("location6", Opt(true));
    EXPECT_FALSE(m_pPart->IsTransitionSoundPlayable()) << "an effect of no length";
    Enter("location1", Opt(true));

    // A one-second effect under a first step of two seconds.
    Enter("location4", Opt(true));
    EXPECT_DOUBLE_EQ(m_pPart->GetTransitionSoundRemainingTime(), 1.0);
    Enter("location5", Opt(true));
    EXPECT_DOUBLE_EQ(m_pPart->GetTransitionSoundRemainingTime(), 0.0) << "never below 0";
    Enter("location1", Opt(true));

    // The chain's entry plays the effect the bank lacks; the name stays the chain's.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Enter("location7", Opt(true)); }), "Sound FX not found : nothing");
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pPart->IsTransitionSoundPlayable(); }), "Can't find FX by id = 'nothing'");
}

// A chain's first location needs the sound and the delay on the connectors out of it, a later one the delay; the
// delays add up, and a plain location ends the chain and its sound.
TEST_F(LoadedChange, CutsceneLocationsNeedTheirSoundAndDelayAndAccumulateTheDelays)
{
    Load();
    Enter("location1", Opt(true));
    const std::string error = TestSupport::ErrorOf([&] { Enter("location8", Opt(true)); });
    EXPECT_EQ(error, "Cutscene : PlaySampleFX или Delay не найдены на коннекторах выходящих из локации катсцены.");

    Enter("location1", Opt(true));
    Enter("location2", Opt(true));
    EXPECT_EQ(std::string(m_pPart->GetTransition().GetChainSound().CStr()), "whoosh");
    EXPECT_DOUBLE_EQ(m_pPart->GetTransition().GetChainSoundDelay(), 2.0);
    Enter("location3", Opt(true));
    EXPECT_DOUBLE_EQ(m_pPart->GetTransition().GetChainSoundElapsed(), 2.0);
    EXPECT_DOUBLE_EQ(m_pPart->GetTransition().GetChainSoundDelay(), 3.0);
    m_app.SetAutoPlayActive(true);
    const std::string later = TestSupport::ErrorOf([&] { Enter("location9", Opt(true)); });
    EXPECT_EQ(later, "Cutscene : Delay не найден на коннекторах выходящих из локации катсцены.");
    m_app.SetAutoPlayActive(false);

    // A plain location ends the chain and its sound.
    Enter("location1", Opt(true));
    EXPECT_TRUE(m_pPart->GetTransition().GetChainSound().IsEmpty());
    EXPECT_DOUBLE_EQ(m_pPart->GetTransition().GetChainSoundDelay(), 0.0);
    EXPECT_FALSE(m_pPart->GetTransition().IsInCutsceneChain());
}

TEST_F(LoadedChange, AutomaticPlayMakesEveryCutsceneDelayOneSecond)
{
    Load();
    m_app.SetAutoPlayActive(true);
    Enter("location1", Opt(true));
    Enter("location2", Opt(true));
    Enter("location3", Opt(true));
    m_app.SetAutoPlayActive(false);
    EXPECT_DOUBLE_EQ(m_pPart->GetTransition().GetChainSoundElapsed(), 1.0);
    EXPECT_DOUBLE_EQ(m_pPart->GetTransition().GetChainSoundDelay(), 1.0);
}

// Each change takes its tweens' times from the settings and the options; the game's own updates run it out before
// the next one.
TEST_F(LoadedChange, TransitionsTakeTheirTimesFromTheSettingsAndTheOptions)
{
    struct SCase {
        const char* pName;
        bool bWindow;
        CPartGame::SLocationChange options;
        bool bAutoPlay;
        std::vector<std::vector<double>> tweens;
    };
    const double Tf = 0.5, Tw = 0.4, Tz = 0.8, Twz = 0.6;
    const SCase cases[] = {
        {"plain change", false, Opt(false), false, {{0, Tf, 0, 1}, {0, Tf, 1, 0}}},
        {"window change without zoom", true, Opt(false), false, {{0, Tw, 0, 1}, {0, Tw, 1, 0}, {0, Twz, 0, 1}, {0, Twz, 1, 0}}},
        {"zoom change", false, Opt(false, true), false, {{0, Tz, 0, 1}, {Tz - Tf, Tf, 1, 0}}},
        {"zoom change in automatic play", false, Opt(false, true), true, {{0, 0.1, 0, 1}, {0.1 - Tf, Tf, 1, 0}}},
        {"HUD overlay alone on an instant change", false, Opt(true, false, true), false,
         {{0, 0, 0, 1}, {0, 0, 1, 0}}},
        {"HUD overlay with the black overlay", false, Opt(true, false, true, true),
         false, {{0, Tf, 0, 1}, {0, Tf, 1, 0}}},
    };
    Load();
    // The first update makes the clocks the transitions run on.
    Steps(1);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        Enter("location1", Opt(true));
        m_app.SetAutoPlayActive(c.bAutoPlay);
        Enter(c.bWindow ? "window1" : "location0", c.options);
        m_app.SetAutoPlayActive(false);
        const std::vector<std::vector<double>> tweens = Tweens();
        ASSERT_EQ(tweens.size(), c.tweens.size());
        for (size_t i = 0; i < tweens.size(); ++i)
            for (size_t j = 0; j < 4; ++j)
                EXPECT_NEAR(tweens[i][j], c.tweens[i][j], 1e-6) << i << "," << j;
        EXPECT_EQ(m_pPart->GetTransition().GetSource(), &Location("location1"));
        ASSERT_TRUE(RunOut());
        EXPECT_EQ(m_pPart->GetTransition().GetSource(), nullptr);
    }
}

// A move asked with fades: the location left fades to black, and the one entered fades in after the transition.
TEST_F(LoadedChange, AMoveAskedWithFadesFadesToBlackAndInAfterwards)
{
    Load();
    Steps(1);
    struct SCase {
        bool bFadeOut;
        bool bFadeIn;
    };
    for (const SCase c : {SCase{false, false}, SCase{true, false}, SCase{false, true}, SCase{true, true}}) {
        SCOPED_TRACE(std::to_string(c.bFadeOut) + std::to_string(c.bFadeIn));
        Enter("location1", Opt(true));
        CPartGame::SLocationChange options = Opt(false);
        options.bFadeOut = c.bFadeOut;
        options.bFadeIn = c.bFadeIn;
        Enter("location0", options);
        EXPECT_EQ(m_pPart->GetTransition().IsBlackOverlay(), c.bFadeOut);
        EXPECT_EQ(m_pPart->GetTransition().HasEndFade(), c.bFadeIn);
        EXPECT_EQ(m_pPart->GetTransition().GetTweenCount(), 2u);
        ASSERT_TRUE(RunOut());
        EXPECT_FALSE(m_pPart->GetTransition().IsBlackOverlay());
        EXPECT_FALSE(m_pPart->GetTransition().HasEndFade());
    }
}

// Entering the window shows the exit button its logic names, and leaving it for a location without one passes the
// button on as the one shown before.
TEST_F(LoadedChange, TheBackButtonPairTellsWhetherTheLocationLeftAndTheCurrentOneShowIt)
{
    Load();
    Enter("location1", Opt(true));
    Enter("window1", Opt(true));
    const CPartTransition& transition = m_pPart->GetTransition();
    ASSERT_NE(transition.GetBackButton(), nullptr);
    EXPECT_EQ(transition.GetBackButton(), m_pPart->FindControllerByBlock(TestSupport::FindBlock(
                                              *m_pPart->GetChapter().GetChapterDocument(), "window1_back")));
    EXPECT_FALSE(transition.WasBackButtonShown());
    EXPECT_TRUE(transition.IsBackButtonShown());
    Enter("location1", Opt(true));
    EXPECT_TRUE(transition.WasBackButtonShown());
    EXPECT_FALSE(transition.IsBackButtonShown());
    EXPECT_EQ(transition.GetBackButton(), nullptr);
}

// The HUD's back button follows the window's: it fades in with the window that brings its button, out with the window
// left for a location without one, and a change between two locations without one leaves it as it is.
TEST_F(LoadedChange, TheHudBackButtonFadesWithTheWindowThatBringsOrTakesItsButton)
{
    Load();
    ASSERT_TRUE(m_pPart->GetHud().GetHudDialog());
    Engine::Controls::CBaseControl& back = *m_pPart->GetHud().GetHudDialog()->FindChild(1007);
    Enter("location1", Opt(true));
    Enter("window1", Opt(true));
    ASSERT_NE(m_pPart->GetTransition().GetBackButton(), nullptr);
    // The transition's value runs from 1 to 0.
    m_pPart->GetRenderer().FadeBackButton(0.25f);
    EXPECT_FLOAT_EQ(back.m_Color.a, 0.75f) << "the window brings its button";
    Enter("location1", Opt(true));
    m_pPart->GetRenderer().FadeBackButton(0.25f);
    EXPECT_FLOAT_EQ(back.m_Color.a, 0.25f) << "the window left takes its button along";
    back.m_Color.a = 1.0f;
    Enter("location0", Opt(true));
    m_pPart->GetRenderer().FadeBackButton(0.25f);
    EXPECT_FLOAT_EQ(back.m_Color.a, 1.0f) << "no button before and none now";
}

TEST_F(LocationChange, AnInstantChangeMakesNoTweensAndTheCurrentTargetOnlySetsEntered)
{
    CQuestLocationController& location1 = Location("location1");
    Enter(location1, Opt(true));
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &location1);
    EXPECT_TRUE(!m_pPart->IsTransitionRunning());
    EXPECT_TRUE(m_pPart->GetTransition().WasEntered());
    ASSERT_TRUE(m_pPart->GetResources().GetLocationBank());

        Enter(location1);
    EXPECT_TRUE(m_pPart->GetTransition().WasEntered());
    EXPECT_TRUE(!m_pPart->IsTransitionRunning());
    EXPECT_EQ(m_pPart->GetTransition().GetPrevious(), nullptr);
}

TEST_F(LocationChange, TheFirstCrystalsTipKeepsTheTargetsPanelUpAndOtherwiseBothPanelsClose)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    // The player's saved profile holds one crystal.
    TestSupport::SSavedProfile saved;
    saved.nCoins = 1;
    TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    Enter(location1, Opt(true));
    for (CQuestLocationController* pLocation : {&location1, &location2}) {
        pLocation->SetPanelVisibility(0.5f);
        pLocation->SetCoinPanelTimer(2.0f);
    }
    Enter(location2, Opt(true));
    EXPECT_EQ(location1.GetPanelVisibility(), 0.0f);
    EXPECT_EQ(location1.GetCoinPanelTimer(), 0.0f);
    EXPECT_EQ(location2.GetPanelVisibility(), 0.0f);
    EXPECT_EQ(location2.GetCoinPanelTimer(), 0.0f);

    // One crystal and its tip open: the panel of the location entered shows at once.
    m_pPart->GetDialogs().SetHintBalloon(CRefPtr<CPuzzleDlg>(new CPuzzleDlg()));
    location2.SetCoinPanelTimer(2.0f);
    Enter(location1, Opt(true));
    EXPECT_EQ(location1.GetPanelVisibility(), 1.0f);
    EXPECT_EQ(location2.GetCoinPanelTimer(), 2.0f);
    m_pPart->GetDialogs().SetHintBalloon(nullptr);
}

// The sprite files of each place's holder, as the test gives them; the files given up and wanted again recorded.
class CResidencyGraphics : public TestSupport::CNullGameGraphics {
public:
    std::vector<Engine::Graphics::CSprFile*> GetHolderFiles(const Engine::Graphics::CSprFileHolder& holder) override
    {
        const auto it = m_files.find(&holder);
        return it == m_files.end() ? std::vector<Engine::Graphics::CSprFile*>() : it->second;
    }
    void MarkFileEntries(Engine::Graphics::CSprFile& file) override { m_marked.push_back(&file); }
    void ReleaseFileEntries(Engine::Graphics::CSprFile& file) override { m_released.push_back(&file); }
    std::map<const Engine::Graphics::CSprFileHolder*, std::vector<Engine::Graphics::CSprFile*>> m_files;
    std::vector<const Engine::Graphics::CSprFile*> m_marked;
    std::vector<const Engine::Graphics::CSprFile*> m_released;
};

class LowMemoryChange : public LocationChange {
protected:
    LowMemoryChange()
    {
        m_app.m_bLowMemory = true;
        m_app.SetGameGraphics(&m_graphics);
        for (const char* pName : {"shared", "hall", "attic", "kept"})
            m_files.emplace_back(new Engine::Graphics::CSprFile(pName, nullptr));
        m_pPart->GetResources().AddLowMemoryKept(m_files[3]);
    }
    ~LowMemoryChange() override { m_app.SetGameGraphics(nullptr); }
    // A location whose place, read through the game part's place files, holds the files at these indices.
    CQuestLocationController& LocationWithFiles(const char* pName, std::initializer_list<int> files)
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("bg").Object("workspace").Sprite(1).At(0, 0).Size(1024, 768);
        const std::string path = std::string("place/lm_") + pName + ".place";
        m_dir.Write("data/" + path, Content::Text(place.Bytes()));
        CQuestLocationController& location =
            Location(pName, false, m_pPart->GetResources().GetPlaceFiles()->LoadPlaceFile(path.c_str(), false).Get());
        auto& list = dynamic_cast<PlaceSDK::CPlaceSprFileList&>(location.GetPlace()->GetSpriteFiles());
        for (const int nFile : files)
            m_graphics.m_files[&list.GetHolder()].push_back(m_files[static_cast<size_t>(nFile)].Get());
        return location;
    }
    const Engine::Graphics::CSprFile* File(int nIndex) const { return m_files[static_cast<size_t>(nIndex)].Get(); }

    CResidencyGraphics m_graphics;
    std::vector<CRefPtr<Engine::Graphics::CSprFile>> m_files;
};

TEST_F(LowMemoryChange, TheFilesOfALocationLeftGoWhenItsTransitionEndsOrAtOnceWithoutOneExceptKeptAndSharedOnes)
{
    CQuestLocationController& hall = LocationWithFiles("location1", {0, 1, 3});
    CQuestLocationController& attic = LocationWithFiles("location2", {0, 2});
    Enter(hall, Opt(true));
    Enter(attic, Opt(false));
    EXPECT_TRUE(m_graphics.m_released.empty()) << "they wait for the transition";
    EXPECT_EQ(m_pPart->GetTransition().GetQueuedReleaseCount(), 2u);
    m_pPart->GetTransition().ForceFinish();
    m_pPart->GetNavigation().FinishLocationChange(false, 0.0, 0.0);
    EXPECT_EQ(m_graphics.m_released, std::vector<const Engine::Graphics::CSprFile*>{File(1)})
        << "the hall's own file goes; the shared one and the one kept for the chapter stay";
    EXPECT_TRUE(!m_pPart->GetTransition().HasQueuedReleases());

    m_graphics.m_released.clear();
    Enter(hall, Opt(true));
    EXPECT_EQ(m_graphics.m_released, std::vector<const Engine::Graphics::CSprFile*>{File(2)});
}

TEST_F(LowMemoryChange, ACutsceneChainKeepsItsFilesWantedAndTheyGoWhenTheChainEnds)
{
    CQuestLocationController& hall = LocationWithFiles("location1", {0});
    CQuestLocationController& scene = LocationWithFiles("location2", {1});
    CQuestLocationController& after = LocationWithFiles("location0", {2});
    TestSupport::SetBool(Properties(scene), "Cutscene", true);
    m_pPart->GetLoader().ReadLocationSettings(scene);
    LogicSDK::CLogicConnector* pOut = TestSupport::Connect(m_document, scene.GetBlock(), 1, 0, after.GetBlock(), 0, 0);
    SetSound(pOut, "whoosh");
    TestSupport::SetFloat(pOut->m_properties, "Delay", 1.0f);
    Enter(hall, Opt(true));
    Enter(scene, Opt(false));
    EXPECT_EQ(m_graphics.m_marked, std::vector<const Engine::Graphics::CSprFile*>{File(1)});
    m_pPart->GetTransition().ForceFinish();
    m_pPart->GetNavigation().FinishLocationChange(false, 0.0, 0.0);
    m_graphics.m_released.clear();
    Enter(after, Opt(true));
    EXPECT_NE(std::find(m_graphics.m_released.begin(), m_graphics.m_released.end(), File(1)),
              m_graphics.m_released.end())
        << "the chain's file goes once a location outside the chain is entered";
}

TEST_F(LocationChange, ACallDuringATransitionIsIgnoredAndLeavingAClassicSceneUsesTheInventoryFade)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    CQuestLocationController& ho = Location("ho1", true);
    CQuestObject item(m_pPart.Get(), nullptr, nullptr);
    ho.SetItemsToFind({&item});
    TestSupport::SetFloat(Properties(location1), "ForceCrossFadeTime", 2.0f);
    m_pPart->GetLoader().ReadLocationSettings(location1);
    ASSERT_FLOAT_EQ(location1.GetForceCrossFadeTime(), 2.0f);
    Enter(ho, Opt(true));
    // Over the target's own fade time.
    Enter(location1);
    ASSERT_EQ(Tweens().size(), 2u);
    EXPECT_NEAR(Tweens()[0][1], 0.3, 1e-6);
    Enter(location2);
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &location1);
    EXPECT_TRUE(m_pPart->GetTransition().WasEntered());
}

TEST_F(LocationChange, TheChangeSoundsFollowTheKindsOfBothLocations)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    CQuestLocationController& ho = Location("ho1", true);
    CQuestLocationController& window1 = Window("window1", location1);
    CQuestLocationController& window2 = Window("window2", location1);
    struct SStep {
        CQuestLocationController* pTarget;
        std::vector<std::string> sounds;
    };
    const SStep steps[] = {
        {&location1, {}},
        {&location2, {"move_to_location"}},
        {&ho, {"zoom"}},
        {&location1, {"zoom"}},
        {&window1, {"window_zoom"}},
        {&window2, {"window_zoom_out"}},
        {&location1, {"window_zoom_out"}},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.pTarget->GetName().CStr());
        const size_t nBefore = m_pPart->GetFrame().GetPlayedInterfaceSounds().size();
        Enter(*step.pTarget, Opt(true));
        std::vector<std::string> sounds;
        const std::vector<Engine::CString>& played = m_pPart->GetFrame().GetPlayedInterfaceSounds();
        for (size_t i = nBefore; i < played.size(); ++i)
            sounds.push_back(played[i].CStr());
        EXPECT_EQ(sounds, step.sounds);
    }
}

TEST_F(LocationChange, AutomaticPlayStopsAtWindowsWhenAskedAndAtPuzzlesItCannotPlayThrough)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    CQuestLocationController& window = Window("window1", location1);
    LogicSDK::CLogicBlock* pPuzzleBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), "puzzle");
    std::vector<std::string> calls;
    CRefPtr<TestSupport::CRecordingLogicObject> pPuzzle(new TestSupport::CRecordingLogicObject(pPuzzleBlock, calls));
    struct SCase {
        const char* pName;
        bool bWindow, bStopAtWindows, bThroughPuzzles, bPuzzle, bUsesPanel, bShowsPanel;
        bool bAutoPlayAfter;
        // The change's sound plays.
        bool bSound;
    };
    for (const SCase& c : {
             SCase{"window, stop asked", true, true, false, false, false, false, false, true},
             SCase{"window, not asked", true, false, false, false, false, false, true, true},
             SCase{"location, stop at windows", false, true, false, false, false, false, true, true},
             SCase{"through a panel puzzle", false, false, true, true, true, false, true, false},
             SCase{"through a puzzle showing the panel", false, false, true, true, true, true, false, true},
             SCase{"through a puzzle without the panel", false, false, true, true, false, false, false, true},
             SCase{"through, no puzzle", false, false, true, false, false, false, true, true},
         }) {
        SCOPED_TRACE(c.pName);
        CQuestLocationController& target = c.bWindow ? window : location2;
        Enter(location1, Opt(true));
        target.SetActiveLogicObject(c.bPuzzle ? pPuzzle.Get() : nullptr);
        pPuzzle->m_bUsesHoPanel = c.bUsesPanel;
        pPuzzle->m_bShowsHoPanel = c.bShowsPanel;
        m_app.SetAutoPlay(true, c.bThroughPuzzles, c.bStopAtWindows);
        const size_t nSoundsBefore = m_pPart->GetFrame().GetPlayedInterfaceSounds().size();
        Enter(target, Opt(true));
        EXPECT_EQ(m_app.IsAutoPlayActive(), c.bAutoPlayAfter);
        EXPECT_EQ(m_pPart->GetFrame().GetPlayedInterfaceSounds().size() > nSoundsBefore, c.bSound);
        EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &target);
        EXPECT_TRUE(m_pPart->GetTransition().WasEntered());
        target.SetActiveLogicObject(nullptr);
    }
    m_app.SetAutoPlay(false);
}

TEST_F(LocationChange, SettlingPendingWorkFreesTheFrozenCursorAndForgetsTheMisclicks)
{
    // Presses on nothing in a hidden-object scene, one more than the content allows, freeze the cursor.
    m_pPart->GetResources().SetCreatedAbsEffects(
        m_pPart->GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created-abs.glim"));
    Enter(Location("ho1", true), Opt(true));
    m_app.SetLast(true);
    for (int32_t i = 0; i < 4; ++i)
        m_pPart->GetInteraction().UpdateMisclicks(false, true, nullptr, 0.02);
    ASSERT_TRUE(m_pPart->GetInput().IsCursorFrozen());
    ASSERT_EQ(m_pPart->GetInput().GetMisclicks(), 4);
    m_pPart->GetConnectors().FinishPending(true, 0.0, 0.0);
    EXPECT_EQ(m_pPart->GetInput().GetFreezeTime(), 0.0);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 0);
}

TEST_F(LocationChange, TheChangeIsNotCountedAsPlayTime)
{
    CQuestLocationController& location1 = Location("location1");
    // Every read of the clock takes 10 ms: the time the change took moves the timer's start forward.
    m_app.Clock().SetStepPerRead(10);
    const int64_t nStart = m_app.GetTimer().GetStart();
    Enter(location1, Opt(true));
    m_app.Clock().SetStepPerRead(0);
    EXPECT_GE(m_app.GetTimer().GetStart(), nStart + 10000);
}

}  // namespace

namespace {

// The part's playlist of three items read from the playlist file of the content folder ("data" of the folder given),
// on no bank (no music of its own): item 0 a cutscene item.
CRefPtr<CMusicPlaylist> CutscenePlaylist(const TestSupport::CTempDir& dir, CPartGame& part)
{
    dir.Write("data/" + std::string(CMusicPlaylist::kFileName),
              "<playlists><chapter1><sequence cutscene=\"1\" track1=\"cut\"/>"
              "<sequence track1=\"calm\" track2=\"calm2\"/><sequence track1=\"storm\"/>"
              "</chapter1></playlists>");
    return CRefPtr<CMusicPlaylist>(new CMusicPlaylist(&part, nullptr, "chapter1"));
}

TEST_F(LocationChange, AFreshStartEntersTheSecondLocationAtOnceAndARestoredOneKeepsItsLocation)
{
    CQuestLocationController& location0 = Location("location0");
    CQuestLocationController& location1 = Location("location1");
    m_pPart->GetNavigation().StartChapter(false);
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &location1);
    EXPECT_TRUE(!m_pPart->IsTransitionRunning());

    CRefPtr<CPartGame> pRestored(new CPartGame(&m_app, 0));
    pRestored->GetChapter().AddLocation(&location0);
    pRestored->GetChapter().AddLocation(&location1);
    pRestored->GetChapter().SetCurrentLocation(&location0);
    CQuestObject found(pRestored.Get(), nullptr, nullptr);
    found.MarkDone();
    CQuestObject open(pRestored.Get(), nullptr, nullptr);
    location1.SetItemsToFind({&found, &open});
    TestSupport::CPlaceBuilder place;
    place.Layer("bg").Object("vase").Sprite(1);
    CQuestObject vase(pRestored.Get(), nullptr, place.File()->FindObject(*place.Layer(), "vase"));
    // The vase's restored state: visible, hiding after the load, active, nothing taken or counted.
    std::vector<uint8_t> saved =
        TestSupport::CByteWriter().U8(1).U8(1).U8(1).U8(0).U8(0).I32(0).U8(0).F32(1.0f).F32(0.0f).U8(0).Data();
    CMemFile savedFile(saved.data(), static_cast<int>(saved.size()));
    CArchive savedState(&savedFile, false);
    ASSERT_TRUE(vase.Serialize(savedState));
    ASSERT_FALSE(vase.IsHidden());
    pRestored->GetChapter().AddQuestObject(&vase);
    pRestored->GetNavigation().StartChapter(true);
    EXPECT_EQ(pRestored->GetChapter().GetCurrentLocation(), &location0);
    EXPECT_EQ(pRestored->GetTransition().GetPrevious(), nullptr);
    EXPECT_EQ(location1.GetItemsToFind(), (std::vector<CQuestObject*>{&open}));
    EXPECT_TRUE(vase.IsHidden());
    pRestored->GetChapter().ClearLocationsAndObjects();
}

TEST_F(LocationChange, AFreshStartOfFewerThanTwoLocationsIsRefused)
{
    Location("location0");
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pPart->GetNavigation().StartChapter(false); }),
              "CPartGame::StartChapter(...) : FAILED : chapter has fewer than two locations");
}

TEST_F(LocationChange, ThePlaylistLeavesACutsceneItemUnlessTheChapterStartsInACutscene)
{
    for (bool bCutsceneStart : {false, true}) {
        SCOPED_TRACE(bCutsceneStart);
        CRefPtr<CPartGame> pPart(new CPartGame(&m_app, 0));
        CQuestLocationController& location = Location("location1");
        m_pPart->GetChapter().ClearLocationsAndObjects();
        TestSupport::SetBool(Properties(location), "Cutscene", bCutsceneStart);
        pPart->GetChapter().AddLocation(&location);
        pPart->GetLoader().ReadLocationSettings(location);
        pPart->GetChapter().SetCurrentLocation(&location);
        CRefPtr<CMusicPlaylist> pPlaylist = CutscenePlaylist(m_dir, *pPart);
        pPart->SetMusicPlaylist(pPlaylist);
        pPart->GetNavigation().StartChapter(true);
        EXPECT_EQ(pPlaylist->GetItemIndex(), bCutsceneStart ? 0 : 1);
        EXPECT_EQ(std::string(pPlaylist->GetCurrentTrack().CStr()), bCutsceneStart ? "cut" : "calm");
        pPart->GetChapter().ClearLocationsAndObjects();
    }
}

TEST_F(LocationChange, TheStartChecksTheLevelDataOnlyWithoutTouchInput)
{
    Location("location0");
    Location("location1");
    for (const int32_t nTouch : {0, 3}) {
        SCOPED_TRACE(nTouch);
        m_app.SetTouch(nTouch);
        CRefPtr<CPartGame> pPart(new CPartGame(&m_app, 0));
        for (CQuestLocationController* pLocation : m_pPart->GetChapter().GetLocations())
            pPart->GetChapter().AddLocation(pLocation);
        TestSupport::CLogCapture log;
        pPart->GetNavigation().StartChapter(false);
        for (const char* pBlock : {"[Check sprite frames errors begin]", "[Check objects in invisible zones begin]",
                                   "[Check object place etc errors begin]"})
            EXPECT_EQ(log.HasLine(pBlock), nTouch == 0) << pBlock;
        pPart->GetChapter().ClearLocationsAndObjects();
    }
    m_app.SetTouch(0);
}

TEST_F(LocationChange, TheStartIsNotCountedAndAStoppedTimerStaysAsItIs)
{
    Location("location0");
    Location("location1");
    m_app.Clock().SetStepPerRead(10);
    const int64_t nStart = m_app.GetTimer().GetStart();
    m_pPart->GetNavigation().StartChapter(false);
    EXPECT_GE(m_app.GetTimer().GetStart(), nStart + 10000);

    CRefPtr<CPartGame> pPart(new CPartGame(&m_app, 0));
    for (CQuestLocationController* pLocation : m_pPart->GetChapter().GetLocations())
        pPart->GetChapter().AddLocation(pLocation);
    m_app.GetTimer().Stop();
    const int64_t nStopped = m_app.GetTimer().GetStart();
    pPart->GetNavigation().StartChapter(false);
    m_app.Clock().SetStepPerRead(0);
    EXPECT_EQ(m_app.GetTimer().GetStart(), nStopped);
    pPart->GetChapter().ClearLocationsAndObjects();
}

}  // namespace

namespace {

TEST_F(LocationChange, TheAmbientSoundFollowsTheLocationAndNoneSilencesIt)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    TestSupport::SetString(Properties(location1), "AmbientSound", "wind");
    Enter(location1, Opt(true));
    EXPECT_EQ(m_bank.Music(1), "chapter1:wind");
    Enter(location2, Opt(true));
    EXPECT_EQ(m_bank.Music(1), "");
}

TEST_F(LocationChange, PendingWorkThatNeverSettlesStopsAfterTenThousandRoundsOutsideTheGameClock)
{
    TestSupport::CLogCapture log;
    CQuestObject object(m_pPart.Get(), nullptr, nullptr);
    // A pickup waiter that nothing in the loop resolves.
    m_pPart->GetPending().AddPickupWaiter({nullptr, &object, true});
    m_app.Clock().SetStepPerRead(1);
    const int64_t nStart = m_app.GetTimer().GetStart();
    const int64_t nTime = m_app.GetTimer().GetTime();
    m_pPart->GetConnectors().FinishPending(true, 0.0, 0.0);
    m_app.Clock().SetStepPerRead(0);
    EXPECT_TRUE(log.HasLine("CPartGame::FinishPending(...) : pending work not settled after 10000 rounds"));
    EXPECT_GT(m_app.GetTimer().GetStart(), nStart);
    EXPECT_LE(m_app.GetTimer().GetTime(), nTime + 3000);
    m_pPart->GetPending().TakePickupWaitersOf(&object);
}

TEST_F(LocationChange, GoingBackClicksTheExitButtonOnlyWithoutTheResultDialog)
{
    CQuestExitButtonObject* pButton = EnterWindowWithBackButton();
    ASSERT_NE(pButton, nullptr);
    for (bool bExitMode : {false, true}) {
        SCOPED_TRACE(bExitMode);
        ReleaseLeftButton();
        ASSERT_FALSE(pButton->IsClickPending());
        CQuestObject reward(m_pPart.Get());
        m_pPart->GetHiddenScenes().OpenHiddenResultDialog(&reward);
        ASSERT_TRUE(m_pPart->GetDialogs().IsHiddenResultOpen());
        m_pPart->GetNavigation().GoBack(bExitMode, 1.0, 0.1);
        EXPECT_FALSE(pButton->IsClickPending());
        // A scene that rewards no item leaves nothing waiting for the dialog.
        m_pPart->GetHiddenScenes().OpenHiddenResultDialog(nullptr);
        ASSERT_FALSE(m_pPart->GetDialogs().IsHiddenResultOpen());
        m_pPart->GetNavigation().GoBack(bExitMode, 1.0, 0.1);
        EXPECT_TRUE(pButton->IsClickPending());
    }
}

TEST_F(LocationChange, TheMapCommandOnlyZeroesADueLocationCompleteCountdownAndOpensNothing)
{
    m_pPart->GetNavigation().GoToChapterMap(0.0, 0.0);
    EXPECT_FALSE(m_pPart->GetDialogs().IsLocationCompletePending());
    EXPECT_EQ(m_pPart->GetDialogs().GetLocationCompleteDelay(), 0.0);
    EXPECT_FALSE(m_pPart->GetDialogs().GetLocationComplete());

    m_pPart->GetNavigation().OnLocationComplete(nullptr);
    ASSERT_GT(m_pPart->GetDialogs().GetLocationCompleteDelay(), 0.0) << "\"location_complete_pause_before_go_to_map\"";
    m_pPart->GetNavigation().GoToChapterMap(0.0, 0.0);
    EXPECT_TRUE(m_pPart->GetDialogs().IsLocationCompletePending());
    EXPECT_EQ(m_pPart->GetDialogs().GetLocationCompleteDelay(), 0.0);
    EXPECT_FALSE(m_pPart->GetNavigation().CanOpenMap());
    EXPECT_FALSE(m_pPart->GetDialogs().GetLocationComplete());
}

TEST_F(LocationChange, TheMapCommandRunsQueuedWorkToItsEndOutsideTheGameTime)
{
    CQuestLocationController& location1 = Location("location1");
    LogicSDK::CLogicBlock* pObjectBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "target");
    LogicSDK::CLogicConnector* pConnector =
        TestSupport::Connect(m_document, location1.GetBlock(), 1, 0, pObjectBlock, 0, 0);
    CQuestObject target(m_pPart.Get(), pObjectBlock, nullptr);
    m_pPart->StepUpdate(10.0, 0.5);
    const double fGameTime = m_pPart->GetClocks().GetGameTweens()->GetElapsed();
    // Without a completed location first, then with one whose countdown runs.
    for (bool bCompleteDue : {false, true}) {
        SCOPED_TRACE(bCompleteDue);
        pObjectBlock->m_nFlags = 0;
        if (bCompleteDue)
            m_pPart->GetNavigation().OnLocationComplete(nullptr);
        // A connector waiting for its delay (alone: the held settle does not count it as pending), then with an
        // object action that queues another one when it runs.
        int32_t nActions = 0;
        m_pPart->GetPending().QueueConnector(pConnector, false, 5.0, 0.0, -1, &target, false);
        if (!bCompleteDue)
            m_pPart->GetPending().QueueObjectAction(&target, [&](CQuestObject&, double fNow, double) {
                EXPECT_EQ(fNow, fGameTime);
                ++nActions;
                m_pPart->GetPending().QueueConnector(pConnector, false, 9.0, 0.0, -1, &target, false);
            });
        m_app.Clock().SetStepPerRead(1);
        const int64_t nStart = m_app.GetTimer().GetStart();
        m_pPart->GetNavigation().GoToChapterMap(fGameTime, 0.5);
        m_app.Clock().SetStepPerRead(0);
        EXPECT_EQ(nActions, bCompleteDue ? 0 : 1);
        EXPECT_FALSE(m_pPart->GetPending().HasQueuedConnectors());
        EXPECT_FALSE(m_pPart->GetPending().HasObjectActions());
        EXPECT_NE(pObjectBlock->GetMaster()->m_nFlags & CQuestLogicController::kReachedFlag, 0);
        EXPECT_EQ(m_pPart->GetClocks().GetGameTweens()->GetElapsed(), fGameTime);
        EXPECT_GT(m_app.GetTimer().GetStart(), nStart);
        // A due location-complete dialog only comes at once; it gives the command again when it closes.
        EXPECT_EQ(m_pPart->GetDialogs().IsLocationCompletePending(), bCompleteDue);
        EXPECT_EQ(m_pPart->GetDialogs().GetLocationCompleteDelay(), 0.0);
    }
}

// (A flight landing before the save is driven through the real pickup in ChapterRoad.)
TEST_F(LocationChange, FinishedPuzzlesCompleteTheirBlocksBeforeSavingAndWhenTheirLocationIsLeft)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    // A puzzle whose action-object block fires into an object when it completes.
    LogicSDK::CLogicBlock* pPuzzleBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), "puzzle");
    LogicSDK::CLogicBlock* pAfterBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "after");
    TestSupport::Connect(m_document, pPuzzleBlock, 1, 0, pAfterBlock, 0, 0);
    TestSupport::SetFlags(pPuzzleBlock->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pPuzzleBlock->m_properties, "ActionObjectType", 4);
    auto* pController = m_pPart->GetControllerTable().Create<CQuestActionObjectController>(m_pPart.Get());
    pController->ReadBlockParams(pPuzzleBlock);
    m_pPart->GetControllerTable().Register(pPuzzleBlock, pController);
    CQuestObject after(m_pPart.Get(), pAfterBlock, nullptr);
    m_pPart->GetControllerTable().Register(pAfterBlock, &after);
    std::vector<std::string> calls;
    CRefPtr<TestSupport::CRecordingLogicObject> pPuzzle(new TestSupport::CRecordingLogicObject(pPuzzleBlock, calls));
    pPuzzle->m_bDoneOnExit = true;

    // Left unfinished without a transition: it hears of the leave, gets its closing update and completes.
    location1.SetActiveLogicObject(pPuzzle.Get());
    Enter(location1, Opt(true));
    Enter(location2, Opt(true));
    EXPECT_EQ(calls, (std::vector<std::string>{"OnLeaveLocation", "UpdateOnExit"}));
    EXPECT_TRUE(pController->IsCompleted());
    EXPECT_NE(pAfterBlock->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    EXPECT_FALSE(location1.GetActiveLogicObject());

    // Done while open: the save completes it.
    calls.clear();
    {
        // A saved game from before the puzzle was done brings the controller back to not completed.
        std::vector<uint8_t> saved = {0, 0, 0};
        CMemFile file(saved.data(), static_cast<int>(saved.size()));
        CArchive archive(&file, false);
        ASSERT_TRUE(pController->Serialize(archive));
        ASSERT_FALSE(pController->IsCompleted());
    }
    pAfterBlock->m_nFlags = 0;
    pPuzzle->MarkCompleted();
    location2.SetActiveLogicObject(pPuzzle.Get());
    m_pPart->PrepareForSaving(false);
    EXPECT_TRUE(pController->IsCompleted());
    EXPECT_NE(pAfterBlock->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LocationChange, TheExitButtonInExitModeWaitsForTheGuideAndCharacterDialogs)
{
    CQuestExitButtonObject* pButton = EnterWindowWithBackButton();
    ASSERT_NE(pButton, nullptr);
    CRefPtr<CPuzzleDlg> pDialog(new CPuzzleDlg());
    for (int32_t nCase = 0; nCase < 2; ++nCase) {
        SCOPED_TRACE(nCase);
        // The guide's window needs the chapter's guide place: its dialog stands in for it here (the exit area's
        // wait for the guide opened for real is in GameDialogsTest).
        if (nCase == 0)
            m_pPart->GetDialogs().SetGuide(CRefPtr<CQuestGuideDlg>(new CQuestGuideDlg()));
        else
            m_pPart->GetDialogs().SetCharacter(pDialog);
        ReleaseLeftButton();
        ASSERT_FALSE(pButton->IsClickPending());
        m_pPart->GetNavigation().GoBack(true, 1.0, 0.1);
        EXPECT_FALSE(pButton->IsClickPending());
        // Normal mode only waits for the result dialog.
        m_pPart->GetNavigation().GoBack(false, 1.0, 0.1);
        EXPECT_TRUE(pButton->IsClickPending());
        m_pPart->GetDialogs().SetGuide(nullptr);
        m_pPart->GetDialogs().SetCharacter(nullptr);
    }
    ReleaseLeftButton();
    ASSERT_FALSE(pButton->IsClickPending());
    m_pPart->GetNavigation().GoBack(true, 1.0, 0.1);
    EXPECT_TRUE(pButton->IsClickPending()) << "with the guide closed the button acts";
}

TEST_F(LocationChange, TheSparkleTakesItsCandidatesInTurnInTouchInputAndNeverMarkedCursorsCoinsOrScenes)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& window = Window("window1", location1);
    Enter(location1, Opt(true));
    std::vector<std::unique_ptr<CQuestObject>> objects;
    // An object of the location whose block gives it the cursor; a coin is the game part's coin object.
    const auto add = [&](int32_t nCursor, bool bCoin = false) -> CQuestObject& {
        LogicSDK::CLogicBlock* pBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "object");
        TestSupport::SetInt(pBlock->m_properties, "CursorType", nCursor);
        if (bCoin) {
            objects.push_back(std::make_unique<CQuestCrystalObject>(m_pPart.Get()));
            objects.back()->BindObjectBlock(pBlock);
        } else {
            objects.push_back(std::make_unique<CQuestObject>(m_pPart.Get(), pBlock, nullptr));
        }
        objects.back()->SetLocation(&location1);
        m_pPart->GetLoader().ReadObjectSettings(*objects.back());
        m_pPart->GetChapter().AddQuestObject(objects.back().get());
        return *objects.back();
    };
    add(2);
    add(0, true);
    add(0).SetActive(false);
    add(0).SetLocation(&window);
    CQuestObject& plain = add(7);
    m_app.SetTouch(3);
    // A single candidate is always taken and the turn stays at 0.
    for (int32_t i = 0; i < 2; ++i) {
        m_pPart->ChooseSparkleObject();
        EXPECT_EQ(location1.GetSparkleObject(), &plain);
        EXPECT_EQ(location1.GetSparkleCounter(), 0);
    }
    // With a second candidate the turn goes round.
    CQuestObject& second = add(0);
    m_pPart->ChooseSparkleObject();
    EXPECT_EQ(location1.GetSparkleObject(), &plain);
    EXPECT_EQ(location1.GetSparkleCounter(), 1);
    m_pPart->ChooseSparkleObject();
    EXPECT_EQ(location1.GetSparkleObject(), &second);
    EXPECT_EQ(location1.GetSparkleCounter(), 0);
    // Outside touch input a candidate is drawn at random; nothing in a window.
    m_app.SetTouch(0);
    for (int32_t i = 0; i < 20; ++i) {
        m_pPart->ChooseSparkleObject();
        EXPECT_TRUE(location1.GetSparkleObject() == &plain || location1.GetSparkleObject() == &second);
    }
    Enter(window, Opt(true));
    ASSERT_EQ(window.GetSparkleObject(), nullptr);
    m_pPart->ChooseSparkleObject();
    EXPECT_EQ(window.GetSparkleObject(), nullptr);
    EXPECT_EQ(m_pPart->GetFrame().GetSparkleCandidates().size(), 2u);
    m_pPart->GetChapter().ClearLocationsAndObjects();
}

TEST_F(LocationChange, LeavingAHiddenObjectSceneEndsAtTheLastExitWithALocation)
{
    CQuestLocationController& location1 = Location("location1");
    CQuestLocationController& location2 = Location("location2");
    CQuestLocationController& ho = Location("ho1", true);
    // Three exits into the scene's block: to location1, to an object of no location, to location2.
    std::vector<std::unique_ptr<CQuestObject>> objects;
    for (CQuestLocationController* pTarget : {&location1, static_cast<CQuestLocationController*>(nullptr), &location2}) {
        LogicSDK::CLogicBlock* pAction = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "exit");
        LogicSDK::CLogicBlock* pObjectBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "object");
        TestSupport::Connect(m_document, pAction, 0, 0, pObjectBlock, 0, 0);
        LogicSDK::CLogicConnector* pExit = TestSupport::Connect(m_document, pAction, 1, 0, ho.GetBlock(), 0, 0);
        TestSupport::SetFlags(pExit->m_properties, "ConnectorFlags", 0x80);
        objects.push_back(std::make_unique<CQuestObject>(m_pPart.Get(), pObjectBlock, nullptr));
        objects.back()->SetLocation(pTarget);
        m_pPart->GetControllerTable().Register(pObjectBlock, objects.back().get());
    }
    Enter(ho, Opt(true));
    m_pPart->GetNavigation().LeaveHiddenObjectScene(0.0, 0.0);
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &location2);
    EXPECT_EQ(m_pPart->GetTransition().GetPrevious(), &ho);
    // The leave's transition ends when it is made to finish.
    ASSERT_TRUE(m_pPart->IsTransitionRunning());
    m_pPart->GetTransition().ForceFinish();
    m_pPart->GetNavigation().FinishLocationChange(false, 0.0, 0.0);
    EXPECT_EQ(m_pPart->GetTransition().GetClock(), nullptr);
    EXPECT_EQ(m_pPart->GetTransition().GetSource(), nullptr);
    EXPECT_FALSE(m_pPart->IsTransitionRunning());
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), &location2);
}

}  // namespace

namespace {

TEST_F(LocationChange, SettlingAQuietChapterForSavingChangesOnlyTheInteraction)
{
    CQuestLocationController& location1 = Location("location0");
    Location("location1");
    m_pPart->GetNavigation().StartChapter(false);
    CRefPtr<CInventoryPanel> pInventory(new CInventoryPanel());
    m_pPart->GetWindows().SetInventory(pInventory);
    CQuestObject selected(m_pPart.Get(), nullptr, nullptr);
    pInventory->SelectItem(&selected, false);
    m_pPart->GetLogicHost().ShowFailFeedback("hello", 0, 0);
    ASSERT_EQ(m_pPart->GetMessages().GetFloatingText(), Engine::CString("hello"));
    CQuestLocationController* pCurrent = m_pPart->GetChapter().GetCurrentLocation();
    m_pPart->PrepareForSaving(false);
    EXPECT_TRUE(m_pPart->GetMessages().GetFloatingText().IsEmpty());
    EXPECT_EQ(pInventory->GetSelected(), &selected);
    EXPECT_EQ(m_pPart->GetChapter().GetCurrentLocation(), pCurrent);
    EXPECT_NE(pCurrent, &location1);
    EXPECT_FALSE(m_pPart->GetPending().HasQueuedConnectors());
    m_pPart->GetWindows().SetInventory(nullptr);
}

}  // namespace
