#pragma once
// The mini-game base's tests: the game application over the null driver with a chapter's content and a mini-game's
// files in a temporary folder, the sound manager over the recording driver, a game part double as the current
// state (its common place and sprites are the chapter's), and a test mini-game "CMiniGameTest" started through the
// application as the game part starts one.

#include "engine/app/tests/GameScreensTestDoubles.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/content/GameContent.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/minigames/MiniGame.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/MadeMiniGameStart.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/MiniGameContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The game that the tests start: it only counts its drawings.
class CMiniGameTest : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameTest, CMiniGame)

public:
    explicit CMiniGameTest(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}
    // The start's string parameter, when given, names the sound of an abandon.
    void Load() override
    {
        CMiniGame::Load();
        if (!GetStart().stringParam.IsEmpty())
            SetAbandonSound(GetStart().stringParam);
    }
    void Render() override { ++m_nRenders; }
    int m_nRenders = 0;
};

// One test's world; a test of a table of contents makes one per case.
class CMiniGameHarness {
public:
    // Steps of 1/16 s keep the tween times exact.
    static constexpr double kStep = 0.0625;

    CMiniGameHarness()
    {
        Engine::CLogger::GetInstance().SetSurveyLogging(true);
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetDriver(std::make_unique<TestSupport::CRecordingSoundDriver>(&sound));
    }
    ~CMiniGameHarness()
    {
        // The game closes and the game part goes, as at the application's end, before the sound driver does.
        m_app.CloseMiniGame(nullptr, m_fNow, 0.0);
        m_app.SetCurrentState(nullptr);
        CSoundManager::GetInstance().SetDriver(nullptr);
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
    }

    // Writes the chapter's and the mini-game's content, opens it and makes the game part double current.
    void OpenContent(const Content::SMiniGameData& game = Content::SMiniGameData())
    {
        m_game = game;
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMiniGameData(m_dir.Path(), game);
        m_app.OpenContent(m_dir.File("data"));
        auto* pContent = static_cast<CGameContent*>(m_app.GetContent());
        m_pPart = Engine::CRefPtr<ScreenTests::CTestPart>(new ScreenTests::CTestPart(&m_app, 1));
        m_pPart->m_pCommonPlace = Engine::CRefPtr<Engine::CReferenced>(
            PlaceSDK::FindPlaceFile(*pContent->GetPlaceFiles(), "place/common.place").Get());
        m_pPart->m_pCommonSprites = Engine::CRefPtr<Engine::CReferenced>(pContent->GetCommonSprites());
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(m_pPart.Get()));
    }
    // Starts "CMiniGameTest" through the application with the block's flags (can win, skip allowed) and the string
    // parameter.
    CMiniGameTest& Start(bool bCanWin = true, bool bSkipAllowed = true, bool bDisableZoomIn = false,
                         bool bDelayBlackBelow = false, const char* pStringParam = "")
    {
        m_block.name = "@puzzle";
        m_block.bFlag1 = bCanWin;
        m_block.bFlag2 = bSkipAllowed;
        m_block.bHasDelayBlackBelow = bDelayBlackBelow;
        m_block.bDelayBlackBelow = bDelayBlackBelow;
        Engine::SMiniGameParams params = GameParams("CMiniGameTest", m_game.placeFile);
        params.bFlag = bDisableZoomIn;
        params.hintTextId = "Look closer";
        params.stringParam = pStringParam;
        m_app.StartMiniGame(params);
        return Game();
    }
    // The start parameters the game part hands a game of the written content: the class and scene place, the
    // content's frame place, the harness's block, chapter 1 and the inventory panel's rectangle.
    Engine::SMiniGameParams GameParams(const std::string& className, const std::string& placeFile)
    {
        Engine::SMiniGameParams params;
        params.className = className.c_str();
        params.placeFile = placeFile.c_str();
        params.menuPlaceFile = m_game.menuPlaceFile.c_str();
        params.pBlock = &m_block;
        params.nSecondInt = 1;
        const int32_t panel[4] = {0, 668, 1024, 768};
        std::copy(panel, panel + 4, params.anInventoryRect);
        return params;
    }
    // A game made by its own class, as the class registry makes one, started through the application: it becomes
    // the application's game, takes the parameters and loads.
    template <class TGame>
    TGame& LoadGame(const Engine::CRefPtr<TGame>& pGame, const Engine::SMiniGameParams& params)
    {
        TestSupport::StartMadeMiniGame(m_app, Engine::CRefPtr<Engine::CGameState>(pGame.Get()), params);
        return *pGame;
    }
    CMiniGameTest& Game() const { return *dynamic_cast<CMiniGameTest*>(m_app.GetCurrentMiniGame().Get()); }
    // The open game, whatever its class.
    CMiniGame& MiniGame() const { return *dynamic_cast<CMiniGame*>(m_app.GetCurrentMiniGame().Get()); }
    Engine::Controls::CDesktopManager& Desktop() const
    {
        return *dynamic_cast<Engine::Controls::CDesktopManager*>(m_app.GetDesktop());
    }
    // Fixed steps as the application runs them: the desktop's tick, the game's scene step and its step.
    void Step(int nSteps = 1, double fStep = kStep)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += fStep;
            Desktop().Tick(m_fNow, fStep);
            MiniGame().Update(m_fNow, fStep);
            MiniGame().StepUpdate(m_fNow, fStep);
        }
    }
    // Steps through the application (which ends a finished game) until the game is gone; false after the limit.
    bool RunToEnd(int nLimit = 400)
    {
        for (int i = 0; i < nLimit && m_app.GetCurrentMiniGame(); ++i) {
            m_fNow += kStep;
            Desktop().Tick(m_fNow, kStep);
            m_app.StepUpdate(m_fNow, kStep);
        }
        return !m_app.GetCurrentMiniGame();
    }
    // Steps until the fade in has ended.
    void FadeIn()
    {
        for (int i = 0; i < 100 && Game().IsFadingIn(); ++i)
            Step();
    }
    // Steps until the dialog has finished showing or hiding.
    void SettleDialog(CPuzzleDlg* pDialog)
    {
        for (int i = 0; i < 200 && pDialog != nullptr && pDialog->IsAlive() && pDialog->IsFading(); ++i)
            Step();
    }
    // The effect's buffers of the part report playing (or stopped).
    void SetPlaying(const char* pPart, const char* pId, bool bPlaying)
    {
        auto* pBank = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart(pPart).Get());
        const Engine::Sound::CSampleBankSample* pSample = pBank->GetPart()->FindSample(pId);
        for (int32_t i = 0; i < pSample->m_pSample->GetBufferCount(); ++i)
            static_cast<TestSupport::CRecordingSoundDriver::CRecordingBuffer*>(pSample->m_pSample->GetBuffer(i))
                ->m_nStopped = bPlaying ? 0 : 1;
    }
    // The effect of the part lasts this long: its sample's length, at a thousand frames a second.
    void SetLength(const char* pPart, const char* pId, double fSeconds)
    {
        auto* pBank = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart(pPart).Get());
        auto* pSample = static_cast<TestSupport::CRecordingSoundDriver::CRecordingSample*>(
            pBank->GetPart()->FindSample(pId)->m_pSample);
        pSample->m_nSampleRate = 1000;
        pSample->m_nLength = static_cast<uint32_t>(fSeconds * 1000.0);
    }
    // One frame of the application: the desktop takes the frame's input (its controls' clicks), then one step.
    void Frame()
    {
        Desktop().RouteInput(Desktop().GetInputTransform());
        Step();
    }
    // A player's click on the control: the left button goes down over its centre in one frame and comes up in the
    // next.
    void ClickControl(const Engine::Controls::CBaseControl& control)
    {
        const Engine::Geometry::CIntRect r = control.GetScreenOffset();
        m_app.SetMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        m_app.SetButton(0, true, false);
        Frame();
        m_app.SetButton(0, false, true);
        Frame();
        m_app.ReleaseButtons();
    }
    // A click on the frame's child (1001 close, 1002 skip, 1004 hint).
    void ClickFrame(int32_t nId) { ClickControl(*MiniGame().GetFrame()->GetChildByID(nId)); }
    // Steps until the skip button has charged (its click is refused before).
    void ChargeSkip()
    {
        for (int i = 0; i < 400 && MiniGame().GetSkipCharge() < 1.0f; ++i)
            Step();
        Step();
    }
    // Once the dialog has shown, its button is clicked; steps until it has closed (the reference outlives the game's).
    void Answer(Engine::CRefPtr<CPuzzleDlg> pDialog, int32_t nId)
    {
        SettleDialog(pDialog.Get());
        Step();
        ClickControl(*pDialog->GetChildByID(nId));
        SettleDialog(pDialog.Get());
        Step();
    }
    int Plays(const char* pPart, const char* pId)
    {
        return TestSupport::CountEffectPlays(
            Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart(pPart).Get()), pId);
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    Content::SMiniGameData m_game;
    Engine::SMiniGameBlock m_block;
    Engine::CRefPtr<ScreenTests::CTestPart> m_pPart;
    double m_fNow = 10.0;
};

class CMiniGameFixture : public ::testing::Test, public CMiniGameHarness {};
