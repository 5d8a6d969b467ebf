/*
 * Runs a colouring puzzle: pots load the brush, wells mix two pot colours, and picture regions
 * take the brush's colour. Load turns placed objects into parts and fills the map from id to
 * colour. Until the win, each step updates the brush paint's visibility, hands a click to the
 * parts under the pointer and advances the fades; Render draws from that state. Matching goes by
 * colour id, not by the colour shown, so Paint and HoldColor have to be called as a pair. The
 * chosen ids and the mix state are kept once for the game, not per well.
 */
#include "game/minigames/MiniGamePainting.h"

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGameOutlines.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CColor;
using Engine::CRefPtr;
using Engine::Geometry::CVector2;

namespace {

constexpr double kPaintFadeTime = 0.6;
constexpr const char* kMixSound = "chapter5/location_forest/minigame_paints_mix";
constexpr const char* kPaintingBrushSound = "chapter5/location_forest/minigame_paints_brush";
const CColor kPaintingWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Null for a missing instance as well as for an object that is no sprite, so callers test just the
// result.
PlaceSDK::CPlaceSpriteObject* PaintingSpriteOf(PlaceSDK::CPlaceObjectInstance* pInstance)
{
    return pInstance != nullptr ? Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pInstance->GetObject())
                                : nullptr;
}

// The pointer in game coordinates, each coordinate rounded to the nearest integer.
void PaintingPointer(const CMiniGame& game, int32_t& x, int32_t& y)
{
    const CVector2 p = game.GetPointerInGame();
    // Floor keeps negative values right: -1.2 + 0.5 is -0.7, which floors to -1, while a bare cast
    // would give 0.
    x = static_cast<int32_t>(std::floor(p.x + 0.5f));
    y = static_cast<int32_t>(std::floor(p.y + 0.5f));
}

}  // namespace

// Looks at the sum alone: 2 + 3 gives 5 and passes, 3 + 4 gives 7 and fails. 3 + 3 gives 6 and
// passes too, so HandleInput rejects equal ids itself.
bool CMiniGamePainting::IsMixableSum(int32_t nSum) { return nSum == 5 || nSum == 6 || nSum == 10 || nSum == 12; }

// --- Parts ---

CMiniGamePainting::CPart::CPart(PlaceSDK::CPlaceObjectInstance* pObject) : m_pObject(pObject)
{
    if (pObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = pObject->GetObject();
    m_rect = PlaceSDK::PlaceObjectScreenRect(object);
    m_centre = PlaceSDK::ObjectCenter(object);
    m_bHasRegion = BuildRegionPolygon(object, m_region);
    if (m_bHasRegion)
        m_centre = PlaceSDK::ObjectCenter(object);
}

CMiniGamePainting::CPart::~CPart() = default;

// The tests run in order without else, so an object named "Glass" that also has "Color" ends as a
// region.
void CMiniGamePainting::CPart::Classify(const PlaceSDK::CPlaceObject& object)
{
    const PlaceSDK::CPlaceCustomProperties& properties = object.GetCustomProperties();
    const Engine::CString& name = object.GetName();
    if (object.HasProperty("CompositeColor")) {
        m_nKind = KIND_POT;
        m_nColorId = LogicSDK::GetIntegerProperty(properties, "CompositeColor", -1);
    }
    if (name.Equals("Glass")) {
        m_nKind = KIND_GLASS;
        m_nColorId = -1;
    }
    if (name.Equals("Palette")) {
        m_nKind = KIND_WELL;
        m_nColorId = 1;
    }
    if (name.Equals("Drop")) {
        m_nKind = KIND_DROP;
        m_nColorId = -1;
    }
    if (object.HasProperty("Color")) {
        m_nKind = KIND_REGION;
        // Id 1 is the starting colour, so a region whose target is 1 matches before any stroke.
        m_nColorId = 1;
        m_nTargetId = LogicSDK::GetIntegerProperty(properties, "Color", -1);
    }
}

bool CMiniGamePainting::CPart::HitTest(int32_t x, int32_t y) const
{
    if (m_pObject == nullptr || m_rect.left >= m_rect.right || m_rect.top >= m_rect.bottom)
        return false;
    // Half-open: with left 10 and right 20, x from 10 to 19 hits and 20 does not.
    const bool bInRect = m_rect.left <= x && x < m_rect.right && m_rect.top <= y && y < m_rect.bottom;
    if (!m_bHasRegion)
        return bInRect;
    // A region without points is never hit; there is no fallback to the rectangle.
    return bInRect && m_region.GetPointCount() > 0 &&
           m_region.ContainsPoint(static_cast<float>(x), static_cast<float>(y));
}

// Changes the shown colour but not the id. m_fBlend keeps its old value until the next UpdateFade,
// which HandleInput calls for a clicked part in the same pass.
void CMiniGamePainting::CPart::Paint(double fTime, const CColor& color)
{
    m_previousColor = m_color;
    // Draw stores the blend in m_color's alpha, so without this a repaint in mid-fade would start
    // from a half-transparent colour.
    m_previousColor.a = 1.0f;
    m_previousColor.Clamp();
    // The fade runs on its own clock: the part advances it itself.
    m_pFadeTween = CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(CRefPtr<Engine::CTweenNode>(), 0.0f, 1.0f, fTime, kPaintFadeTime, 1.0, 1.0));
    m_color = color;
}

void CMiniGamePainting::CPart::UpdateFade(double fTime, double fStep)
{
    if (!m_pFadeTween)
        return;
    m_pFadeTween->Update(fTime, fStep);
    // Read before the tween is dropped, so m_fBlend keeps the last value afterwards. A fade
    // started at 10.0 is dropped in the first step later than 10.6.
    m_fBlend = m_pFadeTween->GetValue();
    if (m_pFadeTween->m_dStartTime + m_pFadeTween->m_dDuration < fTime)
        m_pFadeTween = nullptr;
}

bool CMiniGamePainting::CPart::IsFading() const { return static_cast<bool>(m_pFadeTween); }

void CMiniGamePainting::CPart::Draw(float fOpacity, Engine::Graphics::CDrawContext& context)
{
    if (m_pObject == nullptr || m_rect.left >= m_rect.right || m_rect.top >= m_rect.bottom)
        return;
    m_color.a = std::clamp(m_fBlend * fOpacity, 0.0f, 1.0f);
    PlaceSDK::CPlaceSpriteObject* pSprite = PaintingSpriteOf(m_pObject);
    if (pSprite == nullptr || pSprite->GetSpriteInstance() == nullptr)
        return;
    const PlaceSDK::CPlaceTransform& t = pSprite->GetTransform();
    const auto drawTinted = [&](const CColor& tint) {
        const float fFrameWidth = PlaceSDK::GetFrameWidth(*m_pObject, -1);
        const float fFrameHeight = PlaceSDK::GetFrameHeight(*m_pObject);
        if (fFrameWidth <= 0.0f || fFrameHeight <= 0.0f)
            return;
        // Stretches the frame to the placed size: size 100 at scale 0.5 over a frame 200 wide
        // gives 0.25. The test above keeps zero out of the division.
        const CVector2 scale{t.size.x * t.scale.x / fFrameWidth, t.size.y * t.scale.y / fFrameHeight};
        Engine::Graphics::DrawSpriteScaledCentered(context, *pSprite->GetSpriteInstance(), m_centre, scale,
                                                   CColor::Pack(tint));
    };
    pSprite->SetFrame(0);
    // Its alpha is 0 until the first Paint, so at full opacity an unpainted part shows just its
    // second pass.
    CColor previous = m_previousColor;
    if (fOpacity != 1.0f)
        previous.a = m_fBlend * fOpacity;
    drawTinted(previous);
    // Glass and drop hold -1 for both ids, so they take this branch too.
    if (m_nColorId == m_nTargetId) {
        pSprite->SetFrame(1);
        // White leaves the finished frame in its own colours. It also replaces the stored colour,
        // so a later Paint fades from white.
        m_color = kPaintingWhite;
        m_color.a = std::clamp(m_fBlend * fOpacity, 0.0f, 1.0f);
    }
    drawTinted(m_color);
}

// --- The game ---

CMiniGamePainting::CMiniGamePainting(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGamePainting::~CMiniGamePainting()
{
    m_colors.clear();
    m_parts.clear();
}

void CMiniGamePainting::Load()
{
    CMiniGame::Load();
    m_clipRect = PlaceSDK::ObjectScreenRect(ScenePlace()->GetLayer("bg")->GetObject("clip")->GetObject().GetTransform());
    PlaceSDK::CPlaceLayerInstance* pBrush = ScenePlace()->GetLayer("brush");
    // Both come from layer "brush"; the wells that Classify finds by the name "Palette" lie in
    // layer "parts".
    m_pPaintObject = pBrush->GetObject("Palette2");
    m_pBrushObject = pBrush->GetObject("Palette");

    for (PlaceSDK::CPlaceObject* pObject : ScenePlace()->GetLayer("parts")->GetLayer()->GetObjects()) {
        CRefPtr<CPart> pPart(new CPart(pObject->GetInstance()));
        pPart->Classify(*pObject);
        m_parts.push_back(pPart);
    }
    // A picture without a region to paint could never be won.
    if (std::none_of(m_parts.begin(), m_parts.end(),
                     [](const CRefPtr<CPart>& pPart) { return pPart->GetKind() == KIND_REGION; }))
        throw Engine::CException("CMiniGamePainting::Load(...) : FAILED : No picture region (an object with 'Color') "
                                 "in layer 'parts' of place file '%s'",
                                 GetStart().placeFile.CStr());

    // A mixed colour is looked up under the sum of its two ids, so each mixable sum needs an
    // object here to show as anything but white.
    for (PlaceSDK::CPlaceObject* pObject : ScenePlace()->GetLayer("colors")->GetLayer()->GetObjects()) {
        if (!pObject->HasProperty("Color"))
            continue;
        // The first object of an id keeps it.
        m_colors.emplace(LogicSDK::GetIntegerProperty(pObject->GetCustomProperties(), "Color", -1),
                         CColor::Unpack(CColor::Pack(pObject->GetColor())));
    }

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGamePainting::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_parts.clear();
    m_colors.clear();
}

void CMiniGamePainting::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // Fades no longer advance after the win, so HandleInput waits for running ones before it
    // completes the game.
    if (IsWon())
        return;
    UpdateBrushVisibility();
    HandleInput(fTime, fStep);
}

void CMiniGamePainting::UpdateBrushVisibility()
{
    PlaceSDK::CPlaceSpriteObject* pPaint = PaintingSpriteOf(m_pPaintObject);
    if (pPaint == nullptr)
        return;
    const CVector2 p = GetPointerInGame();
    const PlaceSDK::CPlaceTransform& t = pPaint->GetTransform();
    // The corner opposite the pointer. With the clip's right edge at 1000 and paint 40 wide, a
    // pointer at 960 still shows it, and at 970 the corner is at 1010 and hides it.
    const CVector2 q{p.x + t.size.x * t.scale.x, p.y + t.size.y * t.scale.y};
    const auto inside = [this](const CVector2& v) {
        return m_clipRect.left <= v.x && v.x <= m_clipRect.right && m_clipRect.top <= v.y && v.y <= m_clipRect.bottom;
    };
    pPaint->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !(inside(p) && inside(q)));
}

void CMiniGamePainting::HandleInput(double fTime, double fStep)
{
    int32_t x = 0;
    int32_t y = 0;
    PaintingPointer(*this, x, y);
    // The frame's dialogs take the clicks while they are up.
    const bool bClick = IsButtonReleasedInFrame(0) && !IsWon() && !IsBusy();
    // Starts at -1, so nRegion + 1 is the number of regions: three regions leave it at 2 and need
    // nMatched to reach 3.
    int32_t nRegion = -1;
    int32_t nMatched = 0;
    bool bPainted = false;
    bool bAnyFade = false;

    for (const CRefPtr<CPart>& pPart : m_parts) {
        CPart& part = *pPart;
        if (part.GetKind() == KIND_REGION)
            ++nRegion;
        // The first hit does not use up the click: overlapping parts each react, except that one
        // click paints at most one region.
        if (bClick && part.HitTest(x, y)) {
            switch (part.GetKind()) {
            case KIND_GLASS:
                ResetBrush(fTime);
                break;
            case KIND_WELL:
                // The state is not tied to a well: id 2 laid on one well and 3 picked next can be
                // mixed on another, which then holds 5 if the map has that id.
                if (m_nMixState == 0 && m_nFirstColor != -1) {
                    part.Paint(fTime, m_brushColor);
                    part.HoldColor(m_nFirstColor);
                    m_nMixState = 1;
                } else if (m_nMixState == 1 && m_nSecondColor != -1) {
                    const int32_t nSum = m_nFirstColor + m_nSecondColor;
                    if (m_nFirstColor != m_nSecondColor && IsMixableSum(nSum)) {
                        // Must come first: it writes the mixed colour into m_brushColor for Paint,
                        // and the new id into the well for the read-back below.
                        MixColors(m_nSecondColor, m_nFirstColor, part, m_brushColor);
                        part.Paint(fTime, m_brushColor);
                        m_nMixState = 2;
                        m_nBrushColorId = part.GetColorId();
                    } else {
                        // Equal ids or an unlisted sum do not mix: the brush takes the well's
                        // colour, and the state stays 1, so another pot can be tried as the
                        // second.
                        m_nBrushColorId = part.GetColorId();
                        GetColor(m_nBrushColorId, m_brushColor);
                    }
                } else if (m_nMixState == 2) {
                    // State 2 lasts until the glass resets it; until then a well just loads the
                    // brush.
                    m_nBrushColorId = part.GetColorId();
                    GetColor(m_nBrushColorId, m_brushColor);
                }
                PlaySoundIfPresent(kMixSound, true);
                break;
            case KIND_POT:
                PickColor(part);
                break;
            case KIND_REGION:
                if (!bPainted) {
                    // Set even if this region is still fading and ignores the stroke, so the click
                    // does not pass to another region under the pointer.
                    bPainted = true;
                    PlaySoundIfPresent(kPaintingBrushSound, true);
                    if (!part.IsFading()) {
                        part.Paint(fTime, m_brushColor);
                        part.HoldColor(m_nBrushColorId);
                    }
                }
                break;
            default:
                break;
            }
        }
        if (part.GetKind() == KIND_REGION && part.GetColorId() == part.GetTargetId())
            ++nMatched;
        // Asked before UpdateFade, so a fade that ends in this step holds the win back until the
        // next one.
        if (part.IsFading())
            bAnyFade = true;
        part.UpdateFade(fTime, fStep);
    }

    // Every region holds its target colour: a picture of a single region is won too.
    if (!bAnyFade && nRegion >= 0 && nMatched == nRegion + 1)
        OnComplete();
}

void CMiniGamePainting::PickColor(const CPart& pot)
{
    // Just in state 1 is the pick a second ingredient; otherwise it replaces the first. The brush
    // takes the colour either way, so regions can be painted straight from a pot.
    if (m_nMixState == 1)
        m_nSecondColor = pot.GetColorId();
    else
        m_nFirstColor = pot.GetColorId();
    GetColor(pot.GetColorId(), m_brushColor);
    m_nBrushColorId = pot.GetColorId();
}

void CMiniGamePainting::MixColors(int32_t nSecond, int32_t nFirst, CPart& well, CColor& color) const
{
    const int32_t nSum = nFirst + nSecond;
    const auto it = m_colors.find(nSum);
    color = it != m_colors.end() ? it->second : kPaintingWhite;
    // The id follows the lookup: 2 and 3 leave 5 on the well if the map has it, otherwise -1 with
    // white.
    well.HoldColor(it != m_colors.end() ? nSum : -1);
}

void CMiniGamePainting::GetColor(int32_t nId, CColor& color) const
{
    const auto it = m_colors.find(nId);
    color = it != m_colors.end() ? it->second : kPaintingWhite;
}

void CMiniGamePainting::ResetBrush(double fTime)
{
    m_brushColor = kPaintingWhite;
    m_nFirstColor = -1;
    m_nSecondColor = -1;
    m_nMixState = 0;
    for (const CRefPtr<CPart>& pPart : m_parts)
        if (pPart->GetKind() == KIND_WELL) {
            // White with id 1 is the pair a well starts with after Classify.
            pPart->Paint(fTime, kPaintingWhite);
            pPart->HoldColor(1);
        }
}

void CMiniGamePainting::DrawBrush(Engine::Graphics::CDrawContext& context)
{
    const CVector2 p = GetPointerInGame();
    if (PlaceSDK::CPlaceSpriteObject* pBrush = PaintingSpriteOf(m_pBrushObject))
        if (pBrush->GetSpriteInstance() != nullptr)
            Engine::Graphics::DrawSpriteCentered(context, *pBrush->GetSpriteInstance(), p, 0xFFFFFFFFu, 4);
    // Drawn after the brush so that the tint lies on top. The hidden flag set by
    // UpdateBrushVisibility is tested here because the sprite is drawn directly.
    PlaceSDK::CPlaceSpriteObject* pPaint = PaintingSpriteOf(m_pPaintObject);
    if (pPaint != nullptr && pPaint->GetSpriteInstance() != nullptr &&
        !pPaint->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN))
        Engine::Graphics::DrawSpriteCentered(context, *pPaint->GetSpriteInstance(), p, CColor::Pack(m_brushColor), 4);
}

void CMiniGamePainting::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    BeginGameClip(m_clipRect);
    ScenePlace()->RenderLayerTo(context, *ScenePlace()->GetLayer("bg")->GetLayer(), 0.0f, 0.0f, 1.0f);
    // Sends the background out before sorting is switched off, so it lies under the parts.
    context.Flush();
    // A part's two passes share its sprite and flags, as the brush's two do: sorted by texture they could swap, and
    // the plain pass would cover the paint. They keep the order they are queued in.
    context.m_bSort = false;
    for (const CRefPtr<CPart>& pPart : m_parts)
        pPart->Draw(1.0f, context);
    DrawBrush(context);
    // Flushed before sorting returns and the clip ends, so the queued passes keep both their order
    // and the clip.
    context.Flush();
    context.m_bSort = true;
    EndGameClip();
}
