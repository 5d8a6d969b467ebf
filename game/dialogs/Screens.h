#pragma once
// The screens outside a chapter's play. Each sets its result when it is done; the application reads it once a tick
// and makes the next screen. Their drawing and content come with the dialogs' own work.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

class CSplashScreen : public Engine::CGameState, public Engine::ISplashScreen {
    QV_CLASS_TYPE_NODE(CSplashScreen, Engine::CGameState)

public:
    explicit CSplashScreen(Engine::CGameApplication* pApp) : CGameState(pApp) {}
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}
    // 1 when done.
    int32_t GetResult() const override { return m_nResult; }

    int32_t m_nResult = 0;
};

class CVideoScreen : public Engine::CGameState, public Engine::IVideoScreen {
    QV_CLASS_TYPE_NODE(CVideoScreen, Engine::CGameState)

public:
    // Video 0 is the introduction, 1 the one the main menu plays.
    CVideoScreen(Engine::CGameApplication* pApp, int32_t nVideo) : CGameState(pApp), m_nVideo(nVideo) {}
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}
    // 1 back to the menu, 2 start the game, 3 quit.
    int32_t GetResult() const override { return m_nResult; }
    void SetFirstFlag() override { m_bFirstFlag = true; }
    void SetSecondFlag() override { m_bSecondFlag = true; }
    void ClearTime() override { m_nTime = 0; }
    int32_t GetVideo() const { return m_nVideo; }

    bool m_bFirstFlag = false;
    bool m_bSecondFlag = false;
    int64_t m_nTime = 0;
    int32_t m_nResult = 0;

private:
    int32_t m_nVideo;
};

class CCreditsScreen : public Engine::CGameState, public Engine::ICreditsScreen {
    QV_CLASS_TYPE_NODE(CCreditsScreen, Engine::CGameState)

public:
    explicit CCreditsScreen(Engine::CGameApplication* pApp) : CGameState(pApp) {}
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}
    // 1 when done.
    int32_t GetResult() const override { return m_nResult; }
    void SetShownFromMenu(bool bFromMenu) override { m_bFromMenu = bFromMenu; }

    bool m_bFromMenu = false;
    int32_t m_nResult = 0;
};

class CChapterIntro : public Engine::CGameState, public Engine::IChapterIntro {
    QV_CLASS_TYPE_NODE(CChapterIntro, Engine::CGameState)

public:
    CChapterIntro(Engine::CGameApplication* pApp, int32_t nChapterId)
        : CGameState(pApp), m_pGameApp(pApp), m_nChapterId(nChapterId) {}
    void Update(double, double) override {}
    void Render() override {}
    // Sets the profile's completion flag once every chapter slot is done.
    void Load() override;
    // 1 start the chapter, 2 show the credits.
    int32_t GetResult() const override { return m_nResult; }
    int32_t GetChapterId() const { return m_nChapterId; }

    int32_t m_nResult = 0;

private:
    Engine::CGameApplication* m_pGameApp;
    int32_t m_nChapterId;
};
