// The chapter's list of locations, "xml/chapter1.xml": the input is served as that file and the game part of the
// first chapter is made current over it (it loads), so every "location" it names under "locations" and "hos" is
// looked up as a place of the chapter and built into a location. The content has a "main" scene in every location
// and hidden-object scene, so a chapter that loads starts as a new game does (in its second location) and runs a
// few frames of the application (updated, stepped and drawn on the null graphics driver) over the locations the
// list gave.

#include "engine/core/Exception.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/part/PartGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

void PrintChapterListError(const Engine::CException& e)
{
    if (std::getenv("QV_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "%s\n", e.GetMessage().CStr());
}

}  // namespace

// QV_FUZZ_WRITE_LIST=<file> writes the seed and exits: the content's own chapter list, whose every location loads
// and plays.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* pPath = std::getenv("QV_FUZZ_WRITE_LIST");
    if (pPath == nullptr)
        return 0;
    bool bWritten = false;
    {
        std::ifstream in(Fuzz::CGameContentApp::GetPlayable().File("xml/chapter1.xml"), std::ios::binary);
        std::ofstream out(pPath, std::ios::binary);
        out << in.rdbuf();
        out.close();
        bWritten = in && out;
    }
    std::exit(bWritten ? 0 : 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Fuzz::CGameContentApp& content = Fuzz::CGameContentApp::GetPlayable();
    TestSupport::CGameTestApp& app = content.App();
    content.Serve("xml/chapter1.xml", data, size);
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    try {
        app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(pPart.Get()));
    } catch (const Engine::CException& e) {
        PrintChapterListError(e);
        app.SetCurrentState(nullptr);
        return 0;
    }
    // What the list names but the chapter cannot play (too few locations, a location without its place) is
    // reported through the game's error, never a crash.
    int nFrames = 0;
    double fTime = 0.0;
    try {
        pPart->AfterStateLoad(false);
        for (; nFrames < 4; ++nFrames) {
            fTime += 0.02;
            app.Update(fTime, 0.02);
            app.StepUpdate(fTime, 0.02);
            app.Render();
        }
    } catch (const Engine::CException& e) {
        PrintChapterListError(e);
    }
    if (std::getenv("QV_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "%d frames, location %s\n", nFrames,
                     pPart->GetCurrentLocation() != nullptr ? "current" : "none");
    app.SetCurrentState(nullptr);
    return 0;
}
