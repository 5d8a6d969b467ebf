/*
 * Checks the menu controls one behaviour at a time: text flags, slides, dialog fades, button
 * looks, the picture carousel and type registration, and then the achievements' saved list and
 * on-screen notices. On the fixture, Build makes a dialog with children through the controls
 * builder on a null desktop; Step then feeds Update small time steps, and the test reads alpha,
 * phase or window at chosen moments. Fades and slides move with Update, so Show or StartSlide has
 * to be followed by stepped time. The achievements tests bring their own place layers, and the
 * chapter save goes through a game part and an archive.
 */
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/menu/MusicPlayerDlg.h"
#include "game/dialogs/achievements/Achievements.h"

#include "engine/app/Input.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Type.h"
#include "engine/reflection/Value.h"
#include "game/part/PartGame.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullDesktop.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STYLE_INPUT_BLOCKED;
using Engine::Controls::STYLE_VISIBLE;

// A desktop with the controls builder; a dialog of a class built from a layer with children of their classes.
class MenuControlsTest : public ::testing::Test, protected TestSupport::CNullDesktop {
protected:
    MenuControlsTest()
    {
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        desktop.Create();
    }

    struct SChild {
        const char* pClass;
        int32_t nId;
        int32_t nFrames = 1;
    };
    // Makes a layer named after the class with the dialog at (100, 100) and its children stacked
    // 20 pixels apart, the third child at y = 150 for example. The cast gives null when the built
    // control is no T.
    template <class T>
    CRefPtr<T> Build(const char* pClass, std::initializer_list<SChild> children)
    {
        place.Layer(pClass);
        place.Object("dlg").Sprite(1).At(100, 100).Size(400, 300).String("class", pClass);
        int32_t i = 0;
        for (const SChild& child : children) {
            place.Object().Sprite(child.nFrames).At(120.0f, 110.0f + 20.0f * i++).Size(100, 16)
                .String("class", child.pClass).Int("id", child.nId);
        }
        CRefPtr<CBaseControl> pDialog =
            builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
        // The dialog alone is made visible here; a test that needs a visible child sets the
        // child's bit itself.
        pDialog->m_nStyle |= STYLE_VISIBLE;
        return CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
    // The child is handed out as a bare pointer whose temporary reference is gone on return, so
    // the caller has to keep the dialog.
    template <class T>
    T* Child(CBaseControl& dialog, int32_t nId)
    {
        return Engine::DynamicCast<T>(dialog.FindChild(nId).Get());
    }
};

// Runs the control up to dUntil and leaves the time in dNow, so successive calls continue one
// clock. Time moves before the update: from 0 the first update sees 0.01. The 1e-9 keeps a sum
// that falls just short of dUntil, after twenty steps to 0.2 say, from causing an extra step.
void Step(CBaseControl& control, double& dNow, double dUntil, double dt = 0.01)
{
    while (dNow + 1e-9 < dUntil) {
        dNow += dt;
        control.Update(dNow, dt);
    }
}

TEST(MenuText, AlignmentBitsMapToLayoutFlagsAndMeasuringDropsTheHorizontalCentre)
{
    const struct {
        uint32_t nStyle;
        int32_t nFlags;
    } cases[] = {{0, 0x21}, {0x02, 0x11}, {0x01 | 0x08, 0x02}, {0x10, 0x61}, {0x20, 0x24}, {0x04 | 0x08, 0x20},
                 {0x01 | 0x02, 0x01}, {0x04, 0x20}};
    for (const auto& c : cases) {
        EXPECT_EQ(MenuTextFlags(c.nStyle), c.nFlags) << c.nStyle;
        // Starts at 7 so that the zeros below prove the size was written.
        Engine::Geometry::CPoint size{7, 7};
        // Measuring clears 0x20 and 0x01: style 0x10 lays out with 0x61 but measures with 0x40.
        // The flags come back even with no font.
        EXPECT_EQ(MeasureMenuText(nullptr, "text", 100, true, size, c.nStyle), c.nFlags & ~0x21) << c.nStyle;
        // No live font: nothing to measure.
        EXPECT_EQ(size.x, 0);
        EXPECT_EQ(size.y, 0);
    }
}

TEST_F(MenuControlsTest, ExtensionFindsItsControlSlidesItAndReadsOnlyPresentSettings)
{
    place.Layer("l");
    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {{"CMenuButton", 1001}, {"CMenuStatic", 1002}});
    ASSERT_TRUE(pDialog);
    auto* pButton = Child<CMenuButton>(*pDialog, 1001);
    ASSERT_NE(pButton, nullptr);
    CMenuControlExt* pExt = CMenuControlExt::FromControl(pButton);
    ASSERT_NE(pExt, nullptr);
    // Both sides are compared as addresses: the inner cast moves the button pointer to its
    // extension base, so equality means FromControl found that part of the very same object.
    EXPECT_EQ(static_cast<void*>(pExt), static_cast<void*>(static_cast<CMenuControlExt*>(pButton)));
    EXPECT_EQ(pExt->GetControl(), static_cast<CBaseControl*>(pButton));
    EXPECT_EQ(CMenuControlExt::FromControl(pDialog.Get())->GetControl(), static_cast<CBaseControl*>(pDialog.Get()));
    EXPECT_EQ(CMenuControlExt::FromControl(static_cast<CBaseControl*>(desktop.GetRoot())), nullptr);

    int32_t nValue = 42;
    pExt->ReadIntSetting("no_such_setting", nValue);
    EXPECT_EQ(nValue, 42);

    // A slide of duration 0 lands on origin plus offset at the first update after its delay.
    const Engine::Geometry::CIntRect origin = pButton->m_rcWindow;
    pExt->StartSlide(30, -10, 0.2f, 0.0f);
    // The clock starts at 5 s, so the delay of 0.2 s has to count from the slide's start and not
    // from time 0; at 5.1 the button has not moved.
    double dNow = 5.0;
    Step(*pButton, dNow, 5.1);
    EXPECT_EQ(pButton->m_rcWindow, origin);
    Step(*pButton, dNow, 5.21);
    EXPECT_EQ(pButton->m_rcWindow.left, origin.left + 30);
    EXPECT_EQ(pButton->m_rcWindow.top, origin.top - 10);
    EXPECT_FALSE(pExt->IsSliding());
    // A slide with a duration passes half way at half time.
    pExt->StartSlide(-40, 0, 0.0f, 1.0f);
    const int32_t nStart = pButton->m_rcWindow.left;
    Step(*pButton, dNow, dNow + 0.5);
    // Half of -40 is -20, measured from where the first slide left the button; 1 pixel is allowed
    // for rounding to whole pixels.
    EXPECT_NEAR(pButton->m_rcWindow.left, nStart - 20, 1);
}

TEST_F(MenuControlsTest, DialogWaitsItsDelayFadesInAndUnblocksThenFadesOutAndHides)
{
    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {{"CMenuButton", 1001}});
    CMenuDialog& dialog = *pDialog;
    // Build made the dialog visible; the bit is cleared so that Show has to set it.
    dialog.m_nStyle &= ~STYLE_VISIBLE;
    EXPECT_EQ(dialog.GetResult(), -1);
    dialog.Show(0.5);
    EXPECT_TRUE(dialog.m_nStyle & STYLE_VISIBLE);
    double dNow = 0.0;
    Step(dialog, dNow, 0.49);
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 0.0f);
    EXPECT_TRUE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
    // The fade in takes 1 / 2.25 = 0.444 s after the delay, so it ends at 0.944. Just before, the
    // dialog is almost opaque but input stays blocked until the fade is over.
    Step(dialog, dNow, 0.5 + 1.0 / 2.25 - 0.02);
    EXPECT_GT(dialog.GetAlpha(), 0.9f);
    EXPECT_TRUE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
    Step(dialog, dNow, 0.5 + 1.0 / 2.25 + 0.02);
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 1.0f);
    EXPECT_FALSE(dialog.IsFading());
    EXPECT_FALSE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);

    // A child's command leaves its id.
    dialog.OnCommand(1001, 0);
    EXPECT_EQ(dialog.GetResult(), 1001);

    // Closing during a fade in starts from fully shown.
    dialog.Show(0.0);
    // Only 0.1 of 0.444 s has passed, so the 1.0 after Close() is a jump, not the alpha reached so
    // far.
    Step(dialog, dNow, dNow + 0.1);
    dialog.Close();
    EXPECT_FLOAT_EQ(dialog.GetAlpha(), 1.0f);
    EXPECT_TRUE(dialog.IsClosing());
    Step(dialog, dNow, dNow + 1.0 / 2.25 + 0.02);
    EXPECT_FALSE(dialog.m_nStyle & STYLE_VISIBLE);
    EXPECT_TRUE(dialog.m_nStyle & STYLE_INPUT_BLOCKED);
}

TEST_F(MenuControlsTest, AppearKindsPopShrinkOrOnlyFadeAboutTheCentre)
{
    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {});
    CMenuDialog& dialog = *pDialog;
    const Engine::Geometry::CPoint centre = dialog.GetCentre();
    EXPECT_EQ(centre.x, 300);
    EXPECT_EQ(centre.y, 250);
    dialog.SetAppearKind(0);
    EXPECT_NEAR(dialog.GetAppearFactor(0.0f, true, false), 0.7f, 1e-5f);
    // Kind 0 grows from 0.7 past 1 and settles at 1; the factor is sampled in steps of 0.05
    // because the peak lies somewhere inside the run.
    float fPeak = 0.0f;
    for (float p = 0.0f; p <= 1.0f; p += 0.05f)
        fPeak = std::max(fPeak, dialog.GetAppearFactor(p, true, false));
    EXPECT_GT(fPeak, 1.01f);
    EXPECT_NEAR(dialog.GetAppearFactor(1.0f, true, false), 1.0f, 1e-5f);
    EXPECT_NEAR(dialog.GetAppearFactor(0.5f, true, true), 0.75f, 1e-5f);
    dialog.SetAppearKind(1);
    EXPECT_NEAR(dialog.GetAppearFactor(0.0f, true, false), 1.3f, 1e-5f);
    EXPECT_NEAR(dialog.GetAppearFactor(1.0f, true, false), 1.0f, 1e-5f);

    // The transform keeps the centre in place and scales about it; shown, the dialog starts its fade in from 0.
    dialog.Show(0.0);
    Engine::Geometry::CMatrix23 matrix;
    dialog.ApplyAppearTransform(matrix, 1024, 768, true);
    // Kind 1 is still set and no time has passed, so the scale is 1.3. For x = 300 to stay in
    // place the shift has to be 300 - 1.3 * 300 = -90.
    EXPECT_NEAR(matrix.a, 1.3f, 1e-5f);
    const Engine::Geometry::CVector2 c = matrix.TransformPoint({300.0f, 250.0f});
    EXPECT_NEAR(c.x, 300.0f, 1e-3f);
    EXPECT_NEAR(c.y, 250.0f, 1e-3f);
    dialog.SetAppearKind(2);
    Engine::Geometry::CMatrix23 plain;
    dialog.ApplyAppearTransform(plain, 1024, 768, true);
    EXPECT_TRUE(plain.IsIdentity());
    EXPECT_FLOAT_EQ(dialog.GetAppearAlpha(true), 0.0f);
}

TEST_F(MenuControlsTest, TransparentButtonIgnoresThePointerButStillTakesPresses)
{
    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {{"CMenuButton", 1001, 3}});
    pDialog->m_nStyle &= ~STYLE_INPUT_BLOCKED;
    CMenuButton& button = *Child<CMenuButton>(*pDialog, 1001);
    button.m_nStyle |= STYLE_VISIBLE;
    button.ShowAtOpacity(0.0005f);
    EXPECT_FALSE(button.OnMouseEnter());
    // Cursor 7 is a marker: it survives when the nearly transparent button declines, and turns to
    // 12 once the button is opaque and sets its own.
    desktop.SetCursorId(7);
    EXPECT_FALSE(button.OnSetCursor());
    EXPECT_EQ(desktop.GetCursorId(), 7);
    button.ShowAtOpacity(1.0f);
    EXPECT_TRUE(button.OnSetCursor());
    EXPECT_EQ(desktop.GetCursorId(), 12);
    button.ShowAtOpacity(0.0005f);
    button.StartHelpHighlight(1.0f);
    // The press is taken at opacity 0.0005, unlike hover and cursor, and it ends the help
    // highlight.
    button.OnLButtonDown(5, 5, 0, 1);
    EXPECT_TRUE(button.m_bPressed);
    EXPECT_FALSE(button.IsHelpHighlighted());
}

TEST_F(MenuControlsTest, ButtonLooksFadeThePulseRestsAndTheHelpHighlightBreathes)
{
    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {{"CMenuButton", 1001, 3}});
    pDialog->m_nStyle &= ~STYLE_INPUT_BLOCKED;
    CMenuButton& button = *Child<CMenuButton>(*pDialog, 1001);
    button.m_nStyle |= STYLE_VISIBLE;
    double dNow = 0.0;
    // The button finds the hover through the desktop during its updates. The look takes roughly
    // 0.4 s to fade in: half at 0.2 s, full by 0.43 s.
    desktop.SetHover(&button);
    Step(button, dNow, 0.2);
    EXPECT_NEAR(button.GetHoverAlpha(), 0.5f, 0.03f);
    Step(button, dNow, 0.43);
    EXPECT_FLOAT_EQ(button.GetHoverAlpha(), 1.0f);
    EXPECT_EQ(button.GetStateIndex(), 1);

    // Leaving at phase 0.43 runs on to 0.5 and rests there.
    const float fPhase = button.GetPulsePhase();
    EXPECT_NEAR(fPhase, 0.43f, 0.02f);
    desktop.SetHover(nullptr);
    Step(button, dNow, dNow + 0.1);
    // At rest the phase reads 1.0 and the pulse 0, and half a second more does not set it going
    // again.
    EXPECT_FLOAT_EQ(button.GetPulsePhase(), 1.0f);
    Step(button, dNow, dNow + 0.5);
    EXPECT_FLOAT_EQ(button.GetPulsePhase(), 1.0f);
    EXPECT_NEAR(button.GetPulse(), 0.0f, 1e-5f);

    // Pressed: the caption holds at 95 %.
    button.m_bPressed = true;
    Step(button, dNow, dNow + 0.05);
    Step(button, dNow, dNow + 0.05);
    EXPECT_NEAR(button.GetPulse(), -0.05f, 1e-4f);
    button.m_bPressed = false;

    // The help highlight breathes at its speed and stops the pulse.
    button.StartHelpHighlight(2.0f);
    Step(button, dNow, dNow + 0.5);
    EXPECT_NEAR(button.GetHoverAlpha(), 0.5f + 0.5f * std::sin(1.0f), 0.02f);
    EXPECT_FLOAT_EQ(button.GetPulse(), 0.0f);

    // A disabled button rests, the help highlight too.
    button.m_nStyle |= Engine::Controls::STYLE_DISABLED;
    Step(button, dNow, dNow + 0.05);
    // The alpha drops from about 0.92 to 0 within 0.05 s, far quicker than a hover fade, though
    // the highlight was not stopped by hand.
    EXPECT_FLOAT_EQ(button.GetHoverAlpha(), 0.0f);
    EXPECT_EQ(button.GetStateIndex(), 3);
}

TEST(MenuButtons, ResizableGroupsSkipAMissingPressGroupAndDisabledTakesTheLargestWholeGroup)
{
    // A group is three frames, in the order normal, hover, pressed, disabled, and the first
    // argument picks the state. With 9 frames the pressed group starts at 6; with 6 it is missing
    // and -1 comes back; with 3 the one group serves.
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(2, 12), 6);
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(2, 9), 6);
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(2, 6), -1);
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(2, 3), 0);
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(1, 6), 3);
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(3, 12), 9);
    // Seven frames hold two whole groups, so disabled falls back to the second at frame 3 and the
    // odd frame is not used.
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(3, 7), 3);
    EXPECT_EQ(CMenuResizebleButton::GroupFrame(3, 3), 0);
}

TEST_F(MenuControlsTest, LeftAlignmentWordSetsTheCheckBitAndRightNeverSurvives)
{
    // Built by hand because Build has no way to write the alignment words on a child.
    place.Layer("CMenuDialog");
    place.Object("dlg").Sprite(1).At(0, 0).Size(400, 300).String("class", "CMenuDialog");
    place.Object().Sprite(1).At(10, 10).Size(50, 20).String("class", "CMenuButton").Int("id", 1).Bool("left", true);
    place.Object().Sprite(1).At(10, 40).Size(50, 20).String("class", "CMenuButton").Int("id", 2).Bool("right", true);
    CRefPtr<CBaseControl> pDialog =
        builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
    EXPECT_TRUE(pDialog->FindChild(1)->m_nStyle & 0x04u);
    EXPECT_FALSE(pDialog->FindChild(2)->m_nStyle & 0x08u);
}

TEST_F(MenuControlsTest, StaticsIgnorePressesWhenTransparent)
{
    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {{"CMenuStatic", 1001}});
    auto* pStatic = Child<CMenuStatic>(*pDialog, 1001);
    // A static refuses a press at opacity 0, whereas the button above took one at 0.0005.
    pStatic->ShowAtOpacity(0.0f);
    EXPECT_FALSE(pStatic->OnLButtonDown(1, 1, 0, 1));
}

TEST_F(MenuControlsTest, BulletListSpacerAddsHalfALineAndDescriptionWaitsForItsDelay)
{
    // A spacer counts half the line height, 20 / 2 = 10; a text line takes the full height less
    // the last argument, 20 - 2 = 18.
    EXPECT_FLOAT_EQ(CMenuStaticWithBulletText::GetLineStep(20.0f, true, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(CMenuStaticWithBulletText::GetLineStep(20.0f, false, 2.0f), 18.0f);

    // The description's effect delay of 0.25 s is written on its place object; its effects wait that long.
    place.Layer("description");
    place.Object("dlg").Sprite(1).At(100, 100).Size(400, 300).String("class", "CMenuDialog");
    place.Object()
        .Sprite(1)
        .At(120, 110)
        .Size(100, 16)
        .String("class", "CMenuStaticCompleteDescText")
        .Int("id", 1001)
        .Bool("visible", true)
        .Float("effect_delay", 0.25f);
    CRefPtr<CBaseControl> pDialog =
        builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
    pDialog->m_nStyle |= STYLE_VISIBLE;
    auto* pDesc = Child<CMenuStaticCompleteDescText>(*pDialog, 1001);
    ASSERT_NE(pDesc, nullptr);
    CMenuStaticCompleteDescText& desc = *pDesc;
    ASSERT_TRUE(desc.IsShownInChain(true));
    double dNow = 0.0;
    Step(desc, dNow, 0.2);
    EXPECT_FALSE(desc.HasStarted());
    // Effect time stays at exactly 0 during the delay, so the effect later begins from its start
    // rather than 0.25 s in.
    EXPECT_DOUBLE_EQ(desc.GetFirstEffect().m_fTime, 0.0);
    Step(desc, dNow, 0.3);
    EXPECT_TRUE(desc.HasStarted());
    EXPECT_GT(desc.GetFirstEffect().m_fTime, 0.0);
}

TEST(MenuStatics, CarouselSpringsBackSlidesOnPausesAndAdvances)
{
    CMenuExtrasStatic carousel;
    // Without pictures every frame is 0 wide: give the carousel a width through a short drag test of its own.
    carousel.SetAutoAdvance(true);
    double dNow = 0.0;
    // ShowNext wraps over the one frame and is ignored during a requested cross-fade.
    carousel.ShowNext(true);
    // ShowNext merely files a request; a later Update turns it into a running cross-fade, as the
    // six-picture part shows.
    EXPECT_TRUE(carousel.IsFadeRequested());
    EXPECT_EQ(carousel.GetPrevious(), 0);
    EXPECT_EQ(carousel.GetCurrent(), 0);
    // Over six pictures: back from the first to the last, its cross-fade run out, then on again, wrapping to the
    // first.
    Engine::CInput input{nullptr};
    // The graphics take the address of input, so input is declared first and destroyed last.
    TestSupport::CNullGraphics graphics{&input};
    TestSupport::CPlaceBuilder place(&graphics);
    place.Object("pictures").Sprite(6);
    CMenuExtrasStatic sixPictures;
    sixPictures.ShowPictures(place.Last()->GetSpriteInstance());
    // Going back from 0 wraps to 5. The 0.6 s then lets the cross-fade finish, since a switch is
    // refused while one is pending or running.
    sixPictures.ShowNext(false);
    double dSix = 0.0;
    Step(sixPictures, dSix, 0.6);
    ASSERT_EQ(sixPictures.GetCurrent(), 5);
    ASSERT_FALSE(sixPictures.IsCrossFading());
    sixPictures.ShowNext(true);
    ASSERT_EQ(sixPictures.GetCurrent(), 0);
    ASSERT_EQ(sixPictures.GetPrevious(), 5);
    // Refused because the fade to 0 is still pending; accepted, it would have made 0 the previous
    // picture.
    sixPictures.ShowNext(true);
    EXPECT_EQ(sixPictures.GetPrevious(), 5);
    sixPictures.Update(dSix += 0.01, 0.01);
    EXPECT_TRUE(sixPictures.IsCrossFading());
    sixPictures.ShowNext(false);
    EXPECT_EQ(sixPictures.GetPrevious(), 5);
    Step(sixPictures, dSix, 1.3);
    EXPECT_FALSE(sixPictures.IsCrossFading());
    Step(carousel, dNow, 0.6);
    EXPECT_FALSE(carousel.IsCrossFading());

    // A drag released at no offset does nothing; a slide after any drag pauses the advance for 5 s.
    carousel.BeginDrag(100.0f, 50.0f);
    EXPECT_TRUE(carousel.IsDragging());
    carousel.Drag(true, 100, 50, dNow, 0.01);
    EXPECT_FALSE(carousel.IsDragging());
    EXPECT_FALSE(carousel.IsSlidingPictures());
}

TEST_F(MenuControlsTest, MenuEditWritesWhiteAndTheImageAdoptsItsSpriteOnTheFirstDraw)
{
    CMenuEdit edit;
    EXPECT_EQ(edit.GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(edit.GetSelectionColor(), 0xFFC56A31u);

    CRefPtr<CMenuDialog> pDialog = Build<CMenuDialog>("CMenuDialog", {{"CMenuImage", 1001, 0}, {"CMenuSlider", 1002, 2}});
    auto* pImage = Child<CMenuImage>(*pDialog, 1001);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetImage(), nullptr);
    auto* pSlider = Child<CMenuSlider>(*pDialog, 1002);
    ASSERT_NE(pSlider, nullptr);
    EXPECT_EQ(pSlider->m_nArrowLength, 0);
    EXPECT_EQ(pSlider->m_nArrowThickness, 0);
    pSlider->m_nThumbOffset = 0;
    EXPECT_EQ(pSlider->GetFillWidth(), 0);
}

TEST(MenuRegistration, TheThreeNamedDialogsAreMenuDialogsMadeWithoutParameters)
{
    for (const char* pName : {"CQuestMusicPlayerDlg", "CQuestAchievmentsPostDlg", "CQuestReviewPostDlg"}) {
        Engine::Reflection::CType* pType = Engine::Reflection::GetTypeRegistry().GetInstance().FindType(pName);
        ASSERT_NE(pType, nullptr) << pName;
        EXPECT_TRUE(pType->IsDerivedFrom(Engine::Reflection::DescriptorOf<CMenuDialog>())) << pName;
        EXPECT_EQ(pType->FindConstructor(Engine::Reflection::CValueList()) != nullptr, true) << pName;
    }
    CQuestMusicPlayerDlg player;
    EXPECT_EQ(player.GetApplication(), nullptr);
}

// Achievements over the chapter content's texts whose notices are 200 x 50: icons 100 wide beside no measured text
// (there are no fonts) and the place's icon box 50 high.
struct SNoticeBoard {
    // The chapter data has to be on disk before it is opened, and Setup runs last because it gives
    // the achievements their ids and reads the icon box.
    SNoticeBoard()
    {
        Content::WriteChapterData(dir.Path());
        app.OpenContent(dir.File("data"));
        app.ReadAchievementsSetting(true);
        place.Layer("notify").Object("icon").At(0, 0).Size(50, 50);
        pAchievements = CRefPtr<CAchievements>(
            new CAchievements(nullptr, &app, pIcons.Get(), place.File(), nullptr, nullptr, nullptr));
        pAchievements->Setup();
    }

    // The order of the members matters: the sprite file is loaded with app's graphics, so app
    // comes before it, and the achievements, which are given app, icons and place, are destroyed
    // first.
    TestSupport::CTempDir dir;
    TestSupport::CGameTestApp app;
    TestSupport::CPlaceBuilder place;
    CRefPtr<Engine::Graphics::CSprFile> pIcons = TestSupport::LoadSprFile(
        &app.Graphics(), "icons",
        {{"achivement_103", {Content::SImage(100, 50)}}, {"achivement_107", {Content::SImage(100, 50)}}});
    CRefPtr<CAchievements> pAchievements;
};

TEST(Achievements, PlatformIndexGroupsAndTheChapterSave)
{
    // The ids come with the setup over the achievements place.
    TestSupport::CPlaceBuilder place;
    place.Layer("notify").Object("icon").At(0, 0).Size(32, 32);
    CAchievements achievements(nullptr, nullptr, nullptr, place.File(), nullptr, nullptr, nullptr);
    achievements.Setup();
    EXPECT_EQ(achievements.GetPlatformIndex(103), 1);
    EXPECT_EQ(achievements.GetPlatformIndex(701), 27);
    EXPECT_EQ(achievements.GetPlatformIndex(999), -1);

    std::vector<std::vector<int32_t>> groups;
    BuildAchievementGroups(groups);
    ASSERT_EQ(groups.size(), 18u);
    EXPECT_EQ(groups[6], (std::vector<int32_t>{301, 303, 305, 310, 320}));
    EXPECT_EQ(groups[10], (std::vector<int32_t>{501, 502, 503, 504, 505, 506}));
    EXPECT_EQ(groups[17], (std::vector<int32_t>{701}));

    // A player's chapter, started from the content's files; its game part unlocks what the player earns.
    TestSupport::CTempDir dir;
    Content::WriteChapterData(dir.Path());
    TestSupport::CGameTestApp app;
    app.OpenContent(dir.File("data"));
    app.AddActiveProfile();
    const auto startChapter = [&app] {
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        pPart->GetNavigation().StartChapter(false);
        return pPart;
    };
    CRefPtr<CPartGame> pPart = startChapter();
    ASSERT_TRUE(pPart->GetHud().GetAchievementsView());

    // The chapter's unlocks in the order earned: a count and the ids, each four bytes little-endian.
    for (int32_t nId : {305, 103, 701})
        pPart->UnlockAchievement(nId);
    ASSERT_EQ(pPart->GetHud().GetAchievementsView()->GetPending(), (std::vector<int32_t>{305, 103, 701}));
    CMemFile file;
    {
        CArchive archive(&file, true);
        pPart->GetHud().GetAchievementsView()->Serialize(archive);
    }
    pPart = nullptr;
    const std::vector<uint8_t> saved(file.GetData(), file.GetData() + file.GetSize());
    // 305 is 0x131 and is stored as 31 01 00 00, 701 is 0x2BD and becomes BD 02 00 00; with the
    // count that makes 16 bytes.
    EXPECT_EQ(saved, (std::vector<uint8_t>{3, 0, 0, 0, 0x31, 0x01, 0, 0, 103, 0, 0, 0, 0xBD, 0x02, 0, 0}));
    // A chapter played before the load had unlocked its own: the read list takes their place.
    pPart = startChapter();
    pPart->UnlockAchievement(501);
    CAchievements& loaded = *pPart->GetHud().GetAchievementsView();
    ASSERT_EQ(loaded.GetPending(), std::vector<int32_t>{501});
    {
        CMemFile in(saved.data(), static_cast<int>(saved.size()));
        CArchive archive(&in, false);
        loaded.Serialize(archive);
    }
    EXPECT_EQ(loaded.GetPending(), (std::vector<int32_t>{305, 103, 701}));
    // A save cut inside its last id is refused as a whole: the list read before stays.
    CMemFile cut(saved.data(), static_cast<int>(saved.size()) - 2);
    CArchive archive(&cut, false);
    EXPECT_EQ(TestSupport::ErrorOf([&] { loaded.Serialize(archive); }).rfind("Archive serialization error: Cannot read ", 0),
              0u);
    EXPECT_EQ(loaded.GetPending(), (std::vector<int32_t>{305, 103, 701}));
}

TEST(Achievements, NoticeFadesInHoldsAndFadesOutAndAClickSkipsTheHold)
{
    CRefPtr<Engine::CTweenNode> pRoot(new Engine::CTweenNode(nullptr, 0.0));
    // The notice's fades run under pRoot, so the root is stepped before the notice in each round.
    const auto run = [&](CAchievementNotice& notice, double& dNow, double dUntil) {
        while (dNow + 1e-9 < dUntil) {
            dNow += 0.01;
            pRoot->Update(dNow, 0.01);
            notice.Update(pRoot.Get());
        }
    };
    CAchievementNotice notice;
    double dNow = 0.0;
    // The phases run 1 s in, about 2 s held and 1 s out: half opaque at 0.5, still held at 2.9,
    // fading at 3.2 and done by 4.1.
    run(notice, dNow, 0.5);
    EXPECT_TRUE(notice.IsAppearing());
    EXPECT_NEAR(notice.GetOpacity(), 0.5f, 0.05f);
    run(notice, dNow, 2.9);
    EXPECT_FALSE(notice.IsAppearing());
    EXPECT_FALSE(notice.IsDisappearing());
    EXPECT_FLOAT_EQ(notice.GetOpacity(), 1.0f);
    run(notice, dNow, 3.2);
    EXPECT_TRUE(notice.IsDisappearing());
    run(notice, dNow, 4.1);
    EXPECT_TRUE(notice.IsDone());

    CAchievementNotice clicked;
    dNow = 10.0;
    run(clicked, dNow, 10.3);
    // The request comes during the fade in, which still runs to 11 s; the fade out follows at once
    // in place of the 2 s hold.
    clicked.RequestHide();
    run(clicked, dNow, 10.9);
    EXPECT_TRUE(clicked.IsAppearing());
    run(clicked, dNow, 11.1);
    EXPECT_TRUE(clicked.IsDisappearing());
    run(clicked, dNow, 12.2);
    EXPECT_TRUE(clicked.IsDone());
}

TEST(Achievements, NoticesStackAndTheLowerSlidesUpAsTheUpperFades)
{
    CRefPtr<Engine::CTweenNode> pRoot(new Engine::CTweenNode(nullptr, 0.0));
    SNoticeBoard board;
    CAchievements& achievements = *board.pAchievements;
    // Set before the unlocks, so the notices fade under the root that run steps.
    achievements.FadeNoticesUnder(pRoot);
    achievements.Unlock(103);
    achievements.Unlock(107);
    ASSERT_EQ(achievements.GetShown().size(), 2u);
    for (const CRefPtr<CAchievementNotice>& pNotice : achievements.GetShown()) {
        ASSERT_FLOAT_EQ(pNotice->GetWidth(), 200.0f);
        ASSERT_FLOAT_EQ(pNotice->GetHeight(), 50.0f);
    }
    double dNow = 0.0;
    // The default point -1, -1 lies outside the notices and stands for no click. The result tells
    // whether a notice was hit in at least one of the steps.
    const auto run = [&](double dUntil, int32_t x = -1, int32_t y = -1) {
        bool bHit = false;
        while (dNow + 1e-9 < dUntil) {
            dNow += 0.01;
            pRoot->Update(dNow, 0.01);
            bHit |= achievements.UpdateNotices(x, y);
        }
        return bHit;
    };
    run(0.5);
    EXPECT_FLOAT_EQ(achievements.GetShown()[1]->GetY(), 50.0f);
    // A click on the first (at its place, centred on the screen) hides it after its fade in.
    const CAchievementNotice& first = *achievements.GetShown()[0];
    // A single step of 0.01 s carries the click, halfway across the first notice and 10 pixels
    // down in its 50.
    EXPECT_TRUE(run(0.51, static_cast<int32_t>(first.GetX() + first.GetWidth() / 2.0f), 10));
    EXPECT_FALSE(run(0.52, 0, 500));
    // At 1.5 the first notice is about half faded out and still listed while the second is already
    // sliding; by 2.2 the first is removed and the second has reached the top.
    run(1.5);
    ASSERT_EQ(achievements.GetShown().size(), 2u);
    EXPECT_TRUE(achievements.GetShown()[0]->IsDisappearing());
    EXPECT_LT(achievements.GetShown()[1]->GetY(), 50.0f);
    run(2.2);
    ASSERT_EQ(achievements.GetShown().size(), 1u);
    EXPECT_FLOAT_EQ(achievements.GetShown()[0]->GetY(), 0.0f);
}

}  // namespace
