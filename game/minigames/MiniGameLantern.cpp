/*
 * Runs a puzzle in which pieces are dragged onto their slots in an order set by a tree of groups.
 * Load pairs pieces with slots and reads the tree; StepUpdate moves the glows on and then handles
 * the pointer. A release leads to Drop, where FindGroup and CanPlaceIn decide whether the piece's
 * group is open, and on to Place, which counts the piece, shows its slot and checks for the end.
 * The order of m_parts is also the drawing order, so picking runs through it backwards.
 */
#include "game/minigames/MiniGameLantern.h"

#include "engine/app/Input.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGameOutlines.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CVector2;

namespace {

// A piece dropped this close to its slot (or closer) fits.
constexpr float kLanternPlaceDistance = 20.0f;

float LanternClamp(float v, float fLow, float fHigh)
{
    if (v < fLow)
        return fLow;
    if (v > fHigh)
        return fHigh;
    return v;
}

}  // namespace

// --- Groups ---

bool CMiniGameLantern::CPartGroup::HasName(const CString& name) const
{
    return m_name.Equals(name) ||
           std::any_of(m_partNames.begin(), m_partNames.end(), [&](const CString& part) { return part.Equals(name); });
}

// A group is complete after as many placements as it lists names, and one that lists none after
// its first: 0 goes to -1, which the test below accepts. A complete group counts no further.
void CMiniGameLantern::CPartGroup::CountPlacement()
{
    if (IsComplete())
        return;
    --m_nRemaining;
    if (m_nRemaining <= 0)
        m_bComplete = true;
}

// --- Parts ---

CMiniGameLantern::CPart::CPart(CMiniGameLantern& game, PlaceSDK::CPlaceObjectInstance* pPiece,
                               PlaceSDK::CPlaceObjectInstance* pSlot)
    : m_pGame(&game), m_pPiece(pPiece), m_pSlot(pSlot)
{
    const PlaceSDK::CPlaceObject& piece = pPiece->GetObject();
    m_pieceRect = PlaceSDK::ObjectScreenRect(piece.GetTransform());
    // The transforms give centres, while m_position and m_target are top left corners. Both
    // subtract half the piece's size, so that they can be compared: a 40 by 20 piece at (100, 50)
    // starts at (80, 40), and a slot at (300, 200) gives the target (280, 190).
    const CVector2 half{(m_pieceRect.right - m_pieceRect.left) * 0.5f, (m_pieceRect.bottom - m_pieceRect.top) * 0.5f};
    const auto& piecePosition = piece.GetTransform().position;
    const auto& slotPosition = pSlot->GetObject().GetTransform().position;
    m_position = {piecePosition.x - half.x, piecePosition.y - half.y};
    m_target = {slotPosition.x - half.x, slotPosition.y - half.y};
    MiniGameHitOutline(m_hitRegion, piece, 2.0f);
}

bool CMiniGameLantern::CPart::HitTest(const CVector2& point) const
{
    const float fWidth = m_pieceRect.right - m_pieceRect.left;
    const float fHeight = m_pieceRect.bottom - m_pieceRect.top;
    if (point.x < m_position.x || point.x > m_position.x + fWidth || point.y < m_position.y ||
        point.y > m_position.y + fHeight)
        return false;
    // Without an outline the box alone decides.
    if (m_hitRegion.GetPointCount() == 0)
        return true;
    // The outline stays where the piece stood at load, so the point is shifted back there: with a
    // left edge of 80 at load and 200 now, x 210 is tested as 90.
    return m_hitRegion.ContainsPoint(point.x - m_position.x + m_pieceRect.left,
                                     point.y - m_position.y + m_pieceRect.top);
}

void CMiniGameLantern::CPart::Draw(Engine::Graphics::CDrawContext& context) const
{
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pPiece->GetObject());
    Engine::Graphics::CSpriteInstance* pInstance = pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
    if (pInstance == nullptr || pSprite->GetTypeId() != PlaceSDK::CPlaceObject::TYPE_SPRITE)
        return;
    // A placed piece is not drawn here any more: its slot object, unhidden by SettleInSlot,
    // appears with the layer "parts".
    if (!m_bPlaced) {
        Engine::Graphics::DrawSprite(context, *pInstance, m_position.x, m_position.y, 0xFFFFFFFFu,
                                     Engine::Graphics::DRAW_FILTER);
        context.Flush();
    }
    if (m_bGlowing) {
        // A glow of 0.5 gives alpha 127 and 1 gives 255. The clamp keeps a value outside 0 to 1
        // from wrapping round to a wrong alpha in the shift below.
        const auto nAlpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(m_fGlow * 255.5f), 0, 255));
        const Engine::Geometry::CRect slot = PlaceSDK::ObjectScreenRect(m_pSlot->GetObject().GetTransform());
        Engine::Graphics::DrawSpriteCentered(context, *pInstance,
                                             CVector2{(slot.left + slot.right) * 0.5f, (slot.top + slot.bottom) * 0.5f},
                                             (nAlpha << 24) | 0xFFFFFFu,
                                             Engine::Graphics::DRAW_FILTER | Engine::Graphics::DRAW_BLEND_ADD_ALPHA);
        context.Flush();
    }
}

void CMiniGameLantern::CPart::SettleInSlot()
{
    m_position = m_target;
    m_bPlaced = true;
    m_pSlot->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
    StartGlow();
}

void CMiniGameLantern::CPart::StartGlow()
{
    m_fGlow = 0.0f;
    m_fGlowDuration = 0.5f;
    m_bGlowing = true;
    // Half of m_fGlowDuration, 0.25 here, goes to the rise; UpdateGlow gives the other half to the
    // fall.
    m_pGlowTween = MakeGameTween(*m_pGame, 0.0f, 1.0f, 0.0, m_fGlowDuration * 0.5, 0.0, 0.0);
}

void CMiniGameLantern::CPart::UpdateGlow()
{
    if (!m_pGlowTween)
        return;
    m_fGlow = m_pGlowTween->GetValue();
    // The fall starts from the glow just reached, so there is no jump. At the end of the fall
    // another tween is made here, but with the glow down to 0 the test below drops it in the same
    // call.
    if (IsFadeTweenOver(*m_pGlowTween))
        m_pGlowTween = MakeGameTween(*m_pGame, m_fGlow, 0.0f, 0.0, m_fGlowDuration * 0.5, 0.0, 0.0);
    if (m_fGlow <= 0.0f) {
        m_bGlowing = false;
        m_pGlowTween = nullptr;
    }
}

// --- The game ---

CMiniGameLantern::CMiniGameLantern(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameLantern::~CMiniGameLantern() { Clear(); }

void CMiniGameLantern::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *ScenePlace();
    // The object "clip" bounds both where pieces can be dragged and, in Render, where slots and
    // pieces show.
    m_clipRect = PlaceSDK::ObjectScreenRect(place.GetLayer("bg")->GetObject("clip")->GetObject().GetTransform());
    PlaceSDK::CPlaceLayer& pieces = *place.GetLayer("objects")->GetLayer();
    PlaceSDK::CPlaceLayer& slots = *place.GetLayer("parts")->GetLayer();
    PlaceSDK::CPlaceLayer& logic = *place.GetLayer("logic")->GetLayer();
    if (pieces.GetObjectCount() != slots.GetObjectCount())
        throw Engine::CException(
            "Incorrect number of place objects. Numbers of objects must be equal for layer '%s' and '%s'",
            pieces.GetName().CStr(), slots.GetName().CStr());
    // Pieces and slots pair by their order in the layers.
    for (int32_t i = 0; i < pieces.GetObjectCount(); ++i)
        m_parts.push_back(CRefPtr<CPart>(
            new CPart(*this, pieces.GetObject(i)->GetInstance(), slots.GetObject(i)->GetInstance())));
    // Objects that are no groups are passed over at this level, while ReadGroup refuses them as
    // children.
    for (int32_t i = 0; i < logic.GetObjectCount(); ++i) {
        PlaceSDK::CPlaceObject& object = *logic.GetObject(i);
        if (object.GetTypeId() == PlaceSDK::CPlaceObject::TYPE_GROUP)
            m_groups.push_back(ReadGroup(object));
    }
    // A top-level group takes only the pieces named after itself and completes once it has taken as many as it
    // lists: listing more than there are could never complete it, nor open its children.
    for (const std::unique_ptr<CPartGroup>& pRoot : m_groups) {
        const auto nNamed = std::count_if(m_parts.begin(), m_parts.end(), [&](const CRefPtr<CPart>& pPart) {
            return pPart->GetPiece()->GetObject().GetName().Equals(pRoot->m_name);
        });
        // A group that lists two names while only one piece bears its own name is refused. Counts
        // of 0 and 1 pass this test, as a single placement completes such a group.
        if (pRoot->m_nRemaining > 1 && pRoot->m_nRemaining > nNamed)
            throw Engine::CException("CMiniGameLantern::Load(...) : FAILED : Top-level group '%s' of layer 'logic' in "
                                     "place file '%s' lists %d pieces, but takes only pieces named '%s'",
                                     pRoot->m_name.CStr(), GetStart().placeFile.CStr(), pRoot->m_nRemaining,
                                     pRoot->m_name.CStr());
    }
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

// Reads PlaceObjectName1, PlaceObjectName2 and so on up to the first number missing: with 1, 2 and
// 4 present only two names count. Child groups are read by recursion and owned by their parent.
std::unique_ptr<CMiniGameLantern::CPartGroup> CMiniGameLantern::ReadGroup(PlaceSDK::CPlaceObject& object)
{
    auto pGroup = std::make_unique<CPartGroup>();
    pGroup->m_name = object.GetName();
    PlaceSDK::CPlaceObjectInstance& holder = *object.GetInstance();
    for (int32_t k = 1;; ++k) {
        const CString name = CString::Format("PlaceObjectName%d", k);
        if (!PlaceSDK::HasProperty(holder, name.CStr()))
            break;
        pGroup->m_partNames.push_back(PlaceSDK::GetStringProperty(holder, name.CStr()));
        ++pGroup->m_nRemaining;
    }
    if (auto* pObjectGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&object))
        for (PlaceSDK::CPlaceObject* pChild : pObjectGroup->GetChildren()) {
            if (pChild->GetTypeId() != PlaceSDK::CPlaceObject::TYPE_GROUP)
                throw Engine::CException("Incompatible region type in '%s', GroupObject requested",
                                         pChild->GetName().CStr());
            pGroup->m_children.push_back(ReadGroup(*pChild));
        }
    return pGroup;
}

void CMiniGameLantern::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // Still fading in, or busy with the frame: no glow and no input.
    if (IsBusy() || GetFadeAlpha() < 1.0f)
        return;
    // The glows move before the input, so a glow started by a drop in this step is first read in a
    // later one.
    for (const CRefPtr<CPart>& pPart : m_parts)
        pPart->UpdateGlow();
    HandleInput();
}

void CMiniGameLantern::HandleInput()
{
    CVector2 cursor;
    bool bHeld = false;
    // Without an input device the button counts as up, which ends a running drag just as a release
    // does.
    if (Engine::CInput* pInput = GameApp()->GetInput()) {
        cursor = GetPointerInGame();
        bHeld = pInput->GetMouse().m_buttons[0] != 0;
    }

    // The grab is looked up anew in each step without a drag, so a press has to become a drag in
    // the same step. A press on an empty spot grabs nothing, even if the pointer then moves onto a
    // piece.
    if (!m_bDragging) {
        m_bGrabbed = false;
        m_pGrabbed = nullptr;
        // Only a new press grabs: a button held from before grabs nothing.
        if (IsButtonPressedInFrame(0))
            for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
                if (!(*it)->IsPlaced() && (*it)->HitTest(cursor)) {
                    m_pGrabbed = *it;
                    m_bGrabbed = true;
                    break;
                }
    }

    if (bHeld && m_bGrabbed) {
        if (!m_bDragging) {
            m_bDragging = true;
            m_pDragged = m_pGrabbed;
            BringToFront(m_pDragged);
            // The offset keeps the gripped point under the pointer: gripped at 110 with the piece
            // at 100 it is 10, and a pointer at 150 later puts the piece at 140.
            m_dragOffset = {cursor.x - m_pDragged->GetPosition().x, cursor.y - m_pDragged->GetPosition().y};
        } else {
            CPart& part = *m_pDragged;
            const float fWidth = part.GetPieceRect().right - part.GetPieceRect().left;
            const float fHeight = part.GetPieceRect().bottom - part.GetPieceRect().top;
            // The right and bottom limits leave room for the piece: in an area from 0 to 800 a
            // piece 60 wide stops at 740.
            const float x = LanternClamp(cursor.x - m_dragOffset.x, m_clipRect.left, m_clipRect.right - fWidth);
            const float y = LanternClamp(cursor.y - m_dragOffset.y, m_clipRect.top, m_clipRect.bottom - fHeight);
            part.MoveTo({std::trunc(x), std::trunc(y)});
        }
    } else if (m_bDragging) {
        m_bDragging = false;
        Drop();
    }
}

void CMiniGameLantern::Drop()
{
    // The local reference holds the piece while it is judged and placed; m_pDragged is cleared
    // before the first return, so no way out leaves it set.
    CRefPtr<CPart> pPart = m_pDragged;
    m_pDragged = nullptr;
    if (!pPart || m_groups.empty())
        return;
    const float dx = pPart->GetPosition().x - pPart->GetTarget().x;
    const float dy = pPart->GetPosition().y - pPart->GetTarget().y;
    // The limit itself fits: 12 across and 16 down is exactly 20. A piece let go farther off stays
    // where it is and can be grabbed again.
    if (std::sqrt(dx * dx + dy * dy) > kLanternPlaceDistance)
        return;
    // A root takes its own pieces at once, while a deeper group needs a complete parent. If the
    // group found under one root is still closed, the next root is tried; the first to accept ends
    // the loop, so a piece is counted once.
    for (const std::unique_ptr<CPartGroup>& pRoot : m_groups) {
        CPartGroup* pGroup = FindGroup(*pRoot, *pPart);
        if (pGroup == pRoot.get() || (pGroup != nullptr && CanPlaceIn(*pRoot, pGroup))) {
            Place(*pPart, *pGroup);
            return;
        }
    }
}

void CMiniGameLantern::Place(CPart& part, CPartGroup& group)
{
    group.CountPlacement();
    part.SettleInSlot();
    // Has to follow SettleInSlot, which sets the placed flag that is read here.
    CheckComplete();
    PlaySoundIfPresent("chapter4/location_in_midwife_house/minigame_midwife_lantern_part_placed", true);
}

// Searches depth first and returns the first match. The group passed in matches by its own name
// alone, its children also by the names they list, so a piece listed in two groups belongs to the
// one met first.
CMiniGameLantern::CPartGroup* CMiniGameLantern::FindGroup(CPartGroup& group, const CPart& part)
{
    const CString& name = part.GetPiece()->GetObject().GetName();
    if (group.m_name.Equals(name))
        return &group;
    for (const std::unique_ptr<CPartGroup>& pChild : group.m_children) {
        if (pChild->HasName(name))
            return pChild.get();
        if (!pChild->m_children.empty())
            if (CPartGroup* pFound = FindGroup(*pChild, part))
                return pFound;
    }
    return nullptr;
}

// Looks for the target's direct parent and asks whether that one is complete. With A over B over
// C, C opens when B is complete, and B could only fill up once A was, so the order holds down the
// tree.
bool CMiniGameLantern::CanPlaceIn(const CPartGroup& group, const CPartGroup* pTarget)
{
    for (const std::unique_ptr<CPartGroup>& pChild : group.m_children) {
        if (pChild.get() == pTarget && group.IsComplete())
            return true;
        if (!pChild->m_children.empty() && CanPlaceIn(*pChild, pTarget))
            return true;
    }
    return false;
}

void CMiniGameLantern::BringToFront(const CRefPtr<CPart>& pPart)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), pPart);
    if (it == m_parts.end())
        return;
    // Copied before the erase, which destroys the list entry that the iterator points to.
    const CRefPtr<CPart> pKept = *it;
    m_parts.erase(it);
    m_parts.push_back(pKept);
}

// The pieces decide, not the groups: the game ends once each piece lies in its slot.
void CMiniGameLantern::CheckComplete()
{
    if (std::all_of(m_parts.begin(), m_parts.end(), [](const CRefPtr<CPart>& p) { return p->IsPlaced(); }))
        OnComplete();
}

void CMiniGameLantern::Render()
{
    if (!ScenePlace())
        return;
    Engine::Graphics::CDrawContext context(ScreenGraphics(GameApp()));
    // The background is drawn before the clip is set on the context. The slots come next and the
    // loose pieces over them, with the piece dragged last on top.
    RenderLayerByName("bg");
    context.m_bClip = true;
    context.m_fClipX = m_clipRect.left;
    context.m_fClipY = m_clipRect.top;
    context.m_fClipWidth = m_clipRect.right - m_clipRect.left;
    context.m_fClipHeight = m_clipRect.bottom - m_clipRect.top;
    if (PlaceSDK::CPlaceLayerInstance* pSlots = ScenePlace()->FindLayer("parts"))
        if (pSlots->GetLayer() != nullptr)
            ScenePlace()->RenderLayerTo(context, *pSlots->GetLayer(), 0.0f, 0.0f, 1.0f);
    for (const CRefPtr<CPart>& pPart : m_parts)
        pPart->Draw(context);
    context.Flush();
}

void CMiniGameLantern::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    Clear();
}

// Load appends to m_parts and m_groups, so they must be empty before it runs again. The drag state
// goes with them, as m_pDragged and m_pGrabbed would otherwise still hold their pieces.
void CMiniGameLantern::Clear()
{
    m_groups.clear();
    m_parts.clear();
    m_pDragged = nullptr;
    m_pGrabbed = nullptr;
    m_bDragging = false;
    m_bGrabbed = false;
}
