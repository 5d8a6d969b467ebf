// What the player's input reaches in the chapter's play.

#include "game/part/PartGame.h"

bool CPartGame::IsInputBlocked() const
{
    return m_bLocationCompletePending || m_pLocationCompleteDlg || IsBlockingScenePlaying();
}

Engine::Geometry::CRect CPartGame::GetTouchSquare(const Engine::Geometry::CVector2& point) const
{
    constexpr float kHalf = 15.0f;
    const Engine::Geometry::CVector2 a = m_WindowMatrix.TransformPoint({point.x - kHalf, point.y - kHalf});
    const Engine::Geometry::CVector2 b = m_WindowMatrix.TransformPoint({point.x + kHalf, point.y + kHalf});
    return {a.x, a.y, b.x, b.y};
}

void CPartGame::ShowIncorrectClickMessage()
{
    const auto* pText = GetLocaleManager().FindStringPtr("INCORRECT_CLICK_MESSAGE_1");
    ShowFailFeedback(pText != nullptr ? *pText : Engine::CString(), 0, 0);
}
