/*
 * Covers what mini-games share before any puzzle of their own: creation by class name, start
 * parameters, settings, sub-scene lengths and the random generator. Two classes are registered
 * before the tests run, one a mini-game and one not, so that creation can be seen to succeed and
 * to refuse. Some tests make the game directly and look at its start data, while the last one
 * loads it with content, because settings and sub-scenes come from there.
 */
#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "game/minigames/MiniGameFactory.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/MiniGameTiming.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A registered class that is no mini-game.
class CNotAMiniGame : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CNotAMiniGame, Engine::CReferenced)

public:
    explicit CNotAMiniGame(Engine::CGameApplication*) {}
};

// The flag exists for its initializer, which registers both classes during static initialization,
// before a test can look them up. CNotAMiniGame names no mini-game base, so its name is found but
// the class does not qualify.
const bool s_bMiniGameTestClassesRegistered = [] {
    Engine::Reflection::CClassRegistration<CMiniGameTest>("CMiniGameTest")
        .Base<CMiniGame>()
        .Constructor<CAppArgument>({"pApp"});
    Engine::Reflection::CClassRegistration<CNotAMiniGame>("CNotAMiniGame")
        .Constructor<CAppArgument>({"pApp"});
    return true;
}();

class MiniGame : public CMiniGameFixture {};

TEST_F(MiniGame, RegisteredClassesAreMadeByNameWithTheApplication)
{
    OpenContent();
    // The engine's table holds CreateMiniGame itself, so the direct calls below run the same
    // function as a call through the table.
    ASSERT_EQ(Engine::GetGameScreenMakers().pMiniGame, &CreateMiniGame);
    // pState keeps the game alive; pGame is a plain pointer into it and is valid for as long as
    // pState holds it.
    Engine::CRefPtr<Engine::CGameState> pState = CreateMiniGame(&m_app, "CMiniGameTest");
    auto* pGame = dynamic_cast<CMiniGameTest*>(pState.Get());
    ASSERT_NE(pGame, nullptr);
    EXPECT_EQ(pGame->GetApplication(), &m_app);
    EXPECT_EQ(CMiniGame::GetStaticType()->m_pPrimaryBase, Engine::CGameState::GetStaticTypeNode());
    // The base is no class that content may name.
    EXPECT_EQ(Engine::Reflection::Registry().FindType("CMiniGame"), nullptr);
}

TEST_F(MiniGame, UnknownNamesAndForeignClassesAreRefused)
{
    OpenContent();
    EXPECT_EQ(TestSupport::ErrorOf([&] { CreateMiniGame(&m_app, "CNoSuchPuzzle"); }),
              "Can't find mini-game class 'CNoSuchPuzzle'");
    // The two refusals differ in kind: an unknown name gives an error with a text, while a known
    // class of the wrong type throws an int.
    EXPECT_THROW(CreateMiniGame(&m_app, "CNotAMiniGame"), int);
}

TEST_F(MiniGame, StartParametersAndDefaults)
{
    OpenContent();
    // Made without a load, so the checks that follow see the constructor's defaults.
    Engine::CRefPtr<CMiniGameTest> pGame(new CMiniGameTest(&m_app));
    CMiniGameTest& game = *pGame;
    EXPECT_EQ(game.GetStart().nIntParam, -1);
    EXPECT_EQ(game.GetState(), CMiniGame::STATE_FADING);
    EXPECT_TRUE(game.GetStart().bCanWin && game.GetStart().bCanSkip && game.ClosesAfterText());

    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicActionObjectBlock logicBlock(document);
    LogicSDK::CLogicBlock* pBlockObject = &logicBlock;
    Engine::SMiniGameBlock block;
    block.pLogicBlock = pBlockObject;
    // The two flags get opposite values, so mixing them up would fail the checks below. The
    // numbers 7 and 4 differ for the same reason: nIntParam keeps its name and nSecondInt arrives
    // as nChapter.
    block.bFlag1 = false;
    block.bFlag2 = true;
    block.bHasDelayBlackBelow = true;
    block.bDelayBlackBelow = true;
    Engine::SMiniGameParams params;
    params.className = "CMiniGameTest";
    params.placeFile = "place/puzzle.place";
    params.pBlock = &block;
    params.nIntParam = 7;
    params.nSecondInt = 4;
    params.bFlag = true;
    const int32_t rect[4] = {10, 650, 1014, 768};
    std::copy(rect, rect + 4, params.anInventoryRect);
    game.SetStartParameters(params);
    EXPECT_STREQ(game.GetStart().name.CStr(), "CMiniGameTest");
    EXPECT_TRUE(std::equal(rect, rect + 4, game.GetStart().anInventoryRect));
    EXPECT_STREQ(game.GetStart().placeFile.CStr(), "place/puzzle.place");
    EXPECT_FALSE(game.GetBlockFlag1());
    EXPECT_TRUE(game.GetStart().bCanSkip && game.GetStart().bDelayBlackBelow && game.GetStart().bNoZoomIn);
    EXPECT_EQ(game.GetStart().pBlock, pBlockObject);
    EXPECT_EQ(game.GetStart().nIntParam, 7);
    EXPECT_EQ(game.GetStart().nChapter, 4);

    // Without a block the game can be won and not skipped.
    params.pBlock = nullptr;
    // The same game takes parameters a second time, so both values must be overwritten: the block
    // flag goes from false to true and bCanSkip from true to false.
    game.SetStartParameters(params);
    EXPECT_TRUE(game.GetBlockFlag1());
    EXPECT_FALSE(game.GetStart().bCanSkip);
}

TEST_F(MiniGame, SettingKeysSubScenesAndTheSharedGenerator)
{
    Content::SMiniGameData data;
    data.placeFile = "place/chapter2/books.place";
    data.subScenes = {{"final", 2.5}};
    // The keys are the place file's path with slashes and the dot turned into underscores, then
    // the short name. The game is asked for "k" and has to build the full key itself.
    data.settings = {{"place_chapter2_books_place_k", "7"}, {"place_chapter2_books_place_f", "0.5"}};
    OpenContent(data);
    CMiniGameTest& game = Start();
    EXPECT_STREQ(game.MakeSettingKey("k").CStr(), "place_chapter2_books_place_k");
    EXPECT_EQ(game.GetIntSetting("k"), 7);
    EXPECT_FLOAT_EQ(game.GetFloatSetting("f"), 0.5f);
    // A missing setting is an error, not a default value, and the message gives the full key that
    // was looked up.
    EXPECT_EQ(TestSupport::ErrorOf([&] { game.GetIntSetting("none"); }),
              "Can't find setting named 'place_chapter2_books_place_none'");

    const Engine::Scene::CScene& scene = *game.GetPlace()->GetScene();
    // Its length in the scene's time units over the units a second.
    ASSERT_FLOAT_EQ(scene.GetTime().fScale, 5.0f);
    // 2.5 units at 5 units a second make 0.5 s.
    EXPECT_NEAR(SubSceneDuration(scene, "final"), 0.5, 1e-6);
    EXPECT_EQ(TestSupport::ErrorOf([&] { SubSceneDuration(scene, "missing"); }),
              "Can't find child 'missing' in place group object");

    SeedMiniGameRandom(77);
    const uint32_t nFirst = MiniGameRandom().Next();
    Engine::CRandom same(77);
    EXPECT_EQ(nFirst, same.Next());
    // The generator is shared state, so seeding has to restart it completely: after one number was
    // drawn, the same seed must give that first number again.
    SeedMiniGameRandom(77);
    EXPECT_EQ(MiniGameRandom().Next(), nFirst);
}

}  // namespace
