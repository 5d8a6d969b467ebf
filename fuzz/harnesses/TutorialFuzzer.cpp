// The chapter's tutorial, "xml/tutorial.xml": the input is parsed and read into the parts and steps of a tutorial of
// the first chapter (loaded once from the written content: its settings, places and objects are what the steps name),
// which then run: updates over several seconds with the notices a chapter gives (clicks, buttons, map locations,
// zooms and moves), and the progress is saved and restored into a second tutorial read from the same document.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"

#include <cstddef>
#include <cstdint>

namespace {

CPartGame* TutorialChapter()
{
    static Engine::CRefPtr<CPartGame> s_pPart = [] {
        Engine::CRefPtr<CPartGame> pPart(new CPartGame(&Fuzz::CGameContentApp::Get().App(), 0));
        pPart->LoadChapter();
        return pPart;
    }();
    return s_pPart.Get();
}

void RunTutorial(CQuestTutorial& tutorial)
{
    double fTime = 0.0;
    for (int i = 0; i < 40; ++i) {
        fTime += 0.25;
        tutorial.Update(fTime, 0.25);
        switch (i % 8) {
        case 1: tutorial.OnContinueClick(); break;
        case 2: tutorial.OnButtonClicked(1004); break;
        case 3: tutorial.OnMapLocationClicked(1); break;
        case 4: tutorial.OnZoomedIn(); break;
        case 5: tutorial.OnMoved(); break;
        case 6: tutorial.OnLogicBlock("location1"); break;
        default: tutorial.OnGameAction(); break;
        }
        Engine::CString text;
        tutorial.GetStepText(text);
        tutorial.FilterClick("key", -1, false);
        tutorial.GetStepMapLocation();
        tutorial.IsIdle();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CXMLFile document;
    Engine::CRefPtr<CQuestTutorial> pTutorial(new CQuestTutorial(&TutorialChapter()->GetDialogHost()));
    try {
        CMemFile stream(data, static_cast<int>(size));
        document.Parse(stream);
        pTutorial->Load(*document.GetRoot());
    } catch (const Engine::CException&) {
        return 0;
    }
    try {
        RunTutorial(*pTutorial);
    } catch (const Engine::CException&) {
        // A step may report what it names but the chapter lacks; it must not crash.
        return 0;
    }
    CMemFile saved;
    {
        CArchive archive(&saved, true);
        pTutorial->Serialize(archive);
    }
    Engine::CRefPtr<CQuestTutorial> pCopy(new CQuestTutorial(&TutorialChapter()->GetDialogHost()));
    pCopy->Load(*document.GetRoot());
    try {
        CMemFile file(saved.GetData(), saved.GetSize());
        CArchive archive(&file, false);
        if (!pCopy->Serialize(archive))
            __builtin_trap();  // the progress of the same tutorial must restore
    } catch (const Engine::CException&) {
        __builtin_trap();
    }
    if (pCopy->GetPartIndex() != pTutorial->GetPartIndex() || pCopy->IsFinished() != pTutorial->IsFinished())
        __builtin_trap();
    try {
        RunTutorial(*pCopy);
    } catch (const Engine::CException&) {
    }
    return 0;
}
