// The strategy guide, "xml/guide.xml": the input is served as that file and read into the guide's pages (the table
// of contents, then every chapter's pages with their paragraphs and pictures), which are laid out as the guide
// reads them. Every page is then selected as the dialog shows it, with and without a screenshot.

#include "engine/core/Exception.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/dialogs/StrategyGuide.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Fuzz::CGameContentApp& content = Fuzz::CGameContentApp::Get();
    content.Serve("xml/guide.xml", data, size);
    Engine::CRefPtr<CStrategyGuide> pGuide;
    try {
        pGuide = new CStrategyGuide(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    &content.App().GetLocaleManager());
    } catch (const Engine::CException&) {
        return 0;
    }
    if (pGuide->GetEntryCount() < 0 || pGuide->GetPageCount() < 0)
        __builtin_trap();
    for (int32_t i = -1; i <= pGuide->GetPageCount(); ++i) {
        Engine::CRefPtr<CGuidePageElement> pPage = pGuide->GetPageAt(i);
        if ((i < 0 || i >= static_cast<int32_t>(pGuide->GetPages().size())) != !pPage)
            __builtin_trap();  // a page for every index inside the guide, none outside
        try {
            pGuide->SelectPage(-1, pPage.Get());
            pGuide->SelectPage(i, pPage.Get());
        } catch (const Engine::CException&) {
        }
    }
    return 0;
}
