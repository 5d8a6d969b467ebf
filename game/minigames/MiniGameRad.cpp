/*
 * Each step first moves the symbols and stones along their tweens, then judges two held picks,
 * then takes a new press, and last advances the closing lattice. Presses and judgements do not set
 * an opacity themselves: they raise show and hide requests, which CStone::Update turns into tweens
 * in the following steps. m_symbols[i] and m_stones[i] belong to the same place on the board, so
 * the two lists must stay equal in length and order. A pick is held both as a pair id, with -1 for
 * none, and as a reference to the symbol; both are set and cleared together.
 */
#include "game/minigames/MiniGameRad.h"

#include "engine/app/Input.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/Point.h"
#include "engine/core/Random.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGameOutlines.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <utility>

using Engine::CRefPtr;
using Engine::CString;

namespace {

// Each element i from 1 upwards changes places with one at a random index from 0 to i.
void RadShuffle(std::vector<int32_t>& values)
{
    // Starting at 1 lets empty and one-element lists pass without a draw. An element may also stay
    // where it is: at i = 3 a draw of 7 gives 7 % 4 = 3, its own index.
    for (size_t i = 1; i < values.size(); ++i)
        std::swap(values[i], values[static_cast<size_t>(Engine::CRuntimeRandom::Next()) % (i + 1)]);
}

// The layer must hold an object for every stone.
void RadRequireObjects(const PlaceSDK::CPlaceLayer& layer, int32_t nNeeded)
{
    // Spare objects are accepted; only a shortage throws, and Load checks this before it makes the
    // first stone.
    if (layer.GetObjectCount() < nNeeded)
        throw Engine::CException("CMiniGameRad::Load(...) : FAILED : Layer '%s' holds %d objects, %d needed",
                                 layer.GetName().CStr(), layer.GetObjectCount(), nNeeded);
}

}  // namespace

// --- Stones and symbols ---

CMiniGameRad::CStone::CStone(CMiniGameRad& game, PlaceSDK::CPlaceObjectInstance* pObject,
                             PlaceSDK::CPlaceObjectInstance* pOutlineObject, int32_t nKind)
    : m_pObject(pObject), m_pOutlineObject(pOutlineObject), m_pGame(&game), m_nKind(nKind)
{
    if (pObject != nullptr)
        MiniGameHitOutline(m_outline, pObject->GetObject(), 2.0f);
}

// Both fades share m_pShowTween, so a request raised while a tween runs waits until that tween is
// dropped. A hide request that comes just as a symbol reaches 1.0 starts its fade only after the
// show tween has run out and cleared the show request.
void CMiniGameRad::CStone::Update()
{
    if (m_bShowRequest && !m_pShowTween)
        m_pShowTween = MakeGameTween(*m_pGame, m_fShown, 1.0f, m_fShowDelay, m_fShowDuration, 0.0, 1.0);
    // A tween just made above blocks this one, so show goes first when both are requested. The
    // fade-out has its own fixed delay and ignores m_fShowDelay.
    if (m_bHideRequest && !m_pShowTween)
        m_pShowTween = MakeGameTween(*m_pGame, m_fShown, 0.0f, 0.15, m_fShowDuration, 1.0, 0.0);
    if (m_bHighlightIn && !m_pHighlightTween)
        m_pHighlightTween = MakeGameTween(*m_pGame, m_fHighlight, 1.0f, 0.0, 0.15, 0.0, 1.0);
    if (m_bHighlightOut && !m_pHighlightTween)
        m_pHighlightTween = MakeGameTween(*m_pGame, m_fHighlight, 0.0f, 0.0, 0.1, 1.0, 0.0);

    if (m_pHighlightTween) {
        m_fHighlight = m_pHighlightTween->GetValue();
        if (IsFadeTweenOver(*m_pHighlightTween)) {
            m_pHighlightTween = nullptr;
            // Both flags fall here, even one raised for the other direction while the tween ran.
            // StepUpdate raises it again if it is still needed: when the pointer leaves during the
            // fade-in, the outline first reaches full light and then goes out.
            m_bHighlightIn = false;
            m_bHighlightOut = false;
        }
    }
    if (m_pShowTween) {
        // The value is taken before the run-out test, so the last value stays in m_fShown once the
        // tween is gone.
        m_fShown = m_pShowTween->GetValue();
        if (IsFadeTweenOver(*m_pShowTween)) {
            m_pShowTween = nullptr;
            // A request that was not met stays and starts a new tween in the next step.
            if (m_fShown >= 1.0f)
                m_bShowRequest = false;
            if (m_fShown <= 0.0f)
                m_bHideRequest = false;
        }
    }
}

void CMiniGameRad::CStone::Draw() const
{
    if (m_pObject == nullptr || m_outline.GetPointCount() == 0)
        return;
    Engine::Graphics::CDrawContext context(ScreenGraphics(m_pGame->GetApplication()));
    // The two entries of one symbol share a single place object, so a symbol is drawn at
    // m_position and not where that object lies. A stone has an object of its own and is drawn in
    // place.
    if (m_nKind == KIND_SYMBOL) {
        auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&m_pObject->GetObject());
        if (pSprite != nullptr && pSprite->GetSpriteInstance() != nullptr)
            Engine::Graphics::DrawSpriteCentered(context, *pSprite->GetSpriteInstance(), m_position,
                                                 Engine::CColor::WhiteWithAlpha(m_fShown),
                                                 Engine::Graphics::DRAW_FILTER);
    } else {
        m_pObject->Draw(context, 0.0f, 0.0f, true, m_fShown);
    }
    context.Flush();
    // Load gives symbols no outline object, so this concerns stones only. The outline's opacity is
    // m_fHighlight and does not depend on m_fShown.
    if (m_pOutlineObject != nullptr && m_pOutlineObject->GetObject().GetTypeId() == PlaceSDK::CPlaceObject::TYPE_SPRITE) {
        m_pOutlineObject->Draw(context, 0.0f, 0.0f, true, m_fHighlight);
        context.Flush();
    }
    context.Flush();
}

// --- The game ---

CMiniGameRad::CMiniGameRad(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameRad::~CMiniGameRad()
{
    // The stones keep a plain pointer back to the game, so the game lets go of its references
    // while it still exists.
    m_pFirstPick = nullptr;
    m_pSecondPick = nullptr;
    m_pLatticeTween = nullptr;
    m_stones.clear();
    m_symbols.clear();
}

// Takes the shuffled positions two at a time and gives each couple the next shuffled symbol.
// Positions {4, 0, 5, 2, 1, 3} with symbols {2, 0, 1} put 2 at 4 and 0, 0 at 5 and 2, 1 at 1 and
// 3, which gives {2, 1, 0, 1, 2, 0}.
std::vector<int32_t> CMiniGameRad::Arrange(int32_t nPositions, int32_t nSymbols)
{
    // A negative count is treated as 0 and yields an empty list.
    std::vector<int32_t> positions(static_cast<size_t>(std::max(nPositions, 0)));
    std::vector<int32_t> symbols(static_cast<size_t>(std::max(nSymbols, 0)));
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<int32_t>(i);
    for (size_t i = 0; i < symbols.size(); ++i)
        symbols[i] = static_cast<int32_t>(i);
    // Both shuffles draw from the same generator, so swapping these two calls changes the
    // arrangement a given seed produces.
    RadShuffle(positions);
    RadShuffle(symbols);
    std::vector<int32_t> arrangement(positions.size(), -1);
    // A symbol is placed only if two positions are left for it: with 5 positions and 3 symbols the
    // third is dropped and one position keeps -1.
    for (size_t k = 0; k < symbols.size() && 2 * k + 1 < positions.size(); ++k) {
        arrangement[static_cast<size_t>(positions[2 * k])] = symbols[k];
        arrangement[static_cast<size_t>(positions[2 * k + 1])] = symbols[k];
    }
    return arrangement;
}

void CMiniGameRad::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *ScenePlace();
    PlaceSDK::CPlaceLayer& parts = *place.GetLayer("parts")->GetLayer();
    PlaceSDK::CPlaceLayer& stones = *place.GetLayer("Stones")->GetLayer();
    PlaceSDK::CPlaceLayer& strokes = *place.GetLayer("Stroke")->GetLayer();
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    m_pBgLayer = pBg->GetLayer();
    m_clipRect = PlaceSDK::PlaceObjectScreenRect(pBg->GetObject("clip")->GetObject());
    m_pLattice = &pBg->GetObject("lattice")->GetObject();
    m_pHoverLayer = place.GetLayer("Hover")->GetLayer();

    // The symbol count sets the size of the game: 6 objects in "parts" call for 12 stones and 12
    // outlines.
    const int32_t n = parts.GetObjectCount();
    // Every stone needs its object and its outline; a short layer would leave symbols without stones.
    RadRequireObjects(stones, 2 * n);
    RadRequireObjects(strokes, 2 * n);

    // With 2 n positions for n symbols no entry stays -1, so each one can be used as an index into
    // "parts".
    const std::vector<int32_t> arrangement = Arrange(2 * n, n);
    for (int32_t j = 0; j < 2 * n; ++j) {
        const int32_t nSymbol = arrangement[static_cast<size_t>(j)];
        CRefPtr<CStone> pSymbol(new CStone(*this, parts.GetObject(nSymbol)->GetInstance(), nullptr, KIND_SYMBOL));
        pSymbol->m_fShowDuration = 0.5f;

        PlaceSDK::CPlaceObject& stoneObject = *stones.GetObject(j);
        CRefPtr<CStone> pStone(
            new CStone(*this, stoneObject.GetInstance(), strokes.GetObject(j)->GetInstance(), KIND_STONE));
        pStone->m_fShowDuration = 0.5f;
        pStone->m_fShowDelay = 0.5f;
        pStone->m_position = PlaceSDK::ObjectCenter(stoneObject);
        // Stones begin fully visible, while symbols keep the default 0 and begin hidden.
        pStone->m_fShown = 1.0f;

        const Engine::Geometry::CPoint anchor = CMiniGameMirror::GetAnchorPoint(stoneObject, 0);
        pSymbol->m_position = {static_cast<float>(anchor.x), static_cast<float>(anchor.y)};
        // Only the symbol gets a pair id. Ids start at 0, which leaves -1 free to mean an empty
        // pick.
        pSymbol->m_nPairId = nSymbol;

        m_symbols.push_back(pSymbol);
        m_stones.push_back(pStone);
    }

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameRad::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy())
        return;
    if (GameApp()->GetInput() != nullptr) {
        const Engine::Geometry::CPoint p = Engine::Geometry::RoundPoint(GetPointerInGame());
        m_pointer = {static_cast<float>(p.x), static_cast<float>(p.y)};
    }

    for (size_t i = 0; i < m_stones.size(); ++i) {
        CStone& symbol = *m_symbols[i];
        CStone& stone = *m_stones[i];
        symbol.Update();
        // A stone whose pair was found is no longer open and counts as not hovered, so its outline
        // goes out even with the pointer still on it.
        const bool bOver = stone.m_pObject != nullptr && stone.m_outline.GetPointCount() > 0 &&
                           stone.m_outline.ContainsPoint(m_pointer.x, m_pointer.y) && symbol.m_bOpen;
        if (bOver) {
            if (!stone.m_bHighlightIn && stone.m_fHighlight < 1.0f) {
                stone.m_bHighlightIn = true;
                stone.m_bHighlightOut = false;
            }
        } else if (!stone.m_bHighlightOut && stone.m_fHighlight > 0.0f) {
            stone.m_bHighlightOut = true;
            stone.m_bHighlightIn = false;
        }
        stone.Update();
    }

    // After the win the fades above keep running, but presses, judgements and the lattice stop.
    if (IsWon())
        return;
    // Judging comes before the press, so a second pick is judged in the next step at the earliest,
    // and a press in the step that frees the picks can already begin a new try.
    if (m_nFirstPairId != -1 && m_nSecondPairId != -1)
        CheckPicks();
    OnPress();

    if (m_pLatticeTween) {
        ScenePlace()->SetSubSceneTimeByName("lattice", m_pLatticeTween->GetValue());
        if (IsFadeTweenOver(*m_pLatticeTween)) {
            // The tween is not made again after this: CheckPicks runs only with two picks held,
            // and the symbols of found pairs can no longer be picked.
            m_pLatticeTween = nullptr;
            OnComplete();
        }
    }
}

void CMiniGameRad::OnPress()
{
    if (!IsButtonPressedInFrame(0))
        return;
    auto* pCommon = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(GetMusicChannel().Get());
    const bool bClickSound = pCommon != nullptr && pCommon->HasSample("fairies_click_stone");
    // Overlapping stones can be picked by one press.
    for (size_t i = 0; i < m_stones.size(); ++i) {
        const CRefPtr<CStone>& pSymbol = m_symbols[i];
        const CStone& stone = *m_stones[i];
        // The first pick is refused because a second press on it would match its own pair id and
        // count as a pair. The opacity test refuses symbols that are still fading back from a
        // failed try.
        if (stone.m_pObject == nullptr || stone.m_outline.GetPointCount() == 0 ||
            !stone.m_outline.ContainsPoint(m_pointer.x, m_pointer.y) || pSymbol == m_pFirstPick ||
            !pSymbol->m_bOpen || pSymbol->m_fShown > 0.0f)
            continue;
        // The click is played before the picks are looked at, so it also sounds when two are
        // already held and the press changes nothing.
        if (bClickSound)
            PlaySoundFX("fairies_click_stone");
        if (m_nFirstPairId == -1) {
            m_nFirstPairId = pSymbol->m_nPairId;
            m_pFirstPick = pSymbol;
        } else if (m_nSecondPairId == -1) {
            m_nSecondPairId = pSymbol->m_nPairId;
            m_pSecondPick = pSymbol;
        } else {
            continue;
        }
        pSymbol->m_bShowRequest = true;
        PlaySoundIfPresent("chapter3/location_ruins/minigame_stones_pressed", false);
    }
}

// Equal ids are settled at once, without waiting for the second symbol to appear. Different ids
// keep both picks, and so block further ones, until both symbols are fully shown.
void CMiniGameRad::CheckPicks()
{
    if (m_nFirstPairId == m_nSecondPairId) {
        // A pick does not know its index, so both places are found by scanning for the id. The
        // symbols get no hide request: they stay visible while the stones fade.
        for (size_t i = 0; i < m_symbols.size(); ++i)
            if (m_symbols[i]->m_nPairId == m_nFirstPairId) {
                m_symbols[i]->m_bOpen = false;
                m_stones[i]->m_bHideRequest = true;
            }
        m_nFirstPairId = -1;
        m_nSecondPairId = -1;
        m_pFirstPick = nullptr;
        m_pSecondPick = nullptr;
        ++m_nPairsFound;
        PlaySoundIfPresent("chapter3/location_ruins/minigame_stones_pair", false);
    } else if (m_pFirstPick && m_pSecondPick && m_pFirstPick->m_fShown >= 1.0f && m_pSecondPick->m_fShown >= 1.0f) {
        // These symbols stay open, but OnPress refuses them until they have faded to 0.
        m_pFirstPick->m_bHideRequest = true;
        m_pSecondPick->m_bHideRequest = true;
        m_nFirstPairId = -1;
        m_nSecondPairId = -1;
        m_pFirstPick = nullptr;
        m_pSecondPick = nullptr;
    }

    // Each symbol is listed twice, so 12 entries mean 6 pairs.
    if (m_nPairsFound >= m_symbols.size() / 2 && !m_pLatticeTween) {
        PlaySoundFX("chapter3/location_ruins/minigame_stones_end_move");
        const auto fLength = static_cast<float>(SubSceneDuration(*ScenePlace()->GetScene(), "lattice"));
        // The length serves as both end value and duration: a sub-scene of length 4 is run from
        // time 0 to 4 in 4 seconds.
        m_pLatticeTween = MakeGameTween(*this, 0.0f, fLength, 0.0, fLength, 1.0, 1.0);
    }
}

void CMiniGameRad::Render()
{
    if (!ScenePlace() || m_pBgLayer == nullptr)
        return;
    for (int32_t i = 0; i < m_pBgLayer->GetObjectCount(); ++i) {
        PlaceSDK::CPlaceObject* pObject = m_pBgLayer->GetObject(i);
        // The lattice is recognised by its address, so m_pLattice must point to the very object
        // this layer lists.
        if (pObject != m_pLattice && pObject->GetInstance() != nullptr)
            DrawObjectClipped(*pObject->GetInstance());
    }
    // Each symbol is drawn after its stone, so it appears on top of it and remains when the stone
    // has faded.
    for (size_t i = 0; i < m_stones.size(); ++i) {
        m_stones[i]->Draw();
        m_symbols[i]->Draw();
    }
    if (m_pHoverLayer != nullptr)
        RenderLayerClipped(*m_pHoverLayer, m_clipRect.left, m_clipRect.top, m_clipRect.right, m_clipRect.bottom);
}
