// Particle emitter objects of a loaded place: their slots, clocks, culling and drawing, run through the real particle
// manager over the null renderer with particle files built in memory.

#include "engine/core/FileManager.h"
#include "engine/core/Polyline.h"
#include "engine/core/Spline.h"
#include "engine/core/Random.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/graphics/tests/SprFileTestSupport.h"
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimParticle.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/particles/host/GlimShapeLoader.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/Outlines.h"
#include "tools/content/GlimBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CVector3;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// An emitter of one still layer: "burst" makes one particle on its first step, "stream" twenty a second; both live
// far longer than any test runs. The user value 10 is the emitter's radius.
Content::SGlimEmitter Emitter(const char* sName, bool bBurst)
{
    Content::SGlimEmitter emitter;
    emitter.name = sName;
    emitter.userValue = 10.0f;
    emitter.curves["Spread"] = Content::GlimConstant(0.0f);
    emitter.layers.resize(1);
    emitter.layers[0].curves["Life"] = Content::GlimConstant(1000.0f);
    emitter.layers[0].curves["Number"] = Content::GlimConstant(20.0f);
    if (bBurst)
        emitter.layers[0].flags = 1;
    return emitter;
}

// The fake application with the real particle manager drawing through its null renderer.
class CAppWithRenderedParticles : public TestSupport::CFakeAppContext {
public:
    CAppWithRenderedParticles()
    {
        auto* pManager = new Engine::CGlimFileManager(&Graphics());
        m_pParticles = pManager;
        pManager->InitGraphics();
    }
    ~CAppWithRenderedParticles() override
    {
        DestroyParticles();
        Graphics().ReleaseSpriteFiles();
    }
    // As the application's own shutdown does, before the renderer lets go of its place files.
    void DestroyParticles()
    {
        if (!m_pParticles)
            return;
        m_pParticles->Shutdown();
        delete m_pParticles;
        m_pParticles = nullptr;
    }
};

struct SEmitterSpec {
    const char* object;
    const char* emitter;
};

// A place of one layer of emitter objects over "fx/e.glim", loaded through a place file set of the application.
class PlaceEmitterTest : public ::testing::Test {
protected:
    PlaceEmitterTest()
    {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        Content::SGlimFile glim;
        glim.emitters = {Emitter("burst", true), Emitter("stream", false)};
        m_dir.Write("fx/e.glim", Text(Content::CGlimBuilder::Build(glim)));
        Engine::GetGlobalRandom().Seed(4321);
        m_app.Graphics().m_videoMode.m_nWidth = 800;
        m_app.Graphics().m_videoMode.m_nHeight = 600;
    }
    ~PlaceEmitterTest() override
    {
        m_pFile = nullptr;
        m_pSet = nullptr;
        CFileManager::GetInstance().Reset();
    }

    // Loads a place whose layer holds the emitter objects, each running the named emitter.
    CPlaceFile& Load(const std::vector<SEmitterSpec>& specs,
                     const std::function<void(CPlaceGlimObject&)>& shapeObject = nullptr)
    {
        CRefPtr<CPlaceFile> pSource(new CPlaceFile());
        CPlaceLayer* pLayer = pSource->CreateLayer(pSource->GetDocument());
        pSource->AddLayer(pSource->GetDocument(), pLayer, -1);
        CRefPtr<CPlaceGlimFile> pGlim = pSource->GetGlimFiles().CreateFile("fx/e.glim");
        pSource->GetGlimFiles().AddFile(pGlim);
        for (const SEmitterSpec& spec : specs) {
            CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(pSource->GetDocument(), 6);
            pObject->SetName(spec.object);
            pLayer->AddObject(pObject);
            static_cast<CPlaceGlimObject*>(pObject)->SetEmitter(pSource->CreateEmitterRuntime(pGlim.Get(), spec.emitter));
            if (shapeObject)
                shapeObject(static_cast<CPlaceGlimObject&>(*pObject));
        }
        m_dir.Write("place/p.place", Text(TestSupport::WritePlaceBytes(pSource->GetDocument(), *pSource->GetScene())));
        m_pSet = new CPlaceFileHolder(&m_app.Graphics());
        m_pFile = m_pSet->LoadPlaceFile("place/p.place", false);
        return *m_pFile;
    }

    CPlaceGlimObject& Object(const char* sName)
    {
        return static_cast<CPlaceGlimObject&>(m_pFile->FindObject(sName)->GetObject());
    }
    CPlaceEmitterInstance& Instance(const char* sName)
    {
        return static_cast<CPlaceEmitterInstance&>(*m_pFile->FindObject(sName));
    }
    CPlaceEmitterRuntime& Runtime(const char* sName) { return *Object(sName).GetEmitter(); }
    Engine::CGlimParticleFile& ParticleFile() { return *m_pFile->GetParticleSystem()->GetFileAt(0); }

    // A key point of the object's mask at each position, in the object's unit space.
    static void SetKeyPoints(CPlaceGlimObject& object, const std::vector<CVector3>& points)
    {
        Engine::Geometry::CSpline& spline = object.EnsureMask();
        spline.GetKeys().clear();
        for (const CVector3& point : points) {
            Engine::Geometry::CSpline::CKeyPoint key;
            key.position = point;
            spline.AddKey(key);
        }
    }

    // Updates the one emitter as the frame does, unforced and checking visibility.
    void Step(const char* sName, double dDelta, bool bCheckVisibility = true)
    {
        m_pFile->UpdateEmitter(Instance(sName), false, 0.0f, 0.0f, bCheckVisibility, dDelta);
    }

    static const GlimParticles::CGlimParticle* Newest(const SPlaceEmitterSlot& slot)
    {
        return static_cast<GlimParticles::CGlimEmitter*>(slot.pEmitter->GetEmitter())->GetLayer(0).m_pNewest;
    }

    TestSupport::CTempDir m_dir;
    CAppWithRenderedParticles m_app;
    CRefPtr<CPlaceFileHolder> m_pSet;
    CRefPtr<CPlaceFile> m_pFile;
};

TEST_F(PlaceEmitterTest, KeyPointsGiveOneSlotEachOnceAndParticlesStartThere)
{
    Load({{"keys", "burst"}});
    CPlaceGlimObject& object = Object("keys");
    object.m_nEmitterFlags |= CPlaceGlimObject::EMITTER_FROM_KEY_POINTS;
    object.GetTransform().position = {100.0f, 50.0f, 0.0f};
    SetKeyPoints(object, {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 5.0f, 0.0f}});

    Step("keys", 0.1);
    CPlaceEmitterRuntime& runtime = Runtime("keys");
    ASSERT_EQ(runtime.GetSlots().size(), 3u);
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 3);
    const float kExpected[3][2] = {{100.0f, 50.0f}, {110.0f, 50.0f}, {120.0f, 55.0f}};
    for (size_t i = 0; i < 3; ++i) {
        const GlimParticles::CGlimParticle* pParticle = Newest(runtime.GetSlots()[i]);
        ASSERT_NE(pParticle, nullptr) << i;
        EXPECT_FLOAT_EQ(pParticle->m_aPosition[0], kExpected[i][0]) << i;
        EXPECT_FLOAT_EQ(pParticle->m_aPosition[1], kExpected[i][1]) << i;
    }
    EXPECT_EQ(runtime.GetParticleCount(), 3);

    // Later updates keep the same slots.
    const Engine::CGlimEmitterInstance* pFirst = runtime.GetSlots()[0].pEmitter.Get();
    Step("keys", 0.1);
    Step("keys", 0.1);
    ASSERT_EQ(runtime.GetSlots().size(), 3u);
    EXPECT_EQ(runtime.GetSlots()[0].pEmitter.Get(), pFirst);
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 3);

    // A key point fewer: the last slot goes, and its emitter leaves the particle file.
    SetKeyPoints(object, {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    Step("keys", 0.1);
    EXPECT_EQ(runtime.GetSlots().size(), 2u);
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 2);
}

TEST_F(PlaceEmitterTest, RateModeSpawnsByRateCappedAtTheMaximumOldestGoingFirst)
{
    Load({{"rain", "burst"}});
    CPlaceGlimObject& object = Object("rain");
    object.m_nShapeFlags |= CPlaceGlimObject::SHAPE_RATE_MODE;
    object.m_nEmitterFlags &= static_cast<uint8_t>(~CPlaceGlimObject::EMITTER_ACTIVITY_MODE);
    // The lifetime is the slots' own; the clock must not start over with it.
    object.m_nEmitterFlags |= CPlaceGlimObject::EMITTER_NO_RESTART;
    object.m_fSpawnRate = 10.0f;
    object.m_fLifetime = 100.0f;
    object.m_nMaxSlots = 3;
    CPlaceEmitterRuntime& runtime = Runtime("rain");

    // The first count only starts the rate's clock.
    Step("rain", 1.0);
    EXPECT_TRUE(runtime.GetSlots().empty());
    // Ten due, three made, all starting now.
    Step("rain", 1.0);
    ASSERT_EQ(runtime.GetSlots().size(), 3u);
    for (const SPlaceEmitterSlot& slot : runtime.GetSlots())
        EXPECT_FLOAT_EQ(slot.fStartTime, 2.0f);
    // Five more due, three made: the three older ones go.
    const Engine::CGlimEmitterInstance* pOld = runtime.GetSlots()[0].pEmitter.Get();
    Step("rain", 0.5);
    ASSERT_EQ(runtime.GetSlots().size(), 3u);
    for (const SPlaceEmitterSlot& slot : runtime.GetSlots()) {
        EXPECT_FLOAT_EQ(slot.fStartTime, 2.5f);
        EXPECT_NE(slot.pEmitter.Get(), pOld);
    }
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 3);

    // Slots end with their lifetime.
    object.m_fSpawnRate = 0.0f;
    object.m_fLifetime = 1.0f;
    Step("rain", 0.5);
    EXPECT_EQ(runtime.GetSlots().size(), 3u);
    Step("rain", 0.5);
    EXPECT_TRUE(runtime.GetSlots().empty());
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 0);
}

TEST_F(PlaceEmitterTest, ActivityModeEndsSlotsThatStayEmptyPastTheInactiveTime)
{
    Load({{"rain", "burst"}});
    CPlaceGlimObject& object = Object("rain");
    object.m_nShapeFlags |= CPlaceGlimObject::SHAPE_RATE_MODE;
    object.m_fSpawnRate = 1.0f;
    object.m_fMinimumAge = 0.0f;
    object.m_fInactiveTime = 0.2f;
    CPlaceEmitterRuntime& runtime = Runtime("rain");
    Step("rain", 0.0);
    Step("rain", 1.0);
    ASSERT_EQ(runtime.GetSlots().size(), 1u);
    object.m_fSpawnRate = 0.0f;
    // Its particle lives on, so it stays however old it gets.
    Step("rain", 1.0);
    Step("rain", 1.0);
    ASSERT_EQ(runtime.GetSlots().size(), 1u);
    // Emptied and no longer emitting, it goes once it was inactive for more than the inactive time.
    runtime.m_bEmitting = false;
    runtime.Reset();
    EXPECT_FALSE(runtime.IsAlive());
    Step("rain", 0.1);
    EXPECT_EQ(runtime.GetSlots().size(), 1u);
    Step("rain", 0.2);
    EXPECT_TRUE(runtime.GetSlots().empty());
}

TEST_F(PlaceEmitterTest, ARestartedClockStartsEachSlotOver)
{
    Load({{"flow", "stream"}});
    CPlaceGlimObject& object = Object("flow");
    object.m_nEmitterFlags &= static_cast<uint8_t>(~CPlaceGlimObject::EMITTER_ACTIVITY_MODE);
    object.m_fLifetime = 1.0f;
    CPlaceEmitterRuntime& runtime = Runtime("flow");
    Step("flow", 0.5);
    Step("flow", 0.4);
    EXPECT_FLOAT_EQ(runtime.m_fTime, 0.9f);
    const int32_t nBefore = runtime.GetParticleCount();
    EXPECT_GE(nBefore, 7);
    // The lifetime ends: the time window sets the clock back to 0.
    Step("flow", 0.2);
    EXPECT_EQ(runtime.m_fTime, 0.0f);
    EXPECT_GT(runtime.GetParticleCount(), nBefore);
    // The next step finds its age gone back: the slot's particles are cleared and it steps nothing.
    Step("flow", 0.25);
    EXPECT_FLOAT_EQ(runtime.m_fTime, 0.25f);
    ASSERT_EQ(runtime.GetSlots().size(), 1u);
    EXPECT_EQ(runtime.GetParticleCount(), 0);
    EXPECT_FLOAT_EQ(runtime.GetSlots()[0].fLastUpdateAge, 0.25f);
    Step("flow", 0.5);
    EXPECT_EQ(runtime.GetParticleCount(), 10);
}

TEST_F(PlaceEmitterTest, VisibilityChecksCullingAndSkippedTime)
{
    Load({{"e", "burst"}});
    CPlaceGlimObject& object = Object("e");
    CPlaceEmitterRuntime& runtime = Runtime("e");

    // Transparent or hidden: kept still only while visibility is checked.
    object.SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f));
    Step("e", 0.5);
    EXPECT_EQ(runtime.m_fTime, 0.0f);
    EXPECT_TRUE(runtime.GetSlots().empty());
    Step("e", 0.5, false);
    EXPECT_FLOAT_EQ(runtime.m_fTime, 0.5f);
    EXPECT_EQ(runtime.GetParticleCount(), 1);
    object.SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));
    object.SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    Step("e", 0.5);
    EXPECT_FLOAT_EQ(runtime.m_fTime, 0.5f);
    object.SetFlag(CPlaceObject::FLAG_HIDDEN, false);

    // Culled by its radius (10) against the visible area, offsets included.
    const Engine::Graphics::CFloatRect area = m_app.Graphics().MapToScreen();
    object.m_nEmitterFlags |= CPlaceGlimObject::EMITTER_CULL_BY_RADIUS | CPlaceGlimObject::EMITTER_PAUSE_OFFSCREEN;
    EXPECT_FLOAT_EQ(runtime.GetRadius(), 10.0f);
    struct SCase {
        float x, y, offsetX;
        bool visible;
    } const kCases[] = {
        {area.m_fLeft - 9.0f, area.m_fTop + 50.0f, 0.0f, true},
        {area.m_fLeft - 11.0f, area.m_fTop + 50.0f, 0.0f, false},
        {area.m_fLeft - 11.0f, area.m_fTop + 50.0f, 2.0f, true},
        {area.m_fRight + 11.0f, area.m_fTop + 50.0f, 0.0f, false},
        {area.m_fLeft + 50.0f, area.m_fBottom + 9.0f, 0.0f, true},
        {area.m_fLeft + 50.0f, area.m_fTop - 11.0f, 0.0f, false},
    };
    for (const SCase& c : kCases) {
        object.GetTransform().position = {c.x, c.y, 0.0f};
        EXPECT_EQ(m_pFile->IsEmitterVisible(Instance("e"), c.offsetX, 0.0f), c.visible) << c.x << ", " << c.y;
    }

    // Off screen it keeps still and counts the steps as skipped time; forced, it runs.
    object.GetTransform().position = {area.m_fLeft - 11.0f, area.m_fTop + 50.0f, 0.0f};
    Step("e", 0.25);
    Step("e", 0.5);
    EXPECT_FLOAT_EQ(runtime.m_fTime, 0.5f);
    EXPECT_DOUBLE_EQ(Instance("e").m_dSkippedTime, 0.75);
    m_pFile->UpdateEmitter(Instance("e"), true, 0.0f, 0.0f, true, 0.25);
    EXPECT_FLOAT_EQ(runtime.m_fTime, 0.75f);
    EXPECT_DOUBLE_EQ(Instance("e").m_dSkippedTime, 0.75);

    // Without culling (a turned view) everything counts as visible.
    Engine::Geometry::CMatrix23 turned;
    turned.a = 0.0f;
    turned.b = -1.0f;
    turned.c = 1.0f;
    turned.d = 0.0f;
    m_app.Graphics().SetTransform(turned);
    EXPECT_TRUE(m_pFile->IsEmitterVisible(Instance("e"), 0.0f, 0.0f));
    m_app.Graphics().SetTransform({});
    m_app.Graphics().m_bCullOffscreen = false;
    EXPECT_TRUE(m_pFile->IsEmitterVisible(Instance("e"), 0.0f, 0.0f));
}

TEST_F(PlaceEmitterTest, TheFirstUpdateAlignsRunningEffectsAndFinishedOnesAreDropped)
{
    CPlaceFile& file = Load({{"e", "burst"}});
    CRefPtr<Engine::CGlimEmitterInstance> pEarly = ParticleFile().CreateEmitter("stream", 0.0f);
    file.UpdateEmitters(false, 0.0f, 0.0f, true, 5.0, 0.1);
    EXPECT_EQ(pEarly->m_fStartTime, 5.0f);
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 2);
    // Only the first update does.
    CRefPtr<Engine::CGlimEmitterInstance> pLate = ParticleFile().CreateEmitter("stream", 0.0f);
    pEarly->m_bFinished = true;
    file.UpdateEmitters(false, 0.0f, 0.0f, true, 6.0, 0.1);
    EXPECT_EQ(pLate->m_fStartTime, 0.0f);
    EXPECT_EQ(pEarly->m_fStartTime, 5.0f);
    EXPECT_EQ(ParticleFile().GetEmitterCount(), 2);
    EXPECT_NE(ParticleFile().GetEmitterAt(0), pEarly);
}

TEST_F(PlaceEmitterTest, AreaEmittersBirthEachParticleInsideTheArea)
{
    Load({{"area", "stream"}});
    CPlaceGlimObject& object = Object("area");
    object.m_nEmitterFlags = CPlaceGlimObject::EMITTER_ALONG_SPLINE | CPlaceGlimObject::EMITTER_NO_RESTART;
    object.m_fLifetime = 100.0f;
    object.GetTransform().position = {200.0f, 100.0f, 0.0f};
    SetKeyPoints(object, {{0.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}, {40.0f, 20.0f, 0.0f}, {0.0f, 20.0f, 0.0f}});
    object.RebuildShape();
    // A slot's first update only takes its age; the second emits.
    Step("area", 0.5);
    Step("area", 1.0);
    CPlaceEmitterRuntime& runtime = Runtime("area");
    ASSERT_EQ(runtime.GetSlots().size(), 1u);
    EXPECT_EQ(runtime.GetParticleCount(), 20);
    float fMinX = 1e9f, fMaxX = -1e9f;
    for (const GlimParticles::CGlimParticle* p = Newest(runtime.GetSlots()[0]); p; p = p->m_pNext) {
        EXPECT_GE(p->m_aPosition[0], 200.0f);
        EXPECT_LE(p->m_aPosition[0], 240.0f);
        EXPECT_GE(p->m_aPosition[1], 100.0f);
        EXPECT_LE(p->m_aPosition[1], 120.0f);
        fMinX = std::min(fMinX, p->m_aPosition[0]);
        fMaxX = std::max(fMaxX, p->m_aPosition[0]);
    }
    EXPECT_GT(fMaxX - fMinX, 10.0f) << "particles spread over the area";

    // In rate mode the area places each new slot instead, and the particles of a slot share its point.
    object.m_nShapeFlags |= CPlaceGlimObject::SHAPE_RATE_MODE;
    object.m_fSpawnRate = 4.0f;
    runtime.Reset();
    Step("area", 0.5);
    Step("area", 0.5);
    object.m_fSpawnRate = 0.0f;
    Step("area", 0.5);
    ASSERT_EQ(runtime.GetSlots().size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        const SPlaceEmitterSlot& slot = runtime.GetSlots()[i];
        EXPECT_GE(slot.position.x, 0.0f);
        EXPECT_LE(slot.position.x, 40.0f);
        EXPECT_GE(slot.position.y, 0.0f);
        EXPECT_LE(slot.position.y, 20.0f);
        const GlimParticles::CGlimParticle* pNewest = Newest(slot);
        ASSERT_NE(pNewest, nullptr);
        EXPECT_FLOAT_EQ(pNewest->m_aPosition[0], 200.0f + slot.position.x);
        for (const GlimParticles::CGlimParticle* p = pNewest; p; p = p->m_pNext)
            EXPECT_EQ(p->m_aPosition[0], pNewest->m_aPosition[0]);
    }
    EXPECT_NE(runtime.GetSlots()[1].position.x, runtime.GetSlots()[2].position.x);
}

// An area emitter whose outline holds a point that is not a number crashed the tessellator while the place loaded; the
// load now fails with the place's error naming the file.
TEST_F(PlaceEmitterTest, AnAreaOutlineWithAPointThatIsNotANumberFailsTheLoadNamingThePlace)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    for (const std::vector<CVector3>& points :
         {std::vector<CVector3>{{0, 0, 0}, {40, 0, 0}, {fNaN, 20, 0}},
          std::vector<CVector3>{{0, 0, 0}, {40, 0, 0}, {40, fNaN, 0}, {0, 20, 0}}}) {
        SCOPED_TRACE(points.size());
        std::string message;
        try {
            Load({{"area", "stream"}}, [&](CPlaceGlimObject& object) {
                object.m_nEmitterFlags = CPlaceGlimObject::EMITTER_ALONG_SPLINE;
                object.m_nShapeFlags |= CPlaceGlimObject::SHAPE_AREA_MASK;
                SetKeyPoints(object, points);
                object.GetMask()->SetClosed(true);
            });
        } catch (const Engine::CException& e) {
            message = e.GetReport().CStr();
        }
        EXPECT_NE(message.find("is not a finite number"), std::string::npos) << message;
        EXPECT_NE(message.find("'place/p.place'"), std::string::npos) << message;
        m_pSet = nullptr;
    }
}

// Bends every segment of the mask into a wide loop: each key's handles stand fCurl units off along its tangent and
// out from the centre (50, 50), kept as they are, so that flattening cuts each segment into dozens of points.
void CurlSegments(Engine::Geometry::CSpline& spline, float fCurl)
{
    for (Engine::Geometry::CSpline::CKeyPoint& key : spline.GetKeys()) {
        const float fLength = std::hypot(key.position.x - 50.0f, key.position.y - 50.0f);
        const CVector3 out{(key.position.x - 50.0f) / fLength, (key.position.y - 50.0f) / fLength, 0.0f};
        const CVector3 along{-out.y, out.x, 0.0f};
        key.outHandle = {key.position.x + fCurl * (along.x + out.x), key.position.y + fCurl * (along.y + out.y), 0.0f};
        key.inHandle = {key.position.x + fCurl * (out.x - along.x), key.position.y + fCurl * (out.y - along.y), 0.0f};
        key.inKind = key.outKind = Engine::Geometry::CSpline::HANDLE_FREE;
    }
}

// The tessellator's sweep makes a vertex of every crossing of an outline's edges and walks its edges at each: an
// outline crossing itself a million times loaded for minutes, its memory growing by gigabytes, and ignored the signal
// to stop. Such an outline now fails the load at once, the message naming the place, at any size: past the
// tessellator's 16-bit range (65,536 points, reached by a few curled keys as well) the check was skipped and the load
// spun for minutes. Outlines that cross themselves a few times are still filled.
TEST_F(PlaceEmitterTest, AnAreaOutlineCrossingItselfTooOftenFailsTheLoadNamingThePlace)
{
    using TestSupport::CirclePoints;
    using TestSupport::CrossingStar;
    struct SCase {
        const char* name;
        std::vector<CVector3> points;
        // What the message says, or "" when the place loads and the area has triangles.
        std::string error;
        // How far each key's handles curl its segments out; 0 keeps them straight.
        float fCurl = 0.0f;
    } const cases[] = {
        {"a star of 1,000 points", CrossingStar(1000), "Outline of 1000 points crosses itself more than 64536 times"},
        {"a star of 65,536 points", CrossingStar(65536), "Outline of 65536 points crosses itself more than 0 times"},
        {"1,500 keys curled into more than 65,536 points", CirclePoints(1500, 50.0f, 40.0f),
         "points exceeds the tessellator's 65536 vertices", 40.0f},
        {"a star of 160 points", CrossingStar(160), ""},
        {"a bow tie", {{0, 0, 0}, {40, 20, 0}, {40, 0, 0}, {0, 20, 0}}, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        const auto start = std::chrono::steady_clock::now();
        try {
            Load({{"area", "stream"}}, [&](CPlaceGlimObject& object) {
                object.m_nEmitterFlags = CPlaceGlimObject::EMITTER_ALONG_SPLINE;
                object.m_nShapeFlags |= CPlaceGlimObject::SHAPE_AREA_MASK;
                SetKeyPoints(object, c.points);
                object.GetMask()->SetClosed(true);
                if (c.fCurl == 0.0f)
                    return;
                CurlSegments(*object.GetMask(), c.fCurl);
                Engine::Geometry::CPolyline flattened;
                flattened.BuildFromSpline(*object.GetMask(), 0.1f);
                EXPECT_GT(flattened.GetPointCount(), 65536);
            });
        } catch (const Engine::CException& e) {
            message = e.GetReport().CStr();
        }
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (c.error.empty()) {
            EXPECT_EQ(message, "");
            if (message.empty())
                EXPECT_GT(Object("area").GetTriangles().GetTriangleCount(), 0);
        } else {
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            EXPECT_NE(message.find("'place/p.place'"), std::string::npos) << message;
            EXPECT_LT(dSeconds, 1.0);
        }
        m_pSet = nullptr;
    }
}

// The particles' draw calls: gDrawPrimitive calls on the particle manager's vertex buffer.
class PlaceEmitterDrawTest : public PlaceEmitterTest {
protected:
    std::vector<TestSupport::SGraphicsCall> Draws() { return m_app.Graphics().CallsNamed("gDrawPrimitive"); }
    // The x of the first vertex of every particle quad drawn.
    std::vector<float> DrawnX()
    {
        std::vector<float> xs;
        for (const TestSupport::SGraphicsCall& call : m_app.Graphics().CallsNamed("gDrawPrimitive")) {
            const std::vector<Engine::Graphics::CQuadVertex> vertices = TestSupport::VerticesOf(call);
            for (size_t i = 0; i < vertices.size(); i += 4)
                xs.push_back(vertices[i].x);
        }
        return xs;
    }
};

TEST_F(PlaceEmitterDrawTest, EmittersDrawAtTheOffsetsUnlessHiddenTransparentOrEmpty)
{
    CPlaceFile& file = Load({{"e", "burst"}});
    CPlaceGlimObject& object = Object("e");
    object.GetTransform().position = {100.0f, 100.0f, 0.0f};
    CPlaceLayer& layer = *file.GetLayer(0);

    // Nothing alive yet: nothing drawn.
    m_app.Graphics().ClearCalls();
    file.RenderLayer(layer, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(DrawnX().empty());

    Step("e", 0.1);
    m_app.Graphics().ClearCalls();
    file.RenderLayer(layer, 0.0f, 0.0f, 1.0f);
    const std::vector<float> atRest = DrawnX();
    ASSERT_EQ(atRest.size(), 1u);
    m_app.Graphics().ClearCalls();
    file.RenderLayer(layer, 30.0f, 0.0f, 1.0f);
    const std::vector<float> moved = DrawnX();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_FLOAT_EQ(moved[0] - atRest[0], 30.0f);
    // The alpha multiplies the object's opacity into the particles' colour.
    const uint32_t nOpaque = TestSupport::VerticesOf(Draws().at(0))[0].color >> 24;
    object.SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.5f));
    m_app.Graphics().ClearCalls();
    file.RenderLayer(layer, 0.0f, 0.0f, 0.5f);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_NEAR(static_cast<double>(TestSupport::VerticesOf(Draws()[0])[0].color >> 24), nOpaque * 0.25, 1.0);
    object.SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));

    struct SCase {
        const char* what;
        std::function<void()> set;
        std::function<void()> undo;
        float alpha;
    } const kCases[] = {
        {"alpha 0", [] {}, [] {}, 0.0f},
        {"hidden", [&] { object.SetFlag(CPlaceObject::FLAG_HIDDEN, true); },
         [&] { object.SetFlag(CPlaceObject::FLAG_HIDDEN, false); }, 1.0f},
        {"transparent", [&] { object.SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f)); },
         [&] { object.SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f)); }, 1.0f},
        {"culled", [&] { object.m_nEmitterFlags |= CPlaceGlimObject::EMITTER_CULL_BY_RADIUS; },
         [&] { object.m_nEmitterFlags &= static_cast<uint8_t>(~CPlaceGlimObject::EMITTER_CULL_BY_RADIUS); }, 1.0f},
    };
    for (const SCase& c : kCases) {
        c.set();
        m_app.Graphics().ClearCalls();
        const float fOffset = std::string(c.what) == "culled" ? -10000.0f : 0.0f;
        file.RenderLayer(layer, fOffset, 0.0f, c.alpha);
        EXPECT_TRUE(DrawnX().empty()) << c.what;
        c.undo();
    }
}

TEST_F(PlaceEmitterDrawTest, TheContextIsDrawnFirstAndSlotsDrawTogetherUnlessInObjectSpace)
{
    CPlaceFile& file = Load({{"keys", "burst"}});
    CPlaceGlimObject& object = Object("keys");
    object.m_nEmitterFlags |= CPlaceGlimObject::EMITTER_FROM_KEY_POINTS;
    object.GetTransform().position = {100.0f, 100.0f, 0.0f};
    SetKeyPoints(object, {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}});
    Step("keys", 0.1);

    // A sprite queued before the emitter leaves the queue before the particles are drawn.
    Engine::Graphics::SprFile::CAnimSprite sprite(nullptr);
    TestSupport::AddWholeFrame(sprite, 8, 8);
    Engine::Graphics::CSpriteInstance instance(nullptr, &sprite, &m_app.Graphics());
    m_app.Graphics().ClearCalls();
    {
        Engine::Graphics::CDrawContext context(&m_app.Graphics());
        Engine::Graphics::DrawSpriteEx(context, instance, {5.0f, 5.0f}, 0.0f, 1.0f, 1.0f, {0.0f, 0.0f}, 0.0f, 0.0f,
                                       8.0f, 8.0f, 0xFFFFFFFFu, 0x40);
        ASSERT_EQ(m_app.Graphics().GetQuadBatch().m_nItemCount, 1);
        file.RenderObject(*file.FindObject("keys"), context, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(m_app.Graphics().GetQuadBatch().m_nItemCount, 0);
    }
    std::vector<TestSupport::SGraphicsCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The three slots in one draw, each particle where it was born.
    std::vector<float> together;
    for (const Engine::Graphics::CQuadVertex& vertex : TestSupport::VerticesOf(draws[0]))
        together.push_back(vertex.x);
    ASSERT_EQ(together.size(), 12u);

    // In object space the slots emit about the origin and keep their own places when drawn: one draw each, moved
    // by the object and the key point, landing where the particles of world space did.
    object.m_nEmitterFlags |= CPlaceGlimObject::EMITTER_OBJECT_SPACE;
    Runtime("keys").Reset();
    Step("keys", 0.1);
    for (const SPlaceEmitterSlot& slot : Runtime("keys").GetSlots()) {
        ASSERT_NE(Newest(slot), nullptr);
        EXPECT_EQ(Newest(slot)->m_aPosition[0], 0.0f);
    }
    m_app.Graphics().ClearCalls();
    file.RenderLayer(*file.GetLayer(0), 0.0f, 0.0f, 1.0f);
    draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    std::vector<float> apart;
    for (const TestSupport::SGraphicsCall& draw : draws) {
        for (const Engine::Graphics::CQuadVertex& vertex : TestSupport::VerticesOf(draw))
            apart.push_back(vertex.x);
    }
    std::sort(together.begin(), together.end());
    std::sort(apart.begin(), apart.end());
    ASSERT_EQ(apart.size(), together.size());
    for (size_t i = 0; i < apart.size(); ++i)
        EXPECT_NEAR(apart[i], together[i], 0.001f) << i;
}

}  // namespace

namespace {

// The sprite files that the particle files' shapes opened are marked for loading first.
TEST_F(PlaceEmitterTest, MarkingTheParticleFilesMarksTheirShapesSpriteFiles)
{
    SprRuntimeTest::CSpriteSpec glow{"glow", {{16, 16}}, SprRuntimeTest::Numbered};
    glow.autoCrop = false;
    const std::vector<uint8_t> spr = SprRuntimeTest::BuildSpr({glow}, 64, 6, false);
    m_dir.Write("spr/shapes.spr", Text(spr));
    Content::SGlimFile glim;
    glim.emitters = {Emitter("burst", true)};
    Content::SGlimShape shape;
    shape.name = "glow";
    shape.external = true;
    shape.sourceName = "spr/shapes.spr";
    shape.frames.clear();
    glim.shapes = {shape};
    glim.emitters[0].layers[0].shapeId = shape.id;
    m_dir.Write("fx/e.glim", Text(Content::CGlimBuilder::Build(glim)));

    CPlaceFile& file = Load({{"e", "burst"}});
    const auto* pContext = Engine::DynamicCast<Engine::CGlimShapeContext>(ParticleFile().GetShapeContext().Get());
    ASSERT_NE(pContext, nullptr);
    ASSERT_EQ(pContext->GetList().GetFileCount(), 1);
    const CRefPtr<Engine::Graphics::CSprFile> pSpr = pContext->GetList().GetAt(0);
    EXPECT_FALSE(pSpr->m_bApplicationWide);
    MarkAllListsDirty(file.GetGlimFiles());
    EXPECT_TRUE(pSpr->m_bApplicationWide);
}

// The application's particle manager goes before the renderer's place files: the place's effects keep the particle
// pool until they go with the place.
TEST_F(PlaceEmitterTest, EffectsOfAPlaceOutliveTheParticleManager)
{
    Load({{"rain", "stream"}});
    Object("rain").m_nEmitterFlags &= static_cast<uint8_t>(~CPlaceGlimObject::EMITTER_ACTIVITY_MODE);
    Object("rain").m_fLifetime = 100.0f;
    Step("rain", 0.5);
    Step("rain", 0.5);
    ASSERT_GT(Runtime("rain").GetParticleCount(), 0);
    const CRefPtr<Engine::CGlimParticleFile> pParticles(&ParticleFile());
    m_app.DestroyParticles();
    EXPECT_EQ(pParticles->GetFile(), nullptr);
    EXPECT_GT(GlimParticles::GlimParticlePool::GetBlockCount(), 0);
    m_pFile = nullptr;
    m_pSet = nullptr;
    EXPECT_EQ(GlimParticles::GlimParticlePool::GetBlockCount(), 0);
}

}  // namespace
