/*
 * These tests cover posting achievements to a social network and the listener that passes social
 * events on. Posting builds its text from the active locale, offers it to a connection and records
 * the achievement in the profile only when the connection accepts. The stock connection refuses,
 * so a subclass that accepts shows the other path.
 */
#include "engine/app/QuestProfile.h"
#include "engine/app/SocialHooks.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"
#include "engine/reflection/Registrar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The achievement number is part of the string's id, so number 3 has a text and number 99 has
// none. The placeholder appears twice to show that each occurrence is replaced.
const std::string kLocale =
    "<locales><locale lang=\"EN\"><strings>"
    "<string id=\"ACHIEV_3_FACEBOOK\">{*actor*} found all {*actor*} keys</string>"
    "</strings></locale></locales>";

class SocialHooksTest : public ::testing::Test {
protected:
    SocialHooksTest()
    {
        CMemFile file(kLocale.data(), static_cast<int>(kLocale.size()));
        locale.LoadFromStream(file, "", nullptr);
        // The locale is chosen after loading, since the texts looked up by the tests come from the
        // strings just read.
        locale.SetActiveLocale("EN");
    }

    Engine::CLocaleManager locale;
    Engine::CSocialConnection connection{Engine::SocialPermissions(), Engine::kSocialApplicationId};
};

// A connection that would accept, to show what an accepted post records.
class CAcceptingConnection : public Engine::CSocialConnection {
public:
    CAcceptingConnection() : CSocialConnection({}, "") {}
    bool IsLoggedIn() const override { return true; }
    bool Post(const Engine::FeedPostRecord& record) override
    {
        posts.push_back(record);
        return true;
    }
    // Copies of the records, so that a test can look at them after PostAchievement has returned.
    std::vector<Engine::FeedPostRecord> posts;
};

// The order of the steps shows in the results: a missing profile is answered first, then the text
// is built, and only then is the connection asked. So 99 returns false without a profile but
// throws with one, even though this connection would refuse the post anyway.
TEST_F(SocialHooksTest, PostIsRefusedWithOrWithoutProfileAndChangesNothing) {
    EXPECT_EQ(connection.GetPermissions(), std::vector<Engine::CString>{"offline_access"});
    // Without a profile nothing is built: an achievement lacking its text does not throw.
    EXPECT_FALSE(Engine::PostAchievement(nullptr, locale, connection, 99));

    CQuestProfile profile;
    // Entries that are already there show that neither a refusal nor an exception adds, removes or
    // reorders anything.
    profile.m_postedAchievements = {1, 2};
    EXPECT_FALSE(Engine::PostAchievement(&profile, locale, connection, 3));
    EXPECT_EQ(profile.m_postedAchievements, (std::vector<int32_t>{1, 2}));

    EXPECT_THROW(Engine::PostAchievement(&profile, locale, connection, 99), Engine::CException);
    EXPECT_EQ(profile.m_postedAchievements, (std::vector<int32_t>{1, 2}));
}

TEST_F(SocialHooksTest, AcceptedPostCarriesTextAndIsRecorded) {
    CQuestProfile profile;
    CAcceptingConnection accepting;
    EXPECT_TRUE(Engine::PostAchievement(&profile, locale, accepting, 3));
    EXPECT_EQ(profile.m_postedAchievements, std::vector<int32_t>{3});
    ASSERT_EQ(accepting.posts.size(), 1u);
    EXPECT_STREQ(accepting.posts[0].message.CStr(), "[Username] found all [Username] keys");
    EXPECT_STREQ(accepting.posts[0].caption.CStr(), "   ");
}

class CRecordingCallback : public Engine::Social::ISocialCallback {
public:
    // A null event is a valid notice and is written as a word, because a std::string must not be
    // built from a null pointer.
    void OnSocialEvent(const char* szEvent) override { events.push_back(szEvent ? szEvent : "(null)"); }
    std::vector<std::string> events;
};

// Counts its destruction, to show the release goes through the object's own destructor.
class CCountedListener : public Engine::CSocialListener {
public:
    explicit CCountedListener(int& count) : CSocialListener(nullptr), m_count(count) {}
    ~CCountedListener() override { ++m_count; }
    // Held by reference, so the counter must outlive the listener.
    int& m_count;
};

// The resume notice reaches the callback with a null event and the button report with a fixed
// text. Activating and updating the listener add no event and show no overlay.
TEST(SocialListener, ForwardsNoticesAndReleasesItems) {
    Engine::CSocialListener listener(nullptr);
    CRecordingCallback callback;
    listener.SetActive(true);
    listener.Update(1.0, 0.02);
    listener.OnResumed(&callback);
    listener.OnButtonReport(&callback);
    EXPECT_EQ(callback.events, (std::vector<std::string>{"(null)", "<button id>"}));
    EXPECT_FALSE(listener.IsOverlayShown());

    int destroyed = 0;
    // Release takes ownership and deletes the item through its base class, which needs the virtual
    // destructor. Null is accepted and leaves the count at 1.
    listener.Release(new CCountedListener(destroyed));
    listener.Release(nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST(SocialListener, ReportItemIsRegisteredByName) {
    Engine::Reflection::CType* pType =
        Engine::Reflection::Registry().FindType("Engine::Social::CSocialBaseReportItem");
    // The checks below use the pointer, so a failed lookup has to end the test here.
    ASSERT_NE(pType, nullptr);
    EXPECT_TRUE(pType->IsAbstract());
    EXPECT_NE(pType->GetPointerType(), nullptr);
}

}  // namespace
