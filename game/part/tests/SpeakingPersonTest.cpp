// A person who speaks: a click on the keeper shows him as a person and opens his message, which names him. While the
// message is open the scene is drawn darkened behind him and his picture fades in to full brightness; once the message
// is closed both go back.

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kSpeakerShow = 0x08;
constexpr uint32_t kSpeakerHide = 0x04;
constexpr double kSpeakerStep = 0.02;
// Where the pictures stand: the wall is no quest object, the keeper is the person.
constexpr float kWallLeft = 600.0f;
constexpr float kKeeperLeft = 300.0f;

CLogicBlock* AddSpeakerBlock(CLogicDocument& document, CLogicBlock* pBlock, const char* pName)
{
    return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
}

// The start opens location1. A click on the keeper shows him as a person and opens his message "HELLO", which names
// him; the message, once closed, hides him as a person.
void SpeakerLogic(CLogicDocument& document)
{
    using TestSupport::Wire;
    Wire(document, AddSpeakerBlock(document, document.CreateInitBlock(), "start"), 0,
         TestSupport::FindBlock(document, "location1"), 0, 0x01);
    CLogicBlock* pKeeper = AddSpeakerBlock(document, document.CreateObjectBlock(), "keeper");
    const auto keeper = TestSupport::PlacePath("place/chapter1/location1.place", "bg", {"keeper"});
    TestSupport::SetObject(pKeeper->m_properties, "PlaceObject", keeper);
    TestSupport::SetInt(pKeeper->m_properties, "InitFlags", 3);
    TestSupport::SetBool(pKeeper->m_properties, "Person", true);
    CLogicBlock* pTalk = AddSpeakerBlock(document, document.CreateActionBlock(), "talk");
    CLogicBlock* pMessage = AddSpeakerBlock(document, document.CreateMessageBlock(), "hello");
    TestSupport::SetString(pMessage->m_properties, "MessageTextID", "HELLO");
    TestSupport::SetBool(pMessage->m_properties, "MessageBox", true);
    TestSupport::SetObject(pMessage->m_properties, "PersonPlaceObject", keeper);
    Wire(document, pTalk, 1, pKeeper, 0, kSpeakerShow);
    Wire(document, pTalk, 2, pMessage, 0);
    Wire(document, pMessage, 1, pKeeper, 0, kSpeakerHide);
}

class SpeakingPerson : public TestSupport::CChapterPlayTest {
protected:
    void Start()
    {
        try {
            Content::SChapterData chapter;
            chapter.locations = {"location0", "location1"};
            chapter.hiddenObjectScenes = {"ho1"};
            const std::string items = "spr/chapter1/items.spr";
            chapter.locationObjects["location1"] = {{"keeper", kKeeperLeft, 150.0f, 100.0f, 200.0f, items, "keeper"},
                                                    {"wall", kWallLeft, 150.0f, 100.0f, 200.0f, items, "wall"}};
            chapter.locationSubScenes["location1"] = {{"main", 1.0}};
            for (const char* pName : {"keeper", "wall"})
                chapter.itemSprites.push_back({pName, {Content::SImage(100, 200, 0xFFFFFFFFu)}});
            chapter.strings.emplace_back("HELLO", "Evening");
            chapter.chapterLogic = SpeakerLogic;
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
        m_app.StartGamePart(false);
        ASSERT_NE(Part(), nullptr);
        Frames(20);
    }
    void Frames(int32_t nCount) override
    {
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        for (int32_t i = 0; i < nCount; ++i) {
            m_fTime += kSpeakerStep;
            desktop.RouteInput(desktop.GetInputTransform());
            desktop.ProcessPostedMessages();
            m_app.Update(m_fTime, kSpeakerStep);
            desktop.Tick(m_fTime, kSpeakerStep);
            m_app.StepUpdate(m_fTime, kSpeakerStep);
            m_app.ReleaseButtons();
        }
    }
    // The frame as the game part draws it; the colour of the quad whose left edge is at the x.
    void Draw()
    {
        TestSupport::CGraphics_Null& graphics = m_app.Graphics();
        if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr)
            ASSERT_TRUE(graphics.CreateQuadBatch());
        graphics.ClearCalls();
        Part()->Render();
    }
    uint32_t ColourAt(float fLeft)
    {
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (quad.left == fLeft)
                return quad.color;
        ADD_FAILURE() << "nothing drawn at " << fLeft;
        return 0;
    }
    bool IsDialogOpen() const { return static_cast<bool>(Part()->GetDialogs().GetCharacter()); }
};

TEST_F(SpeakingPerson, TheSceneDarkensBehindTheSpeakerWhosePictureFadesInUntilTheMessageCloses)
{
    Start();
    if (HasFatalFailure())
        return;
    Draw();
    EXPECT_EQ(ColourAt(kWallLeft), 0xFFFFFFFFu) << "nobody speaks yet";

    PressAt(Centre("keeper"), 5);
    ASSERT_TRUE(IsDialogOpen()) << "the click opened the keeper's message";
    EXPECT_TRUE(Object("keeper")->IsPersonShown()) << "the message names him";
    // "person_fade_time" is 0.25 s: the darkening and his picture are whole after it.
    Frames(20);
    EXPECT_FLOAT_EQ(Part()->GetFrame().GetCharacterDim(), 1.0f);
    EXPECT_FLOAT_EQ(Object("keeper")->GetPersonAlpha(), 1.0f);
    Draw();
    // "render_black_max_alpha" is 0.6: the wall is drawn at 0.4 of its brightness (102), the keeper at his full.
    EXPECT_EQ(ColourAt(kWallLeft), 0xFF666666u);
    EXPECT_EQ(ColourAt(kKeeperLeft), 0xFFFFFFFFu);

    // Once the balloon's fade in is over, a click closes the message: he is no shown person any more and the scene
    // lightens again.
    Frames(20);
    ASSERT_TRUE(Part()->GetDialogs().GetCharacter()->IsFullyShown());
    PressAt({700.0f, 100.0f}, 40);
    ASSERT_FALSE(IsDialogOpen());
    EXPECT_FALSE(Object("keeper")->IsPersonShown());
    EXPECT_FLOAT_EQ(Part()->GetFrame().GetCharacterDim(), 0.0f);
    EXPECT_FLOAT_EQ(Object("keeper")->GetPersonAlpha(), 0.0f);
    Draw();
    EXPECT_EQ(ColourAt(kWallLeft), 0xFFFFFFFFu);
}

}  // namespace
