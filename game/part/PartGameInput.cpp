// Play mode's interaction of one update step: which quest object a press uses, what a press on nothing does, the
// streak of hidden-object items found in a row, the way out of a hidden-object scene and the inventory's input.

#include "engine/app/GameApplication.h"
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

// The limit is strict: a streak whose age is exactly this value no longer counts as quick.
constexpr double kStreakSeconds = 60.0;
// A tutorial balloon pointing at an item of the inventory stands this far above the item's cell.
constexpr int32_t kBalloonAboveCell = 25;


bool Contains(const CRect& rect, float x, float y)
{
    // Right and bottom are exclusive, so an empty rectangle contains nothing.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The static empty name lets this return a reference even for an object without a block. Otherwise
// the reference belongs to the block and must not outlive it.
const Engine::CString& BlockName(const CQuestObject* pObject)
{
    static const Engine::CString kNone;
    return pObject->GetObjectBlock() != nullptr ? pObject->GetObjectBlock()->m_sName : kNone;
}

}  // namespace

// Location pointers are compared directly, so a null pLocation matches objects that belong to no
// location. Cursor type 4 rules out an object that passes every other test.
bool CPartInteraction::IsObjectClickable(const CQuestObject* pObject, const CQuestLocationController* pLocation) const
{
    return pObject->GetLocation() == pLocation && pObject->IsActive() && !pObject->IsHidden() &&
           pObject->GetCursorType() != 4;
}

// The area works only in a hidden-object scene with nothing in front of it: no completion dialog,
// transition, shown pause dialog or open guide. RouteClicks passes the inventory's rectangle as
// the area.
bool CPartInteraction::IsPointInExitArea(const CRect& rect, float x, float y) const
{
    return !m_game.IsLive(m_game.m_dialogs.GetLocationComplete().Get()) &&
           m_game.m_chapter.GetCurrentLocation() != nullptr &&
           m_game.m_chapter.GetCurrentLocation()->IsHiddenObjectScene() && !m_game.IsTransitionRunning() &&
           Contains(rect, x, y) &&
           !(m_game.m_dialogs.GetPause() && m_game.m_dialogs.GetPause()->IsShownInChain(true)) &&
           !m_game.m_dialogs.IsGuideOpen();
}

void CPartInteraction::HandleExitArea(const CRect& rect, float x, float y, bool& bClick, double fGameTime,
                                      double fGameStep)
{
    if (m_game.IsTouchInput() || !IsPointInExitArea(rect, x, y))
        return;
    // The pointer is requested on hover as well, so this stays ahead of the click test.
    m_game.m_pointer.Request(10);
    if (!bClick)
        return;
    m_game.GetFrameSteps().GoBack(true, fGameTime, fGameStep);
    m_game.GetFrameSteps().LeaveHiddenObjectScene(fGameTime, fGameStep);
    // RouteClicks passes in.bPress by reference, so clearing it keeps the press that left the
    // scene from also showing a click effect.
    bClick = false;
}

bool CPartInteraction::IsClickEffectAllowed() const
{
    if (m_game.m_input.GetStep().bScenePlaying || m_game.m_pending.IsInventoryHiddenAfterScene())
        return false;
    if (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_chapter.GetCurrentLocation()->HasFlaggedScene())
        return false;
    // Under touch a selected locking item suppresses the effect, since the tap belongs to that
    // item.
    if (m_game.IsTouchInput() && m_game.m_windows.GetInventory() &&
        m_game.m_windows.GetInventory()->SelectedItemLocks())
        return false;
    return true;
}

// Collects what lies under the pointer and steps the objects in one pass. Objects are appended in
// their stored order, and RouteClicks relies on that when it searches the pointer list from the
// back. Both lists must have been cleared beforehand.
void CPartInteraction::UpdateQuestObjects(const Engine::CString* pBalloonTarget)
{
    SStepInput& in = m_game.m_input.GetStep();
    const bool bTouch = m_game.IsTouchInput();
    const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.m_hints.IsAutoHintNow();
    // Under touch the position matters only on a press or a drag step; in other steps both lists
    // stay empty, though the objects are still stepped.
    const bool bHitTests = !bTouch || in.bPress || in.bDragAct;
    for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
        const bool bCurrent = pObject->GetLocation() == m_game.m_chapter.GetCurrentLocation() &&
                              m_game.m_chapter.GetCurrentLocation() != nullptr;
        if (bCurrent && bHitTests) {
            if (pObject->IsActive() && !pObject->IsHidden() && !pObject->IsDone())
                m_game.m_frame.GetActiveObjects().push_back(pObject);
            bool bHit = false;
            // With a mouse or automatic play, the point and the drop rectangle both count. Under
            // plain touch the rectangle replaces the point: if the finger is on A but the dragged
            // item overlaps only B, touch finds B alone, while this branch finds both.
            if (!bTouch || bAutomatic) {
                bHit = pObject->HitTest(in.location) || (in.bHasDropRect && pObject->Overlaps(in.dropRect));
            } else {
                bHit = in.bHasDropRect ? pObject->Overlaps(in.dropRect) : pObject->HitTest(in.location);
            }
            if (bHit)
                m_game.m_frame.GetPointerList().push_back(pObject);
        }
        // Objects of other locations are stepped too, with bCurrent telling them apart. The hit
        // test comes first, so it sees the object's state from before this step.
        pObject->UpdateStep(in.fGameTime, in.fGameStep, bCurrent);
        if (in.bRelease)
            pObject->OnRelease(in.fGameTime, in.fGameStep, bCurrent);
        // The location a transition is leaving counts as well as the current one, so its objects
        // can still ask for custom rendering.
        if ((bCurrent ||
             (pObject->GetLocation() != nullptr && pObject->GetLocation() == m_game.m_transition.GetSource())) &&
            pObject->HasCustomRender())
            m_game.m_frame.SetCustomRender(true);
        // An object without a block has an empty name, so an empty target would match all such
        // objects. If several objects share the target's name, the last one sets the balloon's
        // position.
        if (pBalloonTarget != nullptr && !pBalloonTarget->IsEmpty() && BlockName(pObject).Equals(*pBalloonTarget))
            PointTutorialBalloonAt(*pObject);
    }
}

void CPartInteraction::PointTutorialBalloonAt(const CQuestObject& object)
{
    // The object's centre, or its first setting point, on the screen.
    CVector2 point{(object.GetBounds().left + object.GetBounds().right) / 2.0f,
                   (object.GetBounds().top + object.GetBounds().bottom) / 2.0f};
    // The setting point replaces the centre only when the place object has a setting name at index
    // 0; otherwise the centre of the bounds stands.
    if (object.GetPlaceObject() != nullptr) {
        const PlaceSDK::CPlaceObject& place = object.GetPlaceObject()->GetObject();
        if (!PlaceSDK::GetNthSettingNameOfKind4(place.GetCustomProperties(), 0).IsEmpty()) {
            const Engine::Geometry::CPoint first = CQuestObject::GetControlPointScreenPos(place, 0);
            point = {static_cast<float>(first.x), static_cast<float>(first.y)};
        }
    }
    const CVector2 screen = m_game.m_spaces.GetView().TransformPoint(point);
    // Adding a half before floor rounds to the nearest pixel on both sides of zero: 10.6 gives 11
    // and -10.6 gives -11, where a bare cast would give 10 and -10.
    int32_t x = static_cast<int32_t>(std::floor(screen.x + 0.5f));
    int32_t y = static_cast<int32_t>(std::floor(screen.y + 0.5f));
    const int32_t nDevice = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetDeviceProfile() : 0;
    // On touch device profiles 2 to 4 the balloon is shifted right and up, so (100, 200) becomes
    // (125, 115).
    if (m_game.IsTouchInput() && nDevice >= 2 && nDevice <= 4) {
        x += 25;
        y -= 85;
    }
    m_game.m_guidance.SetTutorialBalloonPos(x, y);
}

// Steps and releases objects just as UpdateQuestObjects does, but without hit tests. The pointer
// list therefore stays empty and no object can be hovered or clicked in this step. A change to the
// stepping rules belongs in both methods.
void CPartInteraction::UpdateQuestObjectsPassive()
{
    SStepInput& in = m_game.m_input.GetStep();
    for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
        const bool bCurrent = pObject->GetLocation() == m_game.m_chapter.GetCurrentLocation() &&
                              m_game.m_chapter.GetCurrentLocation() != nullptr;
        pObject->UpdateStep(in.fGameTime, in.fGameStep, bCurrent);
        if (in.bRelease)
            pObject->OnRelease(in.fGameTime, in.fGameStep, bCurrent);
        if ((bCurrent ||
             (pObject->GetLocation() != nullptr && pObject->GetLocation() == m_game.m_transition.GetSource())) &&
            pObject->HasCustomRender())
            m_game.m_frame.SetCustomRender(true);
    }
}

// Runs the stages in a fixed order over one shared step record. Each stage may clear or set
// in.bPress, in.bAct and the over flags, and later stages act on what is left, so moving a stage
// changes who gets the press.
void CPartInteraction::RouteClicks(double /*fNow*/, double /*fStep*/)
{
    SStepInput& in = m_game.m_input.GetStep();
    CQuestLocationController* pLocation = m_game.m_chapter.GetCurrentLocation();
    const bool bTouch = m_game.IsTouchInput();
    const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.m_hints.IsAutoHintNow();
    const bool bHOScene = pLocation != nullptr && pLocation->IsHiddenObjectScene();
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    const bool bTutorial = m_game.IsLive(pTutorial.Get());

    // 1. Flags.
    if ((pLocation != nullptr && pLocation->IsFlaggedScenePlaying()) || in.bOverUi)
        in.bPress = in.bRightPress = false;
    // UpdateQuestObjects only appends, so without this the lists would keep objects from the step
    // before.
    m_game.m_frame.GetPointerList().clear();
    m_game.m_frame.GetActiveObjects().clear();
    in.bAct = !in.bTransition && !m_game.IsBusy() && !in.bOverUi && !in.bOverHud &&
              !m_game.IsLive(m_game.m_fades.GetChapterEndFade().Get()) &&
              !m_game.IsLive(m_game.m_fades.GetExitFade().Get()) && in.bInputAllowed && !in.bScenePlaying;
    // This follows the computation of in.bAct so that a live completion dialog overrides it. Stage
    // 2 may still turn in.bAct back on, but the press is gone.
    if (m_game.IsLive(m_game.m_dialogs.GetLocationComplete().Get())) {
        in.bAct = false;
        in.bPress = false;
        in.bOverUi = true;
    }

    // 2. The tutorial's target.
    Engine::CString target;
    bool bTargetFlag1 = false, bTargetFlag2 = false, bShowing = false, bPotQuest = false;
    if (bTutorial) {
        bShowing = pTutorial->GetStepObject(target, bTargetFlag1, bTargetFlag2);
        // This flag lets the tutorial step act even where stage 1 refused; a press that stage 1
        // dropped is not brought back.
        if (bShowing && bTargetFlag2)
            in.bAct = true;
    }
    bool bBalloonReset = false;
    // Under touch input a balloon keeps pointing while its step shows or hides.
    const CQuestTutorialStep* pStep = bTutorial ? pTutorial->GetStep() : nullptr;
    const bool bKeepBalloon = bTouch && pStep != nullptr && (pStep->IsShown() || pStep->IsHidden());
    // The old position is cleared before the objects are stepped, because stepping them may set
    // the new one. bBalloonReset also tells stage 4 that it may place the balloon.
    if ((in.bAct || m_game.m_dialogs.GetPause()) && !bKeepBalloon) {
        m_game.m_guidance.ClearTutorialBalloonPos();
        bBalloonReset = true;
    }
    // The open classic balloon replaces any tutorial target and turns acting on, whatever stage 1
    // decided. bPotQuest then narrows the pointer list in stage 5.
    if (m_game.m_dialogs.IsClassicBalloonOpen() && m_game.IsLive(m_game.m_dialogs.GetHintBalloon().Get())) {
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
    // Dragging over an object outside the inventory fades the drag in; the inventory's own objects
    // do not count.
    if (bTouch && in.bDragAct) {
        for (const CQuestObject* pObject : m_game.m_frame.GetPointerList()) {
            if (!pObject->IsInInventory())
                m_game.m_input.FadeDragIn();
        }
        // A locking item dropped on an object it can be used on acts at once, without a second tap.
        const CQuestObject* pItem =
            m_game.m_windows.GetInventory() ? m_game.m_windows.GetInventory()->GetSelected() : nullptr;
        // Setting in.bPress sends the drop through stage 7 in this same step, so it follows the
        // normal click path. A selected item implies that the inventory exists, so it is used here
        // without another test.
        if (pItem != nullptr && m_game.m_windows.GetInventory()->SelectedItemLocks()) {
            for (const CQuestObject* pObject : m_game.m_frame.GetPointerList()) {
                if (FindUseActionBlock(*pItem, *pObject, false) != nullptr) {
                    in.bPress = true;
                    break;
                }
            }
        }
    }
    // 4. A step's item in the inventory: the balloon points just above its cell.
    if (bBalloonReset && bShowing && !bTargetFlag2 && m_game.m_windows.GetInventory()) {
        // (0, 0): no item's object has the step's block.
        const Engine::Geometry::CPoint cell = m_game.m_windows.GetInventory()->GetItemScreenPositionByName(target);
        // A cell at y = 700 puts the balloon at 675 with a mouse; under touch it is raised by the
        // panel's whole height instead.
        if (cell.x != 0 || cell.y != 0) {
            m_game.m_guidance.SetTutorialBalloonPos(
                cell.x, cell.y - (bTouch ? m_game.m_windows.GetInventory()->GetHeight() : kBalloonAboveCell));
        }
    }

    // 5. Under the classic hint's restriction only its object reacts.
    if (!m_game.m_frame.GetPointerList().empty() && bPotQuest) {
        // If the wanted object is not under the pointer, the list ends up empty, and stage 9
        // treats the step as one over empty space.
        CQuestObject* pPot = nullptr;
        for (CQuestObject* pObject : m_game.m_frame.GetPointerList()) {
            if (BlockName(pObject).Equals("pot_quest"))
                pPot = pObject;
        }
        m_game.m_frame.GetPointerList().clear();
        if (pPot != nullptr)
            m_game.m_frame.GetPointerList().push_back(pPot);
        if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->GetInput() != nullptr) {
            const Engine::CMouseState& mouse = m_game.m_pGameApp->GetInput()->GetMouse();
            // Stage 1 may have dropped the press, so it is read again from the mouse: down now and
            // up before, which makes a held button count once.
            in.bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        }
    }

    // 6. Hover.
    for (CQuestObject* pObject : m_game.m_frame.GetPointerList()) {
        // An object the tutorial refuses gets no hover, and the others in the list are still
        // tried.
        if (bTutorial && !pTutorial->FilterClick(BlockName(pObject), -1, false))
            continue;
        if (!bTouch)
            pObject->OnHover(in.fGameTime, in.fGameStep);
        else if (!(m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsItemDragged())) {
            // Touch only marks the hover, and not at all while an inventory item is being dragged.
            pObject->MarkTouchHover();
            m_game.m_input.MarkTouchHover();
        }
    }

    // 7. A press on the last step uses an object of the pointer list, the last in object order first.
    CQuestObject* pEnded = nullptr;
    // Steps before the last leave the press alone, and an empty list leaves it to stage 9.
    if (in.bPress && m_game.IsLastStep() && !m_game.m_frame.GetPointerList().empty()) {
        if (bPotQuest && m_game.m_dialogs.GetHintBalloon())
            m_game.m_dialogs.GetHintBalloon()->Answer(1002);
        // Outside a hidden-object scene a press over any object breaks the streak, whether or not
        // that object then reacts.
        if (!bHOScene)
            m_game.m_input.BreakFindStreak();
        const int32_t nCount = static_cast<int32_t>(m_game.m_frame.GetPointerList().size());
        for (int32_t i = nCount - 1; i >= 0; --i) {
            CQuestObject* pObject = m_game.m_frame.GetPointerList()[static_cast<size_t>(i)];
            // A hidden-object item whose group is not marked in the inventory is passed over, and
            // the search goes on beneath it. With A below and an unmarked item B on top, the press
            // reaches A. Automatic play skips this test.
            if (pObject->IsHOItem() && !bAutomatic) {
                const bool bOffered =
                    m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsItemGroupMarked(pObject);
                if (!bOffered)
                    continue;
            }
            // A refusal by the tutorial ends the search instead of trying the next object, so
            // nothing beneath the refused one is clicked and in.pUsed is not set.
            if (bTutorial && !pTutorial->FilterClick(BlockName(pObject), -1, false)) {
                pEnded = pObject;
                break;
            }
            pObject->OnClick(in.fGameTime, in.fGameStep);
            in.pUsed = pObject;
            pEnded = pObject;
            m_game.m_input.ClearMisclicks();
            break;
        }

        // 8. The find streak.
        if (pEnded != nullptr && pEnded->IsHOItem()) {
            // The find is counted before the streak's start is read below, so both values describe
            // the streak including this item.
            const int32_t nStreak = m_game.m_input.CountFind(in.fGameTime);
            CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr;
            if (bHOScene && m_game.GetEnvironment().AreAchievementsEnabled() && pProfile != nullptr) {
                const bool bQuick = in.fGameTime - m_game.m_input.GetFindStreakStart() < kStreakSeconds;
                const struct {
                    bool bHolds;
                    int32_t nId;
                } rules[] = {{nStreak == 3 && bQuick, 103}, {nStreak == 5 && bQuick, 107},
                             {nStreak == 7 && bQuick, 110}, {nStreak >= 5, 205},
                             {nStreak >= 7, 207},           {nStreak >= 10, 210}};
                // At most one achievement is unlocked for each find, the first that holds and is
                // not yet in the profile. A fifth find within the limit gives 107 if it is new;
                // 205 then waits for the sixth find, because its rule accepts any streak of 5 or
                // more. The quick rules need the exact count.
                for (const auto& rule : rules) {
                    if (rule.bHolds && !pProfile->HasId(rule.nId)) {
                        m_game.GetFrameSteps().UnlockAchievement(rule.nId);
                        break;
                    }
                }
            }
        }
        // Once a touch press has met an object, a dragged item goes back to the inventory unless
        // it locks.
        if (bTouch && m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->GetSelected() != nullptr &&
            m_game.m_windows.GetInventory()->IsItemDragged() && !m_game.m_windows.GetInventory()->SelectedItemLocks())
            m_game.m_windows.GetInventory()->CancelSelection(true);
    }

    // 9. Empty space.
    float afInventory[4];
    m_game.GetHudLayout().GetInventoryRect(afInventory);
    const CRect inventoryRect{afInventory[0], afInventory[1], afInventory[2], afInventory[3]};
    if (m_game.m_frame.GetPointerList().empty()) {
        // The press must be clear of both the UI and the HUD to count as a miss. Otherwise control
        // drops to the branch below, which reports a step without a press.
        if (in.bPress && !in.bOverUi && !in.bOverHud) {
            m_game.m_input.BreakFindStreak();
            if (bHOScene)
                m_game.m_progress.CountEmptyClick(true);
            else
                m_game.m_progress.CountEmptyClick(false);
            if (pLocation != nullptr)
                pLocation->CountEmptyClick();
            m_game.GetLogicHost().EndFloatingMessage();
            const CRect inner = m_game.GetHudLayout().GetInventoryInnerOnScreen();
            Engine::IGameGraphics* pGraphics =
                m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetGameGraphics() : nullptr;
            // The miss sound is kept for presses outside the inventory's inner area and while the
            // desktop cursor is 1.
            if (!Contains(inner, in.mouse.x, in.mouse.y) && pGraphics != nullptr && pGraphics->GetDesktopCursor() == 1) {
                // Under touch a press that an active logic object or a selected locking item may
                // be waiting for makes no miss sound.
                const bool bClaimed =
                    bTouch &&
                    ((pLocation != nullptr && pLocation->GetActiveLogicObject()) ||
                     (m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->SelectedItemLocks()));
                Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                if (!bClaimed && pBank)
                    pBank->PlayFx("miss_click");
            }
            // The first argument tells navigation whether this step carries a press on empty
            // space. An automatic hint under touch leaves navigation out altogether.
            if ((!bTouch || !m_game.m_hints.IsAutoHintNow()) && pLocation != nullptr)
                m_game.m_navigation.HandleEmptySpace(true, pLocation, in.bOverUi, in.bOverHud, in.location,
                                                     inventoryRect, in.mouse, in.bPress, in.bAct,
                                                     m_game.m_spaces.GetView(), in.fGameTime, in.fGameStep);
            if (bTouch && m_game.m_windows.GetInventory() &&
                m_game.m_windows.GetInventory()->GetSelected() != nullptr) {
                // An item dropped on nothing goes back to its cell, except an item that locks while the finger
                // stays down, and except during a location change or the release that started a locking drag.
                const bool bLocks = m_game.m_windows.GetInventory()->SelectedItemLocks();
                if (m_game.m_windows.GetInventory()->IsItemDragged()) {
                    // The drop uses up the press, so the click effect and the inventory update
                    // below do not take it as a new one.
                    in.bPress = false;
                    if (!bLocks || in.bRelease)
                        m_game.m_windows.GetInventory()->CancelSelection(true);
                } else if (!m_game.IsTransitionRunning() &&
                           !(in.bRelease && m_game.m_windows.GetInventory()->IsDragStarted() && bLocks)) {
                    m_game.m_windows.GetInventory()->CancelSelection(true);
                }
            }
        } else if ((!bTouch || !m_game.m_hints.IsAutoHintNow()) && pLocation != nullptr) {
            // Navigation is also told about steps without a press, so it can follow the pointer
            // over empty space.
            m_game.m_navigation.HandleEmptySpace(false, pLocation, in.bOverUi, in.bOverHud, in.location, inventoryRect,
                                                 in.mouse, in.bPress, in.bAct, m_game.m_spaces.GetView(), in.fGameTime,
                                                 in.fGameStep);
        }
    }

    // 10. The way out of a hidden-object scene.
    HandleExitArea(inventoryRect, in.mouse.x, in.mouse.y, in.bPress, in.fGameTime, in.fGameStep);

    // 11. The click effect.
    if (!in.bOverHud && !in.bOverUi && in.bPress && IsClickEffectAllowed())
        m_game.ShowClickEffect();
    // The two flags are merged only after the stages that need them apart. From here on
    // in.bOverHud alone says that the pointer is taken.
    in.bOverHud = in.bOverHud || in.bOverUi;

    // 12. The inventory.
    UpdateInventoryInput(in.bPress, in.bRightPress, in.bCheatA, in.bRelease, in.bInputAllowed, in.fGameTime,
                         in.fGameStep, in.hud);
    // The strip at the screen's bottom, as high as the inventory, counts as HUD across its whole
    // width. With a screen height of 768 and a panel of 100, that is every y above 668.
    if (m_game.m_windows.GetInventory() && m_game.m_pGameApp != nullptr &&
        m_game.m_pGameApp->GetGraphics() != nullptr &&
        in.mouse.y > static_cast<float>(m_game.m_pGameApp->GetGraphics()->m_videoMode.m_nHeight -
                                        m_game.m_windows.GetInventory()->GetHeight()))
        in.bOverHud = true;
}

// The press flags are references into the step record, so what is read for an open combine dialog
// is also seen by the caller afterwards.
void CPartInteraction::UpdateInventoryInput(bool& bPress, bool& bRightPress, bool bCheatA, bool bRelease,
                                            bool bInputAllowed, double fGameTime, double fGameStep,
                                            const CVector2& pointer)
{
    if (!m_game.m_windows.GetInventory())
        return;
    const Engine::Geometry::CPoint at = m_game.m_windows.GetInventory()->ScreenToPanel(pointer);
    const bool bListShown = m_game.m_dialogSteps.IsHiddenObjectListShown(m_game.m_chapter.GetCurrentLocation());
    // A combine dialog that is already asked to hide no longer counts as open, so the input block
    // applies again while it goes away.
    const bool bCombineOpen =
        m_game.IsLive(m_game.m_dialogs.GetCombine().Get()) && !m_game.m_dialogs.GetCombine()->IsHideRequested();
    if (!bInputAllowed || (m_game.IsInputBlocked() && !bCombineOpen)) {
        // The panel is still updated while input is refused, but it gets no release, hover or
        // selection.
        m_game.m_windows.GetInventory()->Update(false, bListShown, false, at.x, at.y, fGameTime, fGameStep);
        return;
    }
    if (bCombineOpen && m_game.m_pGameApp != nullptr && m_game.m_pGameApp->GetInput() != nullptr) {
        const Engine::CMouseState& mouse = m_game.m_pGameApp->GetInput()->GetMouse();
        // The routed flags may have been cleared on the way here, so an open combine dialog takes
        // its presses from the mouse itself. Comparing with the previous state keeps a held button
        // from repeating.
        bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        bRightPress = mouse.m_buttons[1] && !mouse.m_prevButtons[1];
    }
    m_game.m_windows.GetInventory()->Update(bRelease, bListShown, true, at.x, at.y, fGameTime, fGameStep);
    // The panel tests the pointer in its own space.
    m_game.m_windows.GetInventory()->OnHover(static_cast<float>(at.x), static_cast<float>(at.y), fGameStep);
    // The left button wins when both are pressed: the mode is 1 only for a right press alone. As
    // in stage 7, steps before the last do not use the press.
    if (m_game.IsLastStep() && (bPress || bRightPress))
        m_game.m_windows.GetInventory()->UpdateSelection(bRightPress && !bPress ? 1 : 0, at.x, at.y, nullptr, fGameTime,
                                                         fGameStep);
    if (bCheatA) {
        // Only the first active, unfinished inventory object of the current location is clicked,
        // one in each step. Leaving the loop at once also means the list is not walked further
        // after OnClick has run.
        for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects()) {
            if (pObject->GetLocation() == m_game.m_chapter.GetCurrentLocation() && pObject->IsInInventory() &&
                pObject->IsActive() && !pObject->IsDone()) {
                pObject->OnClick(fGameTime, fGameStep);
                break;
            }
        }
    }
}
