// The chapter state record a saved game keeps in the configuration file: the first chapter is loaded from the
// written content and the input is read as its state record (inventory, map, tutorial, playlist position, the
// counters, the played scenes and every logic controller's record). A record that reads is written out again, read
// back into a second loaded chapter and must write the same bytes; the resumed chapter then runs a few steps.

#include "engine/app/GameConfigFile.h"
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

Engine::CRefPtr<CPartGame> LoadedStateChapter()
{
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&Fuzz::CGameContentApp::Get().App(), 0));
    pPart->LoadChapter();
    return pPart;
}

void WriteState(CPartGame& part, CMemFile& file)
{
    CArchive archive(&file, true);
    part.SerializeState(archive, CGameConfigFile::kVersion);
}

}  // namespace

// QV_FUZZ_WRITE_STATE=<file> writes the state of a freshly loaded chapter to the file and exits: the seed.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* pPath = std::getenv("QV_FUZZ_WRITE_STATE");
    if (pPath == nullptr)
        return 0;
    CMemFile state;
    WriteState(*LoadedStateChapter(), state);
    std::ofstream(pPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(state.GetData()), static_cast<std::streamsize>(state.GetSize()));
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Engine::CRefPtr<CPartGame> pPart = LoadedStateChapter();
    try {
        CMemFile file(data, static_cast<int>(size));
        CArchive archive(&file, false);
        pPart->SerializeState(archive, CGameConfigFile::kVersion);
    } catch (const Engine::CException&) {
        return 0;
    }
    CMemFile saved;
    WriteState(*pPart, saved);
    Engine::CRefPtr<CPartGame> pCopy = LoadedStateChapter();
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
    // The resumed chapter runs; what the record names but the chapter cannot play (a location without its scene)
    // is reported as the game reports it, through its error, never a crash.
    double fTime = 0.0;
    try {
        for (int i = 0; i < 4; ++i) {
            fTime += 0.02;
            pCopy->Update(fTime, 0.02);
            pCopy->StepUpdate(fTime, 0.02);
        }
    } catch (const Engine::CException& e) {
        if (std::getenv("QV_FUZZ_VERBOSE") != nullptr)
            std::fprintf(stderr, "%s\n", e.GetMessage().CStr());
    }
    return 0;
}
