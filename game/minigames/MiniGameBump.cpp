/*
 * Runs a jigsaw-like game: pieces wait in piles, are dragged onto a grid on the board, turned in
 * quarter turns, and lock once they lie in their own cell at their authored angle. A piece is in a
 * pile, on the board or in the player's hand, and picking and dropping move it between these. Load
 * builds the piles and the grid. StepUpdate then moves the held piece before it looks for new
 * picks, and ends by checking the placement. m_cells marks the taken cells and must change
 * together with m_boardPieces.
 */
#include "game/minigames/MiniGameBump.h"

#include "engine/app/Input.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/Point.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGameRandom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

const char* const kBumpRotateSound = "chapter4/location_taverna/minigame_bump_piece_rotate";
const char* const kBumpPickupSound = "chapter4/location_taverna/minigame_bump_piece_pickup";
const char* const kBumpDropSound = "chapter4/location_taverna/minigame_bump_piece_placed_in_field";
const char* const kBumpLockSound = "chapter4/location_taverna/minigame_bump_piece_placed";
// The first pass of a sprite uses the normal mode; the glow mode serves a second pass over the
// same sprite, whose alpha gives its strength.
constexpr uint32_t kBumpDrawNormal = 4;
constexpr uint32_t kBumpDrawGlow = 516;

// The tween joins the game's tween group and starts without delay; the caller reads its value in
// its own Step and drops it when it is over.
CRefPtr<Engine::CTweenFloatAccelDecel> BumpTween(CMiniGameBump& game, float fFrom, float fTo, double dDuration,
                                                 double dDecel)
{
    return CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(game.GetTweenGroup().Get()), fFrom, fTo, 0.0, dDuration, 0.0, dDecel));
}

// The rectangle of that size centred on the point.
CRect BumpCentredRect(const CRect& rect, const CVector2& centre)
{
    // Only the size of the given rectangle counts; where it stood is ignored, so a rectangle can
    // be moved by passing itself and a new centre.
    const float fHalfWidth = (rect.right - rect.left) * 0.5f;
    const float fHalfHeight = (rect.bottom - rect.top) * 0.5f;
    return {centre.x - fHalfWidth, centre.y - fHalfHeight, centre.x + fHalfWidth, centre.y + fHalfHeight};
}

CVector2 BumpRectCentre(const CRect& rect) { return {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f}; }

PlaceSDK::CPlaceSpriteObject* BumpSpriteOf(PlaceSDK::CPlaceObject& object)
{
    return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&object);
}

// Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2, where a
// plain cast would cut towards zero.
int32_t BumpRounded(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// The sprite a sprite object shows and the size of its current frame; false without a sprite or for an empty frame.
bool BumpSpriteFrame(PlaceSDK::CPlaceObject* pObject, Engine::Graphics::CSpriteInstance*& pSprite, CVector2& frame)
{
    PlaceSDK::CPlaceSpriteObject* pSpriteObject = pObject != nullptr ? BumpSpriteOf(*pObject) : nullptr;
    pSprite = pSpriteObject != nullptr ? pSpriteObject->GetSpriteInstance() : nullptr;
    if (pSprite == nullptr || pObject->GetInstance() == nullptr)
        return false;
    frame = {PlaceSDK::GetFrameWidth(*pObject->GetInstance(), -1), PlaceSDK::GetFrameHeight(*pObject->GetInstance())};
    // Callers divide by the frame's size to get their scale, so an empty frame has to be refused
    // here.
    return frame.x > 0.0f && frame.y > 0.0f;
}

}  // namespace

// --- The turn marker ---

CMiniGameBump::CRotateMarker::CRotateMarker(CMiniGameBump& game, PlaceSDK::CPlaceObject& rotateObject,
                                            float fOffsetX)
    : m_pGame(&game), m_pSprite(BumpSpriteOf(rotateObject)),
      m_rect(PlaceSDK::ObjectScreenRect(rotateObject.GetTransform())), m_centre(BumpRectCentre(m_rect)),
      m_offset{fOffsetX, 0.0f}
{
}

// The hit area is a circle 8 units smaller than half the marker's height: a marker 40 high reacts
// within 12 of its centre. The call also stores the hover state that Draw uses for the glow, so it
// is more than a query.
bool CMiniGameBump::CRotateMarker::HitTest(const CVector2& point)
{
    const float fDx = point.x - m_centre.x;
    const float fDy = point.y - m_centre.y;
    const float fRadius = (m_rect.bottom - m_rect.top) * 0.5f - 8.0f;
    const bool bInside = std::sqrt(fDx * fDx + fDy * fDy) < fRadius;
    m_fHover = bInside ? 1.0f : 0.0f;
    return bInside;
}

void CMiniGameBump::CRotateMarker::Fade(bool bOn)
{
    // A request made while a fade runs is dropped. StepUpdate asks pieces away from the pointer to
    // fade out on every frame, and without this test each call would start the tween afresh.
    if (!m_pFadeTween)
        m_pFadeTween = BumpTween(*m_pGame, m_fAlpha, bOn ? 1.0f : 0.0f, 0.10000000149011612, 1.0);
}

void CMiniGameBump::CRotateMarker::Step()
{
    if (!m_pFadeTween)
        return;
    // The value is read before the tween is dropped, so the alpha keeps the tween's last value.
    m_fAlpha = m_pFadeTween->GetValue();
    if (IsFadeTweenOver(*m_pFadeTween))
        m_pFadeTween = nullptr;
}

// Centre and rectangle move together, because HitTest measures from the one and takes its radius
// from the other.
void CMiniGameBump::CRotateMarker::MoveTo(const CVector2& centre)
{
    m_centre = centre;
    m_rect = BumpCentredRect(m_rect, centre);
}

void CMiniGameBump::CRotateMarker::Draw(Engine::Graphics::CDrawContext& context) const
{
    Engine::Graphics::CSpriteInstance* pSprite = nullptr;
    CVector2 frame;
    if (!BumpSpriteFrame(m_pSprite, pSprite, frame))
        return;
    const CVector2 scale{(m_rect.right - m_rect.left) / frame.x, (m_rect.bottom - m_rect.top) / frame.y};
    const CVector2 at{static_cast<float>(BumpRounded(m_centre.x)), static_cast<float>(BumpRounded(m_centre.y))};
    const auto alphaByte = [](float fAlpha) {
        // Scaling by 255.5 lets 1.0 reach 255 in spite of the cut, and 0.5 gives 127; the clamp
        // keeps an overshooting alpha from spilling into other bits after the shift.
        return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(fAlpha * 255.5f), 0, 255));
    };
    Engine::Graphics::DrawSpriteRotated(context, *pSprite, at, 0.0f, scale,
                                        alphaByte(m_fAlpha) << 24 | 0xFFFFFFu, kBumpDrawNormal);
    context.Flush();
    // The glow's alpha is the product of hover and fade, so a marker that is faded out shows no
    // glow even with the pointer on it.
    Engine::Graphics::DrawSpriteRotated(context, *pSprite, at, 0.0f, scale,
                                        alphaByte(m_fHover * m_fAlpha) << 24 | 0xFFFFFFu, kBumpDrawGlow);
    context.Flush();
}

// --- A piece ---

CMiniGameBump::CPiece::CPiece(CMiniGameBump& game, PlaceSDK::CPlaceObject& pieceObject,
                              PlaceSDK::CPlaceObject& rotateObject, PlaceSDK::CPlaceObject& shadowObject,
                              int32_t nOwnCell)
    : m_position(BumpRectCentre(PlaceSDK::ObjectScreenRect(pieceObject.GetTransform()))), m_pGame(&game),
      m_pSprite(BumpSpriteOf(pieceObject)), m_pShadow(&shadowObject),
      m_rect(PlaceSDK::ObjectScreenRect(pieceObject.GetTransform())), m_fAngle(pieceObject.GetTransform().angle),
      m_fRightAngle(pieceObject.GetTransform().angle), m_nOwnCell(nOwnCell)
{
    // The offset of half the piece's width puts the marker's centre on the middle of the piece's
    // right edge. It takes effect with the first SetPosition; until then the marker stands where
    // its object was authored.
    m_pMarker = CRefPtr<CRotateMarker>(new CRotateMarker(game, rotateObject, (m_rect.right - m_rect.left) * 0.5f));
}

// The one way to move a piece: position, rectangle and marker have to agree, since drawing uses
// the position, the drop test the rectangle, and the turn the marker.
void CMiniGameBump::CPiece::SetPosition(float x, float y)
{
    m_position = {x, y};
    m_rect = BumpCentredRect(m_rect, m_position);
    m_pMarker->MoveTo(m_position + m_pMarker->m_offset);
}

// Counts the marker as part of the piece, so the highlight stays on while the pointer goes from
// the piece to the part of the marker beyond its edge. The marker is tested only when the point is
// outside the rectangle. A locked piece is never under the pointer.
bool CMiniGameBump::CPiece::IsUnder(const CVector2& point)
{
    if (!m_bActive)
        return false;
    return Engine::RectContainsPointF(point, m_rect) || m_pMarker->HitTest(point);
}

void CMiniGameBump::CPiece::Rotate()
{
    // A turn has to end before the next begins; starting from an angle in between would leave the
    // piece off the quarter turns, and it could no longer match its authored angle.
    if (!m_bActive || IsTurning())
        return;
    // The end angle is the double sum stored as a float: a lock compares it exactly with the authored angle.
    const auto fTo = static_cast<float>(static_cast<double>(m_fAngle) + kQuarterTurn);
    m_pRotationTween = BumpTween(*m_pGame, m_fAngle, fTo, 0.5, 1.0);
}

// Does nothing for a locked piece, so a highlight must be switched off before m_bActive is
// cleared, as CheckPlacement does.
void CMiniGameBump::CPiece::SetHighlight(bool bOn)
{
    if (!m_bActive)
        return;
    m_pHighlightTween = BumpTween(*m_pGame, m_fHighlight, bOn ? 1.0f : 0.0f, 0.1, 1.0);
    m_pMarker->Fade(bOn);
}

// Starts the rising half of the glow, 0.25 seconds of the 0.5; Step adds the falling half when
// this one is over.
void CMiniGameBump::CPiece::StartGlow()
{
    m_fGlow = 0.0f;
    m_fGlowDuration = 0.5f;
    m_bGlowing = true;
    m_pGlowTween = BumpTween(*m_pGame, 0.0f, 1.0f, m_fGlowDuration * 0.5, 0.0);
}

void CMiniGameBump::CPiece::Step()
{
    // Runs before the turn's value is read, so a turn that ends at kFullTurn keeps that angle for
    // one frame and becomes 0 at the next Step. A piece authored at angle 0 can lock only after
    // that.
    if (m_fAngle < 0.0f || static_cast<double>(m_fAngle) >= kFullTurn)
        m_fAngle = 0.0f;
    if (m_pRotationTween) {
        m_fAngle = m_pRotationTween->GetValue();
        if (IsFadeTweenOver(*m_pRotationTween))
            m_pRotationTween = nullptr;
    }
    if (m_pHighlightTween) {
        m_fHighlight = m_pHighlightTween->GetValue();
        if (IsFadeTweenOver(*m_pHighlightTween))
            m_pHighlightTween = nullptr;
    }
    if (m_pGlowTween) {
        m_fGlow = m_pGlowTween->GetValue();
        if (IsFadeTweenOver(*m_pGlowTween)) {
            // Both halves of the glow end here. After the rise m_fGlow is above 0 and this tween
            // brings it down; after the fall it is 0, and the new tween is dropped again at once.
            m_pGlowTween = BumpTween(*m_pGame, m_fGlow, 0.0f, m_fGlowDuration * 0.5, 0.0);
            if (m_fGlow <= 0.0f) {
                m_bGlowing = false;
                m_pGlowTween = nullptr;
            }
        }
    }
    m_pMarker->Step();
}

void CMiniGameBump::CPiece::Draw(Engine::Graphics::CDrawContext& context) const
{
    const float w = m_rect.right - m_rect.left;
    const float h = m_rect.bottom - m_rect.top;
    // A held piece looks lifted: its shadow falls further away and both sprites grow. For a piece
    // 80 wide the shadow shifts by 20 instead of 8. m_rect keeps its size, so hit and drop tests
    // are not affected.
    const float fShadowShift = m_bHeld ? 0.25f : 0.1f;
    const float fBonus = m_bHeld ? 0.1f : 0.0f;
    const CVector2 offset{w * fShadowShift, h * fShadowShift};
    const auto rounded = [](const CVector2& p) {
        return CVector2{static_cast<float>(BumpRounded(p.x)), static_cast<float>(BumpRounded(p.y))};
    };

    Engine::Graphics::CSpriteInstance* pSprite = nullptr;
    CVector2 frame;
    if (BumpSpriteFrame(m_pShadow, pSprite, frame)) {
        // All pieces share one shadow object, which gives only size, colour and sprite; the place
        // comes from the piece. The shift does not turn with the piece, so the shadow falls to the
        // same side at every angle.
        const CRect shadow = PlaceSDK::ObjectScreenRect(m_pShadow->GetTransform());
        const CVector2 scale{(shadow.right - shadow.left) / frame.x + fBonus,
                             (shadow.bottom - shadow.top) / frame.y + fBonus};
        Engine::Graphics::DrawSpriteRotated(context, *pSprite, rounded(m_position + offset), m_fAngle, scale,
                                            Engine::CColor::Pack(m_pShadow->GetColor()), kBumpDrawNormal);
        context.Flush();
    }

    if (!BumpSpriteFrame(m_pSprite, pSprite, frame))
        return;
    const CVector2 scale{w / frame.x + fBonus, h / frame.y + fBonus};
    Engine::Graphics::DrawSpriteRotated(context, *pSprite, rounded(m_position), m_fAngle, scale, 0xFFFFFFFFu,
                                        kBumpDrawNormal);
    context.Flush();
    if (m_bGlowing) {
        Engine::Graphics::DrawSpriteRotated(context, *pSprite, rounded(m_position), m_fAngle, scale,
                                            Engine::CColor::WhiteWithAlpha(m_fGlow), kBumpDrawGlow);
        context.Flush();
    }
}

// --- A pile ---

void CMiniGameBump::CPile::Push(const CRefPtr<CPiece>& pPiece)
{
    // The end of the list is the top of the pile. The piece takes the home of the slot it lands
    // in, which may not be the one it left: if two pieces are taken from a pile of three and the
    // first taken comes back first, it gets the second slot.
    m_pieces.push_back(pPiece);
    const size_t nSlot = m_pieces.size() - 1;
    if (nSlot < m_places.size())
        pPiece->m_home = m_places[nSlot];
}

// Finds the piece by identity and does nothing if it is not in the pile. The list drops its
// reference, so a caller that goes on using the piece needs one of its own.
void CMiniGameBump::CPile::Remove(const CPiece* pPiece)
{
    const auto it = std::find_if(m_pieces.begin(), m_pieces.end(),
                                 [pPiece](const CRefPtr<CPiece>& p) { return p.Get() == pPiece; });
    if (it != m_pieces.end())
        m_pieces.erase(it);
}

// --- The game ---

CMiniGameBump::CMiniGameBump(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameBump::~CMiniGameBump()
{
    m_piles.clear();
    m_pHeld = nullptr;
    m_pHovered = nullptr;
    m_boardPieces.clear();
}

void CMiniGameBump::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_piles.clear();
    m_boardPieces.clear();
}

void CMiniGameBump::Load()
{
    CMiniGame::Load();
    CRefPtr<PlaceSDK::CPlaceFile> pPlace = GetPlace();
    PlaceSDK::CPlaceLayerInstance* pBg = pPlace->GetLayer("bg");
    m_clip = PlaceSDK::ObjectScreenRect(pBg->GetObject("clip")->GetObject().GetTransform());
    PlaceSDK::CPlaceLayerInstance* pObjects = pPlace->GetLayer("objects");
    PlaceSDK::CPlaceLayerInstance* pButtons = pPlace->GetLayer("button");
    PlaceSDK::CPlaceObject& rotate = pButtons->GetObject("rotate")->GetObject();
    PlaceSDK::CPlaceObject& shadow = pButtons->GetObject("shadow")->GetObject();
    m_dropArea = PlaceSDK::ObjectScreenRect(pBg->GetObject("map2")->GetObject().GetTransform());

    const std::vector<PlaceSDK::CPlaceObject*>& objects = pObjects->GetLayer()->GetObjects();
    float fPieceWidth = 0.0f;
    float fPieceHeight = 0.0f;
    for (PlaceSDK::CPlaceObject* pPileObject : pPlace->GetLayer("place")->GetLayer()->GetObjects()) {
        // The check comes before the cast below, which verifies nothing itself.
        PlaceSDK::CheckGroupObject(pPileObject->GetInstance());
        auto pPile = std::make_unique<CPile>();
        for (PlaceSDK::CPlaceObject* pChild :
             static_cast<PlaceSDK::CPlaceGroupObject*>(pPileObject)->GetChildren()) {
            // A child of the group gives only a name and a starting spot; the piece itself is the
            // object of the same name in the layer "objects".
            PlaceSDK::CPlaceObject& pieceObject = pObjects->GetObjectByName(pChild->GetName())->GetObject();
            const PlaceSDK::CPlaceTransform& t = pieceObject.GetTransform();
            // The last piece loaded decides the size of the grid's cells, so the pieces are
            // expected to be of one size.
            fPieceWidth = t.size.x * t.scale.x;
            fPieceHeight = t.size.y * t.scale.y;
            // The index in the layer "objects" is the piece's own cell. The layer has to list the
            // pieces row by row from the top left, as CellIndexAt numbers the cells; with four
            // columns, index 6 is the third cell of the second row.
            const auto nOwnCell =
                static_cast<int32_t>(std::find(objects.begin(), objects.end(), &pieceObject) - objects.begin());
            CRefPtr<CPiece> pPiece(new CPiece(*this, pieceObject, rotate, shadow, nOwnCell));
            pPiece->m_home = BumpRectCentre(PlaceSDK::ObjectScreenRect(pChild->GetTransform()));
            pPiece->SetPosition(pPiece->m_home.x, pPiece->m_home.y);
            pPiece->m_nCell = -1;
            // A plain pointer to a pile owned by m_piles; DropHeldPiece uses it to send the piece
            // back to the pile it came from.
            pPiece->m_pPile = pPile.get();
            // Places and pieces grow in step, so that slot n of the pile has its spot at
            // m_places[n] when Push looks it up later.
            pPile->m_places.push_back(pPiece->m_home);
            pPile->m_pieces.push_back(pPiece);
            ++m_nPieceCount;
            // Replaces the authored angle, which the constructor has already kept as the right
            // one, by 0 to 4 quarter turns.
            pPiece->m_fAngle = static_cast<float>(static_cast<double>(MiniGameRandom().Next() % 5) * kQuarterTurn);
        }
        m_piles.push_back(std::move(pPile));
    }

    m_board = PlaceSDK::ObjectScreenRect(pBg->GetObject("map")->GetObject().GetTransform());
    // Without pieces there is no grid to lay out.
    if (fPieceWidth > 0.0f && fPieceHeight > 0.0f) {
        // A board 400 wide with pieces 100 wide gives 4 columns. The board should measure a whole
        // number of pieces, because CellIndexAt multiplies the row by this value.
        m_fColumns = (m_board.right - m_board.left) / fPieceWidth;
        m_fRows = (m_board.bottom - m_board.top) / fPieceHeight;
    }
    // One cell for each piece, all free: the solved board is exactly full.
    m_cells.assign(static_cast<size_t>(m_nPieceCount), 0);
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

CVector2 CMiniGameBump::Pointer() const
{
    return GetPointerInGame();
}

bool CMiniGameBump::IsLeftDown() const { return GameApp()->GetInput()->GetMouse().m_buttons[0] != 0; }

void CMiniGameBump::GetCellSize(float& fWidth, float& fHeight) const
{
    fWidth = (m_board.right - m_board.left) / m_fColumns;
    fHeight = (m_board.bottom - m_board.top) / m_fRows;
}

// Numbers the cells row by row. With the board at (100, 50), cells of 80 and 4 columns, the point
// (270, 140) is in column 2 and row 1, which gives 6. The result is not checked against the grid,
// so callers test it before they use it as an index.
int32_t CMiniGameBump::CellIndexAt(const CVector2& point) const
{
    float fCellWidth = 0.0f;
    float fCellHeight = 0.0f;
    GetCellSize(fCellWidth, fCellHeight);
    const auto nCol = static_cast<int32_t>((point.x - m_board.left) / fCellWidth);
    const auto nRow = static_cast<int32_t>((point.y - m_board.top) / fCellHeight);
    return static_cast<int32_t>(m_fColumns * static_cast<float>(nRow) + static_cast<float>(nCol));
}

void CMiniGameBump::TurnWithSound(CPiece& piece)
{
    // Asked before Rotate, which starts the turn and would make this test fail; a call during a
    // turn stays silent.
    if (!piece.IsTurning())
        PlaySoundIfPresent(kBumpRotateSound, false);
    piece.Rotate();
}

void CMiniGameBump::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy() || GetFadeAlpha() < 1.0f)
        return;
    // The pointer is read once, so that all tests of this frame work with the same point.
    m_pointer = Pointer();
    // The flag stands for a press not yet used up. Besides the release, taking a piece into the
    // drag and dropping it clear it, so one press cannot both drop a piece and pick up another.
    if (IsButtonPressedInFrame(0))
        m_bLeftHeld = true;
    if (IsButtonReleasedInFrame(0))
        m_bLeftHeld = false;

    // Comes before the picks: a piece picked below is only marked as held, and the next frame's
    // call begins its drag. The reset after it would otherwise undo a fresh pick.
    DragHeldPiece();
    if (!m_bDragging) {
        m_bHolding = false;
        m_pHeld = nullptr;
    }

    // Highlights, the top piece first.
    for (size_t i = m_boardPieces.size(); i-- > 0;) {
        CPiece* pPiece = m_boardPieces[i].Get();
        const bool bUnder = pPiece->IsUnder(m_pointer);
        // One piece at a time is hovered, and it stays so until the pointer leaves it; going from
        // the back, the piece drawn on top is offered first.
        if (bUnder && pPiece->m_fHighlight < 1.0f && !pPiece->m_pHighlightTween && !m_pHovered && !m_bDragging) {
            pPiece->SetHighlight(true);
            m_pHovered = m_boardPieces[i];
        }
        if (pPiece == m_pHovered.Get() && !bUnder)
            m_pHovered = nullptr;
        if (pPiece != m_pHovered.Get() && !bUnder)
            pPiece->SetHighlight(false);
    }

    // Turns and picks on the board.
    const bool bRightPressed = IsButtonPressedInFrame(1);
    for (size_t i = m_boardPieces.size(); i-- > 0;) {
        CPiece& piece = *m_boardPieces[i];
        const bool bHovered = &piece == m_pHovered.Get();
        // Also refreshes the marker's hover glow for each active piece the loop reaches.
        const bool bOnMarker = piece.m_bActive && piece.m_pMarker->HitTest(m_pointer);
        if (bRightPressed && piece.m_bActive && bHovered && piece.IsUnder(m_pointer) && !m_bDragging)
            TurnWithSound(piece);
        if (m_bLeftHeld) {
            // The marker overlaps the piece's right half, so it is tested before the pick. While
            // the button stays down on it, the piece begins another turn each time one ends.
            if (bHovered && piece.m_bActive && bOnMarker && !m_bDragging) {
                TurnWithSound(piece);
            } else if (bHovered && piece.IsUnder(m_pointer) && !m_bDragging && !m_bHolding && !piece.IsTurning()) {
                PickFromBoard(i);
                // The pick has erased this entry from the list, so the loop must not go on with
                // it.
                break;
            }
        }
        piece.Step();
    }

    // The top pieces of the piles.
    for (const std::unique_ptr<CPile>& pPile : m_piles) {
        for (size_t i = pPile->m_pieces.size(); i-- > 0;) {
            // An own reference keeps the piece alive while it is taken out of the pile.
            CRefPtr<CPiece> pPiece = pPile->m_pieces[i];
            // A piece picked from the board in this same frame has set m_bHolding, which keeps a
            // pile from giving a second one.
            if (m_bLeftHeld && pPile->IsTop(pPiece.Get()) && pPiece->IsUnder(m_pointer) && !m_bDragging &&
                !m_bHolding && !pPiece->IsTurning()) {
                m_bHolding = true;
                m_pHeld = pPiece;
                pPiece->m_bHeld = true;
                pPile->Remove(pPiece.Get());
                PlaySoundIfPresent(kBumpPickupSound, false);
                break;
            }
            pPiece->Step();
        }
    }

    if (CheckPlacement())
        OnComplete();
}

void CMiniGameBump::PickFromBoard(size_t nIndex)
{
    // Copied before the erase below, which would invalidate a reference into the list.
    CRefPtr<CPiece> pPiece = m_boardPieces[nIndex];
    m_bHolding = true;
    m_pHeld = pPiece;
    pPiece->m_bHeld = true;
    pPiece->SetHighlight(false);
    m_pHovered = nullptr;
    // DropHeldPiece centred the piece in its cell, so its position leads back to the cell it took;
    // freeing it lets the piece be put down there again.
    const int32_t nCell = CellIndexAt(pPiece->m_position);
    if (nCell >= 0 && static_cast<size_t>(nCell) < m_cells.size())
        m_cells[static_cast<size_t>(nCell)] = 0;
    m_boardPieces.erase(m_boardPieces.begin() + static_cast<std::ptrdiff_t>(nIndex));
    PlaySoundIfPresent(kBumpPickupSound, false);
}

// Moves the held piece and decides when it is dropped. It can be dragged with the button down and
// let go, or picked with a click, carried with the button up and put down by a second press.
void CMiniGameBump::DragHeldPiece()
{
    if (m_bHolding && m_bDragging && m_pHeld) {
        CPiece& piece = *m_pHeld;
        const float fHalfWidth = (piece.m_rect.right - piece.m_rect.left) * 0.5f;
        const float fHalfHeight = (piece.m_rect.bottom - piece.m_rect.top) * 0.5f;
        // Keeps the grabbed spot of the piece under the pointer instead of jumping to its centre.
        const CVector2 target = m_pointer - m_grabOffset;
        // Keeps the whole piece inside the clip: with a clip from 0 to 800 and a piece 100 wide,
        // the centre stays between 50 and 750.
        const float x = std::max(m_clip.left + fHalfWidth, std::min(target.x, m_clip.right - fHalfWidth));
        const float y = std::max(m_clip.top + fHalfHeight, std::min(target.y, m_clip.bottom - fHalfHeight));
        piece.SetPosition(std::trunc(x), std::trunc(y));
        // A held piece is in neither the board's list nor a pile, so the loops of StepUpdate do
        // not step it.
        piece.Step();
        if (IsButtonPressedInFrame(1))
            TurnWithSound(piece);
    } else if (m_bHolding && m_pHeld) {
        // First frame after the pick: the press is used up here, otherwise the test at the end
        // would drop the piece at once.
        m_bDragging = true;
        m_bLeftHeld = false;
        m_bMoved = false;
        m_dragStart = m_pointer;
        m_grabOffset = m_pointer - m_pHeld->m_position;
    }
    const CVector2 moved = m_pointer - m_dragStart;
    // Only movement of more than one unit with the button down makes it a drag; after a still
    // click the release leaves the piece in the hand.
    if (std::sqrt(moved.x * moved.x + moved.y * moved.y) > 1.0f && IsLeftDown())
        m_bMoved = true;
    if (!(m_bLeftHeld || (!IsLeftDown() && m_bMoved)))
        return;
    if (m_bDragging)
        DropHeldPiece();
}

// Leaves m_pHeld and m_bHolding set; StepUpdate clears them as soon as it sees that the drag is
// over.
void CMiniGameBump::DropHeldPiece()
{
    m_bDragging = false;
    m_bMoved = false;
    m_bLeftHeld = false;
    CRefPtr<CPiece> pPiece = m_pHeld;
    if (!pPiece)
        return;
    pPiece->m_bHeld = false;
    const int32_t nCell = CellIndexAt(pPiece->m_position);
    const CRect& r = pPiece->m_rect;
    // The whole piece has to lie in the drop area, while the cell is found from its centre alone.
    const bool bInside = r.left >= m_dropArea.left && r.top >= m_dropArea.top && r.right <= m_dropArea.right &&
                         r.bottom <= m_dropArea.bottom;
    // A cell index outside the grid (a drop area reaching past the board) counts as a taken cell.
    const bool bCellFree = nCell >= 0 && static_cast<size_t>(nCell) < m_cells.size() &&
                           m_cells[static_cast<size_t>(nCell)] == 0;
    if (bInside && bCellFree) {
        float fCellWidth = 0.0f;
        float fCellHeight = 0.0f;
        GetCellSize(fCellWidth, fCellHeight);
        const auto nCol = static_cast<int32_t>((pPiece->m_position.x - m_board.left) / fCellWidth);
        const auto nRow = static_cast<int32_t>((pPiece->m_position.y - m_board.top) / fCellHeight);
        // Snaps the piece to its cell: with the board at 100, and cells and pieces 80 wide, a
        // centre at 270 falls in column 2 and moves to 100 + 160 + 40 = 300.
        pPiece->SetPosition(m_board.left + static_cast<float>(nCol) * fCellWidth + (r.right - r.left) * 0.5f,
                            m_board.top + static_cast<float>(nRow) * fCellHeight + (r.bottom - r.top) * 0.5f);
        pPiece->m_nCell = nCell;
        m_boardPieces.push_back(pPiece);
        m_cells[static_cast<size_t>(nCell)] = 1;
    } else {
        pPiece->m_nCell = -1;
        // Push may give the piece a new home, so it has to come before the move there.
        pPiece->m_pPile->Push(pPiece);
        pPiece->SetPosition(pPiece->m_home.x, pPiece->m_home.y);
    }
    PlaySoundIfPresent(kBumpDropSound, false);
}

// Locks the pieces that have come to rest rightly and tells whether the game is won. A locked
// piece is no longer active, so its glow and sound come once.
bool CMiniGameBump::CheckPlacement()
{
    bool bAllRight = true;
    for (const CRefPtr<CPiece>& pPiece : m_boardPieces) {
        // Exact: the turn's end angle is the float the place file holds after as many quarter turns.
        const bool bRight = pPiece->m_nCell == pPiece->m_nOwnCell && pPiece->m_fAngle == pPiece->m_fRightAngle;
        if (bRight && pPiece->m_bActive && !pPiece->IsTurning()) {
            pPiece->SetHighlight(false);
            pPiece->m_bActive = false;
            pPiece->StartGlow();
            PlaySoundIfPresent(kBumpLockSound, false);
        }
        bAllRight = bAllRight && bRight;
    }
    // Pieces in a pile or in the hand are not in the list, so the count keeps a partly filled
    // board from winning.
    return static_cast<int32_t>(m_boardPieces.size()) == m_nPieceCount && bAllRight;
}

void CMiniGameBump::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    // Leaves before the clip begins, so that each begin has its end.
    if (pGraphics == nullptr || !ScenePlace())
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    BeginGameClip(m_clip);
    if (PlaceSDK::CPlaceLayerInstance* pBg = ScenePlace()->FindLayer("bg"))
        ScenePlace()->RenderLayerTo(context, *pBg->GetLayer(), 0.0f, 0.0f, 1.0f);
    for (const CRefPtr<CPiece>& pPiece : m_boardPieces)
        pPiece->Draw(context);
    // A second pass puts the markers above all board pieces; drawn along with its own piece, a
    // marker would be hidden by a neighbour drawn later.
    for (const CRefPtr<CPiece>& pPiece : m_boardPieces)
        if (pPiece->m_bActive)
            pPiece->m_pMarker->Draw(context);
    for (const std::unique_ptr<CPile>& pPile : m_piles)
        for (const CRefPtr<CPiece>& pPiece : pPile->m_pieces)
            pPiece->Draw(context);
    // Drawn last, so the held piece passes over the board and the piles.
    if (m_pHeld)
        m_pHeld->Draw(context);
    context.Flush();
    EndGameClip();
}
