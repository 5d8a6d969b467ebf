#pragma once
// The state that plays one chapter. For now it holds what the application's state machine reads and writes (the
// result, the continue, saving and location values, the play time, the pan/zoom view, the music playlist) and
// answers its calls without playing anything; the chapter itself comes with the game part's own work.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/app/PanZoomView.h"
#include "engine/reflection/TypeNode.h"
#include "game/part/MusicPlaylist.h"

#include <cstdint>
#include <memory>

// The member object that carries the current location number.
struct CPartLocation {
    int32_t m_nLocation = 0;
};

class CPartGame : public Engine::CGameState, public Engine::IPartGame {
    QV_CLASS_TYPE_NODE(CPartGame, Engine::CGameState)

public:
    CPartGame(Engine::CGameApplication* pApp, int32_t nChapterId);
    ~CPartGame() override;

    // --- The state ---
    void Refresh() override {}
    void Update(double fTime, double fElapsed) override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override {}
    // Loads the chapter.
    void Load() override;

    // --- What the application asks ---
    int32_t GetResult() const override { return m_nResult; }
    void SetContinueFlags() override { m_bContinue1 = m_bContinue2 = true; }
    int32_t* GetLocationValue() override { return m_pLocation ? &m_pLocation->m_nLocation : nullptr; }
    Engine::CPanZoomView* GetPanZoomView() override { return m_pPanZoomView.get(); }
    double GetPlayTime() const override { return m_fPlayTime; }
    bool IsSaveBlocked() const override { return m_bSaveBlocked; }
    bool IsChapterRunning() const override { return m_bChapterRunning; }
    bool GetDoNotSave(int32_t nIndex) const override { return nIndex == 0 ? m_bDoNotSave1 : m_bDoNotSave2; }
    void PrepareForSaving(bool bMiniGame) override;
    void FinishPendingStep() override {}
    void AfterStateLoad(bool bLoaded) override;
    void CompleteMiniGameBlock() override {}
    void CancelMiniGameBlock() override {}
    void DrawOverlay(bool /*bFlag*/, Engine::CReferenced* /*pObject*/) override {}
    int32_t GetChapterOrdinal() const override;
    void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nValue) override;
    void RestoreAfterMiniGame() override {}
    void SerializeState(CArchive& archive, uint32_t nVersion) override;
    void UpdateBehindMiniGame(double fTime, double fStep) override;
    void PlayCurrentTrack() override;
    Engine::CRefPtr<Engine::CReferenced> GetCommonSprites() const override { return m_pCommonSprites; }
    Engine::CRefPtr<Engine::CReferenced> GetCommonPlace() const override { return m_pCommonPlace; }

    const Engine::CRefPtr<CMusicPlaylist>& GetMusicPlaylist() const { return m_pPlaylist; }
    int32_t GetChapterId() const { return m_nChapterId; }
    Engine::CGameApplication* GetGameApplication() const { return m_pGameApp; }

    int32_t m_nResult = 0;
    bool m_bContinue1 = false;
    bool m_bContinue2 = false;
    bool m_bSaveBlocked = false;
    bool m_bChapterRunning = false;
    bool m_bDoNotSave1 = false;
    bool m_bDoNotSave2 = false;
    double m_fPlayTime = 0.0;
    // Play time of the chapter's mini-games, won or skipped.
    double m_fMiniGameTime = 0.0;
    int32_t m_nMiniGamesSkipped = 0;
    bool m_bStateLoaded = false;

private:
    Engine::CGameApplication* m_pGameApp;
    int32_t m_nChapterId;
    std::unique_ptr<CPartLocation> m_pLocation;
    std::unique_ptr<Engine::CPanZoomView> m_pPanZoomView;
    Engine::CRefPtr<CMusicPlaylist> m_pPlaylist;
    Engine::CRefPtr<Engine::CReferenced> m_pCommonPlace;
    Engine::CRefPtr<Engine::CReferenced> m_pCommonSprites;
};
