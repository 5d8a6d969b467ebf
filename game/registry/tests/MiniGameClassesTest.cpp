// The mini-games as the registry lists them and as the application makes them by name: the table of names, the
// nameless base and "pApp" argument type, the typed creation with its refusals, and the allocator's side.

#include "engine/app/GameState.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeNode.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/minigames/MiniGameBookShelf.h"
#include "game/minigames/MiniGameBooks.h"
#include "game/minigames/MiniGameBugsTablet.h"
#include "game/minigames/MiniGameBump.h"
#include "game/minigames/MiniGameFactory.h"
#include "game/minigames/MiniGameFifteen.h"
#include "game/minigames/MiniGameFishing.h"
#include "game/minigames/MiniGameGears.h"
#include "game/minigames/MiniGameLantern.h"
#include "game/minigames/MiniGameMaze.h"
#include "game/minigames/MiniGameMemory.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGamePainting.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/minigames/MiniGamePotion.h"
#include "game/minigames/MiniGamePuzzle.h"
#include "game/minigames/MiniGameRad.h"
#include "game/minigames/MiniGameSpiritBoard.h"
#include "game/minigames/MinigameDummies.h"
#include "game/registry/ConstructorArguments.h"
#include "game/registry/tests/CountingAllocator.h"
#include "tests/support/BoxedValues.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/MadeMiniGameStart.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Reflection::CType;
using Engine::Reflection::CValue;
using Engine::Reflection::CValueList;
using Engine::Reflection::DescriptorOf;
using TestSupport::Arguments;
using TestSupport::Boxed;

// Looks a mini-game up by its exact name and gives null when nothing is registered under it.
CType* MiniGameTableFind(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(Engine::CString(pName));
}

// The registered name and the class node of each mini-game, in registration order.
struct SMiniGameTableRow {
    const char* pName;
    // The node is taken from the C++ class itself, so a name registered for the wrong class shows
    // up as a different node.
    Engine::ClassTypeNode* pNode;
};

// The expected names and nodes for both the table test and the creation test. The tests look each
// row up by name, so the order of the rows is not itself checked. CMinigameDummies is spelled with
// a small g, unlike the others.
std::vector<SMiniGameTableRow> MiniGameTable()
{
    return {
        {"CMiniGameFishing", CMiniGameFishing::GetStaticType()},
        {"CMiniGameMaze", CMiniGameMaze::GetStaticType()},
        {"CMiniGameGears", CMiniGameGears::GetStaticType()},
        {"CMiniGameMemory", CMiniGameMemory::GetStaticType()},
        {"CMiniGameBump", CMiniGameBump::GetStaticType()},
        {"CMiniGameRad", CMiniGameRad::GetStaticType()},
        {"CMiniGamePuzzle", CMiniGamePuzzle::GetStaticType()},
        {"CMiniGameMirror", CMiniGameMirror::GetStaticType()},
        {"CMiniGameBooks", CMiniGameBooks::GetStaticType()},
        {"CMiniGameLantern", CMiniGameLantern::GetStaticType()},
        {"CMinigameDummies", CMinigameDummies::GetStaticType()},
        {"CMiniGamePotion", CMiniGamePotion::GetStaticType()},
        {"CMiniGamePiano", CMiniGamePiano::GetStaticType()},
        {"CMiniGameSpiritBoard", CMiniGameSpiritBoard::GetStaticType()},
        {"CMiniGameBookShelf", CMiniGameBookShelf::GetStaticType()},
        {"CMiniGameBugsTablet", CMiniGameBugsTablet::GetStaticType()},
        {"CMiniGamePainting", CMiniGamePainting::GetStaticType()},
        {"CMiniGameFifteen", CMiniGameFifteen::GetStaticType()},
    };
}

// A counted class that no mini-game argument can be read from.
class CMiniGameClassesUnrelated : public Engine::CReferenced {
    // Gives the class a node directly under CReferenced, so its line of bases never meets the
    // application.
    QV_CLASS_TYPE_NODE(CMiniGameClassesUnrelated, Engine::CReferenced)
};

// Boxes the application in the form that the mini-game constructors take. Null is allowed and
// gives a box of the same type.
CValue MiniGameBoxedApp(Engine::CGameApplication* pApp)
{
    CValue boxed;
    BoxAppArgument(boxed, pApp);
    return boxed;
}

// Checks each registration against the table: one nameless base and one constructor with a single
// parameter for the application.
TEST(MiniGameClassTable, EveryMiniGameIsFoundUnderTheNamelessBaseWithOneAppConstructor)
{
    const std::vector<SMiniGameTableRow> table = MiniGameTable();
    ASSERT_EQ(table.size(), 18u);
    CType* pMiniGame = DescriptorOf<CMiniGame>();
    CType* pAppType = DescriptorOf<CAppArgument>();
    for (const SMiniGameTableRow& row : table) {
        SCOPED_TRACE(row.pName);
        CType* pType = MiniGameTableFind(row.pName);
        ASSERT_NE(pType, nullptr);
        EXPECT_STREQ(pType->GetFullName().CStr(), row.pName);
        EXPECT_EQ(pType->GetClassNode(), row.pNode);
        EXPECT_FALSE(pType->IsAbstract());
        EXPECT_EQ(pType->GetBases(), std::vector<CType*>{pMiniGame});
        // The counts are ASSERTs, since the lines after them read the first entry.
        ASSERT_EQ(pType->GetConstructors().size(), 1u);
        const auto& parameters = pType->GetConstructors()[0]->GetParameters();
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_STREQ(parameters[0]->name.CStr(), "pApp");
        EXPECT_EQ(parameters[0]->pType, pAppType);
        EXPECT_EQ(parameters[0]->nFlags, 0u);
        // The registered bases end at the mini-game; the class nodes still reach the game state.
        EXPECT_TRUE(pType->IsDerivedFrom(pMiniGame));
        // The two views of derivation differ here. The registered bases stop at CMiniGame, while
        // the class nodes go on to CGameState, so a question about the game state has to be put to
        // the nodes.
        EXPECT_FALSE(pType->IsDerivedFrom(DescriptorOf<Engine::CGameState>()));
        EXPECT_TRUE(Engine::Contains(row.pNode, Engine::CGameState::GetStaticTypeNode()));
        EXPECT_EQ(row.pNode->m_pPrimaryBase, CMiniGame::GetStaticType());
        EXPECT_EQ(row.pNode->m_pSecondaryBase, nullptr);
    }

    // The bases are nameless, and only the spelling content uses finds the dummies.
    for (const char* pName : {"CMiniGameDummies", "CMiniGame", "CGameState"})
        EXPECT_EQ(MiniGameTableFind(pName), nullptr) << pName;
    // The base is a bare descriptor without a name, bases, constructors or a pointer type. It
    // serves as a common parent to compare against and cannot be made from the registry.
    EXPECT_TRUE(pMiniGame->GetFullName().IsEmpty());
    EXPECT_TRUE(pMiniGame->GetBases().empty());
    EXPECT_TRUE(pMiniGame->GetConstructors().empty());
    EXPECT_EQ(pMiniGame->GetPointerType(), nullptr);
}

// The constructor argument has a type of its own, apart from the plain application pointer, so
// only a value boxed in that form matches it.
TEST(MiniGameClassTable, TheAppArgumentIsANamelessKeyOfItsOwnWithoutAConstForm)
{
    CType* pAppType = DescriptorOf<CAppArgument>();
    EXPECT_TRUE(pAppType->GetFullName().IsEmpty());
    EXPECT_EQ(pAppType->GetConstPointerType(), nullptr);
    EXPECT_EQ(pAppType->GetClassNode()->m_pPrimaryBase, nullptr);
    EXPECT_EQ(pAppType->GetClassNode()->m_pSecondaryBase, nullptr);
    EXPECT_NE(pAppType, DescriptorOf<Engine::CGameApplication*>());
    // What the application boxes is exactly the parameter's type.
    EXPECT_EQ(MiniGameBoxedApp(nullptr).GetHolder()->GetType(), pAppType);

    TestSupport::CGameTestApp app;
    // Boxing and converting must give back the same application, and a null one must come through
    // as null and not as an error.
    EXPECT_EQ(static_cast<Engine::CGameApplication*>(ConvertAppArgument(MiniGameBoxedApp(&app))), &app);
    EXPECT_EQ(static_cast<Engine::CGameApplication*>(ConvertAppArgument(MiniGameBoxedApp(nullptr))), nullptr);
    CRefPtr<CMiniGameClassesUnrelated> pUnrelated(new CMiniGameClassesUnrelated());
    // Four values that must not convert: an unrelated object, the right application boxed as its
    // plain pointer, a number and an empty value.
    const CValue refused[] = {Boxed(pUnrelated.Get()),
                              Boxed(static_cast<Engine::CGameApplication*>(&app)), Boxed(int32_t{1}),
                              CValue()};
    for (const CValue& value : refused)
        EXPECT_EQ(TestSupport::ErrorOf([&] { ConvertAppArgument(value); }), "Unable to convert");
}

// The application over the chapter's content, whose fonts every mini-game reads when it is made.
class MiniGameCreation : public ::testing::Test {
protected:
    MiniGameCreation()
    {
        // The chapter's files must be on disk before the application opens the folder they are in.
        Content::WriteChapterData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
    }

    // Declared before the application, so it is destroyed after it and the folder outlives
    // whatever the application still has open.
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
};

// Goes through CreateMiniGame, the way by name that returns a counted pointer, and checks that the
// object is exactly the class listed in its row.
TEST_F(MiniGameCreation, EachNameMakesItsClassForTheApplicationAtItsMiniGameAddress)
{
    for (const SMiniGameTableRow& row : MiniGameTable()) {
        SCOPED_TRACE(row.pName);
        CRefPtr<Engine::CGameState> pState = CreateMiniGame(&m_app, row.pName);
        ASSERT_TRUE(pState);
        EXPECT_EQ(pState->GetType(), row.pNode);
        auto* pGame = dynamic_cast<CMiniGame*>(pState.Get());
        ASSERT_NE(pGame, nullptr);
        // The mini-game and the game state share one address, so going from one pointer to the
        // other needs no adjustment.
        EXPECT_EQ(static_cast<void*>(pGame), static_cast<void*>(pState.Get()));
        EXPECT_EQ(pGame->GetApplication(), &m_app);
        // The caller's reference is the first.
        EXPECT_EQ(pState->GetRefCount(), 1);
    }
}

// Calls the descriptor directly with an allocator of the test's own, to see who provides the
// memory and who has to give it back.
TEST_F(MiniGameCreation, TheRegistryMakesTheClassFromTheFirstValueTypedAsItsOwnPointer)
{
    CType* pType = MiniGameTableFind("CMiniGameFishing");
    ASSERT_NE(pType, nullptr);
    RegistryTest::CCountingAllocator allocator;
    CValue result;
    // Only the first value is read. The 7 behind it is surplus and does not stop the constructor
    // from matching, whereas the menu classes, which take nothing, refuse any value.
    pType->CreateInstance(Arguments({MiniGameBoxedApp(&m_app), Boxed(int32_t{7})}), &allocator, result);
    EXPECT_EQ(allocator.m_nAllocations, 1);
    // The box is typed as a pointer to the class that was named, and the unboxing below still
    // gives it as a pointer to the mini-game base.
    ASSERT_EQ(result.GetHolder()->GetType(), DescriptorOf<CMiniGameFishing*>());
    CMiniGameFishing* pFishing = Engine::Reflection::Unbox<CMiniGameFishing*>(result);
    ASSERT_NE(pFishing, nullptr);
    // The object lies exactly at the address the allocator handed out.
    EXPECT_EQ(allocator.m_live.count(pFishing), 1u);
    EXPECT_EQ(Engine::Reflection::Unbox<CMiniGame*>(result), static_cast<CMiniGame*>(pFishing));
    EXPECT_EQ(pFishing->GetApplication(), &m_app);
    // Nobody has taken a reference yet. A counted pointer must not be used here, because its
    // release would not return the memory to this allocator.
    EXPECT_EQ(pFishing->GetRefCount(), 0);
    // The destructor is called by hand and the memory then goes back to the allocator it came
    // from. The order matters, as the object must end before its memory does.
    pFishing->~CMiniGameFishing();
    allocator.Free(pFishing);

    // An allocator with no memory gives a null game.
    allocator.m_bRefuse = true;
    // No constructor may run on memory that was never handed out. The call still succeeds and puts
    // a null pointer of the class into the box, so callers must check for it.
    pType->CreateInstance(Arguments({MiniGameBoxedApp(&m_app)}), &allocator, result);
    EXPECT_EQ(Engine::Reflection::Unbox<CMiniGameFishing*>(result), nullptr);
}

// The arguments are matched before memory is requested, so a refused list costs nothing and leaves
// nothing to clean up.
TEST_F(MiniGameCreation, ListsWithoutTheApplicationFirstAreRefusedBeforeAnyMemoryIsTaken)
{
    CType* pType = MiniGameTableFind("CMiniGamePiano");
    ASSERT_NE(pType, nullptr);
    CRefPtr<CMiniGameClassesUnrelated> pUnrelated(new CMiniGameClassesUnrelated());
    // An empty list, the application in second place, an unrelated object, and the application
    // boxed as its plain pointer. The second shows that the list is not searched for a value that
    // fits.
    const CValueList refused[] = {
        Arguments({}),
        Arguments({Boxed(int32_t{1}), MiniGameBoxedApp(&m_app)}),
        Arguments({Boxed(pUnrelated.Get())}),
        Arguments({Boxed(static_cast<Engine::CGameApplication*>(&m_app))}),
    };
    RegistryTest::CCountingAllocator allocator;
    for (const CValueList& args : refused) {
        CValue result;
        try {
            pType->CreateInstance(args, &allocator, result);
            ADD_FAILURE() << "made a game from " << args.Size() << " values";
        } catch (int nCode) {
            // As with the menu classes, the refusal is a thrown int of 1 and not an engine
            // exception.
            EXPECT_EQ(nCode, 1);
        }
        try {
            // The typed helper must refuse the same lists, and must let the int through and not
            // turn it into a null pointer.
            Engine::Reflection::CreateInstanceOf<CMiniGame>(pType, args);
            ADD_FAILURE() << "made a game from " << args.Size() << " values";
        } catch (int nCode) {
            EXPECT_EQ(nCode, 1);
        }
    }
    // The allocator counts each request, even one it turns down, so zero proves that it was never
    // asked.
    EXPECT_EQ(allocator.m_nAllocations, 0);
}

// No content is opened here, so the constructor fails when it looks for its fonts. By then the
// memory has been taken, and it must be given back before the error reaches the caller.
TEST(MiniGameCreationWithoutContent, AFailingConstructorGivesTheMemoryBack)
{
    TestSupport::CGameTestApp app;
    RegistryTest::CCountingAllocator allocator;
    CValue result;
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  MiniGameTableFind("CMiniGameMaze")
                      ->CreateInstance(Arguments({MiniGameBoxedApp(&app)}), &allocator, result);
              }),
              "Couldn't find spr file 'spr/fonts.spr'");
    // One request and nothing left outstanding. Together they show that the memory was really
    // taken and then freed, and not that the call failed before it.
    EXPECT_EQ(allocator.m_nAllocations, 1);
    EXPECT_TRUE(allocator.m_live.empty());
}

// The class is looked up before the running game is touched, so a wrong name ends in an error and
// the player's current game stays as it was.
TEST_F(MiniGameCreation, StartingAnUnknownNameKeepsTheRunningGame)
{
    Engine::SMiniGameParams params;
    params.className = "CNoSuchGame";
    // The running game is built directly and handed over ready made, so this step does not depend
    // on any registered class.
    TestSupport::StartMadeMiniGame(m_app, CRefPtr<Engine::CGameState>(new TestSupport::CIdleMiniGame(&m_app)),
                                   Engine::SMiniGameParams());
    CRefPtr<Engine::CGameState> pRunning = m_app.GetCurrentMiniGame();
    ASSERT_TRUE(pRunning);
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_app.StartMiniGame(params); }),
              "Can't find mini-game class 'CNoSuchGame'");
    EXPECT_EQ(m_app.GetCurrentMiniGame(), pRunning);
    // The two references are the application's and the one held by this test. A failed start must
    // neither drop the first nor add a third.
    EXPECT_EQ(pRunning->GetRefCount(), 2);
    // Ends the game that was started here while the application still exists. The test's own
    // pointer keeps the object alive until the test returns.
    m_app.CloseMiniGame(nullptr, 0.0, 0.0);
}

}  // namespace
