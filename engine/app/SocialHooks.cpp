/*
 * Registers the report item type by name during static initialisation, passes listener notices on
 * to a callback, and builds and submits achievement posts. PostAchievement takes its record from
 * MakeAchievementPost, hands it to the connection, and touches the profile only after the
 * connection has accepted it.
 */
#include "engine/app/SocialHooks.h"

#include "engine/app/QuestProfile.h"
#include "engine/core/LocaleManager.h"
#include "engine/reflection/Registrar.h"

#include <utility>

namespace Engine::Social {

void CSocialBaseReportItem::Release(CSocialBaseReportItem* pItem)
{
    delete pItem;
}

namespace {

// The variable exists for its initialiser, which performs the registration before main begins or
// before this unit is first used.
const bool s_bRegistered = [] {
    Reflection::CClassRegistration<CSocialBaseReportItem>("Engine::Social::CSocialBaseReportItem");
    return true;
}();

}  // namespace

}  // namespace Engine::Social

namespace Engine {

void CSocialListener::OnResumed(Social::ISocialCallback* pCallback)
{
    if (pCallback)
        pCallback->OnSocialEvent(nullptr);
}

void CSocialListener::OnButtonReport(Social::ISocialCallback* pCallback)
{
    if (pCallback)
        pCallback->OnSocialEvent("<button id>");
}

CSocialConnection::CSocialConnection(std::vector<CString> permissions, CString applicationId)
    : m_permissions(std::move(permissions)), m_applicationId(std::move(applicationId))
{
}

std::vector<CString> SocialPermissions()
{
    return {CString("offline_access")};
}

const char* const kSocialApplicationId = "000000000000000";

FeedPostRecord MakeAchievementPost(const CLocaleManager& locale, int32_t nAchievement)
{
    FeedPostRecord record;
    // The achievement number selects the text: 7 looks up "ACHIEV_7_FACEBOOK", and the same number
    // names the picture, 7.png.
    record.message = locale.FindString(CString::Format("ACHIEV_%i_FACEBOOK", nAchievement));
    record.message.ReplaceAll("{*actor*}", "[Username]");
    record.caption = "   ";
    record.picture = CString::Format("https://www.quorvel-games.example/achievements/%i.png", nAchievement);
    record.link = "https://www.quorvel-games.example/store";
    record.name = "Quorvel Games";
    return record;
}

bool PostAchievement(CQuestProfile* pActiveProfile, const CLocaleManager& locale, CSocialConnection& connection,
                     int32_t nAchievement)
{
    if (!pActiveProfile)
        return false;
    // Built before the login check, so an achievement without a post text throws even when the
    // player is not logged in.
    const FeedPostRecord record = MakeAchievementPost(locale, nAchievement);
    // Post is tried only after a positive login answer; either refusal leaves the profile
    // unchanged.
    if (!connection.IsLoggedIn() || !connection.Post(record))
        return false;
    pActiveProfile->m_postedAchievements.push_back(nAchievement);
    return true;
}

}  // namespace Engine
