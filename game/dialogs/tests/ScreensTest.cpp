/*
 * Checks that the four screen makers return states of the expected classes, derived directly from
 * the game state, and that the video and chapter numbers passed in reach their screens.
 */
#include "engine/core/Exception.h"
#include "game/dialogs/screens/ChapterIntro.h"
#include "game/dialogs/screens/CreditsScreen.h"
#include "game/dialogs/screens/SplashScreen.h"
#include "game/dialogs/screens/VideoScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(Screens, EachIsMadeThroughItsMakerAsAGameState) {
    // No content is opened and no state is made current, so the makers must work without loading
    // anything.
    Engine::CGameApplication app;
    const Engine::SGameScreenMakers& makers = Engine::GetGameScreenMakers();
    ASSERT_TRUE(makers.pSplashScreen && makers.pVideoScreen && makers.pCreditsScreen && makers.pChapterIntro);
    const Engine::CRefPtr<Engine::CGameState> states[] = {makers.pSplashScreen(&app), makers.pVideoScreen(&app, 1),
                                                          makers.pCreditsScreen(&app), makers.pChapterIntro(&app, 4)};
    // Must keep the order of the states above, since the loop pairs the two arrays by index.
    const Engine::ClassTypeNode* nodes[] = {CSplashScreen::GetStaticType(), CVideoScreen::GetStaticType(),
                                            CCreditsScreen::GetStaticType(), CChapterIntro::GetStaticType()};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(states[i]->GetType(), nodes[i]);
        EXPECT_EQ(nodes[i]->m_pPrimaryBase, Engine::CGameState::GetStaticTypeNode());
    }
    EXPECT_EQ(dynamic_cast<CVideoScreen&>(*states[1]).GetVideo(), 1);
    EXPECT_EQ(dynamic_cast<CChapterIntro&>(*states[3]).GetChapterId(), 4);
}

}  // namespace

