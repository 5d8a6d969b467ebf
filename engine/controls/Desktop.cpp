#include "engine/controls/Desktop.h"

#include "engine/controls/ControlsBuilder.h"

namespace Engine::Controls {

namespace {

// The application makes its desktop and builder through its driver table.
const bool s_bRegistered = [] {
    CApplicationDrivers::SetDesktopFactory(&CDesktop::CreateForApplication);
    CApplicationDrivers::SetBuilderFactory(&CControlsBuilder::CreateForApplication);
    return true;
}();

}  // namespace

CDesktop::~CDesktop() = default;

IControlsDesktop* CDesktop::CreateForApplication(CGraphicsDriver* pGraphics) { return new CDesktop(pGraphics); }

bool CDesktop::Init(CGraphicsDriver* pGraphics) {
    m_pGraphics = pGraphics;
    if (!m_pGraphics)
        return false;
    MoveWindow(0, 0, m_pGraphics->m_videoMode.m_nWidth, m_pGraphics->m_videoMode.m_nHeight);
    return true;
}

void CDesktop::Tick(double fTime, double fStep) { m_fTime = fTime + fStep; }

void CDesktop::UpdateInput(CInput& input) {
    m_pMouse = &input.GetMouse();
    std::vector<CKeyEvent>& events = input.GetKeyboard().m_events;
    for (const CKeyEvent& event : events) {
        switch (event.m_nKind) {
        case CKeyEvent::KEY_DOWN: SendToFocus(MSG_KEY_DOWN, event.m_nScanCode); break;
        case CKeyEvent::KEY_UP: SendToFocus(MSG_KEY_UP, event.m_nScanCode); break;
        case CKeyEvent::CHARACTER: SendToFocus(MSG_CHAR, event.m_nCharacter); break;
        default: break;
        }
    }
    events.clear();
}

void CDesktop::SendToFocus(int32_t /*nMessage*/, int32_t /*nValue*/) { ++m_nDispatchedKeys; }

void CDesktop::MoveWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_rect[0] = left;
    m_rect[1] = top;
    m_rect[2] = right;
    m_rect[3] = bottom;
}

void CDesktop::GetRootRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    left = m_rect[0];
    top = m_rect[1];
    right = m_rect[2];
    bottom = m_rect[3];
}

void CDesktop::SetViewTransform(const float matrix[6]) {
    for (int i = 0; i < 6; ++i)
        m_viewTransform[i] = matrix[i];
}

void CDesktop::SetAcceptedCharacters(const CString& characters) {
    m_accepted.clear();
    const CWString wide = Utf8ToWide(characters);
    for (int32_t i = 0; i < wide.GetLength(); ++i)
        m_accepted.insert(wide[i]);
}

}  // namespace Engine::Controls
