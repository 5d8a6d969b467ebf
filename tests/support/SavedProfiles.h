#pragma once
// A configuration file holding player profiles that a test describes, written by the game's own configuration file
// and profile serialisation in the layout of an application's switches, for that application to load as its start
// does.
//
//   TestSupport::SSavedProfile ann;
//   ann.name = "Ann";
//   ann.nCoins = 40;
//   CQuestProfile& profile = TestSupport::LoadSavedProfile(m_app, m_dir.Path(), ann);

#include "engine/app/QuestProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class CScreenTestApp;

// What a stored profile holds that a test chooses; the rest keeps a new profile's values.
struct SSavedProfile {
    std::string name = "player";
    // The coins the game part, the hints and the trophy room count.
    int32_t nCoins = 0;
    // The committed quest ids (the opened graves among them).
    std::vector<int32_t> committedIds;
    // The queued ids: graves the last chapter showed that the menu has not opened yet, achievements unlocked since.
    std::vector<int32_t> pendingIds;
    // The flag bits (the trophies owned among them).
    std::vector<bool> flagBits = std::vector<bool>(CQuestProfile::kFlagBitCount, false);
    // One entry per position of the chapter order list: 0 open, 1 done.
    std::vector<int32_t> chapters = std::vector<int32_t>(CQuestProfile::kChapterCount, 0);
    // Position in the chapter order list of the chapter the story continues with.
    int32_t nStoryChapterSlot = 0;
    // The story's last chapter was just done (the menu then starts the story over), and the bonus chapter is open.
    bool bFinalChapter = false;
    bool bBonus = false;
    // The main menu starts this profile's story over at its next load.
    bool bProgressReset = false;
    // The player chose a mode (normal or expert) for this story; the expert mode among them.
    bool bGameModeChosen = false;
    bool bExpertMode = false;
    // The tutorial was finished or skipped: the first chapter no longer makes it.
    bool bTutorialDone = false;
    // The saved state of the running chapter; empty for none.
    std::string storySave;
    // The saved states of replays by chapter slot; missing and empty ones for none.
    std::vector<std::string> replaySaves;
    // The achievements earned, those posted to the social feed and those announced (stored while the application's
    // achievements are on).
    std::vector<int32_t> earnedAchievements;
    std::vector<int32_t> postedAchievements;
    std::vector<int32_t> announcedAchievements;
    // The achievements' running counts (stored while the application's achievements are on): the crystal sets
    // collected, the mini-games won and the hidden-object scenes done without a hint.
    int32_t nCrystalSets = 0;
    int32_t nMiniGamesWon = 0;
    int32_t nScenesWithoutHints = 0;
};

// Writes the configuration file at the path: the application's new configuration file holding the profiles, made by
// the application and stored in the layout of its switches (touch input, achievements) as they are now, the one of
// the index active (none for -1).
void WriteSavedProfiles(CScreenTestApp& app, const std::string& path, const std::vector<SSavedProfile>& profiles,
                        int nActive = 0);
// Writes the profile, active, as the only one of the configuration file in the folder and loads that file as the
// application's start does; answers the loaded profile and throws when the load gave none.
CQuestProfile& LoadSavedProfile(CScreenTestApp& app, const std::string& folder, const SSavedProfile& profile);

}  // namespace TestSupport
