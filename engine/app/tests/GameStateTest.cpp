/*
 * Exercises a game state's teardown order, the hand-over of its music channel, the shared
 * reference to its held object, its type node and its mouse button queries. Tracked objects append
 * their names to a log vector as they die, so a test reads destruction order and lifetime from
 * that vector. The vector is declared before the state because locals die in reverse order and the
 * destructors still write to it. Only the button test builds an application, since it sets the
 * mouse state that the queries read; the others pass null.
 */
#include "engine/app/Application.h"
#include "engine/app/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CBareApp : public Engine::CApplication {
public:
    Engine::CString GetConfigFileName() const override { return "Test.cfg"; }
    Engine::CString GetPakFileName() const override { return ""; }
    Engine::CString GetLocaleFileName() const override { return ""; }
};

// Writes its name into a shared record when destroyed.
class CTracked : public Engine::CReferenced {
public:
    CTracked(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~CTracked() override { m_log.push_back(m_name); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CTestState : public Engine::CGameState {
public:
    explicit CTestState(Engine::CApplication* pApp) : CGameState(pApp) {}
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}
    // Wrapping the raw pointer in a counted reference makes the state an owner, so a freshly
    // allocated object can be passed without the caller deleting it.
    void SetHeld(Engine::CReferenced* p) { m_pHeld = Engine::CRefPtr<Engine::CReferenced>(p); }
};

TEST(GameState, DestructorReleasesMusicThenTimelineThenOwnedThenHeld) {
    std::vector<std::string> log;
    Engine::CRefPtr<CTestState> state(new CTestState(nullptr));
    state->SetHeld(new CTracked(log, "held"));
    state->AddOwned(Engine::CRefPtr<Engine::CReferenced>(new CTracked(log, "owned1")));
    state->AddOwned(Engine::CRefPtr<Engine::CReferenced>(new CTracked(log, "owned2")));
    state->SetMusicChannel(Engine::CRefPtr<Engine::CReferenced>(new CTracked(log, "music")));
    state->GetTimeline().emplace_back(new CTracked(log, "entry1"));
    state->GetTimeline().emplace_back(new CTracked(log, "entry2"));
    // Drops the only reference, so the whole teardown happens on this line, while the log is still
    // alive to be read.
    state = nullptr;
    // The object held first goes last, so the order is not simply that of the calls above. Within
    // the timeline and the owned list, entries go front to back.
    EXPECT_EQ(log, (std::vector<std::string>{"music", "entry1", "entry2", "owned1", "owned2", "held"}));
}

TEST(GameState, MusicTakenOverSurvivesTheState) {
    std::vector<std::string> log;
    Engine::CRefPtr<CTestState> state(new CTestState(nullptr));
    state->SetMusicChannel(Engine::CRefPtr<Engine::CReferenced>(new CTracked(log, "music")));
    // This second reference has to be taken before ReleaseMusic. Otherwise the release would
    // destroy the channel and the log would not be empty further down.
    Engine::CRefPtr<Engine::CReferenced> kept = state->GetMusicChannel();
    state->ReleaseMusic();
    EXPECT_EQ(state->GetMusicChannel().Get(), nullptr);
    state = nullptr;
    EXPECT_TRUE(log.empty());
    kept = nullptr;
    EXPECT_EQ(log, std::vector<std::string>{"music"});
}

TEST(GameState, OwnerRefIsNullWithoutHeldObjectAndSharesItOtherwise) {
    std::vector<std::string> log;
    Engine::CRefPtr<CTestState> state(new CTestState(nullptr));
    EXPECT_EQ(state->GetOwnerRef().Get(), nullptr);
    auto* pHeld = new CTracked(log, "held");
    state->SetHeld(pHeld);
    Engine::CRefPtr<Engine::CReferenced> ref = state->GetOwnerRef();
    EXPECT_EQ(ref.Get(), pHeld);
    // One count belongs to the state and one to ref. The raw pointer adds none, and neither does
    // the allocation itself.
    EXPECT_EQ(pHeld->GetRefCount(), 2);
}

TEST(GameState, ClassNodeHasCountedBase) {
    CTestState state(nullptr);
    EXPECT_EQ(state.GetType(), Engine::CGameState::GetStaticTypeNode());
    EXPECT_EQ(Engine::CGameState::GetStaticTypeNode()->m_pPrimaryBase, Engine::CReferenced::GetStaticType());
}

TEST(GameState, HeldButtonIsPressedAndReleasedInOnePollEach) {
    CBareApp app;
    Engine::CRefPtr<CTestState> state(new CTestState(&app));
    Engine::CMouseState& mouse = app.GetInput()->GetMouse();
    // Button 0 down over three polls, then up over two.
    const bool downs[] = {false, true, true, true, false, false};
    std::vector<int> pressed, released;
    for (int poll = 1; poll < 6; ++poll) {
        // Both button tables are written by hand in place of a real poll. Poll 1 goes from up to
        // down and is the press, polls 2 and 3 are down in both tables and report nothing, and
        // poll 4 goes from down to up and is the release.
        mouse.m_prevButtons[0] = downs[poll - 1];
        mouse.m_buttons[0] = downs[poll];
        if (state->IsMouseButtonPressed(0))
            pressed.push_back(poll);
        if (state->IsMouseButtonReleased(0))
            released.push_back(poll);
        EXPECT_FALSE(state->IsMouseButtonPressed(1));
    }
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_EQ(released, std::vector<int>{4});
    // Button numbers outside the table, above or below, answer false.
    EXPECT_FALSE(state->IsMouseButtonPressed(3));
    EXPECT_FALSE(state->IsMouseButtonReleased(-1));
}

}  // namespace
