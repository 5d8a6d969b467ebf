// The telescope's work: its rings' dragging and locking, the flash and the blur of the image, the wiped lens, its
// step, drawing, hints and save.

#include "game/quest/QuestLogicObjectChapter3Telescope.h"

#include "engine/core/Archive.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/sound/SampleBank.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestObjectEvents.h"
#include "game/quest/ToolBoard.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Runs a ring-turning puzzle: Init reads the place and builds the rotators with the lens last, an
// event from the telescope object sets m_bActivated, and only then does Update read the pointer.
// One ring at a time is held through m_pGrabbed; dragging changes its angle, and the first two
// rotators' angles feed the two blur opacities. When every rotator is aligned a finish tween
// starts, and from then on Update only steps it until Finish ends the puzzle. Render draws the
// rings and parts itself, so BuildRings hides the place's own and Finish shows them again.
constexpr const char* kTelescopeClass = "CQuestLogicObjectChapter3Telescope";
constexpr const char* kTelescopeTurnSound = "chapter3/location_in_hunter_tower/in_hunter_tower_telescope_rotator_move";
constexpr float kTelescopeTurn = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr double kFinishWait = 1.5;
// The additive blend of a sprite object's drawing.
constexpr int32_t kAddBlend = 1;

void SetHidden(PlaceSDK::CPlaceObjectInstance& object, bool bHidden)
{
    object.GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, bHidden);
}

// The object drawn once more with the additive blend at the opacity.
void DrawAdditive(Engine::Graphics::CDrawContext& context, PlaceSDK::CPlaceObjectInstance& object, float fAlpha)
{
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&object.GetObject());
    if (pSprite == nullptr)
        return;
    // The blend mode belongs to the place's sprite object, not to this one draw, so the old mode
    // is kept and put back; otherwise the ring's ordinary drawing would stay additive.
    const int32_t nBlend = pSprite->m_nBlendMode;
    pSprite->m_nBlendMode = kAddBlend;
    object.Draw(context, 0.0f, 0.0f, true, fAlpha);
    context.Flush();
    pSprite->m_nBlendMode = nBlend;
}

}  // namespace

// --- Ring ---

Engine::Geometry::CVector2 CTelescopeRing::Centre() const
{
    const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(m_pObject->GetObject().GetTransform());
    return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
}

bool CTelescopeRing::IsOn(const Engine::Geometry::CVector2& point) const
{
    if (!m_bRotator)
        return false;
    const Engine::Geometry::CVector2 c = Centre();
    const float d = std::hypot(point.x - c.x, point.y - c.y);
    // The band runs inward from the radius: radius 103 and width 30 take distances from 73 to 103,
    // both ends included. A width of 0 sets no inner limit, so the whole disc counts.
    return d <= m_fRadius && (m_fWidth == 0.0f || d >= m_fRadius - m_fWidth);
}

// The difference of the two radii is the width, so neighbouring bands meet at one edge without
// overlapping.
void CTelescopeRing::MeasureBand(const CTelescopeRing& inner) { m_fWidth = std::fabs(inner.m_fRadius - m_fRadius); }

// With the last cursor angle forgotten, the first Drag after the next grab only records where the
// pointer is, and the ring does not jump by whatever the pointer did in between.
void CTelescopeRing::Rest(bool bHovered)
{
    m_bHasLastCursorAngle = false;
    m_fLastCursorAngle = 0.0f;
    m_bGrabbed = false;
    m_bHovered = bHovered;
}

void CTelescopeRing::Drag(float fCursorAngle)
{
    // Cursor angles wrap at half a turn: going from 3.1 to -3.1 adds -6.2 instead of about 0.083.
    // The two differ by one full turn, so the picture, the blurs' sines and IsAligned come out the
    // same.
    if (m_bHasLastCursorAngle)
        m_fAngle += fCursorAngle - m_fLastCursorAngle;
    m_fLastCursorAngle = fCursorAngle;
    m_bHasLastCursorAngle = true;
    m_pObject->GetObject().GetTransform().angle = m_fAngle;
}

void CTelescopeRing::LockAt(float fAngle)
{
    m_bGrabbed = false;
    m_fAngle = fAngle;
    m_pObject->GetObject().GetTransform().angle = fAngle;
}

void CTelescopeRing::StartFlash(double dDelay)
{
    m_pFlash = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(nullptr, 0.0f, 1.0f, dDelay, m_fFlashLength / 2.0f, 1.0, 1.0));
    m_pFlash->m_bRelative = true;
    // The ring counts as flashing from here on, the delay included, with the value starting at 0.
    m_bFlash = true;
    m_bFlashFalling = false;
    m_fFlashValue = 0.0f;
}

// The flash has two tweens one after the other: when the rising one runs out it is replaced by a
// falling one of equal length, and when that runs out the flash ends.
void CTelescopeRing::StepFlash(double dStep)
{
    if (!m_pFlash)
        return;
    m_pFlash->Update(0.0, dStep);
    if (!CQuestLogicObject::PollTween(m_pFlash, m_fFlashValue))
        return;
    if (m_bFlashFalling) {
        m_bFlash = false;
        m_fFlashValue = 0.0f;
        return;
    }
    m_bFlashFalling = true;
    m_pFlash = CQuestLogicObject::StartTween(nullptr, 1.0f, 0.0f, m_fFlashLength / 2.0f, 1.0, 1.0);
    m_pFlash->m_bRelative = true;
}

void CTelescopeRing::Draw(Engine::Graphics::CDrawContext& context) const
{
    m_pObject->GetObject().GetTransform().angle = m_fAngle;
    m_pObject->Draw(context, 0.0f, 0.0f, true, 1.0f);
    // The plain ring is flushed before the additive passes change the blend mode of the same
    // sprite.
    context.Flush();
    if (m_bFlash)
        DrawAdditive(context, *m_pObject, m_fFlashValue);
    if (m_bHovered)
        DrawAdditive(context, *m_pObject, 0.5f);
}

// --- Puzzle ---

CQuestLogicObjectChapter3Telescope::CQuestLogicObjectChapter3Telescope(CPartGame* pPartGame,
                                                                       LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

CQuestLogicObjectChapter3Telescope::~CQuestLogicObjectChapter3Telescope() = default;

void CQuestLogicObjectChapter3Telescope::BuildRings(PlaceSDK::CPlaceFile& place)
{
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    // Rotators must be numbered from 1 without a gap, since the first missing number ends the
    // search and the lens is taken in its place. The lens therefore closes the list, which the
    // later loops rely on when they leave out the last entry.
    for (int32_t n = 1;; ++n) {
        PlaceSDK::CPlaceObjectInstance* pObject = pBg->FindObject(Engine::CString::Format("rotator%d", n).CStr());
        const bool bRotator = pObject != nullptr;
        if (!bRotator)
            pObject = pBg->GetObject("lens");
        const PlaceSDK::CPlaceTransform& transform = pObject->GetObject().GetTransform();
        const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(transform);
        // The radius is slightly more than half the object's screen height: a height of 200 gives
        // 103.
        m_rings.emplace_back(
            new CTelescopeRing(pObject, bRotator, n - 1, 0.515f * (r.bottom - r.top), transform.angle));
        if (!bRotator)
            break;
    }
    // Each rotator is measured against its successor. With three rotators and the lens this visits
    // 2, 1 and 0; with the lens alone it visits nothing.
    for (size_t i = m_rings.size() - 1; i-- > 0;)
        m_rings[i]->MeasureBand(*m_rings[i + 1]);
    for (const char* pName : {"blur1", "blur2", "parts"})
        SetHidden(*pBg->GetObject(pName), true);
    for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
        SetHidden(*pRing->GetObject(), true);
}

void CQuestLogicObjectChapter3Telescope::SetBlurs(const CTelescopeRing& ring)
{
    if (!ring.IsRotator())
        return;
    if (ring.GetNumber() == 0)
        m_fBlur1 = std::sin(ring.GetAngle());
    else if (ring.GetNumber() == 1)
        m_fBlur2 = std::sin(ring.GetAngle());
}

void CQuestLogicObjectChapter3Telescope::Init(CQuestActionObjectController* /*pController*/)
{
    PlaceSDK::CPlaceFile& place = LoadPlaceFile();
    m_pTelescope = FindToolBoardTarget(*this, kTelescopeClass);
    // What the drawing and the hover read: missing, they are refused now rather than in the middle of play.
    place.GetLayer("bg")->GetObject("skip_frame");
    PlaceSDK::CPlaceLayerInstance* pTelescope = place.GetLayer("@telescope");
    for (const char* pName : {"telescope_part", "blur1", "blur2"})
        pTelescope->GetObject(pName);
    place.GetLayer("@parts");
    BuildRings(place);
    // Both settings are compared with ring angles, so they are in radians.
    m_fPlacementRange = static_cast<float>(GetObjectHost().ReadSetting("telescope_right_placement_range"));
    m_fRightAngle = static_cast<float>(GetObjectHost().ReadSetting("telescope_right_place_angle"));
    // The blurs have to match the starting angles, because Update sets them only for a ring that
    // is held.
    for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
        SetBlurs(*pRing);
}

bool CQuestLogicObjectChapter3Telescope::IsAligned(const CTelescopeRing& ring) const
{
    float a = std::fmod(ring.GetAngle() - m_fRightAngle, kTelescopeTurn);
    if (a < 0.0f)
        a += kTelescopeTurn;
    // Shifting by a quarter turn before the second fmod brings angles just under a full turn close
    // to 0. A difference of 6.2 becomes 7.7708, then 1.4876, then -0.0832, so it counts as 0.0832
    // away; a difference of 0.1 stays 0.1.
    return std::fabs(std::fmod(a + kHalfPi, kTelescopeTurn) - kHalfPi) <= m_fPlacementRange;
}

bool CQuestLogicObjectChapter3Telescope::OnObjectEvent(intptr_t nValue)
{
    if (IsCompleted())
        return false;
    const auto* pEvent = CQuestObjectEvent::Cast<CQuestErasingObjectEvent>(nValue);
    if (pEvent == nullptr || pEvent->GetSender() != m_pTelescope)
        return false;
    m_pTelescope->SetEnabled(false);
    // Activation does not depend on the selected item: without a brush the event is still taken
    // and the rings can be turned, but nothing is spent and nothing flashes.
    m_bActivated = true;
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    CQuestObject* pItem = pInventory ? pInventory->GetSelected() : nullptr;
    if (pItem == nullptr || pItem->GetPlaceObject() == nullptr ||
        std::strncmp(pItem->GetPlaceObject()->GetObject().GetName().CStr(), "brush", 5) != 0)
        return true;
    pItem->MarkDone();
    pInventory->RemoveItem(pItem);
    // The index is the delay in seconds, so the rotators start at 0, 1, 2 and so on. The lens,
    // being last, is left out.
    for (size_t k = 0; k + 1 < m_rings.size(); ++k)
        m_rings[k]->StartFlash(static_cast<double>(k));
    return true;
}

// Render draws nothing once the puzzle is completed, so the place's own rings and parts have to
// become visible here. The rings keep the angle that LockAt wrote into their transforms.
void CQuestLogicObjectChapter3Telescope::Finish()
{
    for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
        SetHidden(*pRing->GetObject(), false);
    m_rings.clear();
    m_pGrabbed = nullptr;
    SetHidden(*GetPlaceFile()->GetLayer("bg")->GetObject("parts"), false);
    MarkCompleted();
}

bool CQuestLogicObjectChapter3Telescope::Update(double fTime, double fStep)
{
    if (IsCompleted())
        return false;
    CQuestLogicObject::Update(fTime, fStep);
    if (!m_bActivated)
        return false;
    // While the finish tween exists the pointer is not read, so a locked ring cannot be taken
    // again.
    if (m_pFinishTween) {
        m_pFinishTween->Update(fTime, fStep);
        float fValue = 0.0f;
        if (CQuestLogicObject::PollTween(m_pFinishTween, fValue))
            Finish();
        return false;
    }
    const Engine::Geometry::CVector2 cursor = GetPointer();
    const bool bDown = IsButtonDown();
    const bool bPressed = WasButtonPressed();
    PlaceSDK::CPlaceObjectInstance* pSkipFrame = GetPlaceFile()->GetLayer("bg")->GetObject("skip_frame");
    const Engine::Geometry::CRect skip = PlaceSDK::ObjectScreenRect(pSkipFrame->GetObject().GetTransform());
    const bool bOverSkip = Engine::RectContainsPointF(cursor, skip);
    size_t nAligned = 0;
    for (size_t i = 0; i < m_rings.size(); ++i) {
        const Engine::CRefPtr<CTelescopeRing>& pRing = m_rings[i];
        // A new press is needed to take a ring, and the check of m_pGrabbed lets only one be taken
        // even if the point lies on the edge shared by two bands.
        if (bPressed && !m_pGrabbed && pRing->IsOn(cursor)) {
            m_pGrabbed = pRing;
            pRing->Grab();
        }
        if (pRing != m_pGrabbed)
            pRing->Rest(pRing->IsOn(cursor) && !bOverSkip);
        // The lens is not counted. The angles are those from before this update's drag, so a ring
        // dragged into range is noticed in the next update.
        if (i + 1 < m_rings.size() && IsAligned(*pRing))
            ++nAligned;
    }
    // This runs after the loop so that it overrides the hover that Rest has just set.
    if (m_pGrabbed || GetObjectHost().IsPartBusy()) {
        for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
            pRing->Unhover();
    }
    // All rotators but not the lens: with four entries, three must be aligned. The button need not
    // be released, so the last ring locks while still held.
    if (nAligned + 1 == m_rings.size()) {
        m_pGrabbed = nullptr;
        m_pFinishTween = StartTween(nullptr, 0.0f, 1.0f, kFinishWait, 1.0, 1.0);
        m_pFinishTween->m_bRelative = true;
        for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
            pRing->LockAt(m_fRightAngle);
    } else if (m_pGrabbed) {
        CTelescopeRing& ring = *m_pGrabbed;
        // The blurs are set before the release is handled, so they also take in the drag made in
        // the update before it.
        SetBlurs(ring);
        if (!bDown) {
            ring.Drop();
            m_pGrabbed = nullptr;
        } else {
            const Engine::Geometry::CVector2 c = ring.Centre();
            const float fCursorAngle = std::atan2(cursor.y - c.y, cursor.x - c.x);
            ring.Drag(fCursorAngle);
            Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetObjectHost().GetLocationSoundBank();
            // The sound needs real pointer movement and is not started again while it still plays.
            if (std::hypot(cursor.x - m_lastCursor.x, cursor.y - m_lastCursor.y) > 0.001f && pBank &&
                pBank->HasSample(kTelescopeTurnSound) && !pBank->IsFxPlaying(kTelescopeTurnSound))
                pBank->PlayFx(kTelescopeTurnSound);
        }
    }
    m_lastCursor = cursor;
    for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
        pRing->StepFlash(fStep);
    return false;
}

void CQuestLogicObjectChapter3Telescope::Render(float fAlpha, Engine::Graphics::CDrawContext& context)
{
    if (IsCompleted() || !GetPlaceFile() || context.m_pGraphics == nullptr)
        return;
    Engine::Graphics::CGraphics& graphics = *context.m_pGraphics;
    const float fSaved = graphics.GetGlobalAlpha();
    graphics.SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    PlaceSDK::CPlaceLayerInstance* pTelescope = GetPlaceFile()->GetLayer("@telescope");
    // The blurs follow the sine of their rings' angles, which runs below 0 for half the turn.
    pTelescope->GetObject("blur1")->Draw(context, 0.0f, 0.0f, true, std::clamp(m_fBlur1, 0.0f, 1.0f));
    pTelescope->GetObject("blur2")->Draw(context, 0.0f, 0.0f, true, std::clamp(m_fBlur2, 0.0f, 1.0f));
    context.Flush();
    // The rings are drawn in list order, so the lens comes over the rotators.
    for (const Engine::CRefPtr<CTelescopeRing>& pRing : m_rings)
        pRing->Draw(context);
    GetPlaceFile()->RenderLayerTo(context, *GetPlaceFile()->GetLayer("@parts")->GetLayer(), 0.0f, 0.0f, 1.0f);
    context.Flush();
    graphics.SetGlobalAlpha(fSaved);
}

bool CQuestLogicObjectChapter3Telescope::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    return AddToolBoardHints(*this, m_pTelescope, nValue, list, bAdd);
}

// Ring angles are not saved. The flag must stay right after the base data, in the same order for
// reading and writing.
bool CQuestLogicObjectChapter3Telescope::Serialize(CArchive& archive, uint32_t nVersion)
{
    CQuestLogicObject::Serialize(archive, nVersion);
    SerializeBool(archive, m_bActivated);
    return true;
}
