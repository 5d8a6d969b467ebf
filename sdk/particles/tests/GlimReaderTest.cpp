/*
 * Tests the .glim reader by describing a file in plain structs, turning it into bytes with
 * CGlimBuilder and loading those through a library. The checks then look into the loaded file's
 * shapes, emitter templates and mesh library, or at the text of the exception. Recording graphics
 * and a fake shape provider show which outside calls a load makes and what is given back when the
 * file goes. InitGraphics has to come before the load wherever external shapes need the provider
 * or linked mesh objects need a vertex buffer.
 */
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimLibrary.h"
#include "sdk/particles/GlimVertex.h"
#include "tests/support/ErrorOf.h"
#include "tools/content/GlimBuilder.h"
#include "tests/support/GlimFakes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace GlimParticles;
using namespace TestSupport;
using namespace Content;

namespace {

// Reaches the concrete file behind the interface to inspect what was loaded. The pointer is
// borrowed, so it is good only as long as the unique_ptr that holds the file; on a temporary that
// means to the end of the full expression.
CGlimFile* AsFile(const std::unique_ptr<IGlimFile>& pFile)
{
    return static_cast<CGlimFile*>(pFile.get());
}

// Returns the text of the exception that loading the bytes throws. A file that does load is
// dropped at once, since the result is not kept.
std::string LoadError(IGlimParticleLibrary& library, std::vector<uint8_t> bytes)
{
    return ErrorOf([&] { LoadGlimFromMemory(library, std::move(bytes)); });
}

// Sets the id a layer links its shape by. A default SGlimLayer has no id, which the reader reports
// as m_bHasShape being false.
SGlimLayer LayerWithShape(uint32_t shapeId)
{
    SGlimLayer layer;
    layer.shapeId = shapeId;
    return layer;
}

SGlimShape ShapeWithId(uint32_t id, const std::string& name = "Shape")
{
    SGlimShape shape;
    shape.id = id;
    shape.name = name;
    return shape;
}

// An emitter whose layers carry sub-emitters nested nLevels deep.
SGlimEmitter Nested(int nLevels)
{
    SGlimEmitter emitter;
    emitter.layers.resize(1);
    // Nested(0) ends the recursion with a layer that has no sub-emitters, so Nested(16) is a top
    // emitter with a chain of 16 below it.
    if (nLevels > 0)
        emitter.layers[0].subEmitters.push_back(Nested(nLevels - 1));
    return emitter;
}

}  // namespace

TEST(GlimReader, EmptyFilesOfTheOldestAndNewestVersionLoad)
{
    CGlimLibrary library(3);
    for (uint32_t version : {0x24000u, 0x28000u}) {
        SGlimFile file;
        file.version = version;
        std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, CGlimBuilder::Build(file));
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(pFile->GetEmitterCount(), 0);
        EXPECT_TRUE(AsFile(pFile)->GetShapes().empty());
        EXPECT_EQ(pFile->GetUserData(), 0);
        // Indexes outside the list, including 0 in an empty file, give null rather than an
        // exception.
        EXPECT_EQ(pFile->GetEmitter(0), nullptr);
        EXPECT_EQ(pFile->GetEmitter(-1), nullptr);

        // The reader must use up its whole input, so one spare byte after a valid file is an
        // error. The message ends in a space because a load from memory has no path to add.
        std::vector<uint8_t> longer = CGlimBuilder::Build(file);
        longer.push_back(0);
        EXPECT_EQ(LoadError(library, longer), "Invalid or corrupted .glim file ");
    }
}

TEST(GlimReader, HeaderFailuresHaveTheirMessages)
{
    CGlimLibrary library(3);
    struct SCase {
        const char* magic;
        uint32_t version;
        const char* message;
    };
    // The wrong magic comes with a valid version, so only the ID can be at fault. The other two
    // versions lie one below the oldest accepted, 0x24000, and one above the newest, 0x28000.
    for (const SCase& c : {
             SCase{"GLIX", 0x28000, "Invalid .glim file ID"},
             SCase{"GLIM", 0x23FFF, "File was saved using old Glim editor. Please, update this .glim file."},
             SCase{"GLIM", 0x28001,
                   "File was saved using new Glim editor. Please, make sure your are using SDK from the same "
                   "distribution."},
         }) {
        SGlimFile file;
        file.magic = c.magic;
        file.version = c.version;
        EXPECT_EQ(LoadError(library, CGlimBuilder::Build(file)), c.message) << c.magic << " " << c.version;
    }
}

TEST(GlimReader, LoadFileReadsFromDiskAndNamesThePathInItsFailures)
{
    CTempDir dir;
    CGlimLibrary library(3);
    SGlimFile file;
    file.emitters.resize(2);
    file.emitters[1].name = "Smoke";
    const std::vector<uint8_t> bytes = CGlimBuilder::Build(file);
    const std::string good = dir.Write("fx.glim", std::string(bytes.begin(), bytes.end()));
    // LoadFile returns a raw pointer that the caller owns, unlike LoadGlimFromMemory, which
    // returns a unique_ptr.
    std::unique_ptr<IGlimFile> pFile(library.LoadFile(good.c_str()));
    ASSERT_EQ(pFile->GetEmitterCount(), 2);
    EXPECT_STREQ(pFile->GetEmitter(1)->GetName(), "Smoke");

    const std::string longer = dir.Write("long.glim", std::string(bytes.begin(), bytes.end()) + "x");
    // The throw comes before delete has anything to free; the delete is there for a load that
    // unexpectedly succeeds.
    EXPECT_EQ(ErrorOf([&] { delete library.LoadFile(longer.c_str()); }),
              "Invalid or corrupted .glim file '" + longer + "'");
    const std::string missing = dir.File("none.glim");
    EXPECT_EQ(ErrorOf([&] { delete library.LoadFile(missing.c_str()); }),
              "Unable to open .glim file '" + missing + "'");
}

// The same damage surfaces as two exception types. Code that calls LoadFile and catches only
// CGlimException does not catch a truncated file.
TEST(GlimReader, CutFileIsAGlimErrorFromMemoryAndAnArchiveErrorFromDisk)
{
    CTempDir dir;
    CGlimLibrary library(3);
    std::vector<uint8_t> bytes = CGlimBuilder::Build(SGlimFile{});
    // Taking four bytes off the end leaves the last read, which wants 48 bytes, with 44.
    bytes.resize(bytes.size() - 4);
    const char* archiveText = "Archive serialization error: Cannot read 48 bytes, 44 readed";

    try {
        LoadGlimFromMemory(library, bytes);
        FAIL() << "no exception";
    } catch (const CGlimException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), archiveText);
    }

    const std::string path = dir.Write("cut.glim", std::string(bytes.begin(), bytes.end()));
    try {
        delete library.LoadFile(path.c_str());
        FAIL() << "no exception";
    } catch (const Engine::CException& e) {
        // The disk path lets the engine's archive exception through as it is, where the memory
        // path above reports the same text as a CGlimException.
        EXPECT_EQ(dynamic_cast<const CGlimException*>(&e), nullptr);
        EXPECT_STREQ(e.GetMessage().CStr(), archiveText);
    }
}

// Writes the same source data at versions on both sides of each format change and checks the
// values the reader settles on. The source uses different numbers for related fields, so a result
// tells which field it came from.
TEST(GlimReader, OlderVersionsAreConvertedOnEitherSideOfEachGate)
{
    struct SCase {
        uint32_t version;
        float width0, width1;
        std::vector<float> heights;
        uint32_t pointsY;
        float sizeY, sizeYVariation, sizeYOverLife;
        std::vector<float> opacityVariation;
        bool randomStart;
        bool external;
    };
    // Before 0x25000 the widths 3 and 4 double to 6 and 8, the heights repeat the widths, PointsY
    // takes the 4 of PointsX and the random start frame is off. Before 0x26000 the Y size curves
    // take the values of the plain size curves, 2, 0.1 and 1.5. Before 0x27000 the opacity
    // variation is a single zero key, and before 0x28000 a shape is not external.
    const std::vector<SCase> cases = {
        {0x24FFF, 6, 8, {6, 8}, 4, 2, 0.1f, 1.5f, {0}, false, false},
        {0x25000, 3, 4, {7}, 9, 2, 0.1f, 1.5f, {0}, true, false},
        {0x25FFF, 3, 4, {7}, 9, 2, 0.1f, 1.5f, {0}, true, false},
        {0x26000, 3, 4, {7}, 9, 5, 0.6f, 0.5f, {0}, true, false},
        {0x26FFF, 3, 4, {7}, 9, 5, 0.6f, 0.5f, {0}, true, false},
        {0x27000, 3, 4, {7}, 9, 5, 0.6f, 0.5f, {0.3f, 0.4f}, true, false},
        {0x27FFF, 3, 4, {7}, 9, 5, 0.6f, 0.5f, {0.3f, 0.4f}, true, false},
        {0x28000, 3, 4, {7}, 9, 5, 0.6f, 0.5f, {0.3f, 0.4f}, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.version);
        SGlimFile file;
        file.version = c.version;
        SGlimShape shape = ShapeWithId(1, "spark");
        shape.external = true;
        shape.sourceName = "fx.spr";
        shape.frames.resize(2);
        shape.randomStartFrame = true;
        file.shapes = {shape};
        SGlimEmitter emitter;
        emitter.curves["ShapeWidth"].keys = {{0, 3}, {10, 4}};
        emitter.curves["ShapeHeight"] = GlimConstant(7);
        emitter.pointsX = 4;
        emitter.pointsY = 9;
        SGlimLayer layer = LayerWithShape(1);
        // Flag 0x20 sets SeparateSizeY, which is on in every case, so the cases differ only in
        // where the Y curves get their values.
        layer.flags = 0x20;
        layer.curves = {{"Size", GlimConstant(2)},          {"SizeY", GlimConstant(5)},
                        {"SizeVariation", GlimConstant(0.1f)}, {"SizeYVariation", GlimConstant(0.6f)},
                        {"SizeOverLife", GlimConstant(1.5f)}, {"SizeYOverLife", GlimConstant(0.5f)}};
        layer.curves["OpacityVariation"].keys = {{0, 0.3f}, {1, 0.4f}};
        emitter.layers = {layer};
        file.emitters = {emitter};

        // Fresh fakes for each case, so that the provider's lists hold only what this load asked
        // for.
        CRecordingGlimGraphics graphics;
        CFakeGlimShapeProvider provider;
        CGlimLibrary library(3);
        library.InitGraphics(&graphics, &provider);
        std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, CGlimBuilder::Build(file));
        const CGlimEmitterTemplate& loaded = *AsFile(pFile)->GetTemplate(0);

        ASSERT_EQ(loaded.ShapeWidth.m_keys.size(), 2u);
        EXPECT_EQ(loaded.ShapeWidth.m_keys[0].m_fValue, c.width0);
        EXPECT_EQ(loaded.ShapeWidth.m_keys[1].m_fValue, c.width1);
        std::vector<float> heights;
        for (const CGlimCurve::SKey& key : loaded.ShapeHeight.m_keys)
            heights.push_back(key.m_fValue);
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(loaded.PointsX, 4u);
        EXPECT_EQ(loaded.PointsY, c.pointsY);

        const CGlimLayerTemplate& loadedLayer = *loaded.m_layers[0];
        EXPECT_TRUE(loadedLayer.SeparateSizeY);
        EXPECT_EQ(loadedLayer.SizeY.Evaluate(0), c.sizeY);
        EXPECT_EQ(loadedLayer.SizeYVariation.Evaluate(0), c.sizeYVariation);
        EXPECT_EQ(loadedLayer.SizeYOverLife.Evaluate(0), c.sizeYOverLife);
        std::vector<float> opacityVariation;
        for (const CGlimCurve::SKey& key : loadedLayer.OpacityVariation.m_keys)
            opacityVariation.push_back(key.m_fValue);
        EXPECT_EQ(opacityVariation, c.opacityVariation);
        // Holds for the curve made up for old versions as well as for the one read from the file:
        // the first key is at time 0 and the curve is not smooth.
        EXPECT_EQ(loadedLayer.OpacityVariation.m_keys[0].m_fTime, 0.0f);
        EXPECT_FALSE(loadedLayer.OpacityVariation.m_bSmooth);

        const CGlimShape& loadedShape = *AsFile(pFile)->GetShapes()[0];
        EXPECT_EQ(loadedShape.m_bRandomStartFrame, c.randomStart);
        EXPECT_EQ(loadedShape.m_bExternal, c.external);
        // An external shape takes its frame count from the provider's source, 3, even though two
        // frames were set on the shape. Otherwise the provider is not asked and the file's own two
        // frames count.
        if (c.external) {
            ASSERT_EQ(provider.opened.size(), 1u);
            EXPECT_EQ(provider.opened[0].sourceName, "fx.spr");
            EXPECT_EQ(provider.opened[0].name, "spark");
            EXPECT_EQ(provider.sources[0]->frameCountNames, std::vector<std::string>{"spark"});
            EXPECT_EQ(loadedShape.GetFrameCount(), 3);
        } else {
            EXPECT_TRUE(provider.opened.empty());
            EXPECT_EQ(loadedShape.GetFrameCount(), 2);
        }
    }
}

TEST(GlimReader, ExternalShapesTakeTheirFramesFromTheProvider)
{
    SGlimFile file;
    SGlimShape shape = ShapeWithId(1, "");
    shape.external = true;
    shape.sourceName = "sparks.spr";
    file.shapes = {shape};
    file.emitters = {SGlimEmitter{}};
    // The layer makes the shape a used one; shapes that no layer links lose their frames after
    // loading.
    file.emitters[0].layers = {LayerWithShape(1)};
    const std::vector<uint8_t> bytes = CGlimBuilder::Build(file);

    CRecordingGlimGraphics graphics;
    CFakeGlimShapeProvider provider;
    {
        CGlimLibrary library(3);
        library.InitGraphics(&graphics, &provider);
        std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, bytes);
        ASSERT_EQ(provider.opened.size(), 1u);
        EXPECT_EQ(provider.opened[0].sourceName, "sparks.spr");
        EXPECT_EQ(provider.opened[0].name, std::nullopt) << "an empty name goes as none";
        EXPECT_EQ(provider.sources[0]->frameCountNames, std::vector<std::string>{"<none>"});
        EXPECT_EQ(AsFile(pFile)->GetShapes()[0]->GetFrameCount(), 3);
        // Destroying the file closes the source it opened, so the provider has to outlive the
        // files loaded through it.
        pFile.reset();
        ASSERT_EQ(provider.closed.size(), 1u);
        EXPECT_EQ(provider.closed[0], provider.sources[0].get());
    }

    // Without a provider (graphics not set up yet) or without a source the shape has no frames.
    CGlimLibrary bare(3);
    // The temporary file lives until the end of this statement, long enough for the frame count to
    // be read from it.
    EXPECT_EQ(AsFile(LoadGlimFromMemory(bare, bytes))->GetShapes()[0]->GetFrameCount(), 0);
    // Now there is a provider but it hands out no source; the load still succeeds, with an empty
    // shape.
    provider.giveSources = false;
    CGlimLibrary library(3);
    library.InitGraphics(&graphics, &provider);
    std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, bytes);
    EXPECT_EQ(AsFile(pFile)->GetShapes()[0]->GetFrameCount(), 0);
}

TEST(GlimReader, LayersLinkShapesByIdAndUnusedShapesLoseTheirFrames)
{
    SGlimFile file;
    // Id 1 appears twice and id 3 is linked by nothing, so the last two shapes should both end up
    // unused.
    file.shapes = {ShapeWithId(1, "top"), ShapeWithId(2, "sub"), ShapeWithId(3, "unused"), ShapeWithId(1, "repeat")};
    for (SGlimShape& shape : file.shapes)
        shape.frames.resize(2);
    SGlimEmitter emitter;
    // One link that resolves, one to an id the file lacks, and a layer with no shape at all. The
    // second keeps m_bHasShape with a null pointer, so code using a layer must check the pointer
    // and not just the flag.
    emitter.layers = {LayerWithShape(1), LayerWithShape(99), SGlimLayer{}};
    SGlimEmitter sub;
    sub.layers = {LayerWithShape(2)};
    // The only link to shape 2 sits in a sub-emitter, so the search for used shapes has to go down
    // into nested emitters.
    emitter.layers[2].subEmitters = {sub};
    file.emitters = {emitter};
    const std::vector<uint8_t> bytes = CGlimBuilder::Build(file);

    CGlimLibrary dropping(3);
    std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(dropping, bytes);
    const auto& shapes = AsFile(pFile)->GetShapes();
    const CGlimEmitterTemplate& loaded = *AsFile(pFile)->GetTemplate(0);
    EXPECT_EQ(loaded.m_layers[0]->m_pShape, shapes[0].get()) << "the first of repeated ids wins";
    EXPECT_TRUE(loaded.m_layers[1]->m_bHasShape);
    EXPECT_EQ(loaded.m_layers[1]->m_pShape, nullptr);
    EXPECT_FALSE(loaded.m_layers[2]->m_bHasShape);
    EXPECT_EQ(loaded.m_layers[2]->m_subEmitters[0]->m_layers[0]->m_pShape, shapes[1].get());
    std::vector<int32_t> frames;
    for (const auto& pShape : shapes)
        frames.push_back(pShape->GetFrameCount());
    // "top" and "sub" keep their two frames. "unused" and "repeat" stay in the list with none, so
    // the positions of the shapes do not shift.
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 2, 0, 0}));

    CGlimLibrary keeping(3 | CGlimLibrary::kFlagKeepUnusedShapes);
    pFile = LoadGlimFromMemory(keeping, bytes);
    frames.clear();
    for (const auto& pShape : AsFile(pFile)->GetShapes())
        frames.push_back(pShape->GetFrameCount());
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 2, 2, 2}));
}

TEST(GlimReader, ShapeRecordsKeepTheirAnimationAndFrames)
{
    SGlimFile file;
    file.version = 0x27000;
    SGlimShape shape = ShapeWithId(5, "flame");
    shape.frames = {{"abc", 32, 16}, {"", 8, 4}};
    shape.loopCount = 2;
    shape.framesPerSecond = 12.5f;
    shape.reverse = true;
    shape.pingPong = true;
    file.shapes = {shape};
    // No layer links this shape, so without the flag its frames would be dropped and the checks
    // below would find a count of 0.
    CGlimLibrary library(3 | CGlimLibrary::kFlagKeepUnusedShapes);
    std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, CGlimBuilder::Build(file));
    const CGlimShape& loaded = *AsFile(pFile)->GetShapes()[0];
    EXPECT_STREQ(loaded.m_name.CStr(), "flame");
    EXPECT_EQ(loaded.m_nId, 5u);
    ASSERT_EQ(loaded.GetFrameCount(), 2);
    EXPECT_EQ(std::string(loaded.m_frames[0]->m_bytes.begin(), loaded.m_frames[0]->m_bytes.end()), "abc");
    EXPECT_EQ(loaded.m_frames[0]->m_fWidth, 32.0f);
    EXPECT_EQ(loaded.m_frames[0]->m_fHeight, 16.0f);
    EXPECT_TRUE(loaded.m_frames[1]->m_bytes.empty());
    // The second frame has no bytes, yet it still counts as a frame and has its fields filled in.
    EXPECT_EQ(loaded.m_frames[1]->m_fRight, 1.0f);
    EXPECT_EQ(loaded.m_nLoopCount, 2u);
    EXPECT_EQ(loaded.m_fFramesPerSecond, 12.5f);
    EXPECT_TRUE(loaded.m_bReverse);
    EXPECT_TRUE(loaded.m_bPingPong);
}

TEST(GlimReader, EmitterAndLayerFieldsLandWhereTheyBelong)
{
    SGlimFile file;
    SGlimEmitter emitter;
    emitter.name = "Spark";
    emitter.forceX = 1.5f;
    emitter.forceY = -2.0f;
    // Four different values, so that swapped channels would show.
    emitter.tint = {0.1f, 0.2f, 0.3f, 0.4f};
    emitter.uniformPoints = true;
    emitter.twoSided1 = true;
    emitter.twoSided2 = false;
    emitter.shapeType = 4;
    emitter.flags = 1;
    emitter.spawnAt = 1;
    emitter.userValue = 42.0f;
    emitter.curves["MeshSpinScale"] = GlimConstant(3.0f);
    SGlimLayer layer;
    layer.name = "Glow";
    layer.additive = false;
    layer.angleMode = 2;
    layer.angle = -45;
    layer.flipU = true;
    // These four bits turn on Burst, Immortal, RandomSpinSign and RandomOrbitSign. 0x20 is left
    // out, so SeparateSizeY must come out false.
    layer.flags = 0x1 | 0x2 | 0x4 | 0x10;
    // Each key is a time followed by red, green, blue and alpha, so the second one is blue 1 with
    // alpha 0 at time 1.
    layer.color.keys = {{0, 1, 0, 0, 1}, {1, 0, 0, 1, 0}};
    layer.color.repeat = 3;
    layer.color.randomPick = true;
    layer.followEmitter = 0.25f;
    layer.oldOnTop = true;
    layer.orientationMode = 2;
    layer.rotation = {0.5f, 0.25f, 0.125f};
    layer.useSourceAlpha = false;
    layer.burstCount = 7;
    layer.pivotX = 0.5f;
    layer.pivotY = 1.0f;
    layer.curves["MeshSpinOverLife"] = GlimConstant(9.0f);
    layer.curves["SpinVariation"].keys = {{0, 1}, {1, 3}};
    layer.curves["SpinVariation"].smooth = true;
    emitter.layers = {layer};
    file.emitters = {emitter};

    CGlimLibrary library(3);
    std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, CGlimBuilder::Build(file));
    const CGlimEmitterTemplate& e = *AsFile(pFile)->GetTemplate(0);
    EXPECT_STREQ(e.Name.CStr(), "Spark");
    EXPECT_EQ(e.ForceX, 1.5f);
    EXPECT_EQ(e.ForceY, -2.0f);
    EXPECT_EQ(e.TintColor.m_fBlue, 0.3f);
    EXPECT_EQ(e.TintColor.m_fAlpha, 0.4f);
    EXPECT_TRUE(e.UniformPoints);
    EXPECT_TRUE(e.TwoSidedFlag1);
    EXPECT_FALSE(e.TwoSidedFlag2);
    EXPECT_EQ(e.ShapeType, 4u);
    EXPECT_TRUE(e.IsOwn3D());
    EXPECT_EQ(e.SpawnAt, 1u);
    EXPECT_EQ(e.UserValue, 42.0f);
    EXPECT_EQ(e.MeshSpinScale.Evaluate(0), 3.0f);
    // Zoom is not set above, so its 1.0 shows that the curves around it did not spill into it.
    // Life at the end does the same for the layer with 50.
    EXPECT_EQ(e.Zoom.Evaluate(0), 1.0f);

    const CGlimLayerTemplate& l = *e.m_layers[0];
    // Each layer points back to the emitter template that holds it.
    EXPECT_EQ(l.m_pEmitter, &e);
    EXPECT_STREQ(l.Name.CStr(), "Glow");
    EXPECT_FALSE(l.Additive);
    EXPECT_EQ(l.AngleMode, 2u);
    EXPECT_EQ(l.Angle, -45);
    EXPECT_TRUE(l.FlipU);
    EXPECT_FALSE(l.FlipV);
    EXPECT_TRUE(l.Burst);
    EXPECT_TRUE(l.Immortal);
    EXPECT_TRUE(l.RandomSpinSign);
    EXPECT_TRUE(l.RandomOrbitSign);
    EXPECT_FALSE(l.SeparateSizeY);
    ASSERT_EQ(l.Color.m_keys.size(), 2u);
    EXPECT_EQ(l.Color.m_keys[1].m_color.m_fBlue, 1.0f);
    EXPECT_EQ(l.Color.m_nRepeat, 3u);
    EXPECT_TRUE(l.Color.m_bRandomPick);
    EXPECT_EQ(l.FollowEmitter, 0.25f);
    EXPECT_TRUE(l.OldOnTop);
    EXPECT_EQ(l.OrientationMode, 2u);
    EXPECT_EQ(l.RotationY, 0.25f);
    EXPECT_EQ(l.RotationZ, 0.125f);
    EXPECT_FALSE(l.UseSourceAlpha);
    EXPECT_EQ(l.BurstCount, 7u);
    EXPECT_EQ(l.PivotX, 0.5f);
    EXPECT_EQ(l.PivotY, 1.0f);
    EXPECT_EQ(l.MeshSpinOverLife.Evaluate(0), 9.0f);
    EXPECT_TRUE(l.SpinVariation.m_bSmooth);
    // At the time of the last key the curve gives exactly that key's value, smooth or not.
    EXPECT_EQ(l.SpinVariation.Evaluate(1), 3.0f);
    EXPECT_EQ(l.Life.Evaluate(0), 50.0f);
}

TEST(GlimReader, MeshLibraryLinksByIdAndChoicesAddUpTheirWeights)
{
    SGlimFile file;
    file.meshes.bitmaps = {{4, "skin", "png!"}, {5, "other", ""}};
    // Each material has two optional map slots. The first material fills slot 0 with bitmap 4,
    // which exists; the second fills slot 1 with 77, which does not, so the id is kept and the
    // bitmap pointer stays null.
    file.meshes.materials = {{8, 4, std::nullopt}, {9, std::nullopt, 77}};
    file.meshes.objects = {GlimSquareObject(20)};
    file.meshes.objects[0].materialId = 9;
    // Shape 30 links object 20, while 31 names an object that is not in the file. That is no load
    // error; the link is left null.
    file.meshes.shapes = {{30, 20, {2, 3, 4}}, {31, 99, {1, 1, 1}}};
    SGlimLayer layer;
    layer.meshChoices = {{30, 2, 0.5f, true}, {55, 3, 1.0f, false}};
    file.emitters = {SGlimEmitter{}};
    file.emitters[0].layers = {layer};

    CRecordingGlimGraphics graphics;
    CGlimLibrary library(3);
    // Object 20 is linked by a shape and so needs a vertex buffer; without graphics the load would
    // throw.
    library.InitGraphics(&graphics, nullptr);
    std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, CGlimBuilder::Build(file));
    const CGlimMeshLibrary& meshes = AsFile(pFile)->GetMeshLibrary();
    EXPECT_EQ(std::string(meshes.m_bitmaps[0]->m_bytes.begin(), meshes.m_bitmaps[0]->m_bytes.end()), "png!");
    const CGlimMeshMaterial& first = *meshes.m_materials[0];
    EXPECT_TRUE(first.m_aHasMap[0]);
    EXPECT_EQ(first.m_aMaps[0].m_pBitmap, meshes.m_bitmaps[0].get());
    EXPECT_FALSE(first.m_aHasMap[1]);
    const CGlimMeshMaterial& second = *meshes.m_materials[1];
    EXPECT_FALSE(second.m_aHasMap[0]);
    EXPECT_TRUE(second.m_aHasMap[1]);
    EXPECT_EQ(second.m_aMaps[1].m_nBitmapId, 77u);
    EXPECT_EQ(second.m_aMaps[1].m_pBitmap, nullptr);
    EXPECT_EQ(meshes.m_objects[0]->m_pMaterial, &second);
    EXPECT_EQ(meshes.m_shapes[0]->m_pObject, meshes.m_objects[0].get());
    EXPECT_EQ(meshes.m_shapes[0]->m_aScale[2], 4.0f);
    EXPECT_EQ(meshes.m_shapes[1]->m_pObject, nullptr);

    const CGlimLayerTemplate& loaded = *AsFile(pFile)->GetTemplate(0)->m_layers[0];
    ASSERT_EQ(loaded.m_meshChoices.size(), 2u);
    EXPECT_EQ(loaded.m_meshChoices[0].m_pMeshShape, meshes.m_shapes[0].get());
    EXPECT_EQ(loaded.m_meshChoices[0].m_fScale, 0.5f);
    EXPECT_TRUE(loaded.m_meshChoices[0].m_bRandomAxis);
    EXPECT_EQ(loaded.m_meshChoices[1].m_pMeshShape, nullptr);
    // The total is 2 + 3. A choice whose mesh shape is missing still adds its weight, so a pick by
    // weight can land on a null shape.
    EXPECT_EQ(loaded.m_nMeshWeightTotal, 5u);
}

TEST(GlimReader, LinkedMeshObjectsGetAWhiteTexturedVertexBuffer)
{
    SGlimFile file;
    file.meshes.objects = {GlimSquareObject(1), GlimSquareObject(2)};
    file.meshes.objects[1].channels.clear();
    // Shapes 1 and 2 share object 1, and shape 3 links object 2, which has lost its map channel.
    file.meshes.shapes = {{1, 1}, {2, 1}, {3, 2}};
    CRecordingGlimGraphics graphics;
    CGlimLibrary library(3);
    library.InitGraphics(&graphics, nullptr);
    // Only the calls are cleared. The buffer list still starts with the library's own particle
    // buffer, so the mesh buffers are at indexes 1 and 2.
    graphics.calls.clear();
    std::unique_ptr<IGlimFile> pFile = LoadGlimFromMemory(library, CGlimBuilder::Build(file));

    // The square's two faces are written out as 2 * 3 vertices of 24 bytes, which makes 144 bytes
    // in each copy.
    EXPECT_EQ(graphics.calls, (std::vector<std::string>{"CreateVertexBuffer(6, 24, 0x10009)", "CopyData(0, 144, 1)",
                                                        "CreateVertexBuffer(6, 24, 0x10009)", "CopyData(0, 144, 1)"}))
        << "one buffer per object, however many shapes link it";
    const CRecordingGlimVertexBuffer& textured = *graphics.buffers[1];
    EXPECT_EQ(AsFile(pFile)->GetMeshLibrary().m_objects[0]->m_pVertexBuffer, &textured);
    SGlimVertex3D vertices[6];
    std::memcpy(vertices, textured.bytes.data(), sizeof(vertices));
    // The columns are x, y, u and v. The corners are repeated for each face rather than indexed:
    // 0, 1, 2 and then 0, 2, 3.
    const float expected[6][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertices[i].m_fX, expected[i][0]);
        EXPECT_EQ(vertices[i].m_fY, expected[i][1]);
        EXPECT_EQ(vertices[i].m_fZ, 0.0f);
        EXPECT_EQ(vertices[i].m_nColor, 0xFFFFFFFFu);
        EXPECT_EQ(vertices[i].m_fU, expected[i][2]);
        EXPECT_EQ(vertices[i].m_fV, expected[i][3]);
    }
    SGlimVertex3D bare[6];
    std::memcpy(bare, graphics.buffers[2]->bytes.data(), sizeof(bare));
    EXPECT_EQ(bare[2].m_fX, 1.0f);
    EXPECT_EQ(bare[2].m_fU, 0.0f) << "no map channel gives u, v = 0";
    EXPECT_EQ(bare[2].m_fV, 0.0f);

    // The file owns the mesh buffers, so they are released with it while the library is still
    // alive.
    pFile.reset();
    EXPECT_EQ(graphics.buffers[1]->released, 1);
    EXPECT_EQ(graphics.buffers[2]->released, 1);
}

TEST(GlimReader, MeshVertexBufferFailuresCarryTheirCode)
{
    SGlimFile file;
    file.meshes.objects = {GlimSquareObject(1)};
    file.meshes.shapes = {{1, 1}};
    const std::vector<uint8_t> bytes = CGlimBuilder::Build(file);
    struct SCase {
        const char* call;
        int32_t code;
        const char* message;
    };
    for (const SCase& c : {SCase{"CreateVertexBuffer", -3, "Unable to create mesh vertex buffer"},
                           SCase{"CopyData", -4, "Can't copy buffer data to mesh vertex buffer"}}) {
        CRecordingGlimGraphics graphics;
        CGlimLibrary library(3);
        library.InitGraphics(&graphics, nullptr);
        // Set only after InitGraphics, because the library makes its particle buffer through the
        // same CreateVertexBuffer and would already fail there with another message.
        graphics.results[c.call] = c.code;
        try {
            LoadGlimFromMemory(library, bytes);
            FAIL() << "no exception";
        } catch (const GlimGraphics::CGlimGraphicsException& e) {
            EXPECT_STREQ(e.GetExceptionMessage(), c.message);
            EXPECT_EQ(e.GetResultCode(), c.code);
        }
        // Starts at 1 to skip the library's particle buffer, which is still in use here. When
        // CreateVertexBuffer itself fails, there may be nothing to check.
        for (size_t i = 1; i < graphics.buffers.size(); ++i)
            EXPECT_EQ(graphics.buffers[i]->released, 1) << "the failed file's buffer is given back";
    }

    // With no graphics set up, the failure has the same message as a refused buffer, with -1 as
    // its code.
    CGlimLibrary bare(3);
    try {
        LoadGlimFromMemory(bare, bytes);
        FAIL() << "no exception";
    } catch (const GlimGraphics::CGlimGraphicsException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Unable to create mesh vertex buffer");
        EXPECT_EQ(e.GetResultCode(), -1);
    }
}

TEST(GlimReader, BrokenFilesFailCleanly)
{
    struct SCase {
        const char* what;
        std::function<void(SGlimFile&)> breakIt;
        std::string message;
    };
    const std::string corrupted = "Invalid or corrupted .glim file ";
    // The square has four vertices and four texture vertices, so 4 is the first index out of range
    // for both. The key count of 0x10000000 needs more bytes than a signed 32-bit size can hold;
    // the request is capped at 2147483647 instead of wrapping to a small number, and the read then
    // fails.
    const std::vector<SCase> cases = {
        {"face index equal to the vertex count",
         [](SGlimFile& f) { f.meshes.objects[0].faces[1][2] = 4; }, corrupted},
        {"texture face index out of range",
         [](SGlimFile& f) { f.meshes.objects[0].channels[0].textureFaces[0][1] = 4; }, corrupted},
        {"object type 2", [](SGlimFile& f) { f.meshes.objects[0].type = 2; }, corrupted},
        {"sub-emitters 17 deep", [](SGlimFile& f) { f.emitters = {Nested(17)}; }, corrupted},
        {"key count 0x10000000",
         [](SGlimFile& f) { f.emitters[0].layers[0].curves["Spin"].storedCount = 0x10000000; },
         "Archive serialization error: Cannot read 2147483647 bytes, "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SGlimFile file;
        file.meshes.objects = {GlimSquareObject(1)};
        // Linking the object makes it due for a vertex buffer, so the buffer count below can tell
        // whether the reader got that far.
        file.meshes.shapes = {{1, 1}};
        file.emitters = {SGlimEmitter{}};
        file.emitters[0].layers.resize(1);
        // The file is valid up to here, so the error comes from this one change.
        c.breakIt(file);
        CRecordingGlimGraphics graphics;
        CGlimLibrary library(3);
        library.InitGraphics(&graphics, nullptr);
        const std::string error = LoadError(library, CGlimBuilder::Build(file));
        // Compares only the start, because the archive message goes on with the number of bytes
        // that were left. The full text is printed on failure.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
        EXPECT_EQ(graphics.buffers.size(), 1u) << "no mesh buffer is made for a broken file";
    }

    SGlimFile deep;
    // The deepest nesting the reader takes, one level less than the failing case above.
    deep.emitters = {Nested(16)};
    CGlimLibrary library(3);
    EXPECT_NE(LoadGlimFromMemory(library, CGlimBuilder::Build(deep)), nullptr) << "16 levels are allowed";
}
