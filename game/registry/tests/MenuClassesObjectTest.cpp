// Menu objects made by class name: where their parts lie, what their members start with, how their menu part
// transforms their drawing, and how their boxed pointers compare and convert.

#include "engine/controls/Button.h"
#include "engine/core/Exception.h"
#include "engine/core/Matrix23.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/ValueOperations.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/menu/MenuStatic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;

// The twenty-eight registered menu class names, spelled exactly as the registry holds them. A name
// the registry does not know fails the first test on its null check, so a renamed or removed class
// must be changed here too.
const char* const kMenuObjectNames[] = {
    "CQuestAchievDlg",     "CPlayersList",          "CMenuButton",           "CMenuResizebleButton",
    "CMenuResizebleButton2", "CMenuIntroDialog",    "CMenuHintReminderDialog", "CMenuTextButton",
    "CMenuCheckButton",    "CMenuRadioButton",      "CMenuExtrasButton",     "CMenuAchievmentButton",
    "CMenuFacebookButton", "CMenuDialog",           "CMainMenuDialog",       "CBackButtonDialog",
    "CMenuEdit",           "CMenuStatic",           "CMenuStaticWithBulletText", "CMenuPageMarkStatic",
    "CMenuExtrasStatic",   "CMenuStaticCompleteText", "CMenuStaticCompleteDescText", "CMenuStaticWithZoom",
    "CMenuStaticResizable", "CMenuSlider",          "CMenuList",             "CMenuImage",
};

// Looks a descriptor up by its exact name. An unknown name gives null, which callers test before
// they use the result.
CType* MenuObjectType(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// The object of that class as the controls builder makes it: no arguments, no allocator, owned by the caller.
template <class T>
CRefPtr<T> MakeMenuObject(const char* pName)
{
    CType* pType = MenuObjectType(pName);
    // An unknown name becomes an empty pointer, so the caller's own ASSERT_TRUE reports it in
    // place of a crash here.
    if (pType == nullptr)
        return {};
    // A new object has no reference yet, so this pointer takes the first one. It keeps the object
    // alive during the cast below and lets it go if the cast finds that the object is not a T.
    CRefPtr<CBaseControl> pMade(Engine::Reflection::CreateInstanceOf<CBaseControl>(pType, {}));
    return CRefPtr<T>(Engine::DynamicCast<T>(pMade.Get()));
}

// Makes one object for each name and compares addresses. The control part must lie at the very
// start of the object and the menu part somewhere behind it, and each must be reachable from the
// other.
TEST(MenuObjects, EachObjectStartsWithItsControlAndKeepsItsMenuPartApartWithTheRightFlag)
{
    CType* pMenuDialog = MenuObjectType("CMenuDialog");
    for (const char* pName : kMenuObjectNames) {
        SCOPED_TRACE(pName);
        CType* pType = MenuObjectType(pName);
        ASSERT_NE(pType, nullptr);
        CValue result;
        // An empty argument list and no allocator. The result is a box that holds a pointer to the
        // new object.
        pType->CreateInstance({}, nullptr, result);
        ASSERT_NE(result.GetHolder(), nullptr);
        // The address as the box stores it, before any cast could move it. The checks below
        // measure both parts against it.
        void* pObject = result.GetHolder()->GetPointer();
        // The box is typed as a pointer to the class that was named, not as a pointer to the
        // common control base.
        EXPECT_EQ(result.GetHolder()->GetType(), pType->GetPointerType());
        // Takes ownership at once, so the object is released at the end of the round even when a
        // later ASSERT leaves the test.
        CRefPtr<CBaseControl> pControl(Engine::Reflection::ValueCast<CBaseControl*>(result));
        ASSERT_TRUE(pControl);
        // With the control at offset zero, the object's raw address and its control pointer are
        // the same number.
        EXPECT_EQ(static_cast<void*>(pControl.Get()), pObject);
        // The object's own idea of its class must be the node that the descriptor is bound to.
        EXPECT_EQ(pControl->GetType(), pType->GetClassNode());

        CMenuControlExt* pExt = CMenuControlExt::FromControl(pControl.Get());
        ASSERT_NE(pExt, nullptr);
        EXPECT_NE(static_cast<void*>(pExt), pObject);
        // The way back from the menu part must undo the offset and land on the control again.
        EXPECT_EQ(Engine::DynamicCast<CBaseControl>(pExt), pControl.Get());
        // The dialogs' menu part runs the appear transform, the controls' does not.
        const bool bDialog = pType == pMenuDialog || pType->IsDerivedFrom(pMenuDialog);
        // The equality covers CMenuDialog itself, the derivation its descendants. CMenuIntroDialog
        // is thus expected to answer true and CMenuEdit false.
        EXPECT_EQ(pExt->HasAppearTransform(), bDialog);
    }
}

// Checks the values the constructors leave behind, before any place data or resource has been
// applied to the objects.
TEST(MenuObjects, NewObjectsStartWithTheirClassDefaults)
{
    CRefPtr<CMenuResizebleButton> pResizable = MakeMenuObject<CMenuResizebleButton>("CMenuResizebleButton");
    ASSERT_TRUE(pResizable);
    EXPECT_EQ(pResizable->GetType(), CMenuResizebleButton::GetStaticType());
    EXPECT_EQ(pResizable->GetOverhangX(), 18);
    EXPECT_EQ(pResizable->GetOverhangY(), 0);
    EXPECT_FALSE(pResizable->ScalesCaption());

    CRefPtr<CMenuResizebleButton2> pResizable2 = MakeMenuObject<CMenuResizebleButton2>("CMenuResizebleButton2");
    ASSERT_TRUE(pResizable2);
    // This class derives from CMenuResizebleButton, so the zero shows that its constructor does
    // not keep the inherited overhang of 18. The caption flag below is turned round in the same
    // way.
    EXPECT_EQ(pResizable2->GetOverhangX(), 0);
    EXPECT_EQ(pResizable2->GetOverhangY(), 0);
    EXPECT_TRUE(pResizable2->ScalesCaption());

    CRefPtr<CMenuStaticWithZoom> pZoom = MakeMenuObject<CMenuStaticWithZoom>("CMenuStaticWithZoom");
    ASSERT_TRUE(pZoom);

    CRefPtr<CMenuAchievmentButton> pAchievement = MakeMenuObject<CMenuAchievmentButton>("CMenuAchievmentButton");
    ASSERT_TRUE(pAchievement);
    EXPECT_EQ(pAchievement->GetAchievementIcon(), nullptr);
    EXPECT_EQ(pAchievement->GetPostedMark(), nullptr);
    EXPECT_FALSE(pAchievement->IsPosted());
    EXPECT_FALSE(pAchievement->IsEarned());
    EXPECT_EQ(pAchievement->GetAchievementId(), 0);

    CRefPtr<CMenuFacebookButton> pSocial = MakeMenuObject<CMenuFacebookButton>("CMenuFacebookButton");
    ASSERT_TRUE(pSocial);
    EXPECT_EQ(pSocial->GetAltSprite(), nullptr);
    EXPECT_FALSE(pSocial->UsesAltSprite());

    CRefPtr<CMenuPageMarkStatic> pMark = MakeMenuObject<CMenuPageMarkStatic>("CMenuPageMarkStatic");
    ASSERT_TRUE(pMark);

    // Both anchored dialogs start without an anchor until their controls are built.
    const auto expectNoAnchor = [](auto pDialog, const char* pName) {
        // An ASSERT leaves only this lambda, not the test, so the second dialog is still checked
        // when the first cannot be made. The name is streamed because no trace is set here.
        ASSERT_TRUE(pDialog) << pName;
        EXPECT_EQ(pDialog->GetMatrixCentre(), (Engine::Geometry::CPoint{0, 0})) << pName;
    };
    expectNoAnchor(MakeMenuObject<CMenuIntroDialog>("CMenuIntroDialog"), "CMenuIntroDialog");
    expectNoAnchor(MakeMenuObject<CMenuHintReminderDialog>("CMenuHintReminderDialog"), "CMenuHintReminderDialog");

    CRefPtr<CPlayersList> pPlayers = MakeMenuObject<CPlayersList>("CPlayersList");
    ASSERT_TRUE(pPlayers);
    EXPECT_EQ(pPlayers->GetSelectionPicture(), nullptr);
    EXPECT_FALSE(pPlayers->GetRowResource());

    CRefPtr<CMenuImage> pImage = MakeMenuObject<CMenuImage>("CMenuImage");
    ASSERT_TRUE(pImage);
    EXPECT_EQ(pImage->GetImage(), nullptr);
}

// A transform far from the identity, as a parent's placing could hand it in.
Engine::Geometry::CMatrix23 MenuObjectSkewedMatrix()
{
    // All six fields are set away from the identity, so a transform that resets only some of them
    // is caught.
    Engine::Geometry::CMatrix23 matrix;
    matrix.a = 2.0f;
    matrix.b = 0.5f;
    matrix.c = -0.25f;
    matrix.d = 3.0f;
    matrix.tx = 40.0f;
    matrix.ty = -12.0f;
    return matrix;
}

// Runs two dialogs through three appear kinds, four fade states and two starting matrices, 48
// checks in all. The main menu's panels must give the identity each time, while the intro dialog
// must scale partway through its fade.
TEST(MenuObjects, TheMainMenusPanelsDrawUnzoomedInEveryFadeStateWhileTheIntroDialogScales)
{
    // {alpha, fading, fading in}: before the fade in, fading in, shown, fading out; each reached by the dialog's own
    // show, updates (2.25 of alpha a second) and close.
    const struct {
        float fAlpha;
        bool bFading;
        bool bFadingIn;
        // The lambdas below capture nothing, so they convert to this plain function pointer. Each
        // brings the dialog into its state from whatever the previous one left.
        void (*reach)(CMenuDialog&);
    } states[] = {{0.0f, true, true, [](CMenuDialog& d) { d.Show(0.0); }},
                  {0.3f, true, true,
                   [](CMenuDialog& d) {
                       d.Show(0.0);
                       // 0.3 / 2.25 is about 0.133 seconds, and at 2.25 of alpha a second that
                       // gives 0.3.
                       d.Update(0.0, 0.3 / 2.25);
                   }},
                  {1.0f, false, true,
                   [](CMenuDialog& d) {
                       d.Show(0.0);
                       // A full second would add 2.25, but alpha stops at 1 and the fade is over.
                       d.Update(0.0, 1.0);
                   }},
                  {0.6f, true, false, [](CMenuDialog& d) {
                       d.Show(0.0);
                       d.Update(0.0, 1.0);
                       d.Close();
                       // Closing starts from alpha 1, and 0.4 / 2.25 seconds take 0.4 off it,
                       // which leaves 0.6 with the fade still running outwards.
                       d.Update(0.0, 0.4 / 2.25);
                   }}};
    for (const char* pName : {"CMainMenuDialog", "CBackButtonDialog"}) {
        // The same dialog serves all kinds and states below, so Show must also start again from
        // zero after a half-finished fade out.
        CRefPtr<CMenuDialog> pDialog = MakeMenuObject<CMenuDialog>(pName);
        ASSERT_TRUE(pDialog) << pName;
        for (int32_t nKind : {0, 1, 2}) {
            pDialog->SetAppearKind(nKind);
            for (const auto& state : states) {
                state.reach(*pDialog);
                // These are ASSERTs because the matrix check means nothing when the dialog is not
                // in the intended state. The tolerance takes up the rounding of the divided times.
                ASSERT_NEAR(pDialog->GetAlpha(), state.fAlpha, 1e-4f);
                ASSERT_EQ(pDialog->IsFading(), state.bFading);
                ASSERT_EQ(pDialog->IsFadingIn(), state.bFadingIn);
                // Each matrix is a copy, since the transform writes its result into the argument.
                for (Engine::Geometry::CMatrix23 matrix :
                     {Engine::Geometry::CMatrix23::Identity(), MenuObjectSkewedMatrix()}) {
                    // Through the menu part, as the drawing reaches it.
                    CMenuControlExt* pExt = Engine::DynamicCast<CMenuControlExt>(pDialog.Get());
                    ASSERT_NE(pExt, nullptr);
                    pExt->ApplyAppearTransform(matrix, 1024, 768, state.bFadingIn);
                    // The skewed matrix must come out as the identity too, so the panels replace
                    // what they are handed and do not multiply onto it.
                    EXPECT_TRUE(matrix.IsIdentity()) << pName << " kind " << nKind << " alpha " << state.fAlpha;
                }
            }
        }
    }

    CRefPtr<CMenuDialog> pIntro = MakeMenuObject<CMenuDialog>("CMenuIntroDialog");
    ASSERT_TRUE(pIntro);
    // Partway into its fade in.
    pIntro->Show(0.0);
    pIntro->Update(0.0, 0.3 / 2.25);
    // At alpha 0.3 the fade is still running. A finished one might leave nothing to see in the
    // matrix.
    ASSERT_TRUE(pIntro->IsFading());
    Engine::Geometry::CMatrix23 matrix;
    Engine::DynamicCast<CMenuControlExt>(pIntro.Get())->ApplyAppearTransform(matrix, 1024, 768, true);
    EXPECT_FALSE(matrix.IsIdentity());
    EXPECT_NE(matrix.a, 1.0f);
    // Equal factors on both axes mean that the dialog grows without being distorted.
    EXPECT_FLOAT_EQ(matrix.a, matrix.d);
}

// Compares the casts over the class nodes with what the compiler's own casts give, in both
// directions, for null, and for a control that has no menu part.
TEST(MenuObjects, TheMenuPartIsReachedOverTheClassNodesAndLeftAgainToTheStart)
{
    CRefPtr<CMenuTextButton> pText = MakeMenuObject<CMenuTextButton>("CMenuTextButton");
    ASSERT_TRUE(pText);
    CBaseControl* pBase = pText.Get();
    // Byte pointers make the subtraction below count bytes, the unit in which the node stores its
    // offset.
    auto* pStart = reinterpret_cast<unsigned char*>(pBase);

    CMenuControlExt* pExt = Engine::DynamicCast<CMenuControlExt>(pBase);
    ASSERT_NE(pExt, nullptr);
    EXPECT_EQ(pExt, static_cast<CMenuControlExt*>(pText.Get()));
    // The offset is read from the node of CMenuButton, because that class brings in the menu part.
    // CMenuTextButton only inherits it and starts at the same address.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(pExt) - pStart, CMenuButton::GetStaticType()->m_nSecondaryOffset);
    EXPECT_EQ(Engine::DynamicCast<CBaseControl>(pExt), pBase);
    EXPECT_EQ(Engine::DynamicCast<CMenuTextButton>(pExt), pText.Get());

    // From a dialog held as a menu dialog.
    CRefPtr<CMenuDialog> pDialog = MakeMenuObject<CMenuDialog>("CBackButtonDialog");
    ASSERT_TRUE(pDialog);
    EXPECT_EQ(Engine::DynamicCast<CMenuControlExt>(pDialog.Get()), static_cast<CMenuControlExt*>(pDialog.Get()));
    // Null must stay null. Adding the offset to it would give a pointer that looks valid.
    EXPECT_EQ(Engine::DynamicCast<CMenuControlExt>(static_cast<CMenuDialog*>(nullptr)), nullptr);

    // A control without a menu part.
    CRefPtr<Engine::Controls::CButton> pPlain(new Engine::Controls::CButton());
    EXPECT_EQ(Engine::DynamicCast<CMenuControlExt>(static_cast<CBaseControl*>(pPlain.Get())), nullptr);
    EXPECT_EQ(CMenuControlExt::FromControl(pPlain.Get()), nullptr);
    EXPECT_EQ(CMenuControlExt::FromControl(nullptr), nullptr);
}

// Boxes of differently typed pointers are equal when they point to the same object, and a pointer
// to a class outside the target's line must be refused on conversion.
TEST(MenuObjects, BoxedMenuPointersCompareByObjectAndRefuseForeignClasses)
{
    CRefPtr<CMenuTextButton> pText = MakeMenuObject<CMenuTextButton>("CMenuTextButton");
    CRefPtr<CMenuTextButton> pOther = MakeMenuObject<CMenuTextButton>("CMenuTextButton");
    ASSERT_TRUE(pText && pOther);
    // The comparer belongs to the type "pointer to const CMenuButton", so a boxed CMenuTextButton
    // pointer has to be converted before it can be compared.
    const Engine::Reflection::CComparer* pEqual =
        Engine::Reflection::DescriptorOf<CMenuButton>()->GetConstPointerType()->GetComparer();
    ASSERT_NE(pEqual, nullptr);

    CValue asDerived;
    CValue asBase;
    CValue asOther;
    Engine::Reflection::Box<CMenuTextButton*>(asDerived, pText.Get());
    Engine::Reflection::Box<const CMenuButton*>(asBase, pText.Get());
    Engine::Reflection::Box<const CMenuButton*>(asOther, pOther.Get());
    EXPECT_TRUE(pEqual->Equal(asDerived, asBase));
    EXPECT_TRUE(pEqual->Equal(asBase, asDerived));
    // Both objects are new and of the same class, so only their addresses tell them apart.
    EXPECT_FALSE(pEqual->Equal(asDerived, asOther));

    CRefPtr<CMenuStaticWithZoom> pZoom = MakeMenuObject<CMenuStaticWithZoom>("CMenuStaticWithZoom");
    ASSERT_TRUE(pZoom);
    CValue zoom;
    Engine::Reflection::Box<CMenuStaticWithZoom*>(zoom, pZoom.Get());
    try {
        // A failed conversion throws and does not return null. Sharing the menu part is not
        // enough, as the zoomed static does not derive from CMenuButton.
        Engine::Reflection::ValueCast<const CMenuButton*>(zoom);
        ADD_FAILURE() << "a zoomed static converted to a menu button";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Unable to convert");
    }
    // Its own menu base converts.
    EXPECT_EQ(Engine::Reflection::ValueCast<const CMenuStatic*>(zoom), pZoom.Get());
}

}  // namespace
