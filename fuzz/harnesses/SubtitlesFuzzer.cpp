// The video subtitles, "xml/video.xml": the input is served as that file of the screens' content and the "intro"
// video's subtitles are read from it, each with its font of the locale and its box laid out by its alignment. The subtitles then run on a
// video clock from before the first to past the last, starting, fading, zooming and following one another.

#include "engine/core/Exception.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/dialogs/screens/VideoScreen.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Fuzz::CGameContentApp& content = Fuzz::CGameContentApp::GetScreens();
    content.Serve("xml/video.xml", data, size);
    Engine::CRefPtr<CVideoScreen> pScreen(new CVideoScreen(&content.App(), 0));
    try {
        pScreen->LoadSubtitles("xml/video.xml", "intro");
    } catch (const Engine::CException&) {
        return 0;
    }
    if (!pScreen->GetSubtitles())
        return 0;
    CVideoSubtitleList& subtitles = *pScreen->GetSubtitles();
    Engine::CRefPtr<CTweenGroup> pClock(new CTweenGroup(nullptr, 0.0));
    subtitles.StartCurrent(pClock);
    double fTime = -0.5;
    for (int i = 0; i < 64; ++i) {
        const double fStep = 0.37 * (i % 4 + 1);
        fTime += fStep;
        pClock->Advance(fTime, fStep);
        subtitles.Update(fTime, pClock);
        if (CVideoSubtitle* pCurrent = subtitles.GetCurrent())
            pCurrent->Update();
        if (subtitles.GetCurrentIndex() < 0 || subtitles.GetCurrentIndex() > subtitles.GetCount())
            __builtin_trap();  // the current subtitle is one of the list or its end
    }
    return 0;
}
