/*
 * Round-trips scenes, single objects and intervals through in-memory archives, and feeds the
 * reader streams built by hand to cover older versions and damaged input. The scene and value
 * controller round trips write objects, read them into a second arena and write again, expecting
 * equal bytes. The gate tests compose a stream with CSceneStream, whose methods write pieces in
 * the order the reader takes them and often leave a chunk open for the caller to fill and end.
 * Failures are compared as message text obtained through ErrorOf. An arena has to outlive the
 * references to its objects, which the order of declarations ensures.
 */
#include "engine/scene/SceneSerialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MemFile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ValueControllers.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using TestSupport::ErrorOf;

// SerializeScene works in both directions, and the flag given to the archive decides which: true
// writes here, false reads in Read.
CBytes Write(CScene& scene)
{
    CMemFile file;
    CArchive ar(&file, true);
    SerializeScene(ar, scene);
    return BytesOf(file);
}

// Reads a scene from the bytes into a scene of the arena.
CRefPtr<CScene> Read(CObjectArena& arena, const CBytes& bytes)
{
    // The reference holds the scene before the read begins, so an exception from SerializeScene
    // releases it on the way out. The arena must outlive the returned reference.
    CRefPtr<CScene> scene(NewIn<CScene>(arena));
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    SerializeScene(ar, *scene);
    return scene;
}

// Gives the tests one scene that covers shared objects, disabled and inactive flags, named
// intervals and out-of-range settings. Build makes a new scene on every call.
class SceneSerializeTest : public ::testing::Test {
protected:
    // A scene with sub-scenes "First" (intervals intro and loop; a test object whose two parameters share one float
    // controller, a disabled vector controller and a curve list) and "Second".
    CRefPtr<CScene> Build()
    {
        CRefPtr<CScene> scene(NewIn<CScene>(m_arena));
        scene->SetSceneName("Main");
        scene->GetTime().dEnd = 77.5;
        scene->GetTime().nMode = CSceneTime::kPingPong;
        CRefPtr<CSubScene> first(NewIn<CSubScene>(m_arena));
        first->SetSceneName("First");
        first->GetIntervals().push_back({"intro", 0.0, 20.0});
        first->GetIntervals().push_back({"loop", 20.0, 40.0});
        first->SetLength(40.0);
        CRefPtr<CTestAnimatable> object(NewIn<CTestAnimatable>(m_arena));
        CRefPtr<CTestFloatController> shared(NewIn<CTestFloatController>(m_arena));
        shared->SetORT(kOrtLoop, kOrtAfter);
        // The same controller goes into both slots, so the stream has to carry the sharing and not
        // two equal controllers.
        object->AttachParamController(0, shared.Get());
        object->AttachParamController(1, shared.Get());
        first->AddObject(object.Get());
        CRefPtr<CVector2Controller> vector(NewIn<CVector2Controller>(m_arena));
        vector->SetEnabled(false);
        first->AddObject(vector.Get());
        CRefPtr<CEaseCurveList> curves(NewIn<CEaseCurveList>(m_arena));
        curves->AddCurve(NewIn<CTestFloatController>(m_arena));
        first->AddObject(curves.Get());
        CRefPtr<CSubScene> second(NewIn<CSubScene>(m_arena));
        second->SetSceneName("Second");
        second->SetActive(false);
        scene->AddSubScene(first.Get());
        scene->AddSubScene(second.Get());
        return scene;
    }

    // As a fixture member it is destroyed after the locals of a test body that refer to its
    // objects.
    CObjectArena m_arena;
};

TEST_F(SceneSerializeTest, RoundTripSharesObjectsAndRewritesIdentically)
{
    CRefPtr<CScene> scene = Build();
    const CBytes bytes = Write(*scene);
    // A second write must match the first, so writing may leave no state behind that changes the
    // next output.
    EXPECT_EQ(Write(*scene), bytes);
    // The count is 0 although the built scene is still alive, so it doesn't count live objects. It
    // must be back at 0 once a write is done.
    EXPECT_EQ(m_arena.GetObjectCount(), 0u);

    // A separate arena keeps the objects read apart from those written. Declared before the
    // reference, it is also destroyed after it.
    CObjectArena arena;
    CRefPtr<CScene> read = Read(arena, bytes);
    EXPECT_STREQ(read->GetSceneName(), "Main");
    EXPECT_EQ(read->GetTime().dEnd, 77.5);
    EXPECT_EQ(read->GetTime().nMode, CSceneTime::kPingPong);
    ASSERT_EQ(read->GetNumSubScenes(), 2);
    CSubScene* pFirst = read->GetSubScene(0);
    EXPECT_STREQ(pFirst->GetSceneName(), "First");
    ASSERT_EQ(pFirst->GetIntervals().size(), 2u);
    EXPECT_EQ(pFirst->GetInterval("loop").dStart, 20.0);
    EXPECT_EQ(pFirst->GetInterval("loop").dEnd, 40.0);
    EXPECT_EQ(pFirst->GetLength(), 40.0);
    EXPECT_FALSE(read->GetSubScene(1)->IsActive());
    ASSERT_EQ(pFirst->GetNumSubAnims(), 3);
    auto* pObject = DynamicCast<CTestAnimatable>(pFirst->GetObject(0).Get());
    ASSERT_NE(pObject, nullptr);
    auto* pShared = DynamicCast<CTestFloatController>(pObject->GetParamController(0).Get());
    ASSERT_NE(pShared, nullptr);
    // Compares addresses, so an equal copy in the second slot would fail here.
    EXPECT_EQ(pObject->GetParamController(1).Get(), pShared);
    EXPECT_EQ(pShared->GetORT(kOrtAfter), static_cast<int>(kOrtLoop));
    auto* pVector = DynamicCast<CVector2Controller>(pFirst->GetObject(1).Get());
    ASSERT_NE(pVector, nullptr);
    EXPECT_FALSE(pVector->IsEnabled());
    EXPECT_TRUE(pObject->IsEnabled());
    auto* pCurves = DynamicCast<CEaseCurveList>(pFirst->GetObject(2).Get());
    ASSERT_NE(pCurves, nullptr);
    EXPECT_EQ(pCurves->GetNumSubAnims(), 1);
    // A scene just read writes the same bytes.
    EXPECT_EQ(Write(*read), bytes);
}

TEST_F(SceneSerializeTest, NullReferenceConsumesNoTag)
{
    CMemFile file;
    CArchive writer(&file, true);
    // The marker written after the null reference shows where the reader stops. If reading took a
    // tag that was never written, or left one behind, the next 32-bit value would not be 0xABCD.
    WriteObjectRef(writer, nullptr, kSceneVersion);
    writer.WriteUInt32(0xABCD);
    CMemFile in(file.GetData(), file.GetSize());
    CArchive reader(&in, false);
    EXPECT_EQ(ReadObjectByClassName(reader, kSceneVersion, {&m_arena, nullptr}).Get(), nullptr);
    EXPECT_EQ(reader.ReadUInt32(), 0xABCDu);
}

TEST_F(SceneSerializeTest, IntervalRoundTripsBitForBitAndShortTimeThrows)
{
    // Neither time would survive a detour through float: 0.1 would come back as about 0.100000001
    // and -1e-300 as negative zero. The checks below use memcmp on the 8 bytes, which also tells
    // 0.0 from -0.0.
    CSceneInterval interval{"intro", 0.1, -1e-300};
    CMemFile file;
    CArchive writer(&file, true);
    EXPECT_EQ(SerializeInterval(writer, interval), 8);
    CSceneInterval read;
    {
        // The block confines this reader, because the truncated read below declares another one
        // under the same name.
        CMemFile in(file.GetData(), file.GetSize());
        CArchive reader(&in, false);
        SerializeInterval(reader, read);
    }
    EXPECT_EQ(read.name, interval.name);
    EXPECT_EQ(std::memcmp(&read.dStart, &interval.dStart, 8), 0);
    EXPECT_EQ(std::memcmp(&read.dEnd, &interval.dEnd, 8), 0);
    // Cut 3 bytes into the first time: name prefix and "intro" take 6 bytes.
    CMemFile cut(file.GetData(), 6 + 3);
    // Of the 9 bytes, 6 go to the name and 3 are left for an 8-byte double, which gives the 3 in
    // the expected message.
    CArchive reader(&cut, false);
    EXPECT_EQ(ErrorOf([&] { SerializeInterval(reader, read); }),
              "Archive serialization error: Cannot read 8 bytes, 3 readed");
}

TEST_F(SceneSerializeTest, ReadingErrorsThrow)
{
    CRefPtr<CScene> scene = Build();
    const CBytes good = Write(*scene);
    // Returns a copy of the good bytes with the first match of pFrom overwritten. Both texts must
    // have the same length: nLength comes from pFrom, and because nothing moves, string prefixes
    // and chunk sizes still fit and the changed name is the one error in the stream.
    auto replace = [&](const char* pFrom, const char* pTo) {
        CBytes bytes = good;
        const std::size_t nLength = std::strlen(pFrom);
        // Written as a sum because bytes.size() - nLength would wrap around for a pattern longer
        // than the data.
        for (std::size_t i = 0; i + nLength <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], pFrom, nLength) == 0) {
                std::memcpy(&bytes[i], pTo, nLength);
                return bytes;
            }
        // A nonfatal failure, since FAIL returns without a value and this lambda has to return
        // bytes.
        ADD_FAILURE() << pFrom;
        return bytes;
    };
    // A null pError marks the truncated case. How many bytes the failing read asks for depends on
    // the field that byte 60 falls into, so just the common part of the archive message is looked
    // for.
    struct CCase {
        CBytes bytes;
        const char* pError;
    };
    CBytes wrongId = good;
    // The first byte belongs to the chunk id that the scene starts with, so this must fail on the
    // file id check.
    wrongId[0] = 'X';
    const CCase cases[] = {
        {replace("SceneTest::CTestAnimatable", "SceneTest::CTestAnimatablf"),
         "Scene serialization error: Unknown class 'SceneTest::CTestAnimatablf'"},
        {wrongId, "Scene.h serialization error: File ID Wrong or Old File Version"},
        {CBytes(good.begin(), good.begin() + 60), nullptr},
    };
    for (const CCase& c : cases) {
        // A new arena for each case keeps whatever a failed read leaves in it away from the next
        // one.
        CObjectArena arena;
        const std::string error = ErrorOf([&] { Read(arena, c.bytes); });
        if (c.pError != nullptr)
            EXPECT_EQ(error, c.pError);
        else
            EXPECT_NE(error.find("Archive serialization error: Cannot read"), std::string::npos) << error;
    }
}

TEST_F(SceneSerializeTest, ClassThatIsNotAnimatableIsRefused)
{
    // Both names must be registered, or the message would be the one for an unknown class. The
    // stream ends after the reference, so the refusal has to come before the reader looks for a
    // body; reading on would give an archive error instead.
    for (const char* pName : {"Engine::Scene::CTimeValue", "SceneTest::CTestNotAnimatable"}) {
        CMemFile file;
        CArchive writer(&file, true);
        writer.WriteString(pName);
        writer.WriteUInt32(1);
        CMemFile in(file.GetData(), file.GetSize());
        CArchive reader(&in, false);
        EXPECT_EQ(ErrorOf([&] { ReadObjectByClassName(reader, kSceneVersion, {&m_arena, nullptr}); }),
                  std::string("Scene serialization error: Can't create object of class '") + pName + "'");
    }
}

// Hand-built scene streams.
class CSceneStream {
public:
    // Opens the archive for writing. m_file is declared ahead of m_ar, so it is there for the
    // whole life of the archive that points to it.
    CSceneStream() : m_ar(&m_file, true) {}
    CArchive& Ar() { return m_ar; }
    // Callers first end the chunks they opened with BeginChunk, even in streams that are meant to
    // stop early.
    CBytes Bytes() { return ::BytesOf(m_file); }

    // Writes the start of a scene and leaves its chunk open for the caller to end. From version
    // 258 on, a 32-bit zero follows the time and the caller goes on with the number of sub-scenes.
    // For 257 the caller goes straight to the object count of the one sub-scene.
    void Scene(std::uint32_t nVersion, std::uint32_t nId = kChunkScene)
    {
        m_ar.BeginChunk(nId, nVersion);
        m_ar.WriteString("S");
        Time();
        if (nVersion >= 258)
            m_ar.WriteUInt32(0);
    }
    // Writes start 1.5, end 9, scale 2, mode 1 and the no-loop flag set. SceneVersionGates checks
    // the start, the mode and the flag.
    void Time()
    {
        m_ar.BeginChunk(kChunkSceneTime, 257);
        double dStart = 1.5, dEnd = 9.0;
        SerializeDouble(m_ar, dStart);
        SerializeDouble(m_ar, dEnd);
        m_ar.WriteFloat(2.0f);
        m_ar.WriteUInt32(1);
        m_ar.WriteBoolAsInt(true);
        m_ar.EndChunk();
    }
    // An object reference with its 0xCCDD chunk left open for the parameter block.
    void Ref(const char* pClass, std::uint32_t nTag) 
    {
        // Writes just the class name and the tag and opens no chunk. With a tag already used in
        // the stream this is the whole reference; for a new object the caller goes on with
        // OpenAnimatable.
        m_ar.WriteString(pClass);
        m_ar.WriteUInt32(nTag);
    }
    // Leaves its chunk open. From version 258 on it repeats the class name, and the caller adds
    // the parameter count followed by pairs of name and controller. Below 258 pClass is not
    // written, and parameters come in a kChunkOldParams chunk, if there are any.
    void OpenAnimatable(const char* pClass, std::uint32_t nVersion = 258)
    {
        m_ar.BeginChunk(kChunkAnimatable, nVersion);
        m_ar.WriteUInt32(0);
        if (nVersion >= 258)
            m_ar.WriteString(pClass);
    }
    // A complete animatable part without parameters.
    void Animatable(const char* pClass, std::uint32_t nTag)
    {
        Ref(pClass, nTag);
        OpenAnimatable(pClass);
        m_ar.WriteUInt32(0);
        m_ar.EndChunk();
    }
    // A complete float controller body after its reference.
    void FloatController(std::uint32_t nTag, std::uint32_t nChunk = kChunkController)
    {
        // Another chunk id gives a controller whose reference and animatable part are right while
        // its own chunk is not, which the wrong inner chunk case uses.
        Animatable("SceneTest::CTestFloatController", nTag);
        ControllerChunk(nChunk);
    }
    // The out-of-range chunk of every controller.
    void ControllerChunk(std::uint32_t nChunk = kChunkController)
    {
        m_ar.BeginChunk(nChunk, 1);
        m_ar.WriteUInt32(0);
        m_ar.WriteUInt32(0);
        m_ar.EndChunk();
    }
    // An object of the older layout up to its own data: its reference (the tag unused) and an empty parameter block
    // naming its class.
    void OldLayoutHead(const char* pClass)
    {
        // The class name in the parameter block decides what is created, not the "x" written here.
        // The headers are written whole with size 0, so no EndChunk belongs to them and callers
        // must not count them when they close their chunks.
        m_ar.WriteString("x");
        m_ar.WriteUInt32(7);
        m_ar.WriteChunkHeader(kChunkAnimatable, 1, 0);
        m_ar.WriteUInt32(0);
        m_ar.WriteChunkHeader(kChunkOldParams, 1, 0);
        m_ar.WriteInt8(0);
        m_ar.WriteString(pClass);
        m_ar.WriteUInt32(0);
        m_ar.WriteChunkHeader(kChunkOldObjectEnd, 1, 0);
    }
    // A sub-scene of the older layout, up to its objects (nObjects of them, in the older layout too). Its own data
    // is, as a version-263 scene hands it down, its animatable chunk and the head of its body. Chunk sizes are
    // left 0, which these readers do not look at, so that any depth can be written.
    void OldLayoutSubScene(std::uint32_t nObjects, std::uint32_t nBodyVersion = 261)
    {
        // The class is named twice, in the head and again in the sub-scene's own animatable chunk.
        // The caller writes nObjects objects next, or fewer if the stream is meant to run out.
        OldLayoutHead("Engine::Scene::CSubScene");
        m_ar.WriteChunkHeader(kChunkAnimatable, 258, 0);
        m_ar.WriteUInt32(0);
        m_ar.WriteString("Engine::Scene::CSubScene");
        m_ar.WriteUInt32(0);
        // The body version decides how the nested objects are read: the tests give 260 and 261
        // objects in the older layout, and 262 and 263 objects with a reference, a tag and a body.
        m_ar.WriteChunkHeader(kChunkSubScene, nBodyVersion, 0);
        m_ar.WriteString("Sub");
        m_ar.WriteUInt32(nObjects);
        double dLength = 1.0;
        SerializeDouble(m_ar, dLength);
        m_ar.WriteUInt32(1);
    }
    // Writes the fields a version has, in order: a leading zero from 263 on, name, object count,
    // length from 259 on and active flag from 260 on. Version 259 thus ends with the length 33,
    // while 262 adds a flag of 0. The chunk stays open for the objects.
    void SubSceneBody(std::uint32_t nVersion, std::uint32_t nObjects, std::uint32_t nId = kChunkSubScene)
    {
        m_ar.BeginChunk(nId, nVersion);
        if (nVersion >= 263)
            m_ar.WriteUInt32(0);
        m_ar.WriteString("Sub");
        m_ar.WriteUInt32(nObjects);
        double dLength = 33.0;
        if (nVersion >= 259)
            SerializeDouble(m_ar, dLength);
        if (nVersion >= 260)
            m_ar.WriteUInt32(0);
    }

private:
    CMemFile m_file;
    CArchive m_ar;
};

// Reads hand-built streams into one arena that lasts for the whole test, so a test can read
// several and then ask the arena what is still alive.
class SceneGateTest : public ::testing::Test {
protected:
    CRefPtr<CScene> ReadBytes(const CBytes& bytes) { return Read(m_arena, bytes); }
    // Gives the message of the exception the read throws. Should the read succeed, the scene is
    // dropped at once.
    std::string Error(const CBytes& bytes)
    {
        return ErrorOf([&] { ReadBytes(bytes); });
    }

    CObjectArena m_arena;
};

// Version 257 has no list of sub-scenes: its data forms a single one, which gets the name
// SubScene1. An older version and a wrong chunk id are refused with the same message.
TEST_F(SceneGateTest, SceneVersionGates)
{
    {
        CSceneStream s;
        s.Scene(257);
        s.Ar().WriteUInt32(0);  // the sub-scene's object count
        s.Ar().EndChunk();
        CRefPtr<CScene> scene = ReadBytes(s.Bytes());
        ASSERT_EQ(scene->GetNumSubScenes(), 1);
        EXPECT_STREQ(scene->GetSubScene(0)->GetSceneName(), "SubScene1");
        EXPECT_EQ(scene->GetTime().dStart, 1.5);
        EXPECT_EQ(scene->GetTime().nMode, 1u);
        EXPECT_TRUE(scene->GetTime().bNoLoop);
    }
    // One value is wrong in each pair: version 256 under the right id, then version 263 under
    // another id.
    for (const auto& [nVersion, nId] : {std::pair<std::uint32_t, std::uint32_t>{256, kChunkScene}, {263, 0x4E454354}}) {
        CSceneStream s;
        s.Scene(nVersion, nId);
        s.Ar().WriteUInt32(0);
        s.Ar().EndChunk();
        EXPECT_EQ(Error(s.Bytes()), "Scene.h serialization error: File ID Wrong or Old File Version") << nVersion;
    }
}

TEST_F(SceneGateTest, SubSceneVersionGates)
{
    struct CCase {
        std::uint32_t nVersion;
        bool bActive;
    };
    // A version-262 body carries the active flag, written as 0, so the sub-scene comes back
    // inactive. Version 259 has no flag, and its sub-scene must come back active. Neither version
    // yields intervals.
    for (const CCase& c : {CCase{262, false}, CCase{259, true}}) {
        CSceneStream s;
        s.Scene(263);
        s.Ar().WriteUInt32(1);
        s.Animatable("Engine::Scene::CSubScene", 1);
        s.SubSceneBody(c.nVersion, 0);
        // Two calls, for the sub-scene body and the scene; Animatable has already ended its own
        // chunk.
        s.Ar().EndChunk();
        s.Ar().EndChunk();
        CRefPtr<CScene> scene = ReadBytes(s.Bytes());
        ASSERT_EQ(scene->GetNumSubScenes(), 1);
        CSubScene* pSub = scene->GetSubScene(0);
        EXPECT_TRUE(pSub->GetIntervals().empty());
        EXPECT_STREQ(pSub->GetSceneName(), "Sub");
        EXPECT_EQ(pSub->GetLength(), 33.0);
        EXPECT_EQ(pSub->IsActive(), c.bActive) << c.nVersion;
    }
    CSceneStream s;
    s.Scene(263);
    s.Ar().WriteUInt32(1);
    s.Animatable("Engine::Scene::CSubScene", 1);
    // The version is right but the chunk id is not. The sub-scene reports this with a message of
    // its own that names neither a class nor a chunk.
    s.SubSceneBody(263, 0, 0x43534254);
    s.Ar().EndChunk();
    s.Ar().EndChunk();
    EXPECT_EQ(Error(s.Bytes()), "SubScene serialization error");
}

TEST_F(SceneGateTest, ForeignChunkInPlaceOfTheTimeIsSkipped)
{
    CSceneStream s;
    CArchive& ar = s.Ar();
    ar.BeginChunk(kChunkScene, 263);
    ar.WriteString("S");
    // The reader looks for the time chunk here. It must skip this one, payload included, and take
    // the time fields straight from the scene chunk: start 4, end 8, scale 3, mode 2. If it
    // stopped short of the payload's end, part of 0xFFFFFFFF would be read as the start time.
    ar.BeginChunk(0x1234, 1);
    ar.WriteUInt32(0xFFFFFFFF);
    ar.EndChunk();
    double dStart = 4.0, dEnd = 8.0;
    SerializeDouble(ar, dStart);
    SerializeDouble(ar, dEnd);
    ar.WriteFloat(3.0f);
    ar.WriteUInt32(2);
    ar.WriteBoolAsInt(false);
    // The first zero is the field that follows the time from version 258 on, the second is the
    // number of sub-scenes.
    ar.WriteUInt32(0);
    ar.WriteUInt32(0);
    ar.EndChunk();
    CRefPtr<CScene> scene = ReadBytes(s.Bytes());
    EXPECT_EQ(scene->GetTime().dStart, 4.0);
    EXPECT_EQ(scene->GetTime().dEnd, 8.0);
    EXPECT_EQ(scene->GetTime().fScale, 3.0f);
    EXPECT_EQ(scene->GetTime().nMode, 2u);
}

// Writes a sub-scene (tag 1) of version 263 whose one object is written by the callback.
template <class TObject>
CBytes OneObjectScene(TObject writeObject, std::uint32_t nSubVersion = 263, std::uint32_t nSubChunk = 258)
{
    // The callback must end the chunks it opens, because the last two EndChunk calls are meant for
    // the sub-scene body and the scene. nSubVersion selects the object layout the callback has to
    // write. With nSubChunk 257 the sub-scene's animatable part has neither a class name nor a
    // parameter count.
    CSceneStream s;
    s.Scene(263);
    s.Ar().WriteUInt32(1);
    s.Ref("Engine::Scene::CSubScene", 1);
    s.OpenAnimatable("Engine::Scene::CSubScene", nSubChunk);
    if (nSubChunk >= 258)
        s.Ar().WriteUInt32(0);
    s.Ar().EndChunk();
    s.SubSceneBody(nSubVersion, 1);
    writeObject(s);
    s.Ar().EndChunk();
    s.Ar().EndChunk();
    return s.Bytes();
}

// In this block a controller that doesn't fit is dropped and the read goes on. Of the three
// entries, A gets its float controller, B stays empty because it was given a CVector2Controller,
// and Missing matches no parameter. The object still has two parameters afterwards.
TEST_F(SceneGateTest, OldParameterBlockDropsControllersOfAnotherValueType)
{
    const CBytes bytes = OneObjectScene(
        [](CSceneStream& s) {
            CArchive& ar = s.Ar();
            s.Ref("SceneTest::CTestAnimatable", 2);
            s.OpenAnimatable("", 257);
            ar.BeginChunk(kChunkOldParams, 1);
            // Here the flag is written as an int, while the older object layout has a single byte
            // in this place.
            ar.WriteBoolAsInt(true);
            ar.WriteString("SceneTest::CTestAnimatable");
            ar.WriteUInt32(3);
            ar.WriteString("A");
            s.FloatController(3);
            ar.WriteString("B");
            s.Animatable("Engine::Scene::CVector2Controller", 4);
            ar.BeginChunk(kChunkController, 1);
            ar.WriteUInt32(0);
            ar.WriteUInt32(0);
            ar.EndChunk();
            ar.WriteString("Missing");
            s.FloatController(5);
            ar.EndChunk();
            ar.EndChunk();
        },
        263, 257);
    CRefPtr<CScene> scene = ReadBytes(bytes);
    CSubScene* pSub = scene->GetSubScene(0);
    ASSERT_EQ(pSub->GetNumSubAnims(), 1);
    auto* pObject = DynamicCast<CTestAnimatable>(pSub->GetObject(0).Get());
    ASSERT_NE(pObject, nullptr);
    EXPECT_NE(DynamicCast<CTestFloatController>(pObject->GetParamController(0).Get()), nullptr);
    EXPECT_EQ(pObject->GetParamController(1).Get(), nullptr);
    EXPECT_EQ(pObject->GetNumParams(), 2);
}

// The class comes from the parameter block, not from the name and tag in front. The entries are
// matched against the object's sub-anim names, so B lands at index 1, index 0 stays empty and the
// controller under Nope is read and dropped. The kChunkOldObjectEnd header follows the last entry,
// and then comes the object's own data.
TEST_F(SceneGateTest, OldObjectLayoutCreatesByClassNameAndAttachesBySubAnimName)
{
    const CBytes bytes = OneObjectScene(
        [](CSceneStream& s) {
            CArchive& ar = s.Ar();
            ar.WriteString("ignored");
            ar.WriteUInt32(77);
            ar.WriteChunkHeader(kChunkAnimatable, 1, 0);
            ar.WriteUInt32(0);
            ar.WriteChunkHeader(kChunkOldParams, 1, 0);
            ar.WriteInt8(0);
            ar.WriteString("SceneTest::CTestAnimatable");
            ar.WriteUInt32(2);
            ar.WriteString("B");
            s.FloatController(3);
            ar.WriteString("Nope");
            s.FloatController(4);
            ar.WriteChunkHeader(kChunkOldObjectEnd, 1, 0);
            // The object's own data.
            s.OpenAnimatable("SceneTest::CTestAnimatable");
            ar.WriteUInt32(0);
            ar.EndChunk();
        },
        261);
    CRefPtr<CScene> scene = ReadBytes(bytes);
    CSubScene* pSub = scene->GetSubScene(0);
    ASSERT_EQ(pSub->GetNumSubAnims(), 1);
    auto* pObject = DynamicCast<CTestAnimatable>(pSub->GetObject(0).Get());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetParamController(0).Get(), nullptr);
    EXPECT_NE(pObject->GetParamController(1).Get(), nullptr);
}

TEST_F(SceneGateTest, ReadingFailuresThrowTheirErrors)
{
    // An object whose parameter "A" refers to the given tag and class.
    auto objectReferring = [](const char* pClass, std::uint32_t nTag) {
        // Captures by value because the returned callback outlives this call and its parameters.
        return [=](CSceneStream& s) {
            s.Ref("SceneTest::CTestAnimatable", 2);
            s.OpenAnimatable("SceneTest::CTestAnimatable");
            s.Ar().WriteUInt32(1);
            s.Ar().WriteString("A");
            // A bare reference without a body, since tags 1 and 2 are already known when the
            // reader gets here.
            s.Ref(pClass, nTag);
            s.Ar().EndChunk();
        };
    };
    CSceneStream huge;
    huge.Scene(263);
    // Announces a million sub-scenes and supplies none, so the read has to stop with an archive
    // error at the missing data.
    huge.Ar().WriteUInt32(1000000);
    huge.Ar().EndChunk();
    CSceneStream cut;
    cut.Scene(263);
    cut.Ar().EndChunk();
    CBytes cutBytes = cut.Bytes();
    // Chunk header (12), name (2), time header (12), then 3 bytes of the start time.
    cutBytes.resize(12 + 2 + 12 + 3);
    // An empty error means that just the start of the archive message is compared.
    struct CCase {
        const char* pName;
        CBytes bytes;
        std::string error;
    };
    // In the two reference loop cases, tags 1 and 2 belong to the sub-scene and the object still
    // being read. Accepting either would make an object its own descendant.
    const CCase cases[] = {
        {"unknown class", OneObjectScene([](CSceneStream& s) { s.Ref("SceneTest::CNoSuchClass", 2); }),
         "Scene serialization error: Unknown class 'SceneTest::CNoSuchClass'"},
        {"not animatable", OneObjectScene([](CSceneStream& s) { s.Ref("Engine::Scene::CTimeValue", 2); }),
         "Scene serialization error: Can't create object of class 'Engine::Scene::CTimeValue'"},
        {"wrong inner chunk", OneObjectScene([](CSceneStream& s) { s.FloatController(2, 0x1081); }),
         "Scene serialization error: Unexpected chunk 0x1081 (expected 0x1080)"},
        {"reference to the enclosing sub-scene", OneObjectScene(objectReferring("Engine::Scene::CSubScene", 1)),
         "Scene serialization error: Reference loop"},
        {"reference to ancestor", OneObjectScene(objectReferring("SceneTest::CTestAnimatable", 2)),
         "Scene serialization error: Reference loop"},
        // A scene read in a sub-scene would start the object table over in the middle of the read.
        {"scene as an object", OneObjectScene([](CSceneStream& s) { s.Ref("Engine::Scene::CScene", 2); }),
         "Scene serialization error: Object of class 'Engine::Scene::CScene' can't be used here"},
        // It would fail on every frame it is played.
        {"controller of another value type",
         OneObjectScene([](CSceneStream& s) {
             s.Ref("SceneTest::CTestAnimatable", 2);
             s.OpenAnimatable("SceneTest::CTestAnimatable");
             s.Ar().WriteUInt32(1);
             s.Ar().WriteString("A");
             // Parameter A takes a float controller. In this layout the mismatch is an error,
             // unlike in the version-257 parameter block, where the controller is dropped.
             s.Animatable("Engine::Scene::CVector2Controller", 3);
             s.ControllerChunk();
             s.Ar().EndChunk();
         }),
         "Scene serialization error: Controller of class 'Engine::Scene::CVector2Controller' can't drive 'A'"},
        {"controller of another value type in the older object layout",
         OneObjectScene(
             [](CSceneStream& s) {
                 // The older object layout has a kChunkOldParams header too, yet the mismatch
                 // throws here as well instead of dropping the controller.
                 CArchive& ar = s.Ar();
                 ar.WriteString("ignored");
                 ar.WriteUInt32(77);
                 ar.WriteChunkHeader(kChunkAnimatable, 1, 0);
                 ar.WriteUInt32(0);
                 ar.WriteChunkHeader(kChunkOldParams, 1, 0);
                 ar.WriteInt8(0);
                 ar.WriteString("SceneTest::CTestAnimatable");
                 ar.WriteUInt32(1);
                 ar.WriteString("A");
                 s.Animatable("Engine::Scene::CVector2Controller", 3);
                 s.ControllerChunk();
                 ar.WriteChunkHeader(kChunkOldObjectEnd, 1, 0);
                 s.OpenAnimatable("SceneTest::CTestAnimatable");
                 ar.WriteUInt32(0);
                 ar.EndChunk();
             },
             261),
         "Scene serialization error: Controller of class 'Engine::Scene::CVector2Controller' can't drive 'A'"},
        {"count beyond the bytes left", huge.Bytes(), ""},
        {"cut inside a double", cutBytes, "Archive serialization error: Cannot read 8 bytes, 3 readed"},
    };
    for (const CCase& c : cases) {
        CObjectArena arena;
        const std::string error = ErrorOf([&] { Read(arena, c.bytes); });
        // rfind with position 0 can match just at the start of the text, so this is a prefix
        // check.
        if (c.error.empty())
            EXPECT_EQ(error.rfind("Archive serialization error: Cannot read", 0), 0u) << c.pName << ": " << error;
        else
            EXPECT_EQ(error, c.error) << c.pName;
    }
}

// Sub-scenes of the older layout nest their objects without a tag: 50,000 of them ran the stack out. The nesting is
// counted on every path that reads a nested object.
TEST_F(SceneGateTest, NestingPastTheCapIsRefusedOnEveryPath)
{
    // A scene whose sub-scene holds a chain of nLevels sub-scenes of the older layout.
    auto nested = [](std::size_t nLevels) {
        // The outer sub-scene is a level of its own, so the nesting is nLevels + 1 deep. Each link
        // announces one object, the next link, and the last announces none. Two chunks stay open,
        // the scene and the outer body, hence two EndChunk calls at any depth.
        CSceneStream s;
        s.Scene(263);
        s.Ar().WriteUInt32(1);
        s.Animatable("Engine::Scene::CSubScene", 1);
        s.SubSceneBody(261, 1);
        for (std::size_t i = 1; i <= nLevels; ++i)
            s.OldLayoutSubScene(i < nLevels ? 1 : 0);
        s.Ar().EndChunk();
        s.Ar().EndChunk();
        return s.Bytes();
    };
    EXPECT_EQ(Error(nested(50000)), "Scene serialization error: Objects nested too deep");
    // Clears what the arena still tracks of the failed read. Nothing may be alive after that, and
    // the read depth must have unwound to 0, or the next read would start with part of the cap
    // used up.
    m_arena.ClearObjects();
    EXPECT_EQ(m_arena.GetLiveCount(), 0);
    EXPECT_EQ(m_arena.GetReadDepth(), 0u);

    // At the cap's depth, the sub-scene read by reference counted in, the scene is read.
    CRefPtr<CScene> scene = ReadBytes(nested(CObjectArena::kMaxReadDepth - 1));
    // Follows the first child downwards and counts the sub-scenes that have one. For nested(2)
    // these are the outer sub-scene and the first link; the last link is empty and ends the loop,
    // so the result is 2, the argument of nested.
    std::size_t nDepth = 0;
    for (CAnimatable* pAt = scene->GetSubScene(0); pAt != nullptr && pAt->GetNumSubAnims() > 0;
         pAt = pAt->GetSubAnim(0).Get())
        ++nDepth;
    EXPECT_EQ(nDepth, CObjectArena::kMaxReadDepth - 1);
    scene->DeleteMe();
}

// A read cut short leaves nothing behind: the sub-scene of a version-259 scene and an object of the older layout
// are dropped with what they read, though no owner took them yet.
TEST_F(SceneGateTest, ReadsCutShortLeaveNoObjectsBehind)
{
    // Version 259 stores the sub-scene body right after the count, with no reference in front. The
    // body announces 2 objects and one is written, so the data runs out at the second.
    CSceneStream oldScene;
    oldScene.Scene(259);
    oldScene.Ar().WriteUInt32(1);
    oldScene.SubSceneBody(260, 2);
    oldScene.OldLayoutHead("SceneTest::CTestAnimatable");
    oldScene.OpenAnimatable("SceneTest::CTestAnimatable");
    oldScene.Ar().WriteUInt32(0);
    oldScene.Ar().EndChunk();
    oldScene.Ar().EndChunk();
    oldScene.Ar().EndChunk();
    const CBytes oldObject = OneObjectScene(
        [](CSceneStream& s) {
            // The outer body is version 261 and takes a sub-scene of the older layout. That one
            // has body version 262, so its object comes with a reference and a tag. It announces 2
            // objects, and the data ends after the first.
            s.OldLayoutSubScene(2, 262);
            s.Animatable("SceneTest::CTestAnimatable", 5);
        },
        261);
    for (const CBytes& bytes : {oldScene.Bytes(), oldObject}) {
        const std::string error = Error(bytes);
        EXPECT_EQ(error.rfind("Archive serialization error: Cannot read", 0), 0u) << error;
        // Both streams are read into the same arena, so the live count has to drop to 0 after each
        // of them.
        m_arena.ClearObjects();
        EXPECT_EQ(m_arena.GetLiveCount(), 0);
    }
}

// Each value controller stores its component controllers under the names it gives them and gets them back.
TEST_F(SceneGateTest, ValueControllersKeepTheirComponentControllers)
{
    const char* const classes[] = {"Engine::Scene::CVector2Controller", "Engine::Scene::CVector3Controller",
                                   "Engine::Scene::CVector4Controller", "Engine::Scene::CRGBAController",
                                   "Engine::Scene::CEuler3Controller"};
    for (const char* pClass : classes) {
        CRefPtr<CAnimatable> controller(
            CreateObjectOfType(Engine::Reflection::GetTypeRegistry().GetInstance().FindType(pClass), {&m_arena, nullptr}));
        // At least two components are needed for a mix-up between them to show.
        ASSERT_GE(controller->GetNumParams(), 2) << pClass;
        for (int i = 0; i < controller->GetNumParams(); ++i) {
            CRefPtr<CTestFloatController> component(NewIn<CTestFloatController>(m_arena));
            // The index serves as the out-of-range mode, so the components can be told apart after
            // the read: swapped X and Y would report 1 and 0 instead of 0 and 1.
            component->SetORT(static_cast<std::uint32_t>(i), kOrtAfter);
            controller->AttachParamController(i, component.Get());
        }
        const CBytes bytes = WriteObject(*controller);
        CObjectArena arena;
        CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
        ASSERT_NE(read.Get(), nullptr) << pClass;
        for (int i = 0; i < controller->GetNumParams(); ++i) {
            auto* pComponent = DynamicCast<CTestFloatController>(read->GetParamController(i).Get());
            ASSERT_NE(pComponent, nullptr) << pClass << " " << controller->GetSubAnimName(i).CStr();
            EXPECT_EQ(pComponent->GetORT(kOrtAfter), i) << pClass;
        }
        // Equal bytes also cover the parts of the object that the loop above doesn't look at.
        EXPECT_EQ(WriteObject(*read), bytes) << pClass;
        read->DeleteMe();
        controller->DeleteMe();
    }
}

TEST_F(SceneGateTest, SharedTagOfAnotherClassIsRefused)
{
    CSceneStream s;
    s.Scene(263);
    // The first sub-scene is complete before the second one is read, so the reference to its tag 1
    // from inside the second is no loop. It is refused because the tag leads to a sub-scene where
    // parameter A takes a controller.
    s.Ar().WriteUInt32(2);
    s.Animatable("Engine::Scene::CSubScene", 1);
    s.SubSceneBody(263, 0);
    s.Ar().EndChunk();
    s.Animatable("Engine::Scene::CSubScene", 2);
    s.SubSceneBody(263, 1);
    s.Ref("SceneTest::CTestAnimatable", 3);
    s.OpenAnimatable("SceneTest::CTestAnimatable");
    s.Ar().WriteUInt32(1);
    s.Ar().WriteString("A");
    s.Ref("Engine::Scene::CSubScene", 1);
    s.Ar().EndChunk();
    s.Ar().EndChunk();
    s.Ar().EndChunk();
    EXPECT_EQ(Error(s.Bytes()), "Scene serialization error: Object of class 'Engine::Scene::CSubScene' can't be used here");
}

TEST(DefaultControllerTableTest, BuiltFromTheRegisteredDefaults)
{
    using Engine::Reflection::DescriptorOf;
    const CDefaultControllerTable& table = GetDefaultControllerTable();
    auto named = [](const char* pName) { return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(pName); };
    const std::pair<const char*, const char*> expected[] = {
        {"Engine::Geometry::CVector2", "Engine::Scene::CVector2Controller"},
        {"Engine::Geometry::CVector3", "Engine::Scene::CVector3Controller"},
        {"Engine::Geometry::CAXYZ", "Engine::Scene::CEuler3Controller"},
        {"Engine::Geometry::CVector4", "Engine::Scene::CRGBAController"},
        {"float", "Engine::Scene::CLinearFloatCtrl"},
        {"bool", "Engine::Scene::CStepBoolCtrl"},
    };
    // Together with the six different value types found below, this size leaves no room for a
    // further entry.
    EXPECT_EQ(table.size(), 6u);
    for (const auto& [pValue, pController] : expected) {
        ASSERT_NE(named(pValue), nullptr) << pValue;
        const auto it = table.find(named(pValue));
        // Ends the test before the iterator would be dereferenced for a value type without an
        // entry.
        ASSERT_NE(it, table.end()) << pValue;
        EXPECT_EQ(it->second, named(pController)) << pValue;
    }
    Engine::Reflection::CType* pVector2 = named("Engine::Scene::CVector2Controller");
    // The repeated class is not next to its first occurrence, so comparing neighbours alone would
    // miss it. The message gives the value type without its namespaces, not the controller.
    EXPECT_EQ(ErrorOf([&] { BuildDefaultControllerTable({pVector2, named("Engine::Scene::CVector3Controller"), pVector2}); }),
              "Duplicate default controller for type 'CVector2'");
}

TEST(DisplayNameAttributeTest, FoundByItsClassNode)
{
    using Engine::Reflection::CDisplayNameAttribute;
    // The attribute is asked for by its C++ type and comes back as that type, so no cast is
    // needed. A class without one gives null, as the last check shows.
    const auto* pAttribute =
        Engine::Reflection::DescriptorOf<CTestUntypedController>()->FindAttribute<CDisplayNameAttribute>();
    ASSERT_NE(pAttribute, nullptr);
    EXPECT_EQ(pAttribute->GetDisplayName(), Engine::CString("Step Controller"));
    EXPECT_EQ(Engine::Reflection::DescriptorOf<CTestFloatController>()->FindAttribute<CDisplayNameAttribute>(), nullptr);
}

}  // namespace
