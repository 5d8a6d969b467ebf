/*
 * Raises a close button's glow while it is hovered and sets its pushed level when it is clicked.
 */
#include "game/dialogs/QuestExitButtonObject.h"

#include "engine/core/ValueHelpers.h"
#include "game/part/PartGame.h"

void CQuestExitButtonObject::OnHover(double /*fTime*/, double fStep)
{
    m_bHovered = true;
    CPartGame* pPartGame = m_pPartGame;
    const bool bTouch = pPartGame != nullptr && pPartGame->GetGameApplication() != nullptr &&
                        pPartGame->GetGameApplication()->IsTouchInputEnabled();
    // The hover is recorded even when the glow stays.
    if (!m_bActive || bTouch)
        return;
    // At rate 2, a step of 0.1 adds 0.4.
    m_fHover = Engine::ClampToRange(m_fHover + m_fHoverSpeed * static_cast<float>(fStep) * 2.0f, 0.0f, 1.0f);
}

void CQuestExitButtonObject::OnClick(double fTime, double fStep)
{
    CQuestObject::OnClick(fTime, fStep);
    m_fPush = 1.0f;
}
