// The chapter's list of locations, "xml/chapter1.xml": the input is served as that file and the game part of the
// first chapter loads over it, so every "location" it names under "locations" and "hos" is looked up as a place of
// the chapter and built into a location. A chapter that loads runs a few steps.

#include "engine/core/Exception.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/part/PartGame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Fuzz::CGameContentApp& content = Fuzz::CGameContentApp::Get();
    content.Serve("xml/chapter1.xml", data, size);
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&content.App(), 0));
    try {
        pPart->LoadChapter();
    } catch (const Engine::CException&) {
        return 0;
    }
    // What the list names but the chapter cannot play is reported through the game's error, never a crash.
    double fTime = 0.0;
    try {
        for (int i = 0; i < 4; ++i) {
            fTime += 0.02;
            pPart->Update(fTime, 0.02);
            pPart->StepUpdate(fTime, 0.02);
        }
    } catch (const Engine::CException&) {
    }
    return 0;
}
