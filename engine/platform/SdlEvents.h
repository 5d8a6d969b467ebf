#pragma once
// The system's window events as the message records the engine's window procedures take: {msg, wParam, lParam}
// with the classic window-message numbers. Keys carry virtual-key codes; typed text arrives as one character
// message per UTF-16 unit, and the control characters 3, 22, 24 (Ctrl+C, V, X), 8, 9, 13 and 27 are made from the
// key presses that stand for them.

#include <cstdint>
#include <vector>

namespace Platform {

enum EWindowMessage : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_POWERBROADCAST = 0x0218,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_MOUSELEAVE = 0x02A3,
};

// System commands of WM_SYSCOMMAND (wParam & 0xFFF0).
enum ESystemCommand : uint32_t {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MAXIMIZE = 0xF030,
    SC_KEYMENU = 0xF100,
    SC_MONITORPOWER = 0xF170,
};

// Bits of a key message's lParam.
enum : int64_t {
    KEY_EXTENDED = 1 << 24,
    KEY_ALT_DOWN = 1 << 29,
    KEY_WAS_DOWN = 1 << 30,
};

struct SWindowMessage {
    uint32_t msg = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The signed low and high 16-bit words of a parameter (pointer positions, wheel delta).
inline int32_t LowWord(int64_t value) { return static_cast<int16_t>(value & 0xFFFF); }
inline int32_t HighWord(int64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
inline int64_t MakeParam(int32_t low, int32_t high) {
    return static_cast<int64_t>(static_cast<uint32_t>((static_cast<uint32_t>(high) << 16) | (low & 0xFFFF)));
}

// The virtual key of an SDL scan code, 0 for a key without one; extended tells the right-hand and navigation keys
// that share a code with another key.
int SdlScancodeToVirtualKey(int scancode, bool& extended);

// Appends the messages one SDL event stands for (the event is an SDL_Event, passed opaquely).
void TranslateEvent(const void* pSdlEvent, std::vector<SWindowMessage>& out);

// Takes the next message, translating waiting SDL events as needed. With bWait, waits for one; false when none.
bool PeekWindowMessage(SWindowMessage& message, bool bWait);
// Queues a message behind those waiting.
void PostWindowMessage(const SWindowMessage& message);
// Drops every queued message and waiting event.
void FlushWindowMessages();

}  // namespace Platform
