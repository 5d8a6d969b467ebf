#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/PuzzleDlgStates.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

std::vector<std::string> Scenes(const CPartGame& part)
{
    std::vector<std::string> scenes;
    for (const SPlayedScene& scene : part.GetChapter().GetPlayedScenes())
        scenes.push_back(std::string(scene.key.CStr()) + "/" + (scene.bFlag ? "1" : "0") + "/" + scene.interval.CStr());
    return scenes;
}

TEST(PartGameSmallObjects, PlaysOfOneSceneWithOtherFlagsCancelAndRepeatsAreKept)
{
    struct SPlay {
        const char* pKey;
        bool bFlag;
        const char* pInterval;
    };
    struct SCase {
        const char* pName;
        std::vector<SPlay> plays;
        std::vector<std::string> scenes;
    };
    const SCase cases[] = {
        {"a play and its reverse cancel", {{"p:s", false, ""}, {"p:s", true, ""}}, {}},
        {"a repeated play is kept twice", {{"p:s", true, "i"}, {"p:s", true, "i"}}, {"p:s/1/i", "p:s/1/i"}},
        {"other intervals and scenes stay",
         {{"p:s", false, "a"}, {"p:t", false, "a"}, {"p:s", true, "b"}, {"p:t", true, "a"}},
         {"p:s/0/a", "p:s/1/b"}},
        {"only the first match cancels", {{"p:s", false, ""}, {"p:s", false, ""}, {"p:s", true, ""}}, {"p:s/0/"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CRefPtr<CPartGame> pPart(new CPartGame(nullptr, 0));
        for (const SPlay& play : c.plays)
            pPart->GetChapter().RecordPlayedScene(play.pKey, play.bFlag, play.pInterval);
        EXPECT_EQ(Scenes(*pPart), c.scenes);
    }
}

TEST(PartGameSmallObjects, ADialogsHiddenLevelFollowsItsFlagsAndItsFadeTween)
{
    struct SCase {
        const char* pName;
        bool bShown, bHidden, bShowing, bHiding, bTween;
        float fLevel;
    };
    const SCase cases[] = {
        {"shown", true, false, false, false, true, 0.0f},
        {"hidden", false, true, false, false, true, 1.0f},
        {"showing at 0.25", false, false, true, false, true, 0.75f},
        {"hiding at 0.25", false, false, false, true, true, 0.25f},
        {"hiding without tween", false, false, false, true, false, 0.0f},
        {"nothing", false, false, false, false, false, 1.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CRefPtr<CPuzzleDlg> pDialog(new CPuzzleDlg());
        CPuzzleDlgStates::SetShowStage(*pDialog, c.bShown, c.bHidden, c.bShowing, c.bHiding);
        CRefPtr<Engine::CTweenNode> pClock(new Engine::CTweenNode(nullptr, 0.0));
        if (c.bTween) {
            // At a quarter of the way from 0 to 1.
            CPuzzleDlgStates::SetShowTween(*pDialog, CRefPtr<Engine::CTweenFloatBase>(new Engine::CTweenFloatAccelDecel(
                                                         pClock, 0.0f, 1.0f, 0.0, 1.0, 0.0, 0.0)));
            pClock->Update(0.25, 0.25);
        }
        EXPECT_FLOAT_EQ(pDialog->GetHiddenLevel(), c.fLevel);
    }
}

TEST(PartGameSmallObjects, AchievementNotificationsArePendingInOrderAndSaved)
{
    CRefPtr<CAchievements> pAchievements(new CAchievements(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    pAchievements->m_pending = {3, 5, 8};
    pAchievements->DropFirstPending();
    EXPECT_EQ(pAchievements->m_pending, (std::vector<int32_t>{5, 8}));
    CMemFile file;
    {
        CArchive out(&file, true);
        pAchievements->Serialize(out);
    }
    EXPECT_EQ(file.GetSize(), 12);
    pAchievements->ClearPending();
    pAchievements->DropFirstPending();
    EXPECT_TRUE(pAchievements->m_pending.empty());
    CMemFile reading(file.GetData(), static_cast<int>(file.GetSize()));
    CArchive in(&reading, false);
    pAchievements->Serialize(in);
    EXPECT_EQ(pAchievements->m_pending, (std::vector<int32_t>{5, 8}));
}

TEST(PartGameSmallObjects, ThePlaylistSectionIsTheChaptersPositionInTheOrder)
{
    TestSupport::CScreenTestApp app;
    app.m_chapterOrder = {0, 3, 2};
    for (const auto& [nChapterId, pSection] :
         std::vector<std::pair<int32_t, const char*>>{{0, "chapter1"}, {2, "chapter3"}, {4, "chapter0"}}) {
        CRefPtr<CPartGame> pPart(new CPartGame(&app, nChapterId));
        EXPECT_STREQ(pPart->GetPlaylistSection().CStr(), pSection);
    }
}

// What one pooled controller saw of its game part when it was destroyed.
struct STeardownSeen {
    int nDestroyed = 0;
    bool bBanksReleased = false;
    bool bDialogsDestroyed = false;
    bool bFilesHeld = false;
    size_t nBlocks = 0;
};

class CWatchingController : public CQuestLogicController {
public:
    CWatchingController(CPartGame* pPartGame, STeardownSeen& seen) : CQuestLogicController(pPartGame), m_pSeen(&seen) {}
    ~CWatchingController() override
    {
        ++m_pSeen->nDestroyed;
        m_pSeen->bBanksReleased = !m_pPartGame->GetCommonSampleBank() && !m_pPartGame->GetChapterSampleBank();
        m_pSeen->bDialogsDestroyed = !m_pPartGame->GetGameDialog() && !m_pPartGame->GetHud().GetMenuButtonDialog();
        m_pSeen->bFilesHeld = static_cast<bool>(m_pPartGame->GetResources().GetGamePlace()) &&
                              static_cast<bool>(m_pPartGame->GetResources().GetFontsSprites());
        m_pSeen->nBlocks = m_pPartGame->GetObjectPool().GetBlockCount();
    }
    void Activate(const CLogicActivation&) override {}

    STeardownSeen* m_pSeen;
};

TEST(PartGameSmallObjects, DestructionReleasesTheBanksFirstThePooledObjectsOnceAndTheArenaLast)
{
    TestSupport::CTempDir dir;
    Content::WriteChapterData(dir.Path());
    TestSupport::CGameTestApp app;
    app.m_bAchievements = false;
    app.OpenContent(dir.File("data"));
    STeardownSeen seen;
    {
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        ASSERT_TRUE(pPart->GetCommonSampleBank());
        pPart->GetControllerTable().Create<CWatchingController>(pPart.Get(), seen);
        EXPECT_EQ(pPart->GetObjectPool().GetLiveCount(), 6);
    }
    EXPECT_EQ(seen.nDestroyed, 1);
    EXPECT_TRUE(seen.bBanksReleased);
    EXPECT_TRUE(seen.bDialogsDestroyed);
    EXPECT_TRUE(seen.bFilesHeld);
    EXPECT_EQ(seen.nBlocks, 1u);
}

}  // namespace
