/*
 * Checks which monitors get shielded and which input a shielding window passes on. The first test
 * works on plain rectangles and needs no SDL state. The second brings up SDL video, creates a real
 * shielding window and pushes motion events to see which reach the hook. Hook and event queue are
 * process-wide, so that test undoes its setup in order at the end.
 */
#include "engine/platform/SdlShieldingWindows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(ShieldedDisplays, EveryMonitorButTheOneHoldingTheOrigin) {
    using Platform::SDisplayRect;
    const std::vector<SDisplayRect> single = {{0, 0, 1920, 1080}};
    EXPECT_TRUE(Platform::GetShieldedDisplays(single).empty());

    // The primary monitor need not come first, and one left of it has negative coordinates.
    const std::vector<SDisplayRect> three = {{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}, {1920, -200, 800, 600}};
    // The result keeps the order of the input, which the index checks below rely on.
    const std::vector<SDisplayRect> shielded = Platform::GetShieldedDisplays(three);
    ASSERT_EQ(shielded.size(), 2u);
    EXPECT_EQ(shielded[0].x, -1280);
    EXPECT_EQ(shielded[1].x, 1920);

    // The right and bottom edges belong to the next monitor.
    const std::vector<SDisplayRect> edge = {{-100, -100, 100, 100}, {0, 0, 100, 100}};
    // The first rectangle covers x from -100 to -1, since -100 + 100 = 0 is already outside, so
    // the origin lies in the second one only.
    ASSERT_EQ(Platform::GetShieldedDisplays(edge).size(), 1u);
    EXPECT_EQ(Platform::GetShieldedDisplays(edge)[0].x, -100);
}

SDL_Event MotionEvent(Uint32 windowId, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

TEST(ShieldingWindow, OnlyItsOwnInputReachesTheHookWhileItExists) {
    // Must come before video starts, as SDL picks its driver then. The last argument 0 keeps a
    // driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(Platform::GetDisplayRects().size(), 1u) << "the dummy driver has one display";

    void* pWindow = Platform::CreateShieldingWindow({0, 0, 64, 48});
    ASSERT_NE(pWindow, nullptr);
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(pWindow));

    std::vector<std::pair<void*, Platform::SWindowMessage>> seen;
    Platform::SetShieldingHook(
        [&](void* pFrom, const Platform::SWindowMessage& message) { seen.emplace_back(pFrom, message); });
    SDL_Event own = MotionEvent(id, 5, 7);
    SDL_Event other = MotionEvent(id + 1000, 1, 1);
    // Nothing polls for events between the pushes and the check, so the hook has to run inside
    // SDL_PushEvent itself.
    SDL_PushEvent(&own);
    SDL_PushEvent(&other);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, pWindow);
    EXPECT_EQ(seen[0].second.msg, Platform::WM_MOUSEMOVE);
    EXPECT_EQ(Platform::LowWord(seen[0].second.lParam), 5);
    EXPECT_EQ(Platform::HighWord(seen[0].second.lParam), 7);

    Platform::DestroyShieldingWindow(pWindow);
    SDL_PushEvent(&own);
    EXPECT_EQ(seen.size(), 1u) << "a destroyed window's id may be reused by the next window";

    // The hook holds a reference to the local vector seen, so it must be gone before the test
    // returns.
    Platform::SetShieldingHook(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
