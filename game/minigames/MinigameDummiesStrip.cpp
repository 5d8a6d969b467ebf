// The strip of the wig dummies: its slots, their slides and the flights of parts back to them, scrolling by the
// arrows, and its clipped drawing.

#include "engine/graphics/DrawContext.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MinigameDummies.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

// Slots in view at once.
constexpr size_t kStripSlotsInView = 4;
constexpr double kStripScrollTime = 0.2;
constexpr double kStripSlideTime = 0.2;
constexpr double kStripFlightTime = 1.0;
// The middle of a flight's curve lies this share of the flight's length beside its start.
constexpr float kStripFlightBend = 50.0f / 256.0f;
constexpr uint32_t kStripOpaqueWhite = 0xFFFFFFFFu;

}  // namespace

// --- The strip ---

CMinigameDummies::CPartStrip::CPartStrip(CMinigameDummies& game, const CRect& rect) : m_pGame(&game), m_rect(rect)
{
    // The place must hold a "bg" layer with an object "fly_curve", as both are used straight away.
    // The region is read once here, and CreateSlot hands it to each slot.
    PlaceSDK::CPlaceObjectInstance* pCurve = game.GetPlace()->GetLayer("bg")->GetObject("fly_curve");
    m_flyCurve = PlaceSDK::GetWorldRegion(pCurve->GetObject());
    // A flight runs from the first key point to the last: a region's closing segment would bring it back to where
    // it started.
    m_flyCurve.SetClosed(false);
}

CMinigameDummies::CPartStrip::~CPartStrip() = default;

CRefPtr<CTweenGroup> CMinigameDummies::CPartStrip::GetTweens() const
{
    CMinigameDummies* pGame = GetGame();
    return pGame != nullptr ? pGame->GetTweenGroup() : CRefPtr<CTweenGroup>();
}

CVector2 CMinigameDummies::CPartStrip::SlotCentre(int32_t nIndex, float fWidth) const
{
    // The scroll counts in slots and is zero or negative, so it moves the row left: with a width
    // of 100, slot 2 at scroll -1 is centred at left + 200 - 100 + 50 = left + 150. The spacing is
    // even only if the icons share one width.
    return {m_rect.left + (static_cast<float>(nIndex) * fWidth + m_fScroll * fWidth + fWidth * 0.5f),
            m_rect.top + (m_rect.bottom - m_rect.top) * 0.5f};
}

void CMinigameDummies::CPartStrip::SetLeftArrow(PlaceSDK::CPlaceObjectInstance& object)
{
    m_pLeftArrow = CRefPtr<CStripArrow>(new CStripArrow(object, [this] { OnLeftArrow(); }));
}

void CMinigameDummies::CPartStrip::SetRightArrow(PlaceSDK::CPlaceObjectInstance& object)
{
    m_pRightArrow = CRefPtr<CStripArrow>(new CStripArrow(object, [this] { OnRightArrow(); }));
}

CRefPtr<CMinigameDummies::CStripSlot> CMinigameDummies::CPartStrip::CreateSlot(const CRefPtr<CPart>& pPart)
{
    // The callbacks hold a bare pointer to this strip, so they must not run once the strip is
    // gone. The slot is not in m_slots yet; the callers choose its place.
    CRefPtr<CStripSlot> pSlot(new CStripSlot(
        pPart, m_flyCurve, [this](CStripSlot& slot) { OnSlotClicked(slot); },
        [this](CStripSlot& slot) { OnFlightStarted(slot); }, [this](CStripSlot& slot) { OnFlightFinished(slot); }));
    pPart->EnterStrip();
    return pSlot;
}

CRefPtr<CMinigameDummies::CStripSlot> CMinigameDummies::CPartStrip::FindSlot(const CPart& part) const
{
    for (const CRefPtr<CStripSlot>& pSlot : m_slots)
        if (pSlot->GetPart().Get() == &part)
            return pSlot;
    return {};
}

bool CMinigameDummies::CPartStrip::AddPart(const CRefPtr<CPart>& pPart)
{
    if (FindSlot(*pPart))
        return false;
    m_slots.push_back(CreateSlot(pPart));
    return true;
}

// Brings a part back by a flight. Unlike AddPart it does not look for an existing slot, so the
// part must not be in the strip already.
void CMinigameDummies::CPartStrip::InsertPart(const CRefPtr<CPart>& pPart)
{
    CRefPtr<CStripSlot> pSlot = CreateSlot(pPart);
    // The first slot in view; never past the end, whatever the scroll was left at.
    auto k = std::min(static_cast<size_t>(std::fabs(m_fScrollTarget)), m_slots.size());
    // A row that is not yet full takes the part at its end. Otherwise it goes to the left edge:
    // with six slots and a target of -2, k is 2, and slot 2 at scroll -2 is centred half a width
    // from the left.
    if (m_slots.size() < kStripSlotsInView) {
        m_slots.push_back(pSlot);
        k = m_slots.size() - 1;
    } else {
        m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(k), pSlot);
    }
    const CVector2 centre = SlotCentre(static_cast<int32_t>(k), pPart->IconWidth());
    // The slot has to be placed before the flight starts, since StartFlight takes the slot's
    // position as the end and the part's own position as the start.
    pSlot->MoveSlotTo(centre);
    pSlot->StartFlight(GetTweens());
    ShiftSlots(static_cast<int32_t>(k) + 1, -1.0f);
}

void CMinigameDummies::CPartStrip::RemovePart(CPart& part)
{
    const auto it = std::find_if(m_slots.begin(), m_slots.end(),
                                 [&](const CRefPtr<CStripSlot>& pSlot) { return pSlot->GetPart().Get() == &part; });
    if (it == m_slots.end())
        return;
    const auto i = static_cast<int32_t>(it - m_slots.begin());
    m_slots.erase(it);
    part.LeaveStrip();
    // Unscrolled, the slots right of the gap slide one width left. Scrolled, the slots left of it
    // move right instead: slot 3 at scroll -2 stands one width in, and after the erase it is slot
    // 2 at scroll -1, again one width in.
    if (std::fabs(m_fScroll) == 0.0f) {
        ShiftSlots(i, 1.0f);
    } else {
        // The strip scrolls back by one slot while the slots right of the gap keep their places.
        for (size_t j = static_cast<size_t>(i); j < m_slots.size(); ++j)
            m_slots[j]->Hold();
    }
    ScrollBack();
}

// A positive factor shifts left, a negative one right. Each slide is relative to where the slot
// stands now and replaces one still running; afterwards Update puts the slot on its SlotCentre.
void CMinigameDummies::CPartStrip::ShiftSlots(int32_t nFirst, float fFactor)
{
    if (nFirst < 0)
        return;
    for (size_t j = static_cast<size_t>(nFirst); j < m_slots.size(); ++j) {
        CStripSlot& slot = *m_slots[j];
        slot.SlideTo(GetTweens(), slot.GetPosition().x - slot.GetPart()->IconWidth() * fFactor);
    }
}

void CMinigameDummies::CPartStrip::ScrollForward()
{
    // The size test must come before the subtraction, which is unsigned and would wrap with four
    // slots. With six slots the limit is 1, so targets 0 and -1 may still step on, while at -2 the
    // last slot is already in view.
    if (m_pScrollTween || m_slots.size() <= kStripSlotsInView ||
        std::fabs(m_fScrollTarget) > static_cast<float>(m_slots.size() - kStripSlotsInView - 1))
        return;
    const float fFrom = m_fScrollTarget;
    m_fScrollTarget -= 1.0f;
    m_pScrollTween = NewTween(GetTweens(), fFrom, m_fScrollTarget, kStripScrollTime, 1.0, 1.0);
}

void CMinigameDummies::CPartStrip::ScrollBack()
{
    if (m_pScrollTween || m_fScrollTarget >= 0.0f)
        return;
    const float fFrom = m_fScrollTarget;
    // Whole steps keep the target an integer, which InsertPart turns into a slot index.
    m_fScrollTarget += 1.0f;
    m_pScrollTween = NewTween(GetTweens(), fFrom, m_fScrollTarget, kStripScrollTime, 1.0, 1.0);
}

void CMinigameDummies::CPartStrip::OnLeftArrow()
{
    // A flight's end is worked out from the scroll at its start, so the arrows do not scroll until
    // the flying parts have landed.
    if (m_flights.empty())
        ScrollBack();
}

void CMinigameDummies::CPartStrip::OnRightArrow()
{
    if (m_flights.empty())
        ScrollForward();
}

void CMinigameDummies::CPartStrip::OnPress(float x, float y)
{
    CStripArrow* pPressed = nullptr;
    if (m_pRightArrow && m_pRightArrow->Contains(x, y))
        pPressed = m_pRightArrow.Get();
    else if (m_pLeftArrow && m_pLeftArrow->Contains(x, y))
        pPressed = m_pLeftArrow.Get();
    if (pPressed == nullptr)
        return;
    pPressed->Press();
    // The scroll itself waits for the release.
    if (CMinigameDummies* pGame = GetGame())
        pGame->PlaySoundFX(kScrollSound);
}

void CMinigameDummies::CPartStrip::OnClick(float x, float y)
{
    for (const CRefPtr<CStripArrow>& pArrow : {m_pRightArrow, m_pLeftArrow})
        if (pArrow && pArrow->Contains(x, y)) {
            pArrow->Click();
            return;
        }
    CMinigameDummies* pGame = GetGame();
    if (pGame == nullptr || !RectHolds(m_rect, x, y) || pGame->GetDraggedPart())
        return;
    // With overlapping slots the last one hit wins.
    const std::vector<CRefPtr<CStripSlot>> slots = m_slots;
    // The loop runs over a copy because a click reaches the game through OnSlotClicked, and the
    // row may change meanwhile.
    for (const CRefPtr<CStripSlot>& pSlot : slots)
        if (pSlot->HitTest(x, y))
            pSlot->Click();
}

void CMinigameDummies::CPartStrip::OnSlotClicked(CStripSlot& slot)
{
    if (CMinigameDummies* pGame = GetGame(); pGame != nullptr && !slot.IsFlying())
        pGame->PickUp(slot.GetPart());
}

// The list takes its own reference. While it is not empty the arrows do not scroll, and Draw
// paints these parts without the clip.
void CMinigameDummies::CPartStrip::OnFlightStarted(CStripSlot& slot) { m_flights.emplace_back(&slot); }

void CMinigameDummies::CPartStrip::OnFlightFinished(CStripSlot& slot)
{
    // This runs inside the slot's own Update, and the erase drops a reference to that slot. The
    // copy of m_slots in the strip's Update keeps it alive until the call returns.
    const auto it = std::find_if(m_flights.begin(), m_flights.end(),
                                 [&](const CRefPtr<CStripSlot>& pSlot) { return pSlot.Get() == &slot; });
    if (it != m_flights.end())
        m_flights.erase(it);
}

void CMinigameDummies::CPartStrip::Update()
{
    CMinigameDummies* pGame = GetGame();
    if (pGame == nullptr)
        return;
    const CVector2 pointer = pGame->PointerPosition();
    for (CStripArrow* pArrow : {m_pLeftArrow.Get(), m_pRightArrow.Get()})
        if (pArrow != nullptr)
            pArrow->Hover(pointer.x, pointer.y);

    if (m_pScrollTween) {
        // The scroll advances before the slots are placed, so SlotCentre works with this frame's
        // value, and the final value is taken before the tween is dropped.
        m_fScroll = m_pScrollTween->GetValue();
        if (IsTweenOver(*m_pScrollTween)) {
            m_pScrollTween = nullptr;
            // From here on held slots follow SlotCentre again, which now gives the place they
            // kept.
            for (const CRefPtr<CStripSlot>& pSlot : m_slots)
                pSlot->StopHolding();
        }
    }

    const CRefPtr<CPart> pDragged = pGame->GetDraggedPart();
    const std::vector<CRefPtr<CStripSlot>> slots = m_slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        CStripSlot& slot = *slots[i];
        // SetPosition also moves the part, so it would pull a carried one back to its slot.
        if (slot.GetPart() == pDragged)
            continue;
        // Each of these states controls the position for now: a flight moves the part along its
        // curve, a slide moves the slot's x, and a hold leaves the slot where it is.
        if (!slot.IsFlying() && !slot.IsSliding() && !slot.IsHolding()) {
            const CVector2 centre = SlotCentre(static_cast<int32_t>(i), slot.GetPart()->IconWidth());
            slot.SetPosition(centre.x, centre.y);
        }
        slot.Update();
    }
}

void CMinigameDummies::CPartStrip::Draw(Engine::Graphics::CDrawContext& context)
{
    // Sprites batched earlier must go out before the clip is set, or it would cut them. For the
    // same reason the icons are flushed while the clip is still on.
    context.Flush();
    context.m_fClipX = m_rect.left;
    context.m_fClipY = m_rect.top;
    context.m_fClipWidth = m_rect.right - m_rect.left;
    context.m_fClipHeight = m_rect.bottom - m_rect.top;
    context.m_bClip = true;
    CMinigameDummies* pGame = GetGame();
    const CRefPtr<CPart> pDragged = pGame != nullptr ? pGame->GetDraggedPart() : CRefPtr<CPart>();
    // The carried part leaves a gap at its slot.
    for (const CRefPtr<CStripSlot>& pSlot : m_slots)
        if (!pSlot->IsFlying() && pSlot->GetPart() != pDragged)
            pSlot->DrawIcon(context);
    context.Flush();
    context.m_bClip = false;

    // A flight may start outside the strip, so these parts are drawn after the clip is off, above
    // the icons.
    for (const CRefPtr<CStripSlot>& pSlot : m_flights)
        pSlot->GetPart()->Draw(context);

    for (CStripArrow* pArrow : {m_pLeftArrow.Get(), m_pRightArrow.Get()}) {
        if (pArrow == nullptr)
            continue;
        // The arrow must be a sprite object. Its state doubles as the frame number: 0 at rest, 1
        // under the pointer, 2 pressed.
        PlaceSDK::CPlaceObjectInstance* pObject = PlaceSDK::AsSpriteObject(pArrow->GetObject());
        PlaceSDK::SetFrameClamped(*pObject, pArrow->GetState());
        if (Engine::Graphics::CSpriteInstance* pSprite = SpriteOf(pObject)) {
            const PlaceSDK::CPlaceTransform& t = pObject->GetObject().GetTransform();
            // The pivot's share of the scaled size is taken off to get the corner: position 200,
            // size 80, scale 0.5 and pivot 0.5 give 200 - 20 = 180.
            Engine::Graphics::DrawSprite(context, *pSprite, t.position.x - t.size.x * t.scale.x * t.pivot.x,
                                         t.position.y - t.size.y * t.scale.y * t.pivot.y, kStripOpaqueWhite, 4);
        }
        context.Flush();
    }
}

// --- An arrow ---

CMinigameDummies::CStripArrow::CStripArrow(PlaceSDK::CPlaceObjectInstance& object, CCallback onClick)
    : m_pObject(&object), m_onPress([] {}), m_onClick(std::move(onClick))
{
}

bool CMinigameDummies::CStripArrow::Contains(float x, float y) const
{
    return RectHolds(PlaceSDK::ObjectScreenRect(m_pObject->GetObject().GetTransform()), x, y);
}

void CMinigameDummies::CStripArrow::Press()
{
    m_nState = 2;
    if (m_onPress)
        m_onPress();
}

void CMinigameDummies::CStripArrow::Click()
{
    m_nState = 0;
    m_onClick();
}

void CMinigameDummies::CStripArrow::Hover(float x, float y)
{
    // Leaving the arrow cancels a press, and coming back gives only 1. While the pointer stays on
    // it, a pressed arrow keeps 2, although the strip's Update calls this each time.
    if (!Contains(x, y))
        m_nState = 0;
    else if (m_nState != 2)
        m_nState = 1;
}

// --- A slot ---

CMinigameDummies::CStripSlot::CStripSlot(const CRefPtr<CPart>& pPart, const Engine::Geometry::CSpline& curve,
                                         CCallback onClick, CCallback onFlightStarted, CCallback onFlightFinished)
    : m_pPart(pPart), m_onClick(std::move(onClick)), m_onFlightStarted(std::move(onFlightStarted)),
      m_onFlightFinished(std::move(onFlightFinished)), m_curve(curve)
{
}

void CMinigameDummies::CStripSlot::SetPosition(float x, float y)
{
    m_position = {x, y};
    m_pPart->SetPosition(x, y);
}

void CMinigameDummies::CStripSlot::StartFlight(const CRefPtr<CTweenGroup>& pTweens)
{
    // A second call during a flight is ignored, so the start point stays and the strip lists the
    // flight once.
    if (IsFlying())
        return;
    m_flightStart = m_pPart->GetPosition();
    m_flightEnd = m_position;
    m_pFlightTween = NewTween(pTweens, 0.0f, 1.0f, kStripFlightTime, 1.0, 1.0);
    if (m_onFlightStarted)
        m_onFlightStarted(*this);
}

void CMinigameDummies::CStripSlot::SlideTo(const CRefPtr<CTweenGroup>& pTweens, float x)
{
    // Only the slot's x is animated. The part itself stays put until the slide is over and the
    // strip calls SetPosition again.
    m_pSlideTween = NewTween(pTweens, m_position.x, x, kStripSlideTime, 1.0, 1.0);
}

CVector2 CMinigameDummies::CStripSlot::FlightPoint(float t) const { return FlightPoint(m_flightStart, m_flightEnd, t); }

CVector2 CMinigameDummies::CStripSlot::FlightPoint(const CVector2& start, const CVector2& end, float t) const
{
    const CVector2 d{end.x - start.x, end.y - start.y};
    // A curve without a segment has nothing to fit: the part flies straight.
    if (m_curve.GetKeyCount() < 2)
        return {start.x + d.x * t, start.y + d.y * t};
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    CVector2 u = d;
    // With start and end almost equal, u stays the tiny d, which avoids a division by zero.
    if (fLength > 0.00001f)
        u = {d.x / fLength, d.y / fLength};
    // A quarter turn that bends mainly horizontal flights upwards, whichever way they go.
    const CVector2 r = u.x >= 0.0f ? CVector2{u.y, -u.x} : CVector2{-u.y, u.x};
    // Here y grows downwards, so both directions bend up: u of (1, 0) and u of (-1, 0) each give r
    // of (0, -1). A flight 256 long gets a bend of 50.
    const float fBend = fLength * kStripFlightBend;
    const Engine::Geometry::CMatrix23 fit =
        m_curve.FitTransform(start, {start.x + r.x * fBend, start.y + r.y * fBend}, end);
    // The point is found in the curve's own coordinates, then the fit carries it onto this flight.
    const Engine::Geometry::CSpline::CSegmentPos at = m_curve.ParameterToSegment(t);
    const Engine::Geometry::CVector3 p = m_curve.GetSegmentPoint(at.segment, at.t);
    return fit.TransformPoint({p.x, p.y});
}

void CMinigameDummies::CStripSlot::Update()
{
    if (m_pFlightTween) {
        const CVector2 p = FlightPoint(m_pFlightTween->GetValue());
        m_pPart->SetPosition(p.x, p.y);
        if (IsTweenOver(*m_pFlightTween)) {
            // The tween is dropped before the callback, so the handler finds the flight over and
            // the part already on its last point.
            m_pFlightTween = nullptr;
            if (m_onFlightFinished)
                m_onFlightFinished(*this);
        }
    }
    if (m_pSlideTween) {
        // A flight ends where its slot is, also while the slot slides.
        if (m_pFlightTween)
            m_flightEnd = m_position;
        m_position.x = m_pSlideTween->GetValue();
        if (IsTweenOver(*m_pSlideTween)) {
            m_pSlideTween = nullptr;
            // The end of a slide also ends a hold, so the strip places the slot by its index
            // again.
            m_bHolding = false;
        }
    }
}

bool CMinigameDummies::CStripSlot::HitTest(float x, float y) const
{
    // Only the size of this rectangle counts; it is centred on the slot, as in DrawIcon. An icon
    // of 80 by 60 in a slot at (300, 500) is hit from 260 to 340 across and 470 to 530 down.
    const CRect icon = PlaceSDK::ObjectScreenRect(m_pPart->GetIcon()->GetObject().GetTransform());
    const float w = icon.right - icon.left;
    const float h = icon.bottom - icon.top;
    return RectHolds({m_position.x - w * 0.5f, m_position.y - h * 0.5f, m_position.x + w * 0.5f,
                           m_position.y + h * 0.5f},
                          x, y);
}

void CMinigameDummies::CStripSlot::DrawIcon(Engine::Graphics::CDrawContext& context) const
{
    if (Engine::Graphics::CSpriteInstance* pSprite = SpriteOf(m_pPart->GetIcon()))
        Engine::Graphics::DrawSpriteScaledCentered(context, *pSprite, m_position, SpriteScale(*m_pPart->GetIcon()),
                                                   kStripOpaqueWhite);
}
