// The main menu's frame: which layers are drawn while the trophy room opens, stays open or is away, the black
// overlay of the fades, the reset question's darkening, the blend state and the scene's camera.

#include "engine/graphics/Graphics.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/MainMenuStates.h"
#include "tests/support/NullGameGraphics.h"

#include "game/mainmenu/tests/MenuFixture.h"

#include <string>
#include <vector>

namespace {

using M = CMainMenuState;

// What a frame drew, in order: "fill <alpha byte>" for each black fill, "room" for the trophy room's scene.
class CMenuFrameRecorder : public TestSupport::CNullGameGraphics {
public:
    void FillRect(float, float, float, float, uint32_t nColour) override
    {
        m_events.push_back("fill " + std::to_string(nColour >> 24));
    }
    std::vector<std::string> m_events;
};

class CRecordingMenuTrophyRoom : public CTrophyRoom {
public:
    CRecordingMenuTrophyRoom(Engine::CApplication* pApp, PlaceSDK::CPlaceFile* pPlace, std::vector<std::string>& events)
        : CTrophyRoom(pApp, "xml/trophy.xml", nullptr, pPlace), m_events(events)
    {
    }
    void Render(float /*fAlpha*/, const Engine::Geometry::CMatrix23& /*view*/) override { m_events.push_back("room"); }
    std::vector<std::string>& m_events;
};

class MainMenuFrame : public CMenuFixture {
protected:
    ~MainMenuFrame() override { m_app.SetGameGraphics(nullptr); }
    void LoadFrameMenu()
    {
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_app.AddActiveProfile();
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
        m_app.SetGameGraphics(&m_recorder);
        CMainMenuStates::SetTrophyRoom(
            *m_pState, new CRecordingMenuTrophyRoom(&m_app, Resources().GetTrophyRoomPlace(), m_recorder.m_events));
        CMainMenuStates::SetBlackLevel(*m_pState, 0.0f);
    }
    CMenuDialog& Dialog(M::EDialog eDialog) const { return *m_pState->GetDialog(eDialog); }
    std::vector<std::string> Frame()
    {
        m_recorder.m_events.clear();
        m_pState->Render();
        return m_recorder.m_events;
    }
    CMenuFrameRecorder m_recorder;
};

TEST_F(MainMenuFrame, TheRoomCoversTheMenuOnceOpenAndTheFadesLevelsMakeTheBlackOverlay)
{
    LoadFrameMenu();
    // The reset question, shown at full alpha, marks the menu's own frame: "DIALOG_BELOW_BLACK_ALPHA" 0.6.
    CMenuDialog& reset = Dialog(M::DLG_RESET_PROFILE);
    reset.Show(0.0);
    reset.Update(0.0, 1.0);
    ASSERT_FLOAT_EQ(reset.GetAlpha(), 1.0f);
    const std::string frame = "fill 153";
    CMenuDialog& room = Dialog(M::DLG_TROPHY_ROOM);
    struct SCase {
        const char* pName;
        bool bRoomShown;
        bool bRoomMoving;
        bool bQuit;
        bool bCredits;
        std::vector<std::string> events;
    };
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
        CMainMenuStates::SetQuitFade(*m_pState, c.bQuit, 0.4f);
        CMainMenuStates::SetCreditsFade(*m_pState, c.bCredits, 0.7f);
        CMainMenuStates::SetBlackLevel(*m_pState, 0.0f);
        EXPECT_EQ(Frame(), c.events);
    }
    ASSERT_FALSE(room.IsFading());

    // The reset question darkens in proportion to its alpha, here halfway through its fade out; the start fade's
    // level stays outside the fades.
    reset.Close();
    reset.Update(0.0, 0.5 / 2.25);
    ASSERT_NEAR(reset.GetAlpha(), 0.5f, 1e-4f);
    CMainMenuStates::SetQuitFade(*m_pState, false, m_pState->GetQuitFadeLevel());
    CMainMenuStates::SetCreditsFade(*m_pState, false, m_pState->GetCreditsFadeLevel());
    CMainMenuStates::SetBlackLevel(*m_pState, 1.0f);
    SetControlVisible(room, false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"fill 76", "fill 255"}));
}

TEST_F(MainMenuFrame, TheNameErrorComesAboveTheOpenRoomAndBelowTheBlackOverlayAndTheTransformIsKept)
{
    LoadFrameMenu();
    Engine::Graphics::CGraphics& graphics = m_app.Graphics();
    SetControlVisible(Dialog(M::DLG_TROPHY_ROOM), true);
    SetControlVisible(Dialog(M::DLG_NAME_ERROR), true);
    CMainMenuStates::SetBlackLevel(*m_pState, 0.5f);
    CMainMenuStates::View(*m_pState).a = CMainMenuStates::View(*m_pState).d = 0.5f;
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
