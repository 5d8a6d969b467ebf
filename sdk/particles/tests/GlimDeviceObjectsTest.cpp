/*
 * Checks how a loaded particle file makes, sizes, releases and remakes the textures of its shape
 * frames and mesh bitmaps. Each test builds a file in memory and loads it through SEffect, whose
 * recording graphics logs every call, counts live bitmaps and can be told to fail a named call.
 * The tests then call CreateDeviceObjects and compare that record with the state of the frames.
 * Loading alone makes no frame textures, so this call has to come before any check of them.
 */
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimVertex.h"
#include "sdk/particles/tests/GlimEffect.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GlimParticles;
using namespace TestSupport;
using namespace GlimTest;

namespace {

using Calls = std::vector<std::string>;

// Library flags: 3D vertices, images decoded by the library or by the graphics.
constexpr uint32_t kDecodeInLibrary = 2;
// Differs from the value above in bit 0 alone, and is also what SEffect uses when no flags are
// passed.
constexpr uint32_t kDecodeInGraphics = 3;

// One emitter whose layer uses shape 1, made of the frames given.
SGlimFile FileWithFrames(std::vector<SGlimFrame> frames)
{
    SGlimFile file = SEffect::FileOf(BurstOf(1));
    file.emitters[0].layers[0].shapeId = 1;
    SGlimShape shape;
    shape.frames = std::move(frames);
    file.shapes = {shape};
    return file;
}

// The reference points into the file the effect owns, so it must not outlive the effect. The at
// calls throw on a missing shape or frame instead of reading past the end.
const CGlimShapeFrame& FrameOf(SEffect& effect, size_t nShape = 0, size_t nFrame = 0)
{
    return *static_cast<CGlimFile*>(effect.file.get())->GetShapes().at(nShape)->m_frames.at(nFrame);
}

}  // namespace

TEST(GlimDeviceObjects, DecodedFramesGetTexturesAndUnits)
{
    struct SCase {
        int32_t width, height;
        float unitsX, unitsY;
    };
    // The longer side becomes 64 units and the other keeps its proportion: 128 x 64 is halved to
    // 64 x 32, 2 x 2 grows to 64 x 64, and 16 x 64 stays as it is.
    const SCase cases[] = {{128, 64, 64, 32}, {2, 2, 64, 64}, {16, 64, 16, 64}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SEffect effect(FileWithFrames({SGlimFrame{Png(c.width, c.height), 1, 1}}), kDecodeInLibrary);
        effect.file->CreateDeviceObjects();
        EXPECT_EQ(effect.graphics.calls.back(), "CreateTexture");
        EXPECT_EQ(effect.graphics.CallsNamed("CreateBitmap"),
                  (Calls{"CreateBitmap(" + std::to_string(c.width) + ", " + std::to_string(c.height) + ")"}));
        // The bitmap is only a step on the way to the texture and must be gone once the texture
        // exists.
        EXPECT_EQ(effect.graphics.liveBitmaps, 0);
        EXPECT_EQ(FrameOf(effect).m_fWidth, c.unitsX);
        EXPECT_EQ(FrameOf(effect).m_fHeight, c.unitsY);

        // Made once; drawing binds the texture and draws the frame's size.
        effect.file->CreateDeviceObjects();
        EXPECT_EQ(effect.graphics.textures.size(), 1u);
        effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
        effect.live->Render(-1, 0);
        EXPECT_EQ(effect.graphics.CallsNamed("SetTexture"), (Calls{"SetTexture(0, #0)"}));
        const auto* pVertices =
            reinterpret_cast<const SGlimVertex3D*>(effect.graphics.buffers.at(0)->bytes.data());
        // Vertex 2 carries both extents of the quad, so one vertex is enough to check width and
        // height.
        EXPECT_FLOAT_EQ(pVertices[2].m_fX, c.unitsX);
        EXPECT_FLOAT_EQ(pVertices[2].m_fY, c.unitsY);
    }
}

TEST(GlimDeviceObjects, EncodedFramesGoToTheGraphicsWhichMustSizeThem)
{
    const std::string bytes = Png(128, 64);
    SEffect effect(FileWithFrames({SGlimFrame{bytes, 1, 1}}), kDecodeInGraphics);
    // The library does not decode the image in this mode, so the size has to come from the
    // graphics; 128 x 64 then scales to a height of 32 units, just as for decoded frames.
    effect.graphics.encodedWidth = 128;
    effect.graphics.encodedHeight = 64;
    effect.file->CreateDeviceObjects();
    EXPECT_EQ(effect.graphics.CallsNamed("Create").back(), "CreateTexture");
    EXPECT_EQ(effect.graphics.CallsNamed("CreateEncodedBitmap"),
              (Calls{"CreateEncodedBitmap(" + std::to_string(bytes.size()) + ", 1)"}));
    EXPECT_EQ(FrameOf(effect).m_fHeight, 32.0f);
    EXPECT_EQ(effect.graphics.liveBitmaps, 0);

    SEffect unsized(FileWithFrames({SGlimFrame{bytes, 1, 1}}), kDecodeInGraphics);
    unsized.graphics.encodedWidth = 0;
    EXPECT_EQ(ErrorOf([&] { unsized.file->CreateDeviceObjects(); }),
              "You must call SetSize for encoded bitmaps during creation of texture");
    // A failure after the texture was made must undo everything: the bitmap is freed, the texture
    // is released exactly once, and the frame keeps no pointer to it.
    EXPECT_EQ(unsized.graphics.liveBitmaps, 0);
    EXPECT_EQ(FrameOf(unsized).m_pTexture, nullptr);
    EXPECT_EQ(unsized.graphics.textures.at(0)->released, 1);
}

TEST(GlimDeviceObjects, FailuresCarryTheirMessageAndCode)
{
    struct SCase {
        const char* what;
        std::string frameBytes;
        std::string meshBytes;
        const char* failingCall;
        int32_t code;
        const char* message;
    };
    const std::string png = Png(2, 2);
    // Undecodable bytes report -1 without any call being made to fail, while a refused call passes
    // its own code through. Each refusal uses a different code, so a mixed-up source would show.
    const SCase cases[] = {
        {"undecodable frame", "not an image", "", nullptr, -1, "Unable to load bitmap"},
        {"frame bitmap refused", png, "", "CreateBitmap", -3, "Can't create shape texture"},
        {"frame texture refused", png, "", "CreateTexture", -4, "Can't create shape texture"},
        {"mesh bitmap refused", "", png, "CreateBitmap", -5, "Can't create mesh bitmap"},
        {"mesh texture refused", "", png, "CreateTexture", -6, "Can't create mesh bitmap"},
        {"undecodable mesh bitmap", "", "not an image", nullptr, -1, "Unable to load bitmap"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with no frame bytes take the plain effect file, leaving the mesh bitmap as the
        // image under test.
        SGlimFile file = c.frameBytes.empty() ? SEffect::FileOf(BurstOf(1)) : FileWithFrames({{c.frameBytes}});
        if (!c.meshBytes.empty())
            file.meshes.bitmaps = {SGlimMeshBitmap{1, "Bitmap", c.meshBytes}};
        SEffect effect(file, kDecodeInLibrary);
        // Set after the effect is built, so the failure strikes CreateDeviceObjects and not the
        // loading.
        if (c.failingCall)
            effect.graphics.results[c.failingCall] = c.code;
        try {
            effect.file->CreateDeviceObjects();
            // FAIL returns from the test body, so the remaining cases are not run after a missing
            // exception.
            FAIL() << "no exception";
        } catch (const GlimGraphics::CGlimGraphicsException& e) {
            EXPECT_STREQ(e.GetExceptionMessage(), c.message);
            EXPECT_EQ(e.GetResultCode(), c.code);
        }
        // Matters most when the texture is refused, because its bitmap has been made by then and
        // must still be freed.
        EXPECT_EQ(effect.graphics.liveBitmaps, 0);
    }
}

TEST(GlimDeviceObjects, ReleaseRestoreAndMemoryReachEveryFrameTexture)
{
    const std::string png = Png(2, 2);
    SEffect effect(FileWithFrames({{png}, {png}, {png}}), kDecodeInLibrary);
    effect.file->CreateDeviceObjects();
    ASSERT_EQ(effect.graphics.textures.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Each texture gets a bit of its own, so a skipped or doubly counted one changes the sum:
        // 1 + 2 + 4 = 7 and 16 + 32 + 64 = 112.
        effect.graphics.textures[i]->systemMemory = 1u << i;
        effect.graphics.textures[i]->videoMemory = 16u << i;
    }
    uint32_t nSystem = 0;
    uint32_t nVideo = 0;
    effect.file->GetMemoryUsage(nSystem, nVideo);
    EXPECT_EQ(nSystem, 7u);
    EXPECT_EQ(nVideo, 112u);

    // Restoring comes first, because after the release the file no longer holds textures to
    // restore. The recorder keeps its entries, so their counters can still be read.
    effect.file->RestoreDeviceObjects();
    effect.file->ReleaseDeviceObjects();
    for (const auto& pTexture : effect.graphics.textures) {
        EXPECT_EQ(pTexture->restored, 1);
        EXPECT_EQ(pTexture->released, 1);
    }
    effect.file->GetMemoryUsage(nSystem, nVideo);
    EXPECT_EQ(nSystem, 0u);

    // The kept bytes make the textures again.
    effect.file->CreateDeviceObjects();
    // Three released textures remain in the record and three new ones join them.
    EXPECT_EQ(effect.graphics.textures.size(), 6u);
}

TEST(GlimDeviceObjects, ExternalFramesComeFromTheirShapeSource)
{
    // The shape lists no frames of its own; their number and images come from the source opened
    // under sourceName.
    SGlimFile file = FileWithFrames({});
    file.shapes[0].external = true;
    file.shapes[0].sourceName = "sparks.spr";
    SEffect effect(file, kDecodeInLibrary);
    effect.file->CreateDeviceObjects();
    ASSERT_EQ(effect.provider.sources.size(), 1u);
    EXPECT_EQ(effect.provider.sources[0]->framesGiven, (std::vector<int32_t>{0, 1, 2}));
    const CGlimShapeFrame& frame = FrameOf(effect, 0, 1);
    // The frame must hold the very texture the source gave, with its size and rectangle, and the
    // graphics must make none.
    EXPECT_EQ(frame.m_pTexture, effect.provider.sources[0]->textures.at(1).get());
    EXPECT_EQ(frame.m_fWidth, 64.0f);
    EXPECT_EQ(frame.m_fHeight, 32.0f);
    EXPECT_EQ(frame.m_fRight, 0.5f);
    EXPECT_EQ(frame.m_fBottom, 0.25f);
    EXPECT_TRUE(effect.graphics.CallsNamed("CreateTexture").empty());
}
