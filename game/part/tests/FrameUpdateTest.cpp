/*
 * Drives a game part through its per-frame update and checks what each step leaves behind in the
 * part's input, inventory, progress, fade and cursor state. The base fixture writes small chapter
 * content to a temporary directory, opens it in a test application and creates the part over it;
 * tests then add locations, scripted quest objects and logic blocks by hand. Input goes in as
 * window mouse messages followed by one update, or the interaction code is called directly with a
 * step input filled in by the test. A recorder installed as the part's frame steps logs the calls
 * that leave the update, so order and absence can be checked as well as results. The derived
 * fixtures add an item and its target, a hidden object scene that counts wrong clicks, a touch
 * device with a zoomable view, and frames that run the animations before the step.
 */
#include "engine/core/Logger.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/RecordingGameGraphics.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMouse.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using TestSupport::CScriptedQuestObject;

// Seconds per update, fifty updates to a second. Tests turn a duration into a step count by
// dividing by it, so 1.5 / kStep is 75 steps. The cast to an integer drops any fraction, and the
// tests that need a time to have fully run out add a step or two.
constexpr double kStep = 0.02;

// A location whose input-holding scene the test switches.
class CFlaggedLocation final : public CQuestLocationController {
public:
    using CQuestLocationController::CQuestLocationController;
    bool HasFlaggedScene() const override { return m_bFlagged; }
    // Switched between steps by the tests. While it is true, presses are expected to reach no
    // object and the frame to report this location as the one blocking input.
    bool m_bFlagged = false;
};

// The frame update's steps recorded: the steps of later work in the order the update calls them, the navigation's
// and the chapter record's, the achievements unlocked and the mouse moves (these two also carried out).
class CRecordingFrameSteps final : public IPartFrameSteps {
public:
    // Keeps only a reference to the part, so the part must outlive the recorder. The fixture
    // declares the recorder after the part, which destroys it first, and takes the pointer out of
    // the part before that.
    explicit CRecordingFrameSteps(CPartGame& part) : m_part(part) {}
    // Recorded without being passed on, so the chapter's state does not change here.
    // std::to_string turns the flag into a digit: true gives "SetChapterDone 1".
    void SetChapterDone(bool bDone) override { m_calls.push_back("SetChapterDone " + std::to_string(bDone)); }
    void LeaveHiddenObjectScene(double, double) override { m_calls.push_back("LeaveHiddenObjectScene"); }
    void GoBack(bool bExitMode, double, double) override
    {
        m_calls.push_back(std::string("GoBack ") + (bExitMode ? "1" : "0"));
    }
    // Logs the id and then lets the part do the real unlocking, so the recorded list shows the
    // requests in the order they were made.
    void UnlockAchievement(int32_t nId) override
    {
        m_unlocked.push_back(nId);
        m_part.UnlockAchievement(nId);
    }
    // The steps of later work, in the order the update calls them.
    void UpdateTrophyRoom(double) override { m_order.push_back("TrophyRoom"); }
    void UpdateCombineTip() override { m_order.push_back("CombineTip"); }
    // Gives the update a fixed fade of zero, as nothing is computed here.
    float UpdateMessageFade(double) override
    {
        m_order.push_back("MessageFade");
        return 0.0f;
    }
    void UpdateHintGlow(bool, double) override { m_order.push_back("HintGlow"); }
    void UpdateHintCharge(double, double) override { m_order.push_back("HintCharge"); }
    // Copies the arguments of each call, so the last entry tells whether the most recent step lit
    // the overlay and for which indices.
    void UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double, double) override
    {
        m_order.push_back("HintOverlay");
        m_overlays.emplace_back(bShown, ids);
    }
    void HandleHudCommand(double, double, double, double) override { m_order.push_back("HudCommand"); }
    void UpdateCharacterDialog(bool, bool&, double, double) override { m_order.push_back("CharacterDialog"); }
    void UpdateDialogSteps(bool&, bool, double, double) override { m_order.push_back("DialogSteps"); }
    void UpdateTailDialogs(bool, double) override { m_order.push_back("TailDialogs"); }
    void ShowClassicHoHint() override { m_order.push_back("ClassicHoHint"); }
    void MoveMouseTo(int32_t x, int32_t y) override
    {
        m_mouseMoves.emplace_back(x, y);
        m_part.MoveMouseTo(x, y);
    }
    // Target of the two steps that are carried out as well as recorded.
    CPartGame& m_part;
    // Kept apart from m_order: navigation and chapter calls come from keys and clicks, while
    // m_order is compared as one exact list for a whole step.
    std::vector<std::string> m_calls;
    std::vector<int32_t> m_unlocked;
    std::vector<std::pair<int32_t, int32_t>> m_mouseMoves;
    std::vector<std::string> m_order;
    std::vector<std::pair<bool, std::vector<int32_t>>> m_overlays;
};

// A game part over the chapter content's settings, locale and banks (no chapter loaded), with locations made from
// built places and quest objects whose hit tests are scripted, their blocks in one logic document.
class FrameUpdate : public ::testing::Test {
protected:
    // The order here matters. The content is written before the application opens it, the
    // application and its graphics are set up before the part is created, and the recorder needs
    // the part to refer to. The inventory panel is set before it is laid out, because the layout
    // is asked of the panel the part returns.
    FrameUpdate()
    {
        Content::SChapterData data;
        data.locations = {"location0", "location1"};
        data.hiddenObjectScenes = {"ho1"};
        // The game place without its layer "inventory": the panel is its row with the menus.
        data.omit.insert("place/game.place:inventory");
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_mouse.Open();
        m_app.SetGameGraphics(&m_cursors);
        // Marks each step as the last one of its frame. The overlay toggle acts only on such a
        // step, so the cheat key test turns this off to show the difference.
        m_app.SetLast(true);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pSteps = std::make_unique<CRecordingFrameSteps>(*m_pPart);
        m_pPart->SetFrameSteps(m_pSteps.get());
        m_pPart->GetResources().SetCreatedAbsEffects(
            m_pPart->GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created-abs.glim"));
        m_pPart->GetResources().SetChapterBank(m_bank.Open("chapter1"));
        // The panel laid out from the content's game place as the chapter load does it, its HUD matrix with it: on
        // the screen the panel spans (-21, 668) to (899, 768), its cells (79, 668) to (799, 768).
        const CRefPtr<PlaceSDK::CPlaceFile> pGamePlace =
            m_pPart->GetResources().GetPlaceFiles()->LoadPlaceFile("place/game.place", false);
        m_pPart->GetWindows().SetInventory(CRefPtr<CInventoryPanel>(
            new CInventoryPanel(m_pPart.Get(), pGamePlace.Get(), nullptr, nullptr, nullptr, nullptr)));
        m_pPart->GetInventory()->Layout();
        m_pPart->GetHudLayout().UpdateHudTransform();
        // A fixed seed, so that the random message picks are the same from run to run.
        m_pPart->GetInput().SeedMessageRandom(7);
        // One layer holds the blocks of all locations, objects and actions that the helpers below
        // create.
        m_pLayer = TestSupport::AddLayer(m_document);
    }
    ~FrameUpdate() override
    {
        // The chapter was handed plain pointers to locations and objects the fixture owns. Their
        // vectors are declared after the part and so are destroyed before it, which is why the
        // chapter lets go of them here, while they still exist.
        m_pPart->GetChapter().ClearLocationsAndObjects();
        m_pPart->SetFrameSteps(nullptr);
        // The recording graphics are a member declared after the application and die before it, so
        // the application must drop its pointer first.
        m_app.SetGameGraphics(nullptr);
    }

    // Builds a place with one full-screen sprite and a sub-scene "main", makes a location over it
    // and appends it to the chapter. The call order therefore fixes the index in GetLocations():
    // the first location made is number 0. The objects sit behind unique pointers, so a returned
    // reference stays valid when later calls make the vectors grow.
    CFlaggedLocation& Location(const char* pName, bool bHiddenObjectScene = false)
    {
        m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>());
        m_places.back()->Layer("bg").Object("workspace").Sprite(1).At(0, 0).Size(1024, 768);
        m_places.back()->SubScene("main", 1.0);
        m_locations.push_back(
            std::make_unique<CFlaggedLocation>(m_pPart.Get(), m_places.back()->File(), bHiddenObjectScene));
        CFlaggedLocation& location = *m_locations.back();
        location.SetName(pName);
        location.SetBlock(TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), pName));
        m_pPart->GetChapter().AddLocation(&location);
        return location;
    }
    // Makes an object that answers hit tests by the given rectangle and appends it to the chapter.
    // Creation order is object order, and where rectangles overlap the later object is the one a
    // press uses. An empty rectangle suits tests that pass the object to the interaction code
    // directly.
    CScriptedQuestObject& Object(const char* pName, CQuestLocationController& location, const CRect& area)
    {
        LogicSDK::CLogicBlock* pBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), pName);
        m_objects.push_back(std::make_unique<CScriptedQuestObject>(m_pPart.Get(), pBlock, area));
        CScriptedQuestObject& object = *m_objects.back();
        object.SetLocation(&location);
        m_pPart->GetChapter().AddQuestObject(&object);
        return object;
    }
    // An action block fed by nothing that the object's click triggers.
    LogicSDK::CLogicBlock* ClickAction(CQuestObject& object, const char* pName)
    {
        LogicSDK::CLogicBlock* pAction =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), pName);
        TestSupport::Connect(m_document, pAction, 1, 0, object.GetObjectBlock(), 0, 0);
        return pAction;
    }
    // Moves the time on before each update, so the first step runs at 100.02. It runs StepUpdate
    // alone; tests that watch a location's clock call UpdateAnimations before it as well.
    void Step(int32_t nSteps = 1)
    {
        for (int32_t i = 0; i < nSteps; ++i) {
            m_fNow += kStep;
            m_pPart->StepUpdate(m_fNow, kStep);
        }
    }
    // A left press at the point for one step, then the button up again (up in the poll before as well), through
    // the window's messages and polls.
    void Press(float x, float y)
    {
        // The mouse works in whole pixels, so a fraction is cut off towards zero.
        const auto nX = static_cast<int32_t>(x);
        const auto nY = static_cast<int32_t>(y);
        m_mouse.Reach(nX, nY, true, false);
        Step();
        // The button goes up without another update. The next Press then starts from a released
        // button and counts as a new press instead of a held one.
        m_mouse.Reach(nX, nY, false, false);
    }
    // Looks for the name as a part of the calls the bank has recorded since it was made. Once a
    // sound has played this stays true, so a check that a sound is absent has to come before the
    // step that plays it.
    bool Played(const std::string& effect) const
    {
        for (const std::string& call : m_bank.Calls())
            if (call.find(effect) != std::string::npos)
                return true;
        return false;
    }

    // Declared first and so destroyed last: the content directory outlasts the application that
    // reads from it.
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    // Initialised from the application's input, so it has to be declared after m_app.
    TestSupport::CWindowMouse m_mouse{*m_app.GetInput()};
    TestSupport::CRecordingGameGraphics m_cursors;
    // Stands in for the chapter's sound bank. Its effects include the names that Played and the
    // connector firing count search for.
    TestSupport::CScriptedMusicBank m_bank{
        {{"chapter1", {"cursor_over_book", "miss_click", "ho_wrong_click", "quest_fail", "wrong_combine"}, {}}}};
    CRefPtr<CPartGame> m_pPart;
    std::unique_ptr<CRecordingFrameSteps> m_pSteps;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    // Keeps the builders of the places alive next to the locations made from them.
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CFlaggedLocation>> m_locations;
    std::vector<std::unique_ptr<CScriptedQuestObject>> m_objects;
    double m_fNow = 100.0;
};

// --- Update basics ---

TEST_F(FrameUpdate, TheFirstUpdateMakesBothClocksTheGameClockFromZeroTheRealOneFromNow)
{
    // The first update creates the clocks and does not count its own step. The game clock reads 0
    // after it and 0.02 only after the second update, while the interface clock starts from the
    // time passed in, 100.
    m_pPart->StepUpdate(100.0, kStep);
    ASSERT_TRUE(m_pPart->GetClocks().GetGameTweens());
    ASSERT_TRUE(m_pPart->GetClocks().GetUiTweens());
    EXPECT_EQ(m_pPart->GetClocks().GetGameTweens()->GetElapsed(), 0.0);
    EXPECT_EQ(m_pPart->GetClocks().GetUiTweens()->m_dStartTime, 100.0);
    EXPECT_TRUE(m_pPart->GetFrame().IsFirstUpdateDone());
    m_pPart->StepUpdate(100.0 + kStep, kStep);
    EXPECT_DOUBLE_EQ(m_pPart->GetClocks().GetGameTweens()->GetElapsed(), kStep);
}

TEST_F(FrameUpdate, TheStartFadeFallsByStepAndEndsAtZeroUnlessAchievementsKeepIt)
{
    Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, m_pPart->GetChapter().GetLocations()[0]);
    EXPECT_TRUE(m_pPart->GetFades().IsStartFadeOn());
    EXPECT_EQ(m_pPart->GetFades().GetStartFadeAlpha(), 1.0f);
    int32_t nSteps = 0;
    // The limit of 100 steps, two seconds, ends the loop if the fade should never switch itself
    // off.
    for (; nSteps < 100 && m_pPart->GetFades().IsStartFadeOn(); ++nSteps) {
        const float fBefore = m_pPart->GetFades().GetStartFadeAlpha();
        Step();
        // Each step takes its own length off the alpha, 1.0 to 0.98 to 0.96, and the last one is
        // held at zero instead of going below it.
        EXPECT_NEAR(m_pPart->GetFades().GetStartFadeAlpha(), std::max(fBefore - static_cast<float>(kStep), 0.0f), 1e-5);
    }
    EXPECT_EQ(m_pPart->GetFades().GetStartFadeAlpha(), 0.0f);
    EXPECT_FALSE(m_pPart->GetFades().IsStartFadeOn());
    // Fifty steps of 0.02 make the second. Rounding in the float sum may cost one step more, hence
    // the tolerance of one.
    EXPECT_NEAR(nSteps, 1.0 / kStep, 1.0) << "the fade takes a second";
}

TEST_F(FrameUpdate, AchievementsKeepTheStartFadeOnAtZeroForAChapterThePlayerEnteredBefore)
{
    Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, m_pPart->GetChapter().GetLocations()[0]);
    // The player's saved story has the chapter done.
    TestSupport::SSavedProfile saved;
    saved.chapters[2] = 1;
    TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    m_app.ReadAchievementsSetting(true);
    // 75 steps, half a second longer than the fade needs. Alpha has reached zero by then, so only
    // the flag can tell a fade that is kept on from one that has ended.
    Step(static_cast<int32_t>(1.5 / kStep));
    EXPECT_EQ(m_pPart->GetFades().GetStartFadeAlpha(), 0.0f);
    EXPECT_TRUE(m_pPart->GetFades().IsStartFadeOn());
}

TEST_F(FrameUpdate, AFlaggedSceneBlocksPressesAndRecordsTheBlockedLocationUntilInputReturns)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    CScriptedQuestObject& object = Object("lamp", location, {100, 100, 200, 200});
    location.m_bFlagged = true;
    Press(150, 150);
    Press(150, 150);
    EXPECT_EQ(object.m_nClicks, 0);
    EXPECT_EQ(m_pPart->GetFrame().GetInputBlockedLocation(), &location);
    location.m_bFlagged = false;
    // One update with the flag off lifts the block and clears the recorded location. The press
    // after it reaches the lamp, at the same point where two presses were swallowed before.
    Step();
    EXPECT_EQ(m_pPart->GetFrame().GetInputBlockedLocation(), nullptr);
    Press(150, 150);
    EXPECT_EQ(object.m_nClicks, 1);
}

TEST_F(FrameUpdate, AnUpdateBeforeAnyLocationIsCurrentSkipsTheLocationSteps)
{
    EXPECT_NO_THROW(Press(500, 300));
    EXPECT_NO_THROW(Step(2));
    // The click on nothing is counted even though no location is current.
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nEmptyClicksInLocations, 1u);
}

TEST_F(FrameUpdate, TheStepsOfLaterWorkRunInTheirOrderAndInputBlockedClearsTheHudCommand)
{
    CFlaggedLocation& scene = Location("ho1", true);
    TestSupport::EnterAtOnce(*m_pPart, &scene);
    Step();
    EXPECT_EQ(m_pSteps->m_order, (std::vector<std::string>{"TrophyRoom", "CombineTip", "MessageFade", "HintGlow",
                                                           "HintCharge", "HintOverlay", "HudCommand", "CharacterDialog",
                                                           "DialogSteps", "TailDialogs", "ClassicHoHint"}));
    // Empties the record so that the count below covers only the step taken with the flag on.
    m_pSteps->m_order.clear();
    scene.m_bFlagged = true;
    Step();
    EXPECT_EQ(std::count(m_pSteps->m_order.begin(), m_pSteps->m_order.end(), "HudCommand"), 0);
}

// --- The cursor ---

TEST_F(FrameUpdate, PointerKindsGiveTheirCursorIds)
{
    // With hardware cursors each pointer kind has its own cursor id. Kinds without one fall back
    // to 12, as 11, 19, 26 and 40 do, and -1, no request, gives 1. Later tests read 13 and 15 from
    // the recorder, which this table gives for kinds 10 and 5.
    m_app.m_bHardwareCursors = true;
    const std::vector<std::pair<int32_t, int32_t>> table = {
        {-1, 1}, {0, 3},  {1, 11},  {2, 11},  {3, 4},   {4, 14},  {5, 15},  {6, 12},  {7, 10},  {8, 8},
        {9, 9},  {10, 13}, {11, 12}, {19, 12}, {20, 20}, {23, 23}, {25, 25}, {26, 12}, {40, 12}};
    for (const auto& [nKind, nCursor] : table) {
        m_pPart->GetPointer().Request(nKind);
        EXPECT_EQ(m_pPart->GetCursorKind(), nCursor) << "kind " << nKind;
    }
    // Without hardware cursors only the distinction between no request and some request remains:
    // -1 gives 1 and each other kind gives 12, so kind 0 changes from 3 to 12.
    m_app.m_bHardwareCursors = false;
    for (const auto& [nKind, nCursor] : table) {
        m_pPart->GetPointer().Request(nKind);
        EXPECT_EQ(m_pPart->GetCursorKind(), nKind == -1 ? 1 : 12) << "kind " << nKind;
    }
}

TEST_F(FrameUpdate, AStepSetsTheCursorOfItsKindOrTheDesktopsFingerAndNoneWhileAnItemIsSelected)
{
    m_app.m_bHardwareCursors = true;
    Step();
    EXPECT_EQ(m_cursors.m_cursors, (std::vector<int32_t>{1}));
    // What the desktop asks for wins over the cursor of the step's own kind, which was 1 in the
    // step before.
    m_cursors.m_nDesktopCursor = 12;
    Step();
    EXPECT_EQ(m_cursors.m_cursors.back(), 12);

    // A local object whose address the panel keeps while it is selected. The selection must be
    // cancelled before the end of the test, or the panel would point at a destroyed item.
    CQuestObject item(m_pPart.Get(), nullptr, nullptr);
    m_pPart->GetInventory()->SelectItem(&item, false);
    m_cursors.m_cursors.clear();
    Step(3);
    EXPECT_TRUE(m_cursors.m_cursors.empty());
    m_pPart->GetInventory()->CancelSelection(false);
}

// --- Keys and end fades ---

TEST_F(FrameUpdate, CheatKeysActOnlyInCheatModeAndTheTogglesOnlyOnTheLastStep)
{
    // Both keys stay held until ReleaseKeys, so the steps below see the same keys and differ only
    // in the cheat mode and the last-step flag.
    m_app.PressKey(0x42);
    m_app.PressKey(0x3B);
    Step();
    EXPECT_TRUE(m_pSteps->m_calls.empty());
    EXPECT_FALSE(m_pPart->GetDebugAids().IsOverlayShown());

    m_app.SetCheats(true);
    m_app.SetLast(false);
    // Cheats are on but this is not the last step of the frame: the chapter key already acts,
    // while the overlay toggle still waits.
    Step();
    EXPECT_EQ(m_pSteps->m_calls, (std::vector<std::string>{"SetChapterDone 1"}));
    EXPECT_FALSE(m_pPart->GetDebugAids().IsOverlayShown());
    m_app.SetLast(true);
    Step();
    EXPECT_TRUE(m_pPart->GetDebugAids().IsOverlayShown());
    m_app.ReleaseKeys();
    // The overlay stays on after the keys are up, because the key switched it and does not hold it
    // open.
    Step();
    EXPECT_TRUE(m_pPart->GetDebugAids().IsOverlayShown());
}

TEST_F(FrameUpdate, F5WithTheTrophyRoomShownGivesOneCoin)
{
    CQuestProfile& profile = m_app.AddActiveProfile();
    m_app.SetCheats(true);
    CPartHud& hud = m_pPart->GetHud();
    // The setter takes all three dialogs together, so the other two are passed back as they are.
    hud.SetTrophyRoomDialogs(CRefPtr<CMenuDialog>(new CMenuDialog()), hud.GetTrophyBuyDialog(),
                             hud.GetTrophyErrorDialog());
    // The visible style bit is what makes the trophy room count as shown to the key handling.
    m_pPart->GetHud().GetTrophyRoomDialog()->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
    const int32_t nCoins = profile.m_nSharedCounter;
    m_app.PressKey(0x3F);
    Step();
    EXPECT_EQ(profile.m_nSharedCounter, nCoins + 1);
    EXPECT_FALSE(m_pPart->GetProgress().IsQuitRequested());
    // Takes the dialog out of the HUD again and leaves the two others in place.
    hud.SetTrophyRoomDialogs(nullptr, hud.GetTrophyBuyDialog(), hud.GetTrophyErrorDialog());
}

TEST_F(FrameUpdate, ExpiredEndFadesSetTheLeaveResultTheExitFadeWinning)
{
    // The first update creates the clocks, so they exist before a fade is started.
    Step();
    // The recorded chapter's end fade takes two seconds; the exit fade, started later, one.
    m_pPart->SetChapterDone(true);
    Step();
    ASSERT_TRUE(m_pPart->GetFades().GetChapterEndFade());
    // About 1.5 of the chapter fade's two seconds are used up here. The exit fade started next
    // therefore ends about half a second after it: the chapter's at 2.0 seconds, the exit's at
    // 2.5.
    Step(static_cast<int32_t>(1.5 / kStep));
    EXPECT_EQ(m_pPart->GetResult(), 0) << "neither fade has run out";
    m_pPart->StartExitFade();
    ASSERT_TRUE(m_pPart->GetFades().GetExitFade());
    // Now at about 2.2 seconds: the chapter fade is over and the exit fade has run 0.7 of its one
    // second, so the result is 1.
    Step(static_cast<int32_t>(0.7 / kStep));
    EXPECT_EQ(m_pPart->GetResult(), 1) << "the chapter end's alone";
    // Cleared so that the next check sees a result written afresh and not the one left from
    // before.
    m_pPart->GetProgress().SetResult(0);
    // At about 2.7 seconds both fades are over. Either could set the result, and the exit's 2 is
    // the one that has to remain.
    Step(static_cast<int32_t>(0.5 / kStep));
    EXPECT_EQ(m_pPart->GetResult(), 2) << "both have run out: the exit's";
}

// --- Click routing ---

TEST_F(FrameUpdate, APressOnStackedObjectsUsesTheLaterInObjectOrder)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    CScriptedQuestObject& below = Object("table", location, {100, 100, 300, 300});
    CScriptedQuestObject& above = Object("cup", location, {150, 150, 250, 250});
    // The point lies in both rectangles, so only the order of the objects can decide.
    Press(200, 200);
    EXPECT_EQ(below.m_nClicks, 0);
    EXPECT_EQ(above.m_nClicks, 1);
    EXPECT_EQ(m_pPart->GetInput().GetStep().pUsed, &above);
}

TEST_F(FrameUpdate, AHiddenObjectItemTheInventoryDoesNotOfferIsPassedOverForTheOneBelow)
{
    CFlaggedLocation& scene = Location("ho1", true);
    TestSupport::EnterAtOnce(*m_pPart, &scene);
    CScriptedQuestObject& below = Object("feather", scene, {100, 100, 300, 300});
    CScriptedQuestObject& above = Object("cup", scene, {150, 150, 250, 250});
    below.MarkHOItem();
    above.MarkHOItem();
    // Only the feather is marked with the inventory. The cup is a hidden object item too and lies
    // on top at the pressed point, but being unmarked it lets the press through to the object
    // beneath.
    m_pPart->GetInventory()->MarkGroupItem(&below);
    Press(200, 200);
    EXPECT_EQ(above.m_nClicks, 0);
    EXPECT_EQ(below.m_nClicks, 1);
}

TEST_F(FrameUpdate, InAHiddenObjectSceneTheInventoryAreaShowsTheBackCursorAndAClickLeaves)
{
    m_app.m_bHardwareCursors = true;
    CFlaggedLocation& scene = Location("ho1", true);
    // One null entry makes the list of items to find non-empty without needing a real object. The
    // list is emptied again before the test ends.
    scene.SetItemsToFind({nullptr});
    TestSupport::EnterAtOnce(*m_pPart, &scene);
    // This point is on the panel but left of its cells: the panel begins at x -21 and the cells at
    // 79, with y 700 between 668 and 768.
    m_app.SetMouse(50, 700);
    Step();
    EXPECT_EQ(m_cursors.m_cursors.back(), 13);
    EXPECT_FALSE(m_pPart->GetInput().GetStep().bOverUi);
    // The press gives two recorded calls in a fixed order: going back with the exit-mode flag set,
    // then leaving the scene.
    Press(50, 700);
    EXPECT_EQ(m_pSteps->m_calls, (std::vector<std::string>{"GoBack 1", "LeaveHiddenObjectScene"}));
    scene.SetItemsToFind({});
}

TEST_F(FrameUpdate, MissClickPlaysOnlyWhileTheDesktopAsksForTheArrow)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    m_cursors.m_nDesktopCursor = 12;
    Press(500, 300);
    EXPECT_FALSE(Played("miss_click"));
    m_cursors.m_nDesktopCursor = 1;
    Press(500, 300);
    EXPECT_TRUE(Played("miss_click"));
    // Both presses count as empty clicks, in the progress and in the location. The desktop's
    // cursor decides only about the sound.
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nEmptyClicksInLocations, 2u);
    EXPECT_EQ(location.GetEmptyClicks(), 2);
}

TEST_F(FrameUpdate, FindStreaksUnlockTheirAchievementsByCountAndTime)
{
    m_app.AddActiveProfile();
    m_app.ReadAchievementsSetting(true);
    CFlaggedLocation& scene = Location("ho1", true);
    scene.SetItemsToFind({nullptr});
    TestSupport::EnterAtOnce(*m_pPart, &scene);
    std::vector<CScriptedQuestObject*> items;
    // Five items side by side, each 50 wide at a spacing of 100: item 3 covers x 300 to 350, so
    // the press at 310 finds it. Each must be marked as an item and with the inventory to be
    // accepted as a find.
    for (int32_t i = 0; i < 5; ++i) {
        CScriptedQuestObject& item =
            Object(("item" + std::to_string(i)).c_str(), scene, CRect{100.0f * i, 0.0f, 100.0f * i + 50.0f, 50.0f});
        item.MarkHOItem();
        m_pPart->GetInventory()->MarkGroupItem(&item);
        items.push_back(&item);
    }
    // Three finds in three successive steps, 0.06 seconds in all, unlock 103.
    for (int32_t i = 0; i < 3; ++i)
        Press(100.0f * i + 10.0f, 10.0f);
    EXPECT_EQ(m_pSteps->m_unlocked, (std::vector<int32_t>{103}));

    // Two more finds after a long pause: five in a row, but not within the minute.
    Step(static_cast<int32_t>(61.0 / kStep));
    // The fourth and fifth find come more than a minute after the first three. The streak itself
    // is not broken by the pause, so 205 is unlocked by the count of five, and nothing is unlocked
    // for speed.
    Press(310.0f, 10.0f);
    Press(410.0f, 10.0f);
    EXPECT_EQ(m_pSteps->m_unlocked, (std::vector<int32_t>{103, 205}));
    scene.SetItemsToFind({});
}

TEST_F(FrameUpdate, AnAchievementNoticeTakesAPressThatFallsOnItAndLetsOthersThrough)
{
    m_app.ReadAchievementsSetting(true);
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    // Covers the area under the notice as well, so a press that the notice does not take is sure
    // to show up as a click on this object.
    CScriptedQuestObject& object = Object("table", location, {0, 0, 1024, 600});
    // A notice of 200 x 50: an icon 100 wide beside no measured text (no fonts), the place's icon box 50 high.
    TestSupport::CPlaceBuilder place;
    place.Layer("notify").Object("icon").At(0, 0).Size(50, 50);
    // The image carries the achievement's number, the same 103 that is unlocked below.
    const CRefPtr<Engine::Graphics::CSprFile> pIcons =
        TestSupport::LoadSprFile(&m_app.Graphics(), "icons", {{"achivement_103", {Content::SImage(100, 50)}}});
    CRefPtr<CAchievements> pAchievements(new CAchievements(m_pPart.Get(), m_pPart->GetGameApplication(), pIcons.Get(),
                                                           place.File(), nullptr, nullptr, nullptr));
    pAchievements->Setup();
    pAchievements->Unlock(103);
    ASSERT_EQ(pAchievements->GetShown().size(), 1u);
    const CRefPtr<CAchievementNotice> pNotice = pAchievements->GetShown().front();
    ASSERT_FLOAT_EQ(pNotice->GetWidth(), 200.0f);
    ASSERT_FLOAT_EQ(pNotice->GetHeight(), 50.0f);
    m_pPart->GetHud().SetAchievementsView(pAchievements);
    // The notice stands centred at the top: 412..612 x 0..50.
    Step();
    // Centred on a screen 1024 wide: (1024 - 200) / 2 = 412. A press at (500, 20) is thus on the
    // notice and one at (500, 300) is well below it.
    EXPECT_FLOAT_EQ(pNotice->GetX(), 412.0f);
    Press(500, 20);
    EXPECT_EQ(object.m_nClicks, 0);
    EXPECT_TRUE(pNotice->IsHideRequested());
    Press(500, 300);
    EXPECT_EQ(object.m_nClicks, 1);
    // Taken out of the HUD before the local place and icons used by the view go out of scope.
    m_pPart->GetHud().SetAchievementsView(nullptr);
}

// --- Use and pickup ---

class UseAndPickup : public FrameUpdate {
protected:
    // Runs after the base constructor, so the part is ready. The key and the door have empty hit
    // areas because these tests pass them to the interaction and inventory code directly instead
    // of pressing on them.
    UseAndPickup()
    {
        m_pLocation = &Location("location1");
        TestSupport::EnterAtOnce(*m_pPart, m_pLocation);
        m_pItem = &Object("key", *m_pLocation, {});
        m_pTarget = &Object("door", *m_pLocation, {});
    }
    CFlaggedLocation* m_pLocation = nullptr;
    CScriptedQuestObject* m_pItem = nullptr;
    CScriptedQuestObject* m_pTarget = nullptr;
};

TEST_F(UseAndPickup, AnItemWithoutAMatchingActionCountsAnIncorrectUseFliesBackAndShowsAText)
{
    TestSupport::CLogCapture log;
    m_app.m_chapterOrder = {0};
    // The logger is shared by the whole process, so survey logging is switched on only around the
    // one call and off again at once.
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    // Sets the play time that the survey line must end with: 12.5 is printed as 12.500000.
    m_pPart->GetProgress().RestorePlayTime(12.5);
    m_pPart->GetInventory()->SelectItem(m_pItem, false);
    m_pPart->GetInteraction().ApplySelectedObject(m_pTarget, 0.0, 0.0);
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nIncorrectUses, 1u);
    // A use that fails is counted as an incorrect use only, and not a second time as an incorrect
    // click.
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nIncorrectClicks, 0u);
    EXPECT_TRUE(log.HasLine("SURVEY: CHAPTER1_INCORRECT_USE_<key>_TO_<door> = 12.500000"));
    EXPECT_EQ(m_pPart->GetInventory()->GetSelected(), nullptr);
    EXPECT_TRUE(m_pItem->IsReturnFlight());
    EXPECT_FALSE(m_pPart->GetMessages().GetFloatingText().IsEmpty());
    EXPECT_TRUE(Played("quest_fail"));
}

TEST_F(UseAndPickup, ALandingFiresTheConnectorsThatWaitedForItOnceAndPlaysItsSoundUnlessItReturned)
{
    LogicSDK::CLogicBlock* pOpen = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "open");
    LogicSDK::CLogicConnector* pWaiting =
        TestSupport::Connect(m_document, pOpen, 1, 0, m_pTarget->GetObjectBlock(), 0, 0);
    // Both connectors lead from the same action, one to the door and one to the key. Which of them
    // fires can therefore be told only by the marks put on pWaiting.
    LogicSDK::CLogicConnector* pOther = TestSupport::Connect(m_document, pOpen, 1, 0, m_pItem->GetObjectBlock(), 0, 0);
    // A connector that fires leaves this mark.
    TestSupport::SetBool(pWaiting->m_properties, "HideInventoryAfterScene", true);
    // Each firing plays the connector's sound.
    TestSupport::SetSample(pWaiting->m_properties, "PlaySoundFX", "chapter1", "wrong_combine");
    // Counts the bank calls that name the connector's sound, one for each firing.
    const auto firings = [&] {
        const std::vector<std::string> calls = m_bank.Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.find("wrong_combine") != std::string::npos; });
    };
    // The two waiters are crossed on purpose with the flights below: pOther waits for the door and
    // pWaiting for the key, so the key's landing must fire pWaiting and leave pOther in the list.
    m_pPart->GetPending().AddPickupWaiter({pOther, m_pTarget, true});
    m_pPart->GetPending().AddPickupWaiter({pWaiting, m_pItem, true});
    // The key is entered in the flight list twice. One landing has to remove both entries, which
    // leaves only the door.
    m_pPart->GetInventory()->AddPartInFlight(m_pItem);
    m_pPart->GetInventory()->AddPartInFlight(m_pItem);
    m_pPart->GetInventory()->AddPartInFlight(m_pTarget);
    ASSERT_FALSE(m_pPart->GetPending().IsInventoryHiddenAfterScene());
    ASSERT_FALSE(m_pPart->GetPending().WasActionExecuted());
    // Counts the landing sounds the frame has played so far. The list keeps growing, so the
    // expected numbers below are totals.
    const auto puts = [&] {
        const auto& sounds = m_pPart->GetFrame().GetPlayedInterfaceSounds();
        return std::count(sounds.begin(), sounds.end(), Engine::CString("hidden_part_put"));
    };

    m_pPart->OnHiddenPartPut(m_pItem, false, 1.0, 0.1);
    EXPECT_TRUE(m_pPart->GetPending().IsInventoryHiddenAfterScene());
    EXPECT_TRUE(m_pPart->GetPending().WasActionExecuted());
    ASSERT_EQ(m_pPart->GetPending().GetPickupWaiters().size(), 1u);
    EXPECT_EQ(m_pPart->GetPending().GetPickupWaiters()[0].pObject, m_pTarget);
    EXPECT_EQ(m_pPart->GetInventory()->GetPartsInFlight(), (std::vector<CQuestObject*>{m_pTarget}));
    EXPECT_EQ(puts(), 1);
    // The item stays where it is: landing takes nothing out of the inventory.
    EXPECT_FALSE(m_pItem->IsDone());

    // Only once; a flight back into a cell lands without the sound.
    // A fired connector carries the fired flag.
    constexpr uint8_t kFired = 0x02;
    EXPECT_NE(pWaiting->m_nFlags & kFired, 0);
    EXPECT_EQ(firings(), 1);
    // The key lands a second time. Its waiter is gone, so nothing fires, but the landing is not a
    // return and plays its sound, which brings the total to two.
    m_pPart->OnHiddenPartPut(m_pItem, false, 1.0, 0.1);
    EXPECT_EQ(firings(), 1) << "the waiter left with the first landing";
    // The door taken up and given up again flies back to its cell.
    m_pPart->GetInventory()->SelectItem(m_pTarget, false);
    m_pPart->GetInventory()->CancelSelection(true);
    ASSERT_TRUE(m_pTarget->IsReturnFlight());
    // The second argument marks a flight back to the cell. Such a landing still settles the door's
    // waiter and clears its flight, yet adds no sound, so the total stays at two.
    m_pPart->OnHiddenPartPut(m_pTarget, true, 1.0, 0.1);
    EXPECT_EQ(puts(), 2);
    EXPECT_FALSE(m_pPart->GetPending().HasPickupWaiters());
    EXPECT_TRUE(m_pPart->GetInventory()->GetPartsInFlight().empty());
}

TEST_F(UseAndPickup, AMatchingActionTriggersItsBlockAndCanApplySelectedObjectMakesAPlainClick)
{
    LogicSDK::CLogicBlock* pUse = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "use");
    // Links key, "use" and door in a chain. This is what makes the key usable on the door: the
    // first use is allowed, reaches the action and counts no mistake.
    TestSupport::Connect(m_document, m_pItem->GetObjectBlock(), 1, 0, pUse, 0, 0);
    TestSupport::Connect(m_document, pUse, 1, 0, m_pTarget->GetObjectBlock(), 0, 0);
    m_pPart->GetInventory()->SelectItem(m_pItem, false);
    EXPECT_TRUE(m_pPart->GetInteraction().CanInteractWith(m_pTarget));
    m_pPart->GetInteraction().ApplySelectedObject(m_pTarget, 0.0, 0.0);
    EXPECT_NE(pUse->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nIncorrectUses, 0u);
    EXPECT_TRUE(m_pPart->GetPending().WasActionExecuted());
    // The action's "ActionFlags" lack 1: the item used is not taken, it leaves the cursor for its cell.
    EXPECT_EQ(m_pPart->GetInventory()->GetSelected(), nullptr);

    // From here the door also has an action for a plain click. With "CanApplySelectedObject" set,
    // applying the key must trigger this one and leave "use" alone.
    LogicSDK::CLogicBlock* pOpen = ClickAction(*m_pTarget, "open");
    TestSupport::SetBool(m_pTarget->GetObjectBlock()->m_properties, "CanApplySelectedObject", true);
    // Clears the reached flag left by the first half; otherwise the check that "use" is not
    // reached again would fail on the old value.
    pUse->m_nFlags = 0;
    m_pPart->GetInventory()->SelectItem(m_pItem, false);
    m_pPart->GetInteraction().ApplySelectedObject(m_pTarget, 0.0, 0.0);
    EXPECT_NE(pOpen->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    EXPECT_EQ(pUse->m_nFlags & CQuestLogicController::kReachedFlag, 0);
    m_pPart->GetInventory()->CancelSelection(false);
}

TEST_F(UseAndPickup, TheNoFeedbackByteCountsNothing)
{
    TestSupport::SetBool(m_pTarget->GetObjectBlock()->m_properties, "DisableMessages", true);
    // Reads the door's settings from its block. It has to follow the property change, or the
    // object would not have the new value.
    m_pPart->GetLoader().ReadObjectSettings(*m_pTarget);
    // Applied first with nothing selected and then with the key selected, which covers both a
    // wrong click and a wrong use. Neither is counted or gives a text.
    m_pPart->GetInteraction().ApplySelectedObject(m_pTarget, 0.0, 0.0);
    m_pPart->GetInventory()->SelectItem(m_pItem, false);
    m_pPart->GetInteraction().ApplySelectedObject(m_pTarget, 0.0, 0.0);
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nIncorrectUses, 0u);
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nIncorrectClicks, 0u);
    EXPECT_TRUE(m_pPart->GetMessages().GetFloatingText().IsEmpty());
    // Unlike a wrong use with messages on, the key stays selected and does not fly back.
    EXPECT_EQ(m_pPart->GetInventory()->GetSelected(), m_pItem);
    m_pPart->GetInventory()->CancelSelection(false);
}

TEST_F(UseAndPickup, RandomTextsNeverRepeatTwiceInARowAndASingleTextIsAlwaysShown)
{
    std::string previous;
    // Compares each pick with the one just before it. The same text may come back later, but not
    // twice running, and 40 picks give a repeat plenty of chances to show.
    for (int32_t i = 0; i < 40; ++i) {
        const std::string text = m_pPart->GetInteraction().PickIncorrectClickMessage().CStr();
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, previous);
        previous = text;
    }
    // Declared outside the loop, so all five calls share one variable. The rule against repeats
    // must not exclude a text that is the only choice.
    int32_t nPrevious = 0;
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(m_pPart->GetInteraction().PickRandomMessage("HINT_MESSAGES_%i", nPrevious).CStr()), "");
}

TEST_F(UseAndPickup, ANotebookPageIsTakenOnce)
{
    // The page flies to the notebook button with its tail, along the common place's path; an item taken at once
    // shows its cell effect.
    m_pPart->GetResources().SetObjectsEffects(
        m_pPart->GetResources().GetEffectFiles()->LoadFileRef("glim/objects.glim"));
    m_pPart->GetResources().SetCreatedInventoryEffects(
        m_pPart->GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created-inventory.glim"));
    // Loaded only if the part has no common place yet, so one already set is kept.
    if (!m_pPart->GetResources().GetCommonPlace())
        m_pPart->GetResources().SetCommonPlace(
            m_pPart->GetResources().GetPlaceFiles()->LoadPlaceFile("place/common.place", false));
    TestSupport::SetBool(m_pTarget->GetObjectBlock()->m_properties, "NotebookPage", true);
    m_pPart->GetLogicHost().PickupObject(m_pTarget, true, 1, 0);
    EXPECT_TRUE(m_pTarget->IsNotebookPageTaken());
    EXPECT_TRUE(m_pTarget->IsFlying());
    EXPECT_EQ(m_pPart->GetInventory()->GetPartsInFlight(), (std::vector<CQuestObject*>{m_pTarget}));
    // Picking up the same page again must change nothing: one flight is still listed. The page is
    // not an inventory item either, so the item list stays empty.
    m_pPart->GetLogicHost().PickupObject(m_pTarget, true, 1, 0);
    EXPECT_EQ(m_pPart->GetInventory()->GetPartsInFlight().size(), 1u);
    EXPECT_EQ(m_pPart->GetInventory()->GetItems().size(), 0u);

    // The key is taken without a flight and is in the first cell right after the call.
    m_pPart->GetLogicHost().PickupObject(m_pItem, false, 0, 0);
    EXPECT_TRUE(m_pItem->IsInInventory());
    EXPECT_EQ(m_pPart->GetInventory()->IndexOf(m_pItem), 0);
}

TEST_F(UseAndPickup, WithoutTheFileNameLookupPlaceFilesAreFoundByTheirNumber)
{
    // With the fixture's "location1" at index 0 these become indices 1 to 4, so "ho1" is at 3 and
    // "ho2" at 4.
    for (const char* pName : {"l2", "l3", "ho1", "ho2"})
        Location(pName);
    m_pPart->GetChapter().SetOrdinaryLocationCount(3);
    m_pPart->GetProgress().SetLocationsFromXml(false);
    // A location number is used directly as the index: 3 gives the entry at 3.
    EXPECT_EQ(m_pPart->FindLocationByPlaceFileName("place/chapter1/location3.place"),
              m_pPart->GetChapter().GetLocations()[3]);
    // Hidden object scenes are numbered from one and follow the ordinary locations: 3 ordinary
    // ones plus 2 minus 1 gives index 4.
    EXPECT_EQ(m_pPart->FindLocationByPlaceFileName("place/chapter1/ho2.place"),
              m_pPart->GetChapter().GetLocations()[4]);
    // Paths that must give null: a number past the end, no number at all, a number followed by a
    // letter, a scene beyond the list (3 + 9 - 1 = 11 of five entries) and a path without the
    // ".place" ending.
    for (const char* pPath : {"place/chapter1/location99.place", "place/chapter1/location.place",
                              "place/chapter1/ho0x.place", "place/chapter1/ho9.place", "place/chapter1/location1"})
        EXPECT_EQ(m_pPart->FindLocationByPlaceFileName(pPath), nullptr) << pPath;
}

TEST_F(UseAndPickup, CancellingAnInteractionPutsAPendingDeselectionBackWithoutFlight)
{
    m_pPart->GetInventory()->SelectItem(m_pItem, false);
    m_pPart->GetLocationHost().CancelInteraction(false, false, false, false);
    EXPECT_EQ(m_pPart->GetInventory()->GetSelected(), m_pItem);
    // The first cancel left the key selected because no deselection was pending. With one
    // deferred, the same call carries it out, puts the key back without a flight and clears the
    // request.
    m_pPart->GetSelection().DeferDeselection();
    m_pPart->GetLocationHost().CancelInteraction(false, false, false, false);
    EXPECT_EQ(m_pPart->GetInventory()->GetSelected(), nullptr);
    EXPECT_FALSE(m_pItem->IsReturnFlight());
    EXPECT_FALSE(m_pPart->GetSelection().IsDeselectionPending());
}

// --- Misclicks ---

class Misclicks : public FrameUpdate {
protected:
    Misclicks()
    {
        m_pScene = &Location("ho1", true);
        // Gives the scene a non-empty list of items to find, and the destructor empties it again.
        // That destructor runs before the base one, while the scene still exists.
        m_pScene->SetItemsToFind({nullptr});
        TestSupport::EnterAtOnce(*m_pPart, m_pScene);
        TestSupport::CPlaceBuilder common;
        common.Layer("default_cutsor_crash").Object("crash").Sprite(1).At(0, 0).Size(8, 8);
        common.SubScene("default_cursor_crash", 0.8);
        m_pCommon = common.File();
        m_pPart->GetResources().SetCommonPlace(m_pCommon);
    }
    ~Misclicks() override { m_pScene->SetItemsToFind({}); }
    CFlaggedLocation* m_pScene = nullptr;
    CRefPtr<PlaceSDK::CPlaceFile> m_pCommon;
};

TEST_F(Misclicks, TheFourthPressOnNothingFreezesTheCursorAndPinsTheMouse)
{
    // Three presses only raise the count. There is no freeze and no sound until the fourth.
    for (int32_t i = 0; i < 3; ++i)
        Press(500, 300);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 3);
    EXPECT_EQ(m_pPart->GetInput().GetFreezeTime(), 0.0);
    EXPECT_FALSE(Played("ho_wrong_click"));
    m_app.m_bHardwareCursors = true;
    // Taken right before the fourth press, so that the difference of two covers just the effects
    // of that press. The crash effect is made last and is therefore read from the final index.
    const int32_t nBefore = m_pPart->GetResources().GetCreatedAbsEffects()->GetEmitterCount();
    Press(510, 320);
    EXPECT_TRUE(Played("ho_wrong_click"));
    EXPECT_EQ(m_pPart->GetInput().GetFreezeTime(), 2.0);
    EXPECT_EQ(m_pPart->GetInput().GetFreezePos()[0], 510);
    EXPECT_EQ(m_pPart->GetInput().GetFreezePos()[1], 320);
    EXPECT_EQ(std::string(m_pPart->GetMessages().GetFloatingText().CStr()), "Too many wrong clicks.");
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nCursorFreezesInHO, 1u);
    EXPECT_EQ(m_pScene->GetFreezes(), 1);
    // The crash effect at the mouse besides the press's click effect.
    const int32_t nEmitters = m_pPart->GetResources().GetCreatedAbsEffects()->GetEmitterCount();
    ASSERT_EQ(nEmitters, nBefore + 2);
    CRefPtr<Engine::CGlimEmitterInstance> pCrash =
        m_pPart->GetResources().GetCreatedAbsEffects()->GetEmitterAt(nEmitters - 1);
    EXPECT_EQ(pCrash->m_fX, 510.0f);
    EXPECT_EQ(pCrash->m_fY, 320.0f);

    // Moves the mouse away from the frozen point. Each of the two steps that follow must send it
    // back to (510, 320), once per step.
    m_app.SetMouse(10, 10);
    m_pSteps->m_mouseMoves.clear();
    Step(2);
    EXPECT_EQ(m_pSteps->m_mouseMoves, (std::vector<std::pair<int32_t, int32_t>>{{510, 320}, {510, 320}}));
    EXPECT_EQ(m_cursors.m_cursors.back(), 15);
    // 101 steps are a little more than the two seconds of the freeze. When it ends the misclick
    // count starts again from zero.
    Step(static_cast<int32_t>(2.0 / kStep) + 1);
    EXPECT_EQ(m_pPart->GetInput().GetFreezeTime(), 0.0);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 0);
}

TEST_F(Misclicks, PressesFartherApartThanTheResetTimeCountOneEach)
{
    Press(500, 300);
    // 252 steps, or 5.04 seconds, are enough for the count to fall back to zero, so the next press
    // counts as the first and not as the second.
    Step(static_cast<int32_t>(5.0 / kStep) + 2);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 0);
    Press(500, 300);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 1);
}

TEST_F(Misclicks, PressesOverTheHudUnderTouchOrInAutomaticPlayNeverCount)
{
    // The point lies on the inventory panel, which spans y 668 to 768.
    Press(500, 700);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 0);
    // The same direct call is made three times and only the mode differs. Automatic play and touch
    // leave the count at zero; the last call, with both off, shows that the call would otherwise
    // add one.
    m_app.SetAutoPlay(true);
    m_pPart->GetInteraction().UpdateMisclicks(false, true, nullptr, kStep);
    m_app.SetAutoPlay(false);
    m_app.SetTouch(3);
    m_pPart->GetInteraction().UpdateMisclicks(false, true, nullptr, kStep);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 0);
    m_app.SetTouch(0);
    m_pPart->GetInteraction().UpdateMisclicks(false, true, nullptr, kStep);
    EXPECT_EQ(m_pPart->GetInput().GetMisclicks(), 1);
}

TEST_F(Misclicks, TheCrashRunsForwardThenBackwardFromAPositionTakenAgainAtHalfTime)
{
    // The fourth press on nothing freezes the cursor for two seconds.
    for (int32_t i = 0; i < 4; ++i)
        Press(500, 300);
    ASSERT_EQ(m_pPart->GetInput().GetFreezeTime(), 2.0);
    m_app.SetMouse(40, 50);
    // During the first half of the freeze the crash time is the time passed: 0.5 here and 0.75
    // after the next call.
    m_pPart->GetInteraction().UpdateMisclicks(false, false, nullptr, 0.5);
    EXPECT_DOUBLE_EQ(m_pPart->GetInput().GetCrashTime(), 0.5);
    m_pPart->GetInteraction().UpdateMisclicks(false, false, nullptr, 0.25);
    EXPECT_DOUBLE_EQ(m_pPart->GetInput().GetCrashTime(), 0.75);
    EXPECT_FALSE(m_pPart->GetInput().IsCrashPositionCaptured());
    // 1.25 of the 2 seconds are now gone, so the second half has begun. The crash time is what is
    // left, 2 - 1.25 = 0.75, and the freeze position is taken anew from the mouse at (40, 50).
    m_pPart->GetInteraction().UpdateMisclicks(false, false, nullptr, 0.5);
    EXPECT_DOUBLE_EQ(m_pPart->GetInput().GetCrashTime(), 0.75);
    EXPECT_TRUE(m_pPart->GetInput().IsCrashPositionCaptured());
    EXPECT_EQ(m_pPart->GetInput().GetFreezePos()[0], 40);
    // The position was already taken for this half, so moving the mouse again must not change it:
    // x stays 40 while the crash time falls to 0.25.
    m_app.SetMouse(90, 90);
    m_pPart->GetInteraction().UpdateMisclicks(false, false, nullptr, 0.5);
    EXPECT_DOUBLE_EQ(m_pPart->GetInput().GetCrashTime(), 0.25);
    EXPECT_EQ(m_pPart->GetInput().GetFreezePos()[0], 40);
    // Uses up the last 0.25 seconds. The freeze time stops at zero and the captured mark is
    // cleared for the next freeze.
    m_pPart->GetInteraction().UpdateMisclicks(false, false, nullptr, 0.5);
    EXPECT_FALSE(m_pPart->GetInput().IsCrashPositionCaptured());
    EXPECT_EQ(m_pPart->GetInput().GetFreezeTime(), 0.0);
}

// An item whose picture is one frame of the size given.
class CFramedItem : public CQuestObject {
public:
    // The sprite instance is given the address of m_sprite, so the sprite must be declared before
    // it. The frame is added in the body, after both members exist.
    CFramedItem(CPartGame* pPart, int32_t nWidth, int32_t nHeight)
        : CQuestObject(pPart, nullptr, nullptr), m_sprite(nullptr), m_instance(nullptr, &m_sprite, nullptr)
    {
        TestSupport::AddWholeFrame(m_sprite, nWidth, nHeight);
    }
    Engine::Graphics::CSpriteInstance* GetPictureInstance() const override
    {
        // The accessor is const but has to return an instance the caller may change, so the const
        // is cast away from a member that is not itself const.
        return const_cast<Engine::Graphics::CSpriteInstance*>(&m_instance);
    }

private:
    Engine::Graphics::SprFile::CAnimSprite m_sprite;
    Engine::Graphics::CSpriteInstance m_instance;
};

TEST_F(FrameUpdate, AutomaticPlayThroughPuzzlesGoesOnOnlyAtAPuzzleThatKeepsTheItemPanel)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    LogicSDK::CLogicBlock* pBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), "puzzle");
    std::vector<std::string> calls;
    CRefPtr<TestSupport::CRecordingLogicObject> pPuzzle(new TestSupport::CRecordingLogicObject(pBlock, calls));
    // The first step of automatic play asks for its hint; the next waits "full_auto_hint_time" (2 s), longer than
    // the cases below take.
    m_app.SetAutoPlay(true, true);
    Step();
    location.SetActiveLogicObject(pPuzzle.Get());
    struct SCase {
        bool bUses, bShows, bGoesOn;
    };
    // Automatic play goes on only for a puzzle that uses the panel and does not show it. Using it
    // and showing it stops the play, and so does not using it.
    for (const SCase& c : {SCase{true, false, true}, SCase{true, true, false}, SCase{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.bUses << c.bShows);
        pPuzzle->m_bUsesHoPanel = c.bUses;
        pPuzzle->m_bShowsHoPanel = c.bShows;
        // Switched on again for each case, because the case before may have ended it.
        m_app.SetAutoPlay(true, true);
        Step();
        EXPECT_EQ(m_app.IsAutoPlayActive(), c.bGoesOn);
    }
    m_app.SetAutoPlay(false);
    // Takes the puzzle out of the location before the local pointer to it goes.
    location.SetActiveLogicObject(nullptr);
}

TEST_F(FrameUpdate, TheDropRectangleIsAQuarterOfTheItemsPictureFrameAboutThePointerAndItsOffset)
{
    TestSupport::EnterAtOnce(*m_pPart, &Location("location1"));
    // A local item that the panel will hold, so the selection is cancelled at the end while the
    // item still exists.
    CFramedItem item(m_pPart.Get(), 80, 40);
    // A press on the item's cell 10 px left of and 4 px below its centre (60, 43) takes it up there.
    m_pPart->GetInventory()->AddItem(&item, false, true);
    // The cells are laid out in HUD coordinates, whereas a press is given in screen coordinates,
    // so the point goes through the HUD matrix first.
    const CVector2 press = m_pPart->GetSpaces().GetHud().TransformPoint({50.0f, 47.0f});
    Press(press.x, press.y);
    ASSERT_EQ(m_pPart->GetInventory()->GetSelected(), &item);
    // The offset runs from the pressed point to the cell's centre: 60 - 50 = 10 and 43 - 47 = -4.
    // Added to the mouse at (300, 200) it puts the item's centre at (310, 196).
    ASSERT_EQ(m_pPart->GetInventory()->GetDragOffset(), (CVector2{10, -4}));
    m_app.SetMouse(300, 200);
    Step();
    const SStepInput& in = m_pPart->GetInput().GetStep();
    ASSERT_TRUE(in.bHasDropRect);
    // "inventory_object_use_percent" is 1: 80 x 40 covers 20 x 10 about (310, 196).
    EXPECT_FLOAT_EQ(in.dropRect.left, 300.0f);
    // Each side of the picture is quartered: 80 / 4 = 20 gives 10 either side of 310, and 40 / 4 =
    // 10 gives 5 above and below 196.
    EXPECT_FLOAT_EQ(in.dropRect.right, 320.0f);
    EXPECT_FLOAT_EQ(in.dropRect.top, 191.0f);
    EXPECT_FLOAT_EQ(in.dropRect.bottom, 201.0f);
    m_pPart->GetInventory()->CancelSelection(false);
}

// --- Touch ---

class Touch : public FrameUpdate {
protected:
    Touch()
    {
        m_app.SetTouch(1);
        m_pLocation = &Location("location1");
        TestSupport::EnterAtOnce(*m_pPart, m_pLocation);
        // A view of 1024 x 768 over an area twice as wide and high, so there is something to pan
        // and zoom. The other tests of this fixture set scale and offsets on it directly.
        m_pPart->GetWindows().SetPanZoomView(
            std::make_unique<Engine::CPanZoomView>(CRect{0, 0, 2048, 1536}, 1024.0f, 768.0f, &m_app));
    }
    CFlaggedLocation* m_pLocation = nullptr;
};

TEST_F(Touch, ATouchDownPansTheViewExceptOverTheInventory)
{
    Object("lamp", *m_pLocation, {100, 100, 200, 200});
    EXPECT_TRUE(m_pPart->CanStartDrag(CVector2{150, 150})) << "an object is no exception";
    EXPECT_TRUE(m_pPart->CanStartDrag(CVector2{500, 300}));
    // The point lies on the inventory panel, where a touch is for the items and must not move the
    // view.
    EXPECT_FALSE(m_pPart->CanStartDrag(CVector2{500, 700}));
}

TEST_F(Touch, EdgeScrollAtZoomTwoMovesTwiceAsFarAsAtZoomOne)
{
    CQuestObject item(m_pPart.Get(), nullptr, nullptr);
    // The edge scroll is tried with an item held and being dragged, so both states are set up
    // first. The item is local and is deselected at the end.
    m_pPart->GetInventory()->TakeItem(&item);
    m_pPart->GetInventory()->StartItemDrag();
    // Puts the view back to the same offsets for each zoom and returns how far the x offset moved
    // in 0.1 seconds with the pointer 10 px from the left edge: 30 at zoom one and 60 at zoom two.
    const auto scrolled = [&](float fZoom) {
        Engine::CPanZoomView& view = *m_pPart->GetPanZoomView();
        view.m_scale = fZoom;
        view.m_maxScale = 4.0f;
        view.m_offsetX = -500.0f;
        view.m_offsetY = -500.0f;
        m_pPart->GetInteraction().UpdateEdgeScroll(CVector2{10, 300}, 0.1);
        return view.m_offsetX + 500.0f;
    };
    const float fOne = scrolled(1.0f);
    EXPECT_FLOAT_EQ(fOne, 30.0f);
    EXPECT_FLOAT_EQ(scrolled(2.0f), 2.0f * fOne);
    m_pPart->GetInventory()->Deselect();
}

TEST_F(Touch, AHintedPointInsideTheInsetLeavesTheViewAndOneOutsideResetsIt)
{
    Engine::CPanZoomView& view = *m_pPart->GetPanZoomView();
    view.m_scale = 2.0f;
    view.m_offsetX = -512.0f;
    view.m_offsetY = -384.0f;
    // At scale 2 with an x offset of -512 the view shows x from 256 to 768. The point at 512 is
    // its middle, so nothing moves; 260 is only 4 inside the left edge and so lies outside the
    // inset.
    m_pPart->GetInteraction().FocusViewIfOutside(CVector2{512, 384});
    EXPECT_EQ(view.m_scale, 2.0f);
    EXPECT_EQ(view.m_offsetX, -512.0f);
    m_pPart->GetInteraction().FocusViewIfOutside(CVector2{260, 384});
    // The reset may run as an animation or change the scale at once, and either is accepted.
    EXPECT_TRUE(view.IsAnimating() || view.m_scale != 2.0f);
}

TEST_F(Touch, ADraggedItemDropsOnReleaseOutsideTheHudAndIsCancelledOverIt)
{
    // Each case takes up an item of its own, which has not flown back yet.
    std::deque<CQuestObject> items;
    CInventoryPanel& inventory = *m_pPart->GetInventory();
    struct SCase {
        const char* pName;
        bool bOverHud, bOverUi, bPress, bRelease, bDragStarted, bDragged;
        // After: press, release, still selected, flying back, drag act.
        bool bPressAfter, bReleaseAfter, bSelected, bFlyBack, bDragAct;
    };
    // The six inputs come first and the five expected results after them. In "release drops" the
    // release is turned into a press marked as a drag act, and the item stays selected so that the
    // click routing can use it. A press on the HUD or interface is swallowed and gives the item up
    // without a flight, while a dragged item released there flies back.
    for (const SCase& c : {
             SCase{"release drops", false, false, false, true, false, true, true, false, true, false, true},
             SCase{"undragged acts not", false, false, false, false, false, false, false, false, true, false, false},
             SCase{"press over HUD", true, false, true, false, true, false, false, false, false, false, false},
             SCase{"press over UI", false, true, true, true, true, false, false, false, false, false, false},
             SCase{"release over UI", false, true, false, true, false, true, false, false, false, true, false},
             SCase{"hover over UI", false, true, false, false, false, true, false, false, true, false, false},
         }) {
        SCOPED_TRACE(c.pName);
        // A deque does not move its elements when it grows at the end, so the reference and the
        // address given to the panel stay valid through the later cases.
        CQuestObject& item = items.emplace_back(m_pPart.Get(), nullptr, nullptr);
        // Ends what the previous case left of its drag; otherwise the started and dragged marks
        // would carry over.
        inventory.AbandonDrag();
        inventory.TakeItem(&item);
        if (c.bDragStarted)
            inventory.MarkDragStarted();
        if (c.bDragged)
            inventory.StartItemDrag();
        // The step's input is reset and filled in by hand, so only the flags of the case are set
        // when the drag is handled.
        m_pPart->GetInput().GetStep() = {};
        SStepInput& in = m_pPart->GetInput().GetStep();
        in.bOverHud = c.bOverHud;
        in.bOverUi = c.bOverUi;
        in.bPress = c.bPress;
        in.bRelease = c.bRelease;
        in.bSelectedAtStart = true;
        in.fGameStep = kStep;
        m_pPart->GetInteraction().UpdateTouchDrag(true);
        EXPECT_EQ(in.bPress, c.bPressAfter);
        EXPECT_EQ(in.bRelease, c.bReleaseAfter);
        EXPECT_EQ(inventory.GetSelected() == &item, c.bSelected);
        EXPECT_EQ(item.IsReturnFlight(), c.bFlyBack);
        EXPECT_EQ(in.bDragAct, c.bDragAct);
    }
    // Leaves the panel without a selection before the items are destroyed.
    inventory.Deselect();
}

TEST_F(Touch, TheDragFadeClimbsAtThreePerSecondWhileItsDirectionIsSetAndFallsAfterTheLastStep)
{
    // A step of 0.1 seconds at three per second changes the fade by 0.3.
    m_pPart->GetInput().GetStep().fGameStep = 0.1;
    m_pPart->GetInput().FadeDragIn();
    m_pPart->GetInteraction().UpdateTouchDrag(false);
    EXPECT_FLOAT_EQ(m_pPart->GetInput().GetDragFade(), 0.3f);
    EXPECT_TRUE(m_pPart->GetInput().IsDragFadingIn()) << "only the last step clears the direction";
    // Three more steps go from 0.3 to 0.6 and 0.9 and then stop at 1.0 instead of reaching 1.2.
    // The direction has to be set anew each time, because a last step clears it.
    for (int i = 0; i < 3; ++i) {
        m_pPart->GetInput().FadeDragIn();
        m_pPart->GetInteraction().UpdateTouchDrag(true);
    }
    EXPECT_FLOAT_EQ(m_pPart->GetInput().GetDragFade(), 1.0f);
    EXPECT_FALSE(m_pPart->GetInput().IsDragFadingIn());
    // No direction is set any more, so this step falls by the same 0.3, from 1.0 to 0.7.
    m_pPart->GetInteraction().UpdateTouchDrag(true);
    EXPECT_FLOAT_EQ(m_pPart->GetInput().GetDragFade(), 0.7f);
}

TEST_F(Touch, TutorialGesturesSetTheViewsPermissions)
{
    CRefPtr<TestSupport::CScriptedTutorial> pTutorial(new TestSupport::CScriptedTutorial());
    m_pPart->GetWindows().SetTutorial(pTutorial);
    Engine::CPanZoomView& view = *m_pPart->GetPanZoomView();
    // A step that waits for a gesture allows only that gesture; (the view's scale keeps the steps waiting).
    view.m_maxScale = 4.0f;
    view.m_scale = 2.0f;
    // The three numbers are the permissions for dragging the view, zooming in by wheel and double
    // tapping, in that order. A step without a gesture allows all of them; a zoom step leaves only
    // the wheel and a move step only the drag.
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"", {1, 1, 1}},
        {"wait_for_zoom_in=\"1\"", {0, 1, 0}},
        {"wait_for_zoom_out=\"1\"", {0, 1, 0}},
        {"wait_for_move=\"1\"", {1, 0, 0}}};
    for (const auto& [attributes, allowed] : cases) {
        TestSupport::LoadTutorialXml(*pTutorial, "<tutorial><part id=\"1\"><step " + attributes +
                                                     " text_id=\"T\"/></part></tutorial>");
        m_pPart->GetInteraction().UpdateTutorialGestures();
        EXPECT_EQ((std::vector<int>{view.m_bDragPanAllowed, view.m_bWheelZoomInAllowed, view.m_bDoubleTapAllowed}),
                  allowed)
            << attributes;
    }
    // Zooming in far enough, and back out, lets the step go on.
    view.m_scale = 3.9f;
    // A scale of 3.9 out of a maximum of 4 is near enough to count as zoomed in, and the scale of
    // 1 set next counts as zoomed out.
    m_pPart->GetInteraction().UpdateTutorialGestures();
    view.m_scale = 1.0f;
    m_pPart->GetInteraction().UpdateTutorialGestures();
    EXPECT_EQ(pTutorial->m_calls, (std::vector<std::string>{"ZoomedIn", "ZoomedOut"}));
    // Takes the tutorial out of the part again once its calls have been compared.
    m_pPart->GetWindows().SetTutorial(nullptr);
}

TEST_F(Touch, TheClassicHintWaitsForTheScenesFirstThreeSecondsOnItsOwnClock)
{
    CFlaggedLocation& scene = Location("ho1", true);
    TestSupport::EnterAtOnce(*m_pPart, &scene);
    const auto hints = [this] {
        return std::count(m_pSteps->m_order.begin(), m_pSteps->m_order.end(), "ClassicHoHint");
    };
    // Unlike Step, this also updates the animations, which move the scene's clock that the loops
    // below wait on. The animations come first, so the step sees the new clock time.
    const auto frame = [this] {
        m_fNow += kStep;
        m_pPart->UpdateAnimations(m_fNow, kStep);
        m_pPart->StepUpdate(m_fNow, kStep);
    };
    // 3 s of the scene's own clock hold the hint back; the steps after let it come.
    while (scene.GetClockTime() < 2.9)
        frame();
    // The loop stops at about 2.9 seconds and the next at about 3.05. Keeping clear of 3 on both
    // sides means that one step more or less does not change the outcome. Without touch, as in the
    // test of the step order, the same call comes in the very first step.
    EXPECT_EQ(hints(), 0);
    while (scene.GetClockTime() < 3.05)
        frame();
    EXPECT_GE(hints(), 1);
}

// --- The location's step and scenes through the frame ---

// A puzzle that counts its updates, records the button each saw and takes the click when told.
class CFramePuzzle final : public TestSupport::CQuietTestPuzzle {
public:
    using CQuietTestPuzzle::CQuietTestPuzzle;
    // Returns whether the puzzle took the click; true keeps the press from the objects behind it.
    // UpdateTime has to be called here, as it is what moves the play time the tests read.
    bool Update(double, double fStep) override
    {
        m_buttons.push_back(IsButtonDown());
        UpdateTime(fStep);
        return m_bTakesClick;
    }
    // Gets one entry for each update, so its size is also the number of updates.
    std::vector<bool> m_buttons;
    bool m_bTakesClick = false;
};

class LocationFrames : public FrameUpdate {
protected:
    // One frame as the application runs it: the animations, then the step.
    void Frame(int32_t nFrames = 1)
    {
        for (int32_t i = 0; i < nFrames; ++i) {
            m_fNow += kStep;
            m_pPart->UpdateAnimations(m_fNow, kStep);
            m_pPart->StepUpdate(m_fNow, kStep);
        }
    }
    // A puzzle of an action-object block with its controller, open in the location.
    CFramePuzzle& OpenPuzzle(CQuestLocationController& location, CQuestActionObjectController*& pController)
    {
        auto* pBlock = static_cast<LogicSDK::CLogicActionObjectBlock*>(TestSupport::AddBlock(
            m_document, m_pLayer, m_document.CreateActionObjectBlock(), "puzzle"));
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 0);
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", 4);
        // The controller is created from the part's table, reads its parameters from the block and
        // is then registered for it. It goes back through the reference argument, so a test can
        // ask it whether the puzzle was completed.
        pController = m_pPart->GetControllerTable().Create<CQuestActionObjectController>(m_pPart.Get());
        pController->ReadBlockParams(pBlock);
        m_pPart->GetControllerTable().Register(pBlock, pController);
        // Nothing in this fixture keeps the puzzle apart from the location it is opened in. The
        // returned reference is therefore good only while the puzzle is the location's active
        // object, and must not be used after a frame has completed it.
        auto* pPuzzle = new CFramePuzzle(m_pPart.Get(), pBlock);
        location.SetActiveLogicObject(pPuzzle);
        return *pPuzzle;
    }
    // A marker of the "hint_%i" index the location shows on no object: it fades in from the next frame.
    static CQuestHintMarker& ShownMarker(CQuestLocationController& location, int32_t nIndex)
    {
        location.AddHintMarkerForObject(nullptr, nullptr, nullptr, true, nIndex);
        // New markers are added at the end of the list, so the last one is the marker just made.
        CQuestHintMarker& marker = *location.GetHintMarkers().back();
        EXPECT_TRUE(marker.IsFadingIn());
        return marker;
    }
};

TEST_F(LocationFrames, FramesRunTheCurrentLocationsClockMainSceneAndOpenPuzzle)
{
    CFlaggedLocation& location = Location("location1");
    CFlaggedLocation& other = Location("location0");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    CQuestActionObjectController* pController = nullptr;
    CFramePuzzle& puzzle = OpenPuzzle(location, pController);
    // Three frames give the puzzle three updates and 0.06 seconds of play time. The location's
    // clock shows only 0.04, because its first frame just sets the starting point. The location
    // that is not current stays at zero.
    Frame(3);
    EXPECT_NEAR(location.GetClockTime(), 2 * kStep, 1e-9) << "the clock adds the steps after its first frame";
    EXPECT_EQ(other.GetClockTime(), 0.0);
    ASSERT_EQ(location.GetScenePlayer().GetPlaybackCount(), 1);
    EXPECT_STREQ(location.GetScenePlayer().GetPlayback(0)->GetName().CStr(), "main");
    EXPECT_EQ(puzzle.m_buttons.size(), 3u);
    EXPECT_NEAR(puzzle.GetPlayTime(), 3 * kStep, 1e-9);

    // The puzzle finishes: the next frame completes its block and lets it go.
    puzzle.MarkCompleted();
    Frame();
    EXPECT_TRUE(pController->IsCompleted());
    EXPECT_FALSE(location.GetActiveLogicObject());
    EXPECT_EQ(m_pPart->GetProgress().GetCounts().nMiniGamesWon, 1);
}

TEST_F(LocationFrames, APressThePuzzleTakesReachesNoObjectAndOneItLeavesDoes)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    CScriptedQuestObject& object = Object("lamp", location, {100, 100, 200, 200});
    CQuestActionObjectController* pController = nullptr;
    CFramePuzzle& puzzle = OpenPuzzle(location, pController);
    Frame();
    // From here the puzzle's update claims the click, so the press on the lamp is used up before
    // the objects are tried. With the flag off again, the same press reaches the lamp.
    puzzle.m_bTakesClick = true;
    Press(150, 150);
    EXPECT_EQ(object.m_nClicks, 0);
    puzzle.m_bTakesClick = false;
    Press(150, 150);
    EXPECT_EQ(object.m_nClicks, 1);
}

TEST_F(LocationFrames, AWindowsHostAndDuringAChangeTheLocationLeftPlayTheirScenesToo)
{
    CFlaggedLocation& host = Location("location0");
    CFlaggedLocation& window = Location("location1");
    CFlaggedLocation& left = Location("ho1");
    // The shared place is what makes location0 the host: the window has the host's place as its
    // background.
    window.SetBackgroundPlace(host.GetPlace().Get());
    TestSupport::EnterAtOnce(*m_pPart, &window);
    // Naming a previous location does not start a change by itself, so its clock stays at zero
    // through the two frames.
    m_pPart->GetTransition().SetPrevious(&left);
    Frame(2);
    EXPECT_GT(window.GetClockTime(), 0.0);
    EXPECT_GT(host.GetClockTime(), 0.0);
    EXPECT_EQ(left.GetClockTime(), 0.0) << "no change runs";

    m_pPart->GetTransition().StartTweens(nullptr);
    // A tween long enough to keep the change running through both animation updates below.
    m_pPart->GetTransition().AddTween(0.0f, 1.0f, 0.0, 100.0);
    const double fHost = host.GetClockTime();
    // Called twice because a location's clock only takes its starting point in its first update;
    // the second one adds the step that makes the time greater than zero.
    m_pPart->UpdateAnimations(m_fNow, kStep);
    m_pPart->UpdateAnimations(m_fNow, kStep);
    EXPECT_GT(left.GetClockTime(), 0.0);
    EXPECT_EQ(host.GetClockTime(), fHost) << "the host waits while the change runs";
    m_pPart->GetTransition().End();
}

TEST_F(LocationFrames, ShownMarkersLightTheHintOverlayWithTheirIndices)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    Frame();
    ASSERT_FALSE(m_pSteps->m_overlays.empty());
    EXPECT_FALSE(m_pSteps->m_overlays.back().first);
    ShownMarker(location, 2);
    // A marker with the index -1 shows as well but adds no entry to the overlay, which is why only
    // 2 is expected.
    ShownMarker(location, -1);
    Frame();
    EXPECT_TRUE(m_pSteps->m_overlays.back().first);
    EXPECT_EQ(m_pSteps->m_overlays.back().second, std::vector<int32_t>{2});
}

TEST_F(LocationFrames, ClearingTheShownHintsDropsTheLocationsMarkersAndFadingEffects)
{
    CFlaggedLocation& location = Location("location1");
    TestSupport::EnterAtOnce(*m_pPart, &location);
    // The content's common place, as the chapter load takes it: the tails fly along its spline.
    m_pPart->GetResources().SetCommonPlace(
        m_pPart->GetResources().GetPlaceFiles()->LoadPlaceFile("place/common.place", false));
    // Runs the same setup with the flag off and on. All three lists, markers, fading effects and
    // shown hints, are filled before the call, so their state afterwards shows what the flag does:
    // kept when false, emptied when true.
    for (const bool bClearHints : {false, true}) {
        SCOPED_TRACE(bClearHints);
        // Removes what the round before may have left, so that exactly one fading effect is there
        // to be checked.
        location.ClearHintVisuals();
        // A marker whose tail flies to no object is released: its tail fades out.
        location.AddHintMarkerForObject(nullptr, nullptr, nullptr, false, -1);
        location.ClearObjectHints(nullptr);
        ASSERT_EQ(location.GetFadingEffects().size(), 1u);
        ShownMarker(location, 1);
        location.AddShownHint(nullptr, 5);
        m_pPart->GetLocationHost().CancelInteraction(false, bClearHints, false, false);
        EXPECT_EQ(location.GetHintMarkers().empty(), bClearHints);
        EXPECT_EQ(location.GetFadingEffects().empty(), bClearHints);
        EXPECT_EQ(location.GetShownHints().empty(), bClearHints);
    }
}

}  // namespace

TEST_F(Touch, ALockingItemDraggedOntoAnObjectItCanBeUsedOnActsWithoutASecondTap)
{
    CScriptedQuestObject& key = Object("key", *m_pLocation, {});
    CScriptedQuestObject& door = Object("door", *m_pLocation, {100, 100, 200, 200});
    CScriptedQuestObject& wall = Object("wall", *m_pLocation, {300, 100, 400, 200});
    LogicSDK::CLogicBlock* pUse = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "use");
    // Only the door is linked to the key by an action. The wall has none, so it stands for an
    // object the key cannot be used on.
    TestSupport::Connect(m_document, key.GetObjectBlock(), 1, 0, pUse, 0, 0);
    TestSupport::Connect(m_document, pUse, 1, 0, door.GetObjectBlock(), 0, 0);
    CInventoryPanel& inventory = *m_pPart->GetInventory();
    struct SCase {
        const char* pName;
        bool bLocks;
        CVector2 at;
        int32_t nDoorClicks, nWallClicks;
    };
    // The second point, x 350, lies on the wall, the first on the door. A drag turns into a click
    // only where the item locks the selection and the object under it accepts the item, so one
    // case of the three expects a click.
    for (const SCase& c : {SCase{"a plain item waits for the tap", false, {150, 150}, 0, 0},
                           SCase{"a locking item acts at once", true, {150, 150}, 1, 0},
                           SCase{"nothing to use it on", true, {350, 150}, 0, 0}}) {
        SCOPED_TRACE(c.pName);
        // The objects are shared by all cases, so their counters start from zero each time.
        door.m_nClicks = wall.m_nClicks = 0;
        inventory.TakeItem(&key);
        inventory.LockSelection(c.bLocks);
        inventory.StartItemDrag();
        m_pPart->GetInput().GetStep() = {};
        SStepInput& in = m_pPart->GetInput().GetStep();
        // Sets the step as a finished touch drag would leave it for the click routing, with no
        // press of its own. The routing is expected to set bPress itself when the drag is to act
        // as a click.
        in.bDragAct = true;
        in.bInputAllowed = true;
        in.bSelectedAtStart = true;
        in.location = c.at;
        in.fGameStep = kStep;
        m_pPart->GetInteraction().RouteClicks(m_fNow, kStep);
        EXPECT_EQ(in.bPress, c.nDoorClicks > 0);
        EXPECT_EQ(door.m_nClicks, c.nDoorClicks);
        EXPECT_EQ(wall.m_nClicks, c.nWallClicks);
    }
    // Gives up the selection and the drag, which the last case leaves in place.
    inventory.Deselect();
    inventory.StopDrag();
}
