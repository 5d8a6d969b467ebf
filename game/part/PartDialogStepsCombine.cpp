// The dialog steps of the combine panel: it slides out of the HUD's combine button, takes one inventory item into
// each of its two slots and tries the action both items lead to; a mismatch shows the wrong picture and flies the
// items back.

#include "engine/app/GameApplication.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"

#include <algorithm>

using Engine::CRefPtr;
namespace Controls = Engine::Controls;

namespace {

// UpdateCombineDialog drives the panel once per call: it releases a hidden panel, only moves a
// fading one, and otherwise handles slot clicks, a filled pair and closing, in that order.
// OpenCombineDialog creates the panel at slide 0, and LayoutCombineDialog then turns the dialog's
// alpha into a position. Items leave the slots in two ways: a matching pair is removed from the
// inventory, while CancelCombine or a finished mismatch sends them through ReturnCombineItems.
// That step has to come before the slots are cleared, because it reads the items from them.
constexpr int32_t kCombineButton = 1012;

// The right and bottom edges are exclusive, so two rectangles sharing an edge never both claim a
// point. With left 10 and right 20, x = 10 is inside and x = 20 is not.
bool Contains(const Engine::Geometry::CIntRect& rect, int32_t x, int32_t y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

}  // namespace

void CPartDialogSteps::ClearInventorySelection()
{
    // Without an inventory nothing is reset, the input's drag fade included.
    if (!m_game.GetWindows().GetInventory())
        return;
    m_game.GetWindows().GetInventory()->Deselect();
    m_game.GetWindows().GetInventory()->ClearCombination();
    m_game.GetWindows().GetInventory()->StopDrag();
    m_game.GetWindows().GetInventory()->HideQuestHintOnDrop();
    m_game.GetInput().DropDragFade();
}

void CPartDialogSteps::OpenCombineDialog()
{
    // An existing panel is kept, even one that is still sliding out, so a second request cannot
    // replace a dialog that holds items.
    if (m_game.GetDialogs().GetCombine())
        return;
    m_game.GetDialogs().SetCombine(BuildDialog<CQuestCombineDlg>("combine-dlg", nullptr));
    // The picture is optional: without the common sprites the slots are given null and the panel
    // still opens.
    Engine::Graphics::CSpriteInstance* pWrong =
        m_game.GetResources().GetCommonSprites()
            ? m_game.GetResources().GetCommonSprites()->GetAnimSpriteTexture("combine_wrong")
            : nullptr;
    for (int32_t nSlot = 0; nSlot < 2; ++nSlot)
        if (CQuestCombineStatic* pSlot = m_game.GetDialogs().GetCombine()->GetSlot(nSlot))
            pSlot->SetFlashPicture(pWrong);
    m_game.GetDialogs().GetCombine()->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
    // The slots keep their full look while the panel slides.
    m_game.GetDialogs().GetCombine()->SetFadeAlpha(1.0f);
    // Slide 0 places the panel at its closed position before it is made visible, so it does not
    // appear elsewhere first.
    LayoutCombineDialog(0.0f);
    m_game.GetDialogs().GetCombine()->m_nStyle |= Controls::STYLE_VISIBLE;
    m_game.GetDialogs().GetCombine()->SetShowDuration(static_cast<float>(m_game.GetSetting("combine_dlg_fade_time")));
    m_game.GetDialogs().GetCombine()->Show();
    m_game.GetDialogs().GetCombine()->SetEffects(CPuzzleDlg::EFFECT_SLIDE_UP, CPuzzleDlg::EFFECT_SLIDE_UP);
}

// Places the panel relative to the combine button for a slide from 0 (closed) to 1 (open). Called
// once on opening and then on each update while the dialog fades, so the panel follows the button
// if the HUD moves.
void CPartDialogSteps::LayoutCombineDialog(float fSlide)
{
    if (!m_game.GetDialogs().GetCombine() || !m_game.GetHud().GetHudDialog())
        return;
    const float fHeader = static_cast<float>(m_game.GetSetting("combine_dlg_header_height"));
    const float fDelta = static_cast<float>(m_game.GetSetting("combine_dlg_header_height_delta"));
    const Engine::Geometry::CIntRect button =
        m_game.GetHud().GetHudDialog()->GetChildByID(kCombineButton)->GetScreenOffset();
    const int32_t nWidth = m_game.GetDialogs().GetCombine()->GetWidth();
    const int32_t nHeight = m_game.GetDialogs().GetCombine()->GetHeight();
    // A full slide raises the panel by its height less the header. With button.top 700, delta 5,
    // height 200 and header 40, slide 0 gives 705, 0.5 gives 625 and 1 gives 545.
    const auto nTop = static_cast<int32_t>(static_cast<float>(button.top) + fDelta -
                                           (static_cast<float>(nHeight) - fHeader) * fSlide);
    m_game.GetDialogs().GetCombine()->MoveWindow(button.left, nTop, button.left + nWidth, nTop + nHeight);
    // These two children fade in with the slide, unlike the slots; a missing child is skipped.
    for (int32_t nId : {1001, 1002})
        if (CRefPtr<Controls::CBaseControl> pChild = m_game.GetDialogs().GetCombine()->FindChild(nId))
            pChild->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, fSlide);
}

void CPartDialogSteps::UpdateCombineDialog(bool bClickTaken, double fTime, double fStep, int32_t x, int32_t y)
{
    if (!m_game.GetDialogs().GetCombine())
        return;
    CQuestCombineDlg& dialog = *m_game.GetDialogs().GetCombine();
    // The panel is released only here, after its hide has ended. The reference above is dead once
    // the pointer is set to null, hence the immediate return.
    if (dialog.IsHidden()) {
        dialog.Destroy();
        m_game.GetDialogs().SetCombine(nullptr);
        return;
    }
    // While the panel moves, clicks and pairs are not handled; the fade alpha, eased, serves as
    // the slide.
    if (dialog.IsFading()) {
        LayoutCombineDialog(Engine::EaseInOutQuad(dialog.GetAlpha()));
        return;
    }
    // Read once, before the clicks are handled: the tests below see what was held when the update
    // began, even if a click changes the selection.
    CQuestObject* pCursorItem =
        m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetSelected() : nullptr;
    if (WasLeftPressed()) {
        for (int32_t nSlot = 0; nSlot < 2; ++nSlot) {
            if (!Contains(dialog.GetSlotRect(nSlot), x, y))
                continue;
            if (pCursorItem != nullptr) {
                // A refused item stays selected in the inventory, since nothing has been cleared
                // yet.
                if (!dialog.PutItem(nSlot, pCursorItem,
                                    static_cast<float>(m_game.GetSetting("combine_dlg_picture_scale")),
                                    static_cast<float>(m_game.GetSetting("combine_dlg_picture_scale_delta"))))
                    return;
                // The selection is cleared first and the item marked afterwards through the saved
                // pointer. Returning here leaves a pair completed by this click to a later update.
                ClearInventorySelection();
                pCursorItem->SetInCombineSlot(true);
                return;
            }
            // An empty hand takes the slot's item back: the mark is removed and the inventory
            // receives it before the slot is cleared.
            if (CQuestObject* pItem = dialog.GetSlotItem(nSlot)) {
                pItem->SetInCombineSlot(false);
                if (m_game.GetWindows().GetInventory())
                    m_game.GetWindows().GetInventory()->TakeItem(pItem);
                dialog.ClearSlot(nSlot);
            }
        }
    }
    bool bCloseAsked = false;
    // Only a release outside the panel with an empty hand asks to close it, and not when something
    // else has already taken the click.
    if (WasLeftReleased() && pCursorItem == nullptr && !bClickTaken) {
        const Engine::Geometry::CIntRect screen = dialog.GetScreenOffset();
        const Engine::Geometry::CIntRect window{screen.left, screen.top, screen.left + dialog.GetWidth(),
                                                screen.top + dialog.GetHeight()};
        bCloseAsked = !Contains(window, x, y);
    }
    // A filled pair is settled before any wish to close; both outcomes return, so a click outside
    // in the same update does not cancel the attempt.
    if (dialog.TakeFilledPair()) {
        CQuestObject* pFirst = dialog.GetSlotItem(0);
        CQuestObject* pSecond = dialog.GetSlotItem(1);
        if (m_game.GetConnectors().ExecuteSharedAction(pFirst, pSecond, fTime, fStep)) {
            if (m_game.GetWindows().GetInventory()) {
                // Both items are used up by the action, so they are removed and not flown back.
                // CloseCombineDialogs therefore leaves the slots alone, unlike CancelCombine.
                m_game.GetWindows().GetInventory()->RemoveItem(pFirst);
                m_game.GetWindows().GetInventory()->RemoveItem(pSecond);
            }
            CloseCombineDialogs();
            ClearInventorySelection();
        } else {
            dialog.StartCombine();
            // The message's combine option.
            m_game.GetLogicHost().ShowFailFeedback(
                m_game.GetEnvironment().GetLocaleManager().FindString("COMBINE_WRONG"), 0, 1);
        }
        return;
    }
    if (dialog.GetResult() != 0 || bCloseAsked)
        CancelCombine();
    // After a mismatch the items stay in their slots until the dialog reports the attempt as
    // finished; then they fly back and the panel stays open for another try.
    if (m_game.GetDialogs().GetCombine() && dialog.TakeCombined()) {
        ReturnCombineItems();
        dialog.ClearSlot(0);
        dialog.ClearSlot(1);
    }
}

void CPartDialogSteps::CancelCombine()
{
    if (!m_game.GetDialogs().GetCombine())
        return;
    // The items must start their flight before the slots are cleared and the panel hides, as both
    // the items and the start positions come from the slots.
    ReturnCombineItems();
    m_game.GetDialogs().GetCombine()->ClearSlot(0);
    m_game.GetDialogs().GetCombine()->ClearSlot(1);
    m_game.GetDialogs().GetCombine()->Hide();
    ClearInventorySelection();
}

void CPartDialogSteps::CloseCombineDialogs()
{
    // A panel already sliding is left to finish its movement.
    if (m_game.GetDialogs().GetCombine() && !m_game.GetDialogs().GetCombine()->IsFading())
        m_game.GetDialogs().GetCombine()->Hide();
    if (m_game.GetDialogs().GetHintBalloon())
        m_game.GetDialogs().GetHintBalloon()->Hide();
}

void CPartDialogSteps::ReturnCombineItems()
{
    if (!m_game.GetDialogs().GetCombine())
        return;
    for (int32_t nSlot = 0; nSlot < 2; ++nSlot) {
        if (CQuestObject* pItem = m_game.GetDialogs().GetCombine()->GetSlotItem(nSlot)) {
            const Engine::Geometry::CIntRect slot = m_game.GetDialogs().GetCombine()->GetSlotRect(nSlot);
            FlyItemBackToInventory(pItem, slot.left, slot.top);
        }
    }
}

// Frees the item from its slot and, if its place in the inventory is in view, starts the flight
// from the given screen point.
void CPartDialogSteps::FlyItemBackToInventory(CQuestObject* pItem, int32_t x, int32_t y)
{
    // The mark goes before the early returns, so the item is usable again even when no flight can
    // be shown.
    pItem->SetInCombineSlot(false);
    if (!m_game.GetWindows().GetInventory() || !m_game.GetClocks().GetGameTweens())
        return;
    const int32_t nIndex = m_game.GetWindows().GetInventory()->IndexOf(pItem);
    const int32_t nFirst = m_game.GetWindows().GetInventory()->GetFirstVisible();
    // Only places in view get a flight. With first visible 3 and 6 shown, indices 3 to 8 fly,
    // while 2 and 9 just return to the list.
    if (nIndex < nFirst || nIndex >= nFirst + m_game.GetWindows().GetInventory()->GetVisibleCount())
        return;
    pItem->FlyToInventory(m_game.GetClocks().GetGameTweens(), nIndex, 1, {-1.0f, -1.0f},
                          {static_cast<float>(x), static_cast<float>(y)});
}

void CPartDialogSteps::ActivateCombineWindow(bool bShowButton)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    // The panel is drawn with the identity transform, and the previous one is put back afterwards
    // so later drawing is unaffected. Without graphics the identity stands in for the saved value.
    const Engine::Geometry::CMatrix23 saved =
        pGraphics != nullptr ? pGraphics->GetTransform() : Engine::Geometry::CMatrix23::Identity();
    m_game.ApplyTransform(Engine::Geometry::CMatrix23::Identity());
    // The live panel takes the place of the button; the button is drawn alone only when the caller
    // asks for it.
    if (m_game.IsLive(m_game.GetDialogs().GetCombine().Get()))
        m_game.DrawControl(m_game.GetDialogs().GetCombine().Get());
    else if (bShowButton && m_game.GetHud().GetHudDialog())
        m_game.DrawControl(m_game.GetHud().GetHudDialog()->FindChild(kCombineButton).Get());
    m_game.ApplyTransform(saved);
}

// Moves the profile's hint from pending to shown. While it is pending, the tip is requested on
// each call until the panel is fully open; only then does the text appear and both flags change,
// so closing the panel early does not use up the hint.
void CPartDialogSteps::UpdateCombineTip()
{
    CQuestProfile* pProfile = m_game.GetProfile();
    if (pProfile == nullptr || !pProfile->m_bCombineHintPending ||
        (m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->HasFlyingItems()))
        return;
    // A hint already shown only has its pending mark removed, so the text is not repeated.
    if (pProfile->m_bCombineHintShown) {
        pProfile->m_bCombineHintPending = false;
        return;
    }
    m_game.GetSelection().SetCombineTipWanted(true);
    if (m_game.GetDialogs().GetCombine() && m_game.GetDialogs().GetCombine()->IsFullyShown()) {
        pProfile->m_bCombineHintShown = true;
        pProfile->m_bCombineHintPending = false;
        ShowCombineTutorialText();
        m_game.GetHints().SetCharge(1.0f);
        m_game.GetSelection().SetCombineTipWanted(false);
    }
}
