/*
 * Turns window messages into calls on the application and keeps the system cursor in step with
 * them. HandleWindowMessage is the centre: it translates keys, buttons and positions, and keeps
 * the state that must last between messages, such as swallowed keys, whether the pointer is
 * outside, and which sounds a window move has paused. UpdateCursor decides from the pointer
 * position, the application's wish and the cursor mode what to show, and ShowCursor carries it
 * out. Cursors made from sprites or bitmaps go into a list by id, which is searched before the
 * standard system cursors.
 */
#include "engine/graphics/Graphics.h"

#include "engine/app/Application.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/Point.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/platform/SystemCursor.h"

#include <algorithm>
#include <vector>

namespace Engine::Graphics {

namespace {

// The virtual keys a key message stands for: Shift, Ctrl and Alt stand for their left and right keys.
void SplitKey(int32_t vk, int32_t& first, int32_t& second) {
    // Stays -1 for a key without a left and right form: 16 gives 160 and 161, while 65 gives 65
    // and -1.
    second = -1;
    switch (vk) {
    case 16: first = 160; second = 161; break;
    case 17: first = 162; second = 163; break;
    case 18: first = 164; second = 165; break;
    default: first = vk; break;
    }
}

// 0 left, 1 right, 2 middle.
int32_t ButtonOf(uint32_t msg) {
    // Anything that is not a left or right button message counts as middle, so callers pass button
    // messages only.
    if (msg == Platform::WM_LBUTTONDOWN || msg == Platform::WM_LBUTTONUP)
        return 0;
    if (msg == Platform::WM_RBUTTONDOWN || msg == Platform::WM_RBUTTONUP)
        return 1;
    return 2;
}

// The show flag of the last cursor update: one value for the process, as the system's show counter is.
bool s_bCursorWasShown = true;

// Lies outside the ids that GetStandardCursorResource maps; UpdateCursor handles it by hiding the
// cursor inside the window.
constexpr int32_t kCursorModeNone = 15;

}  // namespace

// Gives -1 for every key while no translation function is set.
int32_t CGraphics::TranslateKey(int32_t nVirtualKey) const {
    return m_pVirtualKeyToScanCode ? m_pVirtualKeyToScanCode(nVirtualKey) : -1;
}

void CGraphics::WindowProc(const Platform::SWindowMessage& message) { HandleWindowMessage(message); }

// The application pointer may be null, so each use of it is guarded, while the window's own state
// is still updated. Messages without a case of their own return 0.
int64_t CGraphics::HandleWindowMessage(const Platform::SWindowMessage& message) {
    CApplication* pApp = m_pApp;
    const bool bFullscreen = m_videoMode.m_bFullscreen;
    switch (message.msg) {
    case Platform::WM_CREATE:
        m_bMouseOutside = false;
        return 0;
    case Platform::WM_ACTIVATE:
    case Platform::WM_ACTIVATEAPP: {
        if (!pApp)
            return 0;
        // WM_ACTIVATE: low word non-zero and not minimized (high word 0); WM_ACTIVATEAPP: wParam non-zero.
        const bool bActive = message.msg == Platform::WM_ACTIVATE
                                 ? (message.wParam & 0xFFFF) != 0 && ((message.wParam >> 16) & 0xFFFF) == 0
                                 : message.wParam != 0;
        // Acts only on a change from the application's current state, so a message that repeats
        // that state does not activate or suspend again.
        if (bActive != pApp->IsActive()) {
            OnActivateWindow(bActive);
            pApp->OnActivate(bActive);
            pApp->Suspend(!bActive);
        }
        return 0;
    }
    case Platform::WM_PAINT:
        return 0;
    case Platform::WM_CLOSE:
        // Only raises the flag; the window is not destroyed here.
        m_bQuit = true;
        return 1;
    case Platform::WM_ENTERMENULOOP:
    case Platform::WM_EXITMENULOOP:
        return 1;
    case Platform::WM_CANCELMODE:
        if (Platform::HasMouseCapture())
            Platform::CaptureMouse(false);
        return 0;
    case Platform::WM_SETCURSOR:
        UpdateCursor();
        return 0;
    case Platform::WM_KEYDOWN:
    case Platform::WM_KEYUP: {
        int32_t first = 0, second = 0;
        SplitKey(static_cast<int32_t>(message.wParam), first, second);
        // One swallowed side is enough to drop the message for both: with 164 in the set, a
        // message for 18 reaches the application as neither 164 nor 165.
        const bool bSwallowed = m_swallowedKeys.count(first) || (second >= 0 && m_swallowedKeys.count(second));
        const bool bDown = message.msg == Platform::WM_KEYDOWN;
        if (pApp && !bSwallowed) {
            // A key missing from the key table reaches the application as -1, like any other code.
            if (bDown) {
                // One Shift message becomes two calls, so the application sees the left and the
                // right key go down together.
                pApp->OnKeyDown(TranslateKey(first));
                if (second >= 0)
                    pApp->OnKeyDown(TranslateKey(second));
            } else {
                pApp->OnKeyUp(TranslateKey(first));
                if (second >= 0)
                    pApp->OnKeyUp(TranslateKey(second));
            }
        }
        // Runs after the swallow test, so the release itself is still kept from the application
        // and the next press gets through. Erasing -1 does nothing.
        if (!bDown) {
            m_swallowedKeys.erase(first);
            m_swallowedKeys.erase(second);
        }
        return 0;
    }
    case Platform::WM_CHAR:
        if (pApp)
            pApp->OnChar(static_cast<int32_t>(message.wParam));
        return 0;
    case Platform::WM_SYSCHAR:
        if (message.wParam == 13 && (message.lParam & Platform::KEY_ALT_DOWN)) {
            if (pApp)
                pApp->RequestFullscreenToggle();
            // Enter and Alt stay held after the toggle: their events are not the game's until released.
            m_swallowedKeys.insert(13);
            m_swallowedKeys.insert(164);
            m_swallowedKeys.insert(165);
        }
        return 0;
    case Platform::WM_SYSCOMMAND:
        // The system uses the low four bits of the command for itself, so they are masked off:
        // 0xF012 compares as 0xF010, which is SC_MOVE.
        switch (message.wParam & 0xFFF0) {
        case Platform::SC_SIZE:
        case Platform::SC_MAXIMIZE:
        case Platform::SC_MONITORPOWER:
            // The 1 is returned only in full screen; a windowed game gives 0 for these commands.
            return bFullscreen ? 1 : 0;
        case Platform::SC_MOVE: {
            if (bFullscreen)
                return 1;
            // The move loop holds the pointer: the game hears where it is before the loop starts.
            int32_t x = 0, y = 0;
            // The position is packed the way the WM_MOUSEMOVE case unpacks it. If the pointer
            // cannot be read, nothing is posted.
            if (Platform::GetCursorSystem().GetPointerInWindow(m_window.GetHandle(), x, y))
                Platform::PostWindowMessage({Platform::WM_MOUSEMOVE, 0, Platform::MakeParam(x, y)});
            return 0;
        }
        case Platform::SC_KEYMENU:
            return 0;
        default:
            return 0;
        }
    case Platform::WM_MOUSEMOVE: {
        // During a capture the flag stays set, so the enter call waits for the first move after
        // the capture ends.
        if (m_bMouseOutside && !Platform::HasMouseCapture()) {
            m_bMouseOutside = false;
            if (pApp)
                pApp->OnMouseEnter();
        }
        const int32_t cx = Platform::LowWord(message.lParam);
        const int32_t cy = Platform::HighWord(message.lParam);
        if (pApp) {
            int32_t x = 0, y = 0;
            ScreenToLogical(cx, cy, x, y);
            // Captured moves can lie outside the window, so the application gets the nearest valid
            // position: a width of 800 allows 0 to 799. The inner max keeps the upper bound from
            // falling below 0 when the width is 0, which std::clamp does not allow.
            x = std::clamp(x, 0, std::max(0, m_videoMode.m_nWidth - 1));
            y = std::clamp(y, 0, std::max(0, m_videoMode.m_nHeight - 1));
            pApp->OnMouseMove(x, y);
        }
        // Gets the window coordinates as they came, neither converted nor clamped.
        OnPointerMove(cx, cy);
        return 0;
    }
    case Platform::WM_LBUTTONDOWN:
    case Platform::WM_RBUTTONDOWN:
    case Platform::WM_MBUTTONDOWN:
        if (pApp)
            pApp->OnMouseDown(ButtonOf(message.msg));
        // With the mouse captured, moves and the button release still arrive when the pointer is
        // dragged out of the window.
        Platform::CaptureMouse(true);
        return 0;
    case Platform::WM_LBUTTONUP:
    case Platform::WM_RBUTTONUP:
    case Platform::WM_MBUTTONUP:
        if (pApp)
            pApp->OnMouseUp(ButtonOf(message.msg));
        if (Platform::HasMouseCapture())
            Platform::CaptureMouse(false);
        return 0;
    case Platform::WM_MOUSEWHEEL:
        // The high word of wParam carries the wheel movement; the low word holds key and button
        // states.
        if (pApp)
            pApp->OnMouseWheel(Platform::HighWord(static_cast<int64_t>(message.wParam)));
        return 0;
    case Platform::WM_POWERBROADCAST:
        return message.wParam == 0 || message.wParam == 7 ? 1 : 0;
    case Platform::WM_ENTERSIZEMOVE:
        if (pApp) {
            if (ISoundSystem* pSound = m_pSound) {
                for (int32_t nGroup = 0; nGroup < 2; ++nGroup) {
                    // A group that was already paused is not marked, so the end of the move does
                    // not resume a sound that something else had stopped.
                    if (m_bSizeMovePaused[nGroup] || pSound->IsGroupPaused(nGroup))
                        continue;
                    pSound->PauseGroup(nGroup);
                    m_bSizeMovePaused[nGroup] = true;
                }
            }
            m_nSizeMoveStart = pApp->GetTimer().GetTime();
        }
        return 0;
    case Platform::WM_EXITSIZEMOVE:
        if (pApp) {
            // The time the window was held does not count as game time.
            pApp->GetTimer().AddOffset(pApp->GetTimer().GetTime() - m_nSizeMoveStart);
            if (ISoundSystem* pSound = m_pSound) {
                for (int32_t nGroup = 0; nGroup < 2; ++nGroup) {
                    // Resumes only what the start of the move paused, then clears the marks for
                    // the next move.
                    if (m_bSizeMovePaused[nGroup])
                        pSound->ResumeGroup(nGroup);
                    m_bSizeMovePaused[nGroup] = false;
                }
            }
        }
        return 0;
    case Platform::WM_MOUSELEAVE:
        // Set even during a capture, although the application is then not told that the pointer
        // left.
        m_bMouseOutside = true;
        if (pApp && !Platform::HasMouseCapture())
            pApp->OnMouseLeave();
        return 0;
    default:
        return 0;
    }
}

// Ids 2 to 14 have a cursor of their own; any other id, including the 1 used outside the window,
// gives the arrow. Id 12 comes from a member and not from a fixed resource.
int32_t CGraphics::GetStandardCursorResource(int32_t nCursorId) const {
    switch (nCursorId) {
    case 2: return Platform::IDC_IBEAM;
    case 3: return Platform::IDC_WAIT;
    case 4: return Platform::IDC_CROSS;
    case 5: return Platform::IDC_UPARROW;
    case 6: return Platform::IDC_SIZENWSE;
    case 7: return Platform::IDC_SIZENESW;
    case 8: return Platform::IDC_SIZEWE;
    case 9: return Platform::IDC_SIZENS;
    case 10: return Platform::IDC_SIZEALL;
    case 11: return Platform::IDC_NO;
    case 12: return m_nHandCursorResource;
    case 13: return Platform::IDC_APPSTARTING;
    case 14: return Platform::IDC_HELP;
    default: return Platform::IDC_ARROW;
    }
}

// The made cursors are searched first, so one registered under a standard id replaces the system's
// cursor for that id.
void* CGraphics::GetCursorById(int32_t nCursorId) const {
    for (const auto& entry : m_cursors)
        if (entry.first == nCursorId)
            return entry.second;
    return Platform::GetCursorSystem().LoadStandardCursor(GetStandardCursorResource(nCursorId));
}

void CGraphics::ShowCursor(bool bShow, bool /*bWasShown*/, int32_t nCursorId, bool bUseCursorId) {
    Platform::ICursorSystem& cursors = Platform::GetCursorSystem();
    if (bShow) {
        void* pCursor = bUseCursorId ? GetCursorById(nCursorId) : cursors.LoadStandardCursor(Platform::IDC_ARROW);
        // The system keeps a counter and shows the cursor while it is 0 or more. From -3 the calls
        // return -2, -1 and 0, and the loop ends. At least one call is made even when the cursor
        // is already visible.
        while (cursors.ShowCursor(true) < 0) {
        }
        cursors.SetCursor(pCursor);
    } else {
        // Counts down until the value is negative, however high earlier show calls have raised it.
        while (cursors.ShowCursor(false) >= 0) {
        }
    }
}

// Updates at once, so the new mode does not wait for the next cursor message.
void CGraphics::SetCursorMode(int32_t nCursorId) {
    m_nCursorMode = nCursorId;
    UpdateCursor();
}

void CGraphics::UpdateCursor() {
    if (!m_pApp || !m_window.IsCreated())
        return;
    Platform::ICursorSystem& cursors = Platform::GetCursorSystem();
    // Full screen counts as inside without looking at the pointer.
    bool bInside = m_videoMode.m_bFullscreen;
    if (!bInside && cursors.IsWindowActive(m_window.GetHandle())) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        GetClientSize(w, h);
        // The far edges are excluded: a client width of 640 accepts x from 0 to 639. A window that
        // is not active skips this test and counts as outside.
        bInside = cursors.GetPointerInWindow(m_window.GetHandle(), x, y) && x >= 0 && y >= 0 && x < w && y < h;
    }
    // Inside the window the game draws its own pointer unless it asks for the system's.
    bool bShow = !bInside || m_pApp->GetCursorShown() != 0;
    const int32_t nCursorId = bInside ? m_nCursorMode : 1;
    // This mode wins over the application's wish: inside the window the cursor is hidden even when
    // GetCursorShown is non-zero.
    if (bInside && m_nCursorMode == kCursorModeNone)
        bShow = false;
    // Passing bInside as the last argument makes the pointer outside the window a plain system
    // arrow, without a search of the made cursors.
    ShowCursor(bShow, s_bCursorWasShown, nCursorId, bInside);
    m_nCursorInEffect = nCursorId;
    s_bCursorWasShown = bShow;
}

// Returns false, with the cursor list unchanged, when the bitmap is empty, too large or in another
// format, or when the system makes no cursor.
bool CGraphics::CreateCursorFromBitmap(CRefPtr<CBitmap> pBitmap, int32_t nCursorId, const Geometry::CPoint& hotSpot) {
    if (!pBitmap || !pBitmap->m_pPixels || pBitmap->m_Width <= 0 || pBitmap->m_Height <= 0)
        return false;
    Platform::ICursorSystem& cursors = Platform::GetCursorSystem();
    int32_t nCursorWidth = 0, nCursorHeight = 0;
    cursors.GetCursorSize(nCursorWidth, nCursorHeight);
    // A larger bitmap is refused and not scaled: with 32 by 32 cursors, a 33 pixel wide one fails.
    // The format test must come before the loop, which reads four bytes for each pixel.
    if (pBitmap->m_Width > nCursorWidth || pBitmap->m_Height > nCursorHeight ||
        !(pBitmap->m_Format == CPixelFormat::R8G8B8A8))
        return false;

    // A cursor-sized picture with the bitmap in its top-left corner; pixels below half alpha are transparent, the
    // others keep their alpha and green with red and blue exchanged (words 0xAARRGGBB).
    std::vector<uint32_t> pixels(static_cast<size_t>(nCursorWidth) * static_cast<size_t>(nCursorHeight), 0u);
    for (int32_t y = 0; y < pBitmap->m_Height; ++y) {
        // Rows follow each other without padding, so a row is the width times 4 bytes: 128 for a
        // width of 32.
        const uint8_t* pRow = pBitmap->m_pPixels + static_cast<size_t>(y) * static_cast<size_t>(pBitmap->m_Width) * 4;
        for (int32_t x = 0; x < pBitmap->m_Width; ++x) {
            const uint8_t* p = pRow + static_cast<size_t>(x) * 4;
            // An alpha of 0x7F leaves the zero that the vector was filled with; 0x80 is kept.
            if (p[3] < 0x80)
                continue;
            // The target row uses the cursor's width, not the bitmap's. Bytes 10 20 30 FF in
            // hexadecimal become the word 0xFF102030.
            pixels[static_cast<size_t>(y) * static_cast<size_t>(nCursorWidth) + static_cast<size_t>(x)] =
                (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                (static_cast<uint32_t>(p[1]) << 8) | static_cast<uint32_t>(p[2]);
        }
    }
    void* pCursor =
        cursors.CreateColorCursor(pixels.data(), nCursorWidth, nCursorHeight, hotSpot.x, hotSpot.y);
    if (!pCursor)
        return false;
    // Each id has one entry: a later cursor takes the place of the earlier one, so GetCursorById
    // finds the newest.
    for (auto& entry : m_cursors) {
        if (entry.first == nCursorId) {
            entry.second = pCursor;
            return true;
        }
    }
    m_cursors.emplace_back(nCursorId, pCursor);
    return true;
}

// Uses the frame the instance has at this moment; later frame changes do not alter the cursor. The
// screen is not updated here, so a new cursor appears at the next UpdateCursor.
bool CGraphics::AddCursor(CSpriteInstance* pInstance, int32_t nCursorId, const Geometry::CPoint& hotSpot) {
    if (!pInstance || !pInstance->m_pSprite)
        return false;
    CRefPtr<CBitmap> pBitmap;
    try {
        pInstance->m_pSprite->GenerateBitmap(pBitmap, pInstance->m_Item.m_nFrame);
    } catch (const CException& e) {
        // A cursor that cannot be made leaves the standard cursor of the id in use.
        CLogger::GetInstance().Printf("%s", e.GetMessage().CStr());
        return false;
    }
    // A bitmap that is still null is turned down by the first check there.
    return CreateCursorFromBitmap(pBitmap, nCursorId, hotSpot);
}

}  // namespace Engine::Graphics
