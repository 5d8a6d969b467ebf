#include "game/dialogs/QuestInventoryHint.h"

#include "game/dialogs/QuestDialogs.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/values/GameSettings.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

namespace {

using Engine::CRefPtr;

// The caption's layer: the balloon at (100, 600) of 200 x 60 and the text inside it.
class QuestInventoryHintTest : public ::testing::Test {
protected:
    QuestInventoryHintTest()
    {
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        place.Layer("QuestInventoryHint");
        place.Object("balloon").At(100, 600).Size(200, 60);
        place.Object("text").At(120, 610).Size(160, 40);
    }

    // Updates in steps of 0.01 s from the time to the time.
    static void Run(CQuestInventoryHint& hint, double& dNow, double dUntil)
    {
        while (dNow + 1e-9 < dUntil) {
            dNow += 0.01;
            hint.Update(dNow, 0.01);
        }
    }

    Engine::CInput input{nullptr};
    TestSupport::CNullGraphics graphics{&input};
    TestSupport::CPlaceBuilder place;
};

TEST_F(QuestInventoryHintTest, FadesTakeTheirShareOfTheFadeTime)
{
    CRefPtr<CQuestInventoryHint> pHint(new CQuestInventoryHint(&graphics, place.Layer()));
    CQuestInventoryHint& hint = *pHint;
    EXPECT_EQ(hint.GetBalloonRect(), (Engine::Geometry::CIntRect{100, 600, 300, 660}));
    EXPECT_EQ(hint.GetTextRect(), (Engine::Geometry::CIntRect{120, 610, 280, 650}));

    // A fade-out from fully shown with fade time 0.5 takes 0.5 s.
    hint.SetFadeTime(0.5f);
    hint.Appear("");
    double dNow = -1.0;
    Run(hint, dNow, 0.0);
    ASSERT_TRUE(hint.IsShown());
    ASSERT_FLOAT_EQ(hint.GetOpacity(), 1.0f);
    hint.StartHiding();
    hint.Update(dNow, 0.0);
    Run(hint, dNow, 0.48);
    EXPECT_FALSE(hint.IsIdle());
    EXPECT_GT(hint.GetOpacity(), 0.0f);
    Run(hint, dNow, 0.52);
    EXPECT_TRUE(hint.IsIdle());
    EXPECT_FALSE(hint.IsHiding());
    EXPECT_FLOAT_EQ(hint.GetOpacity(), 0.0f);

    // Fade time 0 fades in over 0.75 s, after the delay.
    hint.SetFadeTime(0.0f);
    hint.SetFadeDelay(0.25f);
    hint.Appear("");
    dNow = 10.0;
    hint.Update(dNow, 0.0);
    Run(hint, dNow, 10.24);
    EXPECT_FLOAT_EQ(hint.GetOpacity(), 0.0f);
    Run(hint, dNow, 10.98);
    EXPECT_FALSE(hint.IsShown());
    Run(hint, dNow, 11.02);
    EXPECT_TRUE(hint.IsShown());
    EXPECT_FALSE(hint.IsIdle());
    EXPECT_FLOAT_EQ(hint.GetOpacity(), 1.0f);
}

TEST_F(QuestInventoryHintTest, TheBalloonFollowsTheAnchorAndMirrorsUnlessTold)
{
    CRefPtr<CQuestInventoryHint> pHint(new CQuestInventoryHint(&graphics, place.Layer()));
    CQuestInventoryHint& hint = *pHint;
    hint.Setup(nullptr, nullptr, 33, 0);
    hint.Refresh();
    EXPECT_EQ(hint.GetTextRect(), (Engine::Geometry::CIntRect{20, 10, 180, 50}));
    // No text: the minimum width, 100 + 0 + 41.
    hint.FitToText();
    EXPECT_EQ(hint.GetBalloonRect().right - hint.GetBalloonRect().left, 141);
    hint.PlaceAt(700, 500);
    EXPECT_TRUE(hint.GetBalloon().IsMirroredX());
    hint.SetNoMirror(true);
    hint.PlaceAt(700, 500);
    // Not mirroring, the tail side in y is the one asked for: toward the anchor from above.
    EXPECT_FALSE(hint.GetBalloon().IsMirroredX());
    EXPECT_TRUE(hint.GetBalloon().IsMirroredY());
}

TEST_F(QuestInventoryHintTest, ItDrawsItsTextCentredAtItsOpacityAndLeavesTheGlobalAlphaAtOne)
{
    ASSERT_TRUE(graphics.CreateQuadBatch());
    const CRefPtr<Engine::Graphics::CFont> pFont = TestSupport::MakeTestFont(&graphics);
    // A layer of its own: the balloon at (100, 100) of 200 x 60, the text box of 20 x 20 at its top-left.
    place.Layer("drawn");
    place.Object("balloon").At(100, 100).Size(200, 60);
    place.Object("text").At(100, 100).Size(20, 20);
    CRefPtr<CQuestInventoryHint> pHint(new CQuestInventoryHint(&graphics, place.Layer()));
    CQuestInventoryHint& hint = *pHint;
    hint.Setup(nullptr, pFont.Get(), 0x21, CBalloonFrame::TIP_NONE);
    hint.Refresh();
    ASSERT_EQ(hint.GetBalloonRect(), (Engine::Geometry::CIntRect{100, 100, 300, 160}));
    ASSERT_EQ(hint.GetTextRect(), (Engine::Geometry::CIntRect{0, 0, 20, 20}));
    // Halfway into its fade in.
    hint.Appear("ab");
    for (double dNow = 0.0; hint.GetOpacity() < 0.5f && dNow < 2.0; dNow += 0.001)
        hint.Update(dNow, 0.001);
    ASSERT_NEAR(hint.GetOpacity(), 0.5f, 0.003f);
    Engine::Graphics::CDrawContext dc(&graphics);
    hint.Draw(dc);
    std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    // No pieces: the two glyphs, their box centred in the balloon.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].left, 190.0f);
    EXPECT_EQ(quads[0].top, 120.0f);
    EXPECT_NEAR(static_cast<int>(quads[0].color >> 24), 127, 1);
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 1.0f);

    // Inactive or transparent, nothing is drawn.
    // (A fresh caption stopped from drawing; a caption the moment it starts to appear.)
    for (const auto& [bActive, fOpacity] : {std::pair{false, 1.0f}, {true, 0.0f}}) {
        CRefPtr<CQuestInventoryHint> pOther(new CQuestInventoryHint(&graphics, place.Layer()));
        pOther->Setup(nullptr, pFont.Get(), 0x21, CBalloonFrame::TIP_NONE);
        pOther->Refresh();
        if (bActive)
            pOther->Appear("ab");
        else
            pOther->Deactivate();
        ASSERT_EQ(pOther->IsActive(), bActive);
        ASSERT_FLOAT_EQ(pOther->GetOpacity(), fOpacity);
        graphics.ClearCalls();
        pOther->Draw(dc);
        EXPECT_TRUE(graphics.DrawnQuads().empty());
    }
}

TEST_F(QuestInventoryHintTest, ALayerWithoutItsTwoObjectsIsAContentError)
{
    place.Layer("short");
    place.Object("balloon").At(100, 600).Size(200, 60);
    const auto make = [&] { CRefPtr<CQuestInventoryHint> pHint(new CQuestInventoryHint(&graphics, place.Layer())); };
    EXPECT_EQ(TestSupport::ErrorOf(make),
              "CQuestInventoryHint::CQuestInventoryHint(...) : FAILED : Layer 'short' needs a balloon and a text "
              "object");
}

// The HUD menu with its caption as made at chapter load from the settings: delay 0.5 s, fade time 0.2 s, hidden.
// The menu's buttons 1003, 1004 and 1005 stand on the desktop; the hovered one is the focused one, which the menu's
// update takes.
class HudHoverCaptionTest : public QuestInventoryHintTest {
protected:
    HudHoverCaptionTest()
    {
        desktop.Create();
        // The game's settings file, read through the file manager as the game reads it.
        temp.Write("data/xml/game.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<settings><game quest_hint_start_time=\"0.5\" quest_hint_offset=\"0.0\" "
                                        "quest_hint_fade_time=\"0.2\"/></settings>");
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().assign(1, Engine::CString(temp.File("data").c_str()));
        settings.Load("xml/game.xml");
        MakeMenu();
        frame.text = "Hint";
        frame.bCaptionsAllowed = true;
        frame.fPointerX = 700.4f;
        frame.fPointerY = 500.6f;
    }
    ~HudHoverCaptionTest() override { CFileManager::GetInstance().Reset(); }

    void MakeMenu()
    {
        if (menu)
            desktop.GetRoot()->RemoveChild(menu.Get());
        menus.Layer("hud");
        menus.Object("dlg").At(0, 0).Size(1024, 768).String("class", "CQuestMenuDlg");
        int32_t i = 0;
        for (int32_t nId : {1003, 1004, 1005})
            menus.Object()
                .Sprite(1)
                .At(120.0f + 40.0f * static_cast<float>(i++), 150)
                .Size(30, 30)
                .String("class", "CPuzzleButton")
                .Int("id", nId)
                .ShownButton();
        CRefPtr<Engine::Controls::CBaseControl> pDialog =
            builder.CreateControls(CRefPtr<Engine::Controls::CBaseControl>(desktop.GetRoot()), menus.Layer(), nullptr);
        pDialog->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
        menu = CRefPtr<CQuestMenuDlg>(Engine::DynamicCast<CQuestMenuDlg>(pDialog.Get()));
        ASSERT_TRUE(menu);
        CreateHudHoverCaption(*menu, &graphics, place.Layer(), nullptr, nullptr, settings);
    }
    // The player's pointer rests on the button (0: on none).
    void Hover(int32_t nId)
    {
        if (nId == 0) {
            desktop.SetFocus(nullptr);
            return;
        }
        menu->GetChildByID(nId)->SetFocus();
        ASSERT_TRUE(menu->GetChildByID(nId)->HasFocus());
    }

    // Steps of 0.01 s up to the time; the time the caption first showed whole, or -1.
    double StepUntil(double dUntil)
    {
        double dShown = -1.0;
        while (dNow + 1e-9 < dUntil) {
            dNow += 0.01;
            menu->Update(dNow, 0.01);
            UpdateHudHoverCaption(*menu, dNow, 0.01, frame);
            if (dShown < 0.0 && menu->GetHoverCaption()->IsShown())
                dShown = dNow;
        }
        return dShown;
    }

    Engine::Controls::CDesktopManager desktop{&graphics};
    Engine::Controls::CControlsBuilder builder{&desktop};
    TestSupport::CPlaceBuilder menus{&graphics};
    TestSupport::CTempDir temp;
    CGameSettings settings;
    CRefPtr<CQuestMenuDlg> menu;
    SHudCaptionFrame frame;
    double dNow = 0.0;
};

TEST_F(HudHoverCaptionTest, AHoveredButtonShowsItsCaptionAfterTheHideAndTheDelayAtThePointer)
{
    CQuestInventoryHint& caption = *menu->GetHoverCaption();
    EXPECT_FLOAT_EQ(caption.GetFadeTime(), 0.2f);
    Hover(1004);
    // The new hover hides the caption (0.2 s from opacity 1), then the delay of 0.5 s runs, then it fades in 0.2 s;
    // each fade ends on the step after its end.
    const double dShown = StepUntil(1.5);
    EXPECT_NEAR(dShown, 0.95, 0.02);
    EXPECT_TRUE(caption.IsActive());
    EXPECT_FLOAT_EQ(caption.GetOpacity(), 1.0f);
    EXPECT_EQ(caption.GetBalloon().GetText(), Engine::CString("Hint"));
    EXPECT_EQ(menu->GetCaptionHoverId(), 1004);
    // It stands at the pointer rounded to whole pixels, mirrored past the screen's middle.
    CRefPtr<CQuestInventoryHint> pExpected(new CQuestInventoryHint(&graphics, place.Layer()));
    pExpected->Setup(nullptr, nullptr, 33, 0);
    pExpected->Refresh();
    pExpected->FitToText();
    pExpected->PlaceAt(700, 501);
    EXPECT_EQ(caption.GetBalloonRect(), pExpected->GetBalloonRect());
    EXPECT_TRUE(caption.GetBalloon().IsMirroredX());

    // Another button hides it and restarts the delay.
    Hover(1005);
    StepUntil(dNow + 0.25);
    EXPECT_TRUE(caption.IsIdle());
    EXPECT_FALSE(caption.IsShown());
    EXPECT_FLOAT_EQ(caption.GetOpacity(), 0.0f);
    EXPECT_EQ(menu->GetCaptionHoverId(), 1005);
}

TEST_F(HudHoverCaptionTest, WithoutTextPermissionOrWithAMessageBalloonTheCaptionStaysHidden)
{
    struct SCase {
        const char* pText;
        bool bAllowed;
        bool bBalloon;
        int32_t nHover;
    };
    for (const SCase& c : {SCase{"", true, false, 1004}, SCase{"Hint", false, false, 1004},
                           SCase{"Hint", true, true, 1004}, SCase{"Hint", true, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.pText << c.bAllowed << c.bBalloon << c.nHover);
        MakeMenu();
        CQuestInventoryHint* pCaption = menu->GetHoverCaption().Get();
        frame.text = c.pText;
        frame.bCaptionsAllowed = c.bAllowed;
        frame.bMessageBalloonLive = c.bBalloon;
        Hover(1003);
        StepUntil(dNow + 0.3);
        Hover(c.nHover);
        EXPECT_LT(StepUntil(dNow + 3.0), 0.0);
        EXPECT_FALSE(pCaption->IsActive());
        EXPECT_FALSE(pCaption->IsAppearing());
    }
}

}  // namespace
