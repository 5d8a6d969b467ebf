// The dialog steps of the two book windows over the HUD: the notebook (tabbed sections of pages, the pages of
// earlier chapters built at the chapter's load) and the strategy guide (pages with links and pictures to enlarge).

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/part/PartSharedSteps.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;

namespace {

// Opens and runs the notebook and the strategy guide, the two book windows that block the HUD
// while they are up. Each has a dialog slot in GetDialogs() and a content object in GetWindows();
// the content object holds the current page and an open request, and the dialog shows them. An
// update method opens the dialog on request, waits out the fades, and then turns the dialog's
// answers into page turns or Hide. Once the dialog is hidden, the same method drops the request,
// destroys the dialog and lifts the input blocks. An enlarged guide picture takes over the guide's
// update until it has closed.
constexpr uint32_t kBooksVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kBooksBlocked = Controls::STYLE_INPUT_BLOCKED;
// This answer is also put in by the code itself: for the automatic hint in both books, and for a
// press outside the guide.
constexpr int32_t kClose = 1004;

// The tab a notebook answer selects, -1 for other answers.
int32_t TabOfAnswer(int32_t nAnswer)
{
    // The answers do not run in tab order (1006, 1008, 1005, 1007 for tabs 0 to 3), so the tab
    // cannot be had by subtracting a base number.
    switch (nAnswer) {
    case 1006: return 0;
    case 1008: return 1;
    case 1005: return 2;
    case 1007: return 3;
    default: return -1;
    }
}

}  // namespace

// --- Builders ---

CRefPtr<CQuestNoteBookDlg> CPartDialogSteps::CreateNotebookDialog(const CString& text)
{
    CRefPtr<CQuestNoteBookDlg> pDialog = BuildDialog<CQuestNoteBookDlg>(
        "dlg", m_game.GetResources().GetTextFont().Get(), nullptr, m_game.GetResources().GetNotebookPlace().Get());
    pDialog->SetChildText(1002, text);
    pDialog->SetNumberFont(m_game.GetResources().GetNumbersFont());
    // The bookmark is set without touch input only. If the notebook sprites are not there, a null
    // texture is passed.
    if (!m_game.IsTouchInput())
        pDialog->SetBookmark(m_game.GetResources().GetNotebookSprites()
                                 ? m_game.GetResources().GetNotebookSprites()->GetAnimSpriteTexture("selected_tab")
                                 : nullptr);
    return pDialog;
}

CRefPtr<CQuestGuideDlg> CPartDialogSteps::CreateGuideDialog(const CString& text)
{
    CRefPtr<CQuestGuideDlg> pDialog = BuildDialog<CQuestGuideDlg>("dlg", m_game.GetResources().GetTextFont().Get(),
                                                                  nullptr, m_game.GetResources().GetGuidePlace().Get());
    pDialog->SetChildText(1002, text);
    pDialog->SetPageFont(m_game.GetResources().GetFractionFont());
    return pDialog;
}

CRefPtr<Controls::CBaseControl> CPartDialogSteps::GetCoinCounter() const
{
    // The result is null while the menu button dialog does not exist, so it has to be fetched anew
    // in each step and not kept.
    return m_game.GetHud().GetMenuButtonDialog()
               ? m_game.GetHud().GetMenuButtonDialog()->FindChild(HudIds::kCoinCounter)
               : nullptr;
}

void CPartDialogSteps::PlaceNotebookDialog() { PlaceRaisedDialog(m_game.GetDialogs().GetNotebook().Get()); }

void CPartDialogSteps::PlaceGuideDialog() { PlaceRaisedDialog(m_game.GetDialogs().GetGuide().Get()); }

bool CPartDialogSteps::IsClickOutsideControl(const Controls::CBaseControl* pControl) const
{
    // The test is made on the press, not the release, and without a press in this step the answer
    // is false. The control is not looked at before a press, but from then on it must not be null.
    if (!WasLeftPressed())
        return false;
    const Engine::Geometry::CIntRect screen = pControl->GetScreenOffset();
    const Engine::Geometry::CPoint point = GetMousePoint();
    const int32_t nRight = screen.left + (pControl->m_rcWindow.right - pControl->m_rcWindow.left);
    const int32_t nBottom = screen.top + (pControl->m_rcWindow.bottom - pControl->m_rcWindow.top);
    // Right and bottom edges belong to the outside. For a control at x = 100 that is 50 wide, 149
    // is inside and 150 is outside.
    return point.x < screen.left || point.x >= nRight || point.y < screen.top || point.y >= nBottom;
}

void CPartDialogSteps::UpdateNotebook(bool& bBusy, double fTime, double fStep)
{
    // A request stored in the dialogs waits until the game is no longer busy and is taken before
    // the book opens, so it opens the book once.
    if (m_game.GetDialogs().IsNotebookRequested() && !m_game.IsBusy()) {
        m_game.GetDialogs().TakeNotebookRequest();
        m_game.GetObjectHost().OpenNotebook();
    }
    // The notebook's own request does not wait: the current interaction is cancelled and flights
    // are finished first, so the book opens over a settled scene. The request stays set while the
    // book is open, hence the check for an empty slot.
    if (m_game.GetWindows().GetNotebook() && m_game.GetWindows().GetNotebook()->IsOpenRequested() &&
        !m_game.GetDialogs().GetNotebook()) {
        m_game.GetLocationHost().CancelInteraction(true, true, false, true);
        m_game.GetNavigation().FinishFlights(fTime, fStep);
        m_game.GetObjectHost().OpenNotebook();
    }
    if (!m_game.GetDialogs().GetNotebook())
        return;
    CQuestNoteBookDlg& dialog = *m_game.GetDialogs().GetNotebook();
    CRefPtr<Controls::CBaseControl> pCoins = GetCoinCounter();
    // Repeated in each step while the dialog exists; the closing branch below undoes it.
    SetStyleBits(pCoins.Get(), kBooksBlocked, true);
    if (dialog.IsHidden()) {
        SetStyleBits(pCoins.Get(), kBooksBlocked, false);
        SetStyleBits(&dialog, kBooksVisible, false);
        // The request must be dropped together with the slot. Otherwise the next step would find a
        // request and no dialog, and open the book again.
        if (m_game.GetWindows().GetNotebook())
            m_game.GetWindows().GetNotebook()->DropOpenRequest();
        dialog.Destroy();
        m_game.GetDialogs().SetNotebook(nullptr);
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBooksBlocked, false);
        SetStyleBits(m_game.GetHud().GetMenuButtonDialog().Get(), kBooksBlocked, false);
        // The notebook's sprite list gives up its holder's entries, except those owned by the
        // game's own sprite files. The list may be of another type, in which case the cast gives
        // null and nothing is released.
        if (m_game.GetGameApplication() != nullptr && m_game.GetResources().GetSprFiles()) {
            if (auto* pList = dynamic_cast<PlaceSDK::CPlaceSprFileList*>(
                    &m_game.GetResources().GetNotebookPlace()->GetSpriteFiles()))
                m_game.GetGameApplication()->ReleaseHolderEntriesExceptOwned(pList->GetHolder(),
                                                                             *m_game.GetResources().GetSprFiles());
        }
        m_game.RunLoadingStep(false, false, -1, 0.0);
        return;
    }
    if (dialog.IsFading())
        return;

    // The game counts as busy only while the book stands still on the screen; the hidden and
    // fading steps have returned above.
    bBusy = true;
    if (WasLeftReleased()) {
        // Child 1015 marks the area that counts as the book. It is used without a null check, so
        // the notebook's layer has to contain it.
        const CRefPtr<Controls::CBaseControl> pBook = dialog.GetChildByID(1015);
        const Engine::Geometry::CIntRect area = pBook->GetScreenOffset();
        const Engine::Geometry::CPoint point = GetMousePoint();
        const bool bInside =
            point.x >= area.left && point.x < area.left + (pBook->m_rcWindow.right - pBook->m_rcWindow.left) &&
            point.y >= area.top && point.y < area.top + (pBook->m_rcWindow.bottom - pBook->m_rcWindow.top);
        // A release outside the book closes it as kClose does. The answer is forgotten first, so a
        // button result from the same step cannot act on a closing book.
        if (!bInside) {
            dialog.ForgetAnswer();
            SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBooksBlocked, false);
            m_game.PlayInterfaceSound("book_close");
            dialog.Hide();
            PartSteps::SetBookButtonOpen(m_game.GetHud().GetHudDialog().Get(), false);
            return;
        }
    }
    const int32_t nAnswer = m_game.GetHints().IsAutoHintNow() ? kClose : dialog.GetAnswer();
    if (nAnswer == 0)
        return;
    // The answer is taken before it is handled, so one press turns one spread even though this
    // method runs in each step.
    dialog.ForgetAnswer();
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBooksBlocked, false);
    switch (nAnswer) {
    // PrevSpread and NextSpread report whether the spread changed; at a point where they return
    // false, no page sound is played.
    case 1002:
        if (m_game.GetWindows().GetNotebook() && m_game.GetWindows().GetNotebook()->PrevSpread())
            m_game.PlayInterfaceSound("page_turn");
        break;
    case 1003:
        if (m_game.GetWindows().GetNotebook() && m_game.GetWindows().GetNotebook()->NextSpread())
            m_game.PlayInterfaceSound("page_turn");
        break;
    case kClose:
        m_game.PlayInterfaceSound("book_close");
        dialog.Hide();
        PartSteps::SetBookButtonOpen(m_game.GetHud().GetHudDialog().Get(), false);
        return;
    default:
        if (TabOfAnswer(nAnswer) >= 0 && m_game.GetWindows().GetNotebook())
            m_game.GetWindows().GetNotebook()->SelectSection(TabOfAnswer(nAnswer));
        break;
    }
    // Reached by the page and tab answers, and by unknown ones, since the close answer has
    // returned. The notebook's state has changed by now, and the dialog is brought up to date with
    // it.
    dialog.Refresh();
}

void CPartDialogSteps::BuildNotebookPages(int32_t nChapterIndex)
{
    if (!m_game.GetDialogs().HasNotebookPages() || !m_game.GetResources().GetNotebookPlace() ||
        !m_game.GetWindows().GetNotebook())
        return;
    // The index counts from zero and the markers from one: index 2 looks for "chapter3".
    const CString marker = CString::Format("chapter%i", nChapterIndex + 1);
    for (const char* pLayer : {"hystory", "spells"}) {
        PlaceSDK::CPlaceLayerInstance* pInstance = m_game.GetResources().GetNotebookPlace()->FindLayer(pLayer);
        const CRefPtr<CNotebookSection> pSection = m_game.GetWindows().GetNotebook()->FindSectionByName(pLayer);
        if (pInstance == nullptr || pSection == nullptr)
            continue;
        PlaceSDK::CPlaceLayer& layer = *pInstance->GetLayer();
        // Groups standing before the marker become pages, in the layer's order. For the objects A,
        // chapter1, B, chapter2, C and index 1, the groups A and B are taken and C is left out. If
        // the marker is not in the layer, the whole layer is taken.
        for (int32_t i = 0; i < layer.GetObjectCount(); ++i) {
            PlaceSDK::CPlaceObject* pObject = layer.GetObject(i);
            if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(pObject)) {
                // Pages are found by the group's name, so a group whose name already has a page
                // adds to that page and no second page of the same name appears.
                const int32_t nPage = pSection->IndexOfPage(pObject->GetName());
                const CRefPtr<CNotebookPage> pPage =
                    nPage >= 0 ? pSection->GetPageAt(nPage) : pSection->AddPage(pObject->GetName());
                AddGroupToNotebookPage(*pPage, *pGroup, m_game.GetEnvironment().GetLocaleManager());
                // Groups skip the marker test, so a group that bears the marker's name is still a
                // page and does not end the walk.
                continue;
            }
            // The break ends this layer only; the other layer is walked up to its own marker.
            if (pObject->GetName().Equals(marker))
                break;
        }
    }
}

// --- Strategy guide ---

void CPartDialogSteps::OpenGuideBook()
{
    // On the small layout the guide stays shut while the location still has items to find.
    if (m_game.IsSmallLayout() && m_game.GetCurrentLocation() != nullptr &&
        m_game.GetCurrentLocation()->HasItemsToFind())
        return;
    OpenGuide();
    // The sound belongs to this entry point; a guide opened by UpdateGuide through a request calls
    // OpenGuide directly and stays silent.
    m_game.PlayInterfaceSound("book_open");
}

void CPartDialogSteps::OpenGuide()
{
    m_game.GetDialogs().SetGuide(CreateGuideDialog(CString()));
    if (auto* pDesktop = m_game.GetGameApplication() != nullptr
                             ? dynamic_cast<Controls::CDesktopManager*>(m_game.GetGameApplication()->GetDesktop())
                             : nullptr)
        pDesktop->SetFocus(m_game.GetDialogs().GetGuide().Get());
    m_game.GetDialogs().GetGuide()->SetEffects(CPuzzleDlg::EFFECT_NONE, CPuzzleDlg::EFFECT_NONE);
    // The dialog gets its guide before Open is called. UpdateGuide calls Open again whenever the
    // current page may have changed.
    m_game.GetDialogs().GetGuide()->SetGuide(m_game.GetWindows().GetStrategyGuide());
    const bool bTouch = m_game.IsTouchInput();
    // On touch input the scroller is created for device profiles other than 3 and 4, and before
    // the first Open.
    if (bTouch && m_game.GetGameApplication()->GetDeviceProfile() != 3 &&
        m_game.GetGameApplication()->GetDeviceProfile() != 4)
        m_game.GetDialogs().GetGuide()->CreateScroller();
    m_game.GetDialogs().GetGuide()->Open();
    m_game.GetDialogs().GetGuide()->ResetPan();
    PlaceGuideDialog();
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBooksBlocked, true);
    SetStyleBits(m_game.GetDialogs().GetGuide().Get(), kBooksVisible, true);
    m_game.GetDialogs().GetGuide()->SetBackground(PartSteps::FindAppearObject(m_game.GetResources().GetGuidePlace().Get()));
    m_game.GetDialogs().GetGuide()->SetShowDuration(1.0f);
    m_game.GetDialogs().GetGuide()->Show();
    // The pause dialog is blocked for touch input only, and UpdateGuide lifts that block under the
    // same condition.
    if (bTouch)
        SetStyleBits(m_game.GetDialogs().GetPause().Get(), kBooksBlocked, true);
}

void CPartDialogSteps::OpenGuidePicture(int32_t nScreenshot)
{
    // The guide dialog is passed to the builder, so it must be open by now. Once this slot is
    // filled, UpdateGuide serves the picture and leaves the guide's own input alone.
    m_game.GetDialogs().SetGuidePicture(BuildDialog<CQuestGuidePictureDlg>(
        "picture_dlg", m_game.GetResources().GetTextFont().Get(), m_game.GetDialogs().GetGuide().Get(),
        m_game.GetResources().GetGuidePlace().Get()));
    if (auto* pDesktop = m_game.GetGameApplication() != nullptr
                             ? dynamic_cast<Controls::CDesktopManager*>(m_game.GetGameApplication()->GetDesktop())
                             : nullptr)
        pDesktop->SetFocus(m_game.GetDialogs().GetGuidePicture().Get());
    // The current page is handed over along with the picture's number, so the selection is tied to
    // the page the picture was opened from.
    if (m_game.GetWindows().GetStrategyGuide())
        m_game.GetWindows().GetStrategyGuide()->SelectPage(
            nScreenshot, m_game.GetWindows().GetStrategyGuide()->GetCurrentPage().Get());
    m_game.GetDialogs().GetGuidePicture()->SetPicture(nScreenshot);
    PlaceRaisedDialog(m_game.GetDialogs().GetGuidePicture().Get());
    SetStyleBits(m_game.GetDialogs().GetGuidePicture().Get(), kBooksVisible, true);
    m_game.GetDialogs().GetGuidePicture()->Show();
}

void CPartDialogSteps::UpdateGuide(bool& bBusy, double fTime, double fStep)
{
    if (!m_game.GetWindows().GetStrategyGuide())
        return;
    CStrategyGuide& guide = *m_game.GetWindows().GetStrategyGuide();
    // While a picture is up, both ways out of this block return, so a click that closes the
    // picture cannot also reach the page beneath it.
    if (m_game.GetDialogs().GetGuidePicture() && m_game.GetDialogs().GetGuide()) {
        CQuestGuidePictureDlg& picture = *m_game.GetDialogs().GetGuidePicture();
        if (picture.IsHidden()) {
            picture.Destroy();
            m_game.GetDialogs().SetGuidePicture(nullptr);
            // The guide's page is opened again once the picture is gone, and its input is taken up
            // in the next step.
            m_game.GetDialogs().GetGuide()->Open();
            return;
        }
        const bool bClose =
            m_game.GetHints().IsAutoHintNow() || (!picture.IsFading() && IsClickOutsideControl(&picture));
        // The automatic hint passes over the fading test, so the hide request is checked as well;
        // otherwise the sound and Hide would repeat in each step of the fade.
        if (bClose && !picture.IsHideRequested()) {
            m_game.PlayInterfaceSound("book_close");
            picture.Hide();
        }
        return;
    }
    // The request outlives the opening and is dropped when the guide has closed, so the empty slot
    // is what makes this run once.
    if (guide.IsOpenRequested() && !m_game.GetDialogs().GetGuide()) {
        m_game.GetLocationHost().CancelInteraction(true, true, false, true);
        m_game.GetNavigation().FinishFlights(fTime, fStep);
        OpenGuide();
    }
    if (!m_game.GetDialogs().GetGuide())
        return;
    CQuestGuideDlg& dialog = *m_game.GetDialogs().GetGuide();
    const bool bTouchPhone = m_game.IsSmallLayout();
    const bool bTouch = m_game.IsTouchInput();
    Engine::Geometry::CPoint point = GetMousePoint();
    // The small layout uses the point of the tap the dialog recognised, not the current pointer
    // position.
    if (bTouchPhone)
        point = dialog.GetTapPoint();
    // The page's elements stand in the dialog, where the view moved the page.
    const Engine::Geometry::CVector2 pagePoint =
        dialog.ScreenToPage({static_cast<float>(point.x), static_cast<float>(point.y)});
    const CRefPtr<CGuidePageElement> pPage = guide.GetCurrentPage();
    int32_t nTarget = -1;
    // A hit needs a target of zero or more; an element that is struck but leaves the target at -1
    // does not count.
    const bool bHit = pPage && pPage->HitTest(pagePoint, nTarget) && nTarget >= 0;
    if (bHit)
        m_game.GetPointer().Request(12);
    const bool bRelease = bTouchPhone ? dialog.IsTapped() : WasLeftReleased();
    // On the small layout a tap is enough, on other touch devices the release must also be a tap,
    // and without touch the release alone will do.
    if (bHit && bRelease && (!bTouch || dialog.IsTapped())) {
        // The target's meaning depends on the page: on page 0 it is the page to open, on the
        // others the number of the picture to enlarge.
        if (guide.GetCurrentPageIndex() == 0) {
            // A table entry leads to its chapter's first page.
            guide.OpenPage(nTarget);
            dialog.Open();
            // The view returns to its start, since the pan belonged to the page just left.
            dialog.ResetPan();
        } else {
            m_game.RunLoadingStep(true, false, -1, 0.0);
            OpenGuidePicture(nTarget);
        }
    }

    CRefPtr<Controls::CBaseControl> pCoins = GetCoinCounter();
    SetStyleBits(pCoins.Get(), kBooksBlocked, true);
    // Undoes what OpenGuide and the steps since have set: the blocks on the coins, HUD, menu and
    // pause dialogs, and the open request, which would otherwise open the guide again in the next
    // step.
    if (dialog.IsHidden()) {
        SetStyleBits(pCoins.Get(), kBooksBlocked, false);
        SetStyleBits(&dialog, kBooksVisible, false);
        guide.DropOpenRequest();
        dialog.Destroy();
        m_game.GetDialogs().SetGuide(nullptr);
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBooksBlocked, false);
        SetStyleBits(m_game.GetHud().GetMenuButtonDialog().Get(), kBooksBlocked, false);
        if (bTouch)
            SetStyleBits(m_game.GetDialogs().GetPause().Get(), kBooksBlocked, false);
        if (guide.GetCommonSprites() != nullptr)
            guide.GetCommonSprites()->SetSpriteFlags(0);
        if (guide.GetSprites() != nullptr)
            guide.GetSprites()->SetSpriteFlags(0);
        m_game.RunLoadingStep(false, false, -1, 0.0);
        return;
    }
    // Answers wait until the guide is fully shown. Until then the game is not reported as busy.
    if (dialog.IsFading() || !dialog.IsFullyShown())
        return;

    bBusy = true;
    int32_t nAnswer = m_game.GetHints().IsAutoHintNow() ? kClose : dialog.GetAnswer();
    // A press outside closes the guide, but a button's answer from the same step comes first: with
    // answer 1003 the page turns and the press is not tested.
    if (nAnswer == 0 && IsClickOutsideControl(&dialog))
        nAnswer = kClose;
    if (nAnswer == 0)
        return;
    dialog.ForgetAnswer();
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBooksBlocked, false);
    // Stays false when the guide has no page to turn to; then neither the sound nor the pan reset
    // follows, and a player at the last page keeps the view.
    bool bTurned = false;
    switch (nAnswer) {
    case 1002: bTurned = guide.TurnBack(); break;
    case 1003: bTurned = guide.TurnForward(); break;
    case 1102: bTurned = guide.TurnToContents(); break;
    case kClose:
        m_game.PlayInterfaceSound("book_close");
        dialog.Hide();
        return;
    // An unknown answer has already been forgotten above, so it is dropped without opening the
    // page again.
    default: return;
    }
    if (bTurned)
        m_game.PlayInterfaceSound("page_turn");
    dialog.Open();
    if (bTurned)
        dialog.ResetPan();
}
