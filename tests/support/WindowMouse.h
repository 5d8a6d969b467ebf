#pragma once
// The mouse as the window hands it to the input record: a move message for the pointer, a button message when a
// button changes, then the poll the main loop makes once a frame. The input needs the window's message mouse
// (CInput::CREATE_MOUSE | CInput::MESSAGE_MOUSE); Open makes it.
//
//   TestSupport::CWindowMouse mouse(*app.GetInput());
//   mouse.Open();
//   mouse.Poll(120, 80, true);         // pressed: down now, up in the poll before
//   game.Update(...);
//   mouse.Poll(120, 80, false);        // released

#include "engine/app/Input.h"

#include <cstdint>

namespace TestSupport {

class CWindowMouse {
public:
    explicit CWindowMouse(Engine::CInput& input) : m_input(input) {}

    // The window's message mouse over the 1024 x 768 screen.
    void Open() { m_input.CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::MESSAGE_MOUSE, 1024, 768); }

    // The pointer moves to (x, y) and the left (and the right) button goes down or up where the last poll saw it
    // otherwise; then one poll.
    void Poll(int32_t x, int32_t y, bool bLeft, bool bRight = false)
    {
        m_input.OnMouseMove(x, y);
        SetButton(0, bLeft);
        SetButton(1, bRight);
        m_input.Poll();
    }
    // One poll with the pointer where it is and the buttons as they are.
    void Poll()
    {
        const Engine::CMouseState& mouse = m_input.GetMouse();
        Poll(mouse.m_x, mouse.m_y, mouse.m_buttons[0] != 0, mouse.m_buttons[1] != 0);
    }
    // The left button down now (bDown) and in the poll before (bBefore), the pointer at (x, y): when the last poll
    // left the button otherwise than bBefore, a poll with it so first, the pointer resting.
    void Reach(int32_t x, int32_t y, bool bDown, bool bBefore)
    {
        const Engine::CMouseState& mouse = m_input.GetMouse();
        if ((mouse.m_buttons[0] != 0) != bBefore)
            Poll(mouse.m_x, mouse.m_y, bBefore, mouse.m_buttons[1] != 0);
        Poll(x, y, bDown, mouse.m_buttons[1] != 0);
    }
    // As Reach, the pointer come to (x, y) from (fromX, fromY): a poll there first unless the last one left the
    // pointer there with the button as it was before.
    void ReachFrom(int32_t fromX, int32_t fromY, int32_t x, int32_t y, bool bDown, bool bBefore)
    {
        const Engine::CMouseState& mouse = m_input.GetMouse();
        if ((mouse.m_buttons[0] != 0) != bBefore || mouse.m_x != fromX || mouse.m_y != fromY)
            Poll(fromX, fromY, bBefore, mouse.m_buttons[1] != 0);
        Poll(x, y, bDown, mouse.m_buttons[1] != 0);
    }

private:
    void SetButton(int32_t nButton, bool bDown)
    {
        if ((m_input.GetMouse().m_buttons[nButton] != 0) == bDown)
            return;
        if (bDown)
            m_input.OnMouseDown(nButton);
        else
            m_input.OnMouseUp(nButton);
    }

    Engine::CInput& m_input;
};

}  // namespace TestSupport
