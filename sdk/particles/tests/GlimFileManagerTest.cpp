/*
 * Exercises the engine side of the particle library: a manager that shares files by path, systems
 * that load files and drive their emitters, the preparation of textures, and shutdown. The fixture
 * writes built particle files into a temporary folder, registers it with the engine's file manager
 * and gives the library a recording graphics, so loads run through real paths while textures stay
 * fake. Systems hold uses of files in the manager, files list emitter instances, and each instance
 * wraps a live library emitter. The file manager, the library count and the particle pool are
 * program-wide state, so tests reset them or compare against earlier values.
 */
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimMemoryCounter.h"
#include "sdk/particles/host/GlimParticleSystem.h"

#include "GlimEffect.h"
#include "engine/core/FileManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GlimTest;
using Engine::CGlimEmitterInstance;
using Engine::CGlimFileManager;
using Engine::CGlimParticleFile;
using Engine::CGlimParticleSystem;
using Engine::CRefPtr;
using TestSupport::ErrorOf;

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A data folder of built particle files and a manager whose library draws through a recording graphics.
class GlimFileManagerTest : public ::testing::Test {
protected:
    // The folder must be registered and the library's graphics set before a test loads anything,
    // because a load finds the file through the first and may make textures through the second.
    void SetUp() override
    {
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is a singleton shared with other tests, so it is reset both here and in
        // TearDown to keep this folder from leaking between them.
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(dir.Path().c_str());
        SGlimFile data = SEffect::FileOf(OneLayer());
        // One shape with one frame, used by the layer, gives the file a texture to make. Without
        // it there would be no device work for the preparation and texture failure tests to see.
        data.shapes.resize(1);
        data.shapes[0].id = 1;
        data.shapes[0].frames.resize(1);
        data.emitters[0].layers[0].shapeId = 1;
        const std::string bytes = Text(CGlimBuilder::Build(data));
        // Identical bytes go to four paths, so files can be told apart by path alone; two of them
        // even share a name in different folders.
        for (const char* pPath : {"fx/a.glim", "x/a.glim", "y/a.glim", "fx/b.glim"})
            dir.Write(pPath, bytes);
        dir.Write("fx/bad.glim", "not a particle file");
        manager.GetLibrary()->InitGraphics(&graphics, &provider);
    }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    // Member order matters: the manager is last and so is destroyed first, while the graphics and
    // shape provider its library points to still exist.
    TestSupport::CTempDir dir;
    CRecordingGlimGraphics graphics;
    CFakeGlimShapeProvider provider;
    CGlimFileManager manager;
};

TEST_F(GlimFileManagerTest, SystemsShareAFileByPathUntilTheLastReleasesIt)
{
    auto first = std::make_unique<CGlimParticleSystem>(&manager);
    auto second = std::make_unique<CGlimParticleSystem>(&manager);
    CRefPtr<CGlimParticleFile> pFile = first->LoadFileRef("fx/a.glim");
    // Letter case and the slash direction do not make a different path: both spellings must lead
    // to the same object and raise the same use count.
    EXPECT_EQ(second->LoadFileRef("FX\\a.glim"), pFile);
    EXPECT_STREQ(pFile->GetName().CStr(), "a.glim");
    EXPECT_EQ(manager.GetUseCount("fx/a.glim"), 2);
    // A system that loads a path twice lists the file once and gives both uses back.
    EXPECT_EQ(first->LoadFile("fx/a.glim", false), pFile);
    // The count of uses follows loads, not files: one from the first LoadFileRef, one from the
    // second system and one from this repeated load make 3, though the first system lists a single
    // file.
    EXPECT_EQ(first->GetFileCount(), 1);
    EXPECT_EQ(manager.GetUseCount("fx/a.glim"), 3);
    Engine::CWeakPtr<CGlimParticleFile> pWeak(pFile.Get());
    // The test's own reference is dropped so that the weak pointer shows whether the manager and
    // systems alone keep the file alive.
    pFile = nullptr;
    // Destroying the first system returns both of its uses, taking the count from 3 to 1.
    // Returning one per listed file would leave 2, and the file would then outlive its last user.
    first.reset();
    EXPECT_EQ(manager.GetUseCount("fx/a.glim"), 1);
    EXPECT_TRUE(pWeak.Get() != nullptr);
    second.reset();
    EXPECT_EQ(manager.GetFileCount(), 0);
    EXPECT_EQ(pWeak.Get(), nullptr);
    // The next load reads the file again.
    CGlimParticleSystem third(&manager);
    EXPECT_NE(third.LoadFileRef("fx/a.glim"), nullptr);
    EXPECT_EQ(manager.GetUseCount("fx/a.glim"), 1);
}

TEST_F(GlimFileManagerTest, SameNamedFilesInTwoFoldersKeepSeparateCounts)
{
    CGlimParticleSystem system(&manager);
    CRefPtr<CGlimParticleFile> pX = system.LoadFileRef("x/a.glim");
    // Opened straight from the manager, so no system will return this use; the test has to call
    // ReleaseFile itself.
    CRefPtr<CGlimParticleFile> pY = manager.OpenFile("y/a.glim", true);
    EXPECT_NE(pX, pY);
    // Both files are named "a.glim", so the release must find its entry by full path; matching by
    // name could lower the count of "x/a.glim" instead.
    manager.ReleaseFile(pY);
    EXPECT_EQ(manager.GetUseCount("x/a.glim"), 1);
    EXPECT_EQ(manager.GetUseCount("y/a.glim"), 0);
}

TEST_F(GlimFileManagerTest, MissingAndCorruptFilesThrowAndLeaveNothingBehind)
{
    CGlimParticleSystem system(&manager);
    // A null message means the text is not compared and just the exception type is checked:
    // damaged content must be reported as the library's CGlimException, while a missing file gives
    // the file manager's own text.
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"fx/none.glim", "CFileManager::CFile::Open(...) : FAILED : Can't open file 'fx/none.glim'"},
        {"fx/bad.glim", nullptr},
    };
    for (const auto& c : cases) {
        try {
            system.LoadFile(c.path, false);
            ADD_FAILURE() << c.path;
        } catch (const Engine::CException& e) {
            if (c.message)
                EXPECT_STREQ(e.GetMessage().CStr(), c.message);
            else
                EXPECT_NE(dynamic_cast<const GlimParticles::CGlimException*>(&e), nullptr) << e.GetMessage().CStr();
        }
    }
    // A failed load must not leave an entry in the manager or the system, or a later load of the
    // path could be handed a half-made file.
    EXPECT_EQ(manager.GetFileCount(), 0);
    EXPECT_EQ(system.GetFileCount(), 0);
}

// A shape picture that cannot be made into a texture (its bytes damaged) stopped the game with "Can't create shape
// texture" and no file; the report names the particle file, whether it is prepared as it loads or in a step.
TEST_F(GlimFileManagerTest, AShapeTextureThatCannotBeMadeNamesTheParticleFile)
{
    // The recording graphics returns this value from CreateEncodedBitmap; a negative result stands
    // for failure.
    graphics.results["CreateEncodedBitmap"] = -3;
    CGlimParticleSystem system(&manager);
    // Returns the report, which carries the file name, or an empty string if nothing was thrown,
    // so a missing exception shows up as a failed comparison.
    const auto ReportOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Engine::CException& e) {
            return std::string(e.GetReport().CStr());
        }
        return std::string();
    };
    EXPECT_EQ(ReportOf([&] { system.LoadFile("fx/b.glim", false); }),
              "Can't create shape texture (file 'fx/b.glim')");
    // LoadFileRef puts off device work, so this load succeeds despite the failing graphics, and
    // the error comes later from the step that prepares the file.
    CRefPtr<CGlimParticleFile> pLater = system.LoadFileRef("fx/a.glim");
    Engine::CGlimPrepareStep all(&manager, 0);
    EXPECT_EQ(ReportOf([&] { all.Run(); }), "Can't create shape texture (file 'fx/a.glim')");
}

TEST_F(GlimFileManagerTest, PreparationAtLoadInStepsAndAfterInvalidation)
{
    CGlimParticleSystem system(&manager);
    // LoadFile with false prepares the file during the load, while LoadFileRef leaves it unready
    // for a later step; the rest of the test depends on having one of each.
    CRefPtr<CGlimParticleFile> pNow = system.LoadFile("fx/b.glim", false);
    CRefPtr<CGlimParticleFile> pLater = system.LoadFileRef("fx/a.glim");
    EXPECT_TRUE(pNow->IsReady());
    EXPECT_FALSE(pLater->IsReady());
    pLater->m_nGroupMark = 1;
    // The second argument picks the files: 0 takes any unready file, 1 those with m_nGroupMark set
    // and 2 those without. Just "fx/a.glim" is unready and it is marked, so the counts are 1, 1
    // and 0.
    Engine::CGlimPrepareStep all(&manager, 0);
    Engine::CGlimPrepareStep marked(&manager, 1);
    Engine::CGlimPrepareStep unmarked(&manager, 2);
    EXPECT_EQ(all.CountSteps(), 1);
    EXPECT_EQ(marked.CountSteps(), 1);
    EXPECT_EQ(unmarked.CountSteps(), 0);
    // Invalidation makes prepared files unready again, so "fx/b.glim" joins the waiting ones and
    // the count for mode 0 rises from 1 to 2.
    manager.InvalidateDeviceObjects();
    EXPECT_FALSE(pNow->IsReady());
    EXPECT_EQ(all.CountSteps(), 2);
    // "fx/a.glim" and "fx/b.glim" are the same length; a comes first, marked, so mode 2 stops at once.
    unmarked.Run();
    EXPECT_FALSE(pNow->IsReady());
    // Prepares the marked file and leaves the unmarked one waiting, which gives CollectWork below
    // exactly one unit.
    marked.Run();
    EXPECT_TRUE(pLater->IsReady());
    EXPECT_FALSE(pNow->IsReady());
    // The runner's work is the step of its mode, one unit per file.
    CRefPtr<Engine::CLoadingWork> pWork = manager.CollectWork(0);
    ASSERT_NE(pWork, nullptr);
    EXPECT_TRUE(Engine::IsOfClass(pWork.Get(), manager.GetWorkType()));
    ASSERT_EQ(pWork->GetUnitCount(), 1);
    pWork->RunUnit(0);
    EXPECT_TRUE(pNow->IsReady());
    // With nothing left to prepare the answer is null, not a work object with zero units, so
    // callers must test for it.
    EXPECT_EQ(manager.CollectWork(0), nullptr);
}

TEST_F(GlimFileManagerTest, PerFrameLingerSimulationAndEmission)
{
    CGlimParticleSystem system(&manager);
    CRefPtr<CGlimParticleFile> pFile = system.LoadFile("fx/a.glim", false);
    pFile->m_fLingerTime = 0.5f;
    CRefPtr<CGlimEmitterInstance> pIdle = pFile->CreateEmitter("Emitter", 10.0f);
    EXPECT_THROW(pFile->CreateEmitter("Nothing", 10.0f), Engine::CException);
    // Created at 10 with a linger time of 0.5: at 10.5 the idle emitter has reached the limit but
    // not passed it and stays; at 10.75 it is removed. MarkFinished has to run before
    // RemoveDeadEmitters, as the first makes the decision and the second takes the emitter off the
    // list.
    system.MarkFinished(10.5f);
    system.RemoveDeadEmitters();
    EXPECT_EQ(pFile->GetEmitterCount(), 1);
    system.MarkFinished(10.75f);
    system.RemoveDeadEmitters();
    EXPECT_EQ(pFile->GetEmitterCount(), 0);

    // A started emitter: Move gets time since the start, the position and the emitting flag.
    CRefPtr<CGlimEmitterInstance> pRunning = pFile->CreateEmitter("Emitter", 10.0f);
    CRefPtr<CGlimEmitterInstance> pQuiet = pFile->CreateEmitter("Emitter", 10.0f);
    // The instance's position must travel through EmitAll to the new particle, where it is read
    // back from m_aEmitterPosition.
    pRunning->m_fX = 5.0f;
    // Clearing this flag stops new particles, but the instance stays in the file and still
    // receives the colour set further down.
    pQuiet->m_nEmitting = 0;
    system.EmitAll(12.0f, 0.5f);
    EXPECT_TRUE(pRunning->GetEmitter()->HasParticles());
    EXPECT_FALSE(pQuiet->GetEmitter()->HasParticles());
    auto* pLive = static_cast<GlimParticles::CGlimEmitter*>(pRunning->GetEmitter());
    EXPECT_EQ(pLive->GetLayer(0).m_pNewest->m_aEmitterPosition[0], 5.0f);
    pFile->SetColor(Engine::CColor(0.25f, 0.5f, 0.75f, 1.0f));
    for (const auto& p : {pRunning, pQuiet}) {
        float r, g, b, a;
        p->GetEmitter()->GetColor(r, g, b, a);
        EXPECT_EQ(r, 0.25f);
        EXPECT_EQ(b, 0.75f);
    }
    pFile->RenderAll();
    // RenderAll is what updates m_nAlive: 1 for the emitter with a particle, 0 for the quiet one.
    EXPECT_EQ(pRunning->m_nAlive, 1);
    EXPECT_EQ(pQuiet->m_nAlive, 0);
}

TEST_F(GlimFileManagerTest, ASystemsTransformReachesEveryEmitterOfItsFiles)
{
    CGlimParticleSystem system(&manager);
    CRefPtr<CGlimParticleFile> pFirst = system.LoadFile("fx/a.glim", false);
    CRefPtr<CGlimParticleFile> pSecond = system.LoadFile("fx/b.glim", false);
    const std::array<float, 12> identity = system.GetTransform();
    EXPECT_EQ(identity, (std::array<float, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    CRefPtr<CGlimEmitterInstance> pA = pFirst->CreateEmitter("Emitter", 0.0f);
    CRefPtr<CGlimEmitterInstance> pB = pSecond->CreateEmitter("Emitter", 0.0f);

    // Rows of four with the translation last: X and Y are scaled by 2 and moved by 10 and 20, and
    // Z is unchanged.
    const std::array<float, 12> view{2, 0, 0, 10, 0, 2, 0, 20, 0, 0, 1, 0};
    // The emitters already exist when the transform is set, so the system has to pass it down
    // through both files rather than just store it for later ones.
    system.SetTransform(view);
    EXPECT_EQ(system.GetTransform(), view);
    for (const auto& p : {pA, pB})
        EXPECT_EQ(static_cast<GlimParticles::CGlimEmitter*>(p->GetEmitter())->m_transform, view);
    system.SetTransform(identity);
    EXPECT_TRUE(static_cast<GlimParticles::CGlimEmitter*>(pB->GetEmitter())->m_bIdentityTransform);

    // A 2D view (a, b, tx; c, d, ty) keeps its rows with z passed through.
    Engine::Geometry::CMatrix23 sheared;
    // The six values differ from each other, so a swapped row or column shows in the record: a, b
    // and tx land at 0, 1 and 3, and c, d and ty at 4, 5 and 7.
    sheared.a = 2.0f;
    sheared.b = 3.0f;
    sheared.tx = 10.0f;
    sheared.c = 4.0f;
    sheared.d = 5.0f;
    sheared.ty = 20.0f;
    const std::array<float, 12> record = Engine::ViewTransformRecord(sheared);
    EXPECT_EQ(record, (std::array<float, 12>{2, 3, 0, 10, 4, 5, 0, 20, 0, 0, 1, 0}));
    system.SetTransform(record);
    for (const auto& p : {pA, pB}) {
        const auto* pEmitter = static_cast<GlimParticles::CGlimEmitter*>(p->GetEmitter());
        EXPECT_EQ(pEmitter->m_transform, record);
        EXPECT_FALSE(pEmitter->m_bIdentityTransform);
    }
    EXPECT_EQ(Engine::ViewTransformRecord(Engine::Geometry::CMatrix23::Identity()), identity);
}

TEST(GlimMemoryCounter, ShowsTheSecondFigureAsVideoMemory)
{
    CRecordingGlimGraphics graphics;
    CFakeGlimShapeProvider provider;
    CGlimFileManager manager;
    manager.GetLibrary()->InitGraphics(&graphics, &provider);
    SGlimFile data = SEffect::FileOf(OneLayer());
    data.shapes.resize(1);
    data.shapes[0].id = 1;
    data.shapes[0].frames.resize(1);
    data.emitters[0].layers[0].shapeId = 1;
    // Built by hand instead of through the manager's OpenFile. release() gives up the loaded
    // file's unique_ptr, leaving the particle file to own it.
    CRefPtr<CGlimParticleFile> pFile(new CGlimParticleFile(
        "a.glim", nullptr, LoadGlimFromMemory(*manager.GetLibrary(), CGlimBuilder::Build(data)).release(), "a.glim"));
    pFile->CreateDeviceObjects();
    // Must hold before textures[0] is touched below; the texture comes from CreateDeviceObjects
    // and the single shape frame in the data.
    ASSERT_FALSE(graphics.textures.empty());
    // Two different sizes, so swapped figures would show: the first total has to pick up 4096, the
    // video memory, and the second 512.
    graphics.textures[0]->systemMemory = 512;
    graphics.textures[0]->videoMemory = 4096;
    Engine::CGlimMemoryCounter counter;
    EXPECT_STREQ(counter.AddFile(*pFile).CStr(), "Video Memory : 4096, System Memory : 512");
    EXPECT_EQ(counter.m_nFirstTotal, 4096u);
    EXPECT_EQ(counter.m_nSecondTotal, 512u);
}

TEST(GlimFileManager, TheApplicationsFactoryMakesAnInitializedManagerOnlyOverARenderer)
{
    // Other libraries may exist in the program, so the test compares with this starting count
    // instead of assuming zero.
    const int32_t nBefore = GlimParticles::CGlimLibrary::GetLibraryCount();
    const Engine::CApplicationDrivers::ParticleFactory factory = Engine::CApplicationDrivers::GetParticleFactory();
    ASSERT_NE(factory, nullptr);
    // Without a renderer the factory returns null, and the unchanged count shows that it leaves no
    // library behind.
    EXPECT_EQ(factory(nullptr), nullptr);
    EXPECT_EQ(GlimParticles::CGlimLibrary::GetLibraryCount(), nBefore);

    TestSupport::CGraphics_Null graphics(nullptr);
    const int nBuffers = graphics.Stats().vertexBuffersCreated;
    // Declared after the renderer, so the manager would be destroyed first even if the test
    // stopped early.
    std::unique_ptr<Engine::IParticleFileManager> made(factory(&graphics));
    auto* manager = dynamic_cast<CGlimFileManager*>(made.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GlimParticles::CGlimLibrary::GetLibraryCount(), nBefore + 1);
    // InitGraphics ran: the library made its particle vertex buffer through the adapter over this renderer.
    ASSERT_NE(manager->GetDevice(), nullptr);
    EXPECT_EQ(manager->GetDevice()->GetGraphics(), &graphics);
    EXPECT_EQ(graphics.Stats().vertexBuffersCreated, nBuffers + 1);
    manager->Shutdown();
    EXPECT_FALSE(manager->IsLibraryInitialized());
    EXPECT_EQ(GlimParticles::CGlimLibrary::GetLibraryCount(), nBefore);
    // A second Shutdown must be harmless, as must destroying the manager after it.
    manager->Shutdown();
    made.reset();
    graphics.ReleaseSpriteFiles();
}

// A recording graphics whose textures and particle buffer note when they are given back, with the number of live
// libraries at that moment.
class CJournalGraphics : public CRecordingGlimGraphics {
public:
    class CTexture : public CRecordingGlimTexture {
    public:
        explicit CTexture(std::vector<std::string>& journal) : m_journal(journal) {}
        // Release writes to the journal and frees nothing: the object belongs to the graphics' own
        // vectors, so it must not delete itself. The library count in the text shows whether the
        // library still existed at that moment.
        void Release() override { m_journal.push_back("texture " + Libraries()); }

    private:
        std::vector<std::string>& m_journal;
    };
    class CBuffer : public CRecordingGlimVertexBuffer {
    public:
        CBuffer(CJournalGraphics* pGraphics, int32_t nVertices, int32_t nStride, uint32_t nFormat)
            : CRecordingGlimVertexBuffer(pGraphics, nVertices, nStride, nFormat), m_journal(pGraphics->journal)
        {
        }
        void Release() override { m_journal.push_back("buffer " + Libraries()); }

    private:
        std::vector<std::string>& m_journal;
    };

    static std::string Libraries() { return std::to_string(GlimParticles::CGlimLibrary::GetLibraryCount()); }

    int32_t CreateVertexBuffer(GlimParticles::GlimGraphics::IGlimVertexBuffer** ppBuffer, int32_t nVertexCount,
                               int32_t nStride, uint32_t nFormat, int32_t /*nReserved*/) override
    {
        m_buffers.push_back(std::make_unique<CBuffer>(this, nVertexCount, nStride, nFormat));
        *ppBuffer = m_buffers.back().get();
        return 0;
    }
    int32_t CreateTexture(GlimParticles::GlimGraphics::IGlimTexture** ppTexture,
                          GlimParticles::GlimGraphics::IGlimBitmap* pBitmap, int32_t /*nReserved*/) override
    {
        // The library is given a size here because no picture is decoded; width and height are
        // written back into the bitmap, as a real device does after decoding.
        pBitmap->m_nWidth = pBitmap->m_nHeight = 64;
        m_textures.push_back(std::make_unique<CTexture>(journal));
        *ppTexture = m_textures.back().get();
        return 0;
    }

    // Textures and buffers keep a reference to this list. It is declared before the vectors that
    // own them, so it outlives them.
    std::vector<std::string> journal;

private:
    std::vector<std::unique_ptr<CBuffer>> m_buffers;
    std::vector<std::unique_ptr<CTexture>> m_textures;
};

TEST_F(GlimFileManagerTest, ShutdownInvalidatesThenReleasesTheGraphicsThenDeletesTheLibrary)
{
    // The fixture's library is the program's only one: its deletion is the pool's end.
    ASSERT_EQ(CJournalGraphics::Libraries(), "1");
    CJournalGraphics journalGraphics;
    // Replaces the graphics set by the fixture, so the textures and the vertex buffer made from
    // here on are recorded in the journal.
    manager.GetLibrary()->InitGraphics(&journalGraphics, &provider);
    CGlimParticleSystem system(&manager);
    CRefPtr<CGlimParticleFile> pFile = system.LoadFile("fx/a.glim", false);
    ASSERT_TRUE(pFile->IsReady());
    // Live particles in an effect only the file lists and in one an owner still holds.
    pFile->CreateEmitter("Emitter", 0.0f);
    // The extra reference keeps this effect alive through the shutdown, while the one created just
    // before is held by the file's list alone.
    CRefPtr<CGlimEmitterInstance> pHeld = pFile->CreateEmitter("Emitter", 0.0f);
    system.EmitAll(2.0f, 0.5f);
    ASSERT_TRUE(pFile->GetEmitterAt(0)->GetEmitter()->HasParticles());
    // Read before the shutdown, since it is the number of pool records expected to remain in use
    // afterwards.
    const int32_t nHeld = pHeld->GetEmitter()->GetParticleCount();
    ASSERT_GT(nHeld, 0);

    manager.Shutdown();
    // Texture first, then the particle buffer, both while one library still exists. Deleting the
    // library earlier would turn the 1 into a 0 here.
    EXPECT_EQ(journalGraphics.journal, (std::vector<std::string>{"texture 1", "buffer 1"}));
    EXPECT_EQ(CJournalGraphics::Libraries(), "0");
    EXPECT_FALSE(pFile->IsReady());
    // What the library made for the file went before it; the held effect's particles keep the pool until they go.
    EXPECT_EQ(pFile->GetFile(), nullptr);
    EXPECT_EQ(pFile->GetEmitterCount(), 0);
    // Records in all blocks minus the free ones are those in use. They must equal the held
    // effect's particles, which shows that the listed effect gave its own back.
    EXPECT_EQ(GlimParticles::GlimParticlePool::GetBlockCount() * GlimParticles::GlimParticlePool::kBlockRecords -
                  GlimParticles::GlimParticlePool::GetFreeCount(),
              nHeld);
    // Dropping the last reference returns the final particles, and with no library left the pool
    // must then free its blocks.
    pHeld = nullptr;
    EXPECT_EQ(GlimParticles::GlimParticlePool::GetBlockCount(), 0);
}

// A place file the renderer lets go of only after the application's shutdown keeps its particle system, files and
// effects past the manager.
TEST_F(GlimFileManagerTest, ASystemWithItsFilesAndEffectsMayOutliveItsManager)
{
    // A manager of its own, because the test has to destroy it while the fixture's lives on.
    auto pManager = std::make_unique<CGlimFileManager>();
    pManager->GetLibrary()->InitGraphics(&graphics, &provider);
    auto pSystem = std::make_unique<CGlimParticleSystem>(pManager.get());
    CRefPtr<CGlimParticleFile> pFile = pSystem->LoadFile("fx/a.glim", false);
    CRefPtr<CGlimEmitterInstance> pHeld = pFile->CreateEmitter("Emitter", 0.0f);
    pSystem->EmitAll(2.0f, 0.5f);
    ASSERT_TRUE(pHeld->GetEmitter()->HasParticles());
    pManager->Shutdown();
    // From here the system, file and effect have no manager behind them and must not reach for it.
    pManager.reset();
    EXPECT_EQ(pFile->GetFile(), nullptr);
    // The load must fail with a message naming the path. A stale manager pointer in the system
    // would be used here instead.
    EXPECT_EQ(ErrorOf([&] { pSystem->LoadFileRef("fx/b.glim"); }),
              "CGlimParticleSystem::LoadFile(...) : FAILED : no particle file manager for 'fx/b.glim'");
    // The library file behind pFile is gone, so creating an emitter ends as an unknown name does,
    // with an exception and no null access.
    EXPECT_EQ(ErrorOf([&] { pFile->CreateEmitter("Emitter", 0.0f); }), "Unable to find Glim emitter 'Emitter'");
    pSystem.reset();
    // The system has given back its reference and the held effect does not count as one, so just
    // the test's own remains.
    EXPECT_EQ(pFile->GetRefCount(), 1);
    // The effect goes before its file here, after both the system and the manager, and its
    // particles must still find their way back to the pool.
    pHeld = nullptr;
    pFile = nullptr;
}

TEST(GlimException, IsAnEngineExceptionCarryingItsMessage)
{
    try {
        // Thrown as the library's type and caught as the engine's base class, so handlers written
        // for engine exceptions also receive particle errors with their text unchanged.
        throw GlimParticles::CGlimException("CGlimFile::Load(...) : FAILED : bad emitter");
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CGlimFile::Load(...) : FAILED : bad emitter");
        return;
    }
    FAIL() << "not caught as an engine exception";
}

}  // namespace
