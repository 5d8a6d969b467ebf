// Particle shapes cut from the animated sprites of ".spr" files: frames, sizes and texture rectangles, the sprites
// refused as shapes, and the shape context that keeps a particle file's sprite files.

#include "sdk/particles/host/GlimShapeLoader.h"

#include "engine/graphics/tests/SprFileTestSupport.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/particles/tests/GlimEffect.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace GlimTest;
using Engine::CGlimFileManager;
using Engine::CGlimFrameTexture;
using Engine::CGlimParticleFile;
using Engine::CGlimParticleSystem;
using Engine::CGlimSpriteShapeSource;
using Engine::CRefPtr;
using Engine::Graphics::CSprFile;
using Engine::Graphics::CSprFileHolder;
using SprRuntimeTest::CSpriteSpec;

// A 32 x 32 spot: opaque throughout, bright in the middle and black at the rim.
ImageTest::Pixel Spot(int32_t x, int32_t y)
{
    // The centre 15.5 lies midway between pixels 0 and 31, so the spot is symmetric in its 32 x 32
    // frame.
    const float distance = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
    // Pixel (15, 15) is about 0.71 from the centre and gets level 243; the corner (0, 0) is about
    // 21.9 away, where the clamp to 0 keeps a negative value out of the conversion to uint8_t.
    const auto level = static_cast<uint8_t>(255.0f * std::max(0.0f, 1.0f - distance / 16.0f));
    return {level, level, level, 255};
}

// The same spot fading out, transparent beyond its radius, so the page builder crops it.
ImageTest::Pixel FadingSpot(int32_t x, int32_t y)
{
    ImageTest::Pixel pixel = Spot(x, y);
    // Levels of 64 or less become fully transparent, which happens beyond a distance of about
    // 11.9. Columns 4 to 27 keep visible pixels, leaving a transparent margin of four pixels on
    // each side to crop.
    pixel[3] = pixel[0] > 64 ? pixel[0] : 0;
    return pixel;
}

// Four blocks in a transparent frame, which the page builder cuts into parts.
ImageTest::Pixel Blocks(int32_t x, int32_t y)
{
    // In the 40 x 40 frame the blocks measure 16 x 16, 16 x 8, 8 x 16 and 20 x 20, with
    // transparent gaps between them, so no two touch.
    const bool on = (x < 16 && y < 16) || (x >= 24 && y < 8) || (x < 8 && y >= 24) || (x >= 20 && y >= 20);
    return on ? ImageTest::Pixel{200, 200, 200, 255} : ImageTest::Pixel{0, 0, 0, 0};
}

// The sprites of the shapes file: a still spot, an animation of three 64 x 32 frames at half scale, a cropped spot
// and a sprite of several parts.
std::vector<uint8_t> ShapesSpr()
{
    CSpriteSpec glow{"glow", {{32, 32}}, Spot};
    glow.autoCrop = false;
    CSpriteSpec anim{"anim", {{64, 32}, {64, 32}, {64, 32}}, nullptr};
    // Scale counts in 256ths: 128 turns the 64 x 32 frames into the 32 x 16 that the frame test
    // expects.
    anim.scale = 128;
    anim.autoCrop = false;
    // Unlike the two sprites above, this one leaves autoCrop at its default, and the refusal test
    // relies on the crop that follows.
    CSpriteSpec cropped{"cropped", {{32, 32}}, FadingSpot};
    CSpriteSpec parts{"parts", {{40, 40}}, Blocks};
    // The split mode is what gives this sprite more than one part per frame; the refusal test
    // asserts that before it checks the message.
    parts.splitMode = SprSDK::CSprDocumentSprite::SPLIT_OPAQUE_THEN_MIXED_CELLS;
    return SprRuntimeTest::BuildSpr({glow, anim, cropped, parts}, 64, 6, false);
}

// A file of one emitter whose layer draws the named sprite of a sprite file.
std::string GlimWithSprite(const std::string& sprFile, const std::string& sprite)
{
    SGlimFile data = SEffect::FileOf(OneLayer());
    SGlimShape shape;
    shape.name = sprite;
    shape.external = true;
    shape.sourceName = sprFile;
    // The shape is external: its pictures come from the sprite named by sourceName and name, so it
    // carries no frames of its own.
    shape.frames.clear();
    data.shapes = {shape};
    // The shape list was replaced as a whole, so the layer has to be pointed at the id of the new
    // shape.
    data.emitters[0].layers[0].shapeId = shape.id;
    const std::vector<uint8_t> bytes = CGlimBuilder::Build(data);
    return std::string(bytes.begin(), bytes.end());
}

// Gives each test its own data folder, graphics and particle file manager, so use counts start at
// zero and changes to a loaded sprite don't reach another test.
class GlimSpriteShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("spr/shapes.spr", ShapesSpr());
        // The same sprites under a second name make a separate sprite file, so a test can load one
        // without touching the textures or use count of the other.
        folder.Write("spr/other.spr", ShapesSpr());
        // Each particle file is named after the sprite it asks for. The sprite file has no "none",
        // so fx/none.glim is well formed but names a sprite that can't be found.
        for (const char* pSprite : {"glow", "anim", "cropped", "parts", "none"})
            folder.m_dir.Write(std::string("fx/") + pSprite + ".glim", GlimWithSprite("spr/shapes.spr", pSprite));
        folder.m_dir.Write("fx/other.glim", GlimWithSprite("spr/other.spr", "glow"));
        // No spr/missing.spr is written, so this load fails at opening the sprite file, before any
        // sprite is looked up.
        folder.m_dir.Write("fx/missing.glim", GlimWithSprite("spr/missing.spr", "glow"));
        ASSERT_TRUE(manager.InitGraphics());
    }

    int32_t SprUseCount(const char* pPath) { return folder.m_graphics.GetSprFileManager()->GetUseCount(pPath); }
    // The library's shape of a loaded particle file.
    static const GlimParticles::CGlimShape& ShapeOf(const CGlimParticleFile& file)
    {
        // The files written by SetUp hold exactly one shape; at() throws if a loaded file has
        // none.
        return *static_cast<GlimParticles::CGlimFile*>(file.GetFile())->GetShapes().at(0);
    }

    // Declared first: the manager gives its sprite files back before the renderer goes.
    SprRuntimeTest::CSprDataFolder folder;
    // Takes the address of the folder's graphics, so the folder must also be constructed first.
    CGlimFileManager manager{&folder.m_graphics};
};

TEST_F(GlimSpriteShapeTest, FramesAreTheSpritesPagesAtItsScale)
{
    CRefPtr<CSprFileHolder> pHolder(new CSprFileHolder(folder.m_graphics.GetSprFileManager().Get()));
    CRefPtr<CSprFile> pSpr = Engine::Graphics::FindSprFile(*pHolder, "spr/shapes.spr");
    CGlimSpriteShapeSource source(pSpr);
    EXPECT_STREQ(source.GetName(), "spr/shapes.spr");
    EXPECT_EQ(source.GetFrameCount("glow"), 1);
    EXPECT_EQ(source.GetFrameCount("anim"), 3);

    int32_t nWidth = 0, nHeight = 0;
    // The -1 start values expose a coordinate that GetFrame left unwritten.
    float fLeft = -1, fTop = -1, fRight = -1, fBottom = -1;
    // Index 2 is the last of the three frames. The size comes back scaled: 64 * 128 / 256 = 32
    // wide and 32 * 128 / 256 = 16 high.
    auto* pFrame = static_cast<CGlimFrameTexture*>(source.GetFrame("anim", 2, nWidth, nHeight, fLeft, fTop, fRight, fBottom));
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(nWidth, 32);
    EXPECT_EQ(nHeight, 16);
    const SprSDK::CSprFramePart& part = pSpr->FindAnimSprite("anim")->m_Frames[2].m_Parts[0];
    const Engine::Graphics::SprFile::CFrameUV uv = Engine::Graphics::SprFile::CAnimSprite::GetFrameUV(part);
    EXPECT_EQ(fLeft, uv.m_Left);
    EXPECT_EQ(fTop, uv.m_Top);
    EXPECT_EQ(fRight, uv.m_Right);
    EXPECT_EQ(fBottom, uv.m_Bottom);
    ASSERT_NE(pFrame->GetTexture(), nullptr);
    // The frame must share the page's own texture, not hold a copy of it.
    EXPECT_EQ(pFrame->GetTexture(), static_cast<Engine::Graphics::SprFile::CImage*>(part.m_pImage)->m_pTexture);
    // The counters start at nonzero values so that an overwrite would show as well as an addition;
    // video memory has to stay at 6.
    uint32_t nSystem = 5, nVideo = 6;
    pFrame->GetMemoryUsage(nSystem, nVideo);
    EXPECT_EQ(nVideo, 6u) << "the sprite file's pages are not the particle file's memory";
    // GetFrame hands out a raw pointer, and the caller gives its reference back with Release.
    pFrame->Release();

    pFrame = static_cast<CGlimFrameTexture*>(source.GetFrame("glow", 0, nWidth, nHeight, fLeft, fTop, fRight, fBottom));
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(nWidth, 32);
    EXPECT_EQ(nHeight, 32);
    pFrame->Release();
    // A frame the sprite does not have.
    EXPECT_EQ(source.GetFrame("glow", 1, nWidth, nHeight, fLeft, fTop, fRight, fBottom), nullptr);
    // The width still held 32 from the call before, so 0 shows that a refused frame resets it.
    EXPECT_EQ(nWidth, 0);
}

TEST_F(GlimSpriteShapeTest, CroppedAndCutSpritesAreRefusedWithTheirNames)
{
    CRefPtr<CSprFileHolder> pHolder(new CSprFileHolder(folder.m_graphics.GetSprFileManager().Get()));
    CRefPtr<CSprFile> pSpr = Engine::Graphics::FindSprFile(*pHolder, "spr/shapes.spr");
    CGlimSpriteShapeSource source(pSpr);
    // Cut into parts is refused even when the sprite claims to be stored uncropped.
    Engine::Graphics::SprFile::CAnimSprite* pParts = pSpr->FindAnimSprite("parts");
    ASSERT_GT(pParts->m_Frames[0].m_Parts.size(), 1u);
    // Runs once with the simple flag cleared and once with it set. The same message both times
    // shows that the part count decides ahead of the crop complaint.
    for (uint8_t nFlags : {uint8_t(pParts->m_Flags & ~SprSDK::CAnimSpriteData::kFlagSimple),
                           uint8_t(pParts->m_Flags | SprSDK::CAnimSpriteData::kFlagSimple)}) {
        pParts->m_Flags = nFlags;
        EXPECT_EQ(TestSupport::ErrorOf([&] { source.GetFrameCount("parts"); }),
                  "Sprite named 'parts' in 'spr/shapes.spr' has more than one frame part");
    }
    // With a single part, this sprite can't be refused for its part count, so the message below
    // comes from the crop check.
    EXPECT_EQ(pSpr->FindAnimSprite("cropped")->m_Frames[0].m_Parts.size(), 1u);
    EXPECT_EQ(TestSupport::ErrorOf([&] { source.GetFrameCount("cropped"); }),
              "Sprite named 'cropped' in 'spr/shapes.spr' has been cropped. Please make sure 'Auto Crop' is off for "
              "Glim shapes.");
    EXPECT_EQ(TestSupport::ErrorOf([&] { source.GetFrameCount("none"); }),
              "Can't find anim sprite 'none' in 'spr/shapes.spr'");
}

TEST_F(GlimSpriteShapeTest, ParticleFilesKeepTheirSpriteFilesAndFailedLoadsLeaveNothing)
{
    {
        // The inner scope ends the particle system and the file references together, so the count
        // after it shows whether the sprite file was given back.
        CGlimParticleSystem system(&manager);
        CRefPtr<CGlimParticleFile> pFile = system.LoadFile("fx/glow.glim", false);
        const GlimParticles::CGlimShape& shape = ShapeOf(*pFile);
        ASSERT_EQ(shape.GetFrameCount(), 1);
        auto* pFrame = dynamic_cast<CGlimFrameTexture*>(shape.m_frames[0]->m_pTexture);
        ASSERT_NE(pFrame, nullptr);
        CRefPtr<CSprFile> pSpr = folder.m_graphics.GetSprFileManager()->Find("spr/shapes.spr");
        ASSERT_NE(pSpr, nullptr);
        const auto* pPage = static_cast<Engine::Graphics::SprFile::CImage*>(
            pSpr->FindAnimSprite("glow")->m_Frames[0].m_Parts[0].m_pImage);
        // Without this check, two null textures would pass as equal below.
        ASSERT_NE(pPage->m_pTexture, nullptr);
        EXPECT_EQ(pFrame->GetTexture(), pPage->m_pTexture);
        // The shape context holds the sprite file, and only the loader's lookup used the context.
        EXPECT_EQ(SprUseCount("spr/shapes.spr"), 1);
        auto* pContext = dynamic_cast<CSprFileHolder*>(pFile->GetShapeContext().Get());
        ASSERT_NE(pContext, nullptr);
        EXPECT_TRUE(pContext->GetList().Contains(pSpr.Get()));
        // The loader holds a context only while a file loads; afterwards the particle file alone
        // keeps it.
        EXPECT_EQ(manager.GetShapeLoader()->GetContext(), nullptr);
        // A second particle file on the same sprite file has its own context and so adds its own
        // use, making two.
        system.LoadFile("fx/anim.glim", false);
        EXPECT_EQ(SprUseCount("spr/shapes.spr"), 2);
    }
    EXPECT_EQ(SprUseCount("spr/shapes.spr"), 0);

    CGlimParticleSystem system(&manager);
    const struct {
        const char* path;
        std::string message;
    } cases[] = {
        {"fx/cropped.glim", "Sprite named 'cropped' in 'spr/shapes.spr' has been cropped. Please make sure 'Auto "
                            "Crop' is off for Glim shapes."},
        {"fx/parts.glim", "Sprite named 'parts' in 'spr/shapes.spr' has more than one frame part"},
        {"fx/none.glim", "Can't find anim sprite 'none' in 'spr/shapes.spr'"},
        {"fx/missing.glim", "Error occurred during loading spr file for Glim shape 'glow': 'Unable to open .spr file "
                            "'spr/missing.spr''"},
    };
    // The cases share one system and one manager, so anything left by a failed load would show in
    // the counts of that case or a later one.
    for (const auto& c : cases) {
        EXPECT_EQ(TestSupport::ErrorOf([&] { system.LoadFile(c.path, false); }), c.message);
        EXPECT_EQ(manager.GetFileCount(), 0) << c.path;
        EXPECT_EQ(system.GetFileCount(), 0) << c.path;
        EXPECT_EQ(SprUseCount("spr/shapes.spr"), 0) << c.path;
        EXPECT_EQ(manager.GetShapeLoader()->GetContext(), nullptr) << c.path;
    }
}

TEST_F(GlimSpriteShapeTest, DeferredFilesLeaveTheirSpriteTexturesToTheLoadingSteps)
{
    CGlimParticleSystem system(&manager);
    system.LoadFileRef("fx/glow.glim");
    // The file loaded at once uses another sprite file on purpose: with a shared one, its textures
    // would exist already and hide whether the deferred load had made them.
    system.LoadFile("fx/other.glim", false);
    CRefPtr<CSprFile> pDeferred = folder.m_graphics.GetSprFileManager()->Find("spr/shapes.spr");
    CRefPtr<CSprFile> pAtOnce = folder.m_graphics.GetSprFileManager()->Find("spr/other.spr");
    ASSERT_TRUE(pDeferred && pAtOnce);
    EXPECT_EQ(pDeferred->GetTexture(0), nullptr);
    EXPECT_NE(pAtOnce->GetTexture(0), nullptr);
}

}  // namespace
