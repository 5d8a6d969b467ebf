// The chapter state a saved game keeps in the configuration file. The input is the configuration file's payload (the
// plain bytes its stored form holds once unscrambled and checksummed: the game's file id and data version, the
// engine's fields, then the player profiles with their saved chapters), read into the application's configuration
// and profiles as the game reads its file. The first chapter is then made current and the active profile's saved
// state is read by the application's own routine, as when the chapter starts: the stream's marker and its present
// flag first, then the record (inventory, map, tutorial, playlist position, the counters, the played scenes and
// every logic controller's record) at the data version the file was written with. A record that reads is written
// out again, read back into a second loaded chapter and must write the same bytes; the chapter then starts from what
// was read (or afresh) and runs a few steps.

#include "engine/app/GameConfigFile.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/part/PartGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

TestSupport::CGameTestApp& StateApp()
{
    return Fuzz::CGameContentApp::GetPlayable().App();
}

CGameConfigFile& StateConfig()
{
    return dynamic_cast<CGameConfigFile&>(*StateApp().m_pConfigFile);
}

// No profiles and no chapter: what the application holds before its configuration file is read.
void ForgetStateProfiles()
{
    TestSupport::CGameTestApp& app = StateApp();
    app.SetCurrentState(nullptr);
    while (app.m_pProfiles->GetProfileCount() > 0)
        app.m_pProfiles->RemoveProfile(0);
    StateConfig().m_nLoadedVersion = static_cast<int32_t>(CGameConfigFile::kVersion);
}

Engine::CRefPtr<CPartGame> LoadedStateChapter(int32_t nChapterId)
{
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&StateApp(), nChapterId));
    pPart->LoadChapter();
    return pPart;
}

void WriteState(CPartGame& part, CMemFile& file)
{
    CArchive archive(&file, true);
    part.SerializeState(archive, CGameConfigFile::kVersion);
}

void PrintStateError(const Engine::CException& e)
{
    if (std::getenv("QV_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "%s\n", e.GetMessage().CStr());
}

}  // namespace

// QV_FUZZ_WRITE_STATE=<file> writes the seed and exits: the configuration payload of one active profile whose story
// save holds the state of the first chapter, started afresh and saved by the application.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* pPath = std::getenv("QV_FUZZ_WRITE_STATE");
    if (pPath == nullptr)
        return 0;
    TestSupport::CGameTestApp& app = StateApp();
    ForgetStateProfiles();
    app.AddActiveProfile();
    app.StartGamePart(false);
    app.SaveChapterState();
    if (app.GetProfileObject()->m_storySave.GetSize() <= 5) {
        std::fprintf(stderr, "the fresh chapter saved no state\n");
        std::exit(1);
    }
    CMemFile payload;
    CArchive archive(&payload, true);
    StateConfig().Serialize(archive, CGameConfigFile::kVersion);
    app.SetCurrentState(nullptr);
    std::ofstream(pPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.GetData()), static_cast<std::streamsize>(payload.GetSize()));
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    TestSupport::CGameTestApp& app = StateApp();
    ForgetStateProfiles();
    try {
        CMemFile file(data, static_cast<int>(size));
        CArchive archive(&file, false);
        if (!StateConfig().Serialize(archive, CGameConfigFile::kVersion))
            return 0;
    } catch (const Engine::CException&) {
        return 0;
    }
    if (app.GetProfileObject() == nullptr)
        return 0;  // no progress profile is active: nothing to resume

    // The chapter the profile plays becomes current (and loads) as when the game part starts; only the first
    // chapter's files are there, any other chapter stops at its load with the game's error.
    bool bLoaded = false;
    try {
        app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(new CPartGame(&app, app.GetProfileChapterId())));
        bLoaded = app.LoadChapterState();
    } catch (const Engine::CException& e) {
        PrintStateError(e);
        app.SetCurrentState(nullptr);
        return 0;
    }
    auto* pPart = dynamic_cast<CPartGame*>(app.GetCurrentState().Get());
    if (pPart == nullptr)
        __builtin_trap();

    if (std::getenv("QV_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "chapter %d, state %s\n", pPart->GetChapterId(), bLoaded ? "read" : "absent");
    if (bLoaded) {
        CMemFile saved;
        WriteState(*pPart, saved);
        Engine::CRefPtr<CPartGame> pCopy = LoadedStateChapter(pPart->GetChapterId());
        try {
            CMemFile file(saved.GetData(), saved.GetSize());
            CArchive archive(&file, false);
            pCopy->SerializeState(archive, CGameConfigFile::kVersion);
        } catch (const Engine::CException&) {
            __builtin_trap();  // what the game wrote of a state must read back
        }
        CMemFile again;
        WriteState(*pCopy, again);
        if (again.GetSize() != saved.GetSize() ||
            std::memcmp(again.GetData(), saved.GetData(), static_cast<size_t>(saved.GetSize())) != 0)
            __builtin_trap();
    }

    // The chapter starts from the state read (or afresh without one) and runs; what the record names but the
    // chapter cannot play (a location without its scene) is reported as the game reports it, through its error,
    // never a crash.
    double fTime = 0.0;
    try {
        pPart->AfterStateLoad(bLoaded);
        for (int i = 0; i < 4; ++i) {
            fTime += 0.02;
            pPart->Update(fTime, 0.02);
            pPart->StepUpdate(fTime, 0.02);
        }
    } catch (const Engine::CException& e) {
        PrintStateError(e);
    }
    app.SetCurrentState(nullptr);
    return 0;
}
