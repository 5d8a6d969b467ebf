// The sample's quest rooms played in the game part and drawn by the software Direct3D 9 device: the sign in
// location1 leads into the workshop and its doors into the rooms; every quest object kind the rooms hold is made by
// the chapter's load or by the first entry into its room, and the first frame of each room shows each of them: its
// pixels differ from the same frame without it.

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9.h"
#include "game/content/GameContent.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestCircleObject.h"
#include "game/quest/QuestLeverObject.h"
#include "game/quest/QuestLogicObjectChapter2Clock.h"
#include "game/quest/QuestLogicObjectChapter3CodeLock.h"
#include "game/quest/QuestLogicObjectChapter3Telescope.h"
#include "game/quest/QuestLogicObjectChapter6SkullLock.h"
#include "game/quest/QuestLogicObjectErasingBoard.h"
#include "game/quest/QuestLogicObjectPaintBoard.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestPaintObject.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScreenTestApp.h"
#include "tests/support/SoftwareDeviceApp.h"
#include "tools/samplegame/QuestRoomsArea.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// The game application drawing through the software Direct3D 9 device on SDL's dummy video driver: its frames are
// read back pixel by pixel.
class CRoomsApp : public TestSupport::CScreenTestApp {
public:
    CRoomsApp()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto* pDriver = new Engine::Graphics::CGraphics_D3D9(m_pInput.get());
        m_pGraphics = pDriver;
        Engine::Graphics::CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = 1024;
        mode.m_nHeight = mode.m_nScreenHeight = 768;
        mode.m_nBitsPerPixel = 32;
        mode.m_nViewportRight = 1024;
        mode.m_nViewportBottom = 768;
        m_bCreated = pDriver->Create("Quest rooms", mode);
        if (m_bCreated) {
            pDriver->EnsureSharedMeshBuffers(1024, 24, 4096);
            if (pDriver->GetQuadBatch().GetVertexBuffer() == nullptr)
                pDriver->CreateQuadBatch();
        }
        GetTimer().SetMillisecondSource(m_clock.Source());
        GetTimer().Start();
    }
    ~CRoomsApp() override
    {
        SetCurrentState(nullptr);
        m_pContent.reset();
        CFileManager::GetInstance().Reset();
    }

    bool IsCreated() const { return m_bCreated; }
    Engine::Graphics::CGraphics_D3D9& Driver() const
    {
        return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics);
    }

    // As the tests' game application reads a content folder, over this device.
    void OpenContent(const std::string& folder)
    {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(folder.c_str());
        Engine::CLocaleManager& locale = GetLocaleManager();
        locale.Load("xml/Locale.xml", "EN");
        locale.SetActiveLocale("EN");
        GetGameSettings().Load("xml/game.xml");
        Engine::Graphics::CGraphics& graphics = Driver();
        auto* pDesktop = new Engine::Controls::CDesktopManager(&graphics);
        m_pDesktop = pDesktop;
        pDesktop->Create();
        auto* pBuilder = new Engine::Controls::CControlsBuilder(pDesktop);
        pBuilder->SetLocaleManager(&locale);
        m_pBuilder = pBuilder;
        auto* pParticles = new Engine::CGlimFileManager(&graphics);
        pParticles->InitGraphics();
        m_pParticles = pParticles;
        auto pContent = std::make_unique<CGameContent>(this, &graphics);
        pContent->LoadSoundBanks("ogg/", "xml/sound.xml");
        pContent->MakeResourceHolders();
        m_pContent = std::move(pContent);
    }

    // The frame drawn; its pixels as 0xAARRGGBB, row by row.
    std::vector<uint32_t> Frame()
    {
        DrawFrame();
        IDirect3DSurface9* pBack = Driver().GetDevice()->GetBackBuffer();
        std::vector<uint32_t> pixels;
        if (pBack == nullptr)
            return pixels;
        pixels.reserve(static_cast<size_t>(pBack->GetWidth()) * pBack->GetHeight());
        for (uint32_t y = 0; y < pBack->GetHeight(); ++y)
            for (uint32_t x = 0; x < pBack->GetWidth(); ++x)
                pixels.push_back(pBack->ReadPixel(x, y));
        return pixels;
    }

private:
    TestSupport::CFakeClock m_clock;
    bool m_bCreated = false;
};

using SArea = TestSupport::SScreenArea;

// The pixels of the area that differ between two frames of the screen.
int32_t ChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const SArea& area)
{
    return TestSupport::ChangedPixels(a, b, 1024, area);
}

class SampleQuestRooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_app.IsCreated())
            GTEST_SKIP() << "no software Direct3D 9 device";
        m_app.OpenContent(SampleTests::RoadSessionFolder().Path());
        m_app.SetLast(true);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        // Made current, the game part loads its chapter.
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(m_pPart.Get()));
        m_pPart->GetNavigation().StartChapter(false);
        Step(50);
    }
    void TearDown() override
    {
        if (m_pPart)
            m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
    }

    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += 0.02;
            m_pPart->StepUpdate(m_fNow, 0.02);
        }
    }
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            Step();
        return done();
    }
    void Click(int32_t x, int32_t y)
    {
        m_app.PressLeft(x, y);
        Step();
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
        Step();
    }
    std::string Location() const
    {
        return m_pPart->GetCurrentLocation() != nullptr ? m_pPart->GetCurrentLocation()->GetName().CStr() : "";
    }
    // A click on the place and the steps until the location is entered and its change has ended.
    bool Enter(int32_t x, int32_t y, const std::string& location)
    {
        Click(x, y);
        return StepUntil([&] { return Location() == location && !m_pPart->IsTransitionRunning(); });
    }
    CQuestObject* Object(const char* pName) const
    {
        for (CQuestObject* pObject : m_pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    }
    // The first frame with the widget and without it (its place object hidden): the pixels of its area that differ.
    int32_t WidgetShows(const char* pName, const SArea& area)
    {
        CQuestObject* pObject = Object(pName);
        if (pObject == nullptr || pObject->GetPlaceObject() == nullptr)
            return -1;
        const std::vector<uint32_t> with = m_app.Frame();
        PlaceSDK::CPlaceObject& object = pObject->GetPlaceObject()->GetObject();
        object.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
        const std::vector<uint32_t> without = m_app.Frame();
        object.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
        return ChangedPixels(with, without, area);
    }
    // The same for the puzzle open in the current location (without: none open).
    int32_t PuzzleShows(const SArea& area)
    {
        CQuestLocationController* pLocation = m_pPart->GetCurrentLocation();
        const CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject();
        const std::vector<uint32_t> with = m_app.Frame();
        pLocation->SetActiveLogicObject(nullptr);
        const std::vector<uint32_t> without = m_app.Frame();
        pLocation->SetActiveLogicObject(pPuzzle.Get());
        return ChangedPixels(with, without, area);
    }

    CRoomsApp m_app;
    CRefPtr<CPartGame> m_pPart;
    double m_fNow = 1.0;
};

// Location1's sign at (860, 440), 120 x 56; the workshop's doors in a row from (60, 120), 140 x 60, 180 apart; every
// room's way back at (24, 500), 120 x 48.
constexpr int32_t kSignX = 920;
constexpr int32_t kSignY = 468;
constexpr int32_t kBackX = 84;
constexpr int32_t kBackY = 524;
int32_t DoorX(int32_t nRoom) { return 130 + 180 * nRoom; }
constexpr int32_t kDoorY = 150;

TEST_F(SampleQuestRooms, EveryQuestObjectOfTheRoomsIsMadeFromTheChapterAndDrawsItsFirstFrame)
{
    ASSERT_EQ(Location(), "location1");
    ASSERT_TRUE(Enter(kSignX, kSignY, "workshop")) << Location();

    // The workshop's widgets come with the chapter's load; its paint board opened with the first entry.
    EXPECT_NE(dynamic_cast<CQuestCircleObject*>(Object("dial")), nullptr);
    EXPECT_NE(dynamic_cast<CQuestLeverObject*>(Object("lever_knob")), nullptr);
    EXPECT_NE(dynamic_cast<CQuestPaintObject*>(Object("painting")), nullptr);
    EXPECT_NE(Engine::DynamicCast<CQuestLogicObjectPaintBoard>(
                  m_pPart->GetCurrentLocation()->GetActiveLogicObject().Get()),
              nullptr);
    EXPECT_GT(WidgetShows("dial", {100, 280, 260, 440}), 1000) << "the dial's ring";
    EXPECT_GT(WidgetShows("lever_knob", {376, 260, 424, 320}), 300) << "the lever's knob at its first stop";
    EXPECT_GT(WidgetShows("painting", {560, 250, 860, 450}), 3000) << "the painting in its frame";
    // The paint board draws nothing itself: the painting is its object's.
    EXPECT_EQ(PuzzleShows({0, 0, 1024, 768}), 0);

    struct SRoom {
        const char* pName;
        std::function<bool(CQuestLogicObject*)> isPuzzle;
        // Where the puzzle draws, and how many of its pixels at least change (0: it draws nothing at all).
        SArea area;
        int32_t nPixels;
        // The room's canvas widget, when it has one, and its area.
        const char* pCanvas;
        SArea canvasArea;
    };
    const SRoom rooms[] = {
        {"clockroom", [](CQuestLogicObject* p) { return Engine::DynamicCast<CQuestLogicObjectChapter2Clock>(p); },
         {332, 150, 692, 510}, 2000, nullptr, {}},
        {"vault", [](CQuestLogicObject* p) { return Engine::DynamicCast<CQuestLogicObjectChapter3CodeLock>(p); },
         {392, 222, 722, 560}, 10000, nullptr, {}},
        {"crypt", [](CQuestLogicObject* p) { return Engine::DynamicCast<CQuestLogicObjectChapter6SkullLock>(p); },
         {282, 252, 738, 348}, 3000, nullptr, {}},
        {"tower", [](CQuestLogicObject* p) { return Engine::DynamicCast<CQuestLogicObjectChapter3Telescope>(p); },
         {342, 150, 682, 490}, 10000, "lens_cover", {442, 250, 582, 390}},
        {"study", [](CQuestLogicObject* p) { return Engine::DynamicCast<CQuestLogicObjectErasingBoard>(p); },
         {0, 0, 1024, 768}, 0, "chalk_board", {332, 160, 692, 400}},
    };
    for (int32_t i = 0; i < 5; ++i) {
        const SRoom& room = rooms[i];
        SCOPED_TRACE(room.pName);
        ASSERT_TRUE(Enter(DoorX(i), kDoorY, room.pName)) << Location();
        CQuestLogicObject* pPuzzle = m_pPart->GetCurrentLocation()->GetActiveLogicObject().Get();
        EXPECT_TRUE(room.isPuzzle(pPuzzle)) << "opened by the first entry";
        if (room.nPixels > 0) {
            EXPECT_GT(PuzzleShows(room.area), room.nPixels);
        } else {
            EXPECT_EQ(PuzzleShows(room.area), 0);
        }
        if (room.pCanvas != nullptr) {
            EXPECT_GT(WidgetShows(room.pCanvas, room.canvasArea), 2000);
        }
        ASSERT_TRUE(Enter(kBackX, kBackY, "workshop")) << Location();
    }
    // A room's puzzle opens once: a second entry finds the same one.
    CQuestLogicObject* pClock = nullptr;
    ASSERT_TRUE(Enter(DoorX(0), kDoorY, "clockroom"));
    pClock = m_pPart->GetCurrentLocation()->GetActiveLogicObject().Get();
    ASSERT_TRUE(Enter(kBackX, kBackY, "workshop"));
    ASSERT_TRUE(Enter(DoorX(0), kDoorY, "clockroom"));
    EXPECT_EQ(m_pPart->GetCurrentLocation()->GetActiveLogicObject().Get(), pClock);
}

}  // namespace

namespace {

using CSampleMiniGameAppAccess = SampleTests::CSampleMiniGameApp;

// The rooms over the null driver, whose record of calls shows how a frame was drawn.
class SampleQuestRoomCalls : public ::testing::Test {
protected:
    void SetUp() override { m_session.Play(); }
    // A frame as the main loop makes it: the controls take the input, then the update and the step.
    void Frame()
    {
        CSampleMiniGameAppAccess& app = m_session.m_app;
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*app.GetDesktop());
        const double fStep = SampleTests::CRoadSession::kStep;
        const double fNow = m_session.m_fNow += fStep;
        desktop.RouteInput(desktop.GetInputTransform());
        desktop.ProcessPostedMessages();
        app.Update(fNow, fStep);
        desktop.Tick(fNow, fStep);
        app.StepUpdate(fNow, fStep);
    }
    void Click(int32_t x, int32_t y)
    {
        CSampleMiniGameAppAccess& app = m_session.m_app;
        app.SetMouse(x, y);
        app.SetButton(0, false, false);
        Frame();
        app.PressLeft(x, y);
        Frame();
        app.SetButton(0, false, true);
        Frame();
        app.ReleaseButtons();
        Frame();
    }
    bool Enter(int32_t x, int32_t y, const char* pLocation)
    {
        Click(x, y);
        CPartGame& part = *m_session.m_pPart;
        for (int i = 0; i < 500; ++i) {
            if (part.GetCurrentLocation() != nullptr && part.GetCurrentLocation()->GetName().Equals(pLocation) &&
                !part.IsTransitionRunning())
                return true;
            Frame();
        }
        return false;
    }

    SampleTests::CRoadSession m_session;
};

// The vault's valve is drawn inside the "cliprect" of its "bg": the scissor test is on while it draws and off after.
TEST_F(SampleQuestRoomCalls, TheCodeLocksValveDrawsWithTheScissorOn)
{
    ASSERT_TRUE(Enter(kSignX, kSignY, "workshop"));
    ASSERT_TRUE(Enter(DoorX(1), kDoorY, "vault"));
    TestSupport::CGraphics_Null& graphics = m_session.m_app.Graphics();
    graphics.ClearCalls();
    m_session.m_app.DrawFrame();
    const std::vector<TestSupport::SGraphicsCall>& calls = graphics.Calls();
    const auto scissor = [](const TestSupport::SGraphicsCall& call, double fOn) {
        return call.name == "gSwitch" && call.args.size() == 2 && call.args[0] == 12.0 && call.args[1] == fOn;
    };
    // The lock's own switch-off ends its valve; the switch-on before it opens it.
    size_t nOff = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (scissor(calls[i], 0.0))
            nOff = i;
    ASSERT_LT(nOff, calls.size()) << "the valve's clip ends";
    size_t nOn = nOff;
    for (size_t i = 0; i < nOff; ++i)
        if (scissor(calls[i], 1.0))
            nOn = i;
    ASSERT_LT(nOn, nOff) << "the scissor test is switched on for the valve";
    int nDraws = 0;
    bool bRect = false;
    for (size_t i = nOn; i < nOff; ++i) {
        nDraws += calls[i].name == "gDrawPrimitive" ? 1 : 0;
        bRect = bRect || calls[i].name == "gSetScissorRect";
    }
    EXPECT_TRUE(bRect);
    EXPECT_GE(nDraws, 1) << "the valve";
}

}  // namespace

namespace {

// With the cloth in the inventory the study's board hints at itself: the hint button sends a marker from the button
// to the board's centre, (512, 280).
TEST_F(SampleQuestRoomCalls, AHintWithTheBoardsToolInTheInventoryShowsAMarkerOnTheBoard)
{
    ASSERT_TRUE(Enter(kSignX, kSignY, "workshop"));
    ASSERT_TRUE(Enter(DoorX(4), kDoorY, "study"));
    CPartGame& part = *m_session.m_pPart;
    CQuestObject* pCloth = nullptr;
    for (CQuestObject* pObject : part.GetChapter().GetQuestObjects())
        if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals("cloth"))
            pCloth = pObject;
    ASSERT_NE(pCloth, nullptr);
    // The cloth lies at (760, 500), 56 x 40.
    Click(788, 520);
    for (int i = 0; i < 3500 && (pCloth->IsFlying() || part.GetHints().GetCharge() < 1.0f); ++i)
        Frame();
    ASSERT_GE(part.GetInventory()->IndexOf(pCloth), 0);
    ASSERT_GE(part.GetHints().GetCharge(), 1.0f);
    CQuestLocationController* pStudy = part.GetCurrentLocation();
    ASSERT_TRUE(pStudy->GetHintMarkers().empty());
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pButton = part.GetHintButton().GetControl();
    ASSERT_TRUE(pButton);
    const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
    Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ASSERT_EQ(part.GetHints().GetLocationPresses(), 1)
        << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    ASSERT_EQ(pStudy->GetHintMarkers().size(), 1u);
    const CQuestHintMarker& marker = *pStudy->GetHintMarkers()[0];
    EXPECT_FLOAT_EQ(marker.GetPosition().x, 512.0f);
    EXPECT_FLOAT_EQ(marker.GetPosition().y, 280.0f);
    EXPECT_TRUE(marker.IsEndTransformed());
    EXPECT_EQ(marker.GetSource(), pCloth) << "the tail flies from the hint button for the cloth";
    EXPECT_LT(part.GetHints().GetCharge(), 1.0f) << "the hint was spent";
    // The marker shows once its tail has flown.
    bool bShown = false;
    for (int i = 0; i < 300 && !bShown; ++i) {
        Frame();
        bShown = !pStudy->GetHintMarkers().empty() && pStudy->GetHintMarkers()[0]->GetVisibility() > 0.0f;
    }
    EXPECT_TRUE(bShown);
}

}  // namespace
