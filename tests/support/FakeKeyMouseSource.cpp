/*
 * Hands the scripted input state to whoever polls it. Keys and buttons hold until changed, while
 * motion, wheel and touches are used up by the reading that delivers them.
 */
#include "tests/support/FakeKeyMouseSource.h"

namespace TestSupport {

bool CFakeKeyMouseSource::Open() {
    if (m_failOpen)
        return false;
    m_open = true;
    return true;
}

bool CFakeKeyMouseSource::ReadKeys(uint8_t keys[256]) {
    // A failed reading leaves the caller's array untouched.
    if (!m_open || m_failReads)
        return false;
    for (int i = 0; i < 256; ++i)
        keys[i] = m_keys[i];
    return true;
}

bool CFakeKeyMouseSource::ReadMouse(Platform::SMouseReading& reading) {
    if (!m_open || m_failReads)
        return false;
    reading = m_pending;
    // Motion and wheel are counted from one reading to the next; buttons stay held.
    m_pending.dx = m_pending.dy = m_pending.wheel = 0;
    return true;
}

void CFakeKeyMouseSource::ReadTouches(std::vector<Platform::STouchReading>& touches) {
    // Appended after what the caller already holds; this works without Open too.
    touches.insert(touches.end(), m_touches.begin(), m_touches.end());
    m_touches.clear();
}

void CFakeKeyMouseSource::SetGrab(void* window, bool grab) {
    m_grabbed = grab;
    m_grabWindow = window;
}

}  // namespace TestSupport
