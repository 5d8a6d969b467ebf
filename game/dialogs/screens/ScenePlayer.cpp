/*
 * Plays sub-scenes of place files against a clock and keeps the list of playbacks under way.
 * PlayScene works out the length, and PlaySceneByName adds the playback and applies its first
 * moment. Update then turns the clock into sub-scene times, refreshes the place files it touched
 * and drops what has finished. Skipping a scene and restoring one played earlier both go through
 * the playback's Finish, which puts the sub-scene at its end. Serialize saves the playbacks of one
 * place file and ties them to it again when loading.
 */
#include "game/dialogs/screens/ScenePlayer.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

using Engine::CRefPtr;
using Engine::CString;
using PlaceSDK::CPlaceFile;

namespace {

// A place without a scene gives the same empty result as an unknown name, so callers need one test
// only.
CRefPtr<Engine::Scene::CSubScene> FindSubScene(CPlaceFile& place, const CString& name) {
    Engine::Scene::CScene* pScene = place.GetScene();
    return pScene != nullptr ? PlaceSDK::FindSubScene(*pScene, name.CStr()) : CRefPtr<Engine::Scene::CSubScene>();
}

}  // namespace

// The playback.

double CScenePlayback::GetSceneTime(double fElapsed) const {
    // The length is that of the interval when there is one. With a start of 2, a length of 3 and 1
    // second elapsed, forward play gives 3 and backward play gives 2 + 3 - 1 = 4.
    const double fBase = m_bHasInterval ? m_interval.m_dStart : 0.0;
    return fBase + (m_bForward ? fElapsed : m_fLength - fElapsed);
}

void CScenePlayback::Update(double fNow, double fDt, std::vector<CPlaceFile*>& touched) {
    m_fLastUpdateTime = fNow;
    const double fElapsed = fNow - m_fStartTime;
    CPlaceFile* pPlace = m_pPlaceFile.Get();
    // A playback whose start lies in the future leaves its sub-scene alone until then. The elapsed
    // time is passed on without a limit, so an endless scene's time keeps growing past its length
    // here.
    if (fElapsed >= 0.0 && pPlace != nullptr) {
        pPlace->SetSubSceneTimeByName(GetSubSceneName(), GetSceneTime(fElapsed));
        CScenePlayer::AddTouchedPlaceFile(touched, pPlace);
    }
    // Checked after the time was applied, so the finishing step still moves the scene. Exactly at
    // the end it is not finished yet.
    if (m_nState == STATE_ONCE && fNow > m_fStartTime + m_fLength) {
        m_bFinished = true;
        return;
    }
    if (m_bFadingToEnd) {
        // Finishing needs a value below 0, so a fade time of 0 ends at the first update with a
        // positive step.
        m_fFadeToEndRemaining -= static_cast<float>(fDt);
        if (m_fFadeToEndRemaining < 0.0f)
            m_bFinished = true;
    }
}

// Jumps to the end without waiting for the clock. The playback is only marked here; taking it off
// the player's list is left to the caller or to the player's next Update.
void CScenePlayback::Finish() {
    m_bFinished = true;
    CPlaceFile* pPlace = m_pPlaceFile.Get();
    if (pPlace == nullptr)
        return;
    const CRefPtr<Engine::Scene::CSubScene> pSubScene = FindSubScene(*pPlace, m_name);
    // An interval that starts at 2 and lasts 3 ends at 5 in sub-scene time, not at 3.
    const double fEnd = (m_bHasInterval ? m_interval.m_dStart : 0.0) + m_fLength;
    pPlace->SetSubSceneTimeByName(GetSubSceneName(), fEnd);
    pPlace->UpdateSpriteFrames(fEnd);
    if (!pSubScene)
        return;
    // The particles a finished scene started would go on without it.
    PlaceSDK::CPlaceObjectIterator it(pPlace->GetDocument());
    it.SetIgnoreOpen(true);
    while (it.Next()) {
        PlaceSDK::CPlaceObject* pObject = it.GetCurrent();
        if (pObject->GetTypeId() != PlaceSDK::CPlaceObject::TYPE_EMITTER || pObject->GetInstance() == nullptr)
            continue;
        // Emitters driven by another sub-scene are left running.
        if (pObject->GetInstance()->GetAnimatingSubScene().Get() != pSubScene.Get())
            continue;
        if (PlaceSDK::CPlaceEmitterRuntime* pRuntime = static_cast<PlaceSDK::CPlaceGlimObject*>(pObject)->GetEmitter())
            pRuntime->Reset();
        // Set even when the emitter has no runtime yet.
        pObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    }
}

float CScenePlayback::GetFadeFactor() const {
    // Leaving here for a zero fade time also keeps the divisions below from dividing by zero.
    if (m_nState == STATE_BACKGROUND || m_fFadeTime == 0.0f)
        return 1.0f;
    // The countdown replaces the normal fade: with 0.5 left of 2 seconds the factor is 0.25.
    if (m_bFadingToEnd)
        return m_fFadeToEndTime == 0.0f ? 0.0f : m_fFadeToEndRemaining / m_fFadeToEndTime;
    const double fElapsed = m_fLastUpdateTime - m_fStartTime;
    const double fFade = m_fFadeTime;
    // Fading in: 0.2 seconds into a fade of 0.5 gives 0.4.
    if (fElapsed < fFade)
        return static_cast<float>(std::clamp(fElapsed / fFade, 0.0, 1.0));
    // Only a scene played once has an end to fade towards. With a length of 4 and a fade of 0.5,
    // an elapsed time of 3.75 gives 1 - 0.25 / 0.5 = 0.5.
    if (m_nState == STATE_ONCE && fElapsed > m_fLength - fFade)
        return static_cast<float>(std::clamp(1.0 - (fElapsed - (m_fLength - fFade)) / fFade, 0.0, 1.0));
    return 1.0f;
}

// The player.

CScenePlayer::CScenePlayer(PlaceSDK::CPlaceFileHolder* pPlaceFiles) : m_pPlaceFiles(pPlaceFiles) {}

CScenePlayer::~CScenePlayer() = default;

void CScenePlayer::AddTouchedPlaceFile(std::vector<CPlaceFile*>& list, CPlaceFile* pPlace) {
    // Several playbacks may share a place file; listing it once keeps it from being refreshed, and
    // its emitters advanced, twice in one update.
    if (std::find(list.begin(), list.end(), pPlace) == list.end())
        list.push_back(pPlace);
}

void CScenePlayer::RefreshPlaceFile(CPlaceFile& place, double fNow, double fDt, bool bUpdateEmitters) {
    place.UpdateSpriteFrames(fNow);
    place.UpdateMeshes(false, 0.0f, 0.0f, false, fNow, fDt);
    if (bUpdateEmitters)
        place.UpdateEmitters(false, 0.0f, 0.0f, true, fNow, fDt);
}

int32_t CScenePlayer::PlaySceneByName(int32_t nState, CPlaceFile& place, const CString& name,
                                      const SScenePlayOptions& options, double fStartTime, double fLength) {
    if (!FindSubScene(place, name))
        throw Engine::CException("Scene '%s' not found in Place file '%s'", name.CStr(), place.GetPath().CStr());
    int32_t nId = 0;
    // The new id is one above the highest in the list: ids 1, 2 and 5 lead to 6, an empty list to
    // 1. Ids are unique among those present when it is added, but a number can return after its
    // playback is gone.
    for (const CRefPtr<CScenePlayback>& pPlayback : m_playbacks)
        nId = std::max(nId, pPlayback->m_nId);
    CRefPtr<CScenePlayback> pPlayback(new CScenePlayback());
    pPlayback->m_nState = nState;
    pPlayback->m_name = name;
    pPlayback->m_pPlaceFile = &place;
    pPlayback->m_fStartTime = fStartTime;
    pPlayback->m_fLength = fLength;
    pPlayback->m_nId = nId + 1;
    pPlayback->m_bForward = options.bForward;
    pPlayback->m_bBlocks = options.bBlocks;
    pPlayback->m_fFadeTime = options.fFadeTime;
    pPlayback->m_bHideInventoryObject = options.bHideInventoryObject;
    pPlayback->m_bReturnInventoryObject = options.bReturnInventoryObject;
    pPlayback->m_pCamera = options.pCamera;
    pPlayback->m_bHideInventory = options.bHideInventory;
    // The interval's own length replaces the one passed in, including a limit applied by
    // PlayScene: an interval from 2 to 5 plays for 3.
    if (options.pInterval != nullptr) {
        pPlayback->m_bHasInterval = true;
        pPlayback->m_interval = *options.pInterval;
        pPlayback->m_fLength = options.pInterval->m_dEnd - options.pInterval->m_dStart;
    }
    std::vector<CPlaceFile*> touched;
    // Applies the first moment at once, with no time passing. The list of touched files is
    // dropped, so sprites and meshes follow only at the next refresh.
    pPlayback->Update(fStartTime, 0.0, touched);
    m_playbacks.push_back(pPlayback);
    return pPlayback->m_nId;
}

int32_t CScenePlayer::PlayScene(const CString& name, CPlaceFile& place, bool bEndless, bool bLimit, double fLimit,
                                const SScenePlayOptions& options, double fStartTime) {
    const CRefPtr<Engine::Scene::CSubScene> pSubScene = FindSubScene(place, name);
    if (!pSubScene)
        throw Engine::CException("Cant find scene '%s' in '%s'", name.CStr(), place.GetPath().CStr());
    double fLength = place.GetScene()->GetSubSceneDuration(*pSubScene);
    // The limit can only shorten: for a sub-scene of 10 seconds a limit of 4 gives 4, and one of
    // 20 leaves 10.
    if (bLimit && fLimit < fLength)
        fLength = fLimit;
    m_nLastId = PlaySceneByName(bEndless ? CScenePlayback::STATE_ENDLESS : CScenePlayback::STATE_ONCE, place, name,
                                options, fStartTime, fLength);
    return m_nLastId;
}

void CScenePlayer::Update(bool bUpdateEmitters, std::vector<CPlaceFile*>* pPlaceFiles, bool& bReturnInventoryObject,
                          double fNow, double fDt) {
    // Reports this call only: true when at least one playback removed below asks for the object
    // back.
    bReturnInventoryObject = false;
    std::vector<CPlaceFile*> local;
    std::vector<CPlaceFile*>& touched = pPlaceFiles != nullptr ? *pPlaceFiles : local;
    // All playbacks move before any file is refreshed, so a file shared by two of them is
    // refreshed with both times applied.
    for (const CRefPtr<CScenePlayback>& pPlayback : m_playbacks)
        pPlayback->Update(fNow, fDt, touched);
    // A caller that passes its own list takes over the refreshing. The list is added to, not
    // emptied first.
    if (pPlaceFiles == nullptr)
        for (CPlaceFile* pPlace : local)
            RefreshPlaceFile(*pPlace, fNow, fDt, bUpdateEmitters);
    for (;;) {
        // The search starts again after each removal because erasing invalidates the iterators.
        const auto it = std::find_if(m_playbacks.begin(), m_playbacks.end(),
                                     [](const CRefPtr<CScenePlayback>& pPlayback) { return pPlayback->m_bFinished; });
        if (it == m_playbacks.end())
            break;
        if ((*it)->m_bReturnInventoryObject)
            bReturnInventoryObject = true;
        m_playbacks.erase(it);
        // Cleared by the removal of any playback, not just the one the id belongs to.
        m_nLastId = -1;
    }
}

// Background playbacks do not count as playing, even when they have the blocking flag.
bool CScenePlayer::IsScenePlaying(bool bBlockingOnly) const {
    return std::any_of(m_playbacks.begin(), m_playbacks.end(), [bBlockingOnly](const CRefPtr<CScenePlayback>& p) {
        return p->m_nState != CScenePlayback::STATE_BACKGROUND && (!bBlockingOnly || p->m_bBlocks);
    });
}

// Drops the playbacks without finishing them, so their sub-scenes stay at the last time applied.
// Endless and background ones remain.
void CScenePlayer::RemoveRunningScenes() {
    std::erase_if(m_playbacks,
                  [](const CRefPtr<CScenePlayback>& p) { return p->m_nState == CScenePlayback::STATE_ONCE; });
}

// Leaves the finished playbacks in the list, so the next Update removes them and can still report
// the returned inventory object.
void CScenePlayer::FinishRunningScenes() {
    for (const CRefPtr<CScenePlayback>& pPlayback : m_playbacks)
        if (pPlayback->m_nState == CScenePlayback::STATE_ONCE)
            pPlayback->Finish();
}

int32_t CScenePlayer::FindRunning(const CString& name, const CPlaceFile* pPlace) const {
    for (size_t i = 0; i < m_playbacks.size(); ++i) {
        const CScenePlayback& playback = *m_playbacks[i];
        // The first match in list order is taken. The index returned holds only until the list
        // changes.
        if (playback.m_nState != CScenePlayback::STATE_BACKGROUND && playback.m_name.Equals(name) &&
            playback.m_pPlaceFile.Get() == pPlace)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CScenePlayer::UpdateSceneToEnd(const CString& name, const CPlaceFile* pPlace) {
    const int32_t nIndex = FindRunning(name, pPlace);
    if (nIndex < 0)
        return;
    // A counted reference of its own, which keeps the playback alive through the removal below.
    const CRefPtr<CScenePlayback> pPlayback = m_playbacks[static_cast<size_t>(nIndex)];
    pPlayback->Finish();
    // Removed here, so Update does not see it and does not report its returned inventory object.
    m_playbacks.erase(m_playbacks.begin() + nIndex);
}

void CScenePlayer::FadeSceneToEnd(const CString& name, const CPlaceFile* pPlace, float fFadeTime) {
    const int32_t nIndex = FindRunning(name, pPlace);
    if (nIndex < 0)
        return;
    // Only starts the countdown; Update runs it down while the scene goes on playing. A second
    // call starts it again from the full time.
    CScenePlayback& playback = *m_playbacks[static_cast<size_t>(nIndex)];
    playback.m_bFadingToEnd = true;
    playback.m_fFadeToEndTime = fFadeTime;
    playback.m_fFadeToEndRemaining = fFadeTime;
}

void CScenePlayer::SetSceneToEnd(const CString& name, CPlaceFile& place, const CString& intervalName) {
    // Locations restore scenes played before; one their place no longer has is nothing to restore.
    const CRefPtr<Engine::Scene::CSubScene> pSubScene = FindSubScene(place, name);
    if (!pSubScene)
        return;
    const Engine::Scene::CScene& scene = *place.GetScene();
    // This playback never enters the list. It exists only so that Finish can apply the end state,
    // so its start time and id are left unset.
    CRefPtr<CScenePlayback> pPlayback(new CScenePlayback());
    CScenePlayback& playback = *pPlayback;
    playback.m_nState = CScenePlayback::STATE_ONCE;
    playback.m_name = name;
    playback.m_pPlaceFile = &place;
    playback.m_bBlocks = true;
    playback.m_fLength = scene.GetSubSceneDuration(*pSubScene);
    if (!intervalName.IsEmpty()) {
        const Engine::Scene::CSceneInterval interval = pSubScene->GetInterval(intervalName.CStr());
        // The interval's ends are divided by the scene's time scale: 100 to 250 at a scale of 50
        // becomes 2 to 5, a length of 3.
        const double fScale = scene.GetTime().fScale;
        playback.m_bHasInterval = true;
        playback.m_interval.m_dStart = interval.dStart / fScale;
        playback.m_interval.m_dEnd = interval.dEnd / fScale;
        playback.m_interval.m_pFile = CRefPtr<CPlaceFile>(&place);
        playback.m_interval.m_pSubScene = pSubScene;
        playback.m_interval.m_sName = interval.name;
        playback.m_fLength = playback.m_interval.m_dEnd - playback.m_interval.m_dStart;
    }
    playback.Finish();
}

namespace {

// State, name, start, length, id, the eight flags, the fade time, the last update, the fade to the end, the
// interval (its name and two ends) and the camera's name: at least this many bytes.
constexpr int kMinPlaybackBytes = 4 + 1 + 8 + 8 + 4 + 8 + 4 + 8 + 4 + 4 + 1 + 8 + 8 + 1;

}  // namespace

// One routine serves both directions, so the order of the calls is the saved format, and moving
// one makes existing saves unreadable.
void CScenePlayer::Serialize(CArchive& ar, CPlaceFile& place) {
    const bool bWriting = ar.IsWriting();
    std::vector<CRefPtr<CScenePlayback>> saved;
    if (bWriting) {
        // Only this place's playbacks are written, since loading ties every entry to the place it
        // is given.
        for (const CRefPtr<CScenePlayback>& pPlayback : m_playbacks)
            if (pPlayback->m_pPlaceFile.Get() == &place)
                saved.push_back(pPlayback);
        ar.WriteUInt32(static_cast<uint32_t>(saved.size()));
    } else {
        saved.resize(static_cast<size_t>(ar.ReadCount(kMinPlaybackBytes)));
    }
    for (CRefPtr<CScenePlayback>& pSaved : saved) {
        // When reading, the resized list holds empty pointers that are filled here; when writing,
        // each is already set.
        if (!pSaved)
            pSaved = CRefPtr<CScenePlayback>(new CScenePlayback());
        CScenePlayback& playback = *pSaved;
        SerializeInt32(ar, playback.m_nState);
        SerializeString(ar, playback.m_name);
        SerializeDouble(ar, playback.m_fStartTime);
        SerializeDouble(ar, playback.m_fLength);
        SerializeInt32(ar, playback.m_nId);
        // The order of the flags in this list is part of the format too.
        for (bool* pFlag : {&playback.m_bFinished, &playback.m_bForward, &playback.m_bBlocks,
                            &playback.m_bHideInventoryObject, &playback.m_bReturnInventoryObject,
                            &playback.m_bFadingToEnd, &playback.m_bHasInterval, &playback.m_bHideInventory})
            SerializeBool(ar, *pFlag);
        SerializeFloat(ar, playback.m_fFadeTime);
        SerializeDouble(ar, playback.m_fLastUpdateTime);
        SerializeFloat(ar, playback.m_fFadeToEndTime);
        SerializeFloat(ar, playback.m_fFadeToEndRemaining);
        SerializeString(ar, playback.m_interval.m_sName);
        SerializeDouble(ar, playback.m_interval.m_dStart);
        SerializeDouble(ar, playback.m_interval.m_dEnd);
        // A pointer cannot be saved, so the camera goes by its object's name, and an empty name
        // means no camera.
        CString camera = playback.m_pCamera != nullptr ? playback.m_pCamera->GetObject().GetName() : CString();
        SerializeString(ar, camera);
        if (bWriting)
            continue;
        // The state comes from the file, so it is checked against the lowest and highest known
        // values before the playback can join the list.
        if (playback.m_nState < CScenePlayback::STATE_BACKGROUND || playback.m_nState > CScenePlayback::STATE_ENDLESS)
            throw Engine::CException("CScenePlayer::Serialize(...) : FAILED : Bad saved state %d", playback.m_nState);
        // A saved playback of the whole scene has no name; one of a sub-scene needs it in the place.
        const CRefPtr<Engine::Scene::CSubScene> pSubScene = FindSubScene(place, playback.m_name);
        if (!playback.m_name.IsEmpty() && !pSubScene)
            throw Engine::CException("Scene '%s' not found in Place file '%s'", playback.m_name.CStr(),
                                     place.GetPath().CStr());
        playback.m_pPlaceFile = &place;
        // The interval's name and ends were read above; its place and sub-scene are pointers and
        // have to be set anew.
        if (playback.m_bHasInterval) {
            playback.m_interval.m_pFile = CRefPtr<CPlaceFile>(&place);
            playback.m_interval.m_pSubScene = pSubScene;
        }
        playback.m_pCamera = camera.IsEmpty() ? nullptr : place.FindObject(camera.CStr());
        if (!camera.IsEmpty() && playback.m_pCamera == nullptr)
            throw Engine::CException("Can't find object '%s' in place file '%s'", camera.CStr(),
                                     place.GetPath().CStr());
    }
    SerializeInt32(ar, m_nLastId);
    if (!bWriting) {
        // Reached only after every entry was read and checked, so an exception leaves the present
        // playbacks untouched. Those of other places stay, and the loaded ones follow them.
        std::erase_if(m_playbacks,
                      [&place](const CRefPtr<CScenePlayback>& p) { return p->m_pPlaceFile.Get() == &place; });
        m_playbacks.insert(m_playbacks.end(), saved.begin(), saved.end());
    }
}

// Playbacks of every state count here, background ones included.
bool CScenePlayer::HasFlaggedScene() const {
    return std::any_of(m_playbacks.begin(), m_playbacks.end(),
                       [](const CRefPtr<CScenePlayback>& p) { return p->m_bHideInventory; });
}

PlaceSDK::CPlaceObjectInstance* CScenePlayer::GetSceneCamera() const {
    // The first playback in list order that has a camera decides, so an earlier one wins over one
    // added later.
    for (const CRefPtr<CScenePlayback>& pPlayback : m_playbacks)
        if (pPlayback->m_pCamera != nullptr)
            return pPlayback->m_pCamera;
    return nullptr;
}

CRefPtr<CScenePlayback> CScenePlayer::GetPlayback(int32_t nIndex) const {
    // A bad index gives an empty pointer instead of an exception. Indices shift when a playback is
    // removed, so they should not be kept across updates.
    if (nIndex < 0 || nIndex >= GetPlaybackCount())
        return {};
    return m_playbacks[static_cast<size_t>(nIndex)];
}
