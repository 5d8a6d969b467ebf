/*
 * Checks five separate pieces of the game part: the chapter's record of played scenes, a dialog's
 * hidden level, the list of achievement notifications still to be shown, the playlist section's
 * name and the order in which a part is torn down. The first two run tables of cases, each row on
 * a new object, so no row depends on the one before. The teardown can't be looked at from outside
 * once the part is gone, so a controller living in the part notes what it sees while it dies, in a
 * struct that the test reads afterwards.
 */
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// Flattens the record to "key/flag/interval" strings, so one vector compare covers content and
// order. An empty interval leaves the last slash: "p:s/0/".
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
    // Two plays cancel only when scene and interval agree and the flags differ; the reverse play
    // is then not recorded itself. In the third row "p:s" with "b" finds only "p:s" with "a" and
    // is added, while the last play removes "p:t" with "a", which leaves "p:s/0/a" and "p:s/1/b".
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
    // Each stage is reached by the owner's show and hide and the dialog's updates, a show of its second from 0 (its
    // alpha 1 - (1 - t)^2) and a hide from the whole alpha (1 - t^2).
    const double dShowQuarter = 1.0 - std::sqrt(0.75);
    // Both times solve for an alpha of 0.25: 1 - (1 - t)^2 gives t = 1 - sqrt(0.75), about 0.134,
    // and 1 - t^2 gives t = sqrt(0.75), about 0.866.
    const double dHideQuarter = std::sqrt(0.75);
    const auto showFully = [](CPuzzleDlg& dialog) {
        dialog.Show();
        // Show and Hide only ask for the change; the first update after them starts the tween, and
        // its time is the one the tween counts from. This is why each stage below begins with an
        // update of step 0.
        dialog.Update(0.0, 0.0);
        dialog.Update(2.0, 2.0);
        // The tween is seen over at the update after its end.
        dialog.Update(2.0, 0.0);
        ASSERT_TRUE(dialog.IsFullyShown());
    };
    struct SCase {
        const char* pName;
        std::function<void(CPuzzleDlg&)> reach;
        float fLevel;
    };
    const SCase cases[] = {
        {"shown, then shown again a quarter in alpha",
         [&](CPuzzleDlg& dialog) {
             showFully(dialog);
             // A dialog already shown stays at level 0 whatever its new tween says; read from the
             // tween, the level would be 1 - 0.25 = 0.75.
             dialog.Show();
             dialog.Update(10.0, 0.0);
             dialog.Update(10.0 + dShowQuarter, dShowQuarter);
             ASSERT_TRUE(dialog.IsTweenRunning());
             ASSERT_FLOAT_EQ(dialog.GetShowTween()->GetValue(), 0.25f);
         },
         0.0f},
        {"hidden, then hidden again",
         [&](CPuzzleDlg& dialog) {
             showFully(dialog);
             dialog.Hide();
             dialog.Update(10.0, 0.0);
             dialog.Update(12.0, 2.0);
             dialog.Update(12.0, 0.0);
             ASSERT_TRUE(dialog.IsHidden());
             // The second hide runs from alpha 0 for no time.
             dialog.Hide();
             dialog.Update(20.0, 0.0);
             ASSERT_TRUE(dialog.IsTweenRunning());
             ASSERT_FLOAT_EQ(dialog.GetShowTween()->GetValue(), 0.0f);
         },
         1.0f},
        {"showing a quarter in alpha",
         [&](CPuzzleDlg& dialog) {
             dialog.Show();
             dialog.Update(0.0, 0.0);
             dialog.Update(dShowQuarter, dShowQuarter);
         },
         0.75f},
        {"hiding with a quarter of the alpha left",
         [&](CPuzzleDlg& dialog) {
             showFully(dialog);
             dialog.Hide();
             dialog.Update(10.0, 0.0);
             // While hiding, the level expected is the alpha itself, not 1 - alpha as in the
             // showing case. At alpha 0.25 the two would be 0.25 and 0.75, so this row tells the
             // directions apart.
             dialog.Update(10.0 + dHideQuarter, dHideQuarter);
             ASSERT_FLOAT_EQ(dialog.GetAlpha(), 0.25f);
         },
         0.25f},
        {"hide asked, its tween not started",
         [&](CPuzzleDlg& dialog) {
             showFully(dialog);
             dialog.Hide();
             ASSERT_FALSE(dialog.GetShowTween());
         },
         0.0f},
        {"never shown", [](CPuzzleDlg&) {}, 1.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CRefPtr<CPuzzleDlg> pDialog(new CPuzzleDlg());
        c.reach(*pDialog);
        // A failed ASSERT leaves only the lambda it stands in, so the loop has to ask for itself
        // before it judges a stage that was not reached.
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_FLOAT_EQ(pDialog->GetHiddenLevel(), c.fLevel);
    }
}

TEST(PartGameSmallObjects, AchievementNotificationsArePendingInOrderAndSaved)
{
    CRefPtr<CAchievements> pAchievements(new CAchievements(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // A chapter continued from its save: three unlocks were pending.
    {
        // The first 3 is the count, the second is the first pending id.
        const uint32_t saved[] = {3, 3, 5, 8};
        CMemFile bytes(saved, static_cast<int>(sizeof saved));
        CArchive in(&bytes, false);
        pAchievements->Serialize(in);
    }
    ASSERT_EQ(pAchievements->GetPending(), (std::vector<int32_t>{3, 5, 8}));
    pAchievements->DropFirstPending();
    EXPECT_EQ(pAchievements->GetPending(), (std::vector<int32_t>{5, 8}));
    CMemFile file;
    {
        CArchive out(&file, true);
        pAchievements->Serialize(out);
    }
    // A count and the two ids left, 4 bytes each.
    EXPECT_EQ(file.GetSize(), 12);
    pAchievements->ClearPending();
    // Dropping from an empty list must do nothing. The list is also empty before the read below,
    // so the ids found after it come from the file.
    pAchievements->DropFirstPending();
    EXPECT_TRUE(pAchievements->GetPending().empty());
    CMemFile reading(file.GetData(), static_cast<int>(file.GetSize()));
    CArchive in(&reading, false);
    pAchievements->Serialize(in);
    EXPECT_EQ(pAchievements->GetPending(), (std::vector<int32_t>{5, 8}));
}

TEST(PartGameSmallObjects, ThePlaylistSectionIsTheChaptersPositionInTheOrder)
{
    TestSupport::CScreenTestApp app;
    // The section number is the index in this order plus one: chapter 2 stands at index 2 and
    // gives "chapter3". Chapter 4 is not in the order and gives "chapter0".
    app.m_chapterOrder = {0, 3, 2};
    for (const auto& [nChapterId, pSection] :
         std::vector<std::pair<int32_t, const char*>>{{0, "chapter1"}, {2, "chapter3"}, {4, "chapter0"}}) {
        CRefPtr<CPartGame> pPart(new CPartGame(&app, nChapterId));
        EXPECT_STREQ(pPart->GetPlaylistSection().CStr(), pSection);
    }
}

// What one pooled controller saw of its game part when it was destroyed.
struct STeardownSeen {
    // A count and not a flag, so that a second destruction would show as 2.
    int nDestroyed = 0;
    bool bBanksReleased = false;
    bool bDialogsDestroyed = false;
    bool bFilesHeld = false;
    size_t nBlocks = 0;
};

class CWatchingController : public CQuestLogicController {
public:
    CWatchingController(CPartGame* pPartGame, STeardownSeen& seen) : CQuestLogicController(pPartGame), m_pSeen(&seen) {}
    // The readings are taken in the destructor's body, while the base class is still whole and
    // GetGame() can be used. The part must therefore still answer these calls while its pooled
    // objects are destroyed.
    ~CWatchingController() override
    {
        ++m_pSeen->nDestroyed;
        m_pSeen->bBanksReleased = !GetGame()->GetCommonSampleBank() && !GetGame()->GetChapterSampleBank();
        m_pSeen->bDialogsDestroyed = !GetGame()->GetGameDialog() && !GetGame()->GetHud().GetMenuButtonDialog();
        m_pSeen->bFilesHeld = static_cast<bool>(GetGame()->GetResources().GetGamePlace()) &&
                              static_cast<bool>(GetGame()->GetResources().GetFontsSprites());
        m_pSeen->nBlocks = GetGame()->GetObjectPool().GetBlockCount();
    }
    void Activate(const CLogicActivation&) override {}

    // Not owned; the struct has to outlive the part.
    STeardownSeen* m_pSeen;
};

TEST(PartGameSmallObjects, DestructionReleasesTheBanksFirstThePooledObjectsOnceAndTheArenaLast)
{
    // Declared before the app, so the directory is destroyed after the app that has content open
    // in it.
    TestSupport::CTempDir dir;
    Content::WriteChapterData(dir.Path());
    TestSupport::CGameTestApp app;
    app.ReadAchievementsSetting(false);
    app.OpenContent(dir.File("data"));
    STeardownSeen seen;
    {
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        // Without a loaded bank the later check that the banks were released would prove nothing.
        ASSERT_TRUE(pPart->GetCommonSampleBank());
        pPart->GetControllerTable().Create<CWatchingController>(pPart.Get(), seen);
        EXPECT_EQ(pPart->GetObjectPool().GetLiveCount(), 6);
    }
    EXPECT_EQ(seen.nDestroyed, 1);
    EXPECT_TRUE(seen.bBanksReleased);
    EXPECT_TRUE(seen.bDialogsDestroyed);
    EXPECT_TRUE(seen.bFilesHeld);
    // The block that holds the controller is still there during its destructor; 0 would mean its
    // memory was given back first.
    EXPECT_EQ(seen.nBlocks, 1u);
}

}  // namespace
