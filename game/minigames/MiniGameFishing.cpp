/*
 * Plays a pairing game with fish that drift across a pond and come back in on the other side.
 * StepUpdate moves the fish, passes a click to HandleClick, which fills two selections, and lets
 * JudgePair catch or release the pair once the second highlight has finished. When no active fish
 * is left, StartCatch plays a closing sub-scene, and its end completes the game. Fish are stored
 * in drawing order, which Render follows forwards and HandleClick backwards.
 */
#include "game/minigames/MiniGameFishing.h"

#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

using Engine::CRefPtr;
using Engine::Geometry::CVector2;

namespace {

// From one value to another on the game's tween group, starting now.
CRefPtr<Engine::CTweenFloatAccelDecel> MakeFishingTween(const CMiniGame& game, float fFrom, float fTo,
                                                        double fDuration, double fDecel)
{
    return CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(game.GetTweenGroup().Get()), fFrom, fTo, 0.0, fDuration, 0.0, fDecel));
}

}  // namespace

// --- A fish ---

CMiniGameFishing::CFish::CFish(CMiniGameFishing& game, PlaceSDK::CPlaceObjectInstance& object, float fVelocity,
                               int32_t nKind, PlaceSDK::CPlaceObjectInstance& glow)
    : m_pGame(&game), m_pObject(&object), m_fVelocity(fVelocity), m_nKind(nKind), m_pGlowObject(&glow)
{
    const PlaceSDK::CPlaceTransform& t = object.GetObject().GetTransform();
    // The rectangle stays where the fish started; later only its width and height are used, while
    // m_offset carries the movement.
    m_rect = PlaceSDK::ObjectScreenRect(t);
    int32_t nHeight = 0;
    PlaceExtent(*game.GetPlace(), m_nPlaceWidth, nHeight);
    m_base = {t.position.x, t.position.y};
    m_centre = {(m_rect.left + m_rect.right) * 0.5f, (m_rect.top + m_rect.bottom) * 0.5f};
}

void CMiniGameFishing::CFish::Update(double fStep)
{
    m_offset.x += static_cast<float>(m_fVelocity * fStep);
    m_centre.x = m_base.x + m_offset.x;
    const float fHalf = (m_rect.right - m_rect.left) * 0.5f;
    const auto fWidth = static_cast<float>(m_nPlaceWidth);
    // Out on the left: back in from the right with the left edge at the border; out on the right: back in from the
    // left with the right edge at 0. A fish exactly at a border stays.
    if (m_base.x + m_offset.x + fHalf < 0.0f)
        m_offset.x = fHalf + (fWidth - m_base.x);
    // With a place 1024 wide, a base of 300 and a half width of 40, an offset past 764 becomes
    // -340, which puts the right edge at 0. A fish just brought in from the right has its left
    // edge at exactly 1024, and the strict comparison lets it stay.
    if (fWidth < m_base.x + m_offset.x - fHalf)
        m_offset.x = -(m_base.x + fHalf);

    if (m_pFadeTween) {
        // The value is read before a finished tween is dropped, so the fish keeps the end value.
        // One tween drives both alphas, and the glow goes out with the fish.
        m_fAlpha = m_fHighlight = m_pFadeTween->GetValue();
        if (IsFadeTweenOver(*m_pFadeTween))
            m_pFadeTween = nullptr;
    }
    if (m_pHighlightTween) {
        m_fHighlight = m_pHighlightTween->GetValue();
        if (IsFadeTweenOver(*m_pHighlightTween))
            m_pHighlightTween = nullptr;
    }
}

bool CMiniGameFishing::CFish::HitTest(float x, float y) const
{
    if (!m_bActive)
        return false;
    const float fHalfWidth = (m_rect.right - m_rect.left) * 0.5f;
    const float fHalfHeight = (m_rect.bottom - m_rect.top) * 0.5f;
    // Shifts the area that can be hit by kClickOffset to the right and down; its edges count as
    // inside.
    const float px = x - kClickOffset;
    const float py = y - kClickOffset;
    return px >= m_centre.x - fHalfWidth && px <= m_centre.x + fHalfWidth && py >= m_centre.y - fHalfHeight &&
           py <= m_centre.y + fHalfHeight;
}

void CMiniGameFishing::CFish::FadeOut()
{
    // A highlight tween still running would overwrite in Update the highlight that the fade sets.
    m_pHighlightTween = nullptr;
    if (m_pFadeTween)
        return;
    if (CMiniGameFishing* pGame = m_pGame.Get())
        m_pFadeTween = MakeFishingTween(*pGame, 1.0f, 0.0f, 1.0, 1.0);
}

// The fish stops taking clicks and being counted at once, but it is still moved and drawn while it
// fades.
void CMiniGameFishing::CFish::Catch()
{
    m_bActive = false;
    FadeOut();
}

void CMiniGameFishing::CFish::SetHighlight(bool bOn)
{
    // Starts from the present highlight, so a change halfway through does not jump.
    if (CMiniGameFishing* pGame = m_pGame.Get())
        m_pHighlightTween = MakeFishingTween(*pGame, m_fHighlight, bOn ? 1.0f : 0.0f, 0.5, 1.0);
}

void CMiniGameFishing::CFish::Draw(Engine::Graphics::CDrawContext& context)
{
    if (m_fAlpha <= 0.0f)
        return;
    // The fish need not be visible in the place: they draw even when hidden there.
    if (m_pObject->GetObject().GetTypeId() == PlaceSDK::CPlaceObject::TYPE_MESH)
        m_pObject->DrawAlone(m_offset.x, m_offset.y, true, m_fAlpha);

    auto* pGlow = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pGlowObject->GetObject());
    const Engine::Graphics::CSpriteInstance* pInstance = pGlow != nullptr ? pGlow->GetSpriteInstance() : nullptr;
    const float fFrameWidth = PlaceSDK::GetFrameWidth(*m_pGlowObject, -1);
    const float fFrameHeight = PlaceSDK::GetFrameHeight(*m_pGlowObject);
    if (pInstance != nullptr && fFrameWidth > 0.0f && fFrameHeight > 0.0f) {
        const PlaceSDK::CPlaceTransform& t = pGlow->GetTransform();
        // Brings a frame to the glow object's size in the place: a width of 120 at scale 1 with a
        // frame 60 wide gives 2. The test above keeps a zero frame size out of the division.
        const CVector2 scale{t.size.x * t.scale.x / fFrameWidth, t.size.y * t.scale.y / fFrameHeight};
        Engine::Graphics::DrawSpriteScaledCentered(context, *pInstance, m_centre, scale,
                                                   Engine::CColor::WhiteWithAlpha(m_fHighlight));
    }
    context.Flush();
}

// --- The game ---

CMiniGameFishing::CMiniGameFishing(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameFishing::~CMiniGameFishing()
{
    m_pSharedTexture = nullptr;
    m_pSecondSelection = nullptr;
    m_pFirstSelection = nullptr;
    m_pCatchTween = nullptr;
    m_fish.clear();
}

void CMiniGameFishing::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *GetPlace();
    PlaceSDK::CPlaceLayerInstance* pObjects = place.GetLayer("objects");
    PlaceSDK::CPlaceObjectInstance* pGlow = place.GetLayer("Stroke")->GetObject("stroke");

    for (PlaceSDK::CPlaceObject* pObject : pObjects->GetLayer()->GetObjects()) {
        if (pObject->GetInstance() == nullptr)
            continue;
        // Without "Velocity" a fish stands still, and without "ID" it is of kind 0. Fish are
        // caught two of a kind, so each kind needs an even number of them: of three, one would
        // remain and the game could not end.
        const float fVelocity = pObject->HasProperty("Velocity") ? pObject->GetFloatProperty("Velocity") : 0.0f;
        const int32_t nKind = pObject->HasProperty("ID") ? pObject->GetIntProperty("ID") : 0;
        m_fish.emplace_back(new CFish(*this, *pObject->GetInstance(), fVelocity, nKind, *pGlow));
    }

    // The pond's clip: a place without "bg" or its "clip" is refused here rather than drawn unclipped.
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    m_clipRect = PlaceSDK::ObjectScreenRect(pBg->GetObject("clip")->GetObject().GetTransform());
    m_pBgLayer = pBg->GetLayer();

    m_pSharedTexture = GameApp()->GetSharedObject();
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameFishing::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy() || IsWon())
        return;
    const CVector2 pointer = GetPointerInGame();

    // Counted before the click and the judging, so after the last pair is caught the closing scene
    // starts in the next step, while those fish still fade.
    int32_t nActive = 0;
    for (auto it = m_fish.rbegin(); it != m_fish.rend(); ++it) {
        (*it)->Update(fStep);
        if ((*it)->IsActive())
            ++nActive;
    }

    if (IsButtonPressedInFrame(0))
        HandleClick(pointer);
    JudgePair();

    if (nActive == 0)
        StartCatch();
    if (m_pCatchTween) {
        GetPlace()->SetSubSceneTimeByName(kCatchScene, m_pCatchTween->GetValue());
        if (IsFadeTweenOver(*m_pCatchTween)) {
            // From here on no fish is active and no tween runs, so only the early return at the
            // top keeps StartCatch from playing the scene again.
            m_pCatchTween = nullptr;
            OnComplete();
        }
    }
}

void CMiniGameFishing::HandleClick(const CVector2& pointer)
{
    // The topmost fish (the last drawn) takes the click.
    for (auto it = m_fish.rbegin(); it != m_fish.rend(); ++it) {
        const CRefPtr<CFish>& pFish = *it;
        if (!pFish->HitTest(pointer.x, pointer.y) || pFish->GetAlpha() <= 0.0f)
            continue;
        PlaySoundIfPresent(kClickSound, false);
        // A click on the first fish again, or on any fish while a pair waits to be judged, changes
        // no selection. It still ends the search, so a fish underneath does not get it.
        if (m_pFirstSelection && !m_pSecondSelection && pFish != m_pFirstSelection) {
            m_pSecondSelection = pFish;
            pFish->SetHighlight(true);
        } else if (!m_pFirstSelection) {
            m_pFirstSelection = pFish;
            pFish->SetHighlight(true);
        }
        return;
    }
}

void CMiniGameFishing::JudgePair()
{
    // SetHighlight gives the second fish a tween in the step of the click, and Update drops it
    // after half a second. Until then the pair waits, and the player sees both fish lit before
    // they are judged.
    if (!m_pFirstSelection || !m_pSecondSelection || m_pSecondSelection->GetHighlightTween())
        return;
    CFish& first = *m_pFirstSelection;
    CFish& second = *m_pSecondSelection;
    if (first.GetKind() == second.GetKind()) {
        first.Catch();
        second.Catch();
        PlaySoundIfPresent(kPairSound, false);
    } else {
        first.SetHighlight(false);
        second.SetHighlight(false);
        PlaySoundIfPresent(kNoPairSound, false);
    }
    m_pFirstSelection = nullptr;
    m_pSecondSelection = nullptr;
}

void CMiniGameFishing::StartCatch()
{
    // StepUpdate calls this in each step without active fish, so a running scene must not be
    // started anew.
    if (m_pCatchTween)
        return;
    const double fLength = SubSceneDuration(*GetPlace()->GetScene(), kCatchScene);
    // Runs from 0 to the sub-scene's length in just that time, so its value can serve as the
    // sub-scene's time.
    m_pCatchTween = CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(GetTweenGroup().Get()), 0.0f, static_cast<float>(fLength), 0.0, fLength, 0.0, 0.0));
    PlaySoundIfPresent(kCatchSound, true);
}

void CMiniGameFishing::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_fish.clear();
    m_pFirstSelection = nullptr;
    m_pSecondSelection = nullptr;
}

void CMiniGameFishing::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    BeginGameClip(m_clipRect);
    if (m_pBgLayer != nullptr)
        ScenePlace()->RenderLayer(*m_pBgLayer, 0.0f, 0.0f, 1.0f);
    Engine::Graphics::CDrawContext context(pGraphics);
    for (const CRefPtr<CFish>& pFish : m_fish)
        pFish->Draw(context);
    // What the context still holds must be drawn before the clip ends.
    context.Flush();
    EndGameClip();
}
