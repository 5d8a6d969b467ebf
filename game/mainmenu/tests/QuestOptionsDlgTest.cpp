// The options dialog: its controls read from the sound manager, the screen and the configuration file, the volume
// sliders with the effects slider's test sound, and what applying it stores and switches.

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Slider.h"
#include "engine/core/ConfigFile.h"
#include "engine/graphics/Graphics.h"
#include "game/mainmenu/QuestOptionsDlg.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/PlaceBuilder.h"

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

using Engine::CRefPtr;
using Engine::Controls::CSlider;
using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_VISIBLE;


// The options dialog as the menu's load makes it, from its layer of "place/options.place".
class QuestOptions : public CMenuFixture {
protected:
    // The base content must be open before the state loads, because the dialog is taken from the
    // loaded state. A failed assertion here keeps the test bodies from running with a null dialog.
    void SetUp() override
    {
        OpenContent();
        m_pState->Load();
        // The load's wait passed on the clock but not on the game's time: the clock runs that far ahead of it.
        m_nClockAhead = m_app.Clock().Now() - static_cast<uint64_t>(m_app.GetTimer().GetTime() / 1000);
        m_pDialog = Engine::CRefPtr<CQuestOptionsDlg>(
            Engine::DynamicCast<CQuestOptionsDlg>(m_pState->GetDialog(CMainMenuState::DLG_OPTIONS)));
        ASSERT_TRUE(m_pDialog);
    }
    void TearDown() override { m_pDialog = nullptr; }
    // The id must belong to a slider, since the cast's result is dereferenced unchecked. In these
    // tests 1503 is the effects slider and 1504 the music slider.
    CSlider& Slider(int32_t nId) const { return *Engine::DynamicCast<CSlider>(m_pDialog->GetChildByID(nId).Get()); }
    bool Checked(int32_t nId) const { return (m_pDialog->GetChildByID(nId)->m_nStyle & STYLE_CHECKED) != 0; }
    void Check(int32_t nId, bool bChecked) const
    {
        // Bound by reference so that the assignment below changes the control's own style word.
        uint32_t& nStyle = m_pDialog->GetChildByID(nId)->m_nStyle;
        // Only the checked bit is set or cleared, so visibility and the other style bits survive.
        nStyle = bChecked ? (nStyle | STYLE_CHECKED) : (nStyle & ~static_cast<uint32_t>(STYLE_CHECKED));
    }
    // Moves the effects slider at the game time (milliseconds).
    void MoveEffects(int32_t nPosition, uint64_t nMs)
    {
        // Adding the head start makes the game's time come out at nMs. If the clock was 2000 ms
        // ahead, a move at 1000 sets it to 3000.
        m_app.Clock().Set(m_nClockAhead + nMs);
        Slider(1503).SetPositionNotify(nPosition);
    }
    uint64_t m_nClockAhead = 0;
    CConfigFile& Config() const { return *m_app.GetConfigFile(); }
    // The timer counts microseconds, so 2,000,000 becomes 2.0, the unit in which the dialog keeps
    // its last test sound time.
    double GameSeconds() { return static_cast<double>(m_app.GetTimer().GetTime()) * 0.000001; }

    CRefPtr<CQuestOptionsDlg> m_pDialog;
};

TEST_F(QuestOptions, ReadsTheVolumesTruncatedToPercentTheScreenAndTheOwnCursor)
{
    CSoundManager& sound = CSoundManager::GetInstance();
    sound.SetGroupVolume(1, 0.5f);
    // 99.9 percent tells truncation from rounding: the slider must read 99, where rounding would
    // give 100.
    sound.SetGroupVolume(0, 0.999f);
    // The full screen state and the option flag are given opposite values in both passes, so a
    // dialog that mixed up the two check boxes would fail.
    for (const bool bOn : {true, false}) {
        SCOPED_TRACE(bOn);
        m_app.Graphics().m_videoMode.m_bFullscreen = bOn;
        Config().SetOptionFlag(!bOn);
        m_pDialog->ReadSettings();
        EXPECT_EQ(Slider(1504).m_nPosition, 50);
        EXPECT_EQ(Slider(1503).m_nPosition, 99);
        EXPECT_EQ(Checked(1502), bOn);
        EXPECT_EQ(Checked(1505), !bOn);
        // The sliders' own handlers left the volumes as they were.
        EXPECT_FLOAT_EQ(sound.GetGroupVolume(1), 0.5f);
        // This is the value that would betray a handler writing back: position 99 would have
        // turned 0.999 into 0.99.
        EXPECT_FLOAT_EQ(sound.GetGroupVolume(0), 0.999f);
    }
}

TEST_F(QuestOptions, TheEffectsSliderSoundsAtMostEveryFifthOfASecondNeverFirstAndNotWhileHidden)
{
    CSoundManager& sound = CSoundManager::GetInstance();
    // While hidden, a move must neither change the volume nor start the sound's interval, so the
    // time is still zero afterwards.
    m_pDialog->m_nStyle &= ~static_cast<uint32_t>(STYLE_VISIBLE);
    MoveEffects(30, 1000);
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(0), 1.0f);
    EXPECT_DOUBLE_EQ(m_pDialog->GetLastTestSoundTime(), 0.0);

    m_pDialog->m_nStyle |= STYLE_VISIBLE;
    // The first visible move sets the volume and records the time but stays silent. The interval
    // for the next sound runs from here.
    MoveEffects(40, 2000);
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(0), 0.4f);
    EXPECT_EQ(Plays("button1"), 0);
    EXPECT_DOUBLE_EQ(m_pDialog->GetLastTestSoundTime(), GameSeconds());
    // 0.15 seconds after the recorded time is too soon for a sound, yet the volume still follows
    // the slider.
    MoveEffects(41, 2150);
    EXPECT_EQ(Plays("button1"), 0);
    EXPECT_FLOAT_EQ(sound.GetGroupVolume(0), 0.41f);
    // 0.25 seconds after 2000 the sound plays. It could not if the silent move at 2150 had
    // restarted the interval, as only 0.1 seconds would have passed.
    MoveEffects(42, 2250);
    EXPECT_EQ(Plays("button1"), 1);
    EXPECT_DOUBLE_EQ(m_pDialog->GetLastTestSoundTime(), GameSeconds());
    // Measured from the sound at 2250 this is 0.15 seconds, so it is silent. The move at 2500 is
    // 0.25 seconds after that sound and plays again.
    MoveEffects(43, 2400);
    EXPECT_EQ(Plays("button1"), 1);
    MoveEffects(44, 2500);
    EXPECT_EQ(Plays("button1"), 2);
}

TEST_F(QuestOptions, TheMusicSliderAppliesEvenWhileTheDialogIsHidden)
{
    // Unlike the effects slider, this one has no visibility condition: position 25 becomes volume
    // 0.25 although the dialog is hidden.
    m_pDialog->m_nStyle &= ~static_cast<uint32_t>(STYLE_VISIBLE);
    Slider(1504).SetPositionNotify(25);
    EXPECT_FLOAT_EQ(CSoundManager::GetInstance().GetGroupVolume(1), 0.25f);
}

TEST_F(QuestOptions, ApplyingStoresTheVolumesAndWithoutTouchTheCursorAndTheScreen)
{
    struct SCase {
        const char* pName;
        bool bTouch;
        bool bFullscreenBefore;
        bool bFullscreenChecked;
        bool bOwnCursor;
    };
    const SCase cases[] = {
        {"touch input stores only the volumes", true, false, true, true},
        {"windowed stays windowed", false, false, false, true},
        {"full screen stays full screen", false, true, true, false},
        {"windowed goes full screen", false, false, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // A reference to the live mode, so the expectations after applying see any switch that was
        // made.
        Engine::Graphics::CVideoMode& mode = m_app.Graphics().m_videoMode;
        mode.m_bFullscreen = c.bFullscreenBefore;
        mode.m_nBitsPerPixel = 32;
        mode.m_nWidth = 800;
        mode.m_nHeight = 600;
        m_app.SetTouch(c.bTouch ? 3 : 0);
        // The configuration starts with the opposite of what the check boxes will say, so a value
        // that was not stored shows up as a mismatch.
        Config().SetOptionFlag(!c.bOwnCursor);
        Config().SetTrueColor(false);
        Config().SetFullscreen(!c.bFullscreenChecked);
        m_app.Graphics().ClearCalls();
        Slider(1503).SetPosition(35);
        Slider(1504).SetPosition(70);
        Check(1502, c.bFullscreenChecked);
        Check(1505, c.bOwnCursor);

        m_pDialog->ApplySettings();
        EXPECT_FLOAT_EQ(Config().GetVolume(0), 0.35f);
        EXPECT_FLOAT_EQ(Config().GetVolume(1), 0.7f);
        // With touch input the flag, the colour depth and the full screen setting must keep the
        // values prepared above, and the video mode must stay as it was. The remaining
        // expectations apply only without touch.
        if (c.bTouch) {
            EXPECT_EQ(Config().GetOptionFlag(), !c.bOwnCursor);
            EXPECT_FALSE(Config().IsTrueColor());
            EXPECT_EQ(Config().IsFullscreen(), !c.bFullscreenChecked);
            EXPECT_EQ(mode.m_bFullscreen, c.bFullscreenBefore);
            EXPECT_EQ(mode.m_nWidth, 800);
            continue;
        }
        EXPECT_EQ(Config().GetOptionFlag(), c.bOwnCursor);
        EXPECT_EQ(mode.m_bFullscreen, c.bFullscreenChecked);
        EXPECT_EQ(Config().IsFullscreen(), c.bFullscreenChecked);
        // The stored colour flag is compared with the mode as it stands after applying, since a
        // switch may have changed its depth.
        EXPECT_EQ(Config().IsTrueColor(), mode.m_nBitsPerPixel > 16);
        // The system cursor shows exactly when the game's own is not wanted.
        EXPECT_EQ(m_app.GetCursorShown(), c.bOwnCursor ? 0 : 1);
        // A mode switches, to 1024 x 768, only when the screen's state changes.
        EXPECT_EQ(mode.m_nWidth, c.bFullscreenBefore != c.bFullscreenChecked ? 1024 : 800);
    }
}

TEST_F(QuestOptions, ADialogWithoutTheEffectsSliderFailsWithItsId)
{
    // The layer holds all the dialog's controls except 1503, so creation gets as far as looking
    // for that child and the error names its id.
    TestSupport::CPlaceBuilder place;
    place.Layer("OptionsDlg");
    place.Object("dlg").Size(400, 200).String("class", "CQuestOptionsDlg");
    for (const auto& [nId, pClass] : {std::pair{1502, "CMenuCheckButton"}, std::pair{1504, "CMenuSlider"},
                                      std::pair{1505, "CMenuCheckButton"}})
        place.Object().At(10.0f * static_cast<float>(nId - 1500), 20).Size(40, 30).String("class", pClass).Int("id", nId);
    auto* pBuilder = dynamic_cast<Engine::Controls::CControlsBuilder*>(m_app.GetBuilder());
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  pBuilder->CreateControls(CRefPtr<Engine::Controls::CBaseControl>(Desktop().GetRoot()),
                                           place.Layer(), nullptr);
              }),
              "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '1503'");
}

TEST_F(QuestOptions, TheSlidersOfADestroyedDialogChangeNothing)
{
    // These references keep the sliders alive after the dialog and the menu state are released, so
    // their handler lists can still be fired.
    CRefPtr<CSlider> pEffects(&Slider(1503));
    CRefPtr<CSlider> pMusic(&Slider(1504));
    // The menu destroys its dialogs when it goes.
    m_pDialog = nullptr;
    m_pState = nullptr;
    EXPECT_FALSE(pMusic->m_changeHandlers.Fire(pMusic.Get(), nullptr));
    EXPECT_FALSE(pEffects->m_changeHandlers.Fire(pEffects.Get(), nullptr));
    // A handler still attached would turn position 10 into volume 0.1, so the untouched 1.0 shows
    // that nothing reacted.
    pMusic->SetPositionNotify(10);
    EXPECT_FLOAT_EQ(CSoundManager::GetInstance().GetGroupVolume(1), 1.0f);
}

}  // namespace
