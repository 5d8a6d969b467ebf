/*
 * Plays a sequence of lamps and then waits for the player to repeat it by pulling the matching
 * cords. StepUpdate is a state machine over m_nStep: start, playback, the player's turn, then a
 * pause that leads back to start with the same sequence after a mistake or the next one after
 * success. The last sequence leads to a final sub-scene and the win. Each lamp runs its own light,
 * glow and cord tweens in Update, and playback learns from the lamp's m_bPlaying when to go on.
 * Load has to build the lamps before the sequences, whose notes are indices into them.
 */
#include "game/minigames/MiniGameMemory.h"

#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGameOutlines.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>
#include <utility>

using Engine::CRefPtr;
using Engine::CString;

namespace {

const char* const kExplodeSound = "chapter4/location_taverna/minigame_bottles_explode";
constexpr float kHoverGlowTime = 0.1f;
constexpr float kFlashTime = 0.5f;
constexpr float kFlashHoldDelay = 0.25f;
constexpr float kPauseTime = 1.0f;
constexpr float kCordOutlineTolerance = 2.0f;
constexpr uint32_t kMemoryNormalDraw = 4;

[[noreturn]] void ThrowInvalidSequences()
{
    throw Engine::CException("CMiniGameMemory::Load(...) : FAILED : Invalid sequences");
}

// Rounds halves upward for both signs: 2.5 gives 3 and -2.5 gives -2.
int32_t MemoryRound(float f) { return static_cast<int32_t>(std::floor(f + 0.5f)); }

// The object of the layer formatted with the number; none when the layer is absent, an error when the layer lacks
// it.
PlaceSDK::CPlaceObject* MemoryObjectOf(PlaceSDK::CPlaceLayerInstance* pLayer, const char* pFormat, int32_t n)
{
    if (pLayer == nullptr)
        return nullptr;
    return &pLayer->GetObject(CString::Format(pFormat, n).CStr())->GetObject();
}

// The bound sprite of a sprite object, or null.
PlaceSDK::CPlaceSpriteInstance* MemorySpriteOf(const PlaceSDK::CPlaceObject* pObject)
{
    if (pObject == nullptr || pObject->GetTypeId() != PlaceSDK::CPlaceObject::TYPE_SPRITE)
        return nullptr;
    auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(pObject->GetInstance());
    return pSprite != nullptr && pSprite->m_pSpriteInstance != nullptr ? pSprite : nullptr;
}

// The object's sprite at the point, scaled to its placed size, with the colour and the normal draw flags.
void MemoryDrawSprite(Engine::Graphics::CDrawContext& context, const PlaceSDK::CPlaceObject* pObject,
                      Engine::Geometry::CVector2 position, uint32_t nColour)
{
    PlaceSDK::CPlaceSpriteInstance* pSprite = MemorySpriteOf(pObject);
    if (pSprite == nullptr)
        return;
    const float fFrameWidth = PlaceSDK::GetFrameWidth(*pSprite, -1);
    const float fFrameHeight = PlaceSDK::GetFrameHeight(*pSprite);
    // The frame size is the divisor of the scale below, so a sprite without a real size is not
    // drawn.
    if (fFrameWidth <= 0.0f || fFrameHeight <= 0.0f)
        return;
    const PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
    // Factor from the frame to the placed size: a width of 100 with scale 1.5 over a 50 wide frame
    // gives 3.
    const Engine::Geometry::CVector2 scale{t.size.x * t.scale.x / fFrameWidth, t.size.y * t.scale.y / fFrameHeight};
    Engine::Graphics::DrawSpritePivot(context, *pSprite->m_pSpriteInstance, position, 0.0f, scale, {0.0f, 0.0f},
                                      nColour, kMemoryNormalDraw);
}

Engine::Geometry::CVector2 MemoryRoundedPosition(const PlaceSDK::CPlaceObject& object)
{
    const PlaceSDK::CPlaceTransform& t = object.GetTransform();
    return {static_cast<float>(MemoryRound(t.position.x)), static_cast<float>(MemoryRound(t.position.y))};
}

}  // namespace

// --- A sequence ---

CMiniGameMemory::CSequence::CSequence(std::vector<int32_t> notes) : m_notes(std::move(notes)) { Restart(); }

// Back to the first note, both for a new sequence and after a wrong pull. An empty sequence
// expects note 0, because front() must not be called on an empty vector.
void CMiniGameMemory::CSequence::Restart()
{
    m_nPosition = 0;
    m_nExpected = m_notes.empty() ? 0 : m_notes.front();
}

// --- A lamp ---

CMiniGameMemory::CLamp::CLamp(CMiniGameMemory* pGame, int32_t nIndex, PlaceSDK::CPlaceObject* pCord,
                              PlaceSDK::CPlaceObject* pLight, PlaceSDK::CPlaceObject* pLamp,
                              PlaceSDK::CPlaceObject* pStroke, PlaceSDK::CPlaceObject* pGreen,
                              PlaceSDK::CPlaceObject* pRed, float fPlaySpeed)
    : m_pCord(pCord),
      m_pLight(pLight),
      m_pLamp(pLamp),
      m_pStroke(pStroke),
      m_pGreen(pGreen),
      m_pRed(pRed),
      m_pGame(pGame),
      m_nIndex(nIndex),
      m_fPlaySpeed(fPlaySpeed)
{
    // The cord must exist, as its transform is read here; the other objects may be null and are
    // tested or skipped where they are used.
    const PlaceSDK::CPlaceTransform& t = pCord->GetTransform();
    m_nX = MemoryRound(t.position.x);
    m_nY = MemoryRound(t.position.y);
    MiniGameHitOutline(m_outline, *pCord, kCordOutlineTolerance);
}

void CMiniGameMemory::CLamp::Update()
{
    // With no light tween running, the flags choose the next phase: m_bLit starts the rise and
    // m_bDimming the fall. The light tween is made before SetGlow is called, since SetGlow sets
    // m_fDelay to zero once it has used it. With a play speed of 0.5, a played note waits 0.5 s,
    // rises for 0.5 s and falls for 0.5 s.
    if (!m_pLightTween && m_bLit) {
        m_pLightTween = MakeGameTween(*m_pGame, 0.0f, 1.0f, m_fDelay, m_fPlaySpeed, 0.0, 0.0);
        SetGlow(true, m_fPlaySpeed);
    } else if (!m_pLightTween && m_bDimming) {
        m_pLightTween = MakeGameTween(*m_pGame, 1.0f, 0.0f, m_fDelay, m_fPlaySpeed, 0.0, 0.0);
        SetGlow(false, m_fPlaySpeed);
    }

    if (m_pGlowTween) {
        m_fGlow = Engine::EaseInOutQuad(m_pGlowTween->GetValue());
        if (IsFadeTweenOver(*m_pGlowTween)) {
            // Released before the flash is looked at, so that the second half of a flash can put
            // its own tween here.
            m_pGlowTween = nullptr;
            if (m_bGreenFlash || m_bRedFlash) {
                if (m_fGlow >= 1.0f) {
                    // The flash holds a moment at full strength, then fades.
                    m_pGlowTween = MakeGameTween(*m_pGame, 1.0f, 0.0f, 0.0, kFlashTime, 0.0, 0.0);
                    m_fDelay = kFlashHoldDelay;
                } else {
                    // The fade has reached zero, so the flash is over. Until these flags are
                    // cleared SetGlow does nothing, which keeps the hover from disturbing a flash.
                    m_bGreenFlash = false;
                    m_bRedFlash = false;
                }
            }
        }
    }

    if (m_pLightTween) {
        m_fLight = Engine::EaseInOutQuad(m_pLightTween->GetValue());
        if (IsFadeTweenOver(*m_pLightTween)) {
            // End of the fall: the lamp is dark and clearing m_bPlaying tells the playback step to
            // go on to the next note. Any delay left over is dropped, so it cannot slow a later
            // tween.
            if (m_bDimming || !m_bLit) {
                m_fDelay = 0.0f;
                m_bLit = false;
                m_bDimming = false;
                m_bPlaying = false;
            } else {
                // Fully lit: the note sounds and the lamp goes dark again.
                m_pGame->PlayNoteSound(m_nIndex);
                m_bDimming = true;
                m_bLit = false;
            }
            // Emptied in both cases, because the next phase starts only in an Update that finds no
            // light tween.
            m_pLightTween = nullptr;
        }
    }

    if (m_pCordTween) {
        // PullCord makes this tween only when there is a stroke, so m_pStroke is not null here.
        m_pGame->GetPlace()->SetSubSceneTimeByName(m_pStroke->GetName().CStr(), m_pCordTween->GetValue());
        if (IsFadeTweenOver(*m_pCordTween))
            m_pCordTween = nullptr;
    }
}

// Fades the highlight in or out, but only from a resting state: a request during a flash or a
// running fade is ignored, as is one for the state already reached. The caller can therefore
// repeat it on every update without restarting the fade, and a request that was ignored takes
// effect when it is repeated later.
void CMiniGameMemory::CLamp::SetGlow(bool bOn, float fDuration)
{
    if (m_bGreenFlash || m_bRedFlash || m_pGlowTween)
        return;
    // The pending delay goes with the tween it starts: a lamp about to be played keeps its delay through the calls
    // that leave its glow as it is.
    if (bOn && m_fGlow <= 0.0f)
        m_pGlowTween = MakeGameTween(*m_pGame, 0.0f, 1.0f, m_fDelay, fDuration, 0.0, 0.0);
    else if (!bOn && m_fGlow >= 1.0f)
        m_pGlowTween = MakeGameTween(*m_pGame, 1.0f, 0.0f, m_fDelay, fDuration, 0.0, 0.0);
    else
        return;
    m_fDelay = 0.0f;
}

// Replaces a glow that is already running and starts from zero, whatever the hover had reached.
// The flag makes Draw show the green object instead of the stroke and makes Update fade the glow
// out again after the rise.
void CMiniGameMemory::CLamp::FlashGreen()
{
    m_bGreenFlash = true;
    m_pGlowTween = MakeGameTween(*m_pGame, 0.0f, 1.0f, 0.0, kFlashTime, 0.0, 0.0);
}

// Works like FlashGreen, with the red object drawn in place of the stroke.
void CMiniGameMemory::CLamp::FlashRed()
{
    m_bRedFlash = true;
    m_pGlowTween = MakeGameTween(*m_pGame, 0.0f, 1.0f, 0.0, kFlashTime, 0.0, 0.0);
}

// Starts the cord's sub-scene from the beginning. A pull that is still running is left alone, and
// without a stroke there is nothing to play.
void CMiniGameMemory::CLamp::PullCord()
{
    if (m_pStroke == nullptr || m_pCordTween)
        return;
    const auto fLength = static_cast<float>(SubSceneDuration(*m_pGame->GetPlace()->GetScene(), m_pStroke->GetName()));
    // The length is both the end value and the duration, so the sub-scene runs at its own speed:
    // one of 2 s goes from 0 to 2 in 2 s.
    m_pCordTween = MakeGameTween(*m_pGame, 0.0f, fLength, 0.0, fLength, 0.0, 0.0);
}

void CMiniGameMemory::CLamp::Draw(Engine::Graphics::CDrawContext& context)
{
    MemoryDrawSprite(context, m_pCord, {static_cast<float>(m_nX), static_cast<float>(m_nY)}, 0xFFFFFFFFu);
    if (m_pLamp != nullptr)
        MemoryDrawSprite(context, m_pLamp, MemoryRoundedPosition(*m_pLamp), 0xFFFFFFFFu);
    // The cord and the dark lamp are flushed first, so that the light and the highlight come out
    // on top of them.
    context.Flush();
    if (m_pLight != nullptr)
        // Over the dark lamp; a light without a lamp stays where it was placed.
        MemoryDrawSprite(context, m_pLight, MemoryRoundedPosition(m_pLamp != nullptr ? *m_pLamp : *m_pLight),
                         Engine::CColor::WhiteWithAlpha(m_fLight));
    // One highlight at a time: green flash, red flash or the plain stroke, each at the strength
    // m_fGlow. During a green flash without a green object no highlight is drawn.
    if (!m_bGreenFlash) {
        PlaceSDK::CPlaceObject* pHighlight = m_bRedFlash ? m_pRed : m_pStroke;
        if (MemorySpriteOf(pHighlight) != nullptr)
            pHighlight->GetInstance()->Draw(context, 0.0f, 0.0f, false, m_fGlow);
    } else if (m_pGreen != nullptr) {
        MemoryDrawSprite(context, m_pGreen, MemoryRoundedPosition(*m_pGreen), Engine::CColor::WhiteWithAlpha(m_fGlow));
    }
    context.Flush();
}

// --- The game ---

CMiniGameMemory::CMiniGameMemory(Engine::CGameApplication* pApp) : CMiniGame(pApp), m_finalScene("boomzzz") {}

CMiniGameMemory::~CMiniGameMemory()
{
    m_sequences.clear();
    m_pFinalTween = nullptr;
    m_finalScene = CString();
    m_playback.clear();
    m_lamps.clear();
}

void CMiniGameMemory::Load()
{
    CMiniGame::Load();
    // The cords are needed and used without a null test, while the other layers may be absent:
    // MemoryObjectOf then gives the lamp null for that object.
    PlaceSDK::CPlaceLayerInstance* pCords = ScenePlace()->GetLayer("Objects");
    PlaceSDK::CPlaceLayerInstance* pLights = ScenePlace()->FindLayer("Lamp_light");
    PlaceSDK::CPlaceLayerInstance* pLamps = ScenePlace()->FindLayer("Lamp");
    PlaceSDK::CPlaceLayerInstance* pStrokes = ScenePlace()->FindLayer("stroke");
    PlaceSDK::CPlaceLayerInstance* pReds = ScenePlace()->FindLayer("stroke_red");
    PlaceSDK::CPlaceLayerInstance* pGreens = ScenePlace()->FindLayer("stroke_green");
    const float fPlaySpeed = GetFloatSetting("sequence_play_speed");

    const std::vector<PlaceSDK::CPlaceObject*>& cords = pCords->GetLayer()->GetObjects();
    if (cords.empty())
        throw Engine::CException("CMiniGameMemory::Load(...) : FAILED : Layer 'Objects' is empty");
    // Names count from 1 and lamp indices from 0. The third object of "Objects" becomes lamp 2 and
    // is joined with "lamp3", "cord3" and "cord3_stroke_green", so the order in that layer has to
    // match the numbers in the names.
    for (int32_t n = 1; n <= static_cast<int32_t>(cords.size()); ++n)
        m_lamps.push_back(CRefPtr<CLamp>(new CLamp(
            this, n - 1, cords[static_cast<size_t>(n - 1)], MemoryObjectOf(pLights, "lamp%d", n),
            MemoryObjectOf(pLamps, "lamp%d", n), MemoryObjectOf(pStrokes, "cord%d", n),
            MemoryObjectOf(pGreens, "cord%d_stroke_green", n), MemoryObjectOf(pReds, "cord%d_stroke_red", n),
            fPlaySpeed)));

    BuildSequences(static_cast<int32_t>(m_lamps.size()));

    const Engine::Geometry::CIntRect clip =
        PlaceSDK::PlaceObjectScreenRect(ScenePlace()->GetLayer("bg")->GetObject("clip")->GetObject());
    // Kept as edges; Render turns them into a width and a height.
    m_anClip[0] = clip.left;
    m_anClip[1] = clip.top;
    m_anClip[2] = clip.right;
    m_anClip[3] = clip.bottom;

    // The sub-scenes the game will play: a missing one is a content error now, not in the middle of the game.
    const Engine::Scene::CScene& scene = *ScenePlace()->GetScene();
    SubSceneDuration(scene, m_finalScene);
    for (const CRefPtr<CLamp>& pLamp : m_lamps)
        if (pLamp->m_pStroke != nullptr)
            SubSceneDuration(scene, pLamp->m_pStroke->GetName());

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
    SetKeepMusic(true);
}

// Fills m_sequences in one of three ways: type 0 repeats one random melody and adds a note each
// time, type 1 draws every sequence anew, and type 2 reads the notes from the settings. It throws
// on values that would give an empty sequence or a note without a lamp, because StartPlayback
// relies on both.
void CMiniGameMemory::BuildSequences(int32_t nLamps)
{
    const int32_t nIterations = GetIntSetting("iterations");
    const int32_t nFirstCount = GetIntSetting("first_items_to_find_count");
    const int32_t nType = GetIntSetting("sequence_type");
    const auto randomNote = [nLamps]() -> int32_t {
        // Load has thrown already when there are no lamps, so the divisor is not zero.
        return nLamps == 1 ? 0 : static_cast<int32_t>(MiniGameRandom().Next() % static_cast<uint32_t>(nLamps));
    };
    // Type 2 gives each sequence its own length, so the first count matters only for the other
    // types.
    if (nIterations <= 0 || (nType != 2 && nFirstCount <= 0))
        ThrowInvalidSequences();
    switch (nType) {
    case 0: {
        std::vector<int32_t> all;
        // More than the longest sequence needs: 4 iterations from 3 notes give 4 * 4 = 16 notes,
        // while the last sequence takes 3 + 3 = 6. The product is formed in 64 bits so that large
        // settings do not overflow it.
        const int64_t nTotal = static_cast<int64_t>(nIterations) * (static_cast<int64_t>(nFirstCount) + 1);
        for (int64_t i = 0; i < nTotal; ++i)
            all.push_back(randomNote());
        for (int32_t s = 0; s < nIterations; ++s)
            m_sequences.push_back(CRefPtr<CSequence>(
                new CSequence(std::vector<int32_t>(all.begin(), all.begin() + nFirstCount + s))));
        break;
    }
    case 1:
        for (int32_t s = 0; s < nIterations; ++s) {
            std::vector<int32_t> notes;
            for (int32_t i = 0; i < nFirstCount + s; ++i)
                notes.push_back(randomNote());
            m_sequences.push_back(CRefPtr<CSequence>(new CSequence(std::move(notes))));
        }
        break;
    case 2:
        for (int32_t s = 0; s < nIterations; ++s) {
            const int32_t nNotes = GetIntSetting(CString::Format("sequence%i_note_num", s).CStr());
            if (nNotes <= 0)
                ThrowInvalidSequences();
            std::vector<int32_t> notes;
            for (int32_t j = 0; j < nNotes; ++j) {
                const int32_t nNote = GetIntSetting(CString::Format("sequence%i_note%i", s, j).CStr());
                // A note is used as an index into m_lamps without another check, so it has to be
                // in range here.
                if (nNote < 0 || nNote >= nLamps)
                    ThrowInvalidSequences();
                notes.push_back(nNote);
            }
            m_sequences.push_back(CRefPtr<CSequence>(new CSequence(std::move(notes))));
        }
        break;
    default:
        ThrowInvalidSequences();
    }
}

void CMiniGameMemory::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // While the game is busy or fading, the lamps stand still too, since their updates below are
    // skipped.
    if (IsBusy() || IsFadingIn() || IsFadingOut())
        return;
    if (!IsWon() && !IsAbandoned()) {
        switch (m_nStep) {
        case STEP_PLAYER:
            if (GameApp()->IsLastStep())
                HandlePlayerInput();
            break;
        case STEP_START:
            StartPlayback();
            for (const CRefPtr<CLamp>& pLamp : m_lamps)
                pLamp->SetGlow(false, kHoverGlowTime);
            break;
        case STEP_PLAYBACK: {
            CLamp& lamp = *m_playback[static_cast<size_t>(m_nPlaybackIndex)];
            lamp.Update();
            // The lamp stays marked until its light has faded out, so two notes do not overlap and
            // the same lamp can come twice in a row.
            if (lamp.m_bPlaying)
                break;
            ++m_nPlaybackIndex;
            if (m_nPlaybackIndex < static_cast<int32_t>(m_playback.size())) {
                CLamp& next = *m_playback[static_cast<size_t>(m_nPlaybackIndex)];
                next.m_bLit = true;
                // The delay leaves a gap as long as one fade between the previous note and this
                // one.
                next.m_fDelay = next.m_fPlaySpeed;
                next.m_bPlaying = true;
            } else {
                m_playback.clear();
                m_nPlaybackIndex = 0;
                m_nStep = STEP_PLAYER;
            }
            break;
        }
        case STEP_PAUSE:
            m_fTimer -= static_cast<float>(fStep);
            if (m_fTimer < 0.0f) {
                m_fTimer = 0.0f;
                m_nStep = STEP_START;
            }
            break;
        case STEP_FINAL:
            // Called on each step until the final sub-scene has ended; the change to STEP_DONE
            // then stops the calls.
            AdvanceScene(m_finalScene, STEP_DONE, true);
            break;
        default:
            break;
        }
    }
    // Runs in every step of the game, so flashes and cord pulls begun on the player's turn can
    // finish during the pause or the final scene.
    for (const CRefPtr<CLamp>& pLamp : m_lamps)
        pLamp->Update();
}

// Lines up the lamps of the current sequence and starts the first one; StepUpdate passes the light
// on from there. The same lamp may stand in the list several times.
void CMiniGameMemory::StartPlayback()
{
    m_playback.clear();
    m_nPlaybackIndex = 0;
    for (int32_t nNote : m_sequences[static_cast<size_t>(m_nCurrentSequence)]->m_notes)
        m_playback.push_back(m_lamps[static_cast<size_t>(nNote)]);
    // BuildSequences accepts no empty sequence, so there is a first lamp.
    CLamp& first = *m_playback.front();
    first.m_bLit = true;
    first.m_fDelay = first.m_fPlaySpeed;
    first.m_bPlaying = true;
    m_nStep = STEP_PLAYBACK;
}

void CMiniGameMemory::HandlePlayerInput()
{
    const Engine::Geometry::CVector2 pointer = GetPointerInGame();
    const auto x = static_cast<float>(MemoryRound(pointer.x));
    const auto y = static_cast<float>(MemoryRound(pointer.y));
    const bool bPressed = IsMouseButtonPressed(0);
    for (const CRefPtr<CLamp>& pLamp : m_lamps) {
        CLamp& lamp = *pLamp;
        // A cord that is still moving counts as not touched, so it cannot be pulled again before
        // its animation ends.
        if (lamp.m_pCord == nullptr || lamp.m_outline.GetPointCount() == 0 || lamp.m_pCordTween ||
            !lamp.m_outline.ContainsPoint(x, y)) {
            lamp.SetGlow(false, kHoverGlowTime);
            continue;
        }
        lamp.SetGlow(true, kHoverGlowTime);
        // One pull a click: cords that overlap under the pointer answer only while it is still the player's turn.
        if (!bPressed || m_nStep != STEP_PLAYER)
            continue;
        PlayNoteSound(lamp.m_nIndex);
        // A right note may also end the sequence, in which case CheckNote has already changed
        // m_nStep. A wrong one is handled here: the same sequence is expected from its first note
        // again and is played back after the pause.
        if (CheckNote(lamp.m_nIndex)) {
            lamp.FlashGreen();
        } else {
            lamp.FlashRed();
            m_sequences[static_cast<size_t>(m_nCurrentSequence)]->Restart();
            m_fTimer = kPauseTime;
            m_nStep = STEP_PAUSE;
        }
        lamp.PullCord();
    }
}

// Compares the note with the expected one and moves on when it fits; a wrong note changes nothing
// here. For the notes 2, 0, 1 the expected note goes from 2 to 0 to 1, and the third right pull
// finishes the sequence.
bool CMiniGameMemory::CheckNote(int32_t nIndex)
{
    if (m_nCurrentSequence >= static_cast<int32_t>(m_sequences.size()))
        return false;
    CSequence& sequence = *m_sequences[static_cast<size_t>(m_nCurrentSequence)];
    if (nIndex != sequence.m_nExpected)
        return false;
    if (sequence.m_nPosition + 1 < static_cast<int32_t>(sequence.m_notes.size())) {
        ++sequence.m_nPosition;
        sequence.m_nExpected = sequence.m_notes[static_cast<size_t>(sequence.m_nPosition)];
        return true;
    }
    // The sequence is done. Another one starts after a pause, and after the last one the final
    // sub-scene runs first and brings the win at its end, or the game completes at once when no
    // such scene is named.
    ++m_nCurrentSequence;
    if (m_nCurrentSequence < static_cast<int32_t>(m_sequences.size())) {
        m_fTimer = kPauseTime;
        m_nStep = STEP_PAUSE;
    } else if (!m_finalScene.IsEmpty()) {
        m_nStep = STEP_FINAL;
        PlaySceneByName(m_finalScene);
        PlaySoundIfPresent(kExplodeSound, false);
    } else {
        OnComplete();
    }
    return true;
}

void CMiniGameMemory::PlayNoteSound(int32_t nIndex)
{
    // The sound names count from 1, so lamp 0 plays the one ending in 1.
    PlaySoundIfPresent(CString::Format("chapter4/location_taverna/minigame_bottles_sound_%d", nIndex + 1), false);
}

void CMiniGameMemory::PlaySceneByName(const CString& name)
{
    const auto fLength = static_cast<float>(SubSceneDuration(*ScenePlace()->GetScene(), name));
    m_pFinalTween = MakeGameTween(*this, 0.0f, fLength, 0.0, fLength, 0.0, 0.0);
}

// Moves the sub-scene along with the tween and returns until the tween is over. The time is set
// before the end is tested, so the last frame is shown too. With no tween it goes straight on to
// the next step.
void CMiniGameMemory::AdvanceScene(const CString& name, int32_t nNextStep, bool bComplete)
{
    if (m_pFinalTween) {
        ScenePlace()->SetSubSceneTimeByName(name.CStr(), m_pFinalTween->GetValue());
        if (!IsFadeTweenOver(*m_pFinalTween))
            return;
        m_pFinalTween = nullptr;
    }
    if (bComplete)
        OnComplete();
    m_nStep = nNextStep;
}

void CMiniGameMemory::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace())
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    // The edges become an origin and a size: left 10 and right 810 give a width of 800. The
    // background, the lamps and the "sprites" layer on top of them are all drawn through this one
    // clipped context.
    context.m_bClip = true;
    context.m_fClipX = static_cast<float>(m_anClip[0]);
    context.m_fClipY = static_cast<float>(m_anClip[1]);
    context.m_fClipWidth = static_cast<float>(m_anClip[2] - m_anClip[0]);
    context.m_fClipHeight = static_cast<float>(m_anClip[3] - m_anClip[1]);
    if (PlaceSDK::CPlaceLayerInstance* pBackground = ScenePlace()->FindLayer("bg"))
        ScenePlace()->RenderLayerTo(context, *pBackground->GetLayer(), 0.0f, 0.0f, 1.0f);
    for (const CRefPtr<CLamp>& pLamp : m_lamps)
        pLamp->Draw(context);
    if (PlaceSDK::CPlaceLayerInstance* pSprites = ScenePlace()->FindLayer("sprites"))
        ScenePlace()->RenderLayerTo(context, *pSprites->GetLayer(), 0.0f, 0.0f, 1.0f);
    context.Flush();
}

void CMiniGameMemory::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    // The playback list refers to the same lamps, so the two are emptied together.
    m_playback.clear();
    m_lamps.clear();
    // Takes back what Load switched on, so the setting does not outlast the game.
    SetKeepMusic(false);
}
