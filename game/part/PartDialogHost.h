/*
 * Lets the dialogs depend on an interface instead of on the whole game part, which is only forward
 * declared here. A dialog calls through IChapterDialogHost, and the implementation turns the call
 * into one on the game part.
 */
#pragma once
// The game part as its chapter map and tutorial see it: their host, answered from the game part's state and its
// guidance marks.

#include "game/dialogs/ChapterDialogHost.h"

class CPartGame;

class CPartDialogHost final : public IChapterDialogHost {
public:
    // Only binds the reference and calls nothing on the part, so a host can be built while the
    // part itself is still under construction.
    explicit CPartDialogHost(CPartGame& part) : m_part(part) {}
    CPartDialogHost(const CPartDialogHost&) = delete;
    CPartDialogHost& operator=(const CPartDialogHost&) = delete;

    Engine::CGameApplication* GetGameApplication() const override;
    double GetSetting(const char* pName) const override;
    bool IsTouchInput() const override;
    bool IsAutoPlayActive() const override;
    int32_t GetChapterId() const override;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> GetPlaceFileManager() override;
    Engine::CRefPtr<CQuestTutorial> GetTutorial() override;
    const Engine::Geometry::CMatrix23& GetDesignToScreen() const override;
    Engine::Graphics::CSprFile* GetCommonSpriteFile() const override;
    Engine::CRefPtr<Engine::Graphics::CFont> GetDialogFont() const override;
    void PlayInterfaceSound(const char* pName) override;
    int32_t GetLocationCount() const override;
    PlaceSDK::CPlaceObjectInstance* GetLocationMapMarker(int32_t nIndex) const override;
    int32_t GetCurrentLocationIndex() const override;
    void SetHintAnchor(int32_t x, int32_t y) override;
    void OnMapLocationClicked() override;
    void PutTutorialBalloonAtOrigin() override;

private:
    // Not owned: the game part must outlive this host, since every method goes through the
    // reference.
    CPartGame& m_part;
};
