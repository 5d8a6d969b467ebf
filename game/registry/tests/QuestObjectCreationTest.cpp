// The quest objects and quest logic objects made by class name over a game part: their arguments, the typed
// creation the game part uses, the casts over their class tree, and what creating and destroying each leaves.

#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/dialogs/screens/ChapterIntro.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestLogicObjectChapter2Clock.h"
#include "game/quest/QuestLogicObjectErasingBoard.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestPaintObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "game/registry/ConstructorArguments.h"
#include "game/registry/tests/CountingAllocator.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/BoxedValues.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;
using Engine::Reflection::CValueList;

// Gives null for a name nobody registered; callers that expect a class either assert on the result
// or use it at once.
CType* ObjectCreationFind(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

using TestSupport::Arguments;
using TestSupport::Boxed;

// A game part over the chapter content, with an action-object block that carries the two flags every puzzle reads.
class QuestObjectCreation : public ::testing::Test {
protected:
    // The chapter content has to be on disk before OpenContent reads it, and the block has to
    // carry its settings before a test creates a puzzle, whose constructor reads them.
    QuestObjectCreation()
    {
        Content::WriteChapterData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_pLayer = TestSupport::AddLayer(m_document);
        m_part.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
        // AddBlock returns the block as its general type, so the cast recovers the action-object
        // type that the boxing function takes.
        m_pBlock = Engine::DynamicCast<LogicSDK::CLogicActionObjectBlock>(
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), "puzzle"));
        TestSupport::SetString(m_pBlock->m_properties, "Class", "CQuestLogicObjectChapter2Clock");
        // A puzzle made from this block reports this flag through IsKeptWhenDone and the next one
        // through IsDoneOnExit.
        TestSupport::SetBool(m_pBlock->m_properties, "DontDestroyWhenDoneUntilExitFromLocation", true);
        TestSupport::SetBool(m_pBlock->m_properties, "SetDoneControllerWhenReadyDoneOnExitFromLocation", true);
    }
    // Runs while the part, document and app are all still alive, so the chapter lets go of its
    // contents before the members are torn down.
    ~QuestObjectCreation() override { m_part.GetChapter().ClearLocationsAndObjects(); }

    // Boxes the game part under its argument type, the only one the constructors match. A
    // CPartGame* boxed as itself is refused by creation, though the argument cast on its own
    // accepts it.
    CValue Part()
    {
        CValue boxed;
        BoxPartGameArgument(boxed, &m_part);
        return boxed;
    }
    // The block's counterpart to Part, again boxed under the argument type and not as the block's
    // registered pointer.
    CValue Block()
    {
        CValue boxed;
        BoxActionObjectBlockArgument(boxed, m_pBlock);
        return boxed;
    }

    // Members are destroyed in reverse order: the part goes before the document and app it works
    // over, and the directory goes last, after the app that opened files in it. Keep the
    // declarations in this order.
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    CPartGame m_part{&m_app, 0};
    LogicSDK::CLogicActionObjectBlock* m_pBlock = nullptr;
    // Each test gets a new fixture, so the allocation count starts afresh and the totals below
    // cover one test only.
    RegistryTest::CCountingAllocator m_allocator;
};

// Follows the untyped path: CreateInstance fills a value whose holder carries the new puzzle, and
// the test takes the object out of the holder by hand.
TEST_F(QuestObjectCreation, APuzzleIsMadeFromTheGamePartAndItsBlockBoxedAsItsOwnPointer)
{
    CType* pType = ObjectCreationFind("CQuestLogicObjectChapter2Clock");
    ASSERT_NE(pType, nullptr);
    // A third value is not looked at.
    for (const CValueList& args : {Arguments({Part(), Block()}), Arguments({Part(), Block(), Boxed(5)})}) {
        CValue result;
        pType->CreateInstance(args, &m_allocator, result);
        ASSERT_NE(result.GetHolder(), nullptr);
        // The holder is typed as a pointer to the concrete class, not to the puzzle base, and that
        // is what makes the static_cast below valid.
        EXPECT_EQ(result.GetHolder()->GetType(), Engine::Reflection::DescriptorOf<CQuestLogicObjectChapter2Clock*>());
        auto* pClock = static_cast<CQuestLogicObjectChapter2Clock*>(result.GetHolder()->GetPointer());
        ASSERT_NE(pClock, nullptr);
        EXPECT_EQ(pClock->GetType(), CQuestLogicObjectChapter2Clock::GetStaticType());
        EXPECT_EQ(pClock->GetBlock(), m_pBlock);
        EXPECT_TRUE(pClock->IsKeptWhenDone());
        EXPECT_TRUE(pClock->IsDoneOnExit());
        // Creation takes no reference, so nothing else will destroy the puzzle and the test has to
        // do it.
        EXPECT_EQ(pClock->GetRefCount(), 0);
        pClock->~CQuestLogicObjectChapter2Clock();
        m_allocator.Free(pClock);
    }
    // One allocation for each of the two argument lists.
    EXPECT_EQ(m_allocator.m_nAllocations, 2);
}

// Two kinds of refusal are checked. Arguments that match no constructor throw the integer 1, while
// a null block passes the match and fails later, in conversion, with a text error.
TEST_F(QuestObjectCreation, APuzzleRefusesArgumentsOutOfOrderMissingOrNullBeforeTakingMemory)
{
    CType* pType = ObjectCreationFind("CQuestLogicObjectChapter2Clock");
    ASSERT_NE(pType, nullptr);
    // The plain pointers are not the arguments' types.
    for (const CValueList& args : {Arguments({Block(), Part()}), Arguments({Part()}), Arguments({}),
                                   Arguments({Boxed<CPartGame*>(&m_part), Boxed(m_pBlock)})}) {
        CValue result;
        // Written out as try and catch because the thrown value is compared too, not just its
        // type.
        try {
            pType->CreateInstance(args, &m_allocator, result);
            // Reached only if creation did not throw.
            ADD_FAILURE() << "created with " << args.Size() << " values";
        } catch (int nCode) {
            EXPECT_EQ(nCode, 1);
        }
    }
    // A null block would reach a constructor that reads its settings.
    CValue result;
    // Boxing a null block succeeds; it is the conversion ahead of the constructor call that
    // refuses it.
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  CValue noBlock;
                  BoxActionObjectBlockArgument(noBlock, nullptr);
                  pType->CreateInstance(Arguments({Part(), noBlock}), &m_allocator, result);
              }),
              "Unable to convert");
    // None of the five refused creations reached the allocator, so arguments are checked and
    // converted before memory is requested.
    EXPECT_EQ(m_allocator.m_nAllocations, 0);
    // The caller's value stays empty after a failure, with not even a null holder in it.
    EXPECT_EQ(result.GetHolder(), nullptr);
}

// Calls the two conversions directly, without creation. They are wider than the constructor match:
// they also accept plain pointers, and pointers to a base if the object behind them is of the
// right class.
TEST_F(QuestObjectCreation, TheArgumentCastsConvertBoxedPointersOverTheClassTreeAndRefuseOtherValues)
{
    // The game part and the block boxed as their own arguments, as their own pointers or as pointers to a base.
    Engine::CGameState* pState = &m_part;
    LogicSDK::CLogicBlock* pPlainBlock = m_pBlock;
    // All three boxings must come back as the same address, including the one that has to be cast
    // down from CGameState.
    for (const CValue& value : {Part(), Boxed<CPartGame*>(&m_part), Boxed(pState)})
        EXPECT_EQ(static_cast<CPartGame*>(ConvertPartGameArgument(value)), &m_part);
    // A null game part converts to null without an error, unlike a null block, which is refused.
    EXPECT_EQ(static_cast<CPartGame*>(ConvertPartGameArgument(Boxed<CPartGame*>(nullptr))), nullptr);
    for (const CValue& value : {Block(), Boxed(m_pBlock), Boxed(pPlainBlock)})
        EXPECT_EQ(ConvertActionObjectBlockArgument(value).pBlock, m_pBlock);

    // Another class's object, a plain value and an empty value are neither.
    LogicSDK::CLogicBlock* pRoom =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), "room");
    // pRoom is boxed under the same pointer type as pPlainBlock, which was accepted, so the
    // refusal rests on the object's real class and not on the type of the box.
    for (const CValue& value : {Boxed(pRoom), Boxed(5), CValue(), Block()})
        EXPECT_EQ(TestSupport::ErrorOf([&] { ConvertPartGameArgument(value); }), "Unable to convert");
    for (const CValue& value : {Boxed(pRoom), Boxed(5), CValue(), Part()})
        EXPECT_EQ(TestSupport::ErrorOf([&] { ConvertActionObjectBlockArgument(value); }), "Unable to convert");
}

// Running out of memory is not an error here: creation succeeds with a typed holder around a null
// pointer, so callers have to check the pointer and not only the holder.
TEST_F(QuestObjectCreation, AnAllocatorThatGivesNoMemoryMakesANullPuzzleAndConstructsNothing)
{
    // Taken before the attempt, so that a constructor which ran and left a weak reference on the
    // part would show as a difference.
    const int32_t nWeak = m_part.GetWeakCount();
    m_allocator.m_bRefuse = true;
    CValue result;
    ObjectCreationFind("CQuestLogicObjectChapter2Clock")->CreateInstance(Arguments({Part(), Block()}), &m_allocator,
                                                                         result);
    ASSERT_NE(result.GetHolder(), nullptr);
    EXPECT_EQ(result.GetHolder()->GetType(), Engine::Reflection::DescriptorOf<CQuestLogicObjectChapter2Clock*>());
    EXPECT_EQ(result.GetHolder()->GetPointer(), nullptr);
    // The allocator counts the refused request as well, which proves that creation did ask for
    // memory.
    EXPECT_EQ(m_allocator.m_nAllocations, 1);
    EXPECT_EQ(m_part.GetWeakCount(), nWeak);
}

// CreateInstanceOf returns the object as the base asked for, and throws the integer 1 if the
// described class does not derive from it.
TEST_F(QuestObjectCreation, TypedCreationInsistsOnTheBaseTheCallerAsksFor)
{
    CQuestObject* pObject = Engine::Reflection::CreateInstanceOf<CQuestObject>(ObjectCreationFind("CQuestObject"),
                                                                               Arguments({Part()}), &m_allocator);
    // The typed pointer equals the address handed out, so it can be given back to the allocator as
    // it is.
    EXPECT_EQ(m_allocator.m_live, std::set<void*>{pObject});
    EXPECT_EQ(pObject->GetType(), CQuestObject::GetStaticType());
    pObject->~CQuestObject();
    m_allocator.Free(pObject);

    // A dialog is no quest object, nor a quest object a puzzle: refused before any memory is taken.
    try {
        Engine::Reflection::CreateInstanceOf<CQuestObject>(ObjectCreationFind("CPuzzleDlg"), Arguments({Part()}),
                                                           &m_allocator);
        ADD_FAILURE() << "a dialog made as a quest object";
    } catch (int nCode) {
        EXPECT_EQ(nCode, 1);
    }
    try {
        Engine::Reflection::CreateInstanceOf<CQuestLogicObject>(ObjectCreationFind("CQuestPaintObject"),
                                                                Arguments({Part(), Block()}));
        ADD_FAILURE() << "a quest object made as a puzzle";
    } catch (int nCode) {
        EXPECT_EQ(nCode, 1);
    }
    // The single allocation is the CQuestObject made first; the refused dialog added none.
    EXPECT_EQ(m_allocator.m_nAllocations, 1);

    // Made without an allocator, so the counted pointer can own the puzzle and release it in the
    // ordinary way.
    CRefPtr<CQuestLogicObject> pBoard(Engine::Reflection::CreateInstanceOf<CQuestLogicObject>(
        ObjectCreationFind("CQuestLogicObjectErasingBoard"), Arguments({Part(), Block()})));
    EXPECT_NE(Engine::DynamicCast<CQuestLogicObjectErasingBoard>(pBoard.Get()), nullptr);
}

// Objects are created through the common base, so each cursor value comes from the concrete class:
// the paint and erasing canvases give 6, the other two keep 0.
TEST_F(QuestObjectCreation, TheCanvasObjectsShowTheBrushAndTheExitButtonGlowsAtItsRate)
{
    const struct {
        const char* pName;
        int32_t nCursor;
    } cases[] = {{"CQuestObject", 0}, {"CQuestPaintObject", 6}, {"CQuestErasingObject", 6}, {"CQuestExitButtonObject", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        CQuestObject* pObject = Engine::Reflection::CreateInstanceOf<CQuestObject>(
            ObjectCreationFind(c.pName), Arguments({Part()}), &m_allocator);
        EXPECT_EQ(pObject->GetCursorType(), c.nCursor);
        // The cast gives null for the other three classes, so the hover speed is checked only on
        // the exit button.
        if (auto* pExit = Engine::DynamicCast<CQuestExitButtonObject>(pObject)) {
            EXPECT_FLOAT_EQ(pExit->GetHoverSpeed(), 2.0f);
        }
        pObject->~CQuestObject();
        m_allocator.Free(pObject);
    }
}

// Tries casts down, sideways to a second base, from null and to unrelated siblings. A cast that
// does not apply gives null and does not throw.
TEST_F(QuestObjectCreation, CastsFindTheirClassOrNull)
{
    Engine::CGameState* pState = &m_part;
    EXPECT_EQ(Engine::DynamicCast<CPartGame>(pState), &m_part);
    // The game part's second base sits where the layout puts it.
    EXPECT_EQ(Engine::DynamicCast<Engine::IPartGame>(pState), static_cast<Engine::IPartGame*>(&m_part));
    EXPECT_EQ(Engine::DynamicCast<CPartGame>(static_cast<Engine::CGameState*>(nullptr)), nullptr);

    // The intro is a game state like the part but not a part, so the cast has to tell siblings
    // apart by the object's own node.
    CRefPtr<CChapterIntro> pIntro(new CChapterIntro(&m_app, 1));
    EXPECT_EQ(Engine::DynamicCast<CPartGame>(static_cast<Engine::CGameState*>(pIntro.Get())), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CChapterIntro>(static_cast<Engine::CGameState*>(pIntro.Get())), pIntro.Get());

    LogicSDK::CLogicBlock* pCounter = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateCounterBlock(), "n");
    EXPECT_EQ(Engine::DynamicCast<LogicSDK::CLogicMessageBlock>(pCounter), nullptr);
    EXPECT_NE(Engine::DynamicCast<LogicSDK::CLogicCounterBlock>(pCounter), nullptr);

    CQuestObject* pSkip = Engine::Reflection::CreateInstanceOf<CQuestObject>(
        ObjectCreationFind("CQuestSkipButtonObject"), Arguments({Part()}), &m_allocator);
    // Skip and exit buttons share only the base CQuestObject, so neither passes for the other.
    EXPECT_EQ(Engine::DynamicCast<CQuestExitButtonObject>(pSkip), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CQuestSkipButtonObject>(pSkip), pSkip);
    pSkip->~CQuestObject();
    m_allocator.Free(pSkip);
}

// An unknown class can come from content in two places, a puzzle's action-object block and an
// object block, and each path builds its own message with the class name.
TEST_F(QuestObjectCreation, AClassNameNoOneRegisteredIsReportedWithTheName)
{
    CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        m_part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/chapter1/location1.place", false);
    auto pLocation = std::make_unique<CQuestLocationController>(&m_part, pPlace.Get(), false);
    // The chapter is given a plain pointer; pLocation keeps ownership, which lets the test query
    // the location after the failure.
    m_part.GetChapter().AddLocation(pLocation.get());
    // Replaces the valid class name set by the fixture. The properties have to be complete before
    // ReadBlockParams, which takes them from the block.
    TestSupport::SetString(m_pBlock->m_properties, "Class", "CNoSuchClass");
    TestSupport::SetPlaceFile(m_pBlock->m_properties, "PlaceFile", "place/chapter1/location1.place");
    TestSupport::SetFlags(m_pBlock->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(m_pBlock->m_properties, "ActionObjectType", 4);
    auto* pController = m_part.GetControllerTable().Create<CQuestActionObjectController>(&m_part);
    pController->ReadBlockParams(m_pBlock);
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_part.GetConnectors().CreateQuestLogicObject(pController); }),
              "Can't find reflector for class 'CNoSuchClass'");
    // The failed creation leaves the location without an active puzzle, so no half-made one is
    // registered.
    EXPECT_FALSE(pLocation->GetActiveLogicObject());

    LogicSDK::CLogicBlock* pObjectBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "lamp");
    TestSupport::SetString(pObjectBlock->m_properties, "Class", "CNoSuchClass");
    // This message also names the block, "lamp", so the faulty entry can be found in the content.
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_part.GetLoader().CreateQuestObjectByClass(pObjectBlock); }),
              "Can't find reflector for class 'CNoSuchClass' in object block 'lamp'");
}

// Makes every quest object and puzzle once and compares the part's counts after each one, so a
// leaked reference is reported under the class that leaked it.
TEST_F(QuestObjectCreation, EachQuestObjectAndPuzzleMadeAndDestroyedOnceLeavesCountsAndMemoryAsTheyWere)
{
    const char* const objects[] = {
        "CQuestPaintObject",  "CQuestObject",      "CQuestErasingObject",    "CQuestCircleObject",
        "CQuestSliderObject", "CQuestLeverObject", "CQuestMirrorObject",     "CQuestExitButtonObject",
        "CQuestSkipButtonObject", "CQuestHelpButtonObject",
    };
    const char* const puzzles[] = {
        "CQuestLogicObjectErasingBoard",    "CQuestLogicObjectChapter3Telescope", "CQuestLogicObjectChapter3CodeLock",
        "CQuestLogicObjectChapter2Safe",    "CQuestLogicObjectChapter6SkullLock", "CQuestLogicObjectPaintBoard",
        "CQuestLogicObjectChapter2Clock",
    };
    // Baselines are read from the part and not assumed to be 0, because the fixture's own setup
    // may already hold references.
    const int32_t nPartRefs = m_part.GetRefCount();
    const int32_t nPartWeak = m_part.GetWeakCount();
    for (const char* pName : objects) {
        SCOPED_TRACE(pName);
        CQuestObject* pObject = Engine::Reflection::CreateInstanceOf<CQuestObject>(ObjectCreationFind(pName),
                                                                                   Arguments({Part()}), &m_allocator);
        // The object's class node must lead back to the descriptor found by name, so a name
        // registered for the wrong class fails here.
        EXPECT_EQ(Engine::Reflection::DescriptorOf(pObject->GetType()), ObjectCreationFind(pName));
        pObject->~CQuestObject();
        m_allocator.Free(pObject);
        EXPECT_EQ(m_part.GetRefCount(), nPartRefs);
        EXPECT_EQ(m_part.GetWeakCount(), nPartWeak);
    }
    for (const char* pName : puzzles) {
        SCOPED_TRACE(pName);
        CQuestLogicObject* pPuzzle = Engine::Reflection::CreateInstanceOf<CQuestLogicObject>(
            ObjectCreationFind(pName), Arguments({Part(), Block()}), &m_allocator);
        EXPECT_EQ(pPuzzle->GetRefCount(), 0);
        EXPECT_EQ(Engine::Reflection::DescriptorOf(pPuzzle->GetType()), ObjectCreationFind(pName));
        // The destructor has to run before Free, since it is what drops the puzzle's hold on the
        // part that the next checks measure.
        pPuzzle->~CQuestLogicObject();
        m_allocator.Free(pPuzzle);
        EXPECT_EQ(m_part.GetRefCount(), nPartRefs);
        EXPECT_EQ(m_part.GetWeakCount(), nPartWeak);
    }
    // Ten quest objects and seven puzzles, one allocation each.
    EXPECT_EQ(m_allocator.m_nAllocations, 17);
    EXPECT_TRUE(m_allocator.m_live.empty());
}

}  // namespace
