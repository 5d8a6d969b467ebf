#include "game/minigames/MiniGame.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Registrar.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CTestPuzzle : public CMiniGame {
    QV_CLASS_TYPE_NODE(CTestPuzzle, CMiniGame)

public:
    explicit CTestPuzzle(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}
};

// A registered class that is no mini-game.
class CNotAMiniGame : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CNotAMiniGame, Engine::CReferenced)

public:
    explicit CNotAMiniGame(Engine::CGameApplication*) {}
};

const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CTestPuzzle>("CTestPuzzle")
        .Base<CMiniGame>()
        .Constructor<Engine::CGameApplication*>({"pApp"});
    Engine::Reflection::CClassRegistration<CNotAMiniGame>("CNotAMiniGame")
        .Constructor<Engine::CGameApplication*>({"pApp"});
    return true;
}();

TEST(MiniGame, RegisteredClassesAreMadeByNameWithTheApplication) {
    Engine::CGameApplication app;
    ASSERT_EQ(Engine::GetGameScreenMakers().pMiniGame, &CreateMiniGame);
    Engine::CRefPtr<Engine::CGameState> pState = CreateMiniGame(&app, "CTestPuzzle");
    auto* pPuzzle = dynamic_cast<CTestPuzzle*>(pState.Get());
    ASSERT_NE(pPuzzle, nullptr);
    EXPECT_EQ(pPuzzle->GetApplication(), &app);
    EXPECT_EQ(CMiniGame::GetStaticType()->m_pPrimaryBase, Engine::CGameState::GetStaticTypeNode());
}

TEST(MiniGame, UnknownNamesAndForeignClassesAreRefused) {
    Engine::CGameApplication app;
    try {
        CreateMiniGame(&app, "CNoSuchPuzzle");
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find mini-game class 'CNoSuchPuzzle'");
    }
    EXPECT_THROW(CreateMiniGame(&app, "CNotAMiniGame"), int);
}

TEST(MiniGame, StartParametersAndPlayClock) {
    Engine::CGameApplication app;
    Engine::CRefPtr<CMiniGame> pGame(new CMiniGame(&app));
    CMiniGame& game = *pGame;
    Engine::SMiniGameBlock block;
    block.bFlag1 = false;
    block.bFlag2 = true;
    block.bHasDelayBlackBelow = true;
    block.bDelayBlackBelow = true;
    Engine::SMiniGameParams params;
    params.className = "CTestPuzzle";
    params.placeFile = "place/puzzle.place";
    params.pBlock = &block;
    params.nIntParam = 7;
    const int32_t rect[4] = {10, 650, 1014, 768};
    std::copy(rect, rect + 4, params.anInventoryRect);
    game.SetStartParameters(params);
    EXPECT_STREQ(game.m_name.CStr(), "CTestPuzzle");
    EXPECT_TRUE(std::equal(rect, rect + 4, game.m_anInventoryRect));
    EXPECT_STREQ(game.m_placeFile.CStr(), "place/puzzle.place");
    EXPECT_FALSE(game.GetBlockFlag1());
    EXPECT_TRUE(game.m_bBlockFlag2 && game.m_bDelayBlackBelow);
    EXPECT_EQ(game.m_nIntParam, 7);

    params.pBlock = nullptr;
    game.SetStartParameters(params);
    EXPECT_TRUE(game.GetBlockFlag1());
    EXPECT_FALSE(game.m_bBlockFlag2);

    game.Update(10.0, 0.0);
    game.Update(52.9, 0.1);
    EXPECT_EQ(game.GetPlaySeconds(), 42);
}

}  // namespace
