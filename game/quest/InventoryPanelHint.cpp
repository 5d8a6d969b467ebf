// The inventory panel's item caption: when it shows, what it says and when it hides.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"

#include <cmath>

namespace {

// The caption's quiet hide: a shown caption fades out, and one already out stops drawing.
void Hide(CQuestInventoryHint& hint)
{
    if (hint.IsShown())
        hint.StartHiding();
    if (hint.IsIdle())
        hint.Deactivate();
}

}  // namespace

void CInventoryPanel::CreateQuestHint()
{
    Engine::CGameApplication* pApp = m_pPartGame != nullptr ? m_pPartGame->GetGameApplication() : nullptr;
    if (!m_pGamePlace || pApp == nullptr)
        throw Engine::CException("CInventoryPanel::CreateQuestHint(...) : FAILED : The panel has no place");
    PlaceSDK::CPlaceLayer* pLayer = m_pGamePlace->GetLayer("QuestInventoryHint")->GetLayer();
    Engine::Graphics::CSprFile* pSprites = m_pGameSprites.Get();
    Engine::CRefPtr<CQuestInventoryHint> pHint(
        new CQuestInventoryHint(pSprites != nullptr ? pSprites->GetGraphics() : nullptr, pLayer));
    pHint->Setup(pSprites, m_pPartGame->GetResources().GetTextFont().Get(), 33, CBalloonFrame::TIP_NONE);
    const CGameSettings& settings = pApp->GetGameSettings();
    const float fDelay = settings.GetFloat("quest_hint_start_time");
    // The offset is required with the others, though the caption places itself at the pointer.
    (void)settings.GetFloat("quest_hint_offset");
    pHint->SetFadeTime(settings.GetFloat("quest_hint_fade_time"));
    pHint->Deactivate();
    pHint->StartHiding();
    m_pQuestHint = pHint;
    m_fHintDelay = fDelay;
    m_fHintTimer = fDelay;
}

void CInventoryPanel::HideQuestHintOnDrop()
{
    if (!m_pQuestHint)
        return;
    m_pQuestHint->StartHiding();
}

void CInventoryPanel::HideQuestHint()
{
    if (m_pQuestHint)
        m_pQuestHint->MarkHidden();
}

void CInventoryPanel::HideLabels() { HideQuestHint(); }

void CInventoryPanel::DrawQuestHint(Engine::Graphics::CDrawContext& context)
{
    if (m_pQuestHint)
        m_pQuestHint->Draw(context);
}

bool CInventoryPanel::OnHover(float x, float y, double fStep)
{
    m_nHoveredCell = HitTestCell(x, y);
    m_nLastPointerX = static_cast<int32_t>(x);
    m_nLastPointerY = static_cast<int32_t>(y);
    const bool bOverCell = m_nHoveredCell != -1;
    if (!m_pQuestHint)
        return bOverCell;
    CQuestInventoryHint& hint = *m_pQuestHint;
    int32_t h = m_nHoveredCell;

    Engine::CGameApplication* pApp = m_pPartGame != nullptr ? m_pPartGame->GetGameApplication() : nullptr;
    // The game part plays a location and nothing lies over it; a dialog up front holds the caption back.
    const bool bMayAppear = m_pPartGame == nullptr || m_pPartGame->GetChapter().GetCurrentLocation() != nullptr;
    if (m_pPartGame != nullptr && m_pPartGame->IsBusy()) {
        Hide(hint);
        return bOverCell;
    }
    const bool bTouch = pApp != nullptr && pApp->IsTouchInputEnabled();
    if (m_pSelected != nullptr && (!bTouch || m_bDragStarted))
        h = -1;
    if (hint.IsHiding()) {
        m_fHintTimer = m_fHintDelay;
        h = -1;
    }
    // A finger counts only while it holds the cell.
    const bool bCounted = !bTouch || (pApp->GetInput() != nullptr && pApp->GetInput()->GetMouse().m_buttons[0]);
    if (!bCounted || h == -1) {
        Hide(hint);
        return bOverCell;
    }
    if (h >= static_cast<int32_t>(m_items.size()))
        return bOverCell;
    SItem& item = m_items[static_cast<size_t>(h)];
    item.m_bZoomIn = true;
    CQuestObject* pObject = item.m_pObject;
    if (pObject != m_pHintObject) {
        m_fHintTimer = m_fHintDelay;
        Hide(hint);
        if (hint.IsIdle())
            m_pHintObject = pObject;
        return bOverCell;
    }
    // A drag scroll carries the row under the finger: the caption waits.
    if (m_bDragScrolling)
        return bOverCell;
    m_fHintTimer -= static_cast<float>(fStep);
    if (m_fHintTimer > 0.0f || !bMayAppear || hint.IsShown() || pObject == nullptr)
        return bOverCell;
    m_fHintTimer = m_fHintDelay;
    // The name is drawn as the locale has it, or as its id when the locale has none.
    const Engine::CString& id = pObject->GetName();
    const Engine::CString* pText =
        pApp != nullptr && !id.IsEmpty() ? pApp->GetLocaleManager().FindStringPtr(id) : nullptr;
    hint.Appear(pText != nullptr ? *pText : id);
    hint.Refresh();
    hint.FitToText();
    // The caption is drawn on the screen: it stands at the pointer where the player sees it.
    Engine::Geometry::CVector2 anchor{x, y};
    if (m_pPartGame != nullptr)
        anchor = m_pPartGame->GetSpaces().GetHud().TransformPoint(anchor);
    int32_t nY = static_cast<int32_t>(std::floor(anchor.y + 0.5f));
    if (pApp != nullptr && pApp->GetGameSettings().Find("finger_vertical_shift_in_minigame") != nullptr)
        nY -= pApp->GetGameSettings().GetInt("finger_vertical_shift_in_minigame");
    hint.PlaceAt(static_cast<int32_t>(std::floor(anchor.x + 0.5f)), nY);
    return bOverCell;
}
