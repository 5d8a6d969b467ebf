/*
 * Checks what memory, summator, message and terminator blocks do when their controllers are
 * activated. A test builds blocks and connectors in a logic document, sets properties, makes the
 * controller over the recording game part and activates it. The game part notes the calls it
 * receives as lines of text, and comparing such a list whole makes an extra call, a lost call or a
 * changed order fail. Block flags, controller counts and recorded sounds carry over between
 * activations, so the case tables use new blocks or compare differences. The file manager and the
 * logger are shared by the process and are set back after use.
 */
#include "engine/app/GameApplication.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Rect.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/logic/tests/ControllerFixture.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"
#include "tools/content/WavWriter.h"

#include <algorithm>

using namespace LogicSDK;
using TestSupport::ErrorOf;

namespace {

// A common sample bank with one effect, "click", from a WAV file, played through a recording driver.
class CCommonBank {
public:
    // The recording driver goes into the manager before CreateSamples(), so the sample's buffers
    // are recording ones; Plays() casts to that type without a check. The temporary folder has to
    // be known to the file manager before LoadFile() asks for the XML by its relative path.
    CCommonBank()
    {
        // The sound is 64 zero bytes, so silence: the tests count how often it starts, not what is
        // heard. The bank's prefix "sfx/" and the sample's file name "click" lead to this path.
        m_dir.Write("sfx/click.wav", Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());
        m_dir.Write("xml/sound.xml",
                    "<sounds><parts><part name=\"common\"><sample id=\"click\" file=\"click\"/></part></parts></sounds>");
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        auto pDriver = std::make_unique<TestSupport::CRecordingSoundDriver>(&m_manager);
        m_manager.SetDriver(std::move(pDriver));
        m_bank.SetFilePrefix("sfx/");
        Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", m_bank, false);
        m_pHandle = m_bank.GetPart("common");
        Engine::Sound::CSampleBankPart::CreateSamples(*m_pHandle->GetPart(), false);
    }
    // The handle is let go first, so it does not hold on to the part while the bank is cleared.
    // The reset takes the temporary folder out of the shared file manager before m_dir is
    // destroyed with the other members.
    ~CCommonBank()
    {
        m_pHandle = nullptr;
        Engine::Sound::CSampleBank::Clear(m_bank);
        CFileManager::GetInstance().Reset();
    }
    // How often the effect started.
    int Plays() const
    {
        auto* pSample = m_pHandle->GetPart()->FindSample("click")->m_pSample;
        int nPlays = 0;
        // Starts are added up over the sample's buffers, since a later play may use a different
        // buffer from the first.
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            const auto& calls =
                static_cast<TestSupport::CRecordingSoundDriver::CRecordingBuffer*>(pSample->GetBuffer(i))->m_calls;
            // rfind() from position 0 can match only at the start of the text, so a call counts
            // when it begins with "Play", whatever follows.
            nPlays += static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                                     [](const std::string& call) { return call.rfind("Play", 0) == 0; }));
        }
        return nPlays;
    }

    // The order of declaration matters. Members are destroyed in reverse, so the bank, which holds
    // a pointer to the manager, goes before the manager, and the folder with the files goes last.
    TestSupport::CTempDir m_dir;
    CSoundManager m_manager;
    Engine::Sound::CSampleBank m_bank{&m_manager};
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pHandle;
};

// "1" or "2" for each activation that fired the memory's list of that number, "-" when it fired nothing.
std::string Lists(const CStrings& calls)
{
    // After the names of source and target come the activation's values: the first 0 is the
    // initial flag, the 1 is the interactive flag, and 1.5 and 2.5 are the two times, the defaults
    // of Activation().
    if (calls == CStrings{"Execute memory>counted 0 -1 1 0 0 1.5 2.5"})
        return "1";
    if (calls == CStrings{"Execute memory>other 0 -1 1 0 0 1.5 2.5"})
        return "2";
    // No expected pattern contains a question mark, so an unforeseen call fails the comparison
    // instead of passing as silence.
    return calls.empty() ? "-" : "?";
}

}  // namespace

using FlowControllers = ControllerFixture;

// With a period of 3 the third and sixth activations fire list 1 and the others list 2, which
// gives 221221. With no period the first activation fires list 1 and the later ones list 2,
// 122222. The sound goes with list 1, so a block that names one plays it twice in the first
// pattern and once in the second.
TEST_F(FlowControllers, MemoryFiresTheCountedListEveryMaxCounterthActivationWithItsSound)
{
    CCommonBank bank;
    // The memory block names its sound just by the id "click", so the chapter's bank has to be in
    // place before a block with a sound is activated.
    m_game.GetResources().SetChapterBank(bank.m_pHandle);
    struct SCase {
        int nMaxCounter;  // -2: no property
        bool bSound;
        std::string lists;
        int nPlays;
    };
    const SCase cases[] = {
        {3, true, "221221", 2},
        {-2, true, "122222", 1},
        {-1, false, "122222", 0},
        // A period of 0 counts like none.
        {0, true, "122222", 1},
        {1, false, "111111", 0},
    };
    // The bank lives through the whole table and its plays add up, so a case is judged by the
    // difference. After the first case 2 plays are on record; the second case brings them to 3 and
    // is checked as 3 - 2 = 1.
    int nPlaysBefore = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nMaxCounter);
        // A new document and controller for the case start the count at zero and leave the reached
        // flag to be set by this case's own activations.
        CLogicDocument document;
        CLogicLayer* pLayer = TestSupport::AddLayer(document);
        CLogicBlock* pMemory = TestSupport::AddBlock(document, pLayer, document.CreateMemoryBlock(), "memory");
        TestSupport::Connect(document, pMemory, 1, 0,
                             TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "counted"), 0, 0);
        TestSupport::Connect(document, pMemory, 2, 0,
                             TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "other"), 0, 0);
        CLogicConnector* pInput = TestSupport::Connect(
            document, TestSupport::AddBlock(document, pLayer, document.CreateInitBlock(), "init"), 0, 0, pMemory, 0, 0);
        // The value -2 leaves the property out, which is a different path from a stored -1, though
        // both are expected to fire in the same pattern.
        if (c.nMaxCounter != -2)
            TestSupport::SetInt(pMemory->m_properties, "MaxCounter", c.nMaxCounter);
        if (c.bSound)
            TestSupport::SetString(pMemory->m_properties, "PlaySoundFX", "click");
        CQuestMemoryController memory(&m_game, pMemory);
        std::string lists;
        // Six activations cover two whole periods of 3, so the count is also seen to start over
        // after firing.
        for (int i = 0; i < 6; ++i)
            lists += Lists(Calls(memory, Activation(pInput)));
        EXPECT_EQ(lists, c.lists);
        EXPECT_EQ(bank.Plays() - nPlaysBefore, c.nPlays);
        nPlaysBefore = bank.Plays();
        EXPECT_EQ(pMemory->m_nFlags & CQuestLogicController::kReachedFlag, CQuestLogicController::kReachedFlag);
    }
}

// Types 2 and 3 fire on each activation. Types 0 and 1, and a block without the property, wait
// until as many activations as inputs have come, here 3, and then fire a single time: "--F-".
TEST_F(FlowControllers, SummatorFiresOnceOnTheLastAndInputOrOnEveryOrActivation)
{
    struct SCase {
        int nType;  // -1: no property
        std::string fired;
    };
    const SCase cases[] = {
        {-1, "--F-"}, {1, "--F-"}, {2, "FFFF"}, {3, "FFFF"}, {0, "--F-"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nType);
        CLogicDocument document;
        CLogicLayer* pLayer = TestSupport::AddLayer(document);
        CLogicBlock* pSummator = TestSupport::AddBlock(document, pLayer, document.CreateSummatorBlock(), "sum");
        CLogicBlock* pSource = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "src");
        CLogicConnector* pInput = TestSupport::Connect(document, pSource, 1, 0, pSummator, 0, 0);
        TestSupport::Connect(document, pSource, 2, 0, pSummator, 0, 0);
        // This input reaches the summator through a block link and counts like a direct one, so
        // GetNeeded() is 3 and not 2.
        TestSupport::Connect(document, pSource, 3, 0, document.CreateBlockLink(pSummator), 0, 0);
        TestSupport::Connect(document, pSummator, 1, 0,
                             TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "out"), 0, 0);
        if (c.nType >= 0)
            TestSupport::SetEnum(pSummator->m_properties, "SummatorType", c.nType);
        CQuestSummatorController summator(&m_game, pSummator);
        EXPECT_EQ(summator.GetNeeded(), 3);
        std::string fired;
        // The same input every time: activations are counted, not inputs.
        for (int i = 0; i < 4; ++i) {
            const CStrings calls = Calls(summator, Activation(pInput));
            fired += calls.empty() ? "-" : calls == CStrings{"Execute sum>out 0 -1 1 0 0 1.5 2.5"} ? "F" : "?";
        }
        EXPECT_EQ(fired, c.fired);
        // The count runs on past the needed number, 4 with 3 needed, and the fourth activation
        // must still stay silent for the types that wait for their inputs.
        EXPECT_EQ(summator.GetCount(), 4);
        EXPECT_TRUE(summator.HasFired());
    }
}

// With cheats off the activation is parked, and the scene's completion and the output come when
// the deferred summators are fired. With cheats on both happen within the same Activate().
TEST_F(FlowControllers, SummatorEndingAHiddenObjectSceneWaitsUnlessCheatsAreOn)
{
    CLogicBlock* pScene = Block(m_document.CreateActionObjectBlock(), "scene");
    TestSupport::SetLogicFile(pScene->m_properties, "LogicFile", "logic/chapter1_ho2.logic");
    TestSupport::SetInt(pScene->m_properties, "HiddenObjectIndex", 2);
    TestSupport::SetFlags(pScene->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pScene->m_properties, "ActionObjectType", 2);
    // This scene has the same index 2 but another logic file, so a search by index alone could
    // settle on the wrong block.
    CLogicBlock* pOther = Block(m_document.CreateActionObjectBlock(), "other");
    TestSupport::SetLogicFile(pOther->m_properties, "LogicFile", "logic/chapter1_ho3.logic");
    TestSupport::SetInt(pOther->m_properties, "HiddenObjectIndex", 2);
    TestSupport::SetFlags(pOther->m_properties, "ActionObjectFlags", 0);
    TestSupport::SetEnum(pOther->m_properties, "ActionObjectType", 2);
    CLogicBlock* pSummator = Block(m_document.CreateSummatorBlock(), "sum");
    TestSupport::SetEnum(pSummator->m_properties, "SummatorType", 2);
    CLogicConnector* pInput = Link(Block(m_document.CreateInitBlock(), "init"), 0, pSummator);
    Link(pSummator, 1, Block(m_document.CreateActionBlock(), "out"));
    m_game.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
    // The recording game part answers from this map which scene the summator ends. File and index
    // together have to match an action object block for it to become the summator's hidden object
    // block.
    m_game.m_hiddenObjectIndexes[pSummator] = {"logic/chapter1_ho2.logic", 2};
    CreateControllers();
    auto* pSummatorController = ControllerOf<CQuestSummatorController>(pSummator);
    ASSERT_NE(pSummatorController, nullptr);
    EXPECT_EQ(pSummatorController->GetHiddenObjectBlock(), pScene);

    EXPECT_EQ(Calls(*pSummatorController, Activation(pInput)), (CStrings{"DeferSummatorActivation sum init>sum"}));
    // The summator counts as fired while its output is still waiting, so HasFired() tells that the
    // condition was met, not that the connectors were executed.
    EXPECT_TRUE(pSummatorController->HasFired());
    // The deferred firing does not go through Calls(), so the list is cleared by hand. The output
    // carries the times of the parked activation, 1.5 and 2.5.
    m_game.m_calls.clear();
    m_game.GetConnectors().FireDeferredSummators();
    EXPECT_EQ(m_game.m_calls,
              (CStrings{"OnHiddenObjectSceneDone sum 1.5 2.5", "Execute sum>out 0 -1 1 0 0 1.5 2.5"}));
    EXPECT_TRUE(ControllerOf<CQuestActionObjectController>(pScene)->IsCompleted());
    EXPECT_FALSE(ControllerOf<CQuestActionObjectController>(pOther)->IsCompleted());

    // With cheats on, and the tutorial told of the block when achievements are on.
    std::vector<std::string> tutorialCalls;
    // The tutorial writes into the same list as the game part, so the order between its notice and
    // the game's own calls can be checked.
    m_game.GetWindows().SetTutorial(
        Engine::CRefPtr<CQuestTutorial>(new TestSupport::CRecordingTutorial(m_game.m_calls)));
    TestSupport::LoadTutorialXml(*m_game.GetTutorial(),
                                 "<tutorial><part id=\"1\"><step wait_for_logic_block=\"sum\"/></part></tutorial>");
    m_game.m_bCheats = true;
    m_game.m_bAchievements = true;
    // This activation is initial, not interactive, and has the times 3 and 4; the output must
    // carry these values on. Type 2 lets the summator fire again although it has fired before.
    EXPECT_EQ(Calls(*pSummatorController, Activation(pInput, true, false, 3.0, 4.0)),
              (CStrings{"OnLogicBlock sum", "OnHiddenObjectSceneDone sum 3 4", "Execute sum>out 1 -1 0 0 0 3 4"}));
    EXPECT_TRUE(m_game.GetTutorial()->GetStep()->IsBlockReached());
    // Without achievements just the tutorial's OnLogicBlock line goes away; the scene and the
    // output are handled as before.
    m_game.m_bAchievements = false;
    EXPECT_EQ(Calls(*pSummatorController, Activation(pInput, true, false, 3.0, 4.0)),
              (CStrings{"OnHiddenObjectSceneDone sum 3 4", "Execute sum>out 1 -1 0 0 0 3 4"}));
}

// The outputs are tried in the order they were connected. For "sum" the action is passed over and
// "end" supplies index 4; the plain terminator connected after it changes nothing.
TEST_F(FlowControllers, TheGamePartFindsTheSceneASummatorEndsThroughItsTerminator)
{
    auto pScene = std::make_unique<CLogicDocument>();
    CLogicDocument& scene = *pScene;
    CLogicLayer* pLayer = TestSupport::AddLayer(scene);
    CLogicBlock* pSummator = TestSupport::AddBlock(scene, pLayer, scene.CreateSummatorBlock(), "sum");
    CLogicBlock* pPlain = TestSupport::AddBlock(scene, pLayer, scene.CreateTerminatorBlock(), "plain");
    CLogicBlock* pEnd = TestSupport::AddBlock(scene, pLayer, scene.CreateTerminatorBlock(), "end");
    TestSupport::SetInt(pEnd->m_properties, "HiddenObjectIndex", 4);
    CLogicBlock* pAction = TestSupport::AddBlock(scene, pLayer, scene.CreateActionBlock(), "act");
    // The first terminator reached decides; a block that is no terminator is passed over.
    CLogicBlock* pPlainFirst = TestSupport::AddBlock(scene, pLayer, scene.CreateSummatorBlock(), "plain_first");
    CLogicBlock* pNone = TestSupport::AddBlock(scene, pLayer, scene.CreateSummatorBlock(), "none");
    TestSupport::Connect(scene, pSummator, 1, 0, pAction, 0, 0);
    TestSupport::Connect(scene, pSummator, 1, 0, pEnd, 0, 0);
    TestSupport::Connect(scene, pSummator, 1, 0, pPlain, 0, 0);
    // Here the terminator without an index comes first, so the answer is no, even though "end"
    // with its 4 is connected next.
    TestSupport::Connect(scene, pPlainFirst, 1, 0, pPlain, 0, 0);
    TestSupport::Connect(scene, pPlainFirst, 1, 0, pEnd, 0, 0);
    TestSupport::Connect(scene, pNone, 1, 0, pAction, 0, 0);
    // The chapter takes over the document and pScene is empty afterwards. The block pointers are
    // still used below, so the document with its blocks has to live on in the chapter. The path
    // given here is the file name that the lookup returns.
    m_game.GetChapter().AddHOLogic(std::move(pScene), "logic/chapter1_ho4.logic");
    Engine::CString file;
    int32_t nIndex = -1;
    EXPECT_TRUE(m_game.GetBlockHiddenObjectIndex(pSummator, file, nIndex));
    EXPECT_STREQ(file.CStr(), "logic/chapter1_ho4.logic");
    EXPECT_EQ(nIndex, 4);
    // The file and index variables still hold the result of the lookup before, so in these two
    // cases the return value alone is checked.
    EXPECT_FALSE(m_game.GetBlockHiddenObjectIndex(pPlainFirst, file, nIndex));
    EXPECT_FALSE(m_game.GetBlockHiddenObjectIndex(pNone, file, nIndex));
}

// A pickup needs both the 0x10 flag on the connector and a quest object at its target. "key" gets
// PickupObject just ahead of its own Execute line; "bare" and "act" have the flag but no quest
// object and are simply executed.
TEST_F(FlowControllers, SummatorPicksUpTheObjectOfAPickupOutputBeforeFiringIt)
{
    CLogicBlock* pSummator = Block(m_document.CreateSummatorBlock(), "sum");
    TestSupport::SetEnum(pSummator->m_properties, "SummatorType", 2);
    CLogicConnector* pInput = Link(Block(m_document.CreateInitBlock(), "init"), 0, pSummator);
    CLogicBlock* pObject = Block(m_document.CreateObjectBlock(), "key");
    CLogicBlock* pBare = Block(m_document.CreateObjectBlock(), "bare");
    CLogicBlock* pAction = Block(m_document.CreateActionBlock(), "act");
    TestSupport::SetFlags(Link(pSummator, 1, pObject)->m_properties, "ConnectorFlags", 0x10);
    TestSupport::SetFlags(Link(pSummator, 1, pBare)->m_properties, "ConnectorFlags", 0x10);
    TestSupport::SetFlags(Link(pSummator, 1, pAction)->m_properties, "ConnectorFlags", 0x10);
    // A second connector to the same object, with 0x20 in place of 0x10, gives the last Execute
    // line without another pickup.
    TestSupport::SetFlags(Link(pSummator, 1, pObject)->m_properties, "ConnectorFlags", 0x20);
    // The bare object block has no quest object; the action its own controller.
    m_game.CreateQuestObject(pObject);
    // With this controller registered, "act" stands for a target whose controller is not a quest
    // object, a different case from "bare", for which none is made.
    auto* pActionController = m_game.GetControllerTable().Create<CQuestActionController>(&m_game);
    pActionController->ReadBlockParams(pAction);
    m_game.GetControllerTable().Register(pAction, pActionController);
    CQuestSummatorController summator(&m_game, pSummator);
    EXPECT_EQ(Calls(summator, Activation(pInput)),
              (CStrings{"PickupObject key 1 0 0", "Execute sum>key 0 -1 1 0 0 1.5 2.5",
                        "Execute sum>bare 0 -1 1 0 0 1.5 2.5", "Execute sum>act 0 -1 1 0 0 1.5 2.5",
                        "Execute sum>key 0 -1 1 0 0 1.5 2.5"}));
    // Picked up (a pickup keeps the active flag: a listed item counts for its list while active).
    EXPECT_TRUE(m_game.GetChapter().GetQuestObjects()[0]->IsPickedUp());
}

// Without MessageBox the text goes out as floating feedback, and person and avatar are ignored.
// With it the order is fixed: the person's parts if a person is named, the dialog, the voice, the
// end of the floating message. In ShowPersonMessage the block's name is followed by the left side
// flag, the centred quote flag and the avatar.
TEST_F(FlowControllers, MessageShowsAFloatingTextOrACharacterDialog)
{
    m_game.SetLocaleStrings({{"HELLO", "Hello"}});
    TestSupport::CPlaceBuilder place;
    place.Object("left").At(100.0f, 0.0f).Size(200.0f, 50.0f);
    place.Object("right").At(400.0f, 0.0f).Size(224.0f, 50.0f);
    place.Object("avatar").Sprite(1);
    const auto instance = [&](const char* pName) { return place.File()->FindObject(*place.Layer(), pName); };
    // The game part resolves place objects through this map. The names "nowhere" and "nobody" are
    // not in it, and the dialog still opens then, with both flags 0 and a null avatar.
    for (const char* pName : {"left", "right", "avatar"})
        m_game.m_placeObjects[pName] = instance(pName);
    // The right-hand person has a quest object whose block centres the quote.
    CLogicBlock* pPersonBlock = Block(m_document.CreateObjectBlock(), "person");
    // The path is the same one by which the messages name their person, which ties the person to
    // this quest object and its centred quote.
    TestSupport::SetObject(pPersonBlock->m_properties, "PlaceObject", TestSupport::PlacePath("p.place", "", {"right"}));
    TestSupport::SetBool(pPersonBlock->m_properties, "MessageQuoteAtCenter", true);
    m_game.CreateQuestObject(pPersonBlock);

    struct SCase {
        const char* pName;
        bool bBox;
        const char* pPerson;  // null: no property
        int nAtLeft;          // -1: no property
        const char* pAvatar;
        CStrings calls;
    };
    // The person's position decides the side unless PersonPlaceObjectAtLeft is set. The person
    // "right" gives 0 when measured and 1 when forced, while the centred quote stays 1 in both
    // cases because it belongs to the person's block.
    const SCase cases[] = {
        {"floating", false, "left", 1, "avatar", {"ShowFailFeedback Hello"}},
        {"no person", true, nullptr, -1, nullptr,
         {"ShowPersonMessage Hello no person 0 0 null", "PlayMessageVoice HELLO", "EndFloatingMessage"}},
        {"left person", true, "left", -1, nullptr,
         {"ShowPersonParts 1", "ShowPersonMessage Hello left person 1 0 null", "PlayMessageVoice HELLO",
          "EndFloatingMessage"}},
        {"right person", true, "right", -1, "avatar",
         {"ShowPersonParts 1", "ShowPersonMessage Hello right person 0 1 avatar", "PlayMessageVoice HELLO",
          "EndFloatingMessage"}},
        {"forced side", true, "right", 1, nullptr,
         {"ShowPersonParts 1", "ShowPersonMessage Hello forced side 1 1 null", "PlayMessageVoice HELLO",
          "EndFloatingMessage"}},
        {"unresolved", true, "nowhere", -1, "nobody",
         {"ShowPersonParts 1", "ShowPersonMessage Hello unresolved 0 0 null", "PlayMessageVoice HELLO",
          "EndFloatingMessage"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CLogicBlock* pBlock = Block(m_document.CreateMessageBlock(), c.pName);
        TestSupport::SetString(pBlock->m_properties, "MessageTextID", "HELLO");
        TestSupport::SetBool(pBlock->m_properties, "MessageBox", c.bBox);
        if (c.pPerson != nullptr)
            TestSupport::SetObject(pBlock->m_properties, "PersonPlaceObject",
                                   TestSupport::PlacePath("p.place", "", {c.pPerson}));
        if (c.nAtLeft >= 0)
            TestSupport::SetBool(pBlock->m_properties, "PersonPlaceObjectAtLeft", c.nAtLeft != 0);
        if (c.pAvatar != nullptr)
            TestSupport::SetObject(pBlock->m_properties, "PlaceObject", TestSupport::PlacePath("p.place", "", {c.pAvatar}));
        // A floating text still showing ends with a dialog.
        m_game.GetMessages().SetFloatingTime(1.0f);
        CQuestMessageController message(&m_game, pBlock);
        EXPECT_EQ(Calls(message, Activation(nullptr)), c.calls);
        // The time was set to 1 before the activation, so 0 after a dialog shows that the dialog
        // ended the floating text. A floating text restarts it at the full show time instead.
        EXPECT_EQ(m_game.GetMessages().GetFloatingTime(), c.bBox ? 0.0f : m_game.GetMessages().GetFloatingShowTime());
        EXPECT_EQ(pBlock->m_nFlags & CQuestLogicController::kReachedFlag, CQuestLogicController::kReachedFlag);
    }

    // Without a text id the floating text is empty; an id the locale lacks fails.
    CLogicBlock* pSilent = Block(m_document.CreateMessageBlock(), "silent");
    CQuestMessageController silent(&m_game, pSilent);
    EXPECT_EQ(Calls(silent, Activation(nullptr)), (CStrings{"ShowFailFeedback "}));
    // The controller exists already and still reacts to the new id, so the text is looked up on
    // activation and not kept from construction.
    TestSupport::SetString(pSilent->m_properties, "MessageTextID", "MISSING");
    EXPECT_EQ(ErrorOf([&] { silent.Activate(Activation(nullptr)); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'MISSING'");
}

// Both corners go through the x row of the view, a * x + b * y + c, and their middle is compared
// with half the screen width. The corners 400 and 624 give 512, which is not below 1024 / 2, so a
// centre on the line counts as right; 622 gives 511 and is left.
TEST_F(FlowControllers, LeftHalfIsDecidedByTheRectanglesCentreThroughTheView)
{
    CQuestMessageController message(&m_game, Block(m_document.CreateMessageBlock(), "message"));
    struct SCase {
        Engine::Geometry::CIntRect rect;
        float view[3];
        int32_t nWidth;
        bool bLeft;
    };
    // A shift of -300 moves 400..624 to 100..324, centre 212, left. A scale of 2 makes 200..400
    // into 400..800, centre 600, right. With 0.5 for y the corners become 300 and 500 + 300 = 800,
    // centre 550, right, where x alone gives 400. Width 401 halves to 200, so a centre of 200 is
    // right; a half of 200.5 would make it left.
    const SCase cases[] = {
        {{100, 0, 300, 50}, {1.0f, 0.0f, 0.0f}, 1024, true},
        {{400, 0, 624, 50}, {1.0f, 0.0f, 0.0f}, 1024, false},
        {{400, 0, 622, 50}, {1.0f, 0.0f, 0.0f}, 1024, true},
        {{400, 0, 624, 50}, {1.0f, 0.0f, -300.0f}, 1024, true},
        {{100, 0, 300, 50}, {2.0f, 0.0f, 0.0f}, 1024, true},
        {{200, 0, 400, 50}, {2.0f, 0.0f, 0.0f}, 1024, false},
        // The y term counts: the first corner's top, the second's bottom.
        {{300, 0, 500, 600}, {1.0f, 0.0f, 0.0f}, 1024, true},
        {{300, 0, 500, 600}, {1.0f, 0.5f, 0.0f}, 1024, false},
        // Half the width in whole pixels.
        {{100, 0, 300, 50}, {1.0f, 0.0f, 0.0f}, 403, true},
        {{100, 0, 300, 50}, {1.0f, 0.0f, 0.0f}, 401, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.rect.right);
        const float afView[6] = {c.view[0], c.view[1], c.view[2], 0.0f, 1.0f, 0.0f};
        // One message controller serves the whole table, so the view and the width have to be read
        // at the time of the call.
        m_game.GetFrame().SetViewTransform(afView);
        m_game.m_nScreenWidth = c.nWidth;
        EXPECT_EQ(CQuestMessageController::IsOnLeftHalf(message, c.rect), c.bLeft);
    }
}

// OnChapterEnd needs the property to be present and true; a stored false acts like no property.
// The reached flag is set in all three cases, and a single survey line for the whole table shows
// that the other two cases write none.
TEST_F(FlowControllers, TerminatorEndsTheChapterOnlyWithChapterEnd)
{
    TestSupport::CLogCapture capture;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    // Chapter 2 is the third of the application's chapter order.
    Engine::CGameApplication app;
    // The chapter number in the log line comes from the index given to this game part, so the
    // fixture's m_game is not used here. The blocks still belong to the fixture's document.
    TestSupport::CRecordingPartGame game(&app, 2);
    game.GetProgress().RestorePlayTime(12.5);
    struct SCase {
        int nChapterEnd;  // -1: no property
        CStrings calls;
    };
    const SCase cases[] = {{-1, {}}, {0, {}}, {1, {"OnChapterEnd"}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nChapterEnd);
        CLogicBlock* pBlock = Block(m_document.CreateTerminatorBlock(), "end");
        if (c.nChapterEnd >= 0)
            TestSupport::SetBool(pBlock->m_properties, "ChapterEnd", c.nChapterEnd != 0);
        CQuestTerminatorController terminator(&game, pBlock);
        // Calls() records from the fixture's m_game, so for this game part the list is cleared and
        // read by hand.
        game.m_calls.clear();
        terminator.Activate(Activation(nullptr));
        EXPECT_EQ(game.m_calls, c.calls);
        EXPECT_EQ(pBlock->m_nFlags & CQuestLogicController::kReachedFlag, CQuestLogicController::kReachedFlag);
    }
    // Switched off ahead of the ASSERT below, which leaves the test when it fails and would
    // otherwise leave the shared logger switched on.
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The total keeps its fraction, 12.5 as 12.500000. The text is searched for inside the line,
    // so whatever the logger writes ahead of it does not matter.
    EXPECT_NE(lines[0].find("SURVEY: CHAPTER3_DONE_TOTAL_PLAY_TIME = 12.500000"), std::string::npos) << lines[0];
}
