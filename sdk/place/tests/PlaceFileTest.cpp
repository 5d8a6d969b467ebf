/*
 * Tests loading, sharing, lookup and updating of place files on a fixture that serialises small
 * places in memory, writes them to a temporary folder and reads them back through place file sets.
 * A set asks the manager behind its graphics object for a file; the manager caches by path and
 * counts uses per set. Post-load work binds sprites and particle emitters and lists meshes, which
 * are started at once or later by a load task. Some tests change global state (file manager,
 * generated scene list, static counters), which has to be reset around its use.
 */
#include "engine/app/ApplicationDrivers.h"
#include "engine/reflection/Registrar.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/ArenaAllocator.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "tools/content/GlimBuilder.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CRefPtr;
using Engine::CString;
using TestSupport::CByteWriter;
using PlaceTests::ReadBytes;
using TestSupport::ErrorOf;

Engine::Scene::CSubScene* AddSubScene(CPlaceFile& file, const char* sName)
{
    Engine::Scene::CObjectArena& arena = file.GetSceneHolder().GetArena();
    Engine::Scene::CArenaAllocator allocator(&arena);
    // Placement new into memory from the file's own scene arena, so no delete matches it; the
    // pointer is good for as long as that arena is.
    auto* pSubScene = new (allocator.Allocate(sizeof(Engine::Scene::CSubScene)))
        Engine::Scene::CSubScene(Engine::Scene::CCreationParams{&arena, nullptr});
    pSubScene->SetSceneName(sName);
    file.GetScene()->AddSubScene(pSubScene);
    return pSubScene;
}

CPlaceLayer* AddLayer(CPlaceFile& file, const char* sName)
{
    CPlaceLayer* pLayer = file.CreateLayer(file.GetDocument());
    pLayer->SetName(sName);
    // Index -1 appends: with "Back" added before "Front", the two get the indices 0 and 1 that the
    // lookups below rely on.
    file.AddLayer(file.GetDocument(), pLayer, -1);
    return pLayer;
}

// The type number decides the concrete class, and callers cast to match: 1 gives a
// CPlaceSpriteObject, 6 a CPlaceGlimObject and 8 a CPlaceMeshObject. The object goes to the end of
// the layer, so the order of calls fixes its index.
CPlaceObject* AddTo(CPlaceFile& file, CPlaceLayer* pLayer, uint32_t nType, const char* sName)
{
    CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(file.GetDocument(), nType);
    pObject->SetName(sName);
    pLayer->AddObject(pObject);
    return pObject;
}

// Built from the iterator range and not from a C string, so zero bytes inside the binary data are
// kept.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A place of two layers ("Back" with "door" and "logo", "Front" with another "door"), a sub-scene "intro", and a
// sprite file with a four-frame sprite, in a loose data folder, with the graphics of a fake application.
class PlaceFileTest : public ::testing::Test {
protected:
    PlaceFileTest()
    {
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is one instance for the whole process, so it is reset before the
        // temporary folder is added. That folder is what makes a relative path such as
        // "place/a.place" resolve to the files written below.
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        SprSDK::CSprFile spr;
        SprSDK::CAnimSpriteData* pSprite = spr.CreateSprite();
        pSprite->m_Name = "walk";
        // Four frames, so the valid indices are 0 to 3; the frame checks in the post-load test
        // repeat this count by hand.
        for (int i = 0; i < 4; ++i)
            pSprite->m_Frames.emplace_back(pSprite);
        spr.AddSprite(pSprite);
        m_dir.Write("spr/a.spr", Text(TestSupport::WriteSprBytes(spr)));
        m_dir.Write("place/a.place", Text(Place()));
    }
    // The body runs before m_app and m_dir are destroyed, so the graphics object can still release
    // its sprite files here. The code generation switch is a global that one test turns on;
    // clearing it here covers that test however it ends.
    ~PlaceFileTest() override
    {
        m_app.Graphics().ReleaseSpriteFiles();
        CFileManager::GetInstance().Reset();
        Engine::g_bSceneCodeGeneration = false;
    }

    // The bytes of the standard place; edit adds to it before it is written.
    std::vector<uint8_t> Place(const std::function<void(CPlaceFile&)>& edit = {})
    {
        CRefPtr<CPlaceFile> pFile(new CPlaceFile());
        CPlaceLayer* pBack = AddLayer(*pFile, "Back");
        CPlaceLayer* pFront = AddLayer(*pFile, "Front");
        AddTo(*pFile, pBack, 5, "door");
        AddTo(*pFile, pBack, 5, "logo-center");
        AddTo(*pFile, pFront, 5, "door");
        AddSubScene(*pFile, "intro");
        // The edit runs last, so whatever it appends comes after the standard content: new layers
        // start at index 2, new objects in "Back" at 2, and new sub-scenes at 1, behind "intro".
        if (edit)
            edit(*pFile);
        return TestSupport::WritePlaceBytes(pFile->GetDocument(), *pFile->GetScene());
    }

    // The manager is looked up through the graphics object, the same one NewSet passes on, so its
    // counts cover the sets made there.
    CPlaceFileManager& Manager() { return *CPlaceFileManager::Of(&m_app.Graphics()); }
    // Each call makes a separate set over the same manager: the sets share cached files, but a
    // file loaded by one is not found through another until that one loads it too.
    CRefPtr<CPlaceFileHolder> NewSet() { return CRefPtr<CPlaceFileHolder>(new CPlaceFileHolder(&m_app.Graphics())); }

    TestSupport::CTempDir m_dir;
    TestSupport::CFakeAppContext m_app;
};

TEST_F(PlaceFileTest, ManagerSharesFilesByPathAndSetsGiveThemBack)
{
    CRefPtr<CPlaceFileHolder> pFirst = NewSet();
    CRefPtr<CPlaceFileHolder> pSecond = NewSet();
    CRefPtr<CPlaceFile> pFile = pFirst->LoadPlaceFile("place/a.place", false);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetLayerCount(), 2);
    EXPECT_EQ(Manager().GetUseCount("place/a.place"), 1);
    // Paths compare without regard to case, so this is a hit on the cached file. It comes from a
    // different set, which adds a second use.
    EXPECT_EQ(pSecond->LoadPlaceFile("PLACE/A.place", false), pFile);
    EXPECT_EQ(Manager().GetUseCount("place/a.place"), 2);
    EXPECT_EQ(pFirst->GetPlaceFile("place/a.place"), pFile);

    TestSupport::CLogCapture log;
    CRefPtr<CPlaceFileHolder> pOther = NewSet();
    // The manager has this file cached, yet the lookup fails, because a set answers only for the
    // files it loaded itself. The failure is thrown and also logged, once.
    EXPECT_EQ(ErrorOf([&] { pOther->GetPlaceFile("place/a.place"); }), "Couldn't find place file 'place/a.place'");
    EXPECT_EQ(ErrorOf([&] { Manager().GetLoadedPlaceFile("place/b.place"); }), "Couldn't find place file 'place/b.place'");
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Couldn't find place file 'place/a.place'"), 1);

    // Releasing a set returns its uses. Two sets hold the file, so the first release takes the
    // count from 2 to 1 and the file stays cached; the second takes it to 0 and the file leaves
    // the manager, although pFile still refers to it.
    pFirst = nullptr;
    EXPECT_EQ(Manager().GetFileCount(), 1);
    pSecond = nullptr;
    EXPECT_EQ(Manager().GetFileCount(), 0);
    // The loading runner reaches the manager's load tasks through the graphics object.
    CRefPtr<Engine::CLoadingWork> pWork = m_app.Graphics().GetPlaceLoaderTasks()->CollectWork(1);
    EXPECT_TRUE(Engine::IsOfClass(pWork.Get(), CPlaceFileLoadTask::GetStaticType()));
}

// A set holds each file once and gives back one use for it, so each further load of the same path gives its use back
// at once; the file used to stay cached after its set was gone.
TEST_F(PlaceFileTest, ASetLoadingAPathAgainKeepsOneUse)
{
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/a.place", false);
    EXPECT_EQ(pSet->LoadPlaceFile("place/a.place", true), pFile);
    EXPECT_EQ(FindPlaceFile(*pSet, "PLACE/A.PLACE"), pFile);
    EXPECT_EQ(Manager().GetUseCount("place/a.place"), 1);
    CRefPtr<CPlaceFileHolder> pOther = NewSet();
    pOther->LoadPlaceFile("place/a.place", false);
    EXPECT_EQ(Manager().GetUseCount("place/a.place"), 2);
    pSet = nullptr;
    EXPECT_EQ(Manager().GetUseCount("place/a.place"), 1);
    pOther = nullptr;
    EXPECT_EQ(Manager().GetFileCount(), 0);
}

TEST_F(PlaceFileTest, FailedLoadsCacheNothing)
{
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    EXPECT_EQ(ErrorOf([&] { pSet->LoadPlaceFile("place/none.place", false); }),
              "Unable to open .place file 'place/none.place'");
    std::vector<uint8_t> trailing = Place();
    const size_t nSize = trailing.size();
    // Three bytes too many: the reader stops at nSize, where the place ends, while the file is
    // nSize + 3 long. The message reports both numbers, so leftover data counts as corruption.
    trailing.insert(trailing.end(), {1, 2, 3});
    m_dir.Write("place/t.place", Text(trailing));
    EXPECT_EQ(ErrorOf([&] { pSet->LoadPlaceFile("place/t.place", false); }),
              "Invalid or corrupted .place file 'place/t.place' (Position = " + std::to_string(nSize) +
                  ", Expected = " + std::to_string(nSize + 3) + ")");
    std::vector<uint8_t> cut = Place();
    // Cutting five bytes makes the data end too early. The check asks for some error and leaves
    // its wording open, as that depends on which read runs out first.
    cut.resize(cut.size() - 5);
    m_dir.Write("place/c.place", Text(cut));
    EXPECT_NE(ErrorOf([&] { pSet->LoadPlaceFile("place/c.place", false); }), "");
    // After three different failures (no file, surplus data, missing data) neither the manager nor
    // the set may keep an entry, or a later load would hit a broken file.
    EXPECT_EQ(Manager().GetFileCount(), 0);
    EXPECT_EQ(pSet->GetList().GetFileCount(), 0);
}

TEST_F(PlaceFileTest, LookupsByName)
{
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/a.place", false);
    // Lookup by name ignores case and returns the layer's instance, while lookup by index returns
    // the layer itself, hence the extra GetLayer() on the left.
    EXPECT_EQ(pFile->GetLayer("BACK")->GetLayer(), pFile->GetLayer(0));
    EXPECT_EQ(pFile->FindLayerIndex("front"), 1);
    EXPECT_EQ(pFile->FindLayer(nullptr), nullptr);
    // Both layers have a "door". The search over the whole file goes through the layers in order,
    // so the one in "Back" wins; the one in "Front" is reached by asking that layer.
    EXPECT_EQ(&pFile->FindObject("DOOR")->GetObject(), pFile->GetLayer(0)->GetObject(0));
    EXPECT_EQ(&pFile->GetLogoCenterObject()->GetObject(), pFile->GetLayer(0)->GetObject(1));
    EXPECT_EQ(pFile->GetLayer("front")->GetObject("door"), pFile->GetLayer(1)->GetObject(0)->GetInstance());
    TestSupport::CLogCapture log;
    EXPECT_EQ(ErrorOf([&] { pFile->GetLayer("Middle"); }), "Can't find layer 'Middle' in place file 'place/a.place'");
    // "logo-center" exists, but in "Back": a lookup on a layer does not go on to the others. The
    // message shows the layer's stored name "Front", not the spelling asked for.
    EXPECT_EQ(ErrorOf([&] { pFile->GetLayer("front")->GetObject("logo-center"); }),
              "Can't find object 'logo-center' in place layer 'Front' in place file 'place/a.place'");
    EXPECT_EQ(log.Lines().size(), 2u);

    // An empty-named layer matches only the null name.
    CRefPtr<CPlaceFile> pLocal(new CPlaceFile("local"));
    AddLayer(*pLocal, "");
    EXPECT_EQ(pLocal->FindLayerIndex(nullptr), 0);
    EXPECT_EQ(pLocal->FindLayerIndex(""), -1);
    EXPECT_EQ(ErrorOf([&] { pLocal->GetLogoCenterObject(); }), "Can't find object 'logo-center' in place file 'local'");
}

// Records which sub-scenes a generated class was asked to evaluate.
class CRecordingGeneratedScene : public IGeneratedScene {
public:
    // Keeps the pointer and does not copy the name, so the text must outlive this object; the test
    // passes a literal.
    explicit CRecordingGeneratedScene(const char* sName) : m_sName(sName) {}
    // Adds nothing to the scene, so the sub-scenes counted in the test come from the data in the
    // place file.
    void BuildScene(Engine::Scene::CScene&) override { ++m_nBuilt; }
    void Reserved() override {}
    void EvaluateSubScene(Engine::Scene::CScene&, double, int32_t nSubScene) override { m_evaluated.push_back(nSubScene); }
    const char* GetName() const override { return m_sName; }
    int32_t GetVersion() const override { return 1; }
    const char* m_sName;
    int m_nBuilt = 0;
    std::vector<int32_t> m_evaluated;
};

TEST_F(PlaceFileTest, SubSceneTimesByExactNameAndGeneratedClasses)
{
    // The standard "intro" has index 0, and the edit adds "Intro" at 1 and "intro" at 2. Names
    // that differ just in case show whether the match is exact.
    m_dir.Write("place/s.place", Text(Place([](CPlaceFile& file) {
        AddSubScene(file, "Intro");
        AddSubScene(file, "intro");
    })));
    // Declared before the set and the files so that it outlives them, since the loaded file keeps
    // a pointer to it. The name differs in case from the path loaded below and is still matched.
    CRecordingGeneratedScene generated("PLACE/S.place");
    GeneratedScenes().push_back(&generated);
    Engine::g_bSceneCodeGeneration = true;
    TestSupport::CLogCapture log;
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/s.place", false);
    ASSERT_EQ(pFile->GetGeneratedClass(), &generated);
    EXPECT_EQ(pFile->GetScene()->GetNumSubScenes(), 3);
    // Drops whatever the load itself evaluated, so that the list holds just the calls made next.
    generated.m_evaluated.clear();
    pFile->SetSubSceneTimeByName("intro", 2.0);
    // The same time goes to every sub-scene of exactly that name: 0 and 2 match "intro", and 1
    // ("Intro") is passed over. Layer and object names, by contrast, ignore case.
    EXPECT_EQ(generated.m_evaluated, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(pFile->GetSceneTimeState().dTime, 2.0);
    generated.m_evaluated.clear();
    pFile->SetSubSceneTimeByName(nullptr, 1.0);
    // A null name leads to one evaluation with index -1 in place of a particular sub-scene. An
    // unknown name evaluates nothing, which is why the size stays 1 after the next call.
    EXPECT_EQ(generated.m_evaluated, (std::vector<int32_t>{-1}));
    pFile->SetSubSceneTimeByName("missing", 1.0);
    EXPECT_EQ(generated.m_evaluated.size(), 1u);

    // Without a class of its name every load logs the failure and reads the scene.
    CRefPtr<CPlaceFile> pPlain = pSet->LoadPlaceFile("place/a.place", false);
    // The list holds the address of a local variable, so it has to be emptied before that variable
    // goes out of scope. This comes after both loads, which still search the list.
    GeneratedScenes().clear();
    EXPECT_EQ(pPlain->GetGeneratedClass(), nullptr);
    EXPECT_EQ(pPlain->GetScene()->GetNumSubScenes(), 1);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Assigning generated class for 'place/s.place' : OK"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Assigning generated class for 'place/a.place' : FAILED"),
              lines.end());
}

// A modifier that counts its starts.
class CStartCounter : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CStartCounter, CPlaceBaseMeshModifier)
public:
    explicit CStartCounter(CPlaceMeshObject* pMesh) : CPlaceBaseMeshModifier(pMesh) {}
    // Writes and reads nothing, so a saved counter carries no data of its own and the bytes on
    // both sides agree.
    void Serialize(CArchive&, int32_t) override {}
    void Reset() override { ++s_nStarts; }
    // Keeps the time it was given, which lets the culling test see how much skipped time was taken
    // off.
    void Apply(double dTime, double) override
    {
        ++s_nApplied;
        s_dLastTime = dTime;
    }
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override { return nullptr; }
    // The counters are static because a load creates its own modifier object, not the one the test
    // attached while writing the place. They keep their values between tests, so a test zeroes the
    // ones it reads.
    static int s_nStarts;
    static int s_nApplied;
    static double s_dLastTime;
};
int CStartCounter::s_nStarts = 0;
int CStartCounter::s_nApplied = 0;
double CStartCounter::s_dLastTime = 0.0;
// The bool exists to run the lambda during static initialisation, so the class is registered
// before a test loads a place that contains it. The constructor argument type has to match the
// constructor above.
const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CStartCounter>("PlaceFileTest::CStartCounter")
        .Base<CPlaceBaseMeshModifier>()
        .Constructor<CPlaceMeshObject*>({"Mesh"});
    return true;
}();

TEST_F(PlaceFileTest, PostLoadBindsSpritesListsObjectsAndStartsMeshes)
{
    m_dir.Write("place/p.place", Text(Place([](CPlaceFile& file) {
        CPlaceDocument& document = file.GetDocument();
        // Fills the sprite file list by running its own reader over hand-made bytes. The byte
        // before each string is its length, 9 for "spr/a.spr" and 4 for "walk", so renaming either
        // means changing that number too.
        ReadBytes(CByteWriter()
                      .U32(0x9090).U32(4099).U32(0).U32(1).U32(1).U8(9).Bytes("spr/a.spr").U32(1)
                      .U32(0x2020).U32(257).U32(0).U32(5).U8(4).Bytes("walk").U32(0).U32(0).I32(-1).I32(-1).U32(0)
                      .U32(0)
                      .Data(),
                  [&](CArchive& ar) { document.GetSpriteFiles().Serialize(ar); });
        CPlaceLayer* pLayer = AddLayer(file, "Objects");
        auto* pWalking = Engine::DynamicCast<CPlaceSpriteObject>(AddTo(file, pLayer, 1, "walking"));
        pWalking->SetSprite(document.GetSpriteFiles().GetFile(0)->GetReferences()[0]);
        // Out of range on purpose: the sprite has frames 0 to 3, and after the load both the
        // object and its sprite instance must show frame 3.
        pWalking->SetFrame(7);
        pWalking->m_nSpriteFlags |= CPlaceSpriteObject::SPRITE_ANIMATED;
        // Uses the same sprite as "walking" but lacks the SPRITE_ANIMATED flag, so it must stay
        // out of the animated list and keep its frame.
        auto* pStill = Engine::DynamicCast<CPlaceSpriteObject>(AddTo(file, pLayer, 1, "still"));
        pStill->SetSprite(document.GetSpriteFiles().GetFile(0)->GetReferences()[0]);
        auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(AddTo(file, pLayer, 8, "mesh"));
        file.AttachModifier(*pMesh, new CStartCounter(pMesh));
        // A mesh without a modifier has nothing to update: of the two meshes, the file lists only
        // the one with the counter attached.
        AddTo(file, pLayer, 8, "bare mesh");
        AddTo(file, pLayer, 6, "emitter");
    })));
    CStartCounter::s_nStarts = 0;
    CStartCounter::s_nApplied = 0;
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    // The second argument true defers the start: sprites are bound and the lists filled, but the
    // meshes wait for a load task.
    CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/p.place", true);
    CPlaceLayer* pLayer = pFile->GetLayer("Objects")->GetLayer();
    auto* pWalking = Engine::DynamicCast<CPlaceSpriteObject>(pLayer->GetObject(0));
    ASSERT_NE(pWalking->GetSpriteInstance(), nullptr);
    EXPECT_EQ(pWalking->GetSpriteInstance()->m_Item.m_nFrame, 3);
    EXPECT_EQ(pWalking->GetFrame(), 3);
    EXPECT_EQ(pFile->GetAnimatedSprites(), std::vector<CPlaceSpriteObject*>{pWalking});
    ASSERT_EQ(pFile->GetMeshes().size(), 1u);
    EXPECT_EQ(pFile->GetMeshes()[0]->GetName(), CString("mesh"));
    ASSERT_EQ(pFile->GetEmitters().size(), 1u);

    // Only the sprite whose frame follows the time moves; its frame is the animation's at that time.
    auto* pStill = Engine::DynamicCast<CPlaceSpriteObject>(pLayer->GetObject(1));
    const int32_t nStill = pStill->GetFrame();
    const SprSDK::CAnimSpriteData& walk = *pWalking->GetSpriteInstance()->m_pSprite;
    for (double dTime : {0.0, 0.25, 1.0}) {
        pFile->UpdateSpriteFrames(dTime);
        EXPECT_EQ(pWalking->GetFrame(), Engine::Graphics::SprFile::CAnimSprite::GetFrameIndex(
                                            static_cast<float>(dTime), 4, walk.m_Animation));
    }
    EXPECT_EQ(pStill->GetFrame(), nStill);
    auto* pSprFile = dynamic_cast<CPlaceSprFile*>(pFile->GetSpriteFiles().GetFile(0));
    ASSERT_NE(pSprFile, nullptr);
    ASSERT_NE(pSprFile->GetSprFile(), nullptr);
    EXPECT_FALSE(pSprFile->GetSprFile()->m_bApplicationWide);
    // The sprite file is not application-wide after the load; this call on the place's list is
    // what sets the flag on the file behind the entry.
    MarkListEntriesDirty(pFile->GetSpriteFiles());
    EXPECT_TRUE(pSprFile->GetSprFile()->m_bApplicationWide);

    // Deferred: not started, and a hit does not start it either; a mode-1 task skips the unmarked file.
    EXPECT_FALSE(pFile->IsStarted());
    EXPECT_EQ(pSet->LoadPlaceFile("place/p.place", false), pFile);
    EXPECT_FALSE(pFile->IsStarted());
    // Mode 1 takes only marked files, so Prepare finds none and Step has nothing to start. Once
    // the file is marked, Prepare has to run again, because that is where the files are gathered.
    CRefPtr<CPlaceFileLoadTask> pMarked = Manager().CreateLoadTask(1);
    pMarked->Prepare();
    EXPECT_EQ(pMarked->GetCount(), 0);
    pMarked->Step();
    EXPECT_FALSE(pFile->IsStarted());
    pFile->SetMarked(true);
    pMarked->Prepare();
    EXPECT_EQ(pMarked->GetCount(), 1);
    pMarked->Step();
    EXPECT_TRUE(pFile->IsStarted());
    // The start resets the modifier once and applies it once. With the counters zeroed before the
    // load, this also shows that neither the deferred load nor the sprite updates touched the
    // mesh.
    EXPECT_EQ(CStartCounter::s_nStarts, 1);
    EXPECT_EQ(CStartCounter::s_nApplied, 1);
    // Mode 0 does not ask for the mark, but the file is already started, so there is nothing left
    // to collect.
    CRefPtr<CPlaceFileLoadTask> pAll = Manager().CreateLoadTask(0);
    pAll->Prepare();
    EXPECT_EQ(pAll->GetCount(), 0);
}

TEST_F(PlaceFileTest, ErrorsCollectedWhileLoadingAreThrownTogether)
{
    m_dir.Write("place/e.place", Text(Place([](CPlaceFile& file) {
        // Two sprite files that are not on disk. Their names are 9 characters long, as the byte
        // before each one says.
        ReadBytes(CByteWriter()
                      .U32(0x9090).U32(4099).U32(0).U32(0).U32(2)
                      .U8(9).Bytes("spr/x.spr").U32(0)
                      .U8(9).Bytes("spr/y.spr").U32(0)
                      .Data(),
                  [&](CArchive& ar) { file.GetDocument().GetSpriteFiles().Serialize(ar); });
    })));
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    const std::string error = ErrorOf([&] { pSet->LoadPlaceFile("place/e.place", false); });
    // One line break means two messages: the load goes on past the first missing sprite file,
    // gathers both errors and throws them as one text. The file must not stay cached after that.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("spr/x.spr"), std::string::npos);
    EXPECT_NE(error.find("spr/y.spr"), std::string::npos);
    EXPECT_EQ(Manager().GetFileCount(), 0);
}

}  // namespace

namespace {

// The fake application with the real particle file manager.
class CAppWithParticles : public TestSupport::CFakeAppContext {
public:
    CAppWithParticles() { m_pParticles = new Engine::CGlimFileManager(); }
    // Sprite files are released first, while the particle manager still exists. The pointer
    // belongs to the base class, whose destructor runs after this body, so it is set to null and
    // not left pointing at deleted memory.
    ~CAppWithParticles() override
    {
        Graphics().ReleaseSpriteFiles();
        m_pParticles->Shutdown();
        delete m_pParticles;
        m_pParticles = nullptr;
    }
};

// Emitters the particle file lacks end the load with one exception, one line each; a file the place no longer names
// is dropped.
TEST_F(PlaceFileTest, MissingEmittersEndTheLoadTogether)
{
    Content::SGlimFile glim;
    glim.emitters.resize(1);
    glim.emitters[0].name = "smoke";
    glim.emitters[0].layers.resize(1);
    m_dir.Write("fx/a.glim", Text(Content::CGlimBuilder::Build(glim)));
    const auto place = [this](std::vector<const char*> emitters) {
        return Text(Place([&](CPlaceFile& file) {
            CPlaceLayer* pLayer = AddLayer(file, "fx");
            CRefPtr<CPlaceGlimFile> pGlim = file.GetGlimFiles().CreateFile("fx/a.glim");
            file.GetGlimFiles().AddFile(pGlim);
            for (const char* sEmitter : emitters) {
                auto* pObject = Engine::DynamicCast<CPlaceGlimObject>(AddTo(file, pLayer, 6, sEmitter));
                // Names the particle file lacks are accepted while the place is written, which is
                // how "fire" and "spark" get into it; the check comes with the load.
                pObject->SetEmitter(file.CreateEmitterRuntime(pGlim.Get(), sEmitter));
            }
        }));
    };
    m_dir.Write("place/good.place", place({"smoke"}));
    m_dir.Write("place/bad.place", place({"smoke", "fire", "spark", "fire"}));
    CAppWithParticles app;
    // Built by hand because NewSet would use the graphics of m_app, not those of the application
    // with particles.
    CRefPtr<CPlaceFileHolder> pSet(new CPlaceFileHolder(&app.Graphics()));
    CRefPtr<CPlaceFile> pGood = pSet->LoadPlaceFile("place/good.place", true);
    // The load asks for a deferred start, yet the particle system is already there: binding
    // emitters is part of the load, not of the start.
    ASSERT_NE(pGood->GetParticleSystem(), nullptr);
    EXPECT_EQ(pGood->GetParticleSystem()->GetFileCount(), 1);
    auto* pLink = dynamic_cast<CPlaceGlimLink*>(pGood->GetGlimFiles().GetFile(0));
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->GetEmitterCount(), 1);
    EXPECT_STREQ(pLink->GetEmitterName(0), "smoke");
    // Of the four emitters "smoke" is found and "fire" is used twice, but the text has two lines:
    // a missing name is reported once, in order of first use.
    EXPECT_EQ(ErrorOf([&] { pSet->LoadPlaceFile("place/bad.place", true); }),
              "Unable to find glim emitter 'fire' in 'fx/a.glim' references from 'place/bad.place'\n"
              "Unable to find glim emitter 'spark' in 'fx/a.glim' references from 'place/bad.place'");
    // The set and the file are let go while app still exists, since its destructor deletes the
    // particle manager.
    pSet = nullptr;
    pGood = nullptr;
}

}  // namespace

namespace {

// Boxes the value and stores it under the property type of TPayload. The type is deduced from the
// argument, so the caller picks the kind of link by the struct it passes, and the getters later
// check that kind.
template <class TPayload>
void SetLink(CPlaceCustomProperties& properties, const char* sName, const TPayload& value)
{
    Engine::Reflection::CValue boxed;
    Engine::Reflection::Box(boxed, value);
    properties.SetValue(sName, GetPropertyTypeInstance<TPayload>(), boxed);
}

// The names run from the outside in: {"BOX", "Lid"} is the object "box" of the layer, then its
// child "lid". The file is fixed to the one the links test loads.
CPlaceObjectPath Path(const char* sLayer, std::vector<CString> names)
{
    CPlaceObjectPath path;
    path.m_sFile = "place/a.place";
    path.m_sLayer = sLayer;
    path.m_names = std::move(names);
    return path;
}

// "Back" gains a group "box" holding "lid" and a sprite object "pic"; the sub-scene "intro" is 20 units long with an
// interval "open" from 5 to 15.
TEST_F(PlaceFileTest, LinksResolveThroughTheCallersSet)
{
    // Replaces the fixture's file before any set has loaded it; once it was cached, a load would
    // return the old content.
    m_dir.Write("place/a.place", Text(Place([](CPlaceFile& file) {
        CPlaceLayer* pBack = file.GetDocument().GetLayer(0);
        auto* pBox = static_cast<CPlaceGroupObject*>(AddTo(file, pBack, CPlaceObject::TYPE_GROUP, "box"));
        CPlaceObject* pLid = CPlaceDocument::CreateObjectByType(file.GetDocument(), CPlaceObject::TYPE_POINT);
        pLid->SetName("lid");
        // "lid" goes straight into the group and is not added to the layer, so a path has to pass
        // through "box" to reach it.
        file.MoveToGroup(*pBox, pLid, -1);
        AddTo(file, pBack, CPlaceObject::TYPE_SPRITE, "pic");
        Engine::Scene::CSubScene* pIntro = file.GetScene()->GetSubScene(0);
        pIntro->SetLength(20.0);
        pIntro->GetIntervals().push_back({"open", 5.0, 15.0});
    })));
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/a.place", false);
    CPlaceObjectInstance* pDoor = pFile->FindObject("door");
    CPlaceCustomProperties& properties = pDoor->GetCustomProperties();
    SetLink(properties, "lid", Path("Back", {"BOX", "Lid"}));
    SetLink(properties, "through-sprite", Path("Back", {"pic", "x"}));
    SetLink(properties, "no-child", Path("Back", {"box", "x"}));
    SetLink(properties, "no-layer", Path("Middle", {"door"}));
    SetLink(properties, "layer", CPlaceLayerName{{"place/a.place", "front"}});
    SetLink(properties, "file", CPlaceFileName{{"place/a.place"}});
    SetLink(properties, "whole", CPlaceSceneIntervalName{{"place/a.place", "intro", ""}});
    SetLink(properties, "open", CPlaceSceneIntervalName{{"place/a.place", "intro", "open"}});
    SetLink(properties, "lost", CPlaceSceneIntervalName{{"place/a.place", "outro", ""}});

    CPlaceObjectInstance* pLid = GetObjectProperty(*pDoor, *pSet, "lid");
    ASSERT_NE(pLid, nullptr);
    EXPECT_EQ(pLid->GetObject().GetName(), CString("lid"));
    TestSupport::CLogCapture log;
    const std::string kThroughSprite = "Incompatible region type in 'pic', GroupObject requested";
    EXPECT_EQ(ErrorOf([&] { GetObjectProperty(*pDoor, *pSet, "through-sprite"); }), kThroughSprite);
    // The last two flags excuse a missing layer and a missing object, in that order. Neither
    // covers a step through something that is not a group, so "pic" still throws with both set.
    EXPECT_EQ(ErrorOf([&] { GetObjectProperty(*pDoor, *pSet, "through-sprite", nullptr, true, true); }),
              kThroughSprite);
    EXPECT_EQ(ErrorOf([&] { GetObjectProperty(*pDoor, *pSet, "no-child"); }),
              "Can't find child 'x' in place group object");
    EXPECT_EQ(GetObjectProperty(*pDoor, *pSet, "no-child", nullptr, false, true), nullptr);
    EXPECT_EQ(GetObjectProperty(*pDoor, *pSet, "no-layer", nullptr, true, false), nullptr);
    EXPECT_EQ(ErrorOf([&] { GetObjectProperty(*pDoor, *pSet, "no-layer"); }),
              "Can't find layer 'Middle' in place file 'place/a.place'");
    // The override names the layer in place of the stored one.
    EXPECT_EQ(GetObjectProperty(*pDoor, *pSet, "no-layer", "Front"), pFile->GetLayer("Front")->GetObject("door"));
    // A path of no names finds no object: null only where the object may be missing.
    SetLink(properties, "no-names", Path("Back", {}));
    EXPECT_EQ(ErrorOf([&] { GetObjectProperty(*pDoor, *pSet, "no-names"); }),
              "Can't find object '' in place layer 'Back' in place file 'place/a.place'");
    EXPECT_EQ(GetObjectProperty(*pDoor, *pSet, "no-names", nullptr, false, true), nullptr);

    EXPECT_EQ(GetLayerProperty(*pDoor, *pSet, "layer"), pFile->GetLayer("Front"));
    EXPECT_EQ(GetPlaceFileProperty(*pDoor, *pSet, "file"), pFile);
    // The setting exists but holds a file link, and asking for it as a layer link is a conversion
    // error, not a missing setting.
    EXPECT_EQ(ErrorOf([&] { GetLayerProperty(*pDoor, *pSet, "file"); }), "Unable to convert");

    // Scene units run at the scene's time scale per second.
    const double dScale = pFile->GetScene()->GetTime().fScale;
    // An empty interval name stands for the whole sub-scene, from 0 to its length. Times come back
    // in seconds: with a scale of 10, "open" at 5 to 15 units would run from 0.5 to 1.5.
    const CSceneIntervalRef whole = GetSceneIntervalProperty(*pDoor, *pSet, "whole");
    EXPECT_EQ(whole.m_dStart, 0.0);
    EXPECT_DOUBLE_EQ(whole.m_dEnd, 20.0 / dScale);
    EXPECT_TRUE(whole.m_sName.IsEmpty());
    EXPECT_EQ(whole.m_pSubScene.Get(), pFile->GetScene()->GetSubScene(0));
    const CSceneIntervalRef open = GetSceneIntervalProperty(*pDoor, *pSet, "open");
    EXPECT_DOUBLE_EQ(open.m_dStart, 5.0 / dScale);
    EXPECT_DOUBLE_EQ(open.m_dEnd, 15.0 / dScale);
    EXPECT_EQ(open.m_sName, CString("open"));
    EXPECT_EQ(ErrorOf([&] { GetSceneIntervalProperty(*pDoor, *pSet, "lost"); }),
              "Can't find sub-scene 'outro' in place file 'place/a.place'");
    EXPECT_EQ(ErrorOf([&] { GetSceneIntervalProperty(*pDoor, *pSet, "gone"); }), "Can't find setting named 'gone'");

    // Another set does not hold the file.
    CRefPtr<CPlaceFileHolder> pOther = NewSet();
    // pDoor belongs to a loaded file and its link is valid, but links are resolved in the set
    // passed in, and this one is empty.
    EXPECT_EQ(ErrorOf([&] { GetPlaceFileProperty(*pDoor, *pOther, "file"); }),
              "Couldn't find place file 'place/a.place'");

    // Casts by kind.
    CPlaceObjectInstance* pPic = pFile->FindObject("pic");
    EXPECT_EQ(ErrorOf([&] { AsSpriteObject(pPic); }), "Incompatible region type in 'pic', SpriteObject requested");
    EXPECT_EQ(ErrorOf([&] { PlaceRegionAsCameraObject(pDoor); }),
              "Incompatible region type in 'door', CameraObject requested");
    EXPECT_EQ(CheckGroupObject(pFile->FindObject("box")), pFile->FindObject("box"));
}

// A culled mesh counts the steps it missed as skipped time and continues where it stopped.
TEST_F(PlaceFileTest, MeshesOffScreenStandStillAndContinueBehind)
{
    m_dir.Write("place/m.place", Text(Place([](CPlaceFile& file) {
        auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(AddTo(file, file.GetDocument().GetLayer(0), 8, "mesh"));
        pMesh->m_bRenderFlag2 = true;
        pMesh->GetTransform().size = {10.0f, 10.0f, 0.0f};
        // Far to the right of the 800 by 600 screen set below, so the mesh is culled until an
        // offset brings it back.
        pMesh->GetTransform().position = {100000.0f, 10.0f, 0.0f};
        file.AttachModifier(*pMesh, new CStartCounter(pMesh));
    })));
    CRefPtr<CPlaceFileHolder> pSet = NewSet();
    CRefPtr<CPlaceFile> pFile = pSet->LoadPlaceFile("place/m.place", false);
    ASSERT_EQ(pFile->GetMeshes().size(), 1u);
    CPlaceMeshObject* pMesh = pFile->GetMeshes()[0];
    ASSERT_TRUE(pFile->IsCullingOn());
    Engine::Graphics::CVideoMode mode;
    mode.m_nWidth = 800;
    mode.m_nHeight = 600;
    ASSERT_TRUE(m_app.Graphics().ChangeVideoMode(mode));
    // The start of a mesh applies its modifier too, so the counter is zeroed after the load.
    CStartCounter::s_nApplied = 0;
    // Four culled steps of 0.5 add up to the 2.0 of skipped time checked below.
    for (int i = 1; i <= 4; ++i)
        pFile->UpdateMeshes(false, 0.0f, 0.0f, true, 0.5 * i, 0.5);
    EXPECT_EQ(CStartCounter::s_nApplied, 0);
    EXPECT_DOUBLE_EQ(static_cast<CPlaceMeshInstance*>(pMesh->GetInstance())->m_dSkippedTime, 2.0);
    // Offsets move it back on screen.
    pFile->UpdateMeshes(false, -100000.0f, 0.0f, true, 3.0, 0.5);
    EXPECT_EQ(CStartCounter::s_nApplied, 1);
    EXPECT_DOUBLE_EQ(CStartCounter::s_dLastTime, 1.0);

    // Hidden: skipped without counting, unless forced; with the culling switch off everything counts as visible.
    pMesh->SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    pFile->UpdateMeshes(false, 0.0f, 0.0f, true, 4.0, 0.5);
    EXPECT_EQ(CStartCounter::s_nApplied, 1);
    // The first argument forces the update, past both the hidden flag and the position off screen.
    pFile->UpdateMeshes(true, 0.0f, 0.0f, true, 4.0, 0.5);
    EXPECT_EQ(CStartCounter::s_nApplied, 2);
    pMesh->SetFlag(CPlaceObject::FLAG_HIDDEN, false);
    m_app.Graphics().m_bCullOffscreen = false;
    pFile->UpdateMeshes(false, 0.0f, 0.0f, true, 5.0, 0.5);
    EXPECT_EQ(CStartCounter::s_nApplied, 3);
    // 5.0 - 2.0 = 3.0: the skipped time is still 2.0, so the hidden step in between added nothing
    // to it.
    EXPECT_DOUBLE_EQ(CStartCounter::s_dLastTime, 3.0);
    // Culling has to be on again for the cases below, because without it the transparent mesh
    // would count as visible as well.
    m_app.Graphics().m_bCullOffscreen = true;

    // A colour of alpha 0 hides a mesh from the visibility check, but not one drawn opaque, by its blend mode or by
    // the opaque flag, which the drawing shows whatever the alpha.
    pMesh->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f));
    // Blend mode 0 without the flag leaves the mesh hidden by its alpha, so it is not updated.
    // Blend mode 4, or mode 0 with the opaque flag, makes alpha irrelevant and gives one update.
    const struct {
        int32_t nBlendMode;
        bool bOpaqueFlag;
        bool bUpdated;
    } cases[] = {{0, false, false}, {4, false, true}, {0, true, true}};
    for (const auto& c : cases) {
        pMesh->m_nBlendMode = c.nBlendMode;
        pMesh->SetFlag(CPlaceObject::FLAG_OPAQUE, c.bOpaqueFlag);
        CStartCounter::s_nApplied = 0;
        // The offset keeps the mesh on screen, so alpha, blend mode and flag alone decide the
        // result.
        pFile->UpdateMeshes(false, -100000.0f, 0.0f, true, 6.0, 0.5);
        EXPECT_EQ(CStartCounter::s_nApplied, c.bUpdated ? 1 : 0) << c.nBlendMode << " " << c.bOpaqueFlag;
    }
}

}  // namespace
