#include "engine/controls/PaintContext.h"
#include "engine/controls/Slider.h"
#include "engine/controls/tests/JournalControl.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "tools/content/StartupContent.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;

// A progress bar 100 pixels wide over the sprite object "fill" of a written place, whose sprite has two frames
// of 30 x 10 pixels.
class ProgressBarTest : public DesktopFixture {
protected:
    ProgressBarTest() {
        EXPECT_TRUE(graphics.CreateQuadBatch());
        Content::SGameData data;
        data.folder = "";
        data.nBarFrames = 2;
        data.nBarWidth = 30;
        Content::WriteGameData(m_dir.Path(), data);
        CFileManager& files = CFileManager::GetInstance();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        m_pPlaces = Engine::CRefPtr<PlaceSDK::CPlaceFileHolder>(new PlaceSDK::CPlaceFileHolder(&graphics));
        m_pPlace = m_pPlaces->LoadPlaceFile("place/global_loading.place", false);
        // The sprite pages are decoded and made textures as a loading run does.
        if (Engine::CRefPtr<Engine::CLoadingWork> pWork =
                graphics.GetSprFileManager()->CollectWork(Engine::ILoadingWorkSource::MODE_NOW)) {
            pWork->Prepare();
            for (int32_t i = 0; i < pWork->GetUnitCount(); ++i)
                pWork->RunUnit(i);
            pWork->Finish();
        }
        m_pBar = Engine::CRefPtr<CProgressBar>(new CProgressBar());
        m_pBar->m_pPlaceObject = &m_pPlace->FindObject("fill")->GetObject();
        m_pBar->m_rcClient = {0, 0, 100, 10};
    }
    ~ProgressBarTest() override {
        m_pBar = nullptr;
        m_pPlace = nullptr;
        m_pPlaces = nullptr;
        graphics.ReleaseSpriteFiles();
        CFileManager::GetInstance().Reset();
    }
    // The left and right edges of the quads one draw of the bar makes, left to right.
    std::vector<std::pair<float, float>> DrawnSpans() {
        graphics.ClearCalls();
        {
            CPaintContext context(&desktop, &graphics);
            m_pBar->Draw(context);
        }
        std::vector<std::pair<float, float>> spans;
        for (const TestSupport::SDrawnQuad& quad : graphics.DrawnQuads()) {
            EXPECT_EQ(std::make_pair(quad.top, quad.bottom), std::make_pair(0.0f, 10.0f));
            spans.emplace_back(quad.left, quad.right);
        }
        std::sort(spans.begin(), spans.end());
        return spans;
    }

    TestSupport::CTempDir m_dir;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaces;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<CProgressBar> m_pBar;
};

TEST_F(ProgressBarTest, FramesNarrowerThanTheBarRepeatWithACutLastTile) {
    ASSERT_NE(m_pBar->m_pPlaceObject, nullptr);
    ASSERT_EQ(m_pBar->m_pPlaceObject->GetSpriteFrameCount(), 2);
    // Half full: frame 0 over 0..50 from its own start, frame 1 over 50..100 from source offset 50 (20 into the
    // frame), so its first tile is the frame's last 10 pixels.
    m_pBar->m_nPosition = 50;
    EXPECT_EQ(DrawnSpans(), (std::vector<std::pair<float, float>>{
                                {0.0f, 30.0f}, {30.0f, 50.0f}, {50.0f, 60.0f}, {60.0f, 90.0f}, {90.0f, 100.0f}}));
    // Empty: only the second frame, repeated over the whole width without a gap.
    m_pBar->m_nPosition = 0;
    EXPECT_EQ(DrawnSpans(), (std::vector<std::pair<float, float>>{
                                {0.0f, 30.0f}, {30.0f, 60.0f}, {60.0f, 90.0f}, {90.0f, 100.0f}}));
}

}  // namespace
}  // namespace ControlsTests
