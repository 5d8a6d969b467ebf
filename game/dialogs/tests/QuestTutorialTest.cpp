// The tutorial over literal tutorial files: steps that show, wait, fade and complete, the click filter, the item
// check, the file's errors and the saved progress.

#include "game/dialogs/QuestTutorial.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/LogicBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using TestSupport::ErrorOf;

// Fades of half a second, so that the steps need no game settings.
class CHalfSecondStep : public CQuestTutorialStep {
public:
    using CQuestTutorialStep::CQuestTutorialStep;

protected:
    // A run of 1.0 s therefore outlasts a whole fade, while one or two updates of 0.1 s end inside
    // it.
    double GetFadeDuration() const override { return 0.5; }
};

// Replaces the step factory and nothing else, so parsing, stepping and saving are those of
// CQuestTutorial itself.
class CTestTutorial : public CQuestTutorial {
protected:
    CQuestTutorialStep* CreateStep(const CXMLElement& element) override { return new CHalfSecondStep(nullptr, element); }
};

// A tutorial of one part holding the steps (each the attributes of one "step").
CRefPtr<CQuestTutorial> Tutorial(const std::vector<std::string>& steps)
{
    // The strings go into the XML as they are, so each must be a valid attribute list with its own
    // quotes. An empty string makes a step without attributes; an empty vector makes a part
    // without steps. No update runs here, so the caller gets the first step with its delay still
    // whole.
    std::string xml = "<tutorial><part id=\"1\">";
    for (const std::string& step : steps)
        xml += "<step " + step + "/>";
    CRefPtr<CQuestTutorial> pTutorial(new CTestTutorial);
    TestSupport::LoadTutorialXml(*pTutorial, xml + "</part></tutorial>");
    return pTutorial;
}

// Starts t at 0 on every call, so a second run hands the tutorial a time that has jumped back;
// what adds up across calls is the step length.
void RunFor(CQuestTutorial& tutorial, double fSeconds, double fStep = 0.1)
{
    // The 1e-9 absorbs rounding: ten additions of 0.1 give just under 1.0, which would otherwise
    // let an eleventh update through.
    for (double t = 0.0; t + 1e-9 < fSeconds; t += fStep)
        tutorial.Update(t, fStep);
}

// Save and Load share Serialize; the archive's flag sets the direction, true for writing and false
// for reading. The bytes are copied out before the file goes out of scope.
std::vector<uint8_t> Save(CQuestTutorial& tutorial)
{
    CMemFile file;
    CArchive archive(&file, true);
    tutorial.Serialize(archive);
    return {file.GetData(), file.GetData() + file.GetSize()};
}

void Load(CQuestTutorial& tutorial, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    tutorial.Serialize(archive);
}

TEST(QuestTutorial, AStepWithoutTextOrConditionsCompletesOnItsFirstUpdateAfterTheDelayUnfaded)
{
    CRefPtr<CQuestTutorial> pTutorial = Tutorial({"delay_before_show=\"0.5\"", "text_id=\"T\""});
    CQuestTutorialStep* pFirst = pTutorial->GetStep();
    // 0.3 of the 0.5 s delay has passed, so the step still sleeps. The next update brings the sum
    // to 0.6, and that same call both completes the step and moves on to the next one.
    pTutorial->Update(0.0, 0.3);
    EXPECT_EQ(pTutorial->GetStep(), pFirst);
    pTutorial->Update(0.3, 0.3);
    EXPECT_TRUE(pFirst->IsCompleted());
    EXPECT_FALSE(pFirst->IsFadeInLive() || pFirst->IsFadeOutLive());
    EXPECT_NE(pTutorial->GetStep(), pFirst);
    // The next step has a text: it fades in.
    pTutorial->Update(0.6, 0.1);
    // Two updates of 0.1 s cover at most 0.2 s of the 0.5 s fade, so the value has to lie strictly
    // between 0 and 1.
    pTutorial->Update(0.7, 0.1);
    EXPECT_TRUE(pTutorial->IsHintWindowFadingIn());
    EXPECT_GT(pTutorial->GetStepValue(), 0.0f);
    EXPECT_LT(pTutorial->GetStepValue(), 1.0f);
}

TEST(QuestTutorial, AClickToContinueStepIgnoresClicksWhileItsTextFadesInAndFadesOutAfterOne)
{
    CRefPtr<CQuestTutorial> pTutorial = Tutorial({"text_id=\"T\" click_to_continue=\"1\"", ""});
    CQuestTutorialStep* pStep = pTutorial->GetStep();
    EXPECT_TRUE(pTutorial->IsClickToContinue());
    pTutorial->Update(0.0, 0.1);
    // The text has just begun to fade in, so this click is dropped, not kept for later: the step
    // still waits after the fade has ended and needs a second click.
    pTutorial->OnContinueClick();
    EXPECT_FALSE(pStep->IsContinueClicked());
    RunFor(*pTutorial, 1.0);
    EXPECT_TRUE(pStep->IsShown());
    EXPECT_FLOAT_EQ(pTutorial->GetStepValue(), 1.0f);
    pTutorial->OnContinueClick();
    EXPECT_TRUE(pStep->IsContinueClicked());
    // The click alone just sets a mark; it takes an update to start the fade-out, and the step
    // completes when that fade has run.
    pTutorial->Update(0.0, 0.1);
    EXPECT_TRUE(pTutorial->IsHintWindowFading());
    RunFor(*pTutorial, 1.0);
    EXPECT_TRUE(pStep->IsCompleted());
    EXPECT_NE(pTutorial->GetStep(), pStep);
}

TEST(QuestTutorial, TheClickFilterBlocksEverythingWhileTheStepSleepsAndThenOnlyWhatTheStepAsks)
{
    // One click against one step: the attributes of the step, the name of the clicked block, the
    // button's id (-1 for none), whether the click fell in the inventory, and whether it should
    // pass.
    struct SCase {
        std::string step;
        std::string block;
        int32_t nButton;
        bool bInInventory;
        bool bSleeping;
        bool bPasses;
    };
    // The first two rows are refused while the step waits, even with dont_block_clicks and, in the
    // second, a click on the very target. Once awake, dont_block_clicks lets the wrong block
    // through. A wrong block also passes inside the inventory, unless search_only_in_inventory is
    // set. A step with just a text lets no door click through.
    const std::vector<SCase> cases = {
        {"delay_before_show=\"5\" dont_block_clicks=\"yes\"", "", -1, false, true, false},
        {"wait_for_coins_window=\"true\" dont_block_clicks=\"yes\" object_to_click=\"door\"", "door", -1, false,
         true, false},
        {"dont_block_clicks=\"on\" object_to_click=\"door\"", "key", -1, false, false, true},
        {"object_to_click=\"door\"", "door", -1, false, false, true},
        {"object_to_click=\"door\"", "key", -1, false, false, false},
        {"object_to_click=\"door\"", "key", -1, true, false, true},
        {"object_to_click=\"door\" search_only_in_inventory=\"1\"", "key", -1, true, false, false},
        {"button_to_click=\"1005\"", "", 1005, false, false, true},
        {"button_to_click=\"1005\"", "", 1006, false, false, false},
        {"text_id=\"T\"", "door", -1, false, false, false},
    };
    for (const SCase& c : cases) {
        // No update runs before the filter is asked, so a delay of 5 s is still whole and the step
        // sleeps.
        CRefPtr<CQuestTutorial> pTutorial = Tutorial({c.step});
        EXPECT_EQ(pTutorial->FilterClick(c.block.c_str(), c.nButton, c.bInInventory), c.bPasses) << c.step;
    }
    // Without a step every click passes.
    CRefPtr<CQuestTutorial> pDone = Tutorial({});
    // A part without steps ends in an update, so the tutorial is not asked for its finished state
    // before this one.
    pDone->Update(0.0, 0.1);
    EXPECT_TRUE(pDone->IsFinished());
    EXPECT_TRUE(pDone->FilterClick("any", -1, false));
}

TEST(QuestTutorial, OnlyTheNamedItemMatchesAnObjectWhateverTheTarget)
{
    // Declared before the quest objects, so it is destroyed after them and the blocks they are
    // built on outlast them.
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    const auto object = [&](const char* pName) {
        return std::make_unique<CQuestObject>(
            nullptr, TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), pName), nullptr);
    };
    const auto door = object("door"), box = object("box"), key = object("key"), rope = object("rope");
    CRefPtr<CQuestTutorial> pTutorial = Tutorial({"object_to_click=\"door\" inventory_object=\"key\""});
    CQuestTutorialStep& step = *pTutorial->GetStep();
    // The item decides whenever one is applied: the right door with the rope fails, the wrong box
    // with the key matches. With no item the target decides, so the box fails and the door
    // matches. Each call sets the result afresh, which is why the box clears the match the key had
    // made.
    pTutorial->CheckApplyObject(door.get(), rope.get());
    EXPECT_FALSE(step.IsObjectMatched());
    pTutorial->CheckApplyObject(box.get(), key.get());
    EXPECT_TRUE(step.IsObjectMatched());
    pTutorial->CheckApplyObject(box.get(), nullptr);
    EXPECT_FALSE(step.IsObjectMatched());
    pTutorial->CheckApplyObject(door.get(), nullptr);
    EXPECT_TRUE(step.IsObjectMatched());
    // A sleeping step hears nothing.
    CRefPtr<CQuestTutorial> pSleeping = Tutorial({"object_to_click=\"door\" delay_before_show=\"1\""});
    // No update has run, so the delay of 1 s is untouched and even the right target is not taken.
    pSleeping->CheckApplyObject(door.get(), nullptr);
    EXPECT_FALSE(pSleeping->GetStep()->IsObjectMatched());
}

TEST(QuestTutorial, APartWithoutStepsFinishesAtItsFirstUpdate)
{
    CRefPtr<CQuestTutorial> pTutorial(new CTestTutorial);
    TestSupport::LoadTutorialXml(*pTutorial, "<tutorial><part id=\"1\"/><part id=\"2\"><step button_to_click=\"3\"/>"
                                             "</part></tutorial>");
    // The current step is null while the tutorial stands on an empty part, so callers of GetStep
    // must allow for that. One update moves on to the second part (index 1) and has its step ready
    // at once.
    EXPECT_EQ(pTutorial->GetStep(), nullptr);
    pTutorial->Update(0.0, 0.1);
    EXPECT_EQ(pTutorial->GetPartIndex(), 1);
    EXPECT_EQ(pTutorial->GetStep()->GetButtonToClick(), 3);
    // The step names just a button, so true is what a step gets when its file says nothing about
    // closing the window.
    EXPECT_TRUE(pTutorial->GetStep()->CanCloseWindowLocation());
}

TEST(QuestTutorial, BadAttributesOfTheFileThrow)
{
    // The tutorial is built inside the lambda because the error is thrown while the file loads,
    // before any update. Other tests here load "1", "yes", "true" and "on" as bool values.
    EXPECT_EQ(ErrorOf([] { Tutorial({"zoom_in=\"maybe\""}); }),
              "CXMLAttr : GetBoolValue() : FAILED : Can't parse 'maybe' as bool value");
    EXPECT_EQ(ErrorOf([] { Tutorial({"show_place_object=\"place/a.place:obj\""}); }),
              "Incorrect place object name 'place/a.place:obj'");
}

TEST(QuestTutorial, ASavedTutorialResumesAtItsPartAndStepWithTheRemainingDelay)
{
    const std::vector<std::string> steps = {"", "delay_before_show=\"2\" button_to_click=\"9\"", "text_id=\"T\""};
    CRefPtr<CQuestTutorial> pTutorial = Tutorial(steps);
    // The first update completes the empty step and moves on without taking its 0.5 s from the
    // next delay; the second takes it, leaving 2 - 0.5 = 1.5 s. The restored step must show this
    // 1.5 and not the 2 of its file.
    pTutorial->Update(0.0, 0.5);
    pTutorial->Update(0.5, 0.5);
    ASSERT_EQ(pTutorial->GetStep()->GetButtonToClick(), 9);
    const std::vector<uint8_t> saved = Save(*pTutorial);
    // A save holds progress, not the steps' attributes, so the tutorial is first built from the
    // same steps and then loaded.
    CRefPtr<CQuestTutorial> pRestored = Tutorial(steps);
    Load(*pRestored, saved);
    ASSERT_EQ(pRestored->GetStep()->GetButtonToClick(), 9);
    EXPECT_FLOAT_EQ(pRestored->GetStep()->GetDelayBeforeShow(), 1.5f);
    EXPECT_FALSE(pRestored->IsFinished());

    // A step that was fading out has been passed.
    CRefPtr<CQuestTutorial> pFading = Tutorial({"text_id=\"T\" click_to_continue=\"1\"", "button_to_click=\"4\""});
    // The fade-in has to end first, or the click would be ignored and no fade-out would be there
    // to save.
    RunFor(*pFading, 1.0);
    pFading->OnContinueClick();
    pFading->Update(0.0, 0.1);
    ASSERT_TRUE(pFading->IsHintWindowFading());
    const std::vector<uint8_t> fading = Save(*pFading);
    CRefPtr<CQuestTutorial> pAfter = Tutorial({"text_id=\"T\" click_to_continue=\"1\"", "button_to_click=\"4\""});
    Load(*pAfter, fading);
    // No update runs after the load: the load itself puts the tutorial on the second step, and the
    // rest of the fade is not played again.
    EXPECT_EQ(pAfter->GetStep()->GetButtonToClick(), 4);

    // A save of a file with one step more is refused.
    CRefPtr<CQuestTutorial> pOther = Tutorial({"", ""});
    EXPECT_EQ(ErrorOf([&] { Load(*pOther, saved); }),
              "CQuestTutorial::Serialize(...) : FAILED : Saved data does not match the tutorial file");
}

}  // namespace

// Idle means that the current step asks for no object, button or map location still to be clicked.
// Waiting for a continue click or for a logic block counts as idle.
TEST(QuestTutorial, IsIdleWhileNoStepTargetsAnythingStillUnreached)
{
    struct SCase {
        std::string step;
        bool bIdle;
    };
    for (const SCase& c : std::vector<SCase>{{"text_id=\"T\" click_to_continue=\"1\"", true},
                                             {"wait_for_logic_block=\"B\"", true},
                                             {"object_to_click=\"key\"", false},
                                             {"button_to_click=\"1005\"", false},
                                             {"map_location_to_click=\"2\"", false}}) {
        CRefPtr<CQuestTutorial> pTutorial = Tutorial({c.step, ""});
        EXPECT_EQ(pTutorial->IsIdle(), c.bIdle) << c.step;
    }

    // The player clicks the key: the step's target is reached.
    const std::vector<std::string> steps = {"object_to_click=\"key\"", "button_to_click=\"1005\""};
    CRefPtr<CQuestTutorial> pTutorial = Tutorial(steps);
    LogicSDK::CLogicDocument document;
    CQuestObject key(
        nullptr, TestSupport::AddBlock(document, TestSupport::AddLayer(document), document.CreateObjectBlock(), "key"),
        nullptr);
    // The match is noted at once, but the step changes in an update, so GetStep still returns the
    // key's step below. The tutorial is idle although the next step wants button 1005: later steps
    // do not count.
    pTutorial->CheckApplyObject(&key, nullptr);
    ASSERT_TRUE(pTutorial->GetStep()->IsObjectMatched());
    EXPECT_TRUE(pTutorial->IsIdle());

    // A saved progress whose current step is marked completed, though its target was never reached.
    CMemFile file;
    {
        CArchive archive(&file, true);
        // Written by hand in the order Serialize reads it, so a change of the save layout has to
        // be made here too. The counts fit the tutorial built from steps, one part with two steps.
        // The first step is marked completed and the closing values leave it current, a state the
        // calls above do not reach.
        archive.WriteUInt32(1);
        archive.WriteUInt32(2);
        for (bool bCompleted : {true, false}) {
            SerializeBool(archive, bCompleted);
            archive.WriteFloat(0.0f);
            for (int i = 0; i < 4; ++i) {
                bool bWait = false;
                SerializeBool(archive, bWait);
            }
        }
        for (int i = 0; i < 2; ++i) {
            int32_t nCurrent = 0;
            bool bFinished = false;
            SerializeInt32(archive, nCurrent);
            SerializeBool(archive, bFinished);
        }
    }
    // A fresh tutorial, since the one before has its key matched and would be idle for that reason
    // alone.
    pTutorial = Tutorial(steps);
    Load(*pTutorial, {file.GetData(), file.GetData() + file.GetSize()});
    ASSERT_TRUE(pTutorial->GetStep()->IsCompleted());
    ASSERT_FALSE(pTutorial->GetStep()->IsObjectMatched());
    EXPECT_TRUE(pTutorial->IsIdle());

    pTutorial = Tutorial(steps);
    // Finish ends the tutorial with the key still unclicked; being finished is enough to be idle.
    pTutorial->Finish();
    EXPECT_TRUE(pTutorial->IsIdle());
    // Idle even before the first update, while there is no current step at all.
    EXPECT_TRUE(Tutorial({})->IsIdle());
}
