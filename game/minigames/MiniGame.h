#pragma once
// The base of the chapter mini-games. A mini-game runs over the game part, is created by class name with the
// application as its one constructor argument, takes its start parameters from the logic block that started it and
// reports done, skipped or lost; the application ends it.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

// The start time and current time of a mini-game's play (seconds).
class CMiniGamePlayClock : public Engine::CReferenced {
public:
    double m_fStartTime = 0.0;
    double m_fCurrentTime = 0.0;
};

class CMiniGame : public Engine::CGameState, public Engine::IMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGame, Engine::CGameState)

public:
    explicit CMiniGame(Engine::CGameApplication* pApp);
    ~CMiniGame() override;

    // --- The state ---
    // Advances the play clock.
    void Update(double fTime, double fElapsed) override;
    void Render() override {}
    void Load() override {}

    // --- What the application asks ---
    void SetStartParameters(const Engine::SMiniGameParams& params) override;
    bool IsDone() const override { return m_bDone; }
    bool IsSkipped() const override { return m_bSkipped; }
    bool IsLost() const override { return m_bLost; }
    bool IsActive() const override { return m_bActive; }
    bool KeepsMusic() const override { return m_bKeepMusic; }
    bool GetBlockFlag1() const override { return m_bBlockFlag1; }
    float GetBackdropOpacity() const override { return m_fBackdropOpacity; }
    int32_t GetPlaySeconds() const override;
    void CloseDialogs() override {}
    void ReleaseScenes() override {}
    void BeginDraw() override {}
    void EndDraw() override {}
    const Engine::CRefPtr<CMiniGamePlayClock>& GetPlayClock() const { return m_pPlayClock; }

    // Written at start.
    Engine::CString m_name;
    Engine::CString m_placeFile;
    Engine::CString m_menuPlaceFile;
    Engine::CString m_particleFile;
    Engine::CString m_stringParam;
    Engine::CString m_hintTextId;
    int32_t m_nIntParam = 0;
    int32_t m_nSecondInt = 0;
    bool m_bFlag = false;
    Engine::CRefPtr<Engine::CReferenced> m_pBlock;
    bool m_bBlockFlag1 = true;
    bool m_bBlockFlag2 = false;
    bool m_bDelayBlackBelow = false;
    // The inventory panel's rectangle: left, top, right, bottom.
    int32_t m_anInventoryRect[4] = {};
    // Read by the application.
    bool m_bDone = false;
    bool m_bSkipped = false;
    bool m_bLost = false;
    bool m_bActive = true;
    bool m_bKeepMusic = false;
    float m_fBackdropOpacity = 1.0f;

protected:
    Engine::CGameApplication* m_pGameApp;
    Engine::CRefPtr<CMiniGamePlayClock> m_pPlayClock;
};

// Makes the registered mini-game class of that name for the application; throws "Can't find mini-game class '%s'"
// for a name the type registry does not know, and the integer 1 for a class that is no mini-game.
Engine::CRefPtr<Engine::CGameState> CreateMiniGame(Engine::CGameApplication* pApp, const Engine::CString& className);
