// The location's scenes: its tween group and scene player advance with the game, the place's "main" scene starts
// the first time the location is shown, and the scenes action blocks start are recorded with the game part.

#include "engine/app/GameApplication.h"
#include "game/part/QuestLocationHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

void CQuestLocationController::PrepareScenes(std::vector<PlaceSDK::CPlaceFile*>* pTouched, double fTime,
                                             double fStep)
{
    // The clock adds up the steps it is given: the game part hands it its own time back, so a clock taking that
    // time would stand still.
    if (!m_pTweenGroup || m_pTweenGroup->GetRefCount() == 0)
        m_pTweenGroup = Engine::CRefPtr<CTweenGroup>(new CTweenGroup(true, 0.0));
    m_pTweenGroup->Advance(fTime, fStep);
    const Engine::CGameApplication* pApp = GetGame() != nullptr ? GetObjectHost().GetApplication() : nullptr;
    const bool bNoTimeStep = pApp != nullptr && pApp->IsStepWithoutTime();
    PlayMainScene();
    bool bReturnInventoryObject = false;
    // An update without time leaves the place's particle emitters where they are.
    GetScenePlayer().Update(!bNoTimeStep, pTouched, bReturnInventoryObject, fTime, fStep);
}

void CQuestLocationController::PlayMainScene()
{
    // Set first: a place without the scene fails once, not on every step.
    if (m_bMainSceneStarted)
        return;
    m_bMainSceneStarted = true;
    if (!m_pPlace)
        return;
    PlaceSDK::CPlaceObjectInstance* pMain = m_pPlace->FindObject("main");
    // A background playback: it never ends by itself and never counts as playing, so the location's own scene
    // holds up neither the player's input nor the inventory.
    SScenePlayOptions options;
    options.bBlocks = true;
    options.pCamera = pMain != nullptr && pMain->GetObject().GetTypeId() == PlaceSDK::CPlaceObject::TYPE_CAMERA
                          ? pMain
                          : nullptr;
    CScenePlayer& player = GetScenePlayer();
    player.RemoveRunningScenes();
    Engine::Scene::CScene* pScene = m_pPlace->GetScene();
    const Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene =
        pScene != nullptr ? PlaceSDK::FindSubScene(*pScene, "main") : Engine::CRefPtr<Engine::Scene::CSubScene>();
    const double fLength = pSubScene ? pScene->GetSubSceneDuration(*pSubScene) : 0.0;
    const double fStart = m_pTweenGroup ? m_pTweenGroup->m_dCurrentTime : 0.0;
    player.PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "main", options, fStart, fLength);
}

void CQuestLocationController::PlayScene(const Engine::CString& name, PlaceSDK::CPlaceFile& place, bool bEndless,
                                         bool bLimit, double fLimit, const SScenePlayOptions& options,
                                         double fStartTime)
{
    GetScenePlayer().PlayScene(name, place, bEndless, bLimit, fLimit, options, fStartTime);
    // The record's text is the interval: a restored chapter plays each recorded scene to the end of that interval,
    // so a camera's name there would fail the load.
    if (GetGame() != nullptr)
        QuestLocationHostOf(*GetGame()).RecordPlayedScene(place.GetPath() + ":" + name, options.bForward,
                                                  options.pInterval != nullptr ? options.pInterval->m_sName
                                                                               : Engine::CString());
}

bool CQuestLocationController::IsScenePlaying(bool bBlockingOnly) const
{
    return m_pScenePlayer && m_pScenePlayer->IsScenePlaying(bBlockingOnly);
}

bool CQuestLocationController::IsFlaggedScenePlaying() const
{
    if (!m_pScenePlayer)
        return false;
    for (int32_t i = 0; i < m_pScenePlayer->GetPlaybackCount(); ++i) {
        const Engine::CRefPtr<CScenePlayback> pPlayback = m_pScenePlayer->GetPlayback(i);
        if (pPlayback->GetState() == CScenePlayback::STATE_ONCE && pPlayback->HidesInventoryObject())
            return true;
    }
    return false;
}

void CQuestLocationController::FinishRunningScenes()
{
    if (m_pScenePlayer)
        m_pScenePlayer->FinishRunningScenes();
}

void CQuestLocationController::RemoveRunningScenes()
{
    if (m_pScenePlayer)
        m_pScenePlayer->RemoveRunningScenes();
}

void CQuestLocationController::SerializeScenes(CArchive& ar)
{
    if (m_pPlace)
        GetScenePlayer().Serialize(ar, *m_pPlace);
}
