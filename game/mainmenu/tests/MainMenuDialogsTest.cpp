// The main menu's dialog classes: their registration by name with its bases, the creation through a caller's
// allocator, and the game-mode choice with its fading descriptions.

#include "engine/core/BlockList.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/mainmenu/MainMenuDialogs.h"
#include "game/mainmenu/QuestOptionsDlg.h"
#include "game/mainmenu/TrophyRoom.h"

#include "game/mainmenu/tests/MenuFixture.h"

#include <cstddef>
#include <stdexcept>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STYLE_CHECKED;
using Engine::Controls::STYLE_VISIBLE;

// A menu dialog whose constructor fails, registered the way the menu's are.
class CFailingMenuDlg : public CMenuDialog {
    // The type node names CMenuDialog as the base. RegisterMenuDialogClass below gets nothing but
    // the class and its name.
    QV_CLASS_TYPE_NODE(CFailingMenuDlg, CMenuDialog)
public:
    // By the time this body throws, the CMenuDialog part is already built, so the unwinding
    // destroys a real base object before the memory is returned.
    CFailingMenuDlg() { throw std::runtime_error("no dialog"); }
};
// The lambda registers the class while the program's static objects are set up, before a test
// runs. Its result exists to give the constant a value that the test can check.
const bool s_bFailingRegistered = [] {
    RegisterMenuDialogClass<CFailingMenuDlg>("Tests::CFailingMenuDlg");
    return true;
}();

// An unknown name comes back as a null type, which ExpectMadeByName asserts against before it uses
// the pointer.
Engine::Reflection::CType* MenuClass(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// Makes the class twice from its registered name: first as a control without an allocator, then as
// a menu dialog in a counted arena. A failed ASSERT leaves this helper but not the calling test,
// so the remaining names are still tried.
template <class T>
void ExpectMadeByName(const char* pName)
{
    SCOPED_TRACE(pName);
    Engine::Reflection::CType* pType = MenuClass(pName);
    ASSERT_NE(pType, nullptr);
    // The order matters to the two lines below: the direct base comes first, the control base
    // second.
    ASSERT_EQ(pType->GetBases().size(), 2u);
    EXPECT_EQ(pType->GetBases()[0], Engine::Reflection::DescriptorOf<CMenuDialog>());
    EXPECT_EQ(pType->GetBases()[1], Engine::Reflection::DescriptorOf<CBaseControl>());

    CRefPtr<CBaseControl> pMade(Engine::Reflection::CreateInstanceOf<CBaseControl>(pType, {}));
    ASSERT_TRUE(pMade);
    EXPECT_EQ(pMade->GetType(), T::GetStaticType());
    EXPECT_NE(Engine::DynamicCast<CMenuDialog>(pMade.Get()), nullptr);
    EXPECT_NE(Engine::DynamicCast<T>(pMade.Get()), nullptr);

    // The arena and the record have to outlive the instance, since the allocator writes to both
    // when the memory is returned.
    Engine::CBlockList arena(4096, alignof(std::max_align_t));
    Engine::CAllocationRecord record;
    record.pArena = &arena;
    Engine::CCountingAllocator allocator(&record);
    // The instance comes back as its menu dialog base. The downcast relies on the name making
    // exactly a T, which the type comparison above checks.
    T* pInArena = static_cast<T*>(Engine::Reflection::CreateInstanceOf<CMenuDialog>(pType, {}, &allocator));
    EXPECT_EQ(record.nAllocations, 1);
    EXPECT_EQ(record.nBytesRequested, sizeof(T));
    // Destruction and release are separate steps because the memory belongs to the allocator; a
    // plain delete would hand it to the wrong heap.
    pInArena->~T();
    Engine::Reflection::DeallocateInstance(pInArena, &allocator);
    // The count falls from 1 back to 0, so it tells the live allocations, not the number made so
    // far.
    EXPECT_EQ(record.nAllocations, 0);
}

TEST(MainMenuDialogClasses, EachNameMakesItsClassOnTheMenuDialogAndTheControlBase)
{
    ExpectMadeByName<CQuestExtrasDlg>("CQuestExtrasDlg");
    ExpectMadeByName<CQuestExtrasViewDlg>("CQuestExtrasViewDlg");
    ExpectMadeByName<CQuestGameModeDlg>("CQuestGameModeDlg");
    ExpectMadeByName<CQuestOptionsDlg>("CQuestOptionsDlg");
    ExpectMadeByName<CQuestTrophyRoomDlg>("CQuestTrophyRoomDlg");
}

TEST(MainMenuDialogClasses, AFailingConstructorGivesItsMemoryBackToTheCallersAllocator)
{
    ASSERT_TRUE(s_bFailingRegistered);
    Engine::CBlockList arena(4096, alignof(std::max_align_t));
    Engine::CAllocationRecord record;
    record.pArena = &arena;
    Engine::CCountingAllocator allocator(&record);
    Engine::Reflection::CValue out;
    // The requested size shows that memory was really taken before the constructor threw. Without
    // that check, zero live allocations would also fit a call that failed earlier.
    EXPECT_THROW(MenuClass("Tests::CFailingMenuDlg")->CreateInstance({}, &allocator, out), std::runtime_error);
    EXPECT_EQ(record.nBytesRequested, sizeof(CFailingMenuDlg));
    EXPECT_EQ(record.nAllocations, 0);
    EXPECT_EQ(arena.GetLiveCount(), 0);
    EXPECT_TRUE(out.IsEmpty());
}

class GameModeDlg : public CMenuFixture {
protected:
    void SetUp() override
    {
        OpenMenu();
        m_pDialog = Create<CQuestGameModeDlg>("GameModeDlg");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // dialog without checking it.
        ASSERT_TRUE(m_pDialog);
    }
    CMenuButton& Button(int32_t nId) const
    {
        // The cast result is dereferenced unchecked: the id has to belong to a menu button.
        return *Engine::DynamicCast<CMenuButton>(m_pDialog->GetChildByID(nId).Get());
    }
    float TextAlpha(int32_t nId) const
    {
        return CMenuControlExt::FromControl(m_pDialog->GetChildByID(nId).Get())->GetAlpha();
    }

    CRefPtr<CQuestGameModeDlg> m_pDialog;
};

TEST_F(GameModeDlg, StartsOnTheNormalModeWithBothDescriptionsShownAndTransparent)
{
    EXPECT_NE(Button(1508).m_nStyle & STYLE_CHECKED, 0u);
    EXPECT_EQ(Button(1509).m_nStyle & STYLE_CHECKED, 0u);
    // Both texts keep their visible style, and their alpha alone hides them. A fade therefore has
    // to change nothing but the alpha.
    for (const int32_t nText : {1515, 1516}) {
        EXPECT_NE(m_pDialog->GetChildByID(nText)->m_nStyle & STYLE_VISIBLE, 0u) << nText;
        EXPECT_FLOAT_EQ(TextAlpha(nText), 0.0f) << nText;
    }
}

TEST_F(GameModeDlg, TheDescriptionOfTheModeUnderThePointerFadesInOverFourTenthsOfASecond)
{
    m_pHost->OpenDialog(m_pDialog.Get(), false, 0.0);
    Desktop().SetHover(&Button(1509));
    Tick(0.2);
    // Halfway through a fade of 0.4 s an even rise stands near 0.5; the wide bounds leave room for
    // the size of the update steps.
    EXPECT_GT(TextAlpha(1516), 0.2f);
    EXPECT_LT(TextAlpha(1516), 0.6f);
    EXPECT_FLOAT_EQ(TextAlpha(1515), 0.0f);
    // Together 0.2 + 0.25 = 0.45 s, just past the fade's end, so the alpha must have stopped at
    // exactly 1.
    Tick(0.25);
    EXPECT_FLOAT_EQ(TextAlpha(1516), 1.0f);
    EXPECT_FLOAT_EQ(TextAlpha(1515), 0.0f);

    // Over the other mode: one fades out as the other fades in.
    Desktop().SetHover(&Button(1508));
    Tick(0.45);
    EXPECT_FLOAT_EQ(TextAlpha(1516), 0.0f);
    EXPECT_FLOAT_EQ(TextAlpha(1515), 1.0f);
}

}  // namespace
