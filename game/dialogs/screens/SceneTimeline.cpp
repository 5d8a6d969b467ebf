/*
 * Plays named sub-scenes against a clock value the caller passes in, and poses single sub-scenes
 * at their start or end. The entries live in the game state's list, so nothing is kept here
 * between calls. Adding an entry fixes its duration, updates turn the clock into an elapsed time
 * and pose the sub-scene with it, and finished entries stay listed until RemoveFinished is called.
 */
#include "game/dialogs/screens/SceneTimeline.h"

#include "engine/app/GameState.h"
#include "engine/core/Exception.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceQueries.h"

#include <cstring>

CSceneTimelineEntry::CSceneTimelineEntry(const char* pName, double dDuration, PlaceSDK::CPlaceFile* pPlaceFile)
    : m_sName(pName != nullptr ? pName : ""), m_dDuration(dDuration), m_pPlaceFile(pPlaceFile)
{
}

CSceneTimelineEntry::~CSceneTimelineEntry() = default;

void CSceneTimeline::AddEntry(Engine::CGameState& state, const char* pName, PlaceSDK::CPlaceFile& place)
{
    // Looked up before the append, because a missing sub-scene throws here and must leave the list
    // as it was.
    const double dDuration = GetPlaceSubSceneDuration(place, pName);
    state.GetTimeline().emplace_back(new CSceneTimelineEntry(pName, dDuration, &place));
}

bool CSceneTimeline::HasEntry(const Engine::CGameState& state, const char* pName)
{
    for (std::size_t i = 0; i < state.GetTimeline().size(); ++i) {
        const Engine::CString& name = GetEntry(state, i).m_sName;
        // Only a null name finds an unnamed entry.
        if (name.IsEmpty() ? pName == nullptr : pName != nullptr && std::strcmp(name.CStr(), pName) == 0)
            return true;
    }
    return false;
}

void CSceneTimeline::Update(Engine::CGameState& state, double dNow)
{
    for (std::size_t i = 0; i < state.GetTimeline().size(); ++i) {
        CSceneTimelineEntry& entry = GetEntry(state, i);
        // The start time is taken from the first update, not from AddEntry, so time between the
        // two is not counted. With duration 2, updates at 10, 11.5 and 12.2 give elapsed 0, 1.5
        // and 2.2: the first two pose, the third only finishes the entry. A duration of 0 finishes
        // at the first update without any pose.
        if (entry.m_bRestartPending) {
            entry.m_dStartTime = dNow;
            entry.m_bRestartPending = false;
        }
        if (entry.m_bFinished)
            continue;
        entry.m_dElapsed = dNow - entry.m_dStartTime;
        if (entry.m_dDuration <= entry.m_dElapsed) {
            entry.m_bFinished = true;
            continue;
        }
        if (!entry.m_sName.IsEmpty() && entry.m_pPlaceFile)
            entry.m_pPlaceFile->SetSubSceneTimeByName(entry.m_sName.CStr(), entry.m_dElapsed);
    }
}

void CSceneTimeline::RemoveFinished(Engine::CGameState& state)
{
    std::vector<Engine::CRefPtr<Engine::CReferenced>>& entries = state.GetTimeline();
    for (std::size_t i = 0; i < entries.size();) {
        // After an erase the next entry has moved into slot i, so the index advances only when
        // nothing was removed.
        if (GetEntry(state, i).m_bFinished)
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

CSceneTimelineEntry& CSceneTimeline::GetEntry(const Engine::CGameState& state, std::size_t nIndex)
{
    // Only the operations above fill the list.
    return static_cast<CSceneTimelineEntry&>(*state.GetTimeline()[nIndex]);
}

namespace {

Engine::CRefPtr<Engine::Scene::CSubScene> FindPlaceSubScene(PlaceSDK::CPlaceFile& place, const char* pName)
{
    // A place without a scene gives null too, so callers treat it like a missing sub-scene.
    Engine::Scene::CScene* pScene = place.GetScene();
    return pScene != nullptr ? PlaceSDK::FindSubScene(*pScene, pName) : nullptr;
}

// A null name would pose every sub-scene of the place.
void PoseSubScene(PlaceSDK::CPlaceFile& place, const char* pName, double dTime)
{
    place.SetSubSceneTimeByName(pName != nullptr ? pName : "", dTime);
}

}  // namespace

bool HasPlaceSubScene(PlaceSDK::CPlaceFile& place, const char* pName)
{
    return FindPlaceSubScene(place, pName).IsLive();
}

double GetPlaceSubSceneDuration(PlaceSDK::CPlaceFile& place, const char* pName)
{
    const Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene = FindPlaceSubScene(place, pName);
    if (!pSubScene)
        throw Engine::CException("Scene '%s' not found in Place file '%s'", pName != nullptr ? pName : "",
                                 place.GetPath().CStr());
    return place.GetScene()->GetSubSceneDuration(*pSubScene);
}

void SetSubSceneToEnd(const char* pName, PlaceSDK::CPlaceFile& place)
{
    // The duration is evaluated before the call, so a missing sub-scene throws with the place
    // still unposed.
    PoseSubScene(place, pName, GetPlaceSubSceneDuration(place, pName));
}

void SetSubSceneToStart(const char* pName, PlaceSDK::CPlaceFile& place)
{
    // The lookup refuses a missing sub-scene before anything is posed.
    GetPlaceSubSceneDuration(place, pName);
    PoseSubScene(place, pName, 0.0);
}
