#pragma once
// The game's player profile: the story progress, the saved state of the running chapter and of chapter replays, the
// quest and achievement bookkeeping and the byte flags of the game part, the main menu and the intro screens. It is
// stored inside the configuration file's profiles list; the layout depends on the application's switches (touch
// input, achievements) and on the data version of the file.

#include "engine/core/MemFile.h"
#include "engine/core/PlayerProfile.h"

#include <array>
#include <cstdint>
#include <vector>

// What a progress profile asks of the application that owns it; the game application implements it.
class IQuestProfileOwner {
public:
    virtual ~IQuestProfileOwner() = default;
    // Touch-input mode: the profile also stores the saved location value and the touch value.
    virtual bool IsTouchInputEnabled() const = 0;
    // The profile also stores its achievement block.
    virtual bool AreAchievementsEnabled() const = 0;
};

class CQuestProfile : public Engine::CStdGamePlayerProfile {
public:
    static constexpr int kChapterCount = 6;
    static constexpr int kFlagBitCount = 32;
    // Data versions of the configuration file that decide which fields a stored profile holds.
    static constexpr uint32_t kFirstVersionWithCompletion = 0x10006;
    static constexpr uint32_t kLastVersionWithCompletion = 0x10009;
    static constexpr uint32_t kFirstVersionWithLocation = 0x10009;

    // A profile without owner (the screensaver's) stores neither the touch fields nor the achievement block.
    explicit CQuestProfile(IQuestProfileOwner* pOwner = nullptr);
    ~CQuestProfile() override;

    Engine::ClassTypeNode* GetType() const override;
    static Engine::ClassTypeNode* GetStaticType();

    // Writes when the archive writes, reads otherwise; nVersion is the configuration file's stored data version.
    void Serialize(CArchive& archive, uint32_t nVersion) override;

    // Starts the story over: the chapter list, the story slot, the story save and the flags of a finished run.
    void ClearProgress();
    // Marks every position of the order list that holds the chapter as done.
    void MarkChapterDone(const std::vector<int32_t>& orderList, int32_t nChapterId);
    // Done chapters before the first open one (the list size when every chapter is done).
    int32_t CountLeadingDoneChapters() const;
    bool IsAnyChapterDone() const;
    // Every chapter done; the last one left out when asked.
    bool AreChaptersDone(bool bIgnoreLast) const;
    // Every chapter but the last (of the list, shortened by one when asked) done and that last one open.
    bool IsOnlyLastChapterOpen(bool bIgnoreLast) const;
    bool HasEarnedAchievement(int32_t nId) const;
    // The id is queued or committed.
    bool HasId(int32_t nId) const;
    // An entry of the chapter list is not 0.
    bool HasChapterEntry() const;
    // Queues an id unless it is already queued or committed.
    void AddPendingId(int32_t nId);
    // Moves the queued ids, in order, to the committed list.
    void CommitPendingIds();
    // The earned achievements not announced yet; they count as announced from now on.
    void CollectNewAchievements(std::vector<int32_t>& newIds);

    IQuestProfileOwner* GetOwner() const { return m_pOwner; }

    // The saved state of the running chapter.
    CMemFile m_storySave;
    // Stream i holds the saved state of a replay of chapter slot i.
    std::array<CMemFile, kChapterCount> m_replaySaves;
    // A chapter state was written in this run.
    bool m_bChapterSaved = false;
    // Set by action flags of logic blocks.
    bool m_bBlockFlag1 = false;
    bool m_bBlockFlag2 = false;
    bool m_bProgressFlag1 = true;
    bool m_bFinalChapter = false;
    bool m_bProgressFlag2 = false;
    bool m_bProgressFlag3 = false;
    // Every chapter slot was done once (set by the chapter intro).
    bool m_bCompleted = false;
    bool m_bBonus = false;
    bool m_bProgressFlag4 = false;
    int32_t m_nAchievementCounterA = 0;
    // Position in the chapter order list of the chapter the story continues with.
    int32_t m_nStoryChapterSlot = 0;
    // The chapter slot being replayed.
    int32_t m_nReplayChapterSlot = 0;
    // Raised, lowered and shown by the game part, the quest objects, the hints and the menu.
    int32_t m_nSharedCounter = 0;
    // One entry per position of the chapter order list: 0 open, 1 done.
    std::vector<int32_t> m_chapters;
    std::vector<int32_t> m_pendingIds;
    std::vector<int32_t> m_committedIds;
    bool m_bGameFlag1 = false;
    // The game part's "CLASSIC_HO_HINT" balloon was shown (a new game shows it again).
    bool m_bGameFlag2 = false;
    // The main menu starts this profile's story over at its next load.
    bool m_bProgressReset = false;
    // The "HINT_BACK" text is shown only while this is false.
    bool m_bHintBackTip = true;
    bool m_bGameFlag4 = true;
    // The "HINT_COINS" tip was shown once.
    bool m_bHintCoinsTipShown = false;
    bool m_bCombineHintShown = false;
    // Asked for by a logic block; cleared once the combine hint was shown.
    bool m_bCombineHintPending = false;
    // A logic block asked for the review prompt (it comes while no chapter is done yet).
    bool m_bReviewRequested = false;
    // The player picked normal or expert mode for this story.
    bool m_bGameModeChosen = false;
    // Chooses the expert hint charge time.
    bool m_bExpertMode = false;
    std::vector<bool> m_flagBits;
    std::vector<int32_t> m_earnedAchievements;
    // Achievement numbers whose post to the social feed succeeded.
    std::vector<int32_t> m_postedAchievements;
    std::vector<int32_t> m_announcedAchievements;
    // The profile replays a chapter (the replay slot and its save are in use).
    bool m_bReplay = false;
    int32_t m_nSavedLocation = -1;
    bool m_bTouchValue = false;
    int32_t m_nAchievementCounterB = 0;
    int32_t m_nAchievementCounterC = 0;
    bool m_bGameFlag7 = false;
    // The game part's current location number at the last save.
    int32_t m_nLocation = 0;
    // The review prompt: -1 never asked, 1 ask again, 0 answered. The stored profile has no room for it, so it lives
    // as long as the run.
    int32_t m_nReviewState = -1;
    // The player asked to skip the tutorial: the game part asks to confirm it and drops the request. Not stored.
    bool m_bSkipTutorialRequest = false;

private:
    IQuestProfileOwner* m_pOwner;
};
