/*
 * Lets quest objects and hint steps reach the game part through the IQuestObjectHost interface,
 * without depending on CPartGame itself. A call arrives by virtual dispatch, goes through the one
 * held reference to an operation or member object of the game part, and the result returns
 * directly to the caller. The class keeps no state of its own besides that reference, so answers
 * follow the game part as it is at the moment of the call. Some calls belong together, such as
 * saving and restoring the transforms, and the order is left to the caller.
 */
#pragma once
// The game part's own answers to what its quest layer and hint steps ask of it (IQuestObjectHost): each handed
// to the member object or the game part's operation that does the work. A test double may derive from it and
// override what it watches.

#include "game/part/QuestObjectHost.h"

// A forward declaration is enough here because the class holds only a reference. Code that
// includes this header is therefore not rebuilt for changes in the game part; the method bodies
// that need the full type stay in the source file.
class CPartGame;

// Every method is an override, so a changed signature in the interface shows up here as a compile
// error instead of a silent new method. Adding a question to the interface means adding the
// override here and its forwarding body in the source file.
class CPartObjectHost : public IQuestObjectHost {
public:
    // Binds the reference and calls nothing on the game part, so it may run while the game part is
    // still being constructed. Calls to the other methods have to wait until the members they
    // reach exist.
    explicit CPartObjectHost(CPartGame& game) : m_game(game) {}
    // Copying is off so that the quest layer keeps to one host object, passed by reference or
    // pointer. An accidental pass by value fails to compile, and a derived double cannot be sliced
    // to this class.
    CPartObjectHost(const CPartObjectHost&) = delete;
    CPartObjectHost& operator=(const CPartObjectHost&) = delete;

    void OpenNotebook() override;
    void ShowHintCoinsTip() override;
    void OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep) override;
    void ShowNothingToDo() override;
    void StartHintsAtHintButton() override;
    // Not const because taking the mark is an action, unlike AreCombineHintsOn below, which is a
    // pure question.
    bool TakeStaleHintsMark() override;
    void PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep) override;

    CQuestLocationController* GetPlayerLocation() const override;
    const std::vector<CQuestObject*>& GetChapterObjects() const override;
    LogicSDK::CLogicDocument* GetChapterLogic() const override;
    Engine::CRefPtr<CInventoryPanel> GetInventoryPanel() const override;
    bool AreCombineHintsOn() const override;
    bool IsOnlyClicked(const CQuestObject* pObject) const override;
    // An override must match the interface's lack of const, so adding const here alone would break
    // the build.
    bool IsActionAvailableIn(const CQuestActionController& action, const CQuestLocationController& location) override;
    bool IsActionObjectAvailableIn(const CQuestActionObjectController& actionObject,
                                   const CQuestLocationController& location) override;

    Engine::CGameApplication* GetApplication() const override;
    bool NotifyOpenPuzzle(intptr_t nEvent) override;
    void RequestCursor(int32_t nKind) override;
    bool IsLocationChanging() const override;
    Engine::CRefPtr<CNotebook> GetNotebookWindow() const override;
    Engine::CRefPtr<CQuestMenuDlg> GetHudDialog() const override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateScreenEmitter(const Engine::CString& name) override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateInventoryEffect(const Engine::CString& name) override;
    void OnCrystalCollected() override;

    double ReadSetting(const char* pName) const override;
    int32_t ReadSettingInt(const char* pName) const override;
    bool IsTouchPlay() const override;
    bool IsSmallScreenLayout() const override;
    bool IsPlayerExpert() const override;
    bool IsPartBusy() const override;
    bool IsPlayerInputBlocked() const override;
    bool WasMouseButtonPressed(int32_t nButton) const override;
    bool WasMouseButtonReleased(int32_t nButton) const override;
    bool IsFrameLastStep() const override;
    // Both parameters are outputs; their values on entry are not used by the host.
    void GetDisplaySize(int32_t& nWidth, int32_t& nHeight) const override;
    int32_t GetDisplayHeight() const override;
    double GetChapterPlayTime() const override;
    int32_t GetChapterPosition() const override;

    Engine::Graphics::CGraphics* GetGraphicsDriver() const override;
    // Setting the transform is separate from reading the named ones below: none of those getters
    // is told here which transform was last applied.
    void SetDrawTransform(const Engine::Geometry::CMatrix23& transform) override;
    const Engine::Geometry::CMatrix23& GetViewTransform() const override;
    const Engine::Geometry::CMatrix23& GetWindowTransform() const override;
    const Engine::Geometry::CMatrix23& GetHudTransform() const override;
    const Engine::Geometry::CMatrix23& GetHudInverseTransform() const override;
    const Engine::Geometry::CMatrix23& GetZoomedBackgroundTransform() const override;
    const Engine::Geometry::CVector2& GetViewScale() const override;
    void KeepTransformsAside() override;
    void PutTransformsBack() override;
    Engine::Graphics::CTextureSet* GetCanvasTextureSet() override;
    CTweenGroup* GetGameTweenGroup() const override;
    CTweenGroup* GetUiTweenGroup() const override;

    void PlayEffectSound(const char* pName) override;
    void PlayInterfaceEffect(const char* pName) override;
    void PlayButtonClick() override;
    void PlayRequiredButtonClick() override;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetCommonSoundBank() override;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetLocationSoundBank() override;
    // Unlike the two banks above, this one depends on a music playlist being present, and the host
    // tests for that itself.
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetMusicSoundBank() override;

    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> GetPlaceFileHolder() override;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetCommonPlaceFile() const override;
    Engine::CRefPtr<Engine::Graphics::CSprFile> GetCommonSpriteFile() const override;
    Engine::CRefPtr<Engine::Graphics::CFont> GetTextFont() const override;
    Engine::CRefPtr<Engine::Graphics::CFont> GetDialogFont() const override;
    Engine::CGlimParticleSystem* GetGameEffects() const override;
    Engine::CGlimParticleSystem* GetEffectFiles() const override;
    Engine::CRefPtr<Engine::CGlimParticleFile> GetCreatedEffects() const override;
    void SetEffectsView(const std::array<float, 12>& view) override;
    void RenderObjectEmitter(const Engine::CGlimEmitterInstance* pEmitter) override;
    void RenderCreatedEmitter(const Engine::CGlimEmitterInstance* pEmitter) override;

    void ShowHintBalloonText(const Engine::CString& text, bool bUsePoint, bool bKeepPoint, bool bAbove,
                             int32_t nTipKind, bool bHigh, int32_t x, int32_t y) override;
    void UseSelectionOn(CQuestObject* pTarget, double fNow, double fStep) override;
    // Takes a const object because only its identity is needed to find the fade, while
    // StartObjectFade receives the whole description of the animation.
    bool StopObjectFade(const CQuestObject* pObject) override;
    void StartObjectFade(const SObjectAnimation& fade) override;

    float GetHeldItemScale() const override;
    void ResetHeldItemTime() override;
    bool IsSwapOnSelect() const override;
    bool IsDialogOverPanel() const override;
    void AttachCursorItem(CQuestObject* pObject) override;
    bool CombineItems(CQuestObject* pFirst, CQuestObject* pSecond, double fNow, double fStep) override;
    void CloseCombineWindows() override;

    Engine::CRefPtr<CQuestTutorial> GetTutorialWindow() override;
    void TellTutorialOfUse(CQuestObject* pItem, CQuestObject* pTarget) override;
    // One method covers both directions, so callers report each change once and not the current
    // state in every frame; repeating true would count the same character again.
    void CountCharacterShown(bool bShown) override;
    float GetCharacterDim() const override;
    bool IsHudMessageShown() const override;
    void ShowIncorrectClick() override;
    void MarkHintsStale() override;
    Engine::Geometry::CVector2 GetHintStartPoint() const override;
    void GetHintButtonPosition(Engine::Geometry::CVector2& out, const CQuestObject* pReference,
                               Engine::Geometry::CVector2* pOut1, Engine::Geometry::CVector2* pOut2,
                               bool bScreenSpace) const override;
    CQuestHintList& GetChapterHintList() override;
    void FocusViewOn(const Engine::Geometry::CVector2& point) override;
    Engine::Geometry::CRect GetTouchSquare(const Engine::Geometry::CVector2& point) const override;
    const Engine::Geometry::CRect* FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const override;
    void ClearCursorRequest() override;
    void DrawDebugLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha, float x,
                       float y) override;
    void ComputeWindowTransforms(CQuestLocationController* pLocation, bool bZoom, float fFactor, bool bOvershoot,
                                 float fProgress) override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateLocationEmitter(const Engine::CString& name) override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateCommonEmitter(const Engine::CString& name) override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateChapterEmitter(const Engine::CString& name) override;

    void FireDeferredSummators() override;
    void FirePuzzleBlockOutputs(LogicSDK::CLogicBlock* pBlock) override;
    void RecordPuzzleResult(bool bSkipped, double fSeconds, int32_t nDoNotCount) override;
    bool IsCoinPanelHovered(float fExpansion) const override;
    void OnLocationComplete(CQuestLocationController* pLocation) override;

    // Returned by value and built by the free function GetViewMatrix from the game part, whereas
    // GetViewTransform hands out a reference from the spaces object. The names are close but the
    // sources differ, so do not replace one with the other.
    Engine::Geometry::CMatrix23 GetPanZoomMatrix() const override;

    bool AreCheatsOn() const override;
    bool AreAchievementsOn() const override;
    bool IsAutoPlayOn() const override;
    // A reference cannot say that there is no locale manager, so the environment must have one
    // before this is called.
    Engine::CLocaleManager& GetLocale() const override;
    int32_t GetDisplayWidth() const override;

private:
    // Not owned: the game part must outlive the host. Since a reference member does not pass
    // constness on, the const methods above can still call operations that change the game part,
    // so const here promises nothing about its state. It is private, so a derived test double
    // overrides the methods instead of reaching for the game part.
    CPartGame& m_game;
};
