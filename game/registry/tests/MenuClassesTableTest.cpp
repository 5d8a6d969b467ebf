// The menu classes as the registry lists them: their names, registered bases, default styles and constructor, and
// what the controls builder makes of a place object's "class".

#include "engine/app/Input.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "tests/support/NullDesktop.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Reflection::CType;
using Engine::Reflection::DescriptorOf;

// Finds a descriptor by exact name, or gives null. Tests that use the result without a check rely
// on the name being registered.
CType* MenuTableFind(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// The registered name, its registered bases in order and the style bits of its own attribute.
struct SMenuTableRow {
    const char* pName;
    // Compared as a whole vector, so both the number of bases and their order count.
    std::vector<CType*> bases;
    // Empty means that the class carries no style attribute itself. That is not the same as an
    // attribute with the style 0.
    std::optional<uint32_t> ownStyle;
};

// The expected registrations, one row for each class. A new, renamed or rebased menu class needs
// its row changed here, and the count of rows checked by the first test along with it.
std::vector<SMenuTableRow> MenuGroupTable()
{
    // Descriptors are compared by address, so the rows hold the very pointers that the registry
    // should list as bases.
    CType* pMenuDialog = DescriptorOf<CMenuDialog>();
    CType* pDialog = DescriptorOf<Engine::Controls::CDialog>();
    CType* pMenuButton = DescriptorOf<CMenuButton>();
    CType* pMenuStatic = DescriptorOf<CMenuStatic>();
    CType* pStatic = DescriptorOf<Engine::Controls::CStatic>();
    CType* pList = DescriptorOf<Engine::Controls::CList>();
    // Three dialogs, such as CMainMenuDialog, name CDialog as a second base although CMenuDialog
    // already leads there. CMenuIntroDialog names CMenuDialog alone, and the comparison keeps the
    // two forms apart.
    return {
        {"CQuestAchievDlg", {pMenuDialog, pDialog}, std::nullopt},
        {"CPlayersList", {pList}, 0x40000000u},
        {"CMenuButton", {DescriptorOf<Engine::Controls::CButton>()}, std::nullopt},
        {"CMenuResizebleButton", {pMenuButton}, std::nullopt},
        {"CMenuResizebleButton2", {DescriptorOf<CMenuResizebleButton>()}, std::nullopt},
        {"CMenuIntroDialog", {pMenuDialog}, std::nullopt},
        {"CMenuHintReminderDialog", {pMenuDialog}, std::nullopt},
        {"CMenuTextButton", {pMenuButton}, std::nullopt},
        {"CMenuCheckButton", {pMenuButton}, std::nullopt},
        {"CMenuRadioButton", {pMenuButton}, std::nullopt},
        {"CMenuExtrasButton", {pMenuButton}, std::nullopt},
        {"CMenuAchievmentButton", {pMenuButton}, std::nullopt},
        {"CMenuFacebookButton", {pMenuButton}, std::nullopt},
        {"CMenuDialog", {pDialog}, std::nullopt},
        {"CMainMenuDialog", {pMenuDialog, pDialog}, std::nullopt},
        {"CBackButtonDialog", {pMenuDialog, pDialog}, std::nullopt},
        {"CMenuEdit", {DescriptorOf<Engine::Controls::CEdit>()}, std::nullopt},
        {"CMenuStatic", {pStatic}, std::nullopt},
        {"CMenuStaticWithBulletText", {pMenuStatic}, std::nullopt},
        {"CMenuPageMarkStatic", {pMenuStatic}, std::nullopt},
        {"CMenuExtrasStatic", {pStatic}, std::nullopt},
        {"CMenuStaticCompleteText", {pMenuStatic}, std::nullopt},
        {"CMenuStaticCompleteDescText", {pMenuStatic}, std::nullopt},
        {"CMenuStaticWithZoom", {pMenuStatic}, std::nullopt},
        {"CMenuStaticResizable", {pMenuStatic}, std::nullopt},
        {"CMenuSlider", {DescriptorOf<Engine::Controls::CSlider>()}, std::nullopt},
        {"CMenuList", {pList}, std::nullopt},
        {"CMenuImage", {DescriptorOf<Engine::Controls::CBaseControl>()}, 0x60000000u},
    };
}

// Reads the style from the attributes set on this type alone and does not climb to its bases, so
// an inherited style comes back as empty.
std::optional<uint32_t> MenuTableOwnStyle(const CType& type)
{
    std::optional<uint32_t> own;
    int nCount = 0;
    for (Engine::Reflection::CAttribute* pAttribute : type.GetAttributes()) {
        // Attributes of other kinds give null in this cast and are passed over.
        if (auto* pStyle = Engine::DynamicCast<Engine::Controls::CStyleAttribute>(pAttribute)) {
            own = pStyle->GetStyle();
            ++nCount;
        }
    }
    // With two style attributes the loop would quietly keep the last one, so more than one is
    // reported as a failure.
    EXPECT_LE(nCount, 1);
    return own;
}

// Checks the registry against the whole table. The trace names the row, since the same checks run
// for each class.
TEST(MenuClassTable, EveryMenuClassIsFoundWithItsBasesStyleAndOneEmptyConstructor)
{
    const std::vector<SMenuTableRow> table = MenuGroupTable();
    // Guards against a row being lost from the table, which the loop alone would not notice.
    ASSERT_EQ(table.size(), 28u);
    CType* pBaseControl = DescriptorOf<Engine::Controls::CBaseControl>();
    for (const SMenuTableRow& row : table) {
        SCOPED_TRACE(row.pName);
        CType* pType = MenuTableFind(row.pName);
        ASSERT_NE(pType, nullptr);
        EXPECT_STREQ(pType->GetFullName().CStr(), row.pName);
        EXPECT_FALSE(pType->IsAbstract());
        EXPECT_EQ(pType->GetBases(), row.bases);
        EXPECT_EQ(MenuTableOwnStyle(*pType), row.ownStyle);
        // An ASSERT, because the next line reads the first constructor and must not do so on an
        // empty list.
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        EXPECT_TRUE(pType->GetConstructors()[0]->GetParameters().empty());
        // The derivation is followed through several steps. CMenuTextButton, for one, gets there
        // by way of CMenuButton and CButton.
        EXPECT_TRUE(pType->IsDerivedFrom(pBaseControl));
    }
}

// Lookup neither corrects nor guesses spellings. The names content uses must be kept as
// registered, even where they look misspelled.
TEST(MenuClassTable, NamesAreExactAndTheMenuPartHasNoTypeAtAll)
{
    // Content spells the resizable buttons and the achievement button as registered; the corrected spellings and
    // the menu part name nothing.
    for (const char* pName : {"CMenuResizableButton", "CMenuResizableButton2", "CMenuAchievementButton",
                              "CMenuControlExt", "CMenuStaticResizeble"}) {
        EXPECT_EQ(MenuTableFind(pName), nullptr) << pName;
    }
    // The menu part has a class node for the casts but no descriptor bound to it, so it can be
    // reached inside an object and yet not be made by name.
    const Engine::ClassTypeNode* pExtNode = CMenuControlExt::GetStaticType();
    EXPECT_EQ(pExtNode->m_pPrimaryBase, nullptr);
    EXPECT_EQ(pExtNode->m_pSecondaryBase, nullptr);
    EXPECT_EQ(pExtNode->m_pType, nullptr);
}

// A shared base does not make two classes related. CPlayersList and CMenuList both sit directly
// under CList, so neither counts as derived from the other.
TEST(MenuClassTable, DerivationFollowsTheRegisteredBasesNotTheSiblings)
{
    const struct {
        const char* pName;
        CType* pOther;
        bool bDerived;
    } cases[] = {
        {"CMenuExtrasStatic", DescriptorOf<Engine::Controls::CStatic>(), true},
        {"CMenuExtrasStatic", DescriptorOf<CMenuStatic>(), false},
        {"CPlayersList", DescriptorOf<CMenuList>(), false},
        {"CPlayersList", DescriptorOf<Engine::Controls::CList>(), true},
        {"CMenuResizebleButton2", DescriptorOf<CMenuResizebleButton>(), true},
        {"CMenuResizebleButton2", DescriptorOf<CMenuButton>(), true},
        {"CMenuHintReminderDialog", DescriptorOf<CMenuIntroDialog>(), false},
        {"CMainMenuDialog", DescriptorOf<Engine::Controls::CDialog>(), true},
        {"CMenuTextButton", DescriptorOf<CMenuDialog>(), false},
    };
    for (const auto& c : cases) {
        CType* pType = MenuTableFind(c.pName);
        ASSERT_NE(pType, nullptr) << c.pName;
        // CMenuResizebleButton2 reaches CMenuButton only through CMenuResizebleButton, so the
        // answer needs more than a look at the direct bases.
        EXPECT_EQ(pType->IsDerivedFrom(c.pOther), c.bDerived) << c.pName;
    }
}

// The casts to the menu part add the offset stored in the node, so that number must agree with the
// real layout of each class that brings the part in.
TEST(MenuClassTable, NineMenuBaseClassesCarryTheMenuPartSecondAtItsRealOffset)
{
    const Engine::ClassTypeNode* pExt = CMenuControlExt::GetStaticType();
    const struct {
        const char* pName;
        const Engine::ClassTypeNode* pNode;
        const Engine::ClassTypeNode* pPrimary;
        // Worked out from the compiled class itself and not written as a number, so the
        // expectation follows when a member or a base changes the layout.
        int32_t nOffset;
    } bases[] = {
        {"CMenuButton", CMenuButton::GetStaticType(), Engine::Controls::CButton::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuButton, CMenuControlExt>()},
        {"CMenuDialog", CMenuDialog::GetStaticType(), Engine::Controls::CDialog::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuDialog, CMenuControlExt>()},
        {"CMenuStatic", CMenuStatic::GetStaticType(), Engine::Controls::CStatic::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuStatic, CMenuControlExt>()},
        {"CMenuExtrasStatic", CMenuExtrasStatic::GetStaticType(), Engine::Controls::CStatic::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuExtrasStatic, CMenuControlExt>()},
        {"CMenuEdit", CMenuEdit::GetStaticType(), Engine::Controls::CEdit::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuEdit, CMenuControlExt>()},
        {"CMenuSlider", CMenuSlider::GetStaticType(), Engine::Controls::CSlider::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuSlider, CMenuControlExt>()},
        {"CMenuList", CMenuList::GetStaticType(), Engine::Controls::CList::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuList, CMenuControlExt>()},
        {"CPlayersList", CPlayersList::GetStaticType(), Engine::Controls::CList::GetStaticType(),
         Engine::Reflection::BaseOffset<CPlayersList, CMenuControlExt>()},
        {"CMenuImage", CMenuImage::GetStaticType(), Engine::Controls::CBaseControl::GetStaticType(),
         Engine::Reflection::BaseOffset<CMenuImage, CMenuControlExt>()},
    };
    for (const auto& c : bases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.pNode->m_pPrimaryBase, c.pPrimary);
        EXPECT_EQ(c.pNode->m_pSecondaryBase, pExt);
        // The engine control comes first in the object, so an offset of zero would mean that the
        // menu part had taken its place.
        EXPECT_GT(c.nOffset, 0);
        EXPECT_EQ(c.pNode->m_nSecondaryOffset, c.nOffset);
        // The registry's descriptor of the class is bound to this very node.
        EXPECT_EQ(MenuTableFind(c.pName)->GetClassNode(), c.pNode);
    }
    // The derived classes reach the menu part through their base only.
    for (const Engine::ClassTypeNode* pNode : {CMenuTextButton::GetStaticType(), CMenuResizebleButton2::GetStaticType(),
                                               CMainMenuDialog::GetStaticType(), CMenuHintReminderDialog::GetStaticType(),
                                               CMenuStaticWithZoom::GetStaticType()}) {
        // The node of a derived class records only its primary base. A cast climbs to the class
        // that names the menu part and takes the offset there, and the zero here goes with having
        // no second base.
        EXPECT_EQ(pNode->m_pSecondaryBase, nullptr);
        EXPECT_EQ(pNode->m_nSecondaryOffset, 0);
    }
    // The hint reminder hangs directly under CMenuDialog and not under the intro dialog, which
    // agrees with its row in the table.
    EXPECT_EQ(CMenuHintReminderDialog::GetStaticType()->m_pPrimaryBase, CMenuDialog::GetStaticType());
    EXPECT_EQ(CMenuResizebleButton2::GetStaticType()->m_pPrimaryBase, CMenuResizebleButton::GetStaticType());
}

// A desktop with the controls builder, the way a screen builds a layer of its place file.
class MenuClassBuilder : public ::testing::Test, protected TestSupport::CNullDesktop {
protected:
    MenuClassBuilder()
    {
        // The screen gets its size before the desktop is created. The graphics, the desktop, the
        // place and the builder used here all come from the inherited base.
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        desktop.Create();
    }

    // Builds one control from a layer named after the class, holding a single object whose "class"
    // string is the same text. The text goes to the builder unchanged, so a test can also pass
    // words that are not a class name.
    Engine::CRefPtr<Engine::Controls::CBaseControl> BuildOne(const char* pClass)
    {
        place.Layer(pClass);
        place.Object("control").Sprite(1).At(10, 10).Size(100, 40).String("class", pClass);
        // The layer just filled holds only this object, hence index 0. The desktop's root is
        // handed in with it.
        return builder.CreateControlFromPlaceObject(place.Layer()->GetObject(0), nullptr,
                                                    Engine::CRefPtr<Engine::Controls::CBaseControl>(desktop.GetRoot()));
    }
};

// A class's own style takes the place of the inherited one and is not merged with it. CPlayersList
// has 0x40000000 of its own, while CMenuList, also under CList but without an attribute, gets
// 0x68000000.
TEST_F(MenuClassBuilder, DefaultStylesComeFromTheClassOrItsRegisteredBases)
{
    const struct {
        const char* pName;
        uint32_t nStyle;
    } cases[] = {
        {"CPlayersList", 0x40000000u},
        {"CMenuImage", 0x60000000u},
        // Not its sibling's: the engine list's.
        {"CMenuList", 0x68000000u},
        {"CMenuButton", 0x68000008u},
        {"CMenuResizebleButton2", 0x68000008u},
        {"CMenuStatic", 0x60000000u},
        {"CMenuExtrasStatic", 0x60000000u},
        {"CMenuEdit", 0x68000000u},
        {"CMenuSlider", 0x68000000u},
        {"CMainMenuDialog", 0u},
    };
    // CMenuResizebleButton2 has no style in its row, nor have the two menu buttons above it, so
    // its value must be found by climbing on to the engine button or beyond.
    for (const auto& c : cases)
        EXPECT_EQ(Engine::Controls::GetDefaultStyle(MenuTableFind(c.pName)), c.nStyle) << c.pName;
}

// Content may write "class CMenuButton" for "CMenuButton". The leading word is dropped only when a
// name follows it.
TEST_F(MenuClassBuilder, TheClassWordIsDroppedOnlyBeforeAName)
{
    Engine::CRefPtr<Engine::Controls::CBaseControl> pMade = BuildOne("class CMenuButton");
    ASSERT_TRUE(pMade);
    EXPECT_EQ(pMade->GetType(), CMenuButton::GetStaticType());

    try {
        BuildOne("class");
        ADD_FAILURE() << "a bare \"class\" built a control";
    } catch (const Engine::CException& e) {
        // The message quotes the bare word, which shows that it was looked up as a class name and
        // not cut down to nothing.
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find reflector for class 'class'");
    }
}

// Menu classes have a single constructor without parameters, so one surplus value is enough to be
// refused.
TEST(MenuClassTable, ArgumentsMatchNoMenuConstructor)
{
    Engine::Reflection::CValueList args;
    Engine::Reflection::CValue number;
    args.PushBack(Engine::Reflection::Box<int32_t>(number, 7));
    Engine::Reflection::CValue result;
    try {
        MenuTableFind("CMenuButton")->CreateInstance(args, nullptr, result);
        ADD_FAILURE() << "a menu class took an argument";
    } catch (int nCode) {
        EXPECT_EQ(nCode, 1);
    }
    // The refused call must leave the result box empty, with no half-made object in it.
    EXPECT_EQ(result.GetHolder(), nullptr);
}

}  // namespace
