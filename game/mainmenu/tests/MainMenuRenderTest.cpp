// The main menu's frame: which layers are drawn while the trophy room opens, stays open or is away, the black
// overlay of the fades, the reset question's darkening, the blend state and the scene's camera.

#include "engine/graphics/Graphics.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/NullGameGraphics.h"
#include "tools/content/TrophyRoomContent.h"

#include "game/mainmenu/tests/MenuFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using M = CMainMenuState;

// What a frame drew, in order: "fill <alpha byte>" for each black fill, "room" where the trophy room's scene was
// drawn. The room's scene is known by its first trophy's placeholder, which the driver draws at the trophy's place in
// the room through the room's fit of its 1024 x 768 workspace to the screen.
class CMenuFrameRecorder : public TestSupport::CNullGameGraphics {
public:
    void FillRect(float, float, float, float, uint32_t nColour) override
    {
        NoteRoom();
        m_events.push_back("fill " + std::to_string(nColour >> 24));
    }
    // A new frame on the application's driver: nothing recorded yet.
    void Begin(TestSupport::CGameTestApp& app)
    {
        m_pGraphics = &app.Graphics();
        const Engine::STransform2x3 fit = app.ComputeRegionFitTransform({0.0f, 0.0f, 1024.0f, 768.0f});
        const Content::STrophySample& trophy = Content::TrophySamples().front();
        m_room = {fit.a * trophy.x + fit.tx, fit.d * trophy.y + fit.ty, fit.a * (trophy.x + 140.0f) + fit.tx,
                  fit.d * (trophy.y + 180.0f) + fit.ty, 0u};
        m_events.clear();
        m_nRoomQuads = 0;
        m_pGraphics->ClearCalls();
    }
    // "room" when the driver drew the room's trophy since the last look.
    void NoteRoom()
    {
        size_t nRoomQuads = 0;
        for (const TestSupport::SDrawnQuad& q : m_pGraphics->DrawnQuads())
            if (std::abs(q.left - m_room.left) < 0.5f && std::abs(q.top - m_room.top) < 0.5f &&
                std::abs(q.right - m_room.right) < 0.5f && std::abs(q.bottom - m_room.bottom) < 0.5f)
                ++nRoomQuads;
        if (nRoomQuads > m_nRoomQuads)
            m_events.push_back("room");
        m_nRoomQuads = nRoomQuads;
    }
    std::vector<std::string> m_events;

private:
    TestSupport::CGraphics_Null* m_pGraphics = nullptr;
    TestSupport::SDrawnQuad m_room{};
    size_t m_nRoomQuads = 0;
};

class MainMenuFrame : public CMenuFixture {
protected:
    ~MainMenuFrame() override
    {
        m_app.SetGameGraphics(nullptr);
    }
    // The menu loaded on a screen of the size, its drawing recorded; the fade from black has run unless told not to.
    void LoadFrameMenu(bool bFadeIn = true, int32_t nScreenWidth = 1024, int32_t nScreenHeight = 768)
    {
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_app.AddActiveProfile();
        TestSupport::CGraphics_Null& graphics = m_app.Graphics();
        graphics.m_videoMode.m_nWidth = nScreenWidth;
        graphics.m_videoMode.m_nHeight = nScreenHeight;
        // The driver records the quads it draws once it has its quad batch.
        if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
            ASSERT_TRUE(graphics.CreateQuadBatch());
        }
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
        m_app.SetGameGraphics(&m_recorder);
        for (int i = 0; i < 40 && bFadeIn && m_pState->IsFadingFromBlack(); ++i)
            Step();
        if (bFadeIn) {
            ASSERT_EQ(m_pState->GetBlackLevel(), 0.0f);
        }
    }
    // The menu's own update step of dt seconds.
    void Step(double dt = 0.05)
    {
        m_fNow += dt;
        m_pState->Update(m_fNow, dt);
    }
    // The command runs in the next step; then the steps for the span.
    void RunCommand(int32_t nCommand, double fSpan)
    {
        m_pState->PostCommand(nCommand);
        Step();
        ASSERT_EQ(m_pState->GetCurrentCommand(), nCommand);
        for (double t = 0.0; t < fSpan - 1e-9; t += 0.05)
            Step();
    }
    CMenuDialog& Dialog(M::EDialog eDialog) const { return *m_pState->GetDialog(eDialog); }
    std::vector<std::string> Frame()
    {
        m_recorder.Begin(m_app);
        m_pState->Render();
        m_recorder.NoteRoom();
        return m_recorder.m_events;
    }
    CMenuFrameRecorder m_recorder;
};

TEST_F(MainMenuFrame, TheRoomCoversTheMenuOnceOpenAndTheFadesLevelsMakeTheBlackOverlay)
{
    LoadFrameMenu(false);
    CMenuDialog& reset = Dialog(M::DLG_RESET_PROFILE);
    CMenuDialog& room = Dialog(M::DLG_TROPHY_ROOM);
    SetControlVisible(reset, true);

    // The reset question darkens in proportion to its alpha; the start fade's level stays outside the fades: the
    // menu opens black.
    // Halfway through its fade out.
    reset.Show(0.0);
    reset.Update(0.0, 1.0);
    reset.Close();
    reset.Update(0.0, 0.5 / 2.25);
    ASSERT_NEAR(reset.GetAlpha(), 0.5f, 1e-4f);
    ASSERT_FALSE(m_pState->IsQuitFading() || m_pState->IsCreditsFading());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"fill 76", "fill 255"}));
    for (int i = 0; i < 40 && m_pState->IsFadingFromBlack(); ++i)
        Step();
    ASSERT_EQ(m_pState->GetBlackLevel(), 0.0f);

    // The reset question, shown at full alpha, marks the menu's own frame: "DIALOG_BELOW_BLACK_ALPHA" 0.6.
    reset.Show(0.0);
    reset.Update(0.0, 1.0);
    ASSERT_FLOAT_EQ(reset.GetAlpha(), 1.0f);
    SetControlVisible(reset, true);
    const std::string frame = "fill 153";
    struct SCase {
        const char* pName;
        bool bRoomShown;
        bool bRoomMoving;
        bool bQuit;
        bool bCredits;
        std::vector<std::string> events;
    };
    // The quit fade runs from the confirmed exit, the credits fade from the credits, two levels a second each.
    for (const SCase& c : {SCase{"no room", false, false, false, false, {frame}},
                           SCase{"room opening", true, true, false, false, {frame, "room"}},
                           SCase{"room open", true, false, false, false, {"room"}},
                           SCase{"quit at 0.4", false, false, true, false, {frame, "fill 102"}},
                           SCase{"quit and credits", false, false, true, true, {frame, "fill 178"}}}) {
        SCOPED_TRACE(c.pName);
        SetControlVisible(room, c.bRoomShown);
        if (c.bRoomMoving) {
            // Partway into its fade in.
            room.Show(0.0);
            room.Update(0.0, 0.1);
        }
        for (int i = 0; i < 100 && !c.bRoomMoving && room.IsFading(); ++i)
            room.Update(0.0, 0.05);
        ASSERT_EQ(room.IsFading(), c.bRoomMoving);
        if (c.bQuit && !m_pState->IsQuitFading()) {
            RunCommand(M::CMD_CONFIRM_EXIT, 0.2);
            EXPECT_NEAR(m_pState->GetQuitFadeLevel(), 0.4f, 1e-5f);
        }
        if (c.bCredits && !m_pState->IsCreditsFading()) {
            RunCommand(M::CMD_SHOW_CREDITS, 0.35);
            EXPECT_NEAR(m_pState->GetCreditsFadeLevel(), 0.7f, 1e-5f);
        }
        EXPECT_EQ(m_pState->IsQuitFading(), c.bQuit);
        EXPECT_EQ(m_pState->IsCreditsFading(), c.bCredits);
        EXPECT_EQ(Frame(), c.events);
    }
    for (int i = 0; i < 100 && room.IsFading(); ++i)
        room.Update(0.0, 0.05);
    ASSERT_FALSE(room.IsFading());
}

TEST_F(MainMenuFrame, TheNameErrorComesAboveTheOpenRoomAndBelowTheBlackOverlayAndTheTransformIsKept)
{
    // A screen half the scene's size: the view scales the scene by a half.
    LoadFrameMenu(true, 512, 384);
    ASSERT_EQ(m_pState->GetView().a, 0.5f);
    ASSERT_EQ(m_pState->GetView().d, 0.5f);
    Engine::Graphics::CGraphics& graphics = m_app.Graphics();
    SetControlVisible(Dialog(M::DLG_TROPHY_ROOM), true);
    SetControlVisible(Dialog(M::DLG_NAME_ERROR), true);
    // The confirmed exit's fade a quarter second on: the overlay at half.
    RunCommand(M::CMD_CONFIRM_EXIT, 0.0);
    Step(0.25);
    ASSERT_EQ(m_pState->GetQuitFadeLevel(), 0.5f);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"room", "fill 127"}));
    EXPECT_TRUE(graphics.GetTransform().IsIdentity());
    EXPECT_EQ(graphics.GetGlobalAlpha(), 1.0f);
}

TEST_F(MainMenuFrame, TheFrameBlendsBySourceAlphaAndSeesTheSceneThroughItsCameraOnly)
{
    LoadFrameMenu();
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    PlaceSDK::CPlaceObject& camera =
        m_pState->GetSelectorPlace()->GetLayer("main_camera")->GetObject("Camera.")->GetObject();
    auto& view = *Engine::DynamicCast<PlaceSDK::CPlaceCameraObject>(&camera);
    // A perspective camera tells its use by its projection.
    view.m_nCameraFlags |= PlaceSDK::CPlaceCameraObject::CAMERA_PERSPECTIVE;
    graphics.ClearCalls();
    m_pState->Render();
    ASSERT_GE(graphics.Count("gSetBlendFunc"), 1);
    EXPECT_EQ(graphics.CallsNamed("gSetBlendFunc")[0].args, (std::vector<double>{5.0, 6.0, 0.0}));
    EXPECT_EQ(graphics.CallsNamed("gSwitch")[0].args, (std::vector<double>{3.0, 1.0}));
    EXPECT_EQ(graphics.Count("SetPerspective"), 1);

    // An object of that name that is no camera leaves the scene drawn plainly.
    camera.SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE);
    graphics.ClearCalls();
    EXPECT_NO_THROW(m_pState->Render());
    EXPECT_EQ(graphics.Count("SetPerspective"), 0);
    camera.SetTypeId(PlaceSDK::CPlaceObject::TYPE_CAMERA);
}

}  // namespace
