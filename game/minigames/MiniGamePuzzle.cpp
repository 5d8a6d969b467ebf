/*
 * Keeps a row of strips, the solution row and the turn buttons in parallel lists, where entry i of
 * each comes from the same number in the place's layers. Loading snaps the strips onto the
 * solution columns, so from then on a move is only an exchange of two centres. The step reads the
 * pointer on a release and tries a turn first, then a drop, then a pick. One index marks the strip
 * in hand as well as the strip turning, and the turn tween tells the two apart. Rendering reads
 * this state and draws the marked strip last, on top of the rest.
 */
#include "game/minigames/MiniGamePuzzle.h"

#include "engine/app/Input.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>
#include <cstdlib>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CPoint;

namespace {

const char* const kPuzzleButtonSound = "chapter3/location_hunter_tower/minigame_puzzle_button_pressed";
const char* const kPuzzleRotateSound = "chapter3/location_hunter_tower/minigame_puzzle_piece_rotate";
const char* const kPuzzleInsertSound = "chapter3/location_hunter_tower/minigame_puzzle_piece_insert";
const char* const kPuzzleGetSound = "chapter3/location_hunter_tower/minigame_puzzle_piece_get";
// Angles are in radians: a strip only ever rests at 0 or at this value.
constexpr float kPuzzleHalfTurn = 3.14159265358979323846f;
constexpr float kPuzzleFullTurn = 6.28318530717958647692f;

// Upside down: half a turn.
bool PuzzleIsTurned(const PlaceSDK::CPlaceObject& object) { return std::fabs(object.GetTransform().angle) > 0.0001f; }

// Fills the fields that strips and buttons have in common, which is why both records spell them
// alike. The record keeps a plain pointer to the instance, so it must not outlive the place the
// instance came from.
template <class T>
void PuzzleMeasure(T& record, PlaceSDK::CPlaceObjectInstance& instance)
{
    const PlaceSDK::CPlaceObject& object = instance.GetObject();
    record.m_pObject = &instance;
    record.m_centre = {PlaceSDK::ObjectCenterX(object), PlaceSDK::ObjectCenterY(object)};
    const Engine::Geometry::CIntRect size = PlaceSDK::PlaceObjectScaledSize(object);
    record.m_nWidth = size.right;
    record.m_nHeight = size.bottom;
}

CMiniGamePuzzle::CPiece PuzzlePieceOf(PlaceSDK::CPlaceObjectInstance& instance)
{
    CMiniGamePuzzle::CPiece piece;
    PuzzleMeasure(piece, instance);
    piece.m_bTurned = PuzzleIsTurned(instance.GetObject());
    return piece;
}

// The button's region in place space, or its world bounds' corners without one.
CMiniGamePuzzle::CTurnButton PuzzleButtonOf(PlaceSDK::CPlaceObjectInstance& instance)
{
    CMiniGamePuzzle::CTurnButton button;
    PuzzleMeasure(button, instance);
    const PlaceSDK::CPlaceObject& object = instance.GetObject();
    // A mask without keys counts as no mask, since a spline with no points would give the button
    // no area to hit.
    if (object.GetMask() != nullptr && object.GetMask()->GetKeyCount() > 0) {
        button.m_outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), 2.0f);
    } else {
        // The corners go round the rectangle in order, top left to bottom left; another order
        // would make the outline cross itself.
        const Engine::Geometry::CRect r = PlaceSDK::GetWorldBounds(object);
        for (const auto& [x, y] : {std::pair{r.left, r.top}, std::pair{r.right, r.top}, std::pair{r.right, r.bottom},
                                   std::pair{r.left, r.bottom}})
            button.m_outline.AddPoint({x, y, 0.0f});
    }
    return button;
}

// The sprite the object shows; throws "Incompatible region type in '%s', SpriteObject requested" for another kind.
Engine::Graphics::CSpriteInstance* PuzzleSpriteOf(PlaceSDK::CPlaceObjectInstance& instance)
{
    // Called for its check alone. The result is dropped, and the sprite is taken through the cast
    // that follows.
    PlaceSDK::AsSpriteObject(&instance);
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&instance.GetObject());
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

// The low bound is tested first, so crossed bounds still give a defined result. They cross when a
// strip is larger than the clip: with low 60 and high 40, a value of 50 gives 60 and a value of 70
// gives 40.
int32_t PuzzleClampLowFirst(int32_t v, int32_t nLow, int32_t nHigh)
{
    if (v < nLow)
        return nLow;
    if (v > nHigh)
        return nHigh;
    return v;
}

}  // namespace

// With the far edges left out, neighbours never both claim a point. Two strips 100 wide centred at
// 100 and 200 cover 50 to 149 and 150 to 249, so x = 150 belongs to the second alone. The turned
// flag plays no part, as half a turn leaves the rectangle where it was.
bool CMiniGamePuzzle::CPiece::Contains(const CPoint& point) const
{
    const int32_t nLeft = m_centre.x - m_nWidth / 2;
    const int32_t nTop = m_centre.y - m_nHeight / 2;
    return point.x >= nLeft && point.x < m_centre.x + m_nWidth / 2 && point.y >= nTop &&
           point.y < m_centre.y + m_nHeight / 2;
}

CMiniGamePuzzle::CMiniGamePuzzle(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

// The lists go together because they are matched by index, and their records point at objects of
// the place.
void CMiniGamePuzzle::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_pieces.clear();
    m_solution.clear();
    m_turnButtons.clear();
}

void CMiniGamePuzzle::Load()
{
    CMiniGame::Load();
    CRefPtr<PlaceSDK::CPlaceFile> pPlace = GetPlace();
    PlaceSDK::CPlaceLayerInstance* pStart = pPlace->GetLayer("objects_start");
    PlaceSDK::CPlaceLayerInstance* pWin = pPlace->GetLayer("objects_win");
    PlaceSDK::CPlaceLayerInstance* pAnim = pPlace->GetLayer("anim");
    // The start layer alone decides how many strips there are, and counting stops at the first
    // gap: "line1", "line2" and "line4" give two strips. Each number found needs its counterpart
    // in the other two layers.
    for (int32_t n = 1;; ++n) {
        const CString name = CString::Format("line%d", n);
        PlaceSDK::CPlaceObjectInstance* pStartObject = pStart->FindObject(name.CStr());
        if (pStartObject == nullptr)
            break;
        PlaceSDK::CPlaceObjectInstance* pWinObject = pWin->GetObject(name.CStr());
        PlaceSDK::CPlaceObjectInstance* pButton = pAnim->GetObject(CString::Format("button%d", n).CStr());
        m_pieces.push_back(PuzzlePieceOf(*pStartObject));
        m_solution.push_back(PuzzlePieceOf(*pWinObject));
        m_turnButtons.push_back(PuzzleButtonOf(*pButton));
    }

    // Only the first solution place keeps its authored place; the others follow it edge to edge.
    for (size_t m = 1; m < m_solution.size(); ++m) {
        // Adds the whole width of the previous strip to its centre, which is edge to edge for
        // strips of equal width: a first centre of 200 and a width of 100 give 300, then 400.
        m_solution[m].m_centre.x = m_solution[m - 1].m_centre.x +
                                   PlaceSDK::PlaceObjectScaledSize(m_solution[m - 1].m_pObject->GetObject()).right;
        m_solution[m].m_centre.y = m_solution[0].m_centre.y;
    }
    // Must run after the solution row is laid out, since it compares with the computed centres and
    // not the authored ones. The test is strict: 14 units off still snaps, 15 does not.
    for (CPiece& piece : m_pieces) {
        const CPiece* pPlace = nullptr;
        for (const CPiece& place : m_solution)
            if (std::abs(place.m_centre.x - piece.m_centre.x) < kSnapDistance) {
                pPlace = &place;
                break;
            }
        // The message, in Russian, asks for the puzzle's parts to be placed more carefully along
        // the x axis in the place.
        if (pPlace == nullptr)
            throw Engine::CException("Аккуратнее расположите части пазла по оси Ох в Place!");
        // Takes y as well, so a strip authored too high or too low still lands in the row. Exact
        // centres are what let a drop simply exchange two of them.
        piece.m_centre = pPlace->m_centre;
    }
    m_fCarriedScale = GetFloatSetting("selected_part_scale");
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

CPoint CMiniGamePuzzle::Pointer() const
{
    return Engine::Geometry::RoundPoint(GetPointerInGame());
}

// An index outside the list, negative ones included, gives false.
bool CMiniGamePuzzle::IsOverTurnButton(int32_t nIndex, int32_t x, int32_t y) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_turnButtons.size())
        return false;
    return m_turnButtons[static_cast<size_t>(nIndex)].m_outline.ContainsPoint(static_cast<float>(x),
                                                                              static_cast<float>(y));
}

// Strip i is compared with solution place i, so both lists must keep their load order; places
// beyond the shorter list are ignored. A strip 100 wide gets a slack of 33, so a place at 300
// accepts centres from 267 to 333, while a neighbouring column 100 away fails. Height is not
// compared.
bool CMiniGamePuzzle::IsSolvedLayout(const std::vector<CPiece>& pieces, const std::vector<CPiece>& solution)
{
    for (size_t i = 0; i < pieces.size() && i < solution.size(); ++i) {
        const CPiece& piece = pieces[i];
        const int32_t nThird = piece.m_nWidth / 3;
        const int32_t x = solution[i].m_centre.x;
        if (x < piece.m_centre.x - nThird || x > piece.m_centre.x + nThird || piece.m_bTurned != solution[i].m_bTurned)
            return false;
    }
    return true;
}

// The carried strip's stored centre stays at its old place during the whole carry, so returning
// without a swap puts it back there.
void CMiniGamePuzzle::DropSelected(int32_t x, int32_t y)
{
    if (m_nSelected < 0 || static_cast<size_t>(m_nSelected) >= m_pieces.size())
        return;
    CPiece& carried = m_pieces[static_cast<size_t>(m_nSelected)];
    // The grab offset turns the pointer into the strip's centre: picked up 20 left of its centre
    // and released at x = 380, the strip counts as centred at 400.
    const int32_t cx = x + m_grabOffset.x;
    const int32_t cy = y + m_grabOffset.y;
    const int32_t nLeft = cx - carried.m_nWidth / 2;
    const int32_t nRight = cx + carried.m_nWidth / 2;
    const int32_t nTop = cy - carried.m_nHeight / 2;
    const int32_t nBottom = cy + carried.m_nHeight / 2;
    if (nLeft >= nRight || nTop >= nBottom)
        return;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (static_cast<int32_t>(i) == m_nSelected)
            continue;
        CPiece& other = m_pieces[i];
        const int32_t nOtherTop = other.m_centre.y - other.m_nHeight / 2;
        const int32_t nOtherBottom = other.m_centre.y + other.m_nHeight / 2;
        // Vertically any overlap is enough, but horizontally the other strip's centre must lie
        // strictly inside. A strip 100 wide dropped at 390 covers 340 to 440 and takes the place
        // at 400; dropped at 350, exactly between centres 300 and 400, it covers neither and
        // nothing moves.
        if (nTop < nOtherBottom && nOtherTop < nBottom && nLeft < other.m_centre.x && other.m_centre.x < nRight) {
            // Only the centres change hands. The strips keep their index, on which the comparison
            // with the solution depends.
            std::swap(carried.m_centre, other.m_centre);
            return;
        }
    }
}

// Buttons stay put while strips move, so the strip is found by its column and not by the button's
// index. A button with no strip in its column does not use up the click.
bool CMiniGamePuzzle::TurnUnderPointer(const CPoint& pointer)
{
    for (const CTurnButton& button : m_turnButtons) {
        if (!button.m_outline.ContainsPoint(static_cast<float>(pointer.x), static_cast<float>(pointer.y)))
            continue;
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            CPiece& piece = m_pieces[i];
            const int32_t nThird = piece.m_nWidth / 3;
            if (!(piece.m_centre.x - nThird < button.m_centre.x && button.m_centre.x < piece.m_centre.x + nThird))
                continue;
            // The flag flips at once, while the tween only animates the angle; the solved test
            // therefore waits for the tween to end.
            piece.m_bTurned = !piece.m_bTurned;
            // Always onwards: upright to upside down is 0 to π, back upright is π to 2π.
            const float fFrom = piece.m_bTurned ? 0.0f : kPuzzleHalfTurn;
            const float fTo = piece.m_bTurned ? kPuzzleHalfTurn : kPuzzleFullTurn;
            m_pTurnTween = CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
                CRefPtr<Engine::CTweenNode>(GetTweenGroup().Get()), fFrom, fTo, 0.0, 1.0, 0.0, 1.0));
            // Marks the strip so that it is drawn on top at the tween's angle. If another strip
            // was in hand, this replaces it, and that one shows again at its unchanged place.
            m_nSelected = static_cast<int32_t>(i);
            PlaySoundIfPresent(kPuzzleRotateSound, false);
            return true;
        }
    }
    return false;
}

void CMiniGamePuzzle::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // The mouse is read once a drawn frame.
    if (GetFadeAlpha() < 1.0f || IsBusy() || !GameApp()->IsLastStep())
        return;
    // Ends the turn before any input is read, and tests for the win only now, so the last strip is
    // seen coming to rest first.
    if (m_pTurnTween && m_pTurnTween->m_dStartTime + m_pTurnTween->m_dDuration < GetTweenGroup()->m_dCurrentTime) {
        m_pTurnTween = nullptr;
        m_nSelected = -1;
        if (IsSolved())
            OnComplete();
    }
    // Past this point no turn is running, so a selected index below can only mean a strip in hand.
    if (IsWon() || m_pTurnTween)
        return;

    const CPoint pointer = Pointer();
    const bool bLeftDown = GameApp()->GetInput()->GetMouse().m_buttons[0] != 0;
    for (CTurnButton& button : m_turnButtons) {
        button.m_bHovered = button.m_outline.ContainsPoint(static_cast<float>(pointer.x), static_cast<float>(pointer.y));
        button.m_bPressed = bLeftDown && button.m_bHovered;
        if (button.m_bPressed)
            PlaySoundIfPresent(kPuzzleButtonSound, false);
    }
    // Picking and dropping both act on a release, which makes them two separate clicks and not a
    // drag.
    if (!IsMouseButtonReleased(0))
        return;
    // Comes before drop and pick, so a button wins over a strip lying beneath it.
    if (TurnUnderPointer(pointer))
        return;
    if (m_nSelected >= 0) {
        PlaySoundIfPresent(kPuzzleInsertSound, false);
        DropSelected(pointer.x, pointer.y);
        // Cleared after the drop, which still needs the index. A drop that hits no strip ends the
        // carry as well.
        m_nSelected = -1;
        if (IsSolved())
            OnComplete();
        return;
    }
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (!m_pieces[i].Contains(pointer))
            continue;
        m_nSelected = static_cast<int32_t>(i);
        // Keeps the strip from jumping to the pointer: with the centre at 300 and the pointer at
        // 280 the offset is 20, so a pointer at 500 shows the strip at 520.
        m_grabOffset = {m_pieces[i].m_centre.x - pointer.x, m_pieces[i].m_centre.y - pointer.y};
        PlaySoundIfPresent(kPuzzleGetSound, false);
        return;
    }
}

void CMiniGamePuzzle::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    PlaceSDK::CPlaceLayerInstance* pBg = ScenePlace()->GetLayer("bg");
    PlaceSDK::CPlaceLayerInstance* pAnim = ScenePlace()->GetLayer("anim");
    const Engine::Geometry::CIntRect clip = PlaceSDK::PlaceObjectScreenRect(pBg->GetObject("clip")->GetObject());
    Engine::Graphics::CDrawContext context(pGraphics);
    // The clip is set before anything is drawn, so the background, the strips and the carried
    // strip are all cut to the same area.
    context.m_bClip = true;
    context.m_fClipX = static_cast<float>(clip.left);
    context.m_fClipY = static_cast<float>(clip.top);
    context.m_fClipWidth = static_cast<float>(clip.right - clip.left);
    context.m_fClipHeight = static_cast<float>(clip.bottom - clip.top);
    context.m_bSort = true;
    ScenePlace()->RenderLayerTo(context, *pBg->GetLayer(), 0.0f, 0.0f, 1.0f);

    const CPoint pointer = Pointer();
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const CPiece& piece = m_pieces[i];
        const float fAngle = piece.m_bTurned ? kPuzzleHalfTurn : 0.0f;
        // The selected strip is left out here and drawn after the loop, or later strips and
        // buttons would cover it. Its column's button is still drawn.
        if (static_cast<int32_t>(i) != m_nSelected) {
            if (Engine::Graphics::CSpriteInstance* pSprite = PuzzleSpriteOf(*piece.m_pObject))
                Engine::Graphics::DrawSpriteRotatedAt(context, *pSprite, piece.m_centre, fAngle);
            context.Flush();
            // The outline marks a strip that a click could pick, so it is left out while one is
            // selected, after the win and while the game is busy.
            if (m_nSelected < 0 && !IsWon() && !IsBusy() && piece.Contains(pointer)) {
                if (Engine::Graphics::CSpriteInstance* pStroke = PuzzleSpriteOf(*pAnim->GetObject("stroke")))
                    Engine::Graphics::DrawSpriteRotatedAt(context, *pStroke, piece.m_centre, fAngle);
                context.Flush();
            }
        }
        PlaceSDK::CPlaceObjectInstance* pButton = pAnim->GetObject(CString::Format("button%d", static_cast<int>(i + 1)).CStr());
        Engine::Graphics::CSpriteInstance* pButtonSprite = PuzzleSpriteOf(*pButton);
        if (pButtonSprite != nullptr && i < m_turnButtons.size()) {
            const CTurnButton& button = m_turnButtons[i];
            // Frame 2 shows the button pressed, 1 hovered and 0 at rest. The frame has to be set
            // before the draw that follows.
            if (auto* pObject = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pButton->GetObject()))
                pObject->SetFrame(button.m_bPressed ? 2 : button.m_bHovered ? 1 : 0);
            Engine::Graphics::DrawSpriteCenteredAt(context, *pButtonSprite, button.m_centre);
        }
        context.Flush();
    }

    if (m_nSelected >= 0 && static_cast<size_t>(m_nSelected) < m_pieces.size()) {
        const CPiece& piece = m_pieces[static_cast<size_t>(m_nSelected)];
        float fAngle = piece.m_bTurned ? kPuzzleHalfTurn : 0.0f;
        Engine::Geometry::CVector2 at{static_cast<float>(piece.m_centre.x), static_cast<float>(piece.m_centre.y)};
        // A turning strip stays at its place and takes only its angle from the tween; a carried
        // one follows the pointer at a fixed angle.
        if (m_pTurnTween) {
            fAngle = m_pTurnTween->GetValue();
        } else {
            // Holds the strip's unscaled rectangle inside the clip: with a clip from 100 to 900
            // and a width of 100, the centre stays between 150 and 850. This affects the drawing
            // alone, as a drop uses the pointer unclamped.
            at.x = static_cast<float>(PuzzleClampLowFirst(pointer.x + m_grabOffset.x, clip.left + piece.m_nWidth / 2,
                                                          clip.right - piece.m_nWidth / 2));
            at.y = static_cast<float>(PuzzleClampLowFirst(pointer.y + m_grabOffset.y, clip.top + piece.m_nHeight / 2,
                                                          clip.bottom - piece.m_nHeight / 2));
        }
        if (Engine::Graphics::CSpriteInstance* pSprite = PuzzleSpriteOf(*piece.m_pObject)) {
            const float fFrameWidth = PlaceSDK::GetFrameWidth(*piece.m_pObject, -1);
            const float fFrameHeight = PlaceSDK::GetFrameHeight(*piece.m_pObject);
            // The shadow goes first, so that the strip covers it. A frame of 200 by 400 moves it
            // 50 right and 20 down, and as the shift is not rotated, it falls to the same side of
            // a turned strip.
            if (Engine::Graphics::CSpriteInstance* pShadow = PuzzleSpriteOf(*pAnim->GetObject("shadow")))
                Engine::Graphics::DrawSpriteRotated(context, *pShadow,
                                                    {at.x + 0.25f * fFrameWidth, at.y + 0.05f * fFrameHeight}, fAngle,
                                                    m_fCarriedScale, m_fCarriedScale);
            context.Flush();
            Engine::Graphics::DrawSpriteRotated(context, *pSprite, at, fAngle, m_fCarriedScale, m_fCarriedScale);
            context.Flush();
        }
    }
    context.Flush();
}
