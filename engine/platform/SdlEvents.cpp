/*
 * Turns SDL events into window-message records and hands them out one at a time. PeekWindowMessage
 * serves a shared queue first and polls SDL only when that is empty, passing each event through
 * TranslateEvent, which may yield none, one or several messages. PostWindowMessage adds to the
 * same queue, so a posted message comes out before SDL events that have not been polled yet. The
 * queue has no lock, so these calls belong on one thread, the one that pumps SDL's events.
 */
#include "engine/platform/SdlEvents.h"

#include <SDL.h>

#include <deque>

namespace Platform {

namespace {

std::deque<SWindowMessage>& Queue() {
    static std::deque<SWindowMessage> queue;
    return queue;
}

// Makes the character message for keys that SDL reports as presses and not as text. Key repeats
// pass through as well, so a held Backspace keeps sending 8, except under Alt.
void PushKeyChar(const SDL_KeyboardEvent& key, std::vector<SWindowMessage>& out) {
    const SDL_Keymod mods = static_cast<SDL_Keymod>(key.keysym.mod);
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const bool alt = (mods & KMOD_ALT) != 0;
    int character = 0;
    switch (key.keysym.scancode) {
    case SDL_SCANCODE_BACKSPACE: character = 8; break;
    case SDL_SCANCODE_TAB: character = 9; break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: character = 13; break;
    case SDL_SCANCODE_ESCAPE: character = 27; break;
    // The Ctrl characters are the letter's place in the alphabet, C = 3, V = 22, X = 24; without
    // Ctrl the letter arrives through SDL_TEXTINPUT instead.
    case SDL_SCANCODE_C: character = ctrl ? 3 : 0; break;
    case SDL_SCANCODE_V: character = ctrl ? 22 : 0; break;
    case SDL_SCANCODE_X: character = ctrl ? 24 : 0; break;
    default: break;
    }
    if (character == 0)
        return;
    if (alt) {
        // Alt+Enter is the system's fullscreen toggle, once per press (the repeats are plain key-downs); other Alt
        // characters are menu keys the game ignores.
        if (character == 13 && !key.repeat)
            out.push_back({WM_SYSCHAR, 13, 1 | KEY_ALT_DOWN});
        return;
    }
    out.push_back({WM_CHAR, static_cast<uint64_t>(character), 1});
}

// Decodes UTF-8 and emits UTF-16 units. The lead byte gives the top bits and the number of
// continuation bytes, each of which adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
// 0xE9.
void PushText(const char* text, std::vector<SWindowMessage>& out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t code = 0;
        int extra = 0;
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            code = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            code = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            code = *p & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an impossible lead is skipped alone, so decoding picks
            // up at the next byte.
            ++p;
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i) {
            // The closing zero fails this test too, so a sequence cut short at the end never reads
            // past the string.
            if ((*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        // p still stands on the byte that broke the sequence, and the next round reads it as a new
        // lead, so a good character after a broken one is kept.
        if (!valid)
            continue;
        // Control characters come from the key presses instead.
        if (code < 0x20 || code == 0x7F)
            continue;
        if (code >= 0x10000) {
            // Codes above 16 bits need a surrogate pair, high unit first: 0x1F600 leaves 0xF600,
            // giving 0xD83D and 0xDE00.
            code -= 0x10000;
            out.push_back({WM_CHAR, 0xD800u + (code >> 10), 1});
            out.push_back({WM_CHAR, 0xDC00u + (code & 0x3FF), 1});
        } else {
            out.push_back({WM_CHAR, code, 1});
        }
    }
}

// SDL's button mask in the bit layout of a mouse message's wParam; left and middle held together
// give 0x11.
uint64_t ButtonFlags(uint32_t state) {
    uint64_t flags = 0;
    if (state & SDL_BUTTON_LMASK)
        flags |= 0x1;
    if (state & SDL_BUTTON_RMASK)
        flags |= 0x2;
    if (state & SDL_BUTTON_MMASK)
        flags |= 0x10;
    return flags;
}

}  // namespace

// Keys are chosen by position on the keyboard, not by the letter the layout prints on them. The
// range shortcuts rely on SDL numbering those keys in a row; 0 and keypad 0 follow 9 in SDL's
// order but precede 1 in virtual keys, so the switch handles them.
int SdlScancodeToVirtualKey(int scancode, bool& extended) {
    extended = false;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 112 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 97 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PRINTSCREEN: extended = true; return 44;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_INSERT: extended = true; return 45;
    case SDL_SCANCODE_HOME: extended = true; return 36;
    case SDL_SCANCODE_PAGEUP: extended = true; return 33;
    case SDL_SCANCODE_DELETE: extended = true; return 46;
    case SDL_SCANCODE_END: extended = true; return 35;
    case SDL_SCANCODE_PAGEDOWN: extended = true; return 34;
    case SDL_SCANCODE_RIGHT: extended = true; return 39;
    case SDL_SCANCODE_LEFT: extended = true; return 37;
    case SDL_SCANCODE_DOWN: extended = true; return 40;
    case SDL_SCANCODE_UP: extended = true; return 38;
    case SDL_SCANCODE_NUMLOCKCLEAR: extended = true; return 144;
    case SDL_SCANCODE_KP_DIVIDE: extended = true; return 111;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PLUS: return 107;
    // Shares 13 with the main Return; only the extended flag tells them apart.
    case SDL_SCANCODE_KP_ENTER: extended = true; return 13;
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_F13: return 124;
    case SDL_SCANCODE_F14: return 125;
    case SDL_SCANCODE_F15: return 126;
    case SDL_SCANCODE_LCTRL: return 17;
    case SDL_SCANCODE_RCTRL: extended = true; return 17;
    case SDL_SCANCODE_LSHIFT: return 16;
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LALT: return 18;
    case SDL_SCANCODE_RALT: extended = true; return 18;
    case SDL_SCANCODE_LGUI: extended = true; return 91;
    case SDL_SCANCODE_RGUI: extended = true; return 92;
    case SDL_SCANCODE_APPLICATION: extended = true; return 93;
    default: return 0;
    }
}

void TranslateEvent(const void* pSdlEvent, std::vector<SWindowMessage>& out) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(pSdlEvent);
    switch (event.type) {
    case SDL_QUIT:
        out.push_back({WM_CLOSE, 0, 0});
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // The application is told first, then the window, as the system orders the two.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back({WM_ACTIVATEAPP, 1, 0});
            out.push_back({WM_ACTIVATE, 1, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back({WM_ACTIVATEAPP, 0, 0});
            out.push_back({WM_ACTIVATE, 0, 0});
            break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back({WM_CLOSE, 0, 0}); break;
        case SDL_WINDOWEVENT_LEAVE: out.push_back({WM_MOUSELEAVE, 0, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED: out.push_back({WM_PAINT, 0, 0}); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Width in the low word, height in the high: 1280 by 720 packs to 0x02D00500.
            out.push_back({WM_SIZE, 0, MakeParam(event.window.data1, event.window.data2)});
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_KeyboardEvent& key = event.key;
        bool extended = false;
        const int vk = SdlScancodeToVirtualKey(key.keysym.scancode, extended);
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        const bool down = event.type == SDL_KEYDOWN;
        // The low bits are a repeat count, here 1. A repeating Right arrow adds the extended and
        // was-down bits and ends as 0x41000001.
        int64_t lParam = 1;
        if (extended)
            lParam |= KEY_EXTENDED;
        if (alt)
            lParam |= KEY_ALT_DOWN;
        if (key.repeat || !down)
            lParam |= KEY_WAS_DOWN;
        if (vk != 0) {
            // Keys pressed with Alt (and Alt itself) are system keys, as the window procedures expect; Alt's own
            // release is a plain key-up, and so are the repeats of Return held after Alt+Enter, so the window
            // procedure sees them and can swallow them.
            bool system = alt || vk == 18;
            if (!down && vk == 18)
                system = false;
            // Traced for Alt+Enter: the press gives WM_SYSKEYDOWN and then WM_SYSCHAR, and each
            // repeat gives only WM_KEYDOWN. Keypad Enter is extended, so its repeats under Alt
            // stay system keys.
            if (down && key.repeat && vk == 13 && !extended)
                system = false;
            const uint32_t msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
            out.push_back({msg, static_cast<uint64_t>(vk), lParam});
        }
        // The character goes in after the key-down, so a window procedure sees the key first.
        if (down)
            PushKeyChar(key, out);
        break;
    }
    case SDL_TEXTINPUT:
        PushText(event.text.text, out);
        break;
    case SDL_MOUSEMOTION:
        out.push_back({WM_MOUSEMOVE, ButtonFlags(event.motion.state), MakeParam(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        uint32_t msg = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;
        }
        if (msg != 0)
            out.push_back({msg, 0, MakeParam(event.button.x, event.button.y)});
        break;
    }
    case SDL_MOUSEWHEEL: {
        // One notch is 120. A notch towards the user gives -120, packed as 0xFF880000, and
        // HighWord turns it back into -120.
        int32_t delta = event.wheel.y * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        if (delta != 0)
            out.push_back({WM_MOUSEWHEEL, static_cast<uint64_t>(MakeParam(0, delta)), 0});
        break;
    }
    default:
        break;
    }
}

bool PeekWindowMessage(SWindowMessage& message, bool bWait) {
    std::deque<SWindowMessage>& queue = Queue();
    std::vector<SWindowMessage> translated;
    SDL_Event event;
    // Events without a translation leave the queue empty, so the loop goes on to the next one
    // instead of reporting that nothing came.
    while (queue.empty()) {
        int got = SDL_PollEvent(&event);
        // Waiting needs SDL's event system; without it an empty queue returns false at once, even
        // with bWait.
        if (!got && bWait && SDL_WasInit(SDL_INIT_EVENTS))
            got = SDL_WaitEvent(&event);
        if (!got)
            return false;
        translated.clear();
        TranslateEvent(&event, translated);
        queue.insert(queue.end(), translated.begin(), translated.end());
    }
    message = queue.front();
    queue.pop_front();
    return true;
}

void PostWindowMessage(const SWindowMessage& message) { Queue().push_back(message); }

void FlushWindowMessages() {
    Queue().clear();
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Pumping first brings in what the system still holds, so the flush removes that as well.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

}  // namespace Platform
