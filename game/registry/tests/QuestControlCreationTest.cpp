// The quest dialogs and controls made by class name: what the builder makes of a place object's "class", the
// defaults a new control starts with, the dialogs' command answer, and creation through an allocator.

#include "engine/app/Input.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestStatics.h"
#include "game/registry/tests/CountingAllocator.h"
#include "tests/support/NullDesktop.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;

// Makes a control with no arguments and the default memory. A new control has a reference count of
// 0, so the returned pointer takes the first reference and destroys the control when it is
// dropped.
CRefPtr<CBaseControl> MakeControlByName(const char* pName)
{
    Engine::Reflection::CType* pType =
        Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
    // An unknown name gives an empty pointer instead of passing a null descriptor on to creation.
    if (pType == nullptr)
        return {};
    return CRefPtr<CBaseControl>(Engine::Reflection::CreateInstanceOf<CBaseControl>(pType, {}));
}

// A desktop of the design size with the controls builder; dialogs come from a layer of the place, the dialog object
// first, then its children by id.
class QuestControlCreation : public ::testing::Test, protected TestSupport::CNullDesktop {
protected:
    // The video mode is filled in before Create, so the desktop never exists with another size.
    QuestControlCreation()
    {
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        desktop.Create();
    }

    // Builds the dialog the way content does, from place objects, and not by a direct constructor
    // call. T may be a base of the class named, as when a CQuestSkipDlg is asked for as
    // CPuzzleDlg.
    template <class T>
    CRefPtr<T> BuildDialog(const char* pClass, std::initializer_list<int32_t> children)
    {
        place.Layer(pClass);
        place.Object("dlg").Sprite(1).At(100, 100).Size(400, 200).String("class", pClass);
        // Numbers the children to set them apart: ids 1001 and 1002 land at x 120 and 160, and the
        // step of 40 exceeds the width of 30, so the buttons do not overlap.
        int32_t i = 0;
        for (int32_t nId : children)
            place.Object().Sprite(1).At(120.0f + 40.0f * i++, 150).Size(30, 30).String("class", "CPuzzleButton")
                .Int("id", nId);
        CRefPtr<CBaseControl> pDialog =
            builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
        // Gives an empty pointer if the builder made something that is not a T, so callers assert
        // on the result before using it.
        return CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
};

// The class string may carry the leading word "class"; the builder must drop it before the lookup,
// since the registry knows the type as "CPuzzleDlg".
TEST_F(QuestControlCreation, APlaceObjectsClassWithTheClassWordBuildsThatVeryClass)
{
    place.Layer("dlg");
    place.Object("dlg").Sprite(1).At(0, 0).Size(200, 100).String("class", "class CPuzzleDlg");
    CRefPtr<CBaseControl> pMade =
        builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
    ASSERT_TRUE(pMade);
    // Compares the node itself, because a cast would also accept a class derived from CPuzzleDlg.
    EXPECT_EQ(pMade->GetType(), CPuzzleDlg::GetStaticType());
}

// Reads the values straight after creation by name, before any place object or update could change
// them.
TEST_F(QuestControlCreation, NewStaticsAndButtonsStartWithTheirDefaults)
{
    CRefPtr<CBaseControl> pMade = MakeControlByName("CPuzzleStatic");
    auto* pStatic = Engine::DynamicCast<CPuzzleStatic>(pMade.Get());
    ASSERT_NE(pStatic, nullptr);
    EXPECT_TRUE(pStatic->m_bNoClip);
    for (float fChannel : {pStatic->m_Color.r, pStatic->m_Color.g, pStatic->m_Color.b, pStatic->m_Color.a})
        EXPECT_FLOAT_EQ(fChannel, 1.0f);
    // The -1 here is what a static keeps until its place object supplies a spacing.
    EXPECT_EQ(pStatic->GetLineStep(), -1);
    EXPECT_EQ(pStatic->GetLineInterval(), -1);
    EXPECT_EQ(pStatic->GetMaxLines(), 100);
    EXPECT_FALSE(pStatic->IsCompressing());

    // Assigning to pMade releases the previous control, so pStatic must not be used from here on.
    // The same holds at each later assignment.
    pMade = MakeControlByName("CPuzzleVerticalCompressStatic");
    EXPECT_TRUE(Engine::DynamicCast<CPuzzleVerticalCompressStatic>(pMade.Get())->IsCompressing());

    const struct {
        const char* pName;
        float fBase;
        float fPulse;
    } pictures[] = {{"CPuzzleHOResultStatic", 0.9f, 0.1f}, {"CQuestCombineStatic", 0.7f, 0.1f}};
    // The two classes are siblings under CPuzzleStatic with getters of the same names but no
    // shared type for them, so a failed cast to the first leads to the second.
    for (const auto& c : pictures) {
        pMade = MakeControlByName(c.pName);
        if (auto* pResult = Engine::DynamicCast<CPuzzleHOResultStatic>(pMade.Get())) {
            EXPECT_FLOAT_EQ(pResult->GetBaseScale(), c.fBase);
            EXPECT_FLOAT_EQ(pResult->GetScalePulse(), c.fPulse);
        } else {
            auto* pSlot = Engine::DynamicCast<CQuestCombineStatic>(pMade.Get());
            ASSERT_NE(pSlot, nullptr) << c.pName;
            EXPECT_FLOAT_EQ(pSlot->GetBaseScale(), c.fBase);
            EXPECT_FLOAT_EQ(pSlot->GetScalePulse(), c.fPulse);
        }
    }

    pMade = MakeControlByName("CPuzzleButton");
    auto* pButton = Engine::DynamicCast<CPuzzleButton>(pMade.Get());
    ASSERT_NE(pButton, nullptr);
    EXPECT_TRUE(pButton->PlaysEnterSound());
    EXPECT_STREQ(pButton->GetEnterSound().CStr(), "button2");

    pMade = MakeControlByName("CQuestHiddenResultDlg");
    // The speed of 1 is also the rate at which the result dialog's picture fades in, one full
    // alpha per second.
    EXPECT_FLOAT_EQ(Engine::DynamicCast<CQuestHiddenResultDlg>(pMade.Get())->GetPictureSpeed(), 1.0f);

    // The resizable button is a puzzle button to casts, though listed under the engine's button.
    pMade = MakeControlByName("CPuzzleResizableButton");
    EXPECT_NE(Engine::DynamicCast<CPuzzleButton>(pMade.Get()), nullptr);
}

// The values 3 and 7 differ from each other and from the default of -1, so neither a swapped nor
// an ignored property can pass.
TEST_F(QuestControlCreation, AStaticReadsItsLineSpacingFromItsPlaceObject)
{
    place.Layer("text");
    place.Object("text").Sprite(1).At(0, 0).Size(200, 40).String("class", "CPuzzleStatic").Int("new_line_step", 3)
        .Int("new_line_interval", 7);
    CRefPtr<CBaseControl> pMade =
        builder.CreateControlFromPlaceObject(place.LastObject(), nullptr, CRefPtr<CBaseControl>(desktop.GetRoot()));
    auto* pStatic = Engine::DynamicCast<CPuzzleStatic>(pMade.Get());
    ASSERT_NE(pStatic, nullptr);
    EXPECT_EQ(pStatic->GetLineStep(), 3);
    EXPECT_EQ(pStatic->GetLineInterval(), 7);
}

// A dialog accepts a command only if the child with that id is the one the desktop has captured or
// focused. An accepted command stores the child's id as the result.
TEST_F(QuestControlCreation, ADialogTakesTheCommandOfTheChildTheDesktopTracksOnly)
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("CQuestSkipDlg", {1001, 1002});
    ASSERT_TRUE(pDialog);
    // Plants a result that is no child's id, so a refused command shows as 77 left unchanged.
    pDialog->Answer(77);
    CBaseControl* pSecond = pDialog->GetChildByID(1002).Get();
    // Clears the focus so that the capture alone decides the next commands.
    desktop.SetFocus(nullptr);
    desktop.SetCapture(pSecond, false);
    ASSERT_EQ(desktop.GetCapture(), pSecond);

    // A child that does not exist, and one that is there but not tracked.
    EXPECT_FALSE(pDialog->OnCommand(1005, 0));
    EXPECT_FALSE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 77);
    EXPECT_TRUE(pDialog->OnCommand(1002, 0));
    EXPECT_EQ(pDialog->GetResult(), 1002);

    // A key click comes once the capture is gone: the focused child answers.
    desktop.SetCapture(nullptr, false);
    // Focus moves to the other child, so the result must change from 1002 to 1001 and a leftover
    // value cannot pass.
    desktop.SetFocus(pDialog->GetChildByID(1001).Get());
    ASSERT_EQ(desktop.GetFocus(), pDialog->GetChildByID(1001).Get());
    EXPECT_TRUE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 1001);
    // Leaves the desktop tracking no child before the test's reference to the dialog goes.
    desktop.SetFocus(nullptr);
}

// Adds a second condition to the tracking rule: even the captured child is refused while the
// picture is still fading in.
TEST_F(QuestControlCreation, TheHiddenObjectResultTakesNoCommandUntilItsPictureHasFadedIn)
{
    CRefPtr<CQuestHiddenResultDlg> pDialog = BuildDialog<CQuestHiddenResultDlg>("CQuestHiddenResultDlg", {1001, 1002});
    ASSERT_TRUE(pDialog);
    // Capturing the child meets the tracking rule from the start, so the fade is the only reason
    // left to refuse.
    desktop.SetCapture(pDialog->GetChildByID(1001).Get(), false);
    // The picture (the second child's sprite) fades in at 1 per second from the first update: 0, 0.5, 0.998.
    double dNow = 0.0;
    // The first update has a step of 0 and only starts the clock; the sum then runs 0, 0.5, 0.998,
    // and the command is refused at each.
    for (const double dStep : {0.0, 0.5, 0.498}) {
        pDialog->Update(dNow += dStep, dStep);
        ASSERT_NEAR(pDialog->GetPictureAlpha(), static_cast<float>(dNow), 1e-6f);
        EXPECT_FALSE(pDialog->OnCommand(1001, 0)) << dNow;
    }
    EXPECT_EQ(pDialog->GetResult(), 0);
    // One more millisecond takes the alpha from 0.998 to 0.999, which is accepted, so the dialog
    // does not wait for a full 1.0.
    pDialog->Update(dNow += 0.001, 0.001);
    ASSERT_FLOAT_EQ(pDialog->GetPictureAlpha(), 0.999f);
    EXPECT_TRUE(pDialog->OnCommand(1001, 0));
    EXPECT_EQ(pDialog->GetResult(), 1001);
    desktop.SetCapture(nullptr, false);
}

// Covers the 32 argument-free classes of the quest group. Each is made, checked, destroyed and
// freed before the next, so a leftover block shows under the class that left it.
TEST_F(QuestControlCreation, EveryDialogAndControlMadeThroughAnAllocatorGivesItsMemoryBackWhenDestroyed)
{
    const char* const names[] = {
        "CPuzzleDlg", "CMiniGameMenuDlg", "CQuestMenuDlg", "CQuestMinigameCloseDlg", "CQuestSkipDlg",
        "CQuestGamePauseDlg", "CQuestExitConfirmDlg", "CQuestSkipTutorialDlg", "CQuestNothingToDoDlg",
        "CQuestSurveyCompleteDlg", "CQuestLocationCompleteDlg", "CQuestMenuButtonDlg", "CQuestHiddenResultDlg",
        "CQuestCombineDlg", "CQuestCombineStatic", "CPuzzleStatic", "CPuzzleResizableStatic", "CPuzzleBaloonStatic",
        "CPuzzleResizableButton", "CPuzzleHOResultStatic", "CPuzzleVerticalCompressStatic", "CPuzzleButton",
        "CPuzzleHintButton", "CPuzzleAnimatedButton", "CQuestMsgBoxDlg", "CQuestNoteBookDlg", "CQuestGuideDlg",
        "CQuestGuidePictureDlg", "CQuestCrystalMenu", "CQuestHintDlg", "CIntroMenuDlg", "CPartVideoMenuDlg",
    };
    RegistryTest::CCountingAllocator allocator;
    for (const char* pName : names) {
        SCOPED_TRACE(pName);
        Engine::Reflection::CType* pType =
            Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
        ASSERT_NE(pType, nullptr);
        // Held as a plain pointer on purpose: a counted one would destroy the control on release,
        // while this memory has to go back to the counting allocator.
        CBaseControl* pControl = Engine::Reflection::CreateInstanceOf<CBaseControl>(pType, {}, &allocator);
        ASSERT_NE(pControl, nullptr);
        // Made as its own class, at the start of the memory handed out, with no reference taken yet.
        EXPECT_EQ(Engine::Reflection::DescriptorOf(pControl->GetType()), pType);
        EXPECT_EQ(allocator.m_live, std::set<void*>{pControl});
        EXPECT_EQ(pControl->GetRefCount(), 0);
        // Destruction and freeing are separate steps, in this order. A delete would return the
        // memory to the ordinary heap, which did not supply it.
        pControl->~CBaseControl();
        allocator.Free(pControl);
    }
    // One allocation for each of the 32 names, so a class that took a second block from the
    // allocator would fail here.
    EXPECT_EQ(allocator.m_nAllocations, 32);
    EXPECT_TRUE(allocator.m_live.empty());
}

}  // namespace
