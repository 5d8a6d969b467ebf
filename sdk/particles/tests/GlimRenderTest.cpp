/*
 * Runs emitters against a graphics object that records its calls, and checks which quads reach the
 * vertex buffer, in what order and with which state. The tests build an SEffect from an emitter
 * description, call Move to make the particles, draw, and then compare the recorded calls or the
 * bytes left in the buffer. Move has to come before the draw, which shows the particles that Move
 * left. A failing copy is scripted through the graphics object's results before the draw it is
 * meant for.
 */
#include "sdk/particles/GlimParticle.h"
#include "sdk/particles/GlimVertex.h"
#include "sdk/particles/tests/GlimEffect.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace GlimParticles;
using namespace TestSupport;
using namespace Content;
using namespace GlimTest;

namespace {

using Calls = std::vector<std::string>;

// The particle vertex buffer's quad at an index, as the 24-byte vertices of library flags 3.
std::array<SGlimVertex3D, 4> QuadAt(SEffect& effect, int32_t nQuad)
{
    // A quad is 4 vertices of 24 bytes, so quad 1 starts at byte 96. Callers have to ask only for
    // quads that were drawn.
    std::array<SGlimVertex3D, 4> quad;
    std::memcpy(quad.data(), effect.graphics.buffers.at(0)->bytes.data() + nQuad * 4 * sizeof(SGlimVertex3D),
                sizeof(quad));
    return quad;
}

// Calls that move quads: copies, draws and texture changes.
Calls DrawCalls(const CRecordingGlimGraphics& graphics)
{
    Calls calls;
    // Searching backwards from position 0 can match only at the start of the string, so each test
    // is a prefix check.
    for (const std::string& call : graphics.calls)
        if (call.rfind("CopyData", 0) == 0 || call.rfind("DrawQuads", 0) == 0 || call.rfind("SetTexture", 0) == 0)
            calls.push_back(call);
    return calls;
}

// Ten particles along a line, oldest at x = −45 and 10 apart.
SGlimEmitter LineOfTen()
{
    SGlimEmitter emitter = BurstOf(1, {{"Life", GlimConstant(1000.0f)}});
    emitter.shapeType = 1;
    emitter.uniformPoints = true;
    emitter.pointsX = 10;
    // Ten points over a width of 90 leave 9 gaps of 10, centred on the emitter, so the newest
    // stands at 45.
    emitter.curves["ShapeWidth"] = GlimConstant(90.0f);
    return emitter;
}

// Holds plain pointers and deletes none of them, so the emitters must outlive the list. The
// vector's order decides the drawing order in RenderEmitters.
class CEmitterList : public IGlimEmitterList {
public:
    explicit CEmitterList(std::vector<IGlimEmitter*> emitters) : m_emitters(std::move(emitters)) {}
    int32_t GetCount() override { return static_cast<int32_t>(m_emitters.size()); }
    IGlimEmitter* GetAt(int32_t nIndex) override { return m_emitters.at(static_cast<size_t>(nIndex)); }

private:
    std::vector<IGlimEmitter*> m_emitters;
};

}  // namespace

TEST(GlimBatch, QuadsFillTheSharedBufferAndWrapAtItsEnd)
{
    // A quad takes 96 bytes and the buffer 49152, which is 512 quads. The 600 quads go out as 512
    // and then 88, the second copy starting again at byte 0 with 88 × 96 = 8448 bytes.
    SEffect effect(BurstOf(600, {{"Life", GlimConstant(1000.0f)}}));
    effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
    EXPECT_EQ(effect.live->Render(-1, 0), 600);
    EXPECT_EQ(DrawCalls(effect.graphics), (Calls{"SetTexture(0, none)", "CopyData(0, 49152, 1)", "DrawQuads(0, 512, 0)",
                                                 "CopyData(0, 8448, 1)", "DrawQuads(0, 88, 0)"}));
    // The position counts vertices: 88 quads × 4.
    EXPECT_EQ(effect.library.m_nWritePosition, 352);

    std::unique_ptr<CGlimEmitter> second = effect.Another();
    second->Move(0.0f, 0.05f, 0, 0, 0, 1);
    effect.graphics.calls.clear();
    EXPECT_EQ(second->RenderAll(), 600);
    const Calls calls = DrawCalls(effect.graphics);
    ASSERT_GE(calls.size(), 3u);
    // The second emitter goes on where the first stopped: 512 − 88 = 424 quads still fit, or 40704
    // bytes. The last argument is 0 for this append and 1 for the copies that start at byte 0.
    EXPECT_EQ(calls[1], "CopyData(8448, 40704, 0)");
    EXPECT_EQ(calls[2], "DrawQuads(88, 424, 0)");
}

TEST(GlimBatch, EachLayerSetsItsBlend)
{
    struct SCase {
        bool additive, sourceAlpha;
        const char* blend;
    };
    // The flags act independently: the first factor is 4 with source alpha and 1 without, the
    // second is 1 for additive layers and 5 for the others.
    const SCase cases[] = {{true, true, "SetBlendFactors(4, 1)"},
                           {false, false, "SetBlendFactors(1, 5)"},
                           {true, false, "SetBlendFactors(1, 1)"},
                           {false, true, "SetBlendFactors(4, 5)"}};
    for (const SCase& c : cases) {
        SGlimEmitter emitter = BurstOf(1);
        emitter.layers[0].additive = c.additive;
        emitter.layers[0].useSourceAlpha = c.sourceAlpha;
        SEffect effect(emitter);
        effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
        effect.live->Render(-1, 0);
        EXPECT_EQ(effect.graphics.CallsNamed("Set"),
                  (Calls{"SetRenderState(0, 1)", c.blend, "SetTexture(0, none)"}));
    }
}

TEST(GlimBatch, AFailedCopyThrowsWithItsCode)
{
    SEffect effect(BurstOf(3));
    effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
    effect.graphics.results["CopyData"] = -9;
    try {
        effect.live->Render(-1, 0);
        // FAIL returns from the test without throwing, so the handler below cannot mistake it for
        // the expected exception.
        FAIL() << "no exception";
    } catch (const GlimGraphics::CGlimGraphicsException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Can't copy data to particles vertex buffer");
        EXPECT_EQ(e.GetResultCode(), -9);
    }
    EXPECT_TRUE(effect.graphics.CallsNamed("DrawQuads").empty());
}

TEST(GlimQuad, ColoursPackWithTintAndClamp)
{
    struct SCase {
        const char* what;
        int32_t abgr;
        float tintStrength;
        std::array<float, 4> setColor;
        uint32_t expected;
    };
    // Alpha sits in the top byte, then red, green and blue; ABGR swaps red and blue. Half a tint
    // mixes red and blue to (0.5, 0, 0.5), and 0.5 × 255 = 127.5 rounds up to 0x80. In the last
    // row red 4 is held at 0xFF.
    const SCase cases[] = {
        {"red", 0, 0.0f, {1, 1, 1, 1}, 0xFFFF0000u},
        {"red, ABGR", 1, 0.0f, {1, 1, 1, 1}, 0xFF0000FFu},
        {"tinted blue by half", 0, 0.5f, {1, 1, 1, 1}, 0xFF800080u},
        {"fully tinted", 0, 1.0f, {1, 1, 1, 1}, 0xFF0000FFu},
        {"colour above 1 and below 0", 0, 0.0f, {4, 1, -3, 0.5f}, 0x80FF0000u},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter emitter = BurstOf(1);
        emitter.layers[0].color.keys = {{0, 1, 0, 0, 1}};
        emitter.tint = {0, 0, 1, 1};
        emitter.curves["TintStrength"] = GlimConstant(c.tintStrength);
        SEffect effect(emitter);
        effect.graphics.colorABGR = c.abgr;
        effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
        effect.live->SetColor(c.setColor[0], c.setColor[1], c.setColor[2], c.setColor[3]);
        ASSERT_EQ(effect.live->Render(-1, 0), 1);
        for (const SGlimVertex3D& vertex : QuadAt(effect, 0))
            EXPECT_EQ(vertex.m_nColor, c.expected);
    }
}

TEST(GlimQuad, FaintFlatAndDeadParticlesAreNotDrawn)
{
    struct SCase {
        const char* what;
        float opacity, size;
        int32_t drawn;
    };
    // The limit itself is excluded: opacity 0.01 is skipped and 0.011 is drawn.
    const SCase cases[] = {{"opacity 0.01", 0.01f, 1, 0}, {"opacity 0.011", 0.011f, 1, 1}, {"width 0", 1, 0, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SEffect effect(BurstOf(1, {{"Opacity", GlimConstant(c.opacity)}, {"Size", GlimConstant(c.size)}}));
        effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
        EXPECT_EQ(effect.live->Render(-1, 0), c.drawn);
        EXPECT_EQ(effect.graphics.CallsNamed("DrawQuads").size(), static_cast<size_t>(c.drawn));
    }

    // Past its life, a particle stays for its sub-emitter's particle, which alone is drawn.
    SGlimEmitter child = BurstOf(1, {{"Life", GlimConstant(1000.0f)}});
    child.name = "Child";
    SGlimEmitter emitter = BurstOf(1, {{"Life", GlimConstant(5.0f)}});
    emitter.layers[0].subEmitters = {child};
    SEffect effect(emitter);
    effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
    // 0.2 s is 10 ticks at 50 a second, twice the parent's life of 5 but far within the child's
    // 1000.
    effect.live->Move(0.2f, 0.05f, 0, 0, 0, 1);
    ASSERT_EQ(effect.Layer().m_nParticleCount, 1);
    EXPECT_EQ(effect.live->Render(-1, 0), 1);
    EXPECT_EQ(effect.graphics.CallsNamed("DrawQuads"), (Calls{"DrawQuads(0, 1, 0)"}));
}

TEST(GlimQuad, CornersFollowFramePivotScaleOffsetAndFlip)
{
    struct SCase {
        const char* what;
        float pivot, scale;
        std::array<float, 3> offset;
        bool flipU, threeD, flipV;
        std::array<float, 2> topLeft;
    };
    // With a side of 64, pivot 0.5 moves the corner back by 32, from (10, 20) to (−22, −12). Scale
    // 2 doubles the position as well as the side, and the offset is added unscaled: 10 × 2 + 100 =
    // 120.
    const SCase cases[] = {
        {"plain", 0, 1, {0, 0, 0}, false, false, false, {10, 20}},
        {"pivot 0.5", 0.5f, 1, {0, 0, 0}, false, false, false, {-22, -12}},
        {"scale 2 and offset", 0, 2, {100, 0, 0}, false, false, false, {120, 40}},
        {"flipped u", 0, 1, {0, 0, 0}, true, false, false, {10, 20}},
        // A 3D emitter shows the image upside down unless FlipV.
        {"3D", 0, 1, {0, 0, 0}, false, true, false, {10, 20}},
        {"3D, flipped v", 0, 1, {0, 0, 0}, false, true, true, {10, 20}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter emitter = BurstOf(1);
        emitter.layers[0].pivotX = emitter.layers[0].pivotY = c.pivot;
        emitter.layers[0].flipU = c.flipU;
        emitter.layers[0].flipV = c.flipV;
        emitter.flags = c.threeD ? 1 : 0;
        SEffect effect(emitter);
        effect.live->Move(0.0f, 0.05f, 10, 20, 0, 1);
        effect.live->SetScale(c.scale);
        effect.live->SetDrawOffset(c.offset[0], c.offset[1], c.offset[2]);
        ASSERT_EQ(effect.live->Render(-1, 0), 1);
        const std::array<SGlimVertex3D, 4> quad = QuadAt(effect, 0);
        const float side = 64 * c.scale;
        const float x[4] = {0, side, side, 0};
        const float y[4] = {0, 0, side, side};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(quad[i].m_fX, c.topLeft[0] + x[i]) << i;
            EXPECT_FLOAT_EQ(quad[i].m_fY, c.topLeft[1] + y[i]) << i;
        }
        EXPECT_EQ(quad[0].m_fU, c.flipU ? 1.0f : 0.0f);
        EXPECT_EQ(quad[1].m_fU, c.flipU ? 0.0f : 1.0f);
        // A 3D emitter and FlipV each turn the image over, so both together cancel out.
        const bool bUpsideDown = c.threeD != c.flipV;
        EXPECT_EQ(quad[0].m_fV, bUpsideDown ? 1.0f : 0.0f);
        EXPECT_EQ(quad[2].m_fV, bUpsideDown ? 0.0f : 1.0f);
    }
}

TEST(GlimOrder, LimitsAndOldOnTopChooseWhatIsDrawnAndWhen)
{
    struct SCase {
        const char* what;
        bool additive, oldOnTop;
        int32_t limit;
        std::vector<float> xs;
    };
    // Quads are normally written oldest first. A limit of 3 then passes over the newest, at 45,
    // and takes the three before it. With old on top the order is reversed, and the limit keeps
    // the three newest, starting with 45. A limit of −1 draws all ten.
    const SCase cases[] = {
        {"3 of 10 skip the newest", true, false, 3, {15, 25, 35}},
        {"old on top", false, true, -1, {45, 35, 25, 15, 5, -5, -15, -25, -35, -45}},
        {"old on top, limited", false, true, 3, {45, 35, 25}},
        {"additive ignores old on top", true, true, -1, {-45, -35, -25, -15, -5, 5, 15, 25, 35, 45}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimEmitter emitter = LineOfTen();
        emitter.layers[0].additive = c.additive;
        emitter.layers[0].oldOnTop = c.oldOnTop;
        SEffect effect(emitter);
        effect.live->Move(0.0f, 0.05f, 0, 0, 0, 1);
        ASSERT_EQ(effect.live->Render(c.limit, 0), static_cast<int32_t>(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_NEAR(QuadAt(effect, static_cast<int32_t>(i))[0].m_fX, c.xs[i], 1e-3f) << i;
    }
}

TEST(GlimOrder, EmitterListsDrawAsOneStreamAndKeepTheirParticles)
{
    SEffect effect(BurstOf(1, {{"Life", GlimConstant(1000.0f)}}));
    std::unique_ptr<CGlimEmitter> second = effect.Another();
    effect.live->Move(0.0f, 0.05f, 1, 0, 0, 1);
    second->Move(0.0f, 0.05f, 2, 0, 0, 1);
    CGlimParticle* pFirst = effect.Layer().m_pNewest;
    CGlimParticle* pSecond = second->GetLayer(0).m_pNewest;
    CEmitterList list({effect.live.get(), second.get()});

    EXPECT_EQ(effect.file->RenderEmitters(&list), 2);
    EXPECT_EQ(DrawCalls(effect.graphics), (Calls{"SetTexture(0, none)", "CopyData(0, 192, 1)", "DrawQuads(0, 2, 0)"}));
    // The later emitter's particles are the older ones of the stream.
    EXPECT_EQ(QuadAt(effect, 0)[0].m_fX, 2.0f);
    EXPECT_EQ(QuadAt(effect, 1)[0].m_fX, 1.0f);

    // The draw above joined both emitters' particles in one copy of 2 × 96 = 192 bytes. This one
    // throws midway, and the layers must still come out separate: one particle each, and no link
    // to the other emitter's particle.
    effect.graphics.results["CopyData"] = -1;
    EXPECT_EQ(ErrorOf([&] { effect.file->RenderEmitters(&list); }), "Can't copy data to particles vertex buffer");
    for (CGlimEmitter* pEmitter : {effect.live.get(), second.get()}) {
        const CGlimLayer& layer = pEmitter->GetLayer(0);
        EXPECT_EQ(layer.m_nParticleCount, 1);
        EXPECT_EQ(layer.m_pNewest, layer.m_pOldest);
        EXPECT_EQ(layer.m_pNewest->m_pNext, nullptr);
    }
    EXPECT_EQ(effect.Layer().m_pNewest, pFirst);
    EXPECT_EQ(second->GetLayer(0).m_pNewest, pSecond);
}

TEST(GlimQuad, CarriedMeshesOnlyHandTheirPlaceToTheGraphics)
{
    SGlimFile file = SEffect::FileOf(BurstOf(1));
    file.emitters[0].flags = 1;  // 3D
    file.emitters[0].layers[0].meshChoices = {Content::SGlimMeshChoice{1, 1, 2.0f, false}};
    file.meshes.objects = {GlimSquareObject(1)};
    file.meshes.shapes = {SGlimMeshShape{1, 1, {1.0f, 3.0f, 1.0f}}};
    SEffect effect(file);
    effect.live->Move(0.0f, 0.05f, 10, 20, 0, 1);
    effect.live->SetScale(2.0f);
    ASSERT_EQ(effect.live->Render(-1, 0), 1);
    // The matrix is 3 × 4 by rows, with the place in the fourth column. The diagonal is the
    // choice's 2 times the shape's (1, 3, 1). The emitter's scale, also 2, enters just the place,
    // (10, 20) × 2 = (20, 40); otherwise the diagonal would read 4, 12, 4.
    ASSERT_EQ(effect.graphics.meshTransforms.size(), 2u);
    // No turn: the choice's scale times the shape's per axis, at the drawn place.
    EXPECT_EQ(effect.graphics.meshTransforms[0], (std::array<float, 12>{2, 0, 0, 20, 0, 6, 0, 40, 0, 0, 2, 0}));
    EXPECT_EQ(effect.graphics.meshTransforms[1], (std::array<float, 12>{}));
}
