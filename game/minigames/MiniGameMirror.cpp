/*
 * Runs a puzzle in which scattered pieces are carried back to their resting places. Load measures
 * each piece, pairs it with a stroke and puts it near a randomly chosen anchor of the "mirror"
 * object. StepUpdate hands each step to HandleInput, which picks up, moves and puts down one piece
 * at a time; PutDown asks the piece whether it is close enough to attach. Once all pieces are
 * attached, or the game is skipped, StepUpdate completes the game and Glide draws the pieces to
 * their targets. The order of m_pieces is shared state: its end is on top, both for drawing and
 * for hit tests.
 */
#include "game/minigames/MiniGameMirror.h"

#include "engine/app/Input.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGameInput.h"
#include "game/minigames/MiniGameOutlines.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;

namespace {

// A piece put down closer than this to its place snaps in.
constexpr float kMirrorAttachDistance = 20.0f;
// A pointer carried farther than this with the button held since the press that took the piece is a drag: letting
// the button go puts the piece down. Less is a click, and the piece stays on the pointer for the next press.
constexpr int32_t kMirrorDragDistance = 4;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. A bare cast would cut toward zero
// instead.
int32_t MirrorRound(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// The bound below is tested first, so an interval narrower than nothing gives its lower end.
int32_t MirrorClamp(int32_t v, int32_t nLow, int32_t nHigh)
{
    if (v < nLow)
        return nLow;
    if (v > nHigh)
        return nHigh;
    return v;
}

// Gives null for a null instance and for an object that is no sprite; Draw then leaves the piece
// out.
Engine::Graphics::CSpriteInstance* MirrorSpriteOf(const PlaceSDK::CPlaceObjectInstance* pInstance)
{
    if (pInstance == nullptr)
        return nullptr;
    auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pInstance->GetObject());
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

// The context takes an origin and a size, so the edges are converted: left 10 and right 110 become
// x 10 and width 100.
void MirrorClipTo(Engine::Graphics::CDrawContext& context, const CIntRect& rc)
{
    context.m_bClip = true;
    context.m_fClipX = static_cast<float>(rc.left);
    context.m_fClipY = static_cast<float>(rc.top);
    context.m_fClipWidth = static_cast<float>(rc.right - rc.left);
    context.m_fClipHeight = static_cast<float>(rc.bottom - rc.top);
}

}  // namespace

// --- The piece ---

CMiniGameMirror::CPiece::CPiece(CMiniGameMirror& game, PlaceSDK::CPlaceObjectInstance* pStroke)
    : m_pStroke(pStroke), m_pGame(&game)
{
}

// Must run before the other methods are of use, since it fills the size, the hit region and the
// target. The screen rectangle gives the size, and the target is the top left corner that centres
// this size on the object's position: x 100.4 with a width of 51 gives 100 - 25 = 75. The piece
// starts at its target, and Load then moves it away.
void CMiniGameMirror::CPiece::SetObject(PlaceSDK::CPlaceObjectInstance* pObject)
{
    m_pObject = pObject;
    const PlaceSDK::CPlaceObject& object = pObject->GetObject();
    m_rect = PlaceSDK::PlaceObjectScreenRect(object);
    MiniGameHitOutline(m_hitRegion, object, 2.0f);
    m_nWidth = m_rect.right - m_rect.left;
    m_nHeight = m_rect.bottom - m_rect.top;
    const PlaceSDK::CPlaceTransform& t = object.GetTransform();
    m_target = {MirrorRound(t.position.x) - m_nWidth / 2, MirrorRound(t.position.y) - m_nHeight / 2};
    m_position = m_target;
}

// The box around the current position is tested first, with the right and bottom edges outside,
// then the outline. An outline without points leaves the box as the answer.
bool CMiniGameMirror::CPiece::HitTest(const CPoint& point) const
{
    if (point.x < m_position.x || point.x >= m_position.x + m_nWidth || point.y < m_position.y ||
        point.y >= m_position.y + m_nHeight)
        return false;
    if (m_hitRegion.GetPointCount() == 0)
        return true;
    // The outline was taken where the object rests, so the pointer is moved there first. With the
    // piece at (300, 200), m_rect starting at (100, 50) and the pointer at (310, 205), the outline
    // is asked about (110, 55).
    return m_hitRegion.ContainsPoint(static_cast<float>(m_rect.left + (point.x - m_position.x)),
                                     static_cast<float>(m_rect.top + (point.y - m_position.y)));
}

// Snaps the piece to its target when it is near enough and starts the effects of the insertion;
// otherwise it changes nothing and the piece stays where it was dropped.
bool CMiniGameMirror::CPiece::TryAttach(double fTime)
{
    const auto dx = static_cast<float>(m_position.x - m_target.x);
    const auto dy = static_cast<float>(m_position.y - m_target.y);
    // The limit itself is too far: an offset of (12, 16) is exactly 20 and fails, while (12, 15),
    // about 19.2, attaches.
    if (std::sqrt(dx * dx + dy * dy) >= kMirrorAttachDistance)
        return false;
    m_bAttached = true;
    // The effect appears at the centre of the resting rectangle, not at the point where the piece
    // was dropped.
    if (CMiniGameMirror* pGame = m_pGame.Get())
        pGame->SpawnInsertEffect({static_cast<float>(m_rect.left + m_rect.right) * 0.5f,
                                  static_cast<float>(m_rect.top + m_rect.bottom) * 0.5f},
                                 fTime);
    // The second frame is the piece in place; a sprite of one frame keeps it.
    if (m_pObject != nullptr)
        PlaceSDK::SetFrameClamped(*m_pObject, 1);
    // Draw's brightness curve is written for a highlight of one second, so the duration here and
    // the curve there have to change together.
    m_fHighlightTime = 0.0f;
    m_fHighlightDuration = 1.0f;
    m_bHighlighting = true;
    m_position = m_target;
    // Only requests the stroke's flash; Update makes the tween.
    m_bFlashPending = true;
    return true;
}

void CMiniGameMirror::CPiece::Update(double fStep)
{
    // The stroke fades in over 0.5 s and out over 0.5 s after each attachment.
    if (!m_pFlashTween && m_bFlashPending)
        if (CMiniGameMirror* pGame = m_pGame.Get())
            m_pFlashTween = MakeGameTween(*pGame, 0.0f, 1.0f, 0.0, 0.5, 1.0, 0.0);
    // The pending flag tells the two halves apart. When the fade-in ends it is still set, so the
    // fade-out tween is made and the flag cleared; when that one ends the flag is clear and the
    // tween is dropped, leaving m_fFlash at its last value.
    if (m_pFlashTween) {
        m_fFlash = m_pFlashTween->GetValue();
        if (IsFadeTweenOver(*m_pFlashTween)) {
            CMiniGameMirror* pGame = m_pGame.Get();
            if (m_bFlashPending && pGame != nullptr)
                m_pFlashTween = MakeGameTween(*pGame, 1.0f, 0.0f, 0.0, 0.5, 0.0, 1.0);
            else
                m_pFlashTween = nullptr;
            m_bFlashPending = false;
        }
    }

    // At four units per second a full fade takes a quarter of a second. The value falls to 0 while
    // the piece is hovered and climbs back to 1 afterwards.
    const auto fDelta = static_cast<float>(4.0 * fStep);
    m_fFade = m_bHovered ? std::max(0.0f, m_fFade - fDelta) : std::min(1.0f, m_fFade + fDelta);

    if (m_bHighlighting) {
        m_fHighlightTime += static_cast<float>(fStep);
        if (m_fHighlightTime > m_fHighlightDuration)
            m_bHighlighting = false;
    }
}

// Draws the sprite clipped to the "bg" rectangle, and a second time additively while the highlight
// runs. A piece without an object or with an empty rectangle is left out.
void CMiniGameMirror::CPiece::Draw(CMiniGameMirror& game) const
{
    if (m_pObject == nullptr || m_rect.left == m_rect.right || m_rect.top == m_rect.bottom)
        return;
    Engine::Graphics::CDrawContext context(ScreenGraphics(game.GetApplication()));
    MirrorClipTo(context, game.m_bgRect);
    if (Engine::Graphics::CSpriteInstance* pSprite = MirrorSpriteOf(m_pObject)) {
        // A hovered piece turns slightly transparent: fade 1 gives alpha 255, fade 0 gives 220 and
        // fade 0.5 gives 237 after the cast.
        const auto nAlpha = static_cast<uint32_t>(m_fFade * 35.0f + 220.0f);
        Engine::Graphics::DrawSpriteAt(context, *pSprite, m_position, (nAlpha << 24) | 0xFFFFFFu,
                                       Engine::Graphics::DRAW_FILTER);
        context.Flush();
        if (m_bHighlighting) {
            const float t = m_fHighlightTime;
            // A triangle over one second: 0.5 at t = 0.25, the peak of 1 at t = 0.5, 0.5 again at
            // t = 0.75 and 0 at t = 1. The setting's amplitude scales it.
            const float m = t < m_fHighlightDuration * 0.5f ? 2.0f * t : 1.0f - 2.0f * (t - 0.5f);
            Engine::Graphics::DrawSpriteAt(context, *pSprite, m_position,
                                           Engine::CColor::WhiteWithAlpha(game.m_fHighlightAmp * m),
                                           Engine::Graphics::DRAW_FILTER | Engine::Graphics::DRAW_BLEND_ADD_ALPHA);
            context.Flush();
        }
    }
    context.Flush();
}

// The stroke is drawn with m_fFlash as its opacity and, unlike the piece, without the "bg" clip
// set. Pieces that had no partner in the "stroke" layer have none to draw.
void CMiniGameMirror::CPiece::DrawStroke() const
{
    CMiniGameMirror* pGame = m_pGame.Get();
    if (m_pStroke == nullptr || pGame == nullptr)
        return;
    Engine::Graphics::CDrawContext context(ScreenGraphics(pGame->GetApplication()));
    m_pStroke->Draw(context, 0.0f, 0.0f, true, m_fFlash);
    context.Flush();
}

// --- The game ---

CMiniGameMirror::CMiniGameMirror(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

// The hovered and carried pointers refer to entries of m_pieces, so they are cleared before the
// list is.
CMiniGameMirror::~CMiniGameMirror()
{
    m_pHovered = nullptr;
    m_pCarried = nullptr;
    m_pieces.clear();
    m_pEffectFile = nullptr;
}

// Reads the settings, the rectangles and the pieces from the scene place. The base's Load comes
// first; the pieces are then built in layer order, which is also their first drawing order.
void CMiniGameMirror::Load()
{
    CMiniGame::Load();
    const CGameSettings& settings = GameApp()->GetGameSettings();
    m_fAttachDistance = settings.GetFloat("minigame_paper_attach_distance");
    // The settings and effect files count chapters from one higher than the start data: nChapter 0
    // there reads "glim/chapter1/minigame-mirror.glim".
    const int32_t nChapter = GetStart().nChapter + 1;
    m_bEffectsEnabled =
        settings.GetInt(CString::Format("place_chapter%d_minigame_mirror_glim", nChapter).CStr()) != 0;
    m_fHighlightAmp = settings.GetFloat("minigame_mirror_insert_hightlight_amp");

    // A given seed makes the scatter repeatable, because the anchors are drawn from m_random
    // alone.
    if (m_scatterSeed) {
        m_random.Seed(*m_scatterSeed);
    } else {
        // From the program-wide generator, so that a replayed demo scatters the pieces as they were recorded.
        m_random.Seed(Engine::GetGlobalRandom().Next());
    }

    PlaceSDK::CPlaceFile& place = *ScenePlace();
    const PlaceSDK::CPlaceObject& mirror = place.GetLayer("masks")->GetObject("mirror")->GetObject();
    // A place without pieces is a content error; an empty layer is a game won at once.
    PlaceSDK::CPlaceLayer* pPieces = place.GetLayer("pieces")->GetLayer();
    const int32_t n = pPieces != nullptr ? pPieces->GetObjectCount() : 0;

    m_pEffectFile = GetParticleSystem()->LoadFileRef(CString::Format("glim/chapter%i/minigame-mirror.glim", nChapter));

    // This layer is optional, hence FindLayer and the null checks.
    PlaceSDK::CPlaceLayerInstance* pStrokeLayer = place.FindLayer("stroke");
    PlaceSDK::CPlaceLayer* pStrokes = pStrokeLayer != nullptr ? pStrokeLayer->GetLayer() : nullptr;

    PlaceSDK::CPlaceLayerInstance* pBackground = place.GetLayer("background");
    m_playRect = PlaceSDK::PlaceObjectScreenRect(pBackground->GetObject("rect")->GetObject());
    m_clipRect = PlaceSDK::PlaceObjectScreenRect(pBackground->GetObject("clip")->GetObject());
    m_bgRect = PlaceSDK::PlaceObjectScreenRect(pBackground->GetObject("bg")->GetObject());
    const PlaceSDK::CPlaceObjectInstance* pAppear = pBackground->FindObject("appear_rect");
    // Without an "appear_rect" the pieces may start anywhere in the play rectangle.
    const CIntRect appear = pAppear != nullptr ? PlaceSDK::PlaceObjectScreenRect(pAppear->GetObject()) : m_playRect;

    std::vector<bool> used(static_cast<size_t>(n), false);
    for (int32_t i = 0; i < n; ++i) {
        PlaceSDK::CPlaceObject* pObject = pPieces->GetObject(i);
        // Strokes belong to pieces by index. If the layer holds fewer strokes than there are
        // pieces, the later pieces get null.
        PlaceSDK::CPlaceObjectInstance* pStroke =
            pStrokes != nullptr && i < pStrokes->GetObjectCount() ? pStrokes->GetObject(i)->GetInstance() : nullptr;
        CRefPtr<CPiece> pPiece(new CPiece(*this, pStroke));
        pPiece->SetObject(pObject->GetInstance());

        // The pieces take the anchors in a random order, each one once.
        uint32_t d = m_random.Next() % static_cast<uint32_t>(n);
        // Drawing again until a free index turns up must end, since only i of the n indices are
        // taken at this point. The indices run from 0 to n - 1, so "mirror" needs at least as many
        // anchors as there are pieces.
        while (used[d])
            d = m_random.Next() % static_cast<uint32_t>(n);
        used[d] = true;
        const CPoint anchor = GetAnchorPoint(mirror, static_cast<int32_t>(d));

        // The piece starts whole inside the appear rectangle.
        const int32_t nHalfWidth = pPiece->m_nWidth / 2;
        const int32_t nHalfHeight = pPiece->m_nHeight / 2;
        // The margins are half the piece's size. With a left edge of 100 and a half width of 30,
        // an anchor at x 90 is moved to a centre of 130.
        const CPoint centre{MirrorClamp(anchor.x, appear.left + nHalfWidth, appear.right - nHalfWidth),
                            MirrorClamp(anchor.y, appear.top + nHalfHeight, appear.bottom - nHalfHeight)};
        const CIntRect size = PlaceSDK::PlaceObjectScaledSize(*pObject);
        pPiece->m_position = {centre.x - size.right / 2, centre.y - size.bottom / 2};
        m_pieces.push_back(pPiece);
    }
    if (n == 0)
        MarkWon();

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

// Finds the k-th control point among the object's custom settings and carries it through the world
// matrix to whole coordinates. Throws when there is no such setting or it holds no control point
// value.
CPoint CMiniGameMirror::GetAnchorPoint(const PlaceSDK::CPlaceObject& object, int32_t k)
{
    const PlaceSDK::CPlaceCustomProperties& properties = object.GetCustomProperties();
    const CString name = PlaceSDK::GetNthSettingNameOfKind4(properties, k);
    const auto* pValue =
        name.IsEmpty() ? nullptr : PlaceSDK::ValueAs<PlaceSDK::CPlaceControlPointValue>(properties.FindValue(name));
    if (pValue == nullptr)
        throw Engine::CException("Can't find setting named '%s'", name.CStr());
    const CVector2 point = pValue->GetValue();
    const Engine::Geometry::CVector3 world = object.GetWorldMatrix().TransformPoint({point.x, point.y, 0.0f});
    return {MirrorRound(world.x), MirrorRound(world.y)};
}

void CMiniGameMirror::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // Input waits while the frame is busy; a skip leaves the frame disabled, and the pieces still glide home.
    if (!GameApp()->IsLastStep() || (IsBusy() && !IsSkipped()))
        return;
    // A skip bypasses HandleInput altogether, so the remaining pieces glide home without being
    // attached and without their insert effects.
    if (IsSkipped() || !HandleInput(fTime, fStep)) {
        // Every piece in, or skipped: the pieces glide home.
        OnComplete();
        m_fEndTimer += static_cast<float>(fStep);
        ClearHover();
        // HandleInput updates the pieces itself when it returns true. On this path it has not, so
        // flashes and highlights still running go on here, once per step.
        for (const CRefPtr<CPiece>& pPiece : m_pieces)
            pPiece->Update(fStep);
        // Keeps the time fraction in Glide below 1.
        if (m_fEndTimer < m_fEndDuration)
            Glide(fStep);
    }
    if (Engine::IGameGraphics* pGraphics = GameApp()->GetGameGraphics())
        pGraphics->SetCursor(pGraphics->GetDesktopCursor());
}

// Eases in and out with two parabolas: t = 0.25 gives 0.125, t = 0.5 gives 0.5 and t = 0.75 gives
// 0.875. The factor applies to the distance still left, not to the one at the start: from 100 to
// 200 with 0.125 the piece moves to 113, and the next step works on the remaining 87. Attached
// pieces already lie on their targets and do not move.
void CMiniGameMirror::Glide(double /*fStep*/)
{
    const float t = m_fEndTimer / m_fEndDuration;
    const float e = t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    for (const CRefPtr<CPiece>& pPiece : m_pieces) {
        CPiece& piece = *pPiece;
        piece.m_position.x = MirrorRound(static_cast<float>(piece.m_position.x) +
                                         static_cast<float>(piece.m_target.x - piece.m_position.x) * e);
        piece.m_position.y = MirrorRound(static_cast<float>(piece.m_position.y) +
                                         static_cast<float>(piece.m_target.y - piece.m_position.y) * e);
    }
}

// Returns false, without updating the pieces, once all are attached; an empty list counts as that
// too. Otherwise it works through release, press, pick-up and carry in this order, so the press
// that puts a piece down cannot pick up another in the same step: m_bCarrying is still set when
// the pick-up is tried.
bool CMiniGameMirror::HandleInput(double fTime, double fStep)
{
    if (std::all_of(m_pieces.begin(), m_pieces.end(), [](const CRefPtr<CPiece>& p) { return p->m_bAttached; })) {
        ClearHover();
        return false;
    }
    const CPoint cursor = Engine::Geometry::RoundPoint(GetPointerInGame());
    const bool bPressed = IsMouseButtonPressed(0);

    // A player who drags a piece lets it go where it should lie: the release ends the carry as a press would.
    bool bLetGo = false;
    if (m_bPressHeld) {
        const int32_t dx = cursor.x - m_pressPoint.x;
        const int32_t dy = cursor.y - m_pressPoint.y;
        // Compares squares: (3, 3) gives 18, more than 16, and is a drag, while (4, 0) gives 16
        // and is not. The flag stays set even if the pointer comes back before the release.
        if (dx * dx + dy * dy > kMirrorDragDistance * kMirrorDragDistance)
            m_bDragged = true;
        if (!IsLeftButtonDown(*this)) {
            bLetGo = m_bDragged;
            m_bPressHeld = false;
            m_bDragged = false;
        }
    }

    // The press after the one that picked a piece up puts it down.
    if (bPressed && m_bHolding && m_bGrabbed)
        m_bHolding = false;

    if (!m_bCarrying) {
        m_bGrabbed = false;
        m_pHovered = nullptr;
        ClearHover();
        // Goes backwards because the last piece is drawn on top. Attached pieces are passed over
        // and can't be taken out again.
        for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it) {
            CPiece& piece = **it;
            if (piece.m_bAttached || !piece.HitTest(cursor))
                continue;
            m_pHovered = &piece;
            piece.m_bHovered = true;
            if (bPressed) {
                m_bHolding = true;
                m_bGrabbed = true;
                m_bPressHeld = true;
                m_pressPoint = cursor;
            }
            break;
        }
    }

    if (m_bHolding && m_bGrabbed) {
        if (!m_bCarrying) {
            // The offset keeps the grabbed spot under the pointer: taken at (310, 205) from a
            // piece at (300, 200) it is (10, 5), and a pointer at x 350 then puts the piece at x
            // 340.
            m_bCarrying = true;
            m_pCarried = m_pHovered;
            // Comes after the search loop, since it reorders m_pieces and would invalidate the
            // loop's iterators, and after m_pCarried is set, which it looks up.
            BringToFront();
            m_carryOffset = {cursor.x - m_pCarried->m_position.x, cursor.y - m_pCarried->m_position.y};
        } else {
            ClearHover();
            CPiece& piece = *m_pCarried;
            piece.m_position.x =
                MirrorClamp(cursor.x - m_carryOffset.x, m_playRect.left, m_playRect.right - piece.m_nWidth);
            piece.m_position.y =
                MirrorClamp(cursor.y - m_carryOffset.y, m_playRect.top, m_playRect.bottom - piece.m_nHeight);
            piece.m_bHovered = true;
        }
        // Tested after the move, so a dragged piece is judged at the spot where the button was
        // released.
        if (bLetGo && m_bCarrying) {
            m_bHolding = false;
            PutDown(fTime);
        }
    } else if (m_bCarrying) {
        // A press ended the carry. The piece was not moved in this step and is judged where the
        // step before left it.
        PutDown(fTime);
    }

    for (const CRefPtr<CPiece>& pPiece : m_pieces)
        pPiece->Update(fStep);
    return true;
}

// Ends the carry and clears the press state before the attempt to attach, whatever its result.
// TryAttach stands ahead of the sound's conditions so that it also runs when there is no block or
// no "InsertSoundFX"; the sound plays only for a piece that snapped in.
void CMiniGameMirror::PutDown(double fTime)
{
    m_bCarrying = false;
    m_bPressHeld = false;
    m_bDragged = false;
    CPiece* pPiece = m_pCarried;
    m_pCarried = nullptr;
    if (pPiece != nullptr && pPiece->TryAttach(fTime) && GetStart().pBlock != nullptr &&
        GetStart().pBlock->m_properties.HasValue("InsertSoundFX"))
        PlaySoundFX(PlaceSDK::GetStringSetting(GetStart().pBlock->m_properties, "InsertSoundFX"));
}

void CMiniGameMirror::ClearHover()
{
    for (const CRefPtr<CPiece>& pPiece : m_pieces)
        pPiece->m_bHovered = false;
}

// Moves the carried piece to the end of the list, above the others.
void CMiniGameMirror::BringToFront()
{
    auto it = std::find_if(m_pieces.begin(), m_pieces.end(),
                           [this](const CRefPtr<CPiece>& p) { return p.Get() == m_pCarried; });
    if (it == m_pieces.end())
        return;
    // Holds a reference of its own while the entry is erased, so the piece can't be destroyed
    // between the two calls.
    CRefPtr<CPiece> pPiece = *it;
    m_pieces.erase(it);
    m_pieces.push_back(pPiece);
}

// Does nothing when the chapter's setting turns effects off or there is no effect file.
void CMiniGameMirror::SpawnInsertEffect(const CVector2& point, double fTime)
{
    if (!m_bEffectsEnabled || !m_pEffectFile)
        return;
    CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
        m_pEffectFile->CreateEmitter("peace_insert", static_cast<float>(fTime));
    pEmitter->m_fX = point.x;
    pEmitter->m_fY = point.y;
    pEmitter->m_fZ = 0.0f;
}

void CMiniGameMirror::Render()
{
    // Draws from back to front: background, insert effects, pieces, strokes. The effects therefore
    // show beneath the pieces.
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    pGraphics->gSetBlendFunc(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA, 0);
    if (PlaceSDK::CPlaceLayerInstance* pBackground = ScenePlace()->FindLayer("background"))
        if (pBackground->GetLayer() != nullptr)
            RenderLayerClipped(*pBackground->GetLayer(), m_clipRect.left, m_clipRect.top, m_clipRect.right,
                               m_clipRect.bottom);
    // Drawing the effects marks which of them still show sparks; the step removes the others.
    if (m_pEffectFile)
        m_pEffectFile->RenderAll();
    // Two passes put attached pieces below loose ones whatever their place in the list; within a
    // pass the list order holds.
    for (const bool bAttached : {true, false})
        for (const CRefPtr<CPiece>& pPiece : m_pieces)
            if (pPiece->m_bAttached == bAttached)
                pPiece->Draw(*this);
    for (const CRefPtr<CPiece>& pPiece : m_pieces)
        pPiece->DrawStroke();
}

// Removes the running emitters but keeps the effect file, which the destructor releases. The carry
// flag is cleared together with the carried pointer, as a set flag has to mean a valid pointer.
void CMiniGameMirror::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    if (m_pEffectFile)
        while (m_pEffectFile->GetEmitterCount() > 0)
            m_pEffectFile->RemoveEmitter(m_pEffectFile->GetEmitterAt(0).Get());
    m_pHovered = nullptr;
    m_pCarried = nullptr;
    m_bCarrying = false;
    m_pieces.clear();
}
