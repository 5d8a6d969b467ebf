// The main menu's dialog host: dialogs built from the menu place with their fonts, the stack of dialogs below the
// current one, the clicks handed on by id, centring, and the drawing with appear effects and the black underlay.

#include "engine/controls/BaseControl.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "tests/support/PlaceBuilder.h"

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

using Engine::CRefPtr;
using Engine::Controls::STYLE_INPUT_BLOCKED;
using Engine::Controls::STYLE_VISIBLE;

// Checks how a host keeps one current dialog above a stack of earlier ones, and how it builds,
// places and draws them. SetUp opens the content, loads the state's resources and gives the host
// its place, from which dialogs are then built by layer name. Opening moves the old current dialog
// onto the stack, and the click lookup walks from the current one down that stack, so the order in
// which a test opens its dialogs decides its results. The drawing tests add graphics and a shown
// parent with a child.
class MenuDialogHost : public CMenuFixture {
protected:
    void SetUp() override { OpenMenu(); }
};

TEST_F(MenuDialogHost, OpeningPushesTheCurrentDialogOnceAndFadesOrShowsTheNewOne)
{
    CRefPtr<CMenuDialog> a = Create("ResetProfileDlg");
    CRefPtr<CMenuDialog> b = Create("NameErrorDlg");
    CRefPtr<CMenuDialog> c = Create("ExitDlg");
    EXPECT_EQ(a->GetHost(), m_pHost.Get());

    // There is no current dialog yet, so nothing is pushed. Without a fade the dialog is at full
    // alpha and takes input at once.
    m_pHost->OpenDialog(a.Get(), false, 0.0);
    EXPECT_EQ(m_pHost->GetStackSize(), 0);
    EXPECT_FLOAT_EQ(a->GetAlpha(), 1.0f);
    EXPECT_NE(a->m_nStyle & STYLE_VISIBLE, 0u);
    EXPECT_EQ(a->m_nStyle & STYLE_INPUT_BLOCKED, 0u);

    // Set before the open to show that opening resets it. A caller who wants clicks passed down
    // has to set the flag after OpenDialog, as the click test does.
    b->SetPassClicksDown(true);
    m_pHost->OpenDialog(b.Get(), true, 0.25);
    EXPECT_EQ(m_pHost->GetCurrentDialog(), b.Get());
    EXPECT_NE(b->m_nStyle & STYLE_VISIBLE, 0u);
    // Input stays blocked while the dialog fades in from alpha 0, yet it already holds the focus
    // and the hover.
    EXPECT_NE(b->m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    EXPECT_FLOAT_EQ(b->GetAlpha(), 0.0f);
    EXPECT_DOUBLE_EQ(b->GetFadeDelay(), 0.25);
    EXPECT_TRUE(b->IsFading() && b->IsFadingIn());
    EXPECT_FALSE(b->PassesClicksDown());
    EXPECT_EQ(Desktop().GetFocus(), b.Get());
    EXPECT_EQ(Desktop().GetHover(), b.Get());

    m_pHost->OpenDialog(c.Get(), true, 0.0);
    ASSERT_EQ(m_pHost->GetStackSize(), 2);
    // Index 0 is the oldest dialog and -1 means the top, here index 1. With an empty stack -1
    // gives null.
    EXPECT_EQ(m_pHost->GetStackedDialog(0).Get(), a.Get());
    EXPECT_EQ(m_pHost->GetStackedDialog(1).Get(), b.Get());
    EXPECT_EQ(m_pHost->GetStackedDialog(-1).Get(), b.Get());
    EXPECT_EQ(m_pHost->GetCurrentDialog(), c.Get());

    // The current dialog again, partway into its fade in: no push, no new fade.
    c->Update(0.0, 0.1);
    // The alpha must lie strictly between 0 and 1, otherwise a restarted fade (0) or a finished
    // one (1) could not be told from an untouched one.
    const float fPartway = c->GetAlpha();
    ASSERT_GT(fPartway, 0.0f);
    ASSERT_LT(fPartway, 1.0f);
    // A delay of 1.0 is passed on purpose: the dialog's delay staying 0.0 proves that the repeated
    // call left the running fade alone.
    m_pHost->OpenDialog(c.Get(), true, 1.0);
    EXPECT_EQ(m_pHost->GetStackSize(), 2);
    EXPECT_FLOAT_EQ(c->GetAlpha(), fPartway);
    EXPECT_DOUBLE_EQ(c->GetFadeDelay(), 0.0);

    // Showing replaces the current dialog without a push; a dialog stays stacked until the host is cleared.
    m_pHost->ShowDialog(a.Get());
    EXPECT_EQ(m_pHost->GetCurrentDialog(), a.Get());
    EXPECT_EQ(m_pHost->GetStackSize(), 2);
    // This dialog was fully shown at alpha 1 before, so 0 means that showing starts a fresh fade.
    // It is now current and still at stack index 0 as well.
    EXPECT_FLOAT_EQ(a->GetAlpha(), 0.0f);
    EXPECT_NE(a->m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    // A null push is ignored, so the stack holds no empty entries from it.
    m_pHost->PushDialog(nullptr);
    EXPECT_EQ(m_pHost->GetStackSize(), 2);
    // Clearing drops the place along with the stack. The fixture's destructor clears the host
    // again, so a second call has to be harmless.
    m_pHost->Clear();
    EXPECT_EQ(m_pHost->GetStackSize(), 0);
    EXPECT_EQ(m_pHost->GetStackedDialog(-1).Get(), nullptr);
    EXPECT_EQ(m_pHost->GetPlace(), nullptr);
}

TEST_F(MenuDialogHost, TheCurrentDialogsClickWinsAndPassingDialogsHandOnTheFirstStackedOne)
{
    // An answer of -1 stands for no click, while 0 is a real id, so a test for "greater than zero"
    // would lose a click. There is no pass flag for the bottom dialog, as nothing lies below it.
    struct SCase {
        const char* pName;
        int32_t nCurrent;
        bool bCurrentPasses;
        int32_t nB;
        bool bBPasses;
        int32_t nA;
        int32_t nExpected;
    };
    // In the fourth row the current dialog has no click but passes, so the top of the stack
    // answers 7 and the 9 below is not reached. In the fifth the middle dialog passes too and the
    // lookup goes on to 9. In the sixth it does not pass, so the result is -1 although a click
    // waits below.
    const SCase cases[] = {
        {"own click, not passing", 5, false, 7, true, 9, 5},
        {"own click wins over passing", 0, true, 7, true, 9, 0},
        {"no own click, not passing", -1, false, 7, true, 9, -1},
        {"passes to the top of the stack", -1, true, 7, false, 9, 7},
        {"through a passing dialog", -1, true, -1, true, 9, 9},
        {"stops at the first that does not pass", -1, true, -1, false, 9, -1},
    };
    CRefPtr<CMenuDialog> a = Create("ResetProfileDlg");
    CRefPtr<CMenuDialog> b = Create("NameErrorDlg");
    CRefPtr<CMenuDialog> c = Create("ExitDlg");
    // Opened in this order, the first dialog is at the bottom of the stack, the second on top of
    // it and the third is current. The pass flags are set afterwards because opening clears them.
    m_pHost->OpenDialog(a.Get(), false, 0.0);
    m_pHost->OpenDialog(b.Get(), false, 0.0);
    m_pHost->OpenDialog(c.Get(), false, 0.0);
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.pName);
        // All three answers are written anew in each round, so a click that an earlier row left
        // untaken cannot leak into the next one.
        c->Answer(k.nCurrent);
        c->SetPassClicksDown(k.bCurrentPasses);
        b->Answer(k.nB);
        b->SetPassClicksDown(k.bBPasses);
        a->Answer(k.nA);
        EXPECT_EQ(m_pHost->TakeClickedId(), k.nExpected);
        EXPECT_EQ(c->GetResult(), -1);
    }
    // A taken click is gone.
    c->Answer(3);
    // With passing off, the second lookup ends at the current dialog, and its -1 shows that the
    // click was consumed rather than hidden by another answer from the stack.
    c->SetPassClicksDown(false);
    EXPECT_EQ(m_pHost->TakeClickedId(), 3);
    EXPECT_EQ(m_pHost->TakeClickedId(), -1);

    // No current dialog.
    c->Answer(3);
    m_pHost->SetCurrentDialog(nullptr);
    EXPECT_EQ(m_pHost->TakeClickedId(), -1);
    // Without a current dialog the lookup does not fall back to the stack, and the waiting answer
    // 3 is left in place.
    EXPECT_EQ(c->GetResult(), 3);
}

TEST_F(MenuDialogHost, CentresOnTheScreenOrAQuarterAboveIt)
{
    CRefPtr<CMenuDialog> dialog = Create("ExitDlg");
    // The window is 400 by 300, and its old position must not matter. On a screen of 1024 by 768
    // the left edge becomes (1024 - 400) / 2 = 312 and the top (768 - 300) / 2 = 234.
    dialog->MoveWindow(5, 7, 405, 307);
    m_pHost->CenterDialog(*dialog);
    EXPECT_EQ(dialog->m_rcWindow.left, 312);
    EXPECT_EQ(dialog->m_rcWindow.top, 234);
    EXPECT_EQ(dialog->m_rcWindow.right, 712);
    EXPECT_EQ(dialog->m_rcWindow.bottom, 534);
    // The high variant lifts the centred top by a quarter of the screen height, 234 - 768 / 4 =
    // 42, and keeps the horizontal position and the size.
    m_pHost->CenterDialogHigh(*dialog);
    EXPECT_EQ(dialog->m_rcWindow.left, 312);
    EXPECT_EQ(dialog->m_rcWindow.top, 42);
    EXPECT_EQ(dialog->m_rcWindow.bottom, 342);
}

TEST_F(MenuDialogHost, DialogsAndTheirMenuButtonsTakeNoFontOfTheirOwn)
{
    for (const bool bButtonFonts : {true, false}) {
        SCOPED_TRACE(bButtonFonts);
        // The last argument is tried both ways, and neither may leave a font on the dialog or on
        // its buttons.
        CRefPtr<CMenuDialog> pDialog = m_pHost->CreateDialog("ProfileDeleteDlg", nullptr, nullptr, bButtonFonts);
        EXPECT_EQ(pDialog->m_pFont.Get(), nullptr);
        for (const int32_t nButton : {1400, 1401, 1402})
            EXPECT_EQ(pDialog->GetChildByID(nButton)->m_pFont.Get(), nullptr) << nButton;
        pDialog->Destroy();
    }

    // Under a parent, from another place.
    CRefPtr<CMenuDialog> pParent = Create("MainMenuDlg");
    CRefPtr<CMenuDialog> pOptions = m_pHost->CreateDialog(
        "OptionsWithCreditsDlg", pParent.Get(),
        Resources().GetPlaceFiles()->GetPlaceFile("place/options.place").Get(), true);
    EXPECT_EQ(pOptions->GetParent(), pParent.Get());
    EXPECT_EQ(pOptions->m_pFont.Get(), nullptr);
}

TEST_F(MenuDialogHost, AMissingLayerOrADialogOfAnotherClassFails)
{
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pHost->CreateDialog("NoSuchDlg", nullptr, nullptr, true); }),
              "Can't find layer 'NoSuchDlg' in place file 'place/mainmenu.place'");
    TestSupport::CPlaceBuilder place(nullptr, "place/other.place");
    place.Layer("StaticDlg");
    // The layer exists and its root is a plain dialog, so the lookup succeeds and the class check
    // has to reject it.
    place.Object("root").Size(100, 100).String("class", "Engine::Controls::CDialog");
    // Counted before the attempt, so that a rejected dialog left behind under the desktop's root
    // would show up as an extra child.
    const int32_t nChildren = Desktop().GetRoot()->GetChildCount();
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pHost->CreateDialog("StaticDlg", nullptr, place.File(), true); }),
              "Layer 'StaticDlg' in place file 'place/other.place' is no menu dialog");
    EXPECT_EQ(Desktop().GetRoot()->GetChildCount(), nChildren);
}

// Adds a graphics device and a parent with a child dialog, both fully faded in, so that fades do
// not disturb the drawn colours. The child carries the underlay flag when a test begins.
class MenuDialogHostDrawing : public MenuDialogHost {
protected:
    void SetUp() override
    {
        MenuDialogHost::SetUp();
        ASSERT_TRUE(m_app.OnGraphicsCreate());
        ASSERT_NE(m_app.GetGameGraphics(), nullptr);
        // The batch is created only if it has no vertex buffer yet.
        if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr) {
            ASSERT_TRUE(m_app.Graphics().CreateQuadBatch());
        }
        m_pParent = Create("MainMenuDlg");
        m_pChild = m_pHost->CreateDialog("ExitDlg", m_pParent.Get(), nullptr, true);
        // Both shown, their fades in over.
        for (CMenuDialog* pDialog : {m_pParent.Get(), m_pChild.Get()}) {
            pDialog->Show(0.0);
            // One step of a whole second is enough to finish the fade; the assertions below stop
            // the test if it is not.
            pDialog->Update(0.0, 1.0);
            ASSERT_FALSE(pDialog->IsFading());
            ASSERT_FLOAT_EQ(pDialog->GetAlpha(), 1.0f);
        }
        m_pChild->SetUnderlay(true);
    }
    // The quads that cover the whole screen.
    std::vector<TestSupport::SDrawnQuad> ScreenFills() const
    {
        // Only quads reaching all four edges of the 1024 by 768 screen are kept, which separates
        // the underlay from the smaller quads of the dialogs.
        std::vector<TestSupport::SDrawnQuad> fills;
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (quad.left <= 0.0f && quad.top <= 0.0f && quad.right >= 1024.0f && quad.bottom >= 768.0f)
                fills.push_back(quad);
        return fills;
    }

    CRefPtr<CMenuDialog> m_pParent;
    CRefPtr<CMenuDialog> m_pChild;
};

TEST_F(MenuDialogHostDrawing, AnUnderlayDarkensTheScreenBelowAChildInProportionToItsLevel)
{
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    m_pChild->SetUnderlayLevel(0.5f);
    graphics.ClearCalls();
    // The odd global alpha and the shift by 40 give the checks at the end something to catch: the
    // draw has to leave the alpha at 1 and the transform at identity.
    graphics.SetGlobalAlpha(0.3f);
    Engine::Geometry::CMatrix23 shifted = Engine::Geometry::CMatrix23::Identity();
    shifted.tx = 40.0f;
    m_pHost->DrawControl(m_pParent.Get(), true, false, shifted);
    const std::vector<TestSupport::SDrawnQuad> fills = ScreenFills();
    ASSERT_EQ(fills.size(), 1u);
    // The top byte is the alpha, and 76 of 255 is about 0.3. The other three bytes are zero, which
    // makes the fill black.
    EXPECT_EQ(fills[0].color >> 24, 76u);
    EXPECT_EQ(fills[0].color & 0xFFFFFFu, 0u);
    // Blended by its alpha over what is below.
    const std::vector<TestSupport::SGraphicsCall> blends = graphics.CallsNamed("gSetBlendFunc");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back().args[0], Engine::Graphics::BLEND_SRC_ALPHA);
    EXPECT_EQ(blends.back().args[1], Engine::Graphics::BLEND_INV_SRC_ALPHA);
    EXPECT_TRUE(graphics.IsTransformIdentity());
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 1.0f);

    // Too faint a level draws no underlay; neither does a control without the flag.
    m_pChild->SetUnderlayLevel(0.001f);
    graphics.ClearCalls();
    m_pHost->DrawControl(m_pParent.Get(), false, false, Engine::Geometry::CMatrix23::Identity());
    EXPECT_TRUE(ScreenFills().empty());
    m_pChild->SetUnderlayLevel(1.0f);
    m_pChild->SetUnderlay(false);
    graphics.ClearCalls();
    m_pHost->DrawControl(m_pParent.Get(), false, false, Engine::Geometry::CMatrix23::Identity());
    EXPECT_TRUE(ScreenFills().empty());

    // The whole pass lets the desktop draw the control at once, with no underlay of its own.
    m_pChild->SetUnderlay(true);
    graphics.ClearCalls();
    // The flag is set and the level is still 1, so the missing fill comes from the third argument
    // alone.
    m_pHost->DrawControl(m_pParent.Get(), false, true, shifted);
    EXPECT_TRUE(ScreenFills().empty());
    EXPECT_TRUE(graphics.IsTransformIdentity());
}

TEST_F(MenuDialogHostDrawing, DrawingWithoutTheUnderlaySettingFails)
{
    // The settings are emptied after SetUp has shown the dialogs, so the error comes from the draw
    // itself, which looks the setting up by name.
    m_app.GetGameSettings().Clear();
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  m_pHost->DrawControl(m_pParent.Get(), false, false, Engine::Geometry::CMatrix23::Identity());
              }),
              "Can't find setting named 'DIALOG_BELOW_BLACK_ALPHA'");
}

}  // namespace
