/*
 * Turns plain test records into a configuration file on disk and, if asked, loads it back.
 * WriteSavedProfiles builds a temporary list whose profiles the application makes, fills each from
 * its record and lends the list to a new configuration file for saving. LoadSavedProfile does this
 * for one record and then has the application read the folder, so the test gets a profile that
 * went through the file.
 */
#include "tests/support/SavedProfiles.h"

#include "engine/core/ConfigFile.h"
#include "engine/core/PlayerProfile.h"
#include "tests/support/ScreenTestApp.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace TestSupport {

namespace {

// The list the written file stores: its profiles are the application's own.
class CWrittenProfiles : public CStdGamePlayerProfiles {
public:
    explicit CWrittenProfiles(CScreenTestApp& app) : m_app(app) {}
    Engine::CStdGamePlayerProfile* CreateProfile() override { return m_app.CreateProfile(); }

private:
    CScreenTestApp& m_app;
};

void WriteBytes(CMemFile& stream, const std::string& bytes)
{
    // Empty bytes leave the stream as the new profile made it, which stands for no saved state.
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int>(bytes.size()));
}

void Fill(CQuestProfile& profile, const SSavedProfile& record)
{
    profile.m_nSharedCounter = record.nCoins;
    profile.m_committedIds = record.committedIds;
    profile.m_pendingIds = record.pendingIds;
    profile.m_flagBits = record.flagBits;
    profile.m_chapters = record.chapters;
    profile.m_earnedAchievements = record.earnedAchievements;
    profile.m_postedAchievements = record.postedAchievements;
    profile.m_announcedAchievements = record.announcedAchievements;
    profile.m_nStoryChapterSlot = record.nStoryChapterSlot;
    profile.m_bFinalChapter = record.bFinalChapter;
    profile.m_bBonus = record.bBonus;
    profile.m_bProgressReset = record.bProgressReset;
    profile.m_bGameModeChosen = record.bGameModeChosen;
    profile.m_bExpertMode = record.bExpertMode;
    profile.m_bGameFlag1 = record.bTutorialDone;
    profile.m_nAchievementCounterA = record.nCrystalSets;
    profile.m_nAchievementCounterB = record.nMiniGamesWon;
    profile.m_nAchievementCounterC = record.nScenesWithoutHints;
    WriteBytes(profile.m_storySave, record.storySave);
    // Fewer saves than slots are allowed and leave the remaining streams untouched; more would
    // index past the end of m_replaySaves.
    if (record.replaySaves.size() > profile.m_replaySaves.size())
        throw std::logic_error("more replay saves than chapter slots");
    for (size_t i = 0; i < record.replaySaves.size(); ++i)
        WriteBytes(profile.m_replaySaves[i], record.replaySaves[i]);
}

}  // namespace

void WriteSavedProfiles(CScreenTestApp& app, const std::string& path, const std::vector<SSavedProfile>& profiles,
                        int nActive)
{
    CWrittenProfiles list(app);
    for (const SSavedProfile& record : profiles) {
        auto* pProfile = dynamic_cast<CQuestProfile*>(list.AddProfile(record.name.c_str()));
        if (pProfile == nullptr)
            throw std::logic_error("the application makes no progress profiles");
        Fill(*pProfile, record);
    }
    // With two profiles 0 and 1 are valid, 2 throws and -1 makes none active. An empty list needs
    // a negative index, since the default of 0 throws.
    if (nActive >= list.GetProfileCount())
        throw std::logic_error("no profile to make active at " + std::to_string(nActive));
    list.SetActiveProfile(nActive >= 0 ? list.GetProfile(nActive) : nullptr);
    std::unique_ptr<CConfigFile> pFile(app.CreateConfigFile());
    pFile->SetProfiles(&list);
    const bool bSaved = pFile->Save(path.c_str());
    // The list is a local of this function, so it is taken out of the configuration file before
    // either goes away, and ahead of the throw below so that a failed save detaches it too.
    pFile->SetProfiles(nullptr);
    if (!bSaved)
        throw std::runtime_error("cannot write " + path);
}

CQuestProfile& LoadSavedProfile(CScreenTestApp& app, const std::string& folder, const SSavedProfile& profile)
{
    // The file name comes from the application, so that LoadConfigFrom finds the file in the
    // folder.
    WriteSavedProfiles(app, folder + "/" + app.GetConfigFileName().CStr(), {profile});
    app.LoadConfigFrom(folder);
    CQuestProfile* pLoaded = app.GetProfileObject();
    if (pLoaded == nullptr)
        throw std::runtime_error("the configuration file in " + folder + " gave no active profile");
    return *pLoaded;
}

}  // namespace TestSupport
