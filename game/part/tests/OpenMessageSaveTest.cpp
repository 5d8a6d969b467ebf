// A character dialog that is open when the chapter is saved: "Continue" shows its message again, a click closes it
// and the connectors behind the message fire as they would have without the save.

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/LogicBuilder.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kOpenMessageActivate = 0x01;
constexpr uint32_t kOpenMessageHide = 0x04;
constexpr double kOpenMessageStep = 0.02;

CLogicBlock* AddOpenMessageBlock(CLogicDocument& document, CLogicBlock* pBlock, const char* pName)
{
    return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
}

CLogicBlock* OpenMessageObject(CLogicDocument& document, const char* pName)
{
    CLogicBlock* pBlock = AddOpenMessageBlock(document, document.CreateObjectBlock(), pName);
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject",
                           TestSupport::PlacePath("place/chapter1/location1.place", "bg", {pName}));
    TestSupport::SetInt(pBlock->m_properties, "InitFlags", 3);
    return pBlock;
}

// The start opens location1. A click on the bell hides it and opens the message "HELLO" in a character dialog;
// the message, once closed, opens the door (hides it).
void OpenMessageLogic(CLogicDocument& document)
{
    using TestSupport::Wire;
    Wire(document, AddOpenMessageBlock(document, document.CreateInitBlock(), "start"), 0,
         TestSupport::FindBlock(document, "location1"), 0, kOpenMessageActivate);
    CLogicBlock* pBell = OpenMessageObject(document, "bell");
    CLogicBlock* pDoor = OpenMessageObject(document, "door");
    CLogicBlock* pRing = AddOpenMessageBlock(document, document.CreateActionBlock(), "ring");
    CLogicBlock* pMessage = AddOpenMessageBlock(document, document.CreateMessageBlock(), "hello");
    TestSupport::SetString(pMessage->m_properties, "MessageTextID", "HELLO");
    TestSupport::SetBool(pMessage->m_properties, "MessageBox", true);
    Wire(document, pRing, 1, pBell, 0, kOpenMessageHide);
    Wire(document, pRing, 2, pMessage, 0);
    Wire(document, pMessage, 1, pDoor, 0, kOpenMessageHide);
}

// The chapter location1 with a bell and a door, whose logic opens the message.
void BellAndDoorChapter(Content::SChapterData& chapter)
{
    const std::string items = "spr/chapter1/items.spr";
    chapter.locationObjects["location1"] = {{"bell", 100.0f, 200.0f, 48.0f, 48.0f, items, "bell"},
                                            {"door", 300.0f, 150.0f, 96.0f, 160.0f, items, "door"}};
    chapter.locationSubScenes["location1"] = {{"main", 1.0}};
    for (const char* pName : {"bell", "door"})
        chapter.itemSprites.push_back({pName, {Content::SImage(48, 48, 0xFF8060A0u)}});
    chapter.chapterLogic = OpenMessageLogic;
}

class COpenMessageFixture : public TestSupport::CChapterPlayTest {
protected:
    // The chapter location0, location1 and ho1 with the text "HELLO" and its voice, as the writer completes it.
    explicit COpenMessageFixture(const std::function<void(Content::SChapterData&)>& complete)
    {
        try {
            Content::SChapterData chapter;
            chapter.locations = {"location0", "location1"};
            chapter.hiddenObjectScenes = {"ho1"};
            chapter.strings.emplace_back("HELLO", "Hello there");
            complete(chapter);
            Content::WriteChapterData(m_dir.Path(), chapter);
            // The message's voice in the chapter's bank.
            Content::InsertBefore(m_dir.File("data/xml/sound.xml"), "<sample id=\"cursor_over_book\"",
                                  "<sample id=\"HELLO\" file=\"chapter1/HELLO.wav\"/>");
            m_app.OpenContent(m_dir.File("data"));
        } catch (const Engine::CException& e) {
            ADD_FAILURE() << e.GetMessage().CStr();
        }
        m_app.ReadAchievementsSetting(false);
        m_app.AddActiveProfile();
        m_app.SetLast(true);
    }

    // Frames as the main loop runs them: the desktop routes the input and ticks (its dialogs fade), the application
    // updates and steps.
    void Frames(int32_t nCount) override
    {
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        for (int32_t i = 0; i < nCount; ++i) {
            m_fTime += kOpenMessageStep;
            desktop.RouteInput(desktop.GetInputTransform());
            desktop.ProcessPostedMessages();
            m_app.Update(m_fTime, kOpenMessageStep);
            desktop.Tick(m_fTime, kOpenMessageStep);
            m_app.StepUpdate(m_fTime, kOpenMessageStep);
            m_app.ReleaseButtons();
        }
    }
    bool IsDialogShown() const
    {
        const auto& pDialog = Part()->GetDialogs().GetCharacter();
        return pDialog && pDialog->IsFullyShown();
    }
    // Saved as the application saves, and resumed as its "Continue" does.
    void SaveAndContinue()
    {
        m_app.SaveChapterState();
        m_app.StartGamePart(true);
        ASSERT_NE(Part(), nullptr);
        Frames(50);
    }
};

class OpenMessageSave : public COpenMessageFixture {
protected:
    OpenMessageSave() : COpenMessageFixture(BellAndDoorChapter) {}
};

TEST_F(OpenMessageSave, ContinueShowsTheOpenMessageAgainAndItsClickRunsWhatFollows)
{
    try {
        m_app.StartGamePart(false);
        ASSERT_NE(Part(), nullptr);
        Frames(20);
        PressAt(Centre("bell"), 100);
        ASSERT_TRUE(Object("bell")->IsHidden()) << "the bell was clicked";
        ASSERT_TRUE(IsDialogShown()) << "its message is open";
        ASSERT_FALSE(Object("door")->IsHidden());

        SaveAndContinue();
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(Object("bell")->IsHidden());
        ASSERT_TRUE(IsDialogShown()) << "the message open at the save is shown again";
        EXPECT_FALSE(Object("door")->IsHidden()) << "nothing behind the message ran yet";

        // A click anywhere closes it; the door opens behind it.
        PressAt({700.0f, 100.0f}, 100);
        EXPECT_FALSE(Part()->GetDialogs().GetCharacter()) << "the click closed the message";
        EXPECT_TRUE(Object("door")->IsHidden()) << "the connector after the message fired";

        // Saved again with nothing open: nothing is shown after "Continue" and the door stays open.
        SaveAndContinue();
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(Part()->GetDialogs().GetCharacter());
        EXPECT_TRUE(Object("door")->IsHidden());
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
}

// The start opens location1 and starts the hidden-object scene ho1, which the gate in location1 leads into. The
// scene's logic makes the sign readable (and the bell its one item to find); a click on the sign opens the message
// "HELLO" of the scene's own logic, which, once closed, opens the scene's door (hides it).
void HiddenSceneMessageLogic(CLogicDocument& document)
{
    using TestSupport::Wire;
    CLogicBlock* pStart = AddOpenMessageBlock(document, document.CreateInitBlock(), "start");
    Wire(document, pStart, 0, TestSupport::FindBlock(document, "location1"), 0, kOpenMessageActivate);
    CLogicBlock* pGate = OpenMessageObject(document, "gate");
    CLogicBlock* pEnter = AddOpenMessageBlock(document, document.CreateActionBlock(), "enter");
    Wire(document, pEnter, 1, pGate, 0);
    Wire(document, pEnter, 2, TestSupport::FindBlock(document, "ho1"), 0, kOpenMessageActivate | 0x80);
    CLogicBlock* pSearch = AddOpenMessageBlock(document, document.CreateActionObjectBlock(), "search");
    TestSupport::SetEnum(pSearch->m_properties, "ActionObjectType", 2);
    TestSupport::SetFlags(pSearch->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetLogicFile(pSearch->m_properties, "LogicFile", "logic/chapter1_ho1.logic");
    TestSupport::SetInt(pSearch->m_properties, "HiddenObjectIndex", 1);
    Wire(document, pStart, 0, pSearch, 0);
}

CLogicBlock* HiddenSceneObject(CLogicDocument& document, const char* pName)
{
    CLogicBlock* pBlock = AddOpenMessageBlock(document, document.CreateObjectBlock(), pName);
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject",
                           TestSupport::PlacePath("place/chapter1/ho1.place", "bg", {pName}));
    return pBlock;
}

void HiddenSceneLogic(CLogicDocument& document, int32_t nIndex)
{
    if (nIndex != 1)
        return;
    using TestSupport::Wire;
    CLogicBlock* pStart = AddOpenMessageBlock(document, document.CreateInitBlock(), "scene_start");
    TestSupport::SetInt(pStart->m_properties, "HiddenObjectIndex", 1);
    CLogicBlock* pBell = HiddenSceneObject(document, "bell");
    TestSupport::SetBool(pBell->m_properties, "ClassicHiddenObject", true);
    CLogicBlock* pFound = AddOpenMessageBlock(document, document.CreateSummatorBlock(), "found_all");
    CLogicBlock* pFind = AddOpenMessageBlock(document, document.CreateActionBlock(), "find_bell");
    Wire(document, pStart, 0, pBell, 0, kOpenMessageActivate);
    Wire(document, pFind, 1, pBell, 0, 0x10);
    Wire(document, pFind, 2, pFound, 0);
    CLogicBlock* pEnd = AddOpenMessageBlock(document, document.CreateTerminatorBlock(), "done");
    TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 1);
    Wire(document, pFound, 1, pEnd, 0);

    CLogicBlock* pSign = HiddenSceneObject(document, "sign");
    CLogicBlock* pDoor = HiddenSceneObject(document, "door");
    Wire(document, pStart, 0, pSign, 0, kOpenMessageActivate);
    CLogicBlock* pRead = AddOpenMessageBlock(document, document.CreateActionBlock(), "read");
    CLogicBlock* pMessage = AddOpenMessageBlock(document, document.CreateMessageBlock(), "hello");
    TestSupport::SetString(pMessage->m_properties, "MessageTextID", "HELLO");
    TestSupport::SetBool(pMessage->m_properties, "MessageBox", true);
    Wire(document, pRead, 1, pSign, 0);
    Wire(document, pRead, 2, pMessage, 0);
    Wire(document, pMessage, 1, pDoor, 0, kOpenMessageHide);
}

// The scene ho1 with its bell to find, a sign and a door.
void HiddenSceneChapter(Content::SChapterData& chapter)
{
    const std::string items = "spr/chapter1/items.spr";
    chapter.locationObjects["location1"] = {{"gate", 500.0f, 300.0f, 48.0f, 48.0f, items, "bell"}};
    chapter.locationObjects["ho1"] = {{"bell", 700.0f, 200.0f, 48.0f, 48.0f, items, "bell"},
                                      {"sign", 100.0f, 200.0f, 96.0f, 48.0f, items, "sign"},
                                      {"door", 300.0f, 150.0f, 96.0f, 160.0f, items, "door"}};
    for (const char* pLocation : {"location1", "ho1"})
        chapter.locationSubScenes[pLocation] = {{"main", 1.0}};
    for (const char* pName : {"bell", "sign", "door"})
        chapter.itemSprites.push_back({pName, {Content::SImage(48, 48, 0xFF8060A0u)}});
    chapter.strings.emplace_back("bell", "Bell");
    chapter.chapterLogic = HiddenSceneMessageLogic;
    chapter.hiddenObjectLogicOf = HiddenSceneLogic;
}

class HiddenSceneSave : public COpenMessageFixture {
protected:
    HiddenSceneSave() : COpenMessageFixture(HiddenSceneChapter) {}
    // The chapter starts in location1; the gate leads into the scene.
    void EnterScene()
    {
        m_app.StartGamePart(false);
        ASSERT_NE(Part(), nullptr);
        Frames(20);
        PressAt(Centre("gate"), 100);
        ASSERT_NE(Part()->GetCurrentLocation(), nullptr);
        ASSERT_STREQ(Part()->GetCurrentLocation()->GetName().CStr(), "ho1");
    }
};

TEST_F(HiddenSceneSave, AMessageOfTheScenesLogicOpenAtTheSaveIsAnsweredAndWhatFollowsItHasRun)
{
    try {
        EnterScene();
        if (HasFatalFailure())
            return;
        PressAt(Centre("sign"), 100);
        ASSERT_TRUE(IsDialogShown()) << "the sign's message is open";
        ASSERT_FALSE(Object("door")->IsHidden());

        // The record cannot name a message of the scene's logic: the save answers it first, and the door opens.
        SaveAndContinue();
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(Part()->GetDialogs().GetCharacter()) << "nothing waits after Continue";
        EXPECT_TRUE(Object("door")->IsHidden()) << "the connector after the message fired";
        EXPECT_STREQ(Part()->GetCurrentLocation()->GetName().CStr(), "ho1");
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
}

TEST_F(HiddenSceneSave, AFoundItemOfTheListIsSavedAsFound)
{
    try {
        EnterScene();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(Object("bell")->IsFound());
        PressAt(Centre("bell"), 150);
        EXPECT_TRUE(Object("bell")->IsFound()) << "the click found it";
        SaveAndContinue();
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(Object("bell")->IsFound()) << "the save kept it found";
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
}

}  // namespace
