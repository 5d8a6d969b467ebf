// The quest buttons and the hint balloon inside the game application: the button sounds through the common sound
// part over the recording sound driver, the touch rules, the hand cursor through the shell's graphics cursor and
// the balloon's placement on the small touch devices.

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/graphics/GameGraphics.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/content/GameContent.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;


// Each test builds a small dialog from an in-memory place layer, drives its controls directly or
// through the desktop, and reads the outcome from effect counts, the cursor mode or window
// rectangles. The fixture's constructor needs its order: the sound driver goes in first, then
// content is written, opened and its common sounds prepared. Build and Desktop work on the one
// desktop the test application owns. The sound manager is a process-wide singleton, so the fixture
// must undo its driver at the end.
class QuestButtonInputTest : public ::testing::Test {
protected:
    QuestButtonInputTest()
    {
        CSoundManager& manager = CSoundManager::GetInstance();
        auto pDriver = std::make_unique<TestSupport::CRecordingSoundDriver>(&manager);
        // The raw pointer has to be taken here, because the move on the next line hands ownership
        // to the manager and empties pDriver.
        m_pDriver = pDriver.get();
        manager.SetDriver(std::move(pDriver));
        // The chapter files must be on disk before OpenContent reads the data folder below the
        // same directory.
        Content::WriteChapterData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        // The shell prepares the common part at start-up.
        static_cast<CGameContent*>(m_app.GetContent())->PrepareSoundPart("common");
    }
    // This body runs before the members are destroyed, so the driver leaves the singleton while
    // the application still exists, and the next test starts without it.
    ~QuestButtonInputTest() override { CSoundManager::GetInstance().SetDriver(nullptr); }

    Engine::Controls::CDesktopManager& Desktop() const
    {
        return *dynamic_cast<Engine::Controls::CDesktopManager*>(m_app.GetDesktop());
    }
    // A dialog of the class at (100, 100) with the children (class, id) in a row at y 150, 40 x 30 each.
    template <class T>
    CRefPtr<T> Build(const char* pClass, const std::vector<std::pair<const char*, int32_t>>& children)
    {
        m_place.Layer(pClass);
        m_place.Object("dlg").At(100, 100).Size(400, 200).String("class", pClass);
        // The first child covers x 120 to 160 and the second 180 to 220, which puts their centres
        // at (140, 165) and (200, 165), the points the cursor test uses.
        float x = 120.0f;
        for (const auto& [pChild, nId] : children) {
            TestSupport::CPlaceBuilder& child =
                m_place.Object().Sprite(4).At(x, 150).Size(40, 30).String("class", pChild).Int("id", nId);
            // The match is on the class name's text: CPuzzleButton and CPuzzleHintButton get the
            // extra setting, CPuzzleStatic does not.
            if (std::string(pChild).find("Button") != std::string::npos)
                child.ShownButton();
            x += 60.0f;
        }
        auto* pBuilder = dynamic_cast<Engine::Controls::CControlsBuilder*>(m_app.GetBuilder());
        CRefPtr<CBaseControl> pDialog =
            pBuilder->CreateControls(CRefPtr<CBaseControl>(Desktop().GetRoot()), m_place.Layer(), nullptr);
        // No test calls Show on the dialog, so the visible bit is set by hand; the buttons refuse
        // input when it is missing from their dialog.
        pDialog->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
        return CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
    // How often the common part's effect started so far.
    int Plays(const char* pId)
    {
        // The count is a running total, so a quiet step is proved by a number that stays the same.
        return TestSupport::CountEffectPlays(
            Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("common").Get()), pId);
    }

    // Declared before the application and therefore destroyed after it, so the content files
    // outlast their user.
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    TestSupport::CPlaceBuilder m_place;
    TestSupport::CRecordingSoundDriver* m_pDriver = nullptr;
};

TEST_F(QuestButtonInputTest, PressAndEnterPlayTheButtonSoundsUnlessTheButtonIsBlockedOrHidden)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {{"CPuzzleButton", 1001}});
    auto& button = *Engine::DynamicCast<CPuzzleButton>(pDialog->GetChildByID(1001).Get());

    button.OnMouseEnter();
    EXPECT_EQ(Plays("button2"), 1);
    EXPECT_EQ(Plays("button1"), 0);
    button.OnLButtonDown(5, 5, 0, 1);
    EXPECT_EQ(Plays("button1"), 1);

    // A button without the enter sound stays quiet on entering.
    button.MuteEnterSound(true);
    button.OnMouseEnter();
    EXPECT_EQ(Plays("button2"), 1);
    // Unmuted again so that the silence checked below can only come from the blocked or hidden
    // dialog.
    button.MuteEnterSound(false);

    // Blocked in its chain (a dialog that shows) or hidden in it: refused and quiet.
    for (const uint32_t nBit : {static_cast<uint32_t>(Engine::Controls::STYLE_INPUT_BLOCKED), 0u}) {
        SCOPED_TRACE(nBit);
        // A zero bit stands for the hidden case, which clears STYLE_VISIBLE instead of setting
        // anything.
        if (nBit != 0)
            pDialog->m_nStyle |= nBit;
        else
            pDialog->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
        EXPECT_FALSE(button.OnLButtonDown(5, 5, 0, 1));
        EXPECT_FALSE(button.OnMouseEnter());
        EXPECT_FALSE(button.OnSetCursor());
        EXPECT_EQ(Plays("button1"), 1);
        EXPECT_EQ(Plays("button2"), 1);
        // In the hidden case ~0 keeps every bit, so this line changes nothing and the next one
        // restores visibility.
        pDialog->m_nStyle &= ~nBit;
        pDialog->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
    }
}

TEST_F(QuestButtonInputTest, TouchInputNeverShowsTheHoverLook)
{
    CRefPtr<CPuzzleDlg> pDialog =
        Build<CPuzzleDlg>("CQuestSkipDlg", {{"CPuzzleButton", 1001}, {"CPuzzleHintButton", 1002}});
    for (const int32_t nId : {1001, 1002}) {
        auto& button = *Engine::DynamicCast<CPuzzleButton>(pDialog->GetChildByID(nId).Get());
        // The hover look follows focus, so a focused button is the case where a touch device has
        // something to suppress.
        button.SetFocus();
        ASSERT_TRUE(button.HasFocus());
        for (const int32_t nDevice : {3, 0}) {
            SCOPED_TRACE(std::to_string(nId) + " on device " + std::to_string(nDevice));
            m_app.SetTouch(nDevice);
            // The touch device comes first: the mouse's hover starts from no look.
            for (int i = 0; i < 50; ++i)
                button.Update(i * 0.01, 0.01);
            // Fifty steps of 0.01 make 0.5 s, longer than the 0.4 s the hover takes to rise, so
            // the mouse case ends at exactly 1.
            EXPECT_FLOAT_EQ(button.GetHover(), nDevice != 0 ? 0.0f : 1.0f);
        }
    }
}

TEST_F(QuestButtonInputTest, TheHandCursorReachesTheShellsGraphicsCursorOnlyFromLiveButtons)
{
    CRefPtr<CPuzzleDlg> pDialog =
        Build<CPuzzleDlg>("CQuestSkipDlg", {{"CPuzzleButton", 1001}, {"CPuzzleHintButton", 1002}});
    auto& hint = *Engine::DynamicCast<CPuzzleHintButton>(pDialog->GetChildByID(1002).Get());
    Engine::Graphics::CGameGraphics shell(&m_app.Graphics(), &m_app);
    // The plain button gives cursor 12 whatever the hint's charge; the hint button gives it only
    // at full charge, and at 0.5 the cursor stays 1.
    const struct {
        int32_t x;
        float fCharge;
        int32_t nCursor;
    } cases[] = {{140, 0.0f, 12}, {200, 0.5f, 1}, {200, 1.0f, 12}};
    for (const auto& c : cases) {
        // Gives each case its own trace number: 1400, 2001 and 2002.
        SCOPED_TRACE(c.x * 10 + static_cast<int>(c.fCharge * 2));
        hint.ShowCharge(c.fCharge, hint.GetMargin());
        // Reset for every case, otherwise the 12 left by the first would hide a missing change in
        // the next.
        Desktop().SetCursorId(1);
        m_app.SetMouse(c.x, 165);
        // Routing must follow the mouse move and precede the shell's SetCursor, which only passes
        // on the cursor the desktop holds by then.
        Desktop().RouteInput(Desktop().GetInputTransform());
        shell.SetCursor(shell.GetDesktopCursor());
        EXPECT_EQ(m_app.Graphics().GetCursorMode(), c.nCursor);
    }
}

TEST_F(QuestButtonInputTest, TheBalloonOfASmallTouchDeviceLiftsItsButtonAndNeverMirrorsLeftRight)
{
    CRefPtr<CQuestHintDlg> pDialog =
        Build<CQuestHintDlg>("CQuestHintDlg", {{"CPuzzleStatic", 1001}, {"CPuzzleButton", 1002}});
    ASSERT_TRUE(pDialog);
    pDialog->SetupBalloon(CBalloonFrame::TIP_NONE, nullptr, {10, 20, 110, 70}, nullptr, nullptr);
    std::vector<Engine::Geometry::CIntRect> buttons;
    for (const int32_t nDevice : {3, 2}) {
        m_app.SetTouch(nDevice);
        // Both passes run the same fit and placement with the same anchor, so the rectangles
        // differ by device alone.
        FitDialogToPlaceObject(*pDialog);
        PlaceBalloonDialog(*pDialog, true, false, false, false, 700, 500);
        EXPECT_FALSE(pDialog->GetBalloon().IsMirroredX()) << nDevice;
        // Stored by value, since the next pass places the same button again.
        buttons.push_back(pDialog->GetChildByID(1002)->m_rcWindow);
    }
    // Index 0 is device 3 and index 1 is device 2: the button stands 10 further right and 40
    // higher on device 2.
    EXPECT_EQ(buttons[1].left - buttons[0].left, 10);
    EXPECT_EQ(buttons[1].top - buttons[0].top, -40);

    // With the mouse the same anchor mirrors.
    m_app.SetTouch(0);
    FitDialogToPlaceObject(*pDialog);
    PlaceBalloonDialog(*pDialog, true, false, false, false, 700, 500);
    EXPECT_TRUE(pDialog->GetBalloon().IsMirroredX());
}

}  // namespace
