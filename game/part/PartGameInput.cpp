// Play mode's interaction of one update step: which quest object a press uses, what a press on nothing does, the
// streak of hidden-object items found in a row, the way out of a hidden-object scene and the inventory's input.

#include "engine/app/Input.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

constexpr double kStreakSeconds = 60.0;
// A tutorial balloon pointing at an item of the inventory stands this far above the item's cell.
constexpr int32_t kBalloonAboveCell = 25;


bool Contains(const CRect& rect, float x, float y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

const Engine::CString& BlockName(const CQuestObject* pObject)
{
    static const Engine::CString kNone;
    return pObject->m_pObjectBlock != nullptr ? pObject->m_pObjectBlock->m_sName : kNone;
}

}  // namespace

bool CPartGame::IsObjectClickable(const CQuestObject* pObject, const CQuestLocationController* pLocation) const
{
    return pObject->m_pLocation == pLocation && pObject->m_bActive && !pObject->IsHidden() &&
           pObject->m_nCursorType != 4;
}

bool CPartGame::IsPointInExitArea(const CRect& rect, float x, float y) const
{
    return !IsLive(m_dialogs.GetLocationComplete().Get()) && m_chapter.GetCurrentLocation() != nullptr &&
           m_chapter.GetCurrentLocation()->IsHiddenObjectScene() && !IsTransitionRunning() && Contains(rect, x, y) &&
           !(m_dialogs.GetPause() && m_dialogs.GetPause()->IsShownInChain(true)) && !m_dialogs.IsGuideOpen();
}

void CPartGame::HandleExitArea(const CRect& rect, float x, float y, bool& bClick, double fGameTime, double fGameStep)
{
    if (IsTouchInput() || !IsPointInExitArea(rect, x, y))
        return;
    m_pointer.Request(10);
    if (!bClick)
        return;
    GoBack(true, fGameTime, fGameStep);
    LeaveHiddenObjectScene(fGameTime, fGameStep);
    bClick = false;
}

bool CPartGame::IsClickEffectAllowed() const
{
    if (m_input.GetStep().bScenePlaying || m_pending.IsInventoryHiddenAfterScene())
        return false;
    if (m_chapter.GetCurrentLocation() != nullptr && m_chapter.GetCurrentLocation()->HasFlaggedScene())
        return false;
    if (IsTouchInput() && m_windows.GetInventory() && m_windows.GetInventory()->SelectedItemLocks())
        return false;
    return true;
}

void CPartGame::UpdateQuestObjects(const Engine::CString* pBalloonTarget)
{
    SStepInput& in = m_input.GetStep();
    const bool bTouch = IsTouchInput();
    const bool bAutomatic = IsAutoPlayActive() || m_hints.IsAutoHintNow();
    const bool bHitTests = !bTouch || in.bPress || in.bDragAct;
    for (CQuestObject* pObject : m_chapter.GetQuestObjects()) {
        const bool bCurrent =
            pObject->m_pLocation == m_chapter.GetCurrentLocation() && m_chapter.GetCurrentLocation() != nullptr;
        if (bCurrent && bHitTests) {
            if (pObject->m_bActive && !pObject->IsHidden() && !pObject->m_bDone)
                m_frame.GetActiveObjects().push_back(pObject);
            bool bHit = false;
            if (!bTouch || bAutomatic) {
                bHit = pObject->HitTest(in.location) || (in.bHasDropRect && pObject->Overlaps(in.dropRect));
            } else {
                bHit = in.bHasDropRect ? pObject->Overlaps(in.dropRect) : pObject->HitTest(in.location);
            }
            if (bHit)
                m_frame.GetPointerList().push_back(pObject);
        }
        pObject->UpdateStep(in.fGameTime, in.fGameStep, bCurrent);
        if (in.bRelease)
            pObject->OnRelease(in.fGameTime, in.fGameStep, bCurrent);
        if ((bCurrent || (pObject->m_pLocation != nullptr && pObject->m_pLocation == m_transition.GetSource())) &&
            pObject->HasCustomRender())
            m_frame.SetCustomRender(true);
        if (pBalloonTarget != nullptr && !pBalloonTarget->IsEmpty() && BlockName(pObject).Equals(*pBalloonTarget))
            PointTutorialBalloonAt(*pObject);
    }
}

void CPartGame::PointTutorialBalloonAt(const CQuestObject& object)
{
    // The object's centre, or its first setting point, on the screen.
    CVector2 point{(object.m_bounds.left + object.m_bounds.right) / 2.0f,
                   (object.m_bounds.top + object.m_bounds.bottom) / 2.0f};
    if (object.m_pPlaceObject != nullptr) {
        const PlaceSDK::CPlaceObject& place = object.m_pPlaceObject->GetObject();
        if (!PlaceSDK::GetNthSettingNameOfKind4(place.GetCustomProperties(), 0).IsEmpty()) {
            const Engine::Geometry::CPoint first = CQuestObject::GetControlPointScreenPos(place, 0);
            point = {static_cast<float>(first.x), static_cast<float>(first.y)};
        }
    }
    const CVector2 screen = m_spaces.GetView().TransformPoint(point);
    int32_t x = static_cast<int32_t>(std::floor(screen.x + 0.5f));
    int32_t y = static_cast<int32_t>(std::floor(screen.y + 0.5f));
    const int32_t nDevice = m_pGameApp != nullptr ? m_pGameApp->GetDeviceProfile() : 0;
    if (IsTouchInput() && nDevice >= 2 && nDevice <= 4) {
        x += 25;
        y -= 85;
    }
    m_guidance.SetTutorialBalloonPos(x, y);
}

void CPartGame::UpdateQuestObjectsPassive()
{
    SStepInput& in = m_input.GetStep();
    for (CQuestObject* pObject : m_chapter.GetQuestObjects()) {
        const bool bCurrent =
            pObject->m_pLocation == m_chapter.GetCurrentLocation() && m_chapter.GetCurrentLocation() != nullptr;
        pObject->UpdateStep(in.fGameTime, in.fGameStep, bCurrent);
        if (in.bRelease)
            pObject->OnRelease(in.fGameTime, in.fGameStep, bCurrent);
        if ((bCurrent || (pObject->m_pLocation != nullptr && pObject->m_pLocation == m_transition.GetSource())) &&
            pObject->HasCustomRender())
            m_frame.SetCustomRender(true);
    }
}

void CPartGame::RouteClicks(double /*fNow*/, double /*fStep*/)
{
    SStepInput& in = m_input.GetStep();
    CQuestLocationController* pLocation = m_chapter.GetCurrentLocation();
    const bool bTouch = IsTouchInput();
    const bool bAutomatic = IsAutoPlayActive() || m_hints.IsAutoHintNow();
    const bool bHOScene = pLocation != nullptr && pLocation->IsHiddenObjectScene();
    Engine::CRefPtr<CQuestTutorial> pTutorial = GetTutorial();
    const bool bTutorial = IsLive(pTutorial.Get());

    // 1. Flags.
    if (in.bPanelOpen)
        in.bOverUi = in.bOverHud = false;
    if ((pLocation != nullptr && pLocation->IsFlaggedScenePlaying()) || in.bOverUi)
        in.bPress = in.bRightPress = false;
    m_frame.GetPointerList().clear();
    m_frame.GetActiveObjects().clear();
    in.bAct = !in.bTransition && !IsBusy() && !in.bOverUi && !in.bOverHud &&
              !IsLive(m_fades.GetChapterEndFade().Get()) && !IsLive(m_fades.GetExitFade().Get()) && in.bInputAllowed &&
              !in.bScenePlaying;
    if (IsLive(m_dialogs.GetLocationComplete().Get())) {
        in.bAct = false;
        in.bPress = false;
        in.bOverUi = true;
    }

    // 2. The tutorial's target.
    Engine::CString target;
    bool bTargetFlag1 = false, bTargetFlag2 = false, bShowing = false, bPotQuest = false;
    if (bTutorial) {
        bShowing = pTutorial->GetStepObject(target, bTargetFlag1, bTargetFlag2);
        if (bShowing && bTargetFlag2)
            in.bAct = true;
    }
    bool bBalloonReset = false;
    // Under touch input a balloon keeps pointing while its step shows or hides.
    const CQuestTutorialStep* pStep = bTutorial ? pTutorial->GetStep() : nullptr;
    const bool bKeepBalloon = bTouch && pStep != nullptr && (pStep->m_bShown || pStep->m_bHidden);
    if ((in.bAct || m_dialogs.GetPause()) && !bKeepBalloon) {
        m_guidance.ClearTutorialBalloonPos();
        bBalloonReset = true;
    }
    if (m_dialogs.IsClassicBalloonOpen() && IsLive(m_dialogs.GetHintBalloon().Get())) {
        target = "pot_quest";
        in.bAct = true;
        bShowing = true;
        bPotQuest = true;
    }

    // 3. The quest objects; the step's object gives its balloon's position.
    if (in.bAct || (bTouch && in.bDragAct))
        UpdateQuestObjects(bShowing && !bTargetFlag1 ? &target : nullptr);
    else
        UpdateQuestObjectsPassive();
    if (bTouch && in.bDragAct) {
        for (const CQuestObject* pObject : m_frame.GetPointerList()) {
            if (!pObject->m_bInInventory)
                m_input.FadeDragIn();
        }
        // A locking item dropped on an object it can be used on acts at once, without a second tap.
        const CQuestObject* pItem = m_windows.GetInventory() ? m_windows.GetInventory()->GetSelected() : nullptr;
        if (pItem != nullptr && m_windows.GetInventory()->SelectedItemLocks()) {
            for (const CQuestObject* pObject : m_frame.GetPointerList()) {
                if (FindUseActionBlock(*pItem, *pObject, false) != nullptr) {
                    in.bPress = true;
                    break;
                }
            }
        }
    }
    // 4. A step's item in the inventory: the balloon points just above its cell.
    if (bBalloonReset && bShowing && !bTargetFlag2 && m_windows.GetInventory()) {
        // (0, 0): no item's object has the step's block.
        const Engine::Geometry::CPoint cell = m_windows.GetInventory()->GetItemScreenPositionByName(target);
        if (cell.x != 0 || cell.y != 0) {
            m_guidance.SetTutorialBalloonPos(
                cell.x, cell.y - (bTouch ? m_windows.GetInventory()->GetHeight() : kBalloonAboveCell));
        }
    }

    // 5. Under the classic hint's restriction only its object reacts.
    if (!m_frame.GetPointerList().empty() && bPotQuest) {
        CQuestObject* pPot = nullptr;
        for (CQuestObject* pObject : m_frame.GetPointerList()) {
            if (BlockName(pObject).Equals("pot_quest"))
                pPot = pObject;
        }
        m_frame.GetPointerList().clear();
        if (pPot != nullptr)
            m_frame.GetPointerList().push_back(pPot);
        if (m_pGameApp != nullptr && m_pGameApp->GetInput() != nullptr) {
            const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
            in.bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        }
    }

    // 6. Hover.
    for (CQuestObject* pObject : m_frame.GetPointerList()) {
        if (bTutorial && !pTutorial->FilterClick(BlockName(pObject), -1, false))
            continue;
        if (!bTouch)
            pObject->OnHover(in.fGameTime, in.fGameStep);
        else if (!(m_windows.GetInventory() && m_windows.GetInventory()->IsItemDragged())) {
            pObject->m_bTouchHover = true;
            m_input.MarkTouchHover();
        }
    }

    // 7. A press on the last step uses an object of the pointer list, the last in object order first.
    CQuestObject* pEnded = nullptr;
    if (in.bPress && IsLastStep() && !m_frame.GetPointerList().empty()) {
        if (bPotQuest && m_dialogs.GetHintBalloon())
            m_dialogs.GetHintBalloon()->m_nResult = 1002;
        if (!bHOScene)
            m_input.BreakFindStreak();
        const bool bDragged = m_windows.GetInventory() && m_windows.GetInventory()->GetSelected() != nullptr;
        const int32_t nCount = static_cast<int32_t>(m_frame.GetPointerList().size());
        for (int32_t i = nCount - 1; i >= 0; --i) {
            CQuestObject* pObject = m_frame.GetPointerList()[static_cast<size_t>(i)];
            if (pObject->m_bHOItem && !bAutomatic) {
                const bool bOffered =
                    m_windows.GetInventory() &&
                    (bHOScene && pLocation->m_bItemListFlag ? m_windows.GetInventory()->IsItemAnimating(pObject)
                                                            : m_windows.GetInventory()->IsItemGroupMarked(pObject));
                if (!bOffered)
                    continue;
            }
            if (bTutorial && !pTutorial->FilterClick(BlockName(pObject), -1, false)) {
                pEnded = pObject;
                break;
            }
            if (bDragged && pObject->m_bLetsItemsPass && nCount > 1 && i == nCount - 1)
                pObject = m_frame.GetPointerList()[static_cast<size_t>(nCount - 2)];
            const bool bTouchPass = bTouch && pObject->m_bPassThrough && nCount == 2 && i == 1;
            const bool bUse = bHOScene || (CanInteractWith(pObject) && !bTouchPass) || i == 0 || nCount == 1 ||
                              (!(bDragged && pObject->m_bLetsItemsPass) && !bTouchPass);
            if (!bUse)
                continue;
            pObject->OnClick(in.fGameTime, in.fGameStep);
            in.pUsed = pObject;
            pEnded = pObject;
            m_input.ClearMisclicks();
            break;
        }

        // 8. The find streak.
        if (pEnded != nullptr && pEnded->m_bHOItem) {
            const int32_t nStreak = m_input.CountFind(in.fGameTime);
            CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
            if (bHOScene && AreAchievementsEnabled() && pProfile != nullptr) {
                const bool bQuick = in.fGameTime - m_input.GetFindStreakStart() < kStreakSeconds;
                const struct {
                    bool bHolds;
                    int32_t nId;
                } rules[] = {{nStreak == 3 && bQuick, 103}, {nStreak == 5 && bQuick, 107},
                             {nStreak == 7 && bQuick, 110}, {nStreak >= 5, 205},
                             {nStreak >= 7, 207},           {nStreak >= 10, 210}};
                for (const auto& rule : rules) {
                    if (rule.bHolds && !pProfile->HasId(rule.nId)) {
                        UnlockAchievement(rule.nId);
                        break;
                    }
                }
            }
        }
        if (bTouch && m_windows.GetInventory() && m_windows.GetInventory()->GetSelected() != nullptr &&
            m_windows.GetInventory()->IsItemDragged() && !m_windows.GetInventory()->SelectedItemLocks())
            m_windows.GetInventory()->CancelSelection(true);
    }

    // 9. Empty space.
    float afInventory[4];
    GetInventoryRect(afInventory);
    const CRect inventoryRect{afInventory[0], afInventory[1], afInventory[2], afInventory[3]};
    if (m_frame.GetPointerList().empty()) {
        if (in.bPress && !in.bOverUi && !in.bOverHud) {
            m_input.BreakFindStreak();
            if (bHOScene)
                m_progress.CountEmptyClick(true);
            else
                m_progress.CountEmptyClick(false);
            if (pLocation != nullptr)
                ++pLocation->m_nEmptyClicks;
            EndFloatingMessage();
            const CRect inner = GetInventoryInnerOnScreen();
            Engine::IGameGraphics* pGraphics = m_pGameApp != nullptr ? m_pGameApp->GetGameGraphics() : nullptr;
            if (!Contains(inner, in.mouse.x, in.mouse.y) && pGraphics != nullptr && pGraphics->GetDesktopCursor() == 1) {
                const bool bClaimed =
                    bTouch && ((pLocation != nullptr && pLocation->GetActiveLogicObject()) ||
                               (m_windows.GetInventory() && m_windows.GetInventory()->SelectedItemLocks()));
                Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetCommonSampleBank();
                if (!bClaimed && pBank)
                    pBank->PlayFx("miss_click");
            }
            if ((!bTouch || !m_hints.IsAutoHintNow()) && pLocation != nullptr)
                m_navigation.HandleEmptySpace(true, pLocation, in.bOverUi, in.bOverHud, in.location, inventoryRect,
                                              in.mouse, in.bPress, in.bAct, m_spaces.GetView(), in.fGameTime,
                                              in.fGameStep);
            if (bTouch && m_windows.GetInventory() && m_windows.GetInventory()->GetSelected() != nullptr) {
                // An item dropped on nothing goes back to its cell, except an item that locks while the finger
                // stays down, and except during a location change or the release that started a locking drag.
                const bool bLocks = m_windows.GetInventory()->SelectedItemLocks();
                if (m_windows.GetInventory()->IsItemDragged()) {
                    in.bPress = false;
                    if (!bLocks || in.bRelease)
                        m_windows.GetInventory()->CancelSelection(true);
                } else if (!IsTransitionRunning() &&
                           !(in.bRelease && m_windows.GetInventory()->IsDragStarted() && bLocks)) {
                    m_windows.GetInventory()->CancelSelection(true);
                }
            }
        } else if ((!bTouch || !m_hints.IsAutoHintNow()) && pLocation != nullptr) {
            m_navigation.HandleEmptySpace(false, pLocation, in.bOverUi, in.bOverHud, in.location, inventoryRect,
                                          in.mouse, in.bPress, in.bAct, m_spaces.GetView(), in.fGameTime, in.fGameStep);
        }
    }

    // 10. The way out of a hidden-object scene.
    HandleExitArea(inventoryRect, in.mouse.x, in.mouse.y, in.bPress, in.fGameTime, in.fGameStep);

    // 11. The click effect.
    if (!in.bOverHud && !in.bOverUi && in.bPress && IsClickEffectAllowed())
        ShowClickEffect();
    in.bOverHud = in.bOverHud || in.bOverUi;

    // 12. The inventory.
    if (!in.bPanelOpen) {
        const bool bOwnList = bHOScene && pLocation->m_bItemListFlag;
        UpdateInventoryInput(bOwnList, in.bPress, in.bRightPress, in.bCheatA, in.bCheatZ, in.bRelease,
                             in.bInputAllowed, in.fGameTime, in.fGameStep, in.hud);
    }
    if (m_windows.GetInventory() && m_pGameApp != nullptr && m_pGameApp->GetGraphics() != nullptr &&
        in.mouse.y > static_cast<float>(m_pGameApp->GetGraphics()->m_videoMode.m_nHeight -
                                        m_windows.GetInventory()->GetHeight()))
        in.bOverHud = true;
}

void CPartGame::UpdateInventoryInput(bool bHOWithOwnList, bool& bPress, bool& bRightPress, bool bCheatA, bool bCheatZ,
                                     bool bRelease, bool bInputAllowed, double fGameTime, double fGameStep,
                                     const CVector2& pointer)
{
    if (!m_windows.GetInventory())
        return;
    const Engine::Geometry::CPoint at = m_windows.GetInventory()->ScreenToPanel(pointer);
    const bool bListShown = m_dialogSteps.IsHiddenObjectListShown(m_chapter.GetCurrentLocation());
    const bool bCombineOpen = IsLive(m_dialogs.GetCombine().Get()) && !m_dialogs.GetCombine()->m_bHideRequested;
    if (!bInputAllowed || (IsInputBlocked() && !bCombineOpen)) {
        m_windows.GetInventory()->Update(false, bListShown, false, at.x, at.y, fGameTime, fGameStep);
        return;
    }
    if (bHOWithOwnList) {
        m_windows.GetInventory()->Update(false, bListShown, false, at.x, at.y, fGameTime, fGameStep);
        if (!bCheatA && !bCheatZ)
            return;
        for (CQuestObject* pObject : m_chapter.GetQuestObjects()) {
            if (pObject->m_pLocation != m_chapter.GetCurrentLocation() || !pObject->m_bHOItem || !pObject->m_bActive ||
                pObject->m_bDone)
                continue;
            pObject->OnClick(fGameTime, fGameStep);
            if (bCheatA)
                break;
        }
        return;
    }
    if (bCombineOpen && m_pGameApp != nullptr && m_pGameApp->GetInput() != nullptr) {
        const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
        bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        bRightPress = mouse.m_buttons[1] && !mouse.m_prevButtons[1];
    }
    m_windows.GetInventory()->Update(bRelease, bListShown, true, at.x, at.y, fGameTime, fGameStep);
    // The panel tests the pointer in its own space.
    m_windows.GetInventory()->OnHover(static_cast<float>(at.x), static_cast<float>(at.y), fGameStep);
    if (IsLastStep() && (bPress || bRightPress))
        m_windows.GetInventory()->UpdateSelection(bRightPress && !bPress ? 1 : 0, at.x, at.y, nullptr, fGameTime,
                                                  fGameStep);
    if (bCheatA) {
        for (CQuestObject* pObject : m_chapter.GetQuestObjects()) {
            if (pObject->m_pLocation == m_chapter.GetCurrentLocation() && pObject->m_bInInventory &&
                pObject->m_bActive && !pObject->m_bDone) {
                pObject->OnClick(fGameTime, fGameStep);
                break;
            }
        }
    }
}
