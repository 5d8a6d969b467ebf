/*
 * Releases a screen state's counted objects in a fixed order and finds mouse button edges by
 * comparing the input record's current and previous polls, so an edge holds until the next
 * CInput::Poll.
 */
#include "engine/app/GameState.h"

#include "engine/app/Application.h"
#include "engine/app/Input.h"

namespace Engine {

ClassTypeNode* CGameState::GetStaticTypeNode() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CGameState::GetType() const { return GetStaticTypeNode(); }

CGameState::~CGameState() {
    m_pMusic = nullptr;
    m_Timeline.clear();
    // Front to back, the order the state took them in.
    for (CRefPtr<CReferenced>& pObject : m_owned)
        pObject = nullptr;
    m_owned.clear();
    m_pHeld = nullptr;
}

void CGameState::ReleaseMusic() { m_pMusic = nullptr; }

bool CGameState::ReadButton(int32_t nButton, bool& bNow, bool& bBefore) const {
    // On false, bNow and bBefore stay as the caller set them; the callers test the result first.
    if (nButton < 0 || nButton > 2 || m_pApp == nullptr || m_pApp->GetInput() == nullptr)
        return false;
    const CMouseState& mouse = m_pApp->GetInput()->GetMouse();
    bNow = mouse.m_buttons[nButton] != 0;
    bBefore = mouse.m_prevButtons[nButton] != 0;
    return true;
}

bool CGameState::IsMouseButtonPressed(int32_t nButton) const {
    bool bNow = false, bBefore = false;
    // Down now and up before: a button held for ten polls counts on the first.
    return ReadButton(nButton, bNow, bBefore) && bNow && !bBefore;
}

bool CGameState::IsMouseButtonReleased(int32_t nButton) const {
    bool bNow = false, bBefore = false;
    return ReadButton(nButton, bNow, bBefore) && !bNow && bBefore;
}

}  // namespace Engine
