/*
 * Puts black, always-on-top SDL windows over given display rectangles and passes their key,
 * mouse-motion and mouse-button events to one hook. Creating a shielding window records its SDL id
 * in a state shared by the whole process, and destroying it removes the id. While a hook is set,
 * an SDL event watch compares an event's window id with that list, translates matching events and
 * calls the hook. One mutex guards the list and the hook.
 */
#include "engine/platform/SdlShieldingWindows.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

// The lock covers the other three fields, because an event watch runs on whichever thread queues
// the event.
struct SShieldingState {
    std::mutex lock;
    std::vector<Uint32> windowIds;
    ShieldingHook hook;
    bool bWatching = false;
};

SShieldingState& State() {
    // Built on first use, so it needs no start-up order among globals.
    static SShieldingState state;
    return state;
}

Uint32 EventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    // 0 stands for "no window of interest"; SDL gives no window that id.
    default: return 0;
    }
}

// Runs as events are queued, so a shielding window's input is seen even though the main pump does not know it.
int SDLCALL WatchEvents(void* /*pUser*/, SDL_Event* pEvent) {
    const Uint32 id = EventWindowId(*pEvent);
    if (id == 0)
        return 1;
    // The hook is copied under the lock and called after the lock is released. The mutex is not
    // recursive, so a hook that calls SetShieldingHook or DestroyShieldingWindow would otherwise
    // deadlock.
    ShieldingHook hook;
    {
        SShieldingState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!state.hook || std::find(state.windowIds.begin(), state.windowIds.end(), id) == state.windowIds.end())
            return 1;
        hook = state.hook;
    }
    SDL_Window* pWindow = SDL_GetWindowFromID(id);
    std::vector<SWindowMessage> messages;
    TranslateEvent(pEvent, messages);
    for (const SWindowMessage& message : messages)
        hook(pWindow, message);
    // SDL ignores what an event watch returns, so the event still goes on to the queue.
    return 1;
}

// The right and bottom edges are exclusive: a 1920 wide display at x = 0 holds 0 to 1919, and x =
// 1920 belongs to its right neighbour.
bool Contains(const SDisplayRect& rect, int x, int y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

}  // namespace

std::vector<SDisplayRect> GetDisplayRects() {
    std::vector<SDisplayRect> rects;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return rects;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds;
        // A display whose bounds cannot be read is left out, so an index in the result need not be
        // SDL's display index.
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            rects.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return rects;
}

std::vector<SDisplayRect> GetShieldedDisplays(const std::vector<SDisplayRect>& displays) {
    std::vector<SDisplayRect> shielded;
    // With displays at (0, 0) and (1920, 0), both 1920x1080, only the second is returned.
    for (const SDisplayRect& rect : displays)
        if (!Contains(rect, 0, 0))
            shielded.push_back(rect);
    return shielded;
}

void* CreateShieldingWindow(const SDisplayRect& rect) {
    SDL_Window* pWindow = SDL_CreateWindow("Shielding Window", rect.x, rect.y, rect.width, rect.height,
                                           SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                                               SDL_WINDOW_SHOWN);
    if (!pWindow)
        return nullptr;
    // Painting is optional: without a surface the window is still registered and returned.
    if (SDL_Surface* pSurface = SDL_GetWindowSurface(pWindow)) {
        SDL_FillRect(pSurface, nullptr, SDL_MapRGB(pSurface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(pWindow);
    }
    SDL_ShowCursor(SDL_DISABLE);
    SShieldingState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.windowIds.push_back(SDL_GetWindowID(pWindow));
    return pWindow;
}

void DestroyShieldingWindow(void* pWindow) {
    if (!pWindow)
        return;
    SDL_Window* pSdlWindow = static_cast<SDL_Window*>(pWindow);
    {
        SShieldingState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // The id has to be read before the window is destroyed, since the pointer means nothing to
        // SDL afterwards.
        const Uint32 id = SDL_GetWindowID(pSdlWindow);
        state.windowIds.erase(std::remove(state.windowIds.begin(), state.windowIds.end(), id), state.windowIds.end());
    }
    SDL_DestroyWindow(pSdlWindow);
}

void SetShieldingHook(ShieldingHook hook) {
    SShieldingState& state = State();
    bool bAdd = false;
    bool bRemove = false;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.hook = std::move(hook);
        // The watch is added or removed only when the hook changes between empty and set;
        // replacing one hook with another leaves the registered watch in place.
        bAdd = state.hook && !state.bWatching;
        bRemove = !state.hook && state.bWatching;
        state.bWatching = static_cast<bool>(state.hook);
    }
    // Called outside the lock: SDL holds its own lock while watches run, and WatchEvents then
    // takes ours, so taking them here in the opposite order could deadlock.
    if (bAdd)
        SDL_AddEventWatch(WatchEvents, nullptr);
    if (bRemove)
        SDL_DelEventWatch(WatchEvents, nullptr);
}

void RaiseWindowToFront(void* pWindow) {
    if (pWindow)
        SDL_RaiseWindow(static_cast<SDL_Window*>(pWindow));
}

}  // namespace Platform
