// The game part's own answers to its quest layer and hint steps, each handed to the member object or the game
// part's operation that does the work.

#include "game/part/PartObjectHost.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "sdk/particles/host/GlimEmitterInstance.h"

// --- The notebook, the tips, the parts and the hints ---

void CPartObjectHost::OpenNotebook() { m_game.OpenNotebook(); }

void CPartObjectHost::ShowHintCoinsTip() { m_game.ShowHintCoinsTip(); }

// All four arguments go on as they came, the put flag included, so both the putting and its
// reverse reach the game part through this one call.
void CPartObjectHost::OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep)
{
    m_game.OnHiddenPartPut(pObject, bPut, fTime, fStep);
}

void CPartObjectHost::ShowNothingToDo() { m_game.ShowNothingToDo(); }

// Starting the hints and playing the automatic hint both go to the hint button object, while the
// stale mark and the combine setting belong to the separate hints object.
void CPartObjectHost::StartHintsAtHintButton() { m_game.GetHintButton().StartHintsAtButton(); }

// Works on the same hints object as MarkHintsStale, so a mark set there is the one taken here. The
// method is not const, so count on a call changing that object and ask once per decision.
bool CPartObjectHost::TakeStaleHintsMark() { return m_game.GetHints().TakeStale(); }

void CPartObjectHost::PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep)
{
    m_game.GetHintButton().PlayAutoHint(bMayOpenMap, fGameTime, fGameStep);
}

// --- What the hint search reads ---

CQuestLocationController* CPartObjectHost::GetPlayerLocation() const { return m_game.GetCurrentLocation(); }

// No copy of the list is made here. A caller that loops over the reference must not do anything in
// the loop that adds or removes chapter objects, since a change to a vector can invalidate its
// iterators.
const std::vector<CQuestObject*>& CPartObjectHost::GetChapterObjects() const
{
    return m_game.GetChapter().GetQuestObjects();
}

// The chapter is asked again on each call and the raw pointer carries no ownership, so fetch it
// when needed instead of keeping it across a change of chapter.
LogicSDK::CLogicDocument* CPartObjectHost::GetChapterLogic() const { return m_game.GetChapter().GetChapterDocument(); }

Engine::CRefPtr<CInventoryPanel> CPartObjectHost::GetInventoryPanel() const { return m_game.GetInventory(); }

bool CPartObjectHost::AreCombineHintsOn() const { return m_game.GetHints().AreCombineHintsOn(); }

// The rule for what counts as only clicked lives in the game part's IsMerelyClickable; change it
// there and the hint search follows.
bool CPartObjectHost::IsOnlyClicked(const CQuestObject* pObject) const { return m_game.IsMerelyClickable(pObject); }

// The hidden scenes object decides, from the action and the location together. The method is not
// const, so it cannot be called through a const host although it reads like a plain question.
bool CPartObjectHost::IsActionAvailableIn(const CQuestActionController& action,
                                          const CQuestLocationController& location)
{
    return m_game.GetHiddenScenes().IsActionAvailable(action, location);
}

// The counterpart of IsActionAvailableIn for a single object of an action. It has its own check in
// the hidden scenes object, so a change to one rule does not carry over to the other.
bool CPartObjectHost::IsActionObjectAvailableIn(const CQuestActionObjectController& actionObject,
                                                const CQuestLocationController& location)
{
    return m_game.GetHiddenScenes().IsActionObjectAvailable(actionObject, location);
}

// --- What the quest objects read and set off ---

Engine::CGameApplication* CPartObjectHost::GetApplication() const { return m_game.GetGameApplication(); }

// The caller names only the event, not the puzzle: the interaction object finds the receiver
// itself, and its answer comes back unchanged.
bool CPartObjectHost::NotifyOpenPuzzle(intptr_t nEvent)
{
    return m_game.GetInteraction().NotifyActiveLogicObject(nEvent);
}

// The request lands in the same pointer object that ClearCursorRequest empties, so a clear made
// after a request in the same step undoes it.
void CPartObjectHost::RequestCursor(int32_t nKind) { m_game.GetPointer().Request(nKind); }

bool CPartObjectHost::IsLocationChanging() const { return m_game.IsTransitionRunning(); }

Engine::CRefPtr<CNotebook> CPartObjectHost::GetNotebookWindow() const { return m_game.GetNotebook(); }

// The dialog is reached in two steps, through the HUD object and then its dialog, so the HUD
// object must exist before this is called.
Engine::CRefPtr<CQuestMenuDlg> CPartObjectHost::GetHudDialog() const { return m_game.GetHud().GetHudDialog(); }

// The five emitter makers of this class all go to the navigation object and differ only in the
// method they pick there. This one takes CreateAbsEmitter; choosing another maker for the same
// name means another creation path, not just another label.
Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateScreenEmitter(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateAbsEmitter(name);
}

Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateInventoryEffect(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateInventoryEmitter(name);
}

void CPartObjectHost::OnCrystalCollected() { m_game.GetInteraction().OnCrystalCollected(); }

// --- The game's settings, the player's device and the game part's state ---

double CPartObjectHost::ReadSetting(const char* pName) const { return m_game.GetSetting(pName); }

// Asks the game part for an integer directly instead of casting the result of ReadSetting, so how
// a fractional setting becomes whole is decided by GetSettingInt and not here.
int32_t CPartObjectHost::ReadSettingInt(const char* pName) const { return m_game.GetSettingInt(pName); }

bool CPartObjectHost::IsTouchPlay() const { return m_game.IsTouchInput(); }

bool CPartObjectHost::IsSmallScreenLayout() const { return m_game.IsSmallLayout(); }

bool CPartObjectHost::IsPlayerExpert() const { return m_game.IsExpertMode(); }

bool CPartObjectHost::IsPartBusy() const { return m_game.IsBusy(); }

bool CPartObjectHost::IsPlayerInputBlocked() const { return m_game.IsInputBlocked(); }

// Nothing is remembered here in spite of the past tense in the name: the answer is what the game
// part says at the moment of the call, so ask in the step that needs it.
bool CPartObjectHost::WasMouseButtonPressed(int32_t nButton) const { return m_game.IsMouseButtonPressed(nButton); }

bool CPartObjectHost::WasMouseButtonReleased(int32_t nButton) const { return m_game.IsMouseButtonReleased(nButton); }

bool CPartObjectHost::IsFrameLastStep() const { return m_game.IsLastStep(); }

// Both outputs come from the back buffer size. GetDisplayHeight asks for the screen height and
// GetDisplayWidth asks the environment, so do not assume that the three agree when mixing them in
// one calculation.
void CPartObjectHost::GetDisplaySize(int32_t& nWidth, int32_t& nHeight) const
{
    m_game.GetBackBufferSize(nWidth, nHeight);
}

int32_t CPartObjectHost::GetDisplayHeight() const { return m_game.GetScreenHeight(); }

double CPartObjectHost::GetChapterPlayTime() const { return m_game.GetPlayTime(); }

int32_t CPartObjectHost::GetChapterPosition() const { return m_game.GetChapterOrdinal(); }

// --- Drawing: the graphics, the transforms, the tween clocks ---

Engine::Graphics::CGraphics* CPartObjectHost::GetGraphicsDriver() const { return m_game.GetDrawGraphics(); }

// Takes effect through the game part's ApplyTransform. Code that changes the transform for a while
// should bracket the change with KeepTransformsAside and PutTransformsBack.
void CPartObjectHost::SetDrawTransform(const Engine::Geometry::CMatrix23& transform)
{
    m_game.ApplyTransform(transform);
}

// This and the other transform getters that return a reference hand on what the spaces object
// gives. Copy the matrix if the value must survive a later recalculation, because a reference
// would not hold the old one.
const Engine::Geometry::CMatrix23& CPartObjectHost::GetViewTransform() const { return m_game.GetSpaces().GetView(); }

const Engine::Geometry::CMatrix23& CPartObjectHost::GetWindowTransform() const
{
    return m_game.GetSpaces().GetWindow();
}

const Engine::Geometry::CMatrix23& CPartObjectHost::GetHudTransform() const { return m_game.GetSpaces().GetHud(); }

const Engine::Geometry::CMatrix23& CPartObjectHost::GetHudInverseTransform() const
{
    // The inverse is fetched ready from the spaces object and not worked out from GetHudTransform
    // here, so the two stay a matching pair only as far as the spaces object keeps them so.
    return m_game.GetSpaces().GetHudInverse();
}

const Engine::Geometry::CMatrix23& CPartObjectHost::GetZoomedBackgroundTransform() const
{
    return m_game.GetSpaces().GetZoomedBackground();
}

const Engine::Geometry::CVector2& CPartObjectHost::GetViewScale() const { return m_game.GetSpaces().GetViewScale(); }

// Must come before the matching PutTransformsBack. The host neither counts nor checks the pair, so
// an early return between the two calls leaves the changed transforms in place.
void CPartObjectHost::KeepTransformsAside() { m_game.SaveTransforms(); }

void CPartObjectHost::PutTransformsBack() { m_game.RestoreTransforms(); }

Engine::Graphics::CTextureSet* CPartObjectHost::GetCanvasTextureSet() { return m_game.GetTextureSet(); }

// Game and interface tweens are separate groups from the same clocks object. Pick the group by the
// clock the tween should follow, since the host does not sort them out.
CTweenGroup* CPartObjectHost::GetGameTweenGroup() const { return m_game.GetClocks().GetGameTweens(); }

CTweenGroup* CPartObjectHost::GetUiTweenGroup() const { return m_game.GetClocks().GetUiTweens(); }

// --- Sound ---

void CPartObjectHost::PlayEffectSound(const char* pName) { m_game.PlaySoundFX(pName); }

void CPartObjectHost::PlayInterfaceEffect(const char* pName) { m_game.PlayInterfaceSound(pName); }

// Both button sounds go through the connectors object and take no name, unlike the two effect
// methods above, which pass the caller's sound name to the game part.
void CPartObjectHost::PlayButtonClick() { m_game.GetConnectors().PlayButtonSound(); }

void CPartObjectHost::PlayRequiredButtonClick() { m_game.GetConnectors().PlayRequiredButtonSound(); }

Engine::CRefPtr<Engine::Sound::CSampleBankFile> CPartObjectHost::GetCommonSoundBank()
{
    return m_game.GetCommonSampleBank();
}

// The bank is looked up in the resources at each call. A pointer kept from an earlier call goes on
// referring to the earlier bank if the resources have since switched to another.
Engine::CRefPtr<Engine::Sound::CSampleBankFile> CPartObjectHost::GetLocationSoundBank()
{
    return m_game.GetResources().GetLocationBank();
}

Engine::CRefPtr<Engine::Sound::CSampleBankFile> CPartObjectHost::GetMusicSoundBank()
{
    // Without a playlist the result is an empty pointer, and GetBank is not called. With one, the
    // result is whatever GetBank returns, so callers must be ready for an empty pointer before
    // using the bank.
    return m_game.GetMusicPlaylist() ? m_game.GetMusicPlaylist()->GetBank() : nullptr;
}

// --- The chapter's files: places, sprites, fonts and effects ---

Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> CPartObjectHost::GetPlaceFileHolder()
{
    return m_game.GetPlaceFileManager();
}

Engine::CRefPtr<PlaceSDK::CPlaceFile> CPartObjectHost::GetCommonPlaceFile() const
{
    return m_game.GetResources().GetCommonPlace();
}

Engine::CRefPtr<Engine::Graphics::CSprFile> CPartObjectHost::GetCommonSpriteFile() const
{
    return m_game.GetResources().GetCommonSprites();
}

Engine::CRefPtr<Engine::Graphics::CFont> CPartObjectHost::GetTextFont() const
{
    return m_game.GetResources().GetTextFont();
}

Engine::CRefPtr<Engine::Graphics::CFont> CPartObjectHost::GetDialogFont() const
{
    return m_game.GetResources().GetDialogFont();
}

// The two particle systems and the created effects file are three separate things in the
// resources; the first two come back as raw pointers that the caller must not delete.
Engine::CGlimParticleSystem* CPartObjectHost::GetGameEffects() const { return m_game.GetResources().GetGameEffects(); }

Engine::CGlimParticleSystem* CPartObjectHost::GetEffectFiles() const { return m_game.GetResources().GetEffectFiles(); }

Engine::CRefPtr<Engine::CGlimParticleFile> CPartObjectHost::GetCreatedEffects() const
{
    return m_game.GetResources().GetCreatedEffects();
}

void CPartObjectHost::SetEffectsView(const std::array<float, 12>& view) { m_game.GetResources().SetEffectsView(view); }

// The host does not look at which kind of emitter it is given. The caller has to choose between
// this method and RenderCreatedEmitter, and the two take the same type, so the compiler cannot
// catch a wrong choice.
void CPartObjectHost::RenderObjectEmitter(const Engine::CGlimEmitterInstance* pEmitter)
{
    m_game.GetResources().RenderObjectEmitter(pEmitter);
}

void CPartObjectHost::RenderCreatedEmitter(const Engine::CGlimEmitterInstance* pEmitter)
{
    m_game.GetResources().RenderCreatedEmitter(pEmitter);
}

// --- The player's actions and the object fades ---

void CPartObjectHost::ShowHintBalloonText(const Engine::CString& text, bool bUsePoint, bool bKeepPoint, bool bAbove,
                                          int32_t nTipKind, bool bHigh, int32_t x, int32_t y)
{
    // Flags and integers convert into each other silently, so the order matters: a tip kind put in
    // the place of bAbove would still compile, and a kind of 2 would simply arrive as true.
    m_game.GetDialogSteps().ShowHintBalloon(text, bUsePoint, bKeepPoint, bAbove, nTipKind, bHigh, x, y);
}

// Only the target is passed. The item being used is the selection that the interaction object
// finds for itself, so it must be set before the call.
void CPartObjectHost::UseSelectionOn(CQuestObject* pTarget, double fNow, double fStep)
{
    m_game.GetInteraction().ApplySelectedObject(pTarget, fNow, fStep);
}

// Stopping goes through the connectors object, whereas StartObjectFade adds straight to the
// animation list. The result is the one RemoveObjectAnimation gives, so callers can act on it.
bool CPartObjectHost::StopObjectFade(const CQuestObject* pObject)
{
    return m_game.GetConnectors().RemoveObjectAnimation(pObject);
}

void CPartObjectHost::StartObjectFade(const SObjectAnimation& fade) { m_game.GetObjectAnimations().Add(fade); }

// --- The inventory's selection and combining ---

float CPartObjectHost::GetHeldItemScale() const { return m_game.GetSelection().GetItemScale(); }

// Shares the selection object with the item scale and the cursor item, so the time reset here
// belongs to whatever that object holds at the moment.
void CPartObjectHost::ResetHeldItemTime() { m_game.GetSelection().ResetHeldItemTime(); }

bool CPartObjectHost::IsSwapOnSelect() const { return m_game.GetSelection().IsSwapOnSelect(); }

bool CPartObjectHost::IsDialogOverPanel() const { return m_game.GetSelection().IsDialogOverPanel(); }

void CPartObjectHost::AttachCursorItem(CQuestObject* pObject) { m_game.GetSelection().AttachCursorItem(pObject); }

// The order of the two items is kept on the way to ExecuteSharedAction, and the result says what
// that call reported. The host does not try the pair the other way round; a caller that wants this
// must call again.
bool CPartObjectHost::CombineItems(CQuestObject* pFirst, CQuestObject* pSecond, double fNow, double fStep)
{
    return m_game.GetConnectors().ExecuteSharedAction(pFirst, pSecond, fNow, fStep);
}

void CPartObjectHost::CloseCombineWindows() { m_game.CloseCombineViews(); }

// --- The tutorial, the messages, the hints and the view ---

Engine::CRefPtr<CQuestTutorial> CPartObjectHost::GetTutorialWindow() { return m_game.GetTutorial(); }

// The item comes first and the target second. Both have the same type, so swapping them compiles
// and would tell the tutorial the reverse of what happened.
void CPartObjectHost::TellTutorialOfUse(CQuestObject* pItem, CQuestObject* pTarget)
{
    m_game.GetInteraction().NotifyTutorialApply(pItem, pTarget);
}

void CPartObjectHost::CountCharacterShown(bool bShown)
{
    // One call counts one character, and the flag only picks the direction. Each true needs a
    // later false: showing two characters and hiding one means two calls to the shown count and
    // one to the hidden count, leaving one still to be hidden.
    if (bShown)
        m_game.GetMessages().CountCharacterShown();
    else
        m_game.GetMessages().CountCharacterHidden();
}

float CPartObjectHost::GetCharacterDim() const { return m_game.GetFrame().GetCharacterDim(); }

bool CPartObjectHost::IsHudMessageShown() const { return m_game.GetInteraction().IsHudMessageShown(); }

void CPartObjectHost::ShowIncorrectClick() { m_game.GetDialogSteps().ShowIncorrectClickMessage(); }

void CPartObjectHost::MarkHintsStale() { m_game.GetHints().MarkStale(); }

Engine::Geometry::CVector2 CPartObjectHost::GetHintStartPoint() const { return m_game.GetHints().GetStartPoint(); }

void CPartObjectHost::GetHintButtonPosition(Engine::Geometry::CVector2& out, const CQuestObject* pReference,
                                            Engine::Geometry::CVector2* pOut1, Engine::Geometry::CVector2* pOut2,
                                            bool bScreenSpace) const
{
    // The main result is written to out. The two further pointers go on untested, so a null given
    // here reaches GetHudControlPosition as a null.
    m_game.GetHintButton().GetHudControlPosition(out, pReference, pOut1, pOut2, bScreenSpace);
}

// The reference is not const, so what the caller adds or removes changes the list itself and not a
// private copy.
CQuestHintList& CPartObjectHost::GetChapterHintList() { return m_game.GetHintList(); }

void CPartObjectHost::FocusViewOn(const Engine::Geometry::CVector2& point)
{
    m_game.GetInteraction().FocusViewOnObject(point);
}

Engine::Geometry::CRect CPartObjectHost::GetTouchSquare(const Engine::Geometry::CVector2& point) const
{
    return m_game.GetInteraction().GetTouchSquare(point);
}

// The answer is a pointer, not a value as in GetTouchSquare, so test it before use and do not keep
// it longer than the step that asked.
const Engine::Geometry::CRect* CPartObjectHost::FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const
{
    return m_game.GetFrame().FindTouchHitArea(pObject);
}

void CPartObjectHost::ClearCursorRequest() { m_game.GetPointer().Clear(); }

void CPartObjectHost::DrawDebugLine(const Engine::CString& text, int32_t nFlags, uint32_t nColour, float fAlpha,
                                    float x, float y)
{
    m_game.GetRenderer().GetDebugTextLines().DrawDebugTextLine(text, nFlags, nColour, fAlpha, x, y);
}

void CPartObjectHost::ComputeWindowTransforms(CQuestLocationController* pLocation, bool bZoom, float fFactor,
                                              bool bOvershoot, float fProgress)
{
    // Flags and factors alternate in this list and convert into each other without an error. If
    // bZoom and fFactor changed places, a factor of 0.5 would arrive as true and the flag as 0 or
    // 1.
    m_game.GetNavigation().ComputeWindowTransforms(pLocation, bZoom, fFactor, bOvershoot, fProgress);
}

Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateLocationEmitter(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateEmitter(name);
}

Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateCommonEmitter(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateCommonObjectEmitter(name);
}

Engine::CRefPtr<Engine::CGlimEmitterInstance> CPartObjectHost::CreateChapterEmitter(const Engine::CString& name)
{
    return m_game.GetNavigation().CreateChapterObjectEmitter(name);
}

// --- The locations' puzzles and lists ---

void CPartObjectHost::FireDeferredSummators() { m_game.GetConnectors().FireDeferredSummators(); }

void CPartObjectHost::FirePuzzleBlockOutputs(LogicSDK::CLogicBlock* pBlock)
{
    m_game.GetPuzzles().FireBlockOutputs(pBlock);
}

// The last argument is an integer and not a flag, and it goes on with its full value; narrowing it
// to a bool on the way would lose the difference between nonzero values.
void CPartObjectHost::RecordPuzzleResult(bool bSkipped, double fSeconds, int32_t nDoNotCount)
{
    m_game.RecordMiniGameResult(bSkipped, fSeconds, nDoNotCount);
}

bool CPartObjectHost::IsCoinPanelHovered(float fExpansion) const
{
    return m_game.GetHudControls().IsCoinPanelHovered(fExpansion);
}

void CPartObjectHost::OnLocationComplete(CQuestLocationController* pLocation)
{
    m_game.GetNavigation().OnLocationComplete(pLocation);
}

// --- The pan and zoom view ---

Engine::Geometry::CMatrix23 CPartObjectHost::GetPanZoomMatrix() const { return GetViewMatrix(m_game); }

// --- What the game part reads of its application ---

bool CPartObjectHost::AreCheatsOn() const { return m_game.GetEnvironment().AreCheatsActive(); }

// The five answers in this last group come from the game part's environment object, so a test can
// change them all by giving the game part another environment.
bool CPartObjectHost::AreAchievementsOn() const { return m_game.GetEnvironment().AreAchievementsEnabled(); }

bool CPartObjectHost::IsAutoPlayOn() const { return m_game.GetEnvironment().IsAutoPlayActive(); }

Engine::CLocaleManager& CPartObjectHost::GetLocale() const { return m_game.GetEnvironment().GetLocaleManager(); }

int32_t CPartObjectHost::GetDisplayWidth() const { return m_game.GetEnvironment().GetScreenWidth(); }
