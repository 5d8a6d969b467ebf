/*
 * Runs a puzzle in which ingredients are picked up, carried with the pointer and dropped on
 * targets that expect them in a fixed order. Load builds the ingredients, then the targets that
 * look them up, then the parent links. In StepUpdate a button release picks up or drops; a drop
 * runs the target's Act, which serves the ingredient and may start a scene tween. The target's
 * Update follows that tween, ends the step and opens the next ingredient. A finished target is
 * struck out by a growing stroke, and the game completes when the strikes have run to their end.
 */
#include "game/minigames/MiniGamePotion.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGameOutlines.h"
#include "game/minigames/MiniGamePlaceLookup.h"
#include "game/part/PartGame.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CVector2;
using PlaceSDK::CPlaceObject;

namespace {

constexpr const char* kStrikeOutSound = "chapter3/location_ruins/minigame_potion_line_strike_out";
constexpr float kStrikeDuration = 1.0f;
// Moves this short or shorter leave the hit polygon where it is.
constexpr float kMinPolygonMove = 0.01f;

void SetHidden(CPlaceObject& object, bool bHidden) { object.SetFlag(CPlaceObject::FLAG_HIDDEN, bHidden); }

// A sound property: a sample reference of the sound type, or its id as a string; a missing one throws "Can't find
// setting named '%s'".
CString PotionSoundProperty(const CPlaceObject& object, const char* pName)
{
    const CString sample = CPartConnectors::ReadSampleProperty(object.GetCustomProperties(), pName);
    return sample.IsEmpty() ? object.GetStringProperty(pName) : sample;
}

CRefPtr<Engine::CTweenFloatAccelDecel> MakePotionTween(const CRefPtr<CTweenGroup>& pGroup, float fFrom, float fTo,
                                                       double dDuration, double dDecel)
{
    return CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(pGroup.Get()), fFrom, fTo, 0.0, dDuration, 0.0, dDecel));
}

}  // namespace

// --- Items ---

CMiniGamePotion::CItem::CItem(CMiniGamePotion& game, CPlaceObject& object) : m_pGame(&game), m_pObject(&object)
{
    MiniGameHitOutline(m_polygon, object, 2.0f);
    m_rect = PlaceSDK::ObjectScreenRect(object.GetTransform());
    if (object.HasProperty("HidePlaceObject"))
        m_bHideWhileCarried = object.GetBoolProperty("HidePlaceObject");
}

CMiniGamePotion::CItem::~CItem() = default;

// An item without a parent is never blocked; one with a parent waits until that parent is
// complete.
bool CMiniGamePotion::CItem::IsBlockedByParent() const { return m_pParent && !m_pParent->m_bComplete; }

void CMiniGamePotion::CItem::SetParent(CItem* pParent) { m_pParent = CRefPtr<CItem>(pParent); }

void CMiniGamePotion::CItem::RequireConvex() const
{
    if (m_polygon.IsConvex())
        return;
    const PlaceSDK::CPlaceLayer* pLayer = m_pObject->GetOwnerLayer();
    throw Engine::CException("Полигон не выпуклый в '%s', слой '%s'", m_pObject->GetName().CStr(),
                             pLayer != nullptr ? pLayer->GetName().CStr() : "");
}

bool CMiniGamePotion::CItem::Intersects(const Engine::Geometry::CPolyline& other) const
{
    if (m_bUsed)
        return false;
    RequireConvex();
    return m_polygon.IntersectsConvex(other);
}

// --- Ingredients ---

CMiniGamePotion::CInventoryItem::CInventoryItem(CMiniGamePotion& game, CPlaceObject& object) : CItem(game, object)
{
    const CString iconName = object.GetStringProperty("InventoryObject");
    m_pIcon = game.GetPlace()->GetLayer("objects")->GetObjectByName(iconName);
    m_home = {(m_rect.left + m_rect.right) * 0.5f, (m_rect.top + m_rect.bottom) * 0.5f};
    m_position = m_home;
    if (object.HasProperty("ShowPlaceObject"))
        m_showObject = object.GetStringProperty("ShowPlaceObject");
    // The numbers start at 1 and end at the first gap: with HidePlaceObject1, 2 and 4 present,
    // only the first two are read.
    for (int32_t k = 1;; ++k) {
        const CString key = CString::Format("HidePlaceObject%d", k);
        if (!object.HasProperty(key.CStr()))
            break;
        m_hideObjects.push_back(object.GetStringProperty(key.CStr()));
    }
    if (object.HasProperty("DeactivateAfterAnimation"))
        m_bDeactivateAfterAnimation = object.GetBoolProperty("DeactivateAfterAnimation");
}

void CMiniGamePotion::CInventoryItem::Act()
{
    if (IsBlockedByParent() || m_bComplete || m_bUsed)
        return;
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(m_pObject);
    // Frame 1 is the picture shown while the ingredient is carried, so finding it here means that
    // this click puts the ingredient back.
    if (pSprite != nullptr && pSprite->GetFrame() == 1) {
        pSprite->SetFrame(0);
        SetCarried(false);
    } else if (pSprite == nullptr || pSprite->GetSpriteFrameCount() <= 1) {
        // One picture: the ingredient leaves its place while carried.
        SetCarried(!m_bCarried);
        SetHidden(*m_pObject, m_bCarried);
    } else {
        pSprite->SetFrame(1);
        SetCarried(true);
    }
    if (m_pParent && m_pParent->HidesWhileCarried())
        SetHidden(*m_pParent->GetObject(), m_bCarried);
}

void CMiniGamePotion::CInventoryItem::Finish()
{
    // Going inactive ends the carrying and sends the polygon home, but the frame or hidden flag
    // that Act set is left alone, so the place keeps the look of a taken ingredient.
    SetActive(false);
    m_bComplete = true;
}

void CMiniGamePotion::CInventoryItem::SetCarried(bool bCarried)
{
    m_bCarried = bCarried;
    if (bCarried) {
        m_pGame->PlaySoundIfPresent(PotionSoundProperty(*m_pObject, "PickupSound"), false);
        return;
    }
    // The polygon goes home with the position, so the next click finds the ingredient at its
    // place; the grab offset is cleared for the next pickup.
    MoveTo(m_home);
    m_grabOffset = {};
}

void CMiniGamePotion::CInventoryItem::SetActive(bool bActive)
{
    m_bActive = bActive;
    if (!bActive) {
        m_bCarried = false;
        MoveTo(m_home);
        m_grabOffset = {};
    }
    // Once m_bCarried is false the parent would be shown again; the property lets an ingredient
    // keep it hidden after it has been served.
    const bool bKeepParentHidden = m_pObject->HasProperty("DontShowParentAfterDeactivate") &&
                                   m_pObject->GetBoolProperty("DontShowParentAfterDeactivate");
    if (!bKeepParentHidden && m_pParent && m_pParent->HidesWhileCarried())
        SetHidden(*m_pParent->GetObject(), m_bCarried);
}

void CMiniGamePotion::CInventoryItem::Update(double, double)
{
    // The grab offset keeps the distance between pointer and centre: with the cursor at x 100 and
    // an offset of 4 the centre goes to 96.
    if (!IsBlockedByParent() && m_bCarried)
        MoveTo(m_pGame->GetCursor() - m_grabOffset);
}

void CMiniGamePotion::CInventoryItem::MoveTo(const CVector2& point)
{
    // The difference is old minus new, so the polygon is shifted by its negative: from x 10 to x
    // 13, d.x is -3 and the polygon moves by 3.
    const CVector2 d = m_position - point;
    if (d.Length() > kMinPolygonMove) {
        m_lastMove = d;
        TranslatePolyline(m_polygon, -d.x, -d.y);
    } else {
        m_lastMove = {};
    }
    m_position = point;
}

void CMiniGamePotion::CInventoryItem::ApplyServeEffects()
{
    // A name the place lacks is a content error: it is logged and skipped.
    const auto setHidden = [this](const CString& name, bool bHidden) {
        if (CPlaceObject* pObject = m_pGame->FindPlaceObject(name))
            SetHidden(*pObject, bHidden);
        else
            Engine::CLogger::GetInstance().Printf("CMiniGamePotion: no place object '%s' for '%s'", name.CStr(),
                                                  m_pObject->GetName().CStr());
    };
    // Showing comes first, so an object named both to be shown and to be hidden ends up hidden.
    if (!m_showObject.IsEmpty())
        setHidden(m_showObject, false);
    for (const CString& name : m_hideObjects)
        setHidden(name, true);
}

bool CMiniGamePotion::CInventoryItem::OverlapsTarget(const CQuestTarget& target) const
{
    if (m_bUsed)
        return false;
    // The target checks only its own outline, so the ingredient's must be checked here.
    RequireConvex();
    const Engine::Geometry::CPolyline copy = m_polygon;
    return target.Intersects(copy);
}

void CMiniGamePotion::CInventoryItem::Draw(Engine::Graphics::CDrawContext& context)
{
    if (!m_bCarried || m_bUsed || m_bComplete || m_pIcon == nullptr)
        return;
    auto* pIcon = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pIcon->GetObject());
    const Engine::Graphics::CSpriteInstance* pInstance = pIcon != nullptr ? pIcon->GetSpriteInstance() : nullptr;
    if (pInstance == nullptr)
        return;
    const PlaceSDK::CPlaceTransform& t = pIcon->GetTransform();
    const float fFrameWidth = PlaceSDK::GetFrameWidth(*m_pIcon, -1);
    const float fFrameHeight = PlaceSDK::GetFrameHeight(*m_pIcon);
    Engine::Graphics::DrawSpriteScaledCentered(context, *pInstance, m_position,
                                               fFrameWidth / (t.size.x * t.scale.x),
                                               fFrameHeight / (t.size.y * t.scale.y), 0xFFFFFFFFu, 4);
    context.Flush();
}

// --- Targets ---

CMiniGamePotion::CQuestTarget::CQuestTarget(CMiniGamePotion& game, CPlaceObject& object) : CItem(game, object)
{
    PlaceSDK::CPlaceLayerInstance* pStrokes = game.GetPlace()->GetLayer("quest_complete");
    if (object.HasProperty("QuestStroke"))
        m_pStroke = pStrokes->GetObjectByName(object.GetStringProperty("QuestStroke"));

    for (int32_t k = 1;; ++k) {
        const CString key = CString::Format("PickupObject%d", k);
        // The list ends at the first missing number, but PickupObject1 is required, because the
        // code reads m_expected at m_nIndex, front and back without testing for an empty list.
        if (!object.HasProperty(key.CStr())) {
            if (k == 1)
                throw Engine::CException("CMiniGamePotion::Load(...) : FAILED : Target '%s' has no ingredient for "
                                         "'PickupObject%d'",
                                         object.GetName().CStr(), k);
            break;
        }
        auto* pItem = Engine::DynamicCast<CInventoryItem>(game.FindItem(object.GetStringProperty(key.CStr())));
        if (pItem == nullptr)
            throw Engine::CException("CMiniGamePotion::Load(...) : FAILED : Target '%s' has no ingredient for "
                                     "'PickupObject%d'",
                                     object.GetName().CStr(), k);
        m_expected.emplace_back(pItem);
    }
    m_expected.front()->SetActive(true);

    for (const CRefPtr<CInventoryItem>& pItem : m_expected) {
        const CRefPtr<Engine::Scene::CSubScene> pScene = GetScene(*pItem);
        if (!pScene)
            continue;
        // A scene with three intervals needs three servings; one without intervals is played whole
        // and counts as one.
        const auto n = static_cast<int32_t>(pScene->GetIntervals().size());
        pItem->ExpectSceneSteps(n > 0 ? n : 1);
        m_nTotalSteps += pItem->GetRemainingSteps();
    }
}

bool CMiniGamePotion::CQuestTarget::Accepts(const CInventoryItem& item) const
{
    // Nothing is accepted while a scene step plays, not even the ingredient that started it.
    if (m_bComplete || m_bUsed || IsBlockedByParent() || m_pSceneTween)
        return false;
    return m_expected[static_cast<size_t>(m_nIndex)].Get() == &item;
}

CRefPtr<Engine::Scene::CSubScene> CMiniGamePotion::CQuestTarget::GetScene(const CInventoryItem& item) const
{
    Engine::Scene::CScene* pScene = m_pGame->GetPlace()->GetScene();
    if (pScene == nullptr || !item.GetObject()->HasProperty("Scene"))
        return {};
    return PlaceSDK::FindSubScene(*pScene, item.GetObject()->GetStringProperty("Scene").CStr());
}

void CMiniGamePotion::CQuestTarget::PlaySceneStep(const CInventoryItem& item, Engine::Scene::CSubScene& subScene)
{
    if (m_pSceneTween)
        return;
    // Scene times are divided by this scale before they go into the tween: an interval from 30 to
    // 75 at scale 30 runs from 1.0 to 2.5 in 1.5.
    const double fRate = m_pGame->GetPlace()->GetScene()->GetTime().fScale;
    const std::vector<Engine::Scene::CSceneInterval>& intervals = subScene.GetIntervals();
    if (intervals.empty()) {
        const double L = subScene.GetLength() / fRate;
        m_pSceneTween = MakePotionTween(m_pGame->GetTweenGroup(), 0.0f, static_cast<float>(L), L, 0.0);
        m_pGame->PlaySoundIfPresent(PotionSoundProperty(*item.GetObject(), "SceneSound"), false);
        return;
    }
    if (m_nStepsDone >= static_cast<int32_t>(intervals.size()))
        return;
    // Intervals are named from 1, so after one step done the interval 2 is played with
    // SceneSound2. The count belongs to the target and runs on when the next ingredient comes.
    const Engine::Scene::CSceneInterval interval =
        subScene.GetInterval(CString::Format("%d", m_nStepsDone + 1).CStr());
    const double fFrom = interval.dStart / fRate;
    const double fLength = (interval.dEnd - interval.dStart) / fRate;
    m_pSceneTween = MakePotionTween(m_pGame->GetTweenGroup(), static_cast<float>(fFrom),
                                    static_cast<float>(fFrom + fLength), fLength, 0.0);
    m_pGame->PlaySoundIfPresent(
        PotionSoundProperty(*item.GetObject(), CString::Format("SceneSound%d", m_nStepsDone + 1).CStr()), false);
}

void CMiniGamePotion::CQuestTarget::Act()
{
    if (m_bComplete || IsBlockedByParent())
        return;
    // The expected ingredient is the only one looked at, so a wrong one dropped here changes
    // nothing.
    CInventoryItem& item = *m_expected[static_cast<size_t>(m_nIndex)];
    if (m_pSceneTween || !item.IsActive() || item.IsComplete() || !item.IsCarried() || !item.OverlapsTarget(*this))
        return;
    const CRefPtr<Engine::Scene::CSubScene> pScene = GetScene(item);
    if (pScene)
        PlaySceneStep(item, *pScene);
    if (item.GetObject()->HasProperty("PutSound"))
        m_pGame->PlaySoundIfPresent(PotionSoundProperty(*item.GetObject(), "PutSound"), false);

    item.BeginServing();
    // A target may start out hidden and appear with its first serving; the children of a group are
    // shown too only if the property asks for it.
    SetHidden(*m_pObject, false);
    if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(m_pObject))
        if (pGroup->HasProperty("SetVisibleChilds") && pGroup->GetBoolProperty("SetVisibleChilds"))
            for (CPlaceObject* pChild : pGroup->GetChildren())
                SetHidden(*pChild, false);

    // Each serving uses up one step: with two intervals the count goes 2, 1, 0, and the drop that
    // reaches 0 may finish the ingredient.
    item.ExpectSceneSteps(item.GetRemainingSteps() - 1);
    // Without a scene step there is no animation to wait for.
    const bool bDefers = item.DeactivatesAfterAnimation() && pScene;
    if (!bDefers)
        item.ApplyServeEffects();
    // A deferred ingredient is finished by Update when its last step has played out. Any other
    // with a scene is finished as soon as the last step starts.
    if ((!pScene || item.GetRemainingSteps() <= 0) && !bDefers)
        item.Finish();
    // With a scene, Update calls ExpectNext at the end of the step, so the next ingredient cannot
    // be served while it plays.
    if (!pScene)
        ExpectNext();
}

// m_nIndex stops at the last entry and never runs past it, which keeps it a valid index and lets
// Update recognise the target's end.
void CMiniGamePotion::CQuestTarget::ExpectNext()
{
    // The next ingredient is expected once the current one has been served whole (every step of its scene).
    if (!m_expected[static_cast<size_t>(m_nIndex)]->IsComplete() ||
        m_nIndex + 1 >= static_cast<int32_t>(m_expected.size()))
        return;
    ++m_nIndex;
    m_expected[static_cast<size_t>(m_nIndex)]->SetActive(true);
}

void CMiniGamePotion::CQuestTarget::Update(double, double)
{
    if (m_bComplete) {
        // The progress keeps its last value after the tween is dropped, so the strike starts no
        // second time once it has reached 1.
        if (m_fStrikeProgress < 1.0f && !m_pStrikeTween) {
            m_pStrikeTween = MakePotionTween(m_pGame->GetTweenGroup(), 0.0f, 1.0f, kStrikeDuration, 1.0);
            m_pGame->PlaySoundIfPresent(kStrikeOutSound, true);
        }
        if (m_pStrikeTween) {
            m_fStrikeProgress = m_pStrikeTween->GetValue();
            if (IsFadeTweenOver(*m_pStrikeTween))
                m_pStrikeTween = nullptr;
        }
    } else if (m_pSceneTween) {
        const CRefPtr<CInventoryItem> pItem = m_expected[static_cast<size_t>(m_nIndex)];
        if (pItem->GetObject()->HasProperty("Scene"))
            m_pGame->GetPlace()->SetSubSceneTimeByName(pItem->GetObject()->GetStringProperty("Scene").CStr(),
                                                       m_pSceneTween->GetValue());
        if (IsFadeTweenOver(*m_pSceneTween)) {
            // The order matters: Finish must come before ExpectNext, which moves on only from a
            // complete ingredient, and the tween must be cleared before the test for the target's
            // end below.
            if (pItem->DeactivatesAfterAnimation() && pItem->GetRemainingSteps() <= 0 && !pItem->IsComplete()) {
                pItem->ApplyServeEffects();
                pItem->Finish();
            }
            pItem->EndServing();
            m_pSceneTween = nullptr;
            ++m_nStepsDone;
            ExpectNext();
        }
    }
    // The target is done when its last ingredient has been served whole.
    if (!m_pSceneTween && m_nIndex == static_cast<int32_t>(m_expected.size()) - 1 && m_expected.back()->IsComplete())
        m_bComplete = true;
}

void CMiniGamePotion::CQuestTarget::Draw(Engine::Graphics::CDrawContext& context)
{
    // A target without a stroke picture still runs its strike in Update, so it counts towards the
    // win with nothing drawn.
    if (!m_bComplete || m_pStroke == nullptr)
        return;
    auto* pStroke = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pStroke->GetObject());
    const Engine::Graphics::CSpriteInstance* pInstance = pStroke != nullptr ? pStroke->GetSpriteInstance() : nullptr;
    if (pInstance == nullptr)
        return;
    const Engine::Geometry::CRect rc = PlaceSDK::ObjectScreenRect(pStroke->GetTransform());
    const float W = rc.right - rc.left;
    const float p = m_fStrikeProgress;
    // The stroke grows from its left edge: with left 100, right 300 and p 0.25 the centre is 200 -
    // 75 = 125 and the width 50, so it covers 100 to 150.
    const CVector2 centre{(rc.left + rc.right) * 0.5f - W * (1.0f - p) * 0.5f, (rc.top + rc.bottom) * 0.5f};
    Engine::Graphics::DrawSpriteRotated(context, *pInstance, centre, 0.0f, static_cast<int32_t>(p * W),
                                        static_cast<int32_t>(PlaceSDK::GetFrameHeight(*m_pStroke)), 0xFFFFFFFFu);
    context.Flush();
}

// --- The game ---

CMiniGamePotion::CMiniGamePotion(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGamePotion::~CMiniGamePotion()
{
    // Parents may name each other: the links go first so that no item keeps another alive.
    for (const CRefPtr<CInventoryItem>& pItem : m_items)
        pItem->SetParent(nullptr);
    for (const CRefPtr<CQuestTarget>& pTarget : m_targets)
        pTarget->SetParent(nullptr);
    m_pHeld = nullptr;
    m_targets.clear();
    m_items.clear();
}

void CMiniGamePotion::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceLayerInstance* pBg = ScenePlace()->GetLayer("bg");
    m_clipRect = PlaceSDK::ObjectScreenRect(pBg->GetObject("clip")->GetObject().GetTransform());
    // The result is not kept: GetLayer throws when the layer is missing, so a place without it
    // fails here even if it has no ingredients.
    ScenePlace()->GetLayer("objects");

    // Each top-level object's group children come before the object itself.
    std::vector<CPlaceObject*> walk;
    // Only one level of groups is opened: a group within a group is added itself, but its children
    // are not.
    for (CPlaceObject* pObject : pBg->GetLayer()->GetObjects()) {
        if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(pObject))
            for (CPlaceObject* pChild : pGroup->GetChildren())
                walk.push_back(pChild);
        walk.push_back(pObject);
    }
    for (CPlaceObject* pObject : walk)
        if (pObject->HasProperty("InventoryObject"))
            m_items.emplace_back(new CInventoryItem(*this, *pObject));
    for (CPlaceObject* pObject : walk)
        if (pObject->HasProperty("QuestObject"))
            m_targets.emplace_back(new CQuestTarget(*this, *pObject));

    // Links are made after both lists are full, since an item may name a parent that comes later.
    // An unknown name gives null and leaves the item unblocked.
    const auto linkParent = [this](CItem& item) {
        if (item.GetObject()->HasProperty("Parent"))
            item.SetParent(FindItem(item.GetObject()->GetStringProperty("Parent")));
    };
    for (const CRefPtr<CInventoryItem>& pItem : m_items)
        linkParent(*pItem);
    for (const CRefPtr<CQuestTarget>& pTarget : m_targets)
        linkParent(*pTarget);

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

CMiniGamePotion::CItem* CMiniGamePotion::FindItem(const CString& name) const
{
    // Ingredients are searched first, so one wins over a target of the same name.
    for (const CRefPtr<CInventoryItem>& pItem : m_items)
        if (pItem->GetObject()->GetName().Equals(name))
            return pItem.Get();
    for (const CRefPtr<CQuestTarget>& pTarget : m_targets)
        if (pTarget->GetObject()->GetName().Equals(name))
            return pTarget.Get();
    return nullptr;
}

CPlaceObject* CMiniGamePotion::FindPlaceObject(const CString& name) const
{
    ScenePlace()->GetLayer("bg");
    return FindObjectInPlace(*ScenePlace(), name);
}

void CMiniGamePotion::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy() || GetFadeAlpha() < 1.0f)
        return;
    m_cursor = GetPointerInGame();

    // The targets are updated before the release is handled, so a step that ends in this update
    // leaves its target free for a drop at once.
    for (const CRefPtr<CQuestTarget>& pTarget : m_targets)
        pTarget->Update(fTime, fStep);

    const bool bReleased = IsButtonReleasedInFrame(0);
    if (m_pHeld) {
        if (bReleased) {
            bool bFound = false;
            for (const CRefPtr<CQuestTarget>& pTarget : m_targets) {
                const Engine::Geometry::CPolyline copy = m_pHeld->GetPolygon();
                if (!pTarget->Intersects(copy))
                    continue;
                // Accepts is asked after Act, so a target that has just started a scene step
                // answers no; the ingredient then gets its own Act below, which does nothing for a
                // used or complete one and puts a carried one back.
                pTarget->Act();
                if (pTarget->Accepts(*m_pHeld))
                    bFound = true;
            }
            if (m_targets.empty() || !bFound)
                m_pHeld->Act();
            else if (!m_pHeld->IsUsed() && m_pHeld->GetPolygon().ContainsPoint(m_cursor.x, m_cursor.y))
                m_pHeld->Act();
        }
        // The ingredient moves after the drop has been handled, so a drop is tested with the
        // outline where the previous update left it.
        m_pHeld->Update(fTime, fStep);
    }

    // The held ingredient is let go only further down, so the release that put it back cannot pick
    // up another.
    if (bReleased && !m_pHeld) {
        // The list is walked backwards, so where outlines overlap the later ingredient is taken.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            CInventoryItem& item = **it;
            if (item.IsUsed() || !item.GetPolygon().ContainsPoint(m_cursor.x, m_cursor.y))
                continue;
            item.Act();
            if (item.GetObject()->HasProperty("UsePositionOffset") &&
                item.GetObject()->GetBoolProperty("UsePositionOffset"))
                item.GrabAt(m_cursor);
            m_pHeld = *it;
            break;
        }
    }

    // Act may have put the ingredient back or, for a blocked or complete one, refused the pickup;
    // in both cases nothing is carried and the hold ends.
    if (m_pHeld && !m_pHeld->IsCarried())
        m_pHeld = nullptr;

    // A complete target counts only when its strike has run to the end, so the win waits for the
    // last stroke.
    size_t nStruck = 0;
    for (const CRefPtr<CQuestTarget>& pTarget : m_targets)
        if (pTarget->IsComplete() && pTarget->GetStrikeProgress() >= 1.0f)
            ++nStruck;
    if (nStruck >= m_targets.size())
        OnComplete();
}

void CMiniGamePotion::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    BeginGameClip(m_clipRect);
    Engine::Graphics::CDrawContext context(pGraphics);
    // The order gives the depth: the layer lies below the strokes, and the carried ingredient is
    // on top.
    ScenePlace()->RenderLayerTo(context, *ScenePlace()->GetLayer("bg")->GetLayer(), 0.0f, 0.0f, 1.0f);
    context.Flush();
    for (const CRefPtr<CQuestTarget>& pTarget : m_targets)
        pTarget->Draw(context);
    for (const CRefPtr<CInventoryItem>& pItem : m_items)
        pItem->Draw(context);
    EndGameClip();
    context.Flush();
}
