/*
 * Exercises emitter templates, live emitters, shapes and particle layers from small emitter data
 * built in memory. Most cases take the same path: the data is built into bytes, loaded through a
 * library into a file of templates, and turned by CreateEmitter into a live emitter that refers
 * back to its template. Particles are put into layers by hand, so list links and counts can be
 * checked exactly without running emission. The particle pool is shared by the whole program, so
 * its free count is compared with a value read just before the step under test.
 */
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimLibrary.h"
#include "sdk/particles/GlimParticle.h"
#include "tests/support/ErrorOf.h"
#include "tools/content/GlimBuilder.h"
#include "tests/support/GlimFakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GlimParticles;
using namespace TestSupport;
using namespace Content;

namespace {

// "Spark" (one layer carrying the sub-emitter "Child", immortal second layer) and a 3D "Spark" after it.
SGlimFile SparkFile()
{
    // Both emitters are named "Spark" so that a search by name has two candidates; flags = 1 on
    // the second makes it 3D and tells them apart.
    SGlimFile file;
    SGlimEmitter spark;
    spark.name = "Spark";
    spark.forceX = 3.0f;
    spark.forceY = 4.0f;
    spark.tint = {0.25f, 0.5f, 0.75f, 1.0f};
    spark.userValue = 12.0f;
    // Two keys, 0 at time 0 and 10 at time 50, so halfway, at 25, the curve gives 5. Curves left
    // out here are expected to answer with their default.
    spark.curves["Direction"].keys = {{0, 0}, {50, 10}};
    spark.curves["Zoom"] = GlimConstant(2.0f);
    SGlimEmitter child;
    child.name = "Child";
    child.layers.resize(1);
    spark.layers.resize(2);
    spark.layers[0].subEmitters = {child};
    // Bit 0x2 is what makes HasImmortalLayer true for "Spark"; the child's single layer lacks it
    // and answers false.
    spark.layers[1].flags = 0x2;
    SGlimEmitter second;
    second.name = "Spark";
    second.flags = 1;
    file.emitters = {spark, second};
    return file;
}

struct SLoaded {
    SLoaded() : library(3), file(LoadGlimFromMemory(library, CGlimBuilder::Build(SparkFile()))) {}

    // The result of GetTemplate is dereferenced unchecked, so nIndex must be 0 or 1 for this data.
    CGlimEmitterTemplate& Template(int32_t nIndex) { return *static_cast<CGlimFile*>(file.get())->GetTemplate(nIndex); }

    // Declared before the file because the file is loaded through it: members are built in this
    // order and destroyed in reverse, so the file goes while its library still exists.
    CGlimLibrary library;
    std::unique_ptr<IGlimFile> file;
};

// A pooled particle added to a layer, carrying live sub-emitters of the layer's sub-emitter templates.
CGlimParticle* AddParticle(CGlimLayer& layer)
{
    // The record comes from the shared pool and passes to the layer; clearing the layer or
    // destroying its emitter gives it back, so tests must not free the returned pointer.
    CGlimParticle* pParticle = GlimParticlePool::Allocate();
    const auto& subs = layer.m_pTemplate->m_subEmitters;
    if (!subs.empty()) {
        // The count must match the length of the array allocated next. A layer whose template has
        // no sub-emitters skips this block.
        pParticle->m_nSubEmitterCount = static_cast<int32_t>(subs.size());
        pParticle->m_pSubEmitters = new SGlimSubEmitter[subs.size()];
        // Passing the layer's emitter makes it the parent of the new sub-emitter, which is what
        // GetParent and GetRoot are later checked against.
        for (size_t i = 0; i < subs.size(); ++i)
            pParticle->m_pSubEmitters[i] = {0.0f, new CGlimEmitter(subs[i].get(), layer.m_pEmitter)};
    }
    layer.AddNewest(pParticle);
    return pParticle;
}

}  // namespace

// Points on a shape: a line doubles its count only when both flags are set (5 gives 10, one flag
// gives 5), an ellipse ignores PointsY (4 x 2 sides = 8), and a rectangle ignores the flags (3 x 2
// = 6). Rings multiply all three (3 x 2 x 2 = 12), and type 9 gives the same result. Without
// uniform points the line's answer is 1.
TEST(GlimEmitterTemplate, PointCountFollowsShapeAndFlags)
{
    struct SCase {
        const char* what;
        uint32_t shapeType;
        bool uniform;
        uint32_t x, y;
        bool sided1, sided2;
        int32_t expected;
    };
    // The last row multiplies two counts of 0xFFFFFFFF, far past 32 bits; the result must stop at
    // the largest int32_t instead of wrapping to a small or negative number.
    const SCase cases[] = {
        {"point", 0, true, 5, 2, true, true, 1},
        {"line, two-sided", 1, true, 5, 1, true, true, 10},
        {"line, one flag", 1, true, 5, 1, false, true, 5},
        {"line, not uniform", 1, false, 5, 1, true, true, 1},
        {"ellipse, two-sided", 2, true, 4, 9, true, true, 8},
        {"rectangle 3 x 2", 4, true, 3, 2, true, true, 6},
        {"rings 3 x 2, two-sided", 3, true, 3, 2, true, true, 12},
        {"rings 3 x 2, one-sided", 3, true, 3, 2, true, false, 6},
        {"unknown type 9", 9, true, 3, 2, true, true, 12},
        {"huge counts stay in range", 4, true, 0xFFFFFFFF, 0xFFFFFFFF, true, true, 0x7FFFFFFF},
    };
    for (const SCase& c : cases) {
        CGlimEmitterTemplate emitter(nullptr, nullptr);
        emitter.ShapeType = c.shapeType;
        emitter.UniformPoints = c.uniform;
        emitter.PointsX = c.x;
        emitter.PointsY = c.y;
        emitter.TwoSidedFlag1 = c.sided1;
        emitter.TwoSidedFlag2 = c.sided2;
        EXPECT_EQ(emitter.GetPointCount(), c.expected) << c.what;
    }
}

// Four frames at 10 per second last 0.1 each, and the ages sit mid-frame so that float rounding
// cannot tip a case into its neighbour. Ping-pong runs 0 1 2 3 2 1, a cycle of six steps that does
// not repeat the end frames, so age 0.65 is step 6 and shows frame 0 again.
TEST(GlimShape, FrameAtAnAgeFollowsSpeedPingPongLoopsAndReverse)
{
    CGlimShape shape;
    for (int i = 0; i < 4; ++i)
        shape.m_frames.push_back(std::make_unique<CGlimShapeFrame>());
    shape.m_fFramesPerSecond = 10.0f;
    shape.m_bPingPong = true;
    const float ages[] = {0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f};
    std::vector<int32_t> frames;
    for (float age : ages)
        frames.push_back(shape.GetFrameAt(age, 0));
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0, 1, 2}));

    // One loop ends after the six steps, and the shape then rests on frame 0, so the last three
    // ages no longer advance.
    shape.m_nLoopCount = 1;
    frames.clear();
    for (float age : ages)
        frames.push_back(shape.GetFrameAt(age, 0));
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0, 0, 0}));

    // A loop count of 0 means no limit. In reverse the start frame is counted from the far end:
    // start 1 of four frames shows frame 3 - 1 = 2 first, then 1, 0 and round to 3.
    shape.m_nLoopCount = 0;
    shape.m_bPingPong = false;
    shape.m_bReverse = true;
    frames.clear();
    for (float age : ages)
        frames.push_back(shape.GetFrameAt(age, 1));
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 1, 0, 3, 2, 1, 0, 3, 2}));

    struct SCase {
        const char* what;
        int32_t frames;
        float fps;
        int32_t start;
        float age;
        int32_t expected;
    };
    // Edge cases: a start past the end is held at the last frame, and with no frames the answer is
    // still 0. At speed -10 and age 0.15 the position is -1.5, which counts as one step back from
    // 0 and wraps to frame 3. Age 1e30 gives a step number no integer type here can hold, and the
    // result must still be a valid index.
    const SCase cases[] = {
        {"no frames", 0, 10, 0, 1.0f, 0},       {"one frame", 1, 10, 3, 1.0f, 0},
        {"standing still", 4, 0, 2, 5.0f, 2},   {"start beyond the last", 4, 0, 9, 0.0f, 3},
        {"negative speed", 4, -10, 0, 0.15f, 3}, {"age far beyond", 4, 10, 0, 1.0e30f, 0},
    };
    for (const SCase& c : cases) {
        CGlimShape other;
        for (int i = 0; i < c.frames; ++i)
            other.m_frames.push_back(std::make_unique<CGlimShapeFrame>());
        other.m_fFramesPerSecond = c.fps;
        const int32_t frame = other.GetFrameAt(c.age, c.start);
        EXPECT_EQ(frame, c.expected) << c.what;
    }
}

TEST(GlimFile, EmittersAreFoundByExactNameFirstMatchFirst)
{
    SLoaded loaded;
    IGlimFile& file = *loaded.file;
    EXPECT_EQ(file.GetEmitterCount(), 2);
    EXPECT_EQ(file.FindEmitter("Spark"), &loaded.Template(0));
    EXPECT_EQ(file.FindEmitter("spark"), nullptr);
    EXPECT_EQ(file.GetEmitter(1), &loaded.Template(1));
    EXPECT_EQ(file.GetEmitter(2), nullptr);
    // FindEmitter answers null for an unknown name while CreateEmitter throws. The delete would
    // take back the emitter if creation unexpectedly succeeded.
    EXPECT_EQ(ErrorOf([&] { delete file.CreateEmitter("spark"); }), "Unable to find Glim emitter 'spark'");
    // Declared after loaded, so the emitter is destroyed before the file that owns its template.
    std::unique_ptr<IGlimEmitter> pEmitter(file.CreateEmitter("Spark"));
    EXPECT_EQ(static_cast<CGlimEmitter*>(pEmitter.get())->GetTemplate(), &loaded.Template(0));
    file.SetUserData(17);
    EXPECT_EQ(file.GetUserData(), 17);
}

TEST(GlimEmitterTemplate, AnswersForItselfAndKeepsWhatItIsGiven)
{
    SLoaded loaded;
    CGlimEmitterTemplate& spark = loaded.Template(0);
    CGlimEmitterTemplate& child = *spark.m_layers[0]->m_subEmitters[0];
    EXPECT_EQ(child.GetParent(), &spark);
    EXPECT_EQ(child.GetOwnerLayer(), spark.m_layers[0].get());
    EXPECT_FALSE(spark.Is3D());
    // Only the root's flag changes, yet the child's answer changes too: Is3D is decided by the
    // root, not by the child's own flags.
    spark.m_nEmitterFlags = 1;
    EXPECT_TRUE(child.Is3D()) << "a sub-emitter draws as its root does";
    EXPECT_TRUE(loaded.Template(1).Is3D());

    EXPECT_STREQ(spark.GetName(), "Spark");
    // An empty name is reported as null, not as an empty string, so callers must check before
    // using it.
    child.Name = "";
    EXPECT_EQ(child.GetName(), nullptr);
    EXPECT_TRUE(spark.HasImmortalLayer());
    EXPECT_FALSE(child.HasImmortalLayer());
    EXPECT_EQ(spark.GetUserValue(), 12.0f);
    EXPECT_EQ(spark.GetScale(), 1.0f);
    EXPECT_EQ(spark.RenderAll(), 0);
    EXPECT_FALSE(spark.HasParticles());

    // Settings made on the template change what later emitters start with: the file gave a Y force
    // of 4, and the emitter created below reports 2.
    spark.SetForce(1, 2, 3);
    EXPECT_EQ(spark.ForceX, 1.0f);
    EXPECT_EQ(spark.ForceY, 2.0f);
    float x, y, z;
    spark.GetForce(x, y, z);
    EXPECT_EQ(z, 3.0f);
    spark.SetTint(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(spark.TintColor.m_fGreen, 0.2f);
    spark.SetUserData(5);
    EXPECT_EQ(spark.GetUserData(), 5);
    std::unique_ptr<IGlimEmitter> pEmitter(loaded.file->CreateEmitter("Spark"));
    pEmitter->GetForce(x, y, z);
    EXPECT_EQ(y, 2.0f) << "live emitters start from the template's force";
}

TEST(GlimEmitter, StartsFromItsTemplateAndKeepsItsSettings)
{
    SLoaded loaded;
    std::unique_ptr<IGlimEmitter> pEmitter(loaded.file->CreateEmitter("Spark"));
    IGlimEmitter& emitter = *pEmitter;
    // SparkFile sets no time scale, so 50 is the default.
    EXPECT_EQ(emitter.GetTimeScale(), 50.0f);
    EXPECT_STREQ(emitter.GetName(), "Spark");
    EXPECT_EQ(emitter.GetUserValue(), 12.0f);
    EXPECT_TRUE(emitter.HasImmortalLayer());
    EXPECT_FALSE(emitter.Is3D());
    float r, g, b, a;
    emitter.GetTint(r, g, b, a);
    EXPECT_EQ(b, 0.75f);
    emitter.GetColor(r, g, b, a);
    EXPECT_EQ(r + g + b + a, 4.0f);
    float x, y, z;
    emitter.GetForce(x, y, z);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(emitter.GetScale(), 1.0f);
    EXPECT_EQ(emitter.GetDrawOffsetValue(), (std::array<float, 3>{0, 0, 0}));

    emitter.SetDrawOffset(1, 2, 3);
    EXPECT_EQ(emitter.GetDrawOffsetValue(), (std::array<float, 3>{1, 2, 3}));
    emitter.SetScale(2.5f);
    EXPECT_EQ(emitter.GetScale(), 2.5f);
    emitter.SetUserData(-4);
    EXPECT_EQ(emitter.GetUserData(), -4);
    // The live emitter has its own copy of the tint, so this must not reach the template or other
    // emitters made from it.
    emitter.SetTint(1, 0, 0, 1);
    float tr, tg, tb, ta;
    loaded.Template(0).GetTint(tr, tg, tb, ta);
    EXPECT_EQ(tr, 0.25f) << "the template keeps its own tint";

    emitter.SetColor(1, 1, 1, 0);
    EXPECT_EQ(emitter.RenderAll(), 0) << "nothing is drawn at alpha 0";

    auto& live = static_cast<CGlimEmitter&>(emitter);
    // Three rows of four values, with the translation at indices 3, 7 and 11; here it moves X by
    // 5.
    const float shifted[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
    emitter.SetTransform(shifted);
    EXPECT_FALSE(live.m_bIdentityTransform);
    EXPECT_EQ(live.m_transform[3], 5.0f);
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // The identity flag is worked out from the values passed in, so setting the identity matrix is
    // enough to turn it back on.
    emitter.SetTransform(identity);
    EXPECT_TRUE(live.m_bIdentityTransform);

    // GetCurveValue takes no time and reads what the last EvaluateCurves stored, so this call has
    // to come first. The life scale curve is not in the data and gives 1.
    live.EvaluateCurves(25.0f);
    EXPECT_FLOAT_EQ(live.GetCurveValue(kCurveDirection), 5.0f);
    EXPECT_EQ(live.GetCurveValue(kCurveZoom), 2.0f);
    EXPECT_EQ(live.GetCurveValue(kCurveLifeScale), 1.0f);
}

TEST(GlimEmitter, CountsAndClearsParticlesWithTheirSubEmitters)
{
    SLoaded loaded;
    std::unique_ptr<IGlimEmitter> pEmitter(loaded.file->CreateEmitter("Spark"));
    auto& emitter = static_cast<CGlimEmitter&>(*pEmitter);
    ASSERT_EQ(emitter.GetLayerCount(), 2u);
    EXPECT_FALSE(emitter.HasParticles());

    // Five pool records come into use: two in layer 0, one in layer 1 and, further down, two in
    // the carrier's sub-emitter. Particles of sub-emitters count towards the outer emitter.
    CGlimParticle* pCarrier = AddParticle(emitter.GetLayer(0));
    AddParticle(emitter.GetLayer(0));
    AddParticle(emitter.GetLayer(1));
    auto& child = *pCarrier->m_pSubEmitters[0].m_pEmitter;
    EXPECT_EQ(child.GetParent(), &emitter);
    EXPECT_EQ(child.GetRoot(), &emitter);
    AddParticle(child.GetLayer(0));
    AddParticle(child.GetLayer(0));
    EXPECT_TRUE(emitter.HasParticles());
    EXPECT_EQ(emitter.GetParticleCount(), 3 + 2);

    // SetOrientation keeps the nine rotation values of the 3 x 4 matrix; the three 9s in the
    // translation column must not show up in the result.
    const float turned[12] = {0, -1, 0, 9, 1, 0, 0, 9, 0, 0, 1, 9};
    emitter.SetOrientation(turned);
    EXPECT_EQ(emitter.m_orientation, (std::array<float, 9>{0, -1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(child.m_orientation, emitter.m_orientation) << "sub-emitters are turned with their emitter";

    CGlimLayer& layer = emitter.GetLayer(0);
    EXPECT_EQ(layer.m_pOldest, pCarrier);
    // Emission state is made dirty by hand so the checks below prove that ClearParticles resets it
    // along with the list; otherwise a cleared layer would resume with a leftover fraction or skip
    // its burst.
    layer.m_fEmissionCarry = 0.5f;
    layer.m_bBurstDone = true;
    const int32_t nFreeBefore = GlimParticlePool::GetFreeCount();
    emitter.ClearParticles();
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), nFreeBefore + 5);
    EXPECT_FALSE(emitter.HasParticles());
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    EXPECT_EQ(layer.m_pNewest, nullptr);
    EXPECT_EQ(layer.m_pOldest, nullptr);
    EXPECT_EQ(layer.m_fEmissionCarry, 0.0f);
    EXPECT_FALSE(layer.m_bBurstDone);

    AddParticle(emitter.GetLayer(0));
    const int32_t nFreeNow = GlimParticlePool::GetFreeCount();
    pEmitter.reset();
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), nFreeNow + 1) << "destroying the emitter returns its particles";
}

// The list runs from newest to oldest: m_pNext leads to the older neighbour and m_pPrev to the
// newer one. Removing the middle, then the newest, then the last remaining particle covers
// relinking both neighbours, moving the head and emptying the list.
TEST(GlimLayer, RemovesParticlesFromAnyPlaceInItsList)
{
    SLoaded loaded;
    std::unique_ptr<IGlimEmitter> pEmitter(loaded.file->CreateEmitter("Spark"));
    CGlimLayer& layer = static_cast<CGlimEmitter&>(*pEmitter).GetLayer(1);
    CGlimParticle* pOld = AddParticle(layer);
    CGlimParticle* pMiddle = AddParticle(layer);
    CGlimParticle* pNew = AddParticle(layer);
    layer.Remove(pMiddle);
    EXPECT_EQ(layer.m_nParticleCount, 2);
    EXPECT_EQ(pNew->m_pNext, pOld);
    EXPECT_EQ(pOld->m_pPrev, pNew);
    layer.Remove(pNew);
    EXPECT_EQ(layer.m_pNewest, pOld);
    layer.Remove(pOld);
    EXPECT_EQ(layer.m_pNewest, nullptr);
    EXPECT_EQ(layer.m_pOldest, nullptr);
    EXPECT_EQ(layer.m_nParticleCount, 0);
}
