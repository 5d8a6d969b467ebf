#pragma once

// The game's social-network hooks: a listener the application creates at start-up and drives every frame, a
// connection that would post achievements to the player's feed, and the feed post itself. No network is reached:
// the connection refuses every post, so the game's flow keeps its calling points without side effects.

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CQuestProfile;

namespace Engine {
class CLocaleManager;
class CGameApplication;
}  // namespace Engine

namespace Engine::Social {

// What the listener reports back to the application.
class ISocialCallback {
public:
    virtual ~ISocialCallback() = default;
    // An event of the social layer (null for a plain resume notice).
    virtual void OnSocialEvent(const char* szEvent) = 0;
};

// The report item every social listener derives from; created by name through the type registry.
class CSocialBaseReportItem {
public:
    virtual ~CSocialBaseReportItem() = default;
    // The display's scale factor (2 on high-density devices).
    virtual void SetDisplayScale(float fScale) = 0;
    // Whether the game is in the foreground; told every frame.
    virtual void SetActive(bool bActive) = 0;
    // The game came back from a suspension.
    virtual void OnResumed(ISocialCallback* pCallback) = 0;
    // A button of the social overlay was pressed.
    virtual void OnButtonReport(ISocialCallback* pCallback) = 0;
    // One frame (time and elapsed time in seconds).
    virtual void Update(double time, double elapsed) = 0;
    // Whether the overlay is shown.
    virtual bool IsOverlayShown() const { return false; }
    // Whether the overlay wants the input.
    virtual bool IsCapturingInput() const { return false; }
    // Deletes an item through its own destructor (nothing for null).
    virtual void Release(CSocialBaseReportItem* pItem);
};

}  // namespace Engine::Social

namespace Engine {

// The game's listener: nothing to do but forward notices back to the application.
class CSocialListener : public Social::CSocialBaseReportItem {
public:
    explicit CSocialListener(CGameApplication* pApplication) : m_pApplication(pApplication) {}

    void SetDisplayScale(float) override {}
    void SetActive(bool) override {}
    void OnResumed(Social::ISocialCallback* pCallback) override;
    void OnButtonReport(Social::ISocialCallback* pCallback) override;
    void Update(double, double) override {}

    // The application's back pointer.
    CGameApplication* m_pApplication;
};

// A post to the player's feed.
struct FeedPostRecord {
    CString name;
    CString message;
    CString caption;
    CString link;
    CString picture;
};

// The connection to the social network. None is made here: it is never logged in and refuses every post.
class CSocialConnection {
public:
    CSocialConnection(std::vector<CString> permissions, CString applicationId);
    virtual ~CSocialConnection() = default;
    // Whether the player is logged in to the network.
    virtual bool IsLoggedIn() const { return false; }
    // Posts to the player's feed; false when refused.
    virtual bool Post(const FeedPostRecord&) { return false; }

    const std::vector<CString>& GetPermissions() const { return m_permissions; }
    const CString& GetApplicationId() const { return m_applicationId; }

private:
    std::vector<CString> m_permissions;
    CString m_applicationId;
};

// The permission list and application id the game's connection is made with.
std::vector<CString> SocialPermissions();
extern const char* const kSocialApplicationId;

// The feed post of an achievement; throws the locale manager's exception when the achievement has no post text.
FeedPostRecord MakeAchievementPost(const CLocaleManager& locale, int32_t nAchievement);

// Posts an achievement for the active profile (null: nothing is built and the answer is false). A post the
// connection accepts is recorded in the profile's posted achievements.
bool PostAchievement(CQuestProfile* pActiveProfile, const CLocaleManager& locale, CSocialConnection& connection,
                     int32_t nAchievement);

}  // namespace Engine
