// Sprites of a sprite file drawn through the draw queue and the quad batch on Mesa, read back from the frame.

#include "MesaTestSupport.h"

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/tests/SprFileTestSupport.h"

using namespace Engine;
using namespace Engine::Graphics;

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

class CMesaSprites : public GLTest::CMesaTest {
protected:
    void SetUp() override {
        GLTest::CMesaTest::SetUp();
        if (IsSkipped())
            return;
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        const std::vector<uint8_t> bytes = SprRuntimeTest::BuildSpr(
            {{"red", {{2, 2}}, [](int32_t, int32_t) { return SprRuntimeTest::Pixel{255, 0, 0, 255}; }}});
        m_dir.Write("red.spr", std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        m_pFile = nullptr;
        if (m_pDriver)
            m_pDriver->ReleaseSpriteFiles();
        GLTest::CMesaTest::TearDown();
        CFileManager::GetInstance().Reset();
    }

    TestSupport::CTempDir m_dir;
    CRefPtr<CSprFile> m_pFile;
};

// A red 2 x 2 sprite scaled by 20 at logical (0, 0) covers the top-left of the window, or the bottom-right when the
// display is turned half round.
TEST_F(CMesaSprites, SpriteDrawnThroughTheQuadBatchLandsWhereTheOrientationPutsIt) {
    struct {
        int32_t orientation;
        int32_t x, y;
    } cases[] = {{0, 20, 20}, {2, 300, 220}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        m_pDriver->m_nOrientation = c.orientation;
        ASSERT_TRUE(CreateWindowed(320, 240));
        ASSERT_TRUE(m_pDriver->CreateQuadBatch());
        m_pFile = m_pDriver->GetSprFileManager()->OpenFile("red.spr", false);
        ASSERT_TRUE(m_pFile);
        ASSERT_TRUE(m_pDriver->BeginFrame());
        m_pDriver->SetOrtho2D(320, 240, -1.0f, 1.0f);
        m_pDriver->gClear(1);
        CDrawContext context(m_pDriver.get());
        DrawSpriteScaled(context, *m_pFile->FindAnimSprite("red")->GetSharedInstance(), 0.0f, 0.0f, 20.0f, 20.0f,
                         0xFFFFFFFFu);
        context.CommitItems(true, 0);
        m_pDriver->EndFrame();
        EXPECT_EQ(PixelAt(c.x, c.y), kRed);
        EXPECT_EQ(PixelAt(160, 120), kBlack);

        m_pFile = nullptr;
        m_pDriver->ReleaseSpriteFiles();
        m_pDriver->ReleaseBatches();
        m_pDriver->Destroy();
        m_pDriver = std::make_unique<CGraphics_OGL>(m_app.GetInput());
    }
}

}  // namespace
