/*
 * Runs a puzzle in which a tune is played on clickable keys. Load collects the keys and reads the
 * tune as a list of key indices counted from 0. In an update that is not busy, StepUpdate first
 * advances the running press animations, then turns a click into PlayKey, which plays the sound,
 * starts the animation and records the index, and last compares the record with the tune.
 */
#include "game/minigames/MiniGamePiano.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/minigames/MiniGameOutlines.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

using Engine::CRefPtr;
using Engine::CString;

namespace {

constexpr float kKeyOutlineTolerance = 2.0f;
constexpr float kKeyClickTolerance = 5.0f;

}  // namespace

// --- A key ---

CMiniGamePiano::CKey::CKey(CMiniGamePiano* pGame, PlaceSDK::CPlaceObject* pObject) : m_pGame(pGame), m_pObject(pObject)
{
    if (pObject->GetMask() != nullptr)
        m_region = *pObject->GetMask();
    MiniGameHitOutline(m_outline, *pObject, kKeyOutlineTolerance);
}

CMiniGamePiano::CKey::~CKey()
{
    m_pPressTween = nullptr;
    m_pGame = nullptr;
}

bool CMiniGamePiano::CKey::Contains(float x, float y)
{
    if (m_pObject->GetMask() != nullptr) {
        m_region = *m_pObject->GetMask();
        MiniGameHitOutline(m_outline, *m_pObject, kKeyClickTolerance);
        return m_outline.ContainsPoint(x, y);
    }
    const Engine::Geometry::CRect rc = PlaceSDK::ObjectScreenRect(m_pObject->GetTransform());
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

void CMiniGamePiano::CKey::Press()
{
    if (m_pPressTween)
        return;
    // The tween runs from 0 to the sub-scene's length in that same length of time, so Step can use
    // its value directly as the sub-scene's time.
    const auto fLength = static_cast<float>(SubSceneDuration(*m_pGame->GetPlace()->GetScene(), m_pObject->GetName()));
    m_pPressTween = MakeGameTween(*m_pGame, 0.0f, fLength, 0.0, fLength, 0.0, 0.0);
}

void CMiniGamePiano::CKey::Step()
{
    if (!m_pPressTween)
        return;
    m_pGame->GetPlace()->SetSubSceneTimeByName(m_pObject->GetName().CStr(), m_pPressTween->GetValue());
    if (IsFadeTweenOver(*m_pPressTween))
        m_pPressTween = nullptr;
}

// --- The game ---

CMiniGamePiano::CMiniGamePiano(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGamePiano::~CMiniGamePiano()
{
    m_keys.clear();
    m_tune.clear();
    m_played.clear();
}

void CMiniGamePiano::Load()
{
    CMiniGame::Load();
    for (PlaceSDK::CPlaceObject* pObject : ScenePlace()->GetLayer("bg")->GetLayer()->GetObjects()) {
        PlaceSDK::CPlaceObjectInstance& properties = *pObject->GetInstance();
        if (PlaceSDK::HasProperty(properties, "Tap") && PlaceSDK::GetBoolProperty(properties, "Tap"))
            m_keys.push_back(CRefPtr<CKey>(new CKey(this, pObject)));
    }
    // With a count of 3 the settings sequence_note0 to sequence_note2 are read. Each value is an
    // index into m_keys, because PlayKey records that index.
    const int32_t nNotes = GetIntSetting("sequence_note_num");
    for (int32_t i = 0; i < nNotes; ++i)
        m_tune.push_back(GetIntSetting(CString::Format("sequence_note%i", i).CStr()));
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
    SetKeepMusic(true);
}

void CMiniGamePiano::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy())
        return;
    const Engine::Geometry::CVector2 pointer = GetPointerInGame();
    // This comes before the win test so that the last key's animation runs on after the win.
    for (const CRefPtr<CKey>& pKey : m_keys)
        pKey->Step();
    if (IsWon())
        return;

    if (IsButtonPressedInFrame(0))
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i]->Contains(pointer.x, pointer.y)) {
                PlayKey(i);
                break;
            }

    // With the tune 2, 0, 1 and the notes 2, 1 played, index 1 differs and the list is emptied;
    // the wrong note is not kept as the start of a new try.
    for (size_t i = 0; i < m_played.size(); ++i)
        if (i >= m_tune.size() || m_played[i] != m_tune[i]) {
            m_played.clear();
            break;
        }
    if (m_played.size() == m_tune.size())
        OnComplete();
}

void CMiniGamePiano::PlayKey(size_t nKey)
{
    // The pressing state must be read before Press, which would make it true for every note. Sound
    // names count from 1: key 0 plays the sound ending in 1.
    CKey& key = *m_keys[nKey];
    // A note that still sounds is not started again.
    PlaySoundIfPresent(CString::Format("chapter2/location_quillmere_hall/minigame_piano_sound_%d",
                                       static_cast<int32_t>(nKey) + 1),
                       key.IsPressing());
    key.Press();
    m_played.push_back(static_cast<int32_t>(nKey));
}

void CMiniGamePiano::Render() { RenderLayerByName("bg"); }

void CMiniGamePiano::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    SetKeepMusic(false);
}
