/*
 * Keeps keyboard, mouse and touch state that a test scripts with the setters and the input code
 * collects through the IKeyMouseSource methods. Key and mouse readings succeed only between Open
 * and Close and while no failure is set; scripting works at any time, so input can be prepared
 * before Open.
 */
#pragma once
// A keyboard and mouse that tests press and move by hand.

#include "engine/platform/KeyMouseSource.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TestSupport {

class CFakeKeyMouseSource : public Platform::IKeyMouseSource {
public:
    bool Open() override;
    void Close() override { m_open = false; }
    bool ReadKeys(uint8_t keys[256]) override;
    bool ReadMouse(Platform::SMouseReading& reading) override;
    void ReadTouches(std::vector<Platform::STouchReading>& touches) override;
    void SetGrab(void* window, bool grab) override;

    // Scripting.
    void SetKey(int scanCode, bool down) { m_keys[static_cast<uint8_t>(scanCode)] = down ? 1 : 0; }
    // Adds up until the next successful ReadMouse: Move(3, 0) and Move(2, 1) are read as one
    // motion of 5, 1.
    void Move(int32_t dx, int32_t dy) {
        m_pending.dx += dx;
        m_pending.dy += dy;
    }
    void Wheel(int32_t delta) { m_pending.wheel += delta; }
    // The button is used as an index without a check.
    void SetButton(int button, bool down) { m_pending.buttons[button] = down ? 1 : 0; }
    void Touch(const Platform::STouchReading& touch) { m_touches.push_back(touch); }
    // Makes Open or the readings fail from now on.
    void SetFailOpen(bool fail) { m_failOpen = fail; }
    void SetFailReads(bool fail) { m_failReads = fail; }

    bool IsOpen() const { return m_open; }
    bool IsGrabbed() const { return m_grabbed; }
    void* GrabWindow() const { return m_grabWindow; }

private:
    // Indexed by the scan code cut to eight bits, so 256 lands on key 0.
    std::array<uint8_t, 256> m_keys{};
    Platform::SMouseReading m_pending;
    std::vector<Platform::STouchReading> m_touches;
    bool m_open = false;
    bool m_failOpen = false;
    bool m_failReads = false;
    bool m_grabbed = false;
    void* m_grabWindow = nullptr;
};

}  // namespace TestSupport
