/*
 * Gives the control tree's root its type node and ends the search for a cursor, setting the arrow
 * and reporting the request handled.
 */
#include "engine/controls/Desktop.h"

#include "engine/controls/DesktopManager.h"

namespace Engine::Controls {

ClassTypeNode* CDesktop::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CDesktop::GetType() const { return GetStaticType(); }

bool CDesktop::OnSetCursor() {
    if (m_pDesktop)
        m_pDesktop->SetCursorId(CDesktopManager::CURSOR_ARROW);
    return true;
}

}  // namespace Engine::Controls
