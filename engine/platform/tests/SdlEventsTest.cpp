// SDL events as the window messages the engine's window procedures take.

#include "engine/platform/SdlEvents.h"
#include "engine/platform/Subsystems.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

// The virtual key field keysym.sym stays zero, so the codes the tests expect (13 for Enter, 'A'
// for A) can only come from the scancode and the modifiers.
SDL_Event Key(bool bDown, SDL_Scancode scancode, Uint16 mod, bool bRepeat = false) {
    SDL_Event event{};
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = bRepeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

// "msg wParam" per message, with " alt" when lParam has bit 29.
std::vector<std::string> Translate(const SDL_Event& event) {
    std::vector<SWindowMessage> out;
    TranslateEvent(&event, out);
    std::vector<std::string> text;
    for (const SWindowMessage& m : out) {
        std::string line = std::to_string(m.msg) + " " + std::to_string(m.wParam);
        if (m.lParam & KEY_ALT_DOWN)
            line += " alt";
        text.push_back(line);
    }
    return text;
}

std::string M(uint32_t msg, uint64_t wParam, bool bAlt = false) {
    return std::to_string(msg) + " " + std::to_string(wParam) + (bAlt ? " alt" : "");
}

}  // namespace

// Each case fixes the exact list of messages, in order, for one key event. The modifier state
// alone tells system keys from plain ones: "Alt up" carries KMOD_NONE, so it arrives as WM_KEYUP
// without the alt bit although the key is Alt itself. An auto-repeated Enter under Alt becomes a
// plain WM_KEYDOWN with the alt bit and no character message, and Alt+A gives no WM_SYSCHAR.
// Ctrl+C yields the control character 3, the letter's place in the alphabet.
TEST(SdlEvents, AltEnterAndSystemKeys) {
    using V = std::vector<std::string>;
    struct {
        const char* what;
        SDL_Event event;
        V expected;
    } cases[] = {
        {"Alt down", Key(true, SDL_SCANCODE_LALT, KMOD_LALT), V{M(WM_SYSKEYDOWN, 18, true)}},
        {"Alt+Enter", Key(true, SDL_SCANCODE_RETURN, KMOD_LALT),
         V{M(WM_SYSKEYDOWN, 13, true), M(WM_SYSCHAR, 13, true)}},
        {"Enter repeated under Alt", Key(true, SDL_SCANCODE_RETURN, KMOD_LALT, true), V{M(WM_KEYDOWN, 13, true)}},
        {"Enter up under Alt", Key(false, SDL_SCANCODE_RETURN, KMOD_LALT), V{M(WM_SYSKEYUP, 13, true)}},
        {"Alt+A", Key(true, SDL_SCANCODE_A, KMOD_RALT), V{M(WM_SYSKEYDOWN, 'A', true)}},
        {"Alt up", Key(false, SDL_SCANCODE_LALT, KMOD_NONE), V{M(WM_KEYUP, 18)}},
        {"Enter", Key(true, SDL_SCANCODE_RETURN, KMOD_NONE), V{M(WM_KEYDOWN, 13), M(WM_CHAR, 13)}},
        {"Ctrl+C", Key(true, SDL_SCANCODE_C, KMOD_LCTRL), V{M(WM_KEYDOWN, 'C'), M(WM_CHAR, 3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translate(c.event), c.expected) << c.what;
}

TEST(SdlEvents, WindowAndPointerEvents) {
    using V = std::vector<std::string>;
    // Both activation messages are checked in order, the application's before the window's, with
    // wParam 1 for gained and 0 for lost.
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_FOCUS_GAINED)), (V{M(WM_ACTIVATEAPP, 1), M(WM_ACTIVATE, 1)}));
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_FOCUS_LOST)), (V{M(WM_ACTIVATEAPP, 0), M(WM_ACTIVATE, 0)}));
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_LEAVE)), (V{M(WM_MOUSELEAVE, 0)}));
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_EXPOSED)), (V{M(WM_PAINT, 0)}));
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_CLOSE)), (V{M(WM_CLOSE, 0)}));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    std::vector<SWindowMessage> out;
    TranslateEvent(&wheel, out);
    // Stops here on a wrong count, because out[0] is read next.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].msg, WM_MOUSEWHEEL);
    // One wheel step counts 120, so y = -2 gives -240 in the high word of wParam. HighWord has to
    // keep the sign: the same 16 bits read as unsigned would be 65296.
    EXPECT_EQ(HighWord(static_cast<int64_t>(out[0].wParam)), -240);
}

TEST(SdlEvents, QueuedEventsArriveAsMessages) {
    ASSERT_TRUE(AcquireEvents());
    // Messages left from before would end up in the exact comparison below.
    FlushWindowMessages();
    SDL_Event event = Key(true, SDL_SCANCODE_RETURN, KMOD_LALT);
    SDL_PushEvent(&event);
    SWindowMessage message;
    std::vector<uint32_t> messages;
    // The loop relies on a successful peek taking its message off the queue; otherwise it would
    // not end.
    while (PeekWindowMessage(message, false))
        messages.push_back(message.msg);
    // EXPECT rather than ASSERT, so a mismatch still reaches ReleaseEvents, which pairs with
    // AcquireEvents above.
    EXPECT_EQ(messages, (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCHAR}));
    ReleaseEvents();
}
