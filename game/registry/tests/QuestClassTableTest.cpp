// The quest classes as the registry lists them: names, registered bases, default styles, parameters and the
// argument types content's creators box.

#include "engine/controls/Button.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Static.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestStatics.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicObjects.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Reflection::CType;
using Engine::Reflection::DescriptorOf;

// Looks the name up in the one shared registry. An unregistered name gives null, which the tests
// use both as a failure for names that must exist and as the expected answer for names that must
// not.
CType* RegistryTableFind(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// The registered name, the descriptor of the registered base and the parameter of the quest group, in order.
struct SQuestTableRow {
    // Serves twice, as the key for the lookup and as the full name the descriptor must report
    // back.
    const char* pName;
    // Compared by address, so a row passes only if DescriptorOf hands out the same descriptor that
    // the registry stored as the base.
    CType* pBase;
    // True expects exactly one constructor parameter, the boxed game part; false expects an empty
    // parameter list.
    bool bTakesPartGame;
};

// The rows are built on each call, so the DescriptorOf calls run inside the test and not during
// static initialisation. Of the 42 rows, 32 are dialogs and controls made without arguments and 10
// are quest objects made over a game part.
std::vector<SQuestTableRow> QuestGroupTable()
{
    CType* pDialog = DescriptorOf<Engine::Controls::CDialog>();
    CType* pPuzzleDlg = DescriptorOf<CPuzzleDlg>();
    CType* pPuzzleStatic = DescriptorOf<CPuzzleStatic>();
    CType* pStatic = DescriptorOf<Engine::Controls::CStatic>();
    // A registered base need not follow the casts: CPuzzleResizableButton is listed directly under
    // this button, yet a made one still casts to CPuzzleButton. Change the row only when the
    // registration changes.
    CType* pButton = DescriptorOf<Engine::Controls::CButton>();
    CType* pPuzzleButton = DescriptorOf<CPuzzleButton>();
    // CQuestObject is both a row of its own, under the controllers' base, and the base of the
    // other nine quest objects.
    CType* pObject = DescriptorOf<CQuestObject>();
    return {
        {"CPuzzleDlg", pDialog, false},
        {"CMiniGameMenuDlg", pPuzzleDlg, false},
        {"CQuestMenuDlg", pPuzzleDlg, false},
        {"CQuestMinigameCloseDlg", pPuzzleDlg, false},
        {"CQuestSkipDlg", pPuzzleDlg, false},
        {"CQuestGamePauseDlg", pPuzzleDlg, false},
        {"CQuestExitConfirmDlg", pPuzzleDlg, false},
        {"CQuestSkipTutorialDlg", pPuzzleDlg, false},
        {"CQuestNothingToDoDlg", pPuzzleDlg, false},
        {"CQuestPaintObject", pObject, true},
        {"CQuestSurveyCompleteDlg", pPuzzleDlg, false},
        {"CQuestLocationCompleteDlg", pPuzzleDlg, false},
        {"CQuestMenuButtonDlg", pPuzzleDlg, false},
        {"CQuestHiddenResultDlg", pPuzzleDlg, false},
        {"CQuestCombineDlg", pPuzzleDlg, false},
        {"CQuestCombineStatic", pPuzzleStatic, false},
        {"CPuzzleStatic", pStatic, false},
        {"CPuzzleResizableStatic", pStatic, false},
        {"CPuzzleBaloonStatic", pStatic, false},
        {"CPuzzleResizableButton", pButton, false},
        {"CPuzzleHOResultStatic", pPuzzleStatic, false},
        {"CPuzzleVerticalCompressStatic", pPuzzleStatic, false},
        {"CPuzzleButton", pButton, false},
        {"CPuzzleHintButton", pPuzzleButton, false},
        {"CPuzzleAnimatedButton", pPuzzleButton, false},
        {"CQuestMsgBoxDlg", pPuzzleDlg, false},
        {"CQuestNoteBookDlg", pPuzzleDlg, false},
        {"CQuestGuideDlg", pPuzzleDlg, false},
        {"CQuestGuidePictureDlg", pPuzzleDlg, false},
        {"CQuestCrystalMenu", pPuzzleStatic, false},
        {"CQuestHintDlg", pPuzzleDlg, false},
        {"CIntroMenuDlg", pPuzzleDlg, false},
        {"CPartVideoMenuDlg", pPuzzleDlg, false},
        {"CQuestObject", DescriptorOf<CQuestLogicController>(), true},
        {"CQuestErasingObject", pObject, true},
        {"CQuestCircleObject", pObject, true},
        {"CQuestSliderObject", pObject, true},
        {"CQuestLeverObject", pObject, true},
        {"CQuestMirrorObject", pObject, true},
        {"CQuestExitButtonObject", pObject, true},
        {"CQuestSkipButtonObject", pObject, true},
        {"CQuestHelpButtonObject", pObject, true},
    };
}

// Pairs a class's cast node with the node expected as its primary base. These nodes are what the
// casts walk and are checked apart from the registry's own GetBases lists.
struct ClassNodeCase {
    const Engine::ClassTypeNode* pNode;
    const Engine::ClassTypeNode* pPrimary;
};

const char* const kQuestLogicObjectNames[] = {
    "CQuestLogicObjectErasingBoard",    "CQuestLogicObjectChapter3Telescope", "CQuestLogicObjectChapter3CodeLock",
    "CQuestLogicObjectChapter2Safe",    "CQuestLogicObjectChapter6SkullLock", "CQuestLogicObjectPaintBoard",
    "CQuestLogicObjectChapter2Clock",
};

// Walks the table and checks each class from the outside in: found by name, not abstract, one
// registered base, one constructor, then that constructor's parameters.
TEST(QuestClassTable, EveryQuestDialogControlAndObjectIsFoundWithItsBaseAndOneConstructor)
{
    const std::vector<SQuestTableRow> table = QuestGroupTable();
    // Pins the table, not the registry: a row lost in an edit fails here, while a class registered
    // without a row goes unnoticed.
    ASSERT_EQ(table.size(), 42u);
    CType* pPartGameType = DescriptorOf<CPartGameArgument>();
    for (const SQuestTableRow& row : table) {
        SCOPED_TRACE(row.pName);
        CType* pType = RegistryTableFind(row.pName);
        // An assertion and not an expectation, because the lines below dereference the descriptor.
        ASSERT_NE(pType, nullptr);
        EXPECT_STREQ(pType->GetFullName().CStr(), row.pName);
        EXPECT_FALSE(pType->IsAbstract());
        // Comparing the whole list also fails on an extra base, not just on a wrong one.
        EXPECT_EQ(pType->GetBases(), std::vector<CType*>{row.pBase});
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        const auto& parameters = pType->GetConstructors()[0]->GetParameters();
        if (!row.bTakesPartGame) {
            EXPECT_TRUE(parameters.empty());
            // Skips the game part checks, which would fail for a class whose parameter list is
            // empty.
            continue;
        }
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_STREQ(parameters[0]->name.CStr(), "pPartGame");
        EXPECT_EQ(parameters[0]->pType, pPartGameType);
        EXPECT_EQ(parameters[0]->nFlags, 0u);
    }
    // Content spells the bubble with one "l"; the corrected spelling names nothing.
    EXPECT_EQ(RegistryTableFind("CPuzzleBalloonStatic"), nullptr);
}

// Puzzles differ from quest objects in taking a second argument, so the order of the two
// parameters is pinned by name, type and flags.
TEST(QuestClassTable, TheQuestLogicObjectsTakeTheGamePartThenTheirBlockOverANamelessBase)
{
    CType* pBase = DescriptorOf<CQuestLogicObject>();
    for (const char* pName : kQuestLogicObjectNames) {
        SCOPED_TRACE(pName);
        CType* pType = RegistryTableFind(pName);
        ASSERT_NE(pType, nullptr);
        EXPECT_FALSE(pType->IsAbstract());
        EXPECT_EQ(pType->GetBases(), std::vector<CType*>{pBase});
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        const auto& parameters = pType->GetConstructors()[0]->GetParameters();
        ASSERT_EQ(parameters.size(), 2u);
        EXPECT_STREQ(parameters[0]->name.CStr(), "pPartGame");
        EXPECT_EQ(parameters[0]->nFlags, 0u);
        EXPECT_STREQ(parameters[1]->name.CStr(), "pActionObjectBlock");
        // The block's parameter carries flag 1, where the game part's carries 0 here and in the
        // quest object table.
        EXPECT_EQ(parameters[1]->nFlags, 1u);
        // The quest objects' "pPartGame" is the same type.
        EXPECT_EQ(parameters[0]->pType, RegistryTableFind("CQuestObject")->GetConstructors()[0]->GetParameters()[0]->pType);
        EXPECT_EQ(parameters[1]->pType, DescriptorOf<CActionObjectBlockArgument>());
    }

    // Neither the puzzles' base nor the controllers' can be made or found by name.
    for (CType* pNameless : {pBase, DescriptorOf<CQuestLogicController>()}) {
        // The descriptor still exists and can be reached through its C++ type; it only lacks the
        // name and the constructor that creation by class name needs.
        EXPECT_TRUE(pNameless->GetFullName().IsEmpty());
        EXPECT_TRUE(pNameless->GetConstructors().empty());
    }
    EXPECT_EQ(RegistryTableFind("CQuestLogicObject"), nullptr);
    EXPECT_EQ(RegistryTableFind("CQuestLogicController"), nullptr);
}

// An argument type works as an exact key: with no name, no const pointer form and no base node,
// nothing links it to another type.
TEST(QuestClassTable, TheArgumentTypesAreNamelessKeysOfTheirOwnWithoutAConstForm)
{
    for (CType* pType : {DescriptorOf<CPartGameArgument>(), DescriptorOf<CActionObjectBlockArgument>()}) {
        EXPECT_TRUE(pType->GetFullName().IsEmpty());
        EXPECT_EQ(pType->GetConstPointerType(), nullptr);
        EXPECT_EQ(pType->GetClassNode()->m_pPrimaryBase, nullptr);
        EXPECT_EQ(pType->GetClassNode()->m_pSecondaryBase, nullptr);
    }
    // Neither is the pointee's class nor the block's registered pointer type.
    EXPECT_NE(DescriptorOf<CActionObjectBlockArgument>(), DescriptorOf<LogicSDK::CLogicActionObjectBlock*>());
    // Being distinct matters to creation: a game part boxed as a plain CPartGame* does not match
    // the constructor's parameter and is refused.
    EXPECT_NE(DescriptorOf<CPartGameArgument>(), DescriptorOf<CPartGame*>());
}

// Compares the style attribute set on the class itself with the style GetDefaultStyle finds by
// also looking at registered bases. CPuzzleAnimatedButton has none of its own and gets 0x40000000
// from CPuzzleButton.
TEST(QuestClassTable, TheBuildersStyleLookupFindsTheButtonsOwnOrInheritedStyles)
{
    const struct {
        const char* pName;
        // An empty value means the class has no style attribute, which is different from having
        // one that holds 0.
        std::optional<uint32_t> ownStyle;
        // CPuzzleDlg expects 0 here because neither it nor its bases supply a style.
        uint32_t nFound;
    } cases[] = {
        {"CPuzzleButton", 0x40000000u, 0x40000000u},
        {"CPuzzleHintButton", 0x40000000u, 0x40000000u},
        {"CPuzzleAnimatedButton", std::nullopt, 0x40000000u},
        // Listed under the engine's button, whose style it takes.
        {"CPuzzleResizableButton", std::nullopt, 0x68000008u},
        {"CPuzzleDlg", std::nullopt, 0u},
        {"CPuzzleStatic", std::nullopt, 0x60000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        CType* pType = RegistryTableFind(c.pName);
        ASSERT_NE(pType, nullptr);
        std::optional<uint32_t> own;
        // Only attributes that cast to a style count, and the last one would win; with none, the
        // optional stays empty and matches nullopt.
        for (Engine::Reflection::CAttribute* pAttribute : pType->GetAttributes())
            if (auto* pStyle = Engine::DynamicCast<Engine::Controls::CStyleAttribute>(pAttribute))
                own = pStyle->GetStyle();
        EXPECT_EQ(own, c.ownStyle);
        EXPECT_EQ(Engine::Controls::GetDefaultStyle(pType), c.nFound);
    }
}

// Checks the links the casts depend on, node by node and by address: a wrong primary base would
// make casts to that base, or through it, miss.
TEST(QuestClassTable, TheBlockAndGuideNodesHangUnderTheirBases)
{
    const ClassNodeCase cases[] = {
        {LogicSDK::CLogicInitBlock::GetStaticType(), LogicSDK::CLogicBlock::GetStaticType()},
        {LogicSDK::CLogicCounterBlock::GetStaticType(), LogicSDK::CLogicBlock::GetStaticType()},
        {LogicSDK::CLogicTerminatorBlock::GetStaticType(), LogicSDK::CLogicBlock::GetStaticType()},
        {LogicSDK::CLogicMessageBlock::GetStaticType(), LogicSDK::CLogicBlock::GetStaticType()},
        {LogicSDK::CLogicMemoryBlock::GetStaticType(), LogicSDK::CLogicBlock::GetStaticType()},
        {LogicSDK::CLogicSummatorBlock::GetStaticType(), LogicSDK::CLogicBlock::GetStaticType()},
        {CGuidePageElement::GetStaticType(), Engine::CReferenced::GetStaticType()},
        {CGuideImage::GetStaticType(), Engine::CReferenced::GetStaticType()},
        {CQuestLogicObject::GetStaticType(), Engine::CReferenced::GetStaticType()},
        {CPartGame::GetStaticType(), Engine::CGameState::GetStaticType()},
    };
    for (const ClassNodeCase& c : cases)
        EXPECT_EQ(c.pNode->m_pPrimaryBase, c.pPrimary);
    // Only the game part has a second base (its offset is checked by the cast to it).
    EXPECT_NE(CPartGame::GetStaticType()->m_pSecondaryBase, nullptr);
    // For a class with one base the second link is null, so a walk over the bases can stop there.
    EXPECT_EQ(CGuideImage::GetStaticType()->m_pSecondaryBase, nullptr);
}

}  // namespace
