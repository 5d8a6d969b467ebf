/*
 * Serves polled keyboard, mouse and touch input from SDL. Held keys, held buttons and pointer
 * motion are read from SDL's current state, while wheel turns and finger events arrive only as
 * events, so an event watch gathers them until the next read takes them. Open installs the watch
 * and has to succeed before key and mouse reads deliver anything; Close removes it. A mutex guards
 * the gathered wheel and touches, because SDL may run a watch on whichever thread adds the event.
 * Nothing here pumps SDL's events, so the state moves on only when other code does.
 */
#include "engine/platform/KeyMouseSource.h"

#include <SDL.h>

#include <mutex>

namespace Platform {

namespace {

// One SDL key and the number the engine knows it by. Two SDL keys may share a number, as BACKSLASH
// and NONUSHASH share 43, but an SDL key listed twice would keep only its last number. Many
// right-hand and navigation keys are a twin key plus 128: RCTRL is LCTRL's 29 + 128 = 157.
struct SScanPair {
    SDL_Scancode sdl;
    int scanCode;
};

// clang-format off
constexpr SScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},          {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},          {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},         {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},         {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},         {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},            {SDL_SCANCODE_H, 35},         {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_NONUSHASH, 43}, {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},            {SDL_SCANCODE_C, 46},         {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},            {SDL_SCANCODE_N, 49},         {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},        {SDL_SCANCODE_PERIOD, 52},    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},       {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},        {SDL_SCANCODE_CAPSLOCK, 58},  {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},           {SDL_SCANCODE_F3, 61},        {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},           {SDL_SCANCODE_F6, 64},        {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},           {SDL_SCANCODE_F9, 67},        {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},         {SDL_SCANCODE_KP_9, 73},      {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},         {SDL_SCANCODE_KP_5, 76},      {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},      {SDL_SCANCODE_KP_1, 79},      {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},         {SDL_SCANCODE_KP_0, 82},      {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},         {SDL_SCANCODE_F14, 101},      {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},   {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_COMMA, 179},    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},        {SDL_SCANCODE_PAUSE, 197},    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},          {SDL_SCANCODE_PAGEUP, 201},   {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},       {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},    {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},        {SDL_SCANCODE_RGUI, 220},     {SDL_SCANCODE_APPLICATION, 221},
};
// clang-format on

struct SScanTable {
    int fromSdl[SDL_NUM_SCANCODES];
    SScanTable()
    {
        // The fill comes first because a 0 would pass ReadKeys' range test, and unlisted keys
        // would then show up as code 0.
        for (int& code : fromSdl)
            code = -1;
        for (const SScanPair& pair : kScanPairs)
            fromSdl[pair.sdl] = pair.scanCode;
    }
};

// Built on the first call and shared from then on; the initialisation of a local static is
// thread-safe.
const SScanTable& ScanTable()
{
    static const SScanTable table;
    return table;
}

// Touches wait here until the touch device reads them; without one they would pile up for ever, so only the most
// recent are kept.
constexpr size_t kMaxPendingTouches = 1024;

// Wheel notches are scaled to the 120 units a notch that the polled mouse has always reported.
constexpr int32_t kWheelUnitsPerNotch = 120;

class CSdlKeyMouseSource final : public IKeyMouseSource {
public:
    // SDL holds this object's address while the watch is installed, so the watch must go before
    // the object does.
    ~CSdlKeyMouseSource() override { Close(); }

    bool Open() override
    {
        if (m_open)
            return true;
        // The events subsystem must already be running; it is not started here, and a caller can
        // try again later.
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
            return false;
        // SDL finds the watch again by function and pointer together, so Close has to pass the
        // same pair.
        SDL_AddEventWatch(&CSdlKeyMouseSource::Watch, this);
        int ignoredX = 0, ignoredY = 0;
        SDL_GetRelativeMouseState(&ignoredX, &ignoredY);  // motion counts from now on
        m_open = true;
        return true;
    }

    void Close() override
    {
        if (!m_open)
            return;
        SDL_DelEventWatch(&CSdlKeyMouseSource::Watch, this);
        // Removing the watch does not undo a grab, so the window must still exist here or have
        // been released through SetGrab.
        if (m_grabbedWindow)
            SDL_SetWindowGrab(m_grabbedWindow, SDL_FALSE);
        m_grabbedWindow = nullptr;
        m_open = false;
    }

    bool ReadKeys(uint8_t keys[256]) override
    {
        // Clearing before the checks leaves every key up when the read fails.
        for (int i = 0; i < 256; ++i)
            keys[i] = 0;
        if (!m_open)
            return false;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        if (!state)
            return false;
        // Both bounds keep the index inside SDL's array and the scan table. A held A key, for
        // example, becomes 30 and sets keys[30].
        for (int sdl = 0; sdl < count && sdl < SDL_NUM_SCANCODES; ++sdl) {
            if (!state[sdl])
                continue;
            const int code = ScanCodeFromSdl(sdl);
            if (code >= 0 && code < 256)
                keys[code] = 1;
        }
        return true;
    }

    bool ReadMouse(SMouseReading& reading) override
    {
        reading = SMouseReading();
        if (!m_open)
            return false;
        int dx = 0, dy = 0;
        // The call also resets SDL's motion counter, which the whole process shares, so another
        // caller would take motion away from this reader.
        const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
        reading.dx = dx;
        reading.dy = dy;
        reading.buttons[0] = (buttons & SDL_BUTTON_LMASK) ? 1 : 0;
        reading.buttons[1] = (buttons & SDL_BUTTON_RMASK) ? 1 : 0;
        reading.buttons[2] = (buttons & SDL_BUTTON_MMASK) ? 1 : 0;
        // The wheel is taken and zeroed under one lock, so a notch arriving at the same moment
        // counts in this reading or the next, never in both or neither.
        std::lock_guard<std::mutex> lock(m_mutex);
        reading.wheel = m_wheel;
        m_wheel = 0;
        return true;
    }

    void ReadTouches(std::vector<STouchReading>& touches) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copying and clearing under one lock hands each touch over once; what the caller already
        // had in the list stays in front.
        touches.insert(touches.end(), m_touches.begin(), m_touches.end());
        m_touches.clear();
    }

    void SetGrab(void* window, bool grab) override
    {
        SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
        if (!sdlWindow)
            return;
        SDL_SetWindowGrab(sdlWindow, grab ? SDL_TRUE : SDL_FALSE);
        m_grabbedWindow = grab ? sdlWindow : nullptr;
    }

private:
    // Runs for every event as it is queued, so wheel turns and touches between two polls are all seen even though
    // the window layer drains the queue.
    static int SDLCALL Watch(void* userData, SDL_Event* event)
    {
        CSdlKeyMouseSource* self = static_cast<CSdlKeyMouseSource*>(userData);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        switch (event->type) {
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports the opposite sign, so it is turned back: y = -2 when flipped
            // gives 2 notches and adds 240. Notches add up until ReadMouse takes them.
            int32_t notches = event->wheel.y;
            if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            self->m_wheel += notches * kWheelUnitsPerNotch;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            STouchReading touch;
            touch.id = static_cast<int64_t>(event->tfinger.fingerId);
            touch.action = event->type == SDL_FINGERDOWN ? ETouchAction::Down
                           : event->type == SDL_FINGERUP ? ETouchAction::Up
                                                         : ETouchAction::Move;
            touch.x = event->tfinger.x;
            touch.y = event->tfinger.y;
            touch.dx = event->tfinger.dx;
            touch.dy = event->tfinger.dy;
            touch.pressure = event->tfinger.pressure;
            // When the list is full the oldest change goes, so after a long gap the first entry
            // for a finger may be a Move or Up without its Down.
            if (self->m_touches.size() >= kMaxPendingTouches)
                self->m_touches.erase(self->m_touches.begin());
            self->m_touches.push_back(touch);
            break;
        }
        default: break;
        }
        // SDL ignores what a watch returns, so the event stays in the queue for the window layer.
        return 0;
    }

    bool m_open = false;
    SDL_Window* m_grabbedWindow = nullptr;
    std::mutex m_mutex;
    int32_t m_wheel = 0;
    std::vector<STouchReading> m_touches;
};

}  // namespace

int ScanCodeFromSdl(int sdlScancode)
{
    // Values outside the table answer -1, just as unmapped keys do.
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return -1;
    return ScanTable().fromSdl[sdlScancode];
}

std::unique_ptr<IKeyMouseSource> CreateSdlKeyMouseSource() { return std::make_unique<CSdlKeyMouseSource>(); }

}  // namespace Platform
