/*
 * Carries the run-time behaviour of the quest dialogs: when a picture fades in, when an answer is
 * accepted, how two items are combined and where a message box stands. The hidden result dialog
 * and the combine panel let CPuzzleDlg update first and then apply their own state on top. In
 * both, Update moves the state on, and the other methods read it to refuse or allow what comes in.
 * The two menu dialogs go past CPuzzleDlg to the plain dialog update and keep their answers in
 * fields of their own, which the owner reads and clears.
 */
#include "game/dialogs/QuestDialogs.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

Engine::Geometry::CMatrix23 CQuestMsgBoxDlg::GetShowTransform(float /*fViewX*/, float /*fViewY*/,
                                                              bool /*bShowing*/) const
{
    return {};
}

Engine::Geometry::CPoint CQuestMsgBoxDlg::GetShowCentre() const
{
    // A rectangle from top 100 to bottom 300 gives the point (left, 200).
    const Engine::Geometry::CIntRect rect = GetScreenOffset();
    return {rect.left, (rect.top + rect.bottom) / 2};
}

// Both possible holders of the picture are emptied, because SetPicture may fill either one. The
// zero alpha keeps the child invisible until Update raises it.
void CQuestHiddenResultDlg::OnControlsCreated()
{
    Engine::CRefPtr<Engine::Controls::CBaseControl> pPicture = GetChildByID(1002);
    if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pPicture->m_pPlaceObject))
        pSprite->SetSpriteInstance(nullptr);
    if (auto* pStatic = Engine::DynamicCast<CPuzzleStatic>(pPicture.Get()))
        pStatic->SetPicture(nullptr);
    pPicture->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f);
}

// The place sprite object is preferred, and only that path uses nFrame. The alpha and the delay
// are left alone, so the fade stays entirely with Update.
void CQuestHiddenResultDlg::SetPicture(Engine::Graphics::CSpriteInstance* pInstance, int32_t nFrame)
{
    Engine::CRefPtr<Engine::Controls::CBaseControl> pPicture = GetChildByID(1002);
    auto* pStatic = Engine::DynamicCast<CPuzzleStatic>(pPicture.Get());
    if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pPicture->m_pPlaceObject)) {
        pSprite->SetSpriteInstance(pInstance);
        pSprite->SetFrame(nFrame);
    } else if (pStatic != nullptr) {
        // A picture laid out by a plain object shows as the owner's picture.
        pStatic->SetPicture(pInstance);
    }
    if (pStatic != nullptr)
        pStatic->ShowPlaceAnimation();
}

void CQuestHiddenResultDlg::Update(double fNow, double fElapsed)
{
    CPuzzleDlg::Update(fNow, fElapsed);
    // Once hiding starts, the picture keeps the alpha that the base update has just given it and
    // so leaves together with the dialog.
    if (m_bHideRequested || m_bHidden)
        return;
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pPicture = FindChild(1002);
    if (!pPicture)
        return;
    const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pPicture->m_pPlaceObject);
    // A picture laid out by a plain object is the static's own (SetPicture).
    const auto* pStatic = Engine::DynamicCast<CPuzzleStatic>(pPicture.Get());
    const bool bPicture =
        pSprite != nullptr ? pSprite->HasSprite() : pStatic != nullptr && pStatic->GetPicture() != nullptr;
    // Returning before the delay is reduced means that the wait counts only from the first update
    // that finds a picture.
    if (!bPicture) {
        pPicture->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f);
        return;
    }
    // After the children took the dialog's alpha, so that the picture fades in on its own curve.
    m_fPictureDelay -= static_cast<float>(fElapsed);
    // The test is strict: a delay of 0.5 with steps of 0.25 reaches exactly 0 on the second
    // update, and the fade begins on the third. At speed 1 the alpha is then 0.25 and reaches 1
    // three updates later.
    if (m_fPictureDelay < 0.0f) {
        m_bPictureAppearing = true;
        m_fPictureAlpha = std::clamp(m_fPictureAlpha + static_cast<float>(fElapsed) * m_fPictureSpeed, 0.0f, 1.0f);
        pPicture->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, m_fPictureAlpha);
    }
}

bool CQuestHiddenResultDlg::OnCommand(int32_t nID, int32_t nCode)
{
    // The threshold lies just under 1 to allow for rounding in the summed steps. Without a picture
    // the alpha does not grow, so commands stay refused.
    if (m_fPictureAlpha < 0.999f)
        return false;
    return CPuzzleDlg::OnCommand(nID, nCode);
}

// Any value but 0 means slot 1, so the index cannot leave kSlotIds. The result is null when the
// child is absent or of another class, which callers have to check.
CQuestCombineStatic* CQuestCombineDlg::GetSlot(int32_t nSlot) const
{
    return Engine::DynamicCast<CQuestCombineStatic>(FindChild(kSlotIds[nSlot == 0 ? 0 : 1]).Get());
}

void CQuestCombineDlg::OnControlsCreated()
{
    for (const int32_t nId : kSlotIds)
        if (auto* pSlot = Engine::DynamicCast<CPuzzleStatic>(GetChildByID(nId).Get()))
            pSlot->ShowPlaceAnimation();
}

bool CQuestCombineDlg::PutItem(int32_t nSlot, CQuestObject* pItem, float fScale, float fPulse)
{
    nSlot = nSlot == 0 ? 0 : 1;
    // An object already in either slot is refused, even for the slot it occupies, so the pair
    // can't be one object twice.
    if (m_bCombining || pItem == nullptr || m_pSlotItem[0] == pItem || m_pSlotItem[1] == pItem)
        return false;
    // Only the displaced object is notified here; nothing in this method marks the incoming one as
    // being in a slot.
    if (m_pSlotItem[nSlot] != nullptr)
        m_pSlotItem[nSlot]->SetInCombineSlot(false);
    m_pSlotItem[nSlot] = pItem;
    if (CQuestCombineStatic* pSlot = GetSlot(nSlot)) {
        if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pSlot->m_pPlaceObject))
            pSprite->SetSpriteInstance(pItem->GetPictureInstance());
        pSlot->SetBreathing(fScale, fPulse);
    }
    // Recomputed on each accepted item, so replacing one half of a pair already taken by
    // TakeFilledPair makes the new pair available again.
    m_bBothFilled = m_pSlotItem[0] != nullptr && m_pSlotItem[1] != nullptr;
    return true;
}

// The object is not told that it left, unlike in PutItem. m_bBothFilled keeps its value, but
// TakeFilledPair also checks the slots and refuses a pair with a gap.
void CQuestCombineDlg::ClearSlot(int32_t nSlot)
{
    nSlot = nSlot == 0 ? 0 : 1;
    m_pSlotItem[nSlot] = nullptr;
    if (CQuestCombineStatic* pSlot = GetSlot(nSlot))
        if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pSlot->m_pPlaceObject))
            pSprite->SetSpriteInstance(nullptr);
}

Engine::Geometry::CIntRect CQuestCombineDlg::GetSlotRect(int32_t nSlot) const
{
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pSlot = GetChildByID(kSlotIds[nSlot == 0 ? 0 : 1]);
    const Engine::Geometry::CIntRect offset = pSlot->GetScreenOffset();
    // The position comes from the screen offset, and only the size from the window rectangle:
    // offset left 200 with a window from 50 to 114 gives 200 to 264.
    return {offset.left, offset.top, offset.left + (pSlot->m_rcWindow.right - pSlot->m_rcWindow.left),
            offset.top + (pSlot->m_rcWindow.bottom - pSlot->m_rcWindow.top)};
}

void CQuestCombineDlg::StartCombine()
{
    for (int32_t nSlot = 0; nSlot < 2; ++nSlot)
        if (CQuestCombineStatic* pSlot = GetSlot(nSlot))
            pSlot->StartFlash();
    m_bCombining = true;
}

void CQuestCombineDlg::Update(double fNow, double fElapsed)
{
    CPuzzleDlg::Update(fNow, fElapsed);
    if (!m_bCombining)
        return;
    for (int32_t nSlot = 0; nSlot < 2; ++nSlot) {
        const CQuestCombineStatic* pSlot = GetSlot(nSlot);
        // The first flash to run out ends the combine for both slots, and a missing slot control
        // counts as run out, so the panel can't stay locked. Clearing m_bCombining makes
        // m_bCombined rise once for each start.
        if (pSlot == nullptr || pSlot->GetFlash() <= 0.0f) {
            m_bCombining = false;
            m_bCombined = true;
            return;
        }
    }
}

CQuestMenuDlg::CQuestMenuDlg() = default;
CQuestMenuDlg::~CQuestMenuDlg() = default;

void CQuestMenuDlg::Update(double fNow, double fElapsed)
{
    Engine::Controls::CDialog::Update(fNow, fElapsed);
    m_nHoverId = 0;
    // The loop runs on after a match, so with 1003 and 1007 both focused, 1007 is kept.
    for (int32_t nId = 1002; nId <= 1011; ++nId) {
        const Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = FindChild(nId);
        if (!pChild || !pChild->HasFocus())
            continue;
        m_nHoverId = nId;
        // An item without a place object still becomes the hovered one, but the position stays
        // that of an earlier item.
        if (pChild->m_pPlaceObject != nullptr) {
            const Engine::Geometry::CIntRect rect = PlaceObjectRect(*pChild->m_pPlaceObject);
            m_nHoverX = (rect.left + rect.right) / 2;
            m_nHoverY = (rect.top + rect.bottom) / 2;
        }
    }
}

bool CQuestMenuDlg::OnCommand(int32_t nID, int32_t /*nCode*/) { return AcceptCommand(nID, m_nMenuResult); }

void CQuestMenuButtonDlg::Update(double fNow, double fElapsed) { Engine::Controls::CDialog::Update(fNow, fElapsed); }

bool CQuestMenuButtonDlg::OnCommand(int32_t nID, int32_t /*nCode*/)
{
    return AcceptCommand(nID, m_nMenuButtonResult);
}

void SetMessageText(CPuzzleDlg& dialog, const Engine::CString& text) { dialog.SetChildText(1006, text); }

void LayoutMessageBox(CPuzzleDlg& box, int32_t nInventoryHeight, int32_t nAvatarHeight, const int32_t anMargins[3],
                      int32_t nScreenWidth, int32_t nScreenHeight)
{
    // On a 1024 by 768 screen with inventory 100, avatar 180 and margins 10, 4 and 20, a 600 by
    // 150 box keeps width 600, takes height 180 and gets its bottom at 768 - 100 - 10 + 4 = 662.
    // It spans 212 to 812 across and starts at 482. Since the bottom is fixed, extra height grows
    // upwards.
    const int32_t nWidth = std::min(box.GetWidth(), nScreenWidth - 2 * anMargins[2]);
    const int32_t nHeight = std::max(box.GetHeight(), nAvatarHeight);
    const int32_t nBottom = nScreenHeight - nInventoryHeight - anMargins[0] + anMargins[1];
    const int32_t nLeft = nScreenWidth / 2 - nWidth / 2;
    box.MoveWindow(nLeft, nBottom - nHeight, nLeft + nWidth, nBottom);
}
