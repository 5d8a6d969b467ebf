// Clicking around at random in a hidden-object scene: the presses on nothing are counted, a quiet spell forgives
// them, and too many freeze the cursor for a while with a crash animation and a message.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

namespace {

// The crash picture lives in the game part's common place (the application keeps no cursor place of its own).
constexpr const char* kCrashScene = "default_cursor_crash";
// Spelled differently from the scene's name. The layer is looked up by this exact string, and
// DrawCursorCrash draws nothing when no layer answers to it.
constexpr const char* kCrashLayer = "default_cutsor_crash";

}  // namespace

// While the cursor is free in a hidden-object scene, presses are counted or forgiven; otherwise
// the remaining freeze is advanced and animated. Auto play, touch input or a pointer over the HUD
// stops both, so neither the count nor the freeze moves in such a frame.
void CPartInteraction::UpdateMisclicks(bool bOverHud, bool bPress, CQuestObject* pUsed, double fStep)
{
    if (m_game.GetEnvironment().IsAutoPlayActive() || m_game.IsTouchInput() || bOverHud || m_game.m_pGameApp == nullptr)
        return;
    const CGameSettings& settings = m_game.m_pGameApp->GetGameSettings();
    const bool bHOScene = m_game.m_chapter.GetCurrentLocation() != nullptr &&
                          m_game.m_chapter.GetCurrentLocation()->IsHiddenObjectScene();
    if (!m_game.m_input.IsCursorFrozen() && bHOScene) {
        if (bPress) {
            // A press that used an object is no misclick, and presses count only on the last step.
            if (!m_game.IsLastStep() || pUsed != nullptr)
                return;
            Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
            if (pTutorial && pTutorial->GetRefCount() > 0 && pTutorial->IsClickToContinue())
                return;
            // The limit itself is still allowed: with max_empty_clicks at 5, a count of 5 returns
            // here and 6 goes on to the freeze.
            if (m_game.m_input.CountMisclick() <= settings.GetInt("max_empty_clicks"))
                return;
            if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank())
                pBank->PlayFx("ho_wrong_click");
            m_game.m_progress.CountCursorFreezeInHO();
            m_game.m_chapter.GetCurrentLocation()->CountFreeze();
            Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                m_game.m_navigation.CreateAbsEmitter("cursor_crush");
            // One reading of the pointer serves both the freeze and the emitter, so the effect
            // sits where the cursor was stopped.
            const Engine::CMouseState& mouse = m_game.m_pGameApp->GetInput()->GetMouse();
            m_game.m_input.FreezeCursor(settings.GetFloat("cursor_freez_time"), mouse.m_x, mouse.m_y);
            if (pEmitter) {
                pEmitter->m_fX = static_cast<float>(mouse.m_x);
                pEmitter->m_fY = static_cast<float>(mouse.m_y);
                pEmitter->m_fZ = 0.0f;
            }
            m_game.GetLogicHost().ShowFailFeedback(
                m_game.GetEnvironment().GetLocaleManager().FindString("HINT_MESSAGES_HO"), 0, 0);
            return;
        }
        // Reached only in frames without a press, so the quiet time grows between clicks.
        m_game.m_input.ForgiveMisclicks(fStep, settings.GetFloat("empty_click_reset_time"));
        return;
    }
    if (m_game.m_input.AdvanceFreeze(fStep) > 0.0)
        AnimateCursorCrash(fStep);
}

// Plays the crash forward in the first half of the freeze and backward in the second. With a
// freeze of 4 seconds and a scene of 1 second, 3.5 left shows time 0.5, 2.5 left holds at 1, and
// 0.5 left is back at 0.5 on its way to 0.
void CPartInteraction::AnimateCursorCrash(double /*fStep*/)
{
    if (m_game.m_pGameApp == nullptr || !m_game.m_resources.GetCommonPlace() ||
        m_game.m_resources.GetCommonPlace()->GetScene() == nullptr)
        return;
    const double fFreeze = m_game.m_pGameApp->GetGameSettings().GetFloat("cursor_freez_time");
    Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene =
        PlaceSDK::FindSubScene(*m_game.m_resources.GetCommonPlace()->GetScene(), kCrashScene);
    if (!pSubScene)
        throw Engine::CException("CPartGame::AnimateCursorCrash(...) : FAILED : No sub-scene '%s' in the common place",
                                 kCrashScene);
    const double fLength = pSubScene->GetLength();
    double fTime = 0.0;
    const double fLeft = m_game.m_input.GetFreezeTime();
    if (fFreeze * 0.5 < fLeft) {
        fTime = std::clamp(fFreeze - fLeft, 0.0, fLength);
    } else {
        // The pointer is captured once, on the first frame of the second half; the flag keeps
        // later frames from replacing it.
        if (!m_game.m_input.IsCrashPositionCaptured()) {
            const Engine::CMouseState& mouse = m_game.m_pGameApp->GetInput()->GetMouse();
            m_game.m_input.CaptureCrashPosition(mouse.m_x, mouse.m_y);
        }
        fTime = std::clamp(fLeft, 0.0, fLength);
    }
    m_game.m_input.SetCrashTime(fTime);
    m_game.m_resources.GetCommonPlace()->SetSubSceneTimeByName(kCrashScene, fTime);
}

// Draws the crash layer at the stored freeze position, not at the live pointer. The layer shows
// the scene time that AnimateCursorCrash last set on the common place.
void CPartRenderer::DrawCursorCrash()
{
    if (!m_game.m_input.IsCursorFrozen() || !m_game.m_resources.GetCommonPlace())
        return;
    if (PlaceSDK::CPlaceLayerInstance* pLayer = m_game.m_resources.GetCommonPlace()->GetLayer(kCrashLayer))
        m_game.m_resources.GetCommonPlace()->RenderLayer(*pLayer->GetLayer(),
                                                         static_cast<float>(m_game.m_input.GetFreezePos()[0]),
                                                         static_cast<float>(m_game.m_input.GetFreezePos()[1]), 1.0f);
}
