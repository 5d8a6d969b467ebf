#pragma once
// The game's content above the shell (sound banks, texture format, sprite, place and map files, fonts, the loading
// place) as start-up, the loading screen, the cheat keys and the stop use it. The game library, which sees the
// renderer, the sound manager and the place files, implements it and registers its maker from a static initialiser;
// a program without the game (the shell's own tests) has no content and skips those steps.

#include "engine/core/LocaleManager.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

namespace Engine {

class CApplication;
class CGraphicsDriver;
class ILoadingWorkSource;

class IGameContent {
public:
    virtual ~IGameContent() = default;
    // Chooses and keeps the texture format; throws when no format is available.
    virtual void ChooseTextureFormat() = 0;
    // Registers the sample banks with the sound manager, sets their sound folder and loads the bank file (throws
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" when it is missing).
    virtual void LoadSoundBanks(const CString& folder, const CString& bankFile) = 0;
    // Reads the bank file into the banks again.
    virtual void ReloadSoundBanks(const CString& bankFile) = 0;
    // Makes the sprite, place, map and sample file holders, each replacing a previous one.
    virtual void MakeResourceHolders() = 0;
    // Loads the global loading place, the common sprite file and the fonts file (kept for the run).
    virtual void LoadCommonFiles() = 0;
    // Makes a font from the active locale's record and the fonts file.
    virtual void CreateFont(const CString& fontId, const CLocaleManager::CFontInfo& info) = 0;
    // Finds the sound part (throws "Can't find sound part '%s'") and creates its samples when not created yet.
    virtual void PrepareSoundPart(const CString& name) = 0;
    // The named part of the sample banks as a counted handle; throws "Can't find sound part '%s'".
    virtual CRefPtr<CReferenced> FindSoundPart(const CString& name) = 0;
    // Marks the place's graphics for reloading when it is alive and keeps it (weakly) as the chapter's loading
    // place, shown instead of the global one while it lives; null goes back to the global one.
    virtual void SetLoadingPlace(CReferenced* pPlace) = 0;
    // Draws the loading place fitted to the screen, its bar at the progress and the loading text.
    virtual void DrawLoadingPlace(float fProgress, const CString& text) = 0;
    // Releases the fonts, the loading places, the common sprite file and the fonts file (before the states go).
    virtual void ReleaseCommonFiles() = 0;
    // Releases the holders and the sound part, empties the sample banks and releases the texture format (after the
    // states went).
    virtual void Release() = 0;
    // The sample-file manager as the loading runner collects from it; null when there is none.
    virtual ILoadingWorkSource* GetSampleWorkSource() { return nullptr; }
    // The map-file manager as the loading runner collects from it; null when there is none.
    virtual ILoadingWorkSource* GetMapWorkSource() { return nullptr; }
};

// Makes the content of an application (the game's or the screensaver's) over its renderer.
using GameContentMaker = IGameContent* (*)(CApplication* pApp);

// The maker registered by the game library; null when none is linked.
void SetGameContentMaker(GameContentMaker maker);
GameContentMaker GetGameContentMaker();

// Makes a new, empty per-owner file list bound to a graphics driver; null without a driver.
using FileHolderMaker = CRefPtr<CReferenced> (*)(CGraphicsDriver* pDriver);

// The makers of place-file and map-file lists, registered by the library that knows those files.
void SetFileHolderMakers(FileHolderMaker placeMaker, FileHolderMaker mapMaker);
FileHolderMaker GetPlaceFileHolderMaker();
FileHolderMaker GetMapFileHolderMaker();

}  // namespace Engine
