#include "engine/graphics/Graphics.h"

#include "engine/app/Application.h"

namespace Engine::Graphics {

namespace {

// The virtual keys a key message stands for: Shift, Ctrl and Alt stand for their left and right keys.
void SplitKey(int32_t vk, int32_t& first, int32_t& second) {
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
    if (msg == Platform::WM_LBUTTONDOWN || msg == Platform::WM_LBUTTONUP)
        return 0;
    if (msg == Platform::WM_RBUTTONDOWN || msg == Platform::WM_RBUTTONUP)
        return 1;
    return 2;
}

}  // namespace

int32_t CGraphics::TranslateKey(int32_t nVirtualKey) const {
    return m_pVirtualKeyToScanCode ? m_pVirtualKeyToScanCode(nVirtualKey) : -1;
}

void CGraphics::WindowProc(const Platform::SWindowMessage& message) {
    CApplication* pApp = m_pApp;
    switch (message.msg) {
    case Platform::WM_ACTIVATE: {
        const bool bActive = (message.wParam & 0xFFFF) != 0 && ((message.wParam >> 16) & 0xFFFF) == 0;
        if (pApp && bActive != pApp->IsActive()) {
            pApp->OnActivate(bActive);
            pApp->Suspend(!bActive);
        }
        break;
    }
    case Platform::WM_CLOSE:
        m_bQuit = true;
        break;
    case Platform::WM_PAINT:
        if (pApp && !pApp->IsActive())
            Present();
        break;
    case Platform::WM_KEYDOWN:
    case Platform::WM_KEYUP: {
        int32_t first = 0, second = 0;
        SplitKey(static_cast<int32_t>(message.wParam), first, second);
        const bool bSwallowed = m_swallowedKeys.count(first) || (second >= 0 && m_swallowedKeys.count(second));
        const bool bDown = message.msg == Platform::WM_KEYDOWN;
        if (pApp && !bSwallowed) {
            if (bDown) {
                pApp->OnKeyDown(TranslateKey(first));
                if (second >= 0)
                    pApp->OnKeyDown(TranslateKey(second));
            } else {
                pApp->OnKeyUp(TranslateKey(first));
                if (second >= 0)
                    pApp->OnKeyUp(TranslateKey(second));
            }
        }
        if (!bDown) {
            m_swallowedKeys.erase(first);
            m_swallowedKeys.erase(second);
        }
        break;
    }
    case Platform::WM_CHAR:
        if (pApp)
            pApp->OnChar(static_cast<int32_t>(message.wParam));
        break;
    case Platform::WM_SYSCHAR:
        if (message.wParam == 13 && (message.lParam & Platform::KEY_ALT_DOWN)) {
            if (pApp)
                pApp->RequestFullscreenToggle();
            m_swallowedKeys.insert(13);
            m_swallowedKeys.insert(164);
            m_swallowedKeys.insert(165);
        }
        break;
    case Platform::WM_MOUSEMOVE: {
        if (m_bMouseOutside) {
            m_bMouseOutside = false;
            if (pApp)
                pApp->OnMouseEnter();
        }
        if (pApp) {
            int32_t x = 0, y = 0;
            ScreenToLogical(Platform::LowWord(message.lParam), Platform::HighWord(message.lParam), x, y);
            x = x < 0 ? 0 : (x > m_videoMode.m_nWidth - 1 ? m_videoMode.m_nWidth - 1 : x);
            y = y < 0 ? 0 : (y > m_videoMode.m_nHeight - 1 ? m_videoMode.m_nHeight - 1 : y);
            pApp->OnMouseMove(x, y);
        }
        break;
    }
    case Platform::WM_LBUTTONDOWN:
    case Platform::WM_RBUTTONDOWN:
    case Platform::WM_MBUTTONDOWN:
        if (pApp)
            pApp->OnMouseDown(ButtonOf(message.msg));
        break;
    case Platform::WM_LBUTTONUP:
    case Platform::WM_RBUTTONUP:
    case Platform::WM_MBUTTONUP:
        if (pApp)
            pApp->OnMouseUp(ButtonOf(message.msg));
        break;
    case Platform::WM_MOUSEWHEEL:
        if (pApp)
            pApp->OnMouseWheel(Platform::HighWord(static_cast<int64_t>(message.wParam)));
        break;
    case Platform::WM_MOUSELEAVE:
        m_bMouseOutside = true;
        if (pApp)
            pApp->OnMouseLeave();
        break;
    case Platform::WM_ENTERSIZEMOVE:
        if (pApp) {
            if (ISoundSystem* pSound = m_pSound) {
                for (int32_t nGroup = 0; nGroup < 2; ++nGroup) {
                    m_bSizeMovePaused[nGroup] = !pSound->IsGroupPaused(nGroup);
                    if (m_bSizeMovePaused[nGroup])
                        pSound->PauseGroup(nGroup);
                }
            }
            m_nSizeMoveStart = pApp->GetTimer().GetTime();
        }
        break;
    case Platform::WM_EXITSIZEMOVE:
        if (pApp) {
            pApp->GetTimer().AddOffset(pApp->GetTimer().GetTime() - m_nSizeMoveStart);
            if (ISoundSystem* pSound = m_pSound) {
                for (int32_t nGroup = 0; nGroup < 2; ++nGroup) {
                    if (m_bSizeMovePaused[nGroup])
                        pSound->ResumeGroup(nGroup);
                    m_bSizeMovePaused[nGroup] = false;
                }
            }
        }
        break;
    default:
        break;
    }
}

void CGraphics::UpdateCursor() {
    if (!m_pApp || !m_window.IsCreated())
        return;
    // The game draws its own pointer while the system one is hidden; outside the window the system one shows.
    const bool bShow = m_bMouseOutside || m_pApp->GetCursorShown() != 0;
    Platform::ShowSystemCursor(bShow);
}

}  // namespace Engine::Graphics
