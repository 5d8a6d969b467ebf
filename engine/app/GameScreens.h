#pragma once
// The screen states and the mini-games are classes of the game's libraries above the shell. The game application
// makes them through the makers those libraries register from their static initialisers, and reads and writes them
// through the views below, which each state class implements beside CGameState. The application never names the
// classes themselves.

#include "engine/app/GameState.h"
#include "engine/core/String.h"

#include <cstdint>

class CArchive;

namespace LogicSDK {
class CLogicBlock;
}

namespace Engine {

class CGameApplication;
class CPanZoomView;

// The splash screen.
class ISplashScreen {
public:
    virtual ~ISplashScreen() = default;
    // 1 when done; 0 while running.
    virtual int32_t GetResult() const = 0;
};

// The video screen.
class IVideoScreen {
public:
    virtual ~IVideoScreen() = default;
    // 1 back to the menu, 2 start the game, 3 quit; 0 while running.
    virtual int32_t GetResult() const = 0;
    // Sets the first flag byte (played from the main menu's extras).
    virtual void SetFirstFlag() = 0;
    // Sets the second flag byte (played after the main menu).
    virtual void SetSecondFlag() = 0;
    // Clears the 64-bit time value.
    virtual void ClearTime() = 0;
};

// The credits screen.
class ICreditsScreen {
public:
    virtual ~ICreditsScreen() = default;
    // 1 when done.
    virtual int32_t GetResult() const = 0;
    // The flag byte: shown from the main menu.
    virtual void SetShownFromMenu(bool bFromMenu) = 0;
};

// The introduction of a chapter.
class IChapterIntro {
public:
    virtual ~IChapterIntro() = default;
    // 1 start the chapter, 2 show the credits.
    virtual int32_t GetResult() const = 0;
};

// The main menu.
class IMainMenu {
public:
    virtual ~IMainMenu() = default;
    // 1 to 8 (the transition table); 0 while running.
    virtual int32_t GetResult() const = 0;
    // Where the menu's music resumes (the played fraction, -1 for the start).
    virtual void SetMusicProgress(double fProgress) = 0;
    // The survey order variant, 0 to 3.
    virtual int32_t GetSurveyVariant() const = 0;
    // Whether result 7 may show the credits.
    virtual bool HasCreditsFlag() const = 0;
};

// The mini-game's starting logic block as the application hands it over.
struct SMiniGameBlock {
    // The block itself (the logic graph owns it); null when not given.
    LogicSDK::CLogicBlock* pLogicBlock = nullptr;
    CString name;
    bool bFlag1 = true;
    bool bFlag2 = false;
    // The block has the property "MiniGameDelayBlackBelow", and its value.
    bool bHasDelayBlackBelow = false;
    bool bDelayBlackBelow = false;
};

// What the game part builds from a logic block to start a mini-game.
struct SMiniGameParams {
    CString className;
    CString placeFile;
    CString menuPlaceFile;
    CString particleFile;
    // No block: pBlock is null and the flags take their defaults.
    const SMiniGameBlock* pBlock = nullptr;
    CString stringParam;
    int32_t nIntParam = 0;
    int32_t nSecondInt = 0;
    CString hintTextId;
    bool bFlag = false;
    // The inventory panel's rectangle: left, top, right, bottom.
    int32_t anInventoryRect[4] = {};
};

// A mini-game running over the game part.
class IMiniGame {
public:
    virtual ~IMiniGame() = default;
    // Takes the start parameters (the class name becomes its name; a missing block gives the default flags).
    virtual void SetStartParameters(const SMiniGameParams& params) = 0;
    // Won or skipped, and its end has run out: the application reports WIN or SKIPPED.
    virtual bool IsDone() const = 0;
    virtual bool IsSkipped() const = 0;
    // Abandoned, and its end has run out: the application reports LOSE.
    virtual bool IsLost() const = 0;
    virtual bool IsActive() const = 0;
    // The music of the game part stays off when the mini-game ends.
    virtual bool KeepsMusic() const = 0;
    // The first of the starting block's flags as handed over: the game can be won.
    virtual bool GetBlockFlag1() const = 0;
    // The opacity of the black backdrop under the mini-game.
    virtual float GetBackdropOpacity() const = 0;
    // Whole seconds of play (its tween group's current time minus its start time, truncated).
    virtual int32_t GetPlaySeconds() const = 0;
    virtual void CloseDialogs() = 0;
    // Releases its place files (low-memory mode).
    virtual void ReleaseScenes() = 0;
    // Its own view set-up around its drawing (window transform and fade alpha; the frame, dialogs and the view put
    // back).
    virtual void BeginDraw() = 0;
    virtual void EndDraw() = 0;
};

// The game part: the state that plays one chapter.
class IPartGame {
public:
    virtual ~IPartGame() = default;
    // 1 chapter finished, 2 back to the menu, 3 quit; 0 while playing.
    virtual int32_t GetResult() const = 0;
    // Sets both continue flags (started from the video screen).
    virtual void SetContinueFlags() = 0;
    // The location object: null when the game part has none.
    virtual int32_t* GetLocationValue() = 0;
    virtual CPanZoomView* GetPanZoomView() = 0;
    // Seconds of play of the chapter.
    virtual double GetPlayTime() const = 0;
    virtual bool IsSaveBlocked() const = 0;
    virtual bool IsChapterRunning() const = 0;
    // The two do-not-save flags (0 or 1).
    virtual bool GetDoNotSave(int32_t nIndex) const = 0;
    // Gets ready to be saved; bMiniGame tells whether a mini-game was running.
    virtual void PrepareForSaving(bool bMiniGame) = 0;
    // Finishes a pending step when only the second do-not-save flag is clear.
    virtual void FinishPendingStep() = 0;
    // The step after the saved state was (or was not) read.
    virtual void AfterStateLoad(bool bLoaded) = 0;
    virtual void CompleteMiniGameBlock() = 0;
    virtual void CancelMiniGameBlock() = 0;
    // Draws its overlay above a running mini-game.
    virtual void DrawOverlay(bool bFlag, CReferenced* pObject) = 0;
    // 1-based position of its chapter in the chapter order; -1 when absent.
    virtual int32_t GetChapterOrdinal() const = 0;
    // Adds a mini-game's play time to the chapter statistics.
    virtual void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nValue) = 0;
    // Restores its place resources after a mini-game (low-memory mode).
    virtual void RestoreAfterMiniGame() = 0;
    // Marks the resources of the places it shows now as in use, before the application frees what nothing uses.
    virtual void FlagPlacesInUse() = 0;
    // Writes or reads the chapter's state by the archive's direction.
    virtual void SerializeState(CArchive& archive, uint32_t nVersion) = 0;
    // Its update while a mini-game runs over it.
    virtual void UpdateBehindMiniGame(double fTime, double fStep) = 0;
    // Its music playlist plays its current track.
    virtual void PlayCurrentTrack() = 0;
    // Its common sprite file and common place file (counted; empty while its chapter has not loaded them).
    virtual CRefPtr<CReferenced> GetCommonSprites() const = 0;
    virtual CRefPtr<CReferenced> GetCommonPlace() const = 0;
};

// The common files a mini-game builds its dialogs from, as the application hands them over.
struct SCommonResources {
    CRefPtr<CReferenced> pSprites;
    CRefPtr<CReferenced> pPlace;
};

// The makers the game's libraries fill in; a maker left empty makes the application throw when it needs it.
struct SGameScreenMakers {
    CRefPtr<CGameState> (*pSplashScreen)(CGameApplication* pApp) = nullptr;
    CRefPtr<CGameState> (*pVideoScreen)(CGameApplication* pApp, int32_t nVideo) = nullptr;
    CRefPtr<CGameState> (*pCreditsScreen)(CGameApplication* pApp) = nullptr;
    CRefPtr<CGameState> (*pChapterIntro)(CGameApplication* pApp, int32_t nChapterId) = nullptr;
    CRefPtr<CGameState> (*pMainMenu)(CGameApplication* pApp, bool bFlag) = nullptr;
    CRefPtr<CGameState> (*pPartGame)(CGameApplication* pApp, int32_t nChapterId) = nullptr;
    // Creates the mini-game class of that name; throws "Can't find mini-game class '%s'" for an unknown name.
    CRefPtr<CGameState> (*pMiniGame)(CGameApplication* pApp, const CString& className) = nullptr;
};

// The process's makers.
SGameScreenMakers& GetGameScreenMakers();

// The view of the kind on a state; null when the state is of another kind (or null).
template <class TView>
TView* ScreenView(CGameState* pState) {
    return dynamic_cast<TView*>(pState);
}

}  // namespace Engine
