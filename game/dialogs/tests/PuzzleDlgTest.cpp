#include "game/dialogs/PuzzleDlg.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/app/Input.h"
#include "engine/controls/Desktop.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/quest/QuestObject.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullDesktop.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STYLE_INPUT_BLOCKED;

// A desktop of the design size with the controls builder, and dialogs built from a layer of the place: the dialog
// object first, then its children by id.
class QuestDialogTest : public ::testing::Test, protected TestSupport::CNullDesktop {
protected:
    QuestDialogTest()
    {
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        desktop.Create();
    }

    template <class T>
    CRefPtr<T> Build(const char* pClass, std::initializer_list<int32_t> children,
                     const char* pChildClass = "CPuzzleStatic", int32_t nChildFrames = 1)
    {
        place.Layer(pClass);
        place.Object("dlg").Sprite(1).At(100, 100).Size(400, 200).String("class", pClass);
        int32_t i = 0;
        for (int32_t nId : children) {
            TestSupport::CPlaceBuilder& child = place.Object().Sprite(nChildFrames).At(120.0f + 40.0f * i++, 150)
                                                    .Size(30, 30).String("class", pChildClass).Int("id", nId);
            if (std::string(pChildClass).find("Button") != std::string::npos)
                child.ShownButton();
        }
        CRefPtr<CBaseControl> pDialog =
            builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
        // Owners show the dialog themselves.
        pDialog->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
        return CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
    static void Focus(const CRefPtr<CBaseControl>& pChild)
    {
        pChild->SetFocus();
        ASSERT_TRUE(pChild->HasFocus());
    }
};

// Runs the dialog's updates in steps of dt up to the time (from the time given).
void RunUntil(CPuzzleDlg& dialog, double& dNow, double dUntil, double dt = 0.01)
{
    while (dNow + 1e-9 < dUntil) {
        dNow += dt;
        dialog.Update(dNow, dt);
    }
}

// The show eases out, its alpha 1 - (1 - t)^2 at the part t of its duration; the part at which it reaches the alpha.
double ShowPartOfAlpha(float fAlpha) { return 1.0 - std::sqrt(1.0 - static_cast<double>(fAlpha)); }

// Shows the dialog at dNow (no delay), updates it at the moment its show reaches the alpha, and finishes the show
// there: the dialog stands shown at that alpha with no tween left, dNow at that moment.
void ShowToAlpha(CPuzzleDlg& dialog, double& dNow, float fAlpha)
{
    dialog.Show();
    dialog.Update(dNow, 0.0);
    const double dPart = dialog.GetShowDuration() * ShowPartOfAlpha(fAlpha);
    dNow += dPart;
    dialog.Update(dNow, dPart);
    dialog.FinishTween();
    dialog.Update(dNow, 0.0);
    ASSERT_TRUE(dialog.IsFullyShown());
    ASSERT_FALSE(dialog.GetShowTween());
}

TEST_F(QuestDialogTest, ShowAndHideRunTheirTweensAndBlockInputWhileShowing)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001});
    ASSERT_TRUE(pDialog);
    CPuzzleDlg& dialog = *pDialog;
    const CRefPtr<CBaseControl> pChild = dialog.GetChildByID(1001);

    // A duration below 0.0001 shows in 0.75 s.
    dialog.SetShowDuration(0.0f);
    dialog.Show();
    EXPECT_TRUE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
    EXPECT_FLOAT_EQ(pChild->m_Color.a, 0.0f);
    double dNow = 0.0;
    dialog.Update(dNow, 0.0);
    RunUntil(dialog, dNow, 0.74);
    EXPECT_FALSE(dialog.IsFullyShown());
    EXPECT_TRUE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
    RunUntil(dialog, dNow, 0.77);
    EXPECT_TRUE(dialog.IsFullyShown());
    EXPECT_FALSE(dialog.IsFading());
    EXPECT_FALSE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 1.0f);

    // A delayed show keeps the children at alpha 0 for the delay.
    dialog.SetShowDuration(1.0f);
    dialog.SetShowDelay(0.5f);
    dialog.Show();
    dNow = 10.0;
    dialog.Update(dNow, 0.0);
    RunUntil(dialog, dNow, 10.49);
    EXPECT_FLOAT_EQ(pChild->m_Color.a, 0.0f);
    RunUntil(dialog, dNow, 10.6);
    EXPECT_GT(pChild->m_Color.a, 0.0f);

    // The show, from 10.5, reaches 0.4 part of the way, where a finish stands the dialog shown at that alpha.
    dNow = 10.5 + ShowPartOfAlpha(0.4f);
    dialog.Update(dNow, 0.01);
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 0.4f);
    dialog.FinishTween();
    dialog.Update(dNow, 0.0);
    EXPECT_TRUE(dialog.IsFullyShown());
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 0.4f);

    // A hide from 0.4 starts there and takes 0.4 x the duration; the hide leaves input open.
    dialog.Hide();
    dNow = 20.0;
    dialog.Update(dNow, 0.0);
    ASSERT_TRUE(dialog.GetShowTween());
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 0.4f);
    EXPECT_DOUBLE_EQ(dialog.GetShowTween()->m_dDuration, 0.4f * 1.0f);
    EXPECT_FALSE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
    RunUntil(dialog, dNow, 20.38);
    EXPECT_FALSE(dialog.IsHidden());
    RunUntil(dialog, dNow, 20.42);
    EXPECT_TRUE(dialog.IsHidden());
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 0.0f);
}

TEST_F(QuestDialogTest, AShowWinsOverAHideOfTheSameFrameAndAFinishEndsItAtTheNextUpdate)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001});
    pDialog->Hide();
    pDialog->Show();
    pDialog->Update(0.0, 0.0);
    ASSERT_TRUE(pDialog->GetShowTween());
    EXPECT_FLOAT_EQ(pDialog->GetShowTween()->GetValue(), 0.0f);
    pDialog->Update(0.5, 0.5);
    EXPECT_GT(pDialog->GetAlpha(), 0.0f);
    pDialog->FinishTween();
    pDialog->Update(0.51, 0.01);
    // Both requests end together: shown and hidden are both signalled, the tween is gone and input is open.
    EXPECT_TRUE(pDialog->IsFullyShown());
    EXPECT_TRUE(pDialog->IsHidden());
    EXPECT_FALSE(pDialog->GetShowTween());
    EXPECT_FALSE(pDialog->IsFinishTweenAsked());
    EXPECT_FALSE(pDialog->m_nStyle & STYLE_INPUT_BLOCKED);
}

TEST_F(QuestDialogTest, ChildrenTakeTheSquareOfTheFadeAlphaOrTheFourthPowerOfTheAlpha)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001, 1002});
    const CRefPtr<CBaseControl> pHidden = pDialog->GetChildByID(1002);
    pHidden->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    pHidden->m_Color = Engine::CColor(0.5f, 0.5f, 0.5f, 0.7f);
    const struct {
        float fFade, fAlpha, fChild;
    } cases[] = {
        {0.5f, 0.1f, 0.25f},
        {-1.0f, 0.5f, 0.0625f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0625f},
        {0.0f, 1.0f, 1.0f},
    };
    double dNow = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFade);
        ShowToAlpha(*pDialog, dNow, c.fAlpha);
        ASSERT_FLOAT_EQ(pDialog->GetAlpha(), c.fAlpha);
        pDialog->SetFadeAlpha(c.fFade);
        pDialog->ApplyAlphaToChildren();
        EXPECT_FLOAT_EQ(pDialog->GetChildByID(1001)->m_Color.a, c.fChild);
        EXPECT_FLOAT_EQ(pHidden->m_Color.a, 0.7f);
        EXPECT_FLOAT_EQ(pHidden->m_Color.r, 0.5f);
    }
}

TEST_F(QuestDialogTest, ShowTransformsScaleAboutTheIntegerHalfCentre)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {});
    pDialog->MoveWindow(101, 100, 400, 301);
    // Centre (250, 200): the halves of 501 and 401 rounded toward zero.
    const float cx = 250.0f, cy = 200.0f;
    // A show starts from alpha 0.
    pDialog->Show();
    ASSERT_EQ(pDialog->GetAlpha(), 0.0f);
    const struct {
        int32_t nEffect;
        float s;
        float fExtraY;
    } cases[] = {{0, 0.7f, 0.0f}, {1, 1.3f, 0.0f}, {2, 1.0f, 200.0f}, {3, 1.0f, 0.0f}, {7, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nEffect);
        pDialog->SetEffects(c.nEffect, pDialog->GetHideEffect());
        const Engine::Geometry::CMatrix23 m = pDialog->GetShowTransform(0.0f, 0.0f, true);
        EXPECT_NEAR(m.a, c.s, 1e-5);
        EXPECT_NEAR(m.d, c.s, 1e-5);
        EXPECT_EQ(m.b, 0.0f);
        EXPECT_EQ(m.c, 0.0f);
        if (c.nEffect == 3) {
            EXPECT_TRUE(m.IsIdentity());
            continue;
        }
        EXPECT_NEAR(m.tx, cx - c.s * cx, 1e-3);
        EXPECT_NEAR(m.ty, cy - c.s * cy + c.fExtraY, 1e-3);
    }
    // The hide side reads the hide effect: at the start of a hide from the whole show, and where the hide (its alpha
    // 1 - t^2 over its duration) has come down to 0.5.
    pDialog->SetEffects(3, 1);
    double dNow = 0.0;
    ShowToAlpha(*pDialog, dNow, 1.0f);
    pDialog->Hide();
    pDialog->Update(dNow, 0.0);
    ASSERT_TRUE(pDialog->GetShowTween());
    ASSERT_EQ(pDialog->GetAlpha(), 1.0f);
    EXPECT_NEAR(pDialog->GetShowTransform(0.0f, 0.0f, false).a, 1.0f, 1e-6);
    pDialog->Update(dNow + std::sqrt(0.5), std::sqrt(0.5));
    ASSERT_FLOAT_EQ(pDialog->GetAlpha(), 0.5f);
    EXPECT_NEAR(pDialog->GetShowTransform(0.0f, 0.0f, false).a, 1.3f - 0.3f * 0.75f, 1e-6);

    // The message box never moves; the combine dialog only fades.
    CRefPtr<CQuestMsgBoxDlg> pBox = Build<CQuestMsgBoxDlg>("CQuestMsgBoxDlg", {});
    pBox->Show();
    ASSERT_EQ(pBox->GetAlpha(), 0.0f);
    pBox->SetEffects(0, pBox->GetHideEffect());
    EXPECT_TRUE(pBox->GetShowTransform(0.0f, 0.0f, true).IsIdentity());
    EXPECT_EQ(pBox->GetShowCentre().x, pBox->GetScreenOffset().left);
    CRefPtr<CQuestCombineDlg> pCombine = Build<CQuestCombineDlg>("CQuestCombineDlg", {1010, 1011},
                                                                 "CQuestCombineStatic");
    EXPECT_TRUE(pCombine->HasFixedTransform());
    EXPECT_FALSE(pDialog->HasFixedTransform());
}

TEST_F(QuestDialogTest, CommandsAreTakenOnlyFromTheFocusedChild)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestExitConfirmDlg", {1001, 1002}, "CPuzzleButton");
    desktop.SetFocus(nullptr);
    EXPECT_FALSE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 0);
    Focus(pDialog->GetChildByID(1002));
    EXPECT_FALSE(pDialog->OnCommand(1001, 0));
    EXPECT_FALSE(pDialog->OnCommand(1005, 0));
    EXPECT_EQ(pDialog->GetResult(), 0);
    EXPECT_TRUE(pDialog->OnCommand(1002, 0));
    EXPECT_EQ(pDialog->GetResult(), 1002);
    // A disabled dialog keeps the answer it has: its owner is still handling it.
    Focus(pDialog->GetChildByID(1001));
    pDialog->m_nStyle |= Engine::Controls::STYLE_DISABLED;
    EXPECT_FALSE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 1002);
    pDialog->m_nStyle &= ~Engine::Controls::STYLE_DISABLED;
    EXPECT_TRUE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 1001);

    // The two menus answer into their own fields; the HUD menu takes the higher focused id, 0 with none.
    CRefPtr<CQuestMenuButtonDlg> pButtons = Build<CQuestMenuButtonDlg>("CQuestMenuButtonDlg", {1001}, "CPuzzleButton");
    Focus(pButtons->GetChildByID(1001));
    EXPECT_TRUE(pButtons->OnCommand(1001, 0));
    EXPECT_EQ(pButtons->GetMenuButtonResult(), 1001);
    EXPECT_EQ(pButtons->GetResult(), 0);

    CRefPtr<CQuestMenuDlg> pMenu = Build<CQuestMenuDlg>("CQuestMenuDlg", {1003, 1007}, "CPuzzleButton");
    Focus(pMenu->GetChildByID(1007));
    pMenu->Update(0.0, 0.01);
    EXPECT_EQ(pMenu->GetHoverId(), 1007);
    // Child 1007 is the second object: its place rectangle (160, 150, 190, 180).
    EXPECT_EQ(pMenu->GetHoverX(), 175);
    EXPECT_EQ(pMenu->GetHoverY(), 165);
    EXPECT_TRUE(pMenu->OnCommand(1007, 0));
    EXPECT_EQ(pMenu->GetMenuResult(), 1007);
    desktop.SetFocus(nullptr);
    pMenu->Update(0.1, 0.01);
    EXPECT_EQ(pMenu->GetHoverId(), 0);
    EXPECT_EQ(pMenu->GetHoverX(), 175);
    // No show tween runs for the menus.
    pMenu->Show();
    pMenu->Update(0.2, 0.01);
    EXPECT_FALSE(pMenu->GetShowTween());
}

// The answer buttons of a 400 x 200 dialog, fitted to its place object: 1001 at (20, 50) and 1002 at (60, 50), each
// 30 x 30; a child that is hidden or no button is left where it is.
TEST_F(QuestDialogTest, AnswerButtonsAreCentredAsARowAndKeptInsideTheDialog)
{
    const auto lefts = [](const CRefPtr<CPuzzleDlg>& pDialog) {
        return std::make_pair(pDialog->GetChildByID(1001)->m_rcWindow.left,
                              pDialog->GetChildByID(1002)->m_rcWindow.left);
    };
    const struct {
        const char* pClass;
        bool bFirstShown;
        std::pair<int32_t, int32_t> centred;
    } rows[] = {{"CPuzzleButton", true, {165, 205}},
                {"CPuzzleButton", false, {20, 185}},
                {"CPuzzleStatic", true, {20, 60}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pClass) + (row.bFirstShown ? " both" : " second"));
        CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001, 1002}, row.pClass);
        FitDialogToPlaceObject(*pDialog);
        ASSERT_EQ(lefts(pDialog), std::make_pair(20, 60));
        if (!row.bFirstShown)
            pDialog->GetChildByID(1001)->m_nStyle &= ~Engine::Controls::STYLE_VISIBLE;
        CenterDialogButtons(*pDialog);
        EXPECT_EQ(lefts(pDialog), row.centred);
        EXPECT_EQ(pDialog->GetChildByID(1002)->m_rcWindow.top, 50);
    }

    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001, 1002}, "CPuzzleButton");
    FitDialogToPlaceObject(*pDialog);
    pDialog->GetChildByID(1001)->MoveWindow(-10, 190, 20, 220);
    pDialog->GetChildByID(1002)->MoveWindow(380, -5, 880, 25);
    ArrangeDialogButtons(*pDialog, 10, 20);
    EXPECT_EQ(pDialog->m_rcWindow.left, 10);
    EXPECT_EQ(pDialog->m_rcWindow.top, 20);
    EXPECT_EQ(pDialog->m_rcWindow.right, 410);
    const Engine::Geometry::CIntRect first = pDialog->GetChildByID(1001)->m_rcWindow;
    const Engine::Geometry::CIntRect second = pDialog->GetChildByID(1002)->m_rcWindow;
    EXPECT_EQ(std::make_pair(first.left, first.top), std::make_pair(0, 170));
    EXPECT_EQ(std::make_pair(second.left, second.top), std::make_pair(0, 0));
    EXPECT_EQ(second.right - second.left, 500);
}

TEST_F(QuestDialogTest, ControlsAlignToTheInventoryByTheirFlags)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001});
    const CRefPtr<CBaseControl> pChild = pDialog->GetChildByID(1001);
    // The child's place rectangle is (120, 150, 150, 180).
    EXPECT_FALSE(AlignControlToInventory(*pDialog, *pChild));

    // Without an inventory the cells count as empty at the origin (the HUD's layouts test the chapter's row).
    place.Last()->SetBoolProperty("AlignInventoryCenter", true);
    EXPECT_TRUE(AlignControlToInventory(*pDialog, *pChild));
    EXPECT_EQ(pChild->m_rcWindow.left, 120);
    EXPECT_EQ(pChild->m_rcWindow.top, 150);

    place.Last()->SetBoolProperty("AlignInventoryRight", true);
    EXPECT_TRUE(AlignControlToInventory(*pDialog, *pChild));
    EXPECT_EQ(pChild->m_rcWindow.left, 120 - 1024);
    EXPECT_EQ(pChild->m_rcWindow.right, 150 - 1024);

    place.Last()->SetBoolProperty("AlignInventoryLeft", true);
    EXPECT_TRUE(AlignControlToInventory(*pDialog, *pChild));
    EXPECT_EQ(pChild->m_rcWindow.left, 120);
    EXPECT_EQ(pChild->m_rcWindow.bottom, 180);
}

TEST_F(QuestDialogTest, TheCombineDialogTakesEachObjectOnceAndEndsItsFlashCombined)
{
    CRefPtr<CQuestCombineDlg> pDialog = Build<CQuestCombineDlg>("CQuestCombineDlg", {1010, 1011}, "CQuestCombineStatic");
    ASSERT_TRUE(pDialog);
    CQuestObject a(nullptr), b(nullptr);
    EXPECT_TRUE(pDialog->PutItem(0, &a, 0.8f, 0.2f));
    EXPECT_FALSE(pDialog->PutItem(1, &a, 0.8f, 0.2f));
    EXPECT_FALSE(pDialog->IsBothFilled());
    EXPECT_FLOAT_EQ(pDialog->GetSlot(0)->GetBaseScale(), 0.8f);
    EXPECT_FLOAT_EQ(pDialog->GetSlot(0)->GetScalePulse(), 0.2f);
    EXPECT_TRUE(pDialog->GetSlot(0)->IsAnimated());
    EXPECT_TRUE(pDialog->PutItem(1, &b, 0.8f, 0.2f));
    EXPECT_TRUE(pDialog->IsBothFilled());

    pDialog->StartCombine();
    pDialog->ClearSlot(1);
    EXPECT_FALSE(pDialog->PutItem(1, &b, 0.8f, 0.2f));
    EXPECT_FLOAT_EQ(pDialog->GetSlot(1)->GetFlash(), 1.0f);
    // The desktop's step updates the slots and the dialog.
    double dNow = 0.0;
    for (int i = 0; i < 98; ++i) {
        dNow += 0.01;
        desktop.Tick(dNow, 0.01);
    }
    EXPECT_TRUE(pDialog->IsCombining());
    EXPECT_FALSE(pDialog->IsCombined());
    desktop.Tick(dNow + 0.03, 0.03);
    desktop.Tick(dNow + 0.04, 0.01);
    EXPECT_FALSE(pDialog->IsCombining());
    EXPECT_TRUE(pDialog->IsCombined());
}

TEST_F(QuestDialogTest, DialogsMissingTheirRequiredChildrenFailWithTheLibrarysMessage)
{
    const struct {
        const char* pClass;
        std::initializer_list<int32_t> children;
        int32_t nMissing;
    } cases[] = {
        {"CQuestCombineDlg", {1011}, 1010},
        {"CQuestCombineDlg", {1010}, 1011},
        {"CQuestHiddenResultDlg", {1001}, 1002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pClass);
        const std::string error = TestSupport::ErrorOf([&] { Build<CPuzzleDlg>(c.pClass, c.children); });
        EXPECT_EQ(error, "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '" +
                             std::to_string(c.nMissing) + "'");
    }
}

TEST_F(QuestDialogTest, TheHiddenResultTakesCommandsOnlyOnceItsPictureIsComplete)
{
    CRefPtr<CQuestHiddenResultDlg> pDialog =
        Build<CQuestHiddenResultDlg>("CQuestHiddenResultDlg", {1001, 1002}, "CPuzzleButton", 0);
    ASSERT_TRUE(pDialog);
    const CRefPtr<CBaseControl> pPicture = pDialog->GetChildByID(1002);
    EXPECT_FLOAT_EQ(pPicture->m_Color.a, 0.0f);
    Focus(pDialog->GetChildByID(1001));

    // Without a sprite the picture stays invisible and commands are refused.
    pDialog->SetFadeAlpha(1.0f);
    for (int i = 1; i <= 30; ++i)
        pDialog->Update(0.1 * i, 0.1);
    EXPECT_FLOAT_EQ(pPicture->m_Color.a, 0.0f);
    EXPECT_FALSE(pDialog->IsPictureAppearing());
    EXPECT_FALSE(pDialog->OnCommand(1001, 0));

    // With one it appears after its delay at its speed.
    place.BindSprite(*static_cast<TestSupport::CTestSpriteObject*>(pPicture->m_pPlaceObject), 2);
    pDialog->SetPictureTiming(0.2f, 2.0f);
    pDialog->Update(3.1, 0.1);
    pDialog->Update(3.2, 0.1);
    EXPECT_FALSE(pDialog->IsPictureAppearing());
    pDialog->Update(3.3, 0.1);
    EXPECT_TRUE(pDialog->IsPictureAppearing());
    EXPECT_NEAR(pPicture->m_Color.a, 0.2f, 1e-5);

    // 0.2 + 2 x 0.39925 = 0.9985: still refused; 0.0005 more reaches 0.999.
    pDialog->Update(3.4, 0.39925);
    ASSERT_NEAR(pDialog->GetPictureAlpha(), 0.9985f, 1e-6f);
    EXPECT_FALSE(pDialog->OnCommand(1001, 0));
    pDialog->Update(3.5, 0.00025);
    ASSERT_GE(pDialog->GetPictureAlpha(), 0.999f);
    ASSERT_NEAR(pDialog->GetPictureAlpha(), 0.999f, 1e-6f);
    EXPECT_TRUE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 1001);
}

TEST_F(QuestDialogTest, ButtonLooksFadeWithFocusAndPressAtTheirSpeeds)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001, 1002}, "CPuzzleButton");
    auto* pPlain = Engine::DynamicCast<CPuzzleButton>(pDialog->GetChildByID(1001).Get());
    auto* pFast = Engine::DynamicCast<CPuzzleButton>(pDialog->GetChildByID(1002).Get());
    ASSERT_TRUE(pPlain && pFast);
    place.Last()->SetBoolProperty("hide_first_state", true);
    pFast->ParseStyle();
    EXPECT_FLOAT_EQ(pFast->GetFadeSpeed(), 4.0f);

    // The hover look takes 0.4 s, or 0.1 s with "hide_first_state".
    for (CPuzzleButton* pButton : {pPlain, pFast}) {
        Focus(CRefPtr<CBaseControl>(pButton));
        pButton->Update(0.0, 0.05);
        const float fAfterStep = pButton->GetHover();
        EXPECT_NEAR(fAfterStep, 0.05f / (0.4f / pButton->GetFadeSpeed()), 1e-5);
        for (int i = 0; i < 10; ++i)
            pButton->Update(0.0, 0.05);
        EXPECT_FLOAT_EQ(pButton->GetHover(), 1.0f);
    }
    // Pressed while hovered: the hover fades out while the highlight rises at 4 per second.
    Focus(CRefPtr<CBaseControl>(pPlain));
    pPlain->m_bPressed = true;
    pPlain->Update(0.0, 0.1);
    EXPECT_NEAR(pPlain->GetHover(), 0.75f, 1e-5);
    EXPECT_NEAR(pPlain->GetHighlight(), 0.4f, 1e-5);
    // Blocked, the button is neither pressed nor focused for its looks; hidden, its looks drop at once.
    pDialog->m_nStyle |= STYLE_INPUT_BLOCKED;
    pPlain->Update(0.0, 0.1);
    EXPECT_NEAR(pPlain->GetHighlight(), 0.0f, 1e-5);
    EXPECT_NEAR(pPlain->GetHover(), 0.5f, 1e-5);
    EXPECT_TRUE(pPlain->IsRefusingInput());
    EXPECT_FALSE(pPlain->OnSetCursor());
    pDialog->m_nStyle &= ~static_cast<uint32_t>(STYLE_INPUT_BLOCKED);
    pDialog->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    pFast->Update(0.0, 0.01);
    EXPECT_EQ(pFast->GetHover(), 0.0f);
}

TEST_F(QuestDialogTest, AnimatedButtonsHoldLoopAndStopAtTheirWrap)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001, 1002}, "CPuzzleAnimatedButton", 8);
    auto* pHold = Engine::DynamicCast<CPuzzleAnimatedButton>(pDialog->GetChildByID(1001).Get());
    auto* pLoop = Engine::DynamicCast<CPuzzleAnimatedButton>(pDialog->GetChildByID(1002).Get());
    ASSERT_TRUE(pHold && pLoop);
    Focus(CRefPtr<CBaseControl>(pHold));
    // Type 0 at 20 frames per second over 8 frames: the last frame from 0.35 s, position 8 at 0.4 s.
    for (int i = 0; i < 27; ++i)
        pHold->Update(0.0, 0.0125);
    EXPECT_EQ(pHold->GetShownFrame(), 6);
    pHold->Update(0.0, 0.0125);
    EXPECT_EQ(pHold->GetShownFrame(), 7);
    for (int i = 0; i < 3; ++i)
        pHold->Update(0.0, 0.0125);
    EXPECT_LT(pHold->GetFramePos(), 8.0f);
    pHold->Update(0.0, 0.0125);
    EXPECT_NEAR(pHold->GetFramePos(), 8.0f, 1e-4);
    EXPECT_EQ(pHold->GetShownFrame(), 7);

    // Type 1 loops while hovered and, once the hover is gone, stops at its next wrap.
    place.Last()->SetIntProperty("animation_type", 1);
    pLoop->ParseStyle();
    Focus(CRefPtr<CBaseControl>(pLoop));
    pLoop->Update(0.0, 0.1);
    EXPECT_TRUE(pLoop->IsLooping());
    desktop.SetFocus(nullptr);
    pLoop->Update(0.0, 0.1);
    EXPECT_NEAR(pLoop->GetFramePos(), 4.0f, 1e-4);
    EXPECT_TRUE(pLoop->IsLooping());
    pLoop->Update(0.0, 0.25);
    EXPECT_FALSE(pLoop->IsLooping());
    EXPECT_EQ(pLoop->GetFramePos(), 0.0f);
}

TEST(QuestButtons, ResizableAndHintButtonsMeasureTheirPieces)
{
    const Engine::Geometry::CIntRect grown = CPuzzleResizableButton::GetPieceRect({100, 0, 120, 30}, 32);
    EXPECT_EQ(grown.left, 93);
    EXPECT_EQ(grown.right, 127);
    const Engine::Geometry::CIntRect kept = CPuzzleResizableButton::GetPieceRect({100, 0, 140, 30}, 32);
    EXPECT_EQ(kept.left, 100);
    EXPECT_EQ(kept.right, 140);

    CRefPtr<CPuzzleHintButton> pHint(new CPuzzleHintButton());
    pHint->ShowCharge(0.5f, pHint->GetMargin());
    EXPECT_FLOAT_EQ(pHint->GetChargedSourceWidth(100.0f), 50.0f);
    pHint->ShowCharge(pHint->GetCharge(), 10);
    EXPECT_FLOAT_EQ(pHint->GetChargedSourceWidth(100.0f), 50.0f);
    pHint->ShowCharge(1.0f, pHint->GetMargin());
    EXPECT_FLOAT_EQ(pHint->GetChargedSourceWidth(100.0f), 95.0f);
}

TEST_F(QuestDialogTest, TheHintButtonShowsTheHandOnlyWhenChargedAndEnabled)
{
    CRefPtr<CPuzzleDlg> pDialog = Build<CPuzzleDlg>("CQuestSkipDlg", {1001}, "CPuzzleHintButton");
    auto* pHint = Engine::DynamicCast<CPuzzleHintButton>(pDialog->GetChildByID(1001).Get());
    ASSERT_TRUE(pHint);
    const struct {
        float fCharge;
        bool bDisabled;
        int32_t nCursor;
    } cases[] = {{0.99f, false, 0}, {1.0f, true, 0}, {1.0f, false, 12}};
    for (const auto& c : cases) {
        desktop.SetCursorId(0);
        pHint->ShowCharge(c.fCharge, pHint->GetMargin());
        SetStyleBits(pHint, Engine::Controls::STYLE_DISABLED, c.bDisabled);
        EXPECT_TRUE(pHint->OnSetCursor());
        EXPECT_EQ(desktop.GetCursorId(), c.nCursor) << c.fCharge << c.bDisabled;
    }
}

}  // namespace
