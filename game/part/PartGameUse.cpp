// What the player's input reaches in the chapter's play.

#include "game/part/PartGame.h"

bool CPartGame::IsInputBlocked() const
{
    return m_bLocationCompletePending || m_pLocationCompleteDlg || IsBlockingScenePlaying();
}
