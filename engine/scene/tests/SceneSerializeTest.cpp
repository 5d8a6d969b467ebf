#include "engine/scene/SceneSerialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/MemFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ValueControllers.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using TestSupport::ErrorOf;

using CBytes = std::vector<std::uint8_t>;

CBytes Bytes(CMemFile& file)
{
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

CBytes Write(CScene& scene)
{
    CMemFile file;
    CArchive ar(&file, true);
    SerializeScene(ar, scene);
    return Bytes(file);
}

// Reads a scene from the bytes into a scene of the arena.
CRefPtr<CScene> Read(CObjectArena& arena, const CBytes& bytes)
{
    CRefPtr<CScene> scene(NewIn<CScene>(arena));
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    SerializeScene(ar, *scene);
    return scene;
}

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

    CObjectArena m_arena;
};

TEST_F(SceneSerializeTest, RoundTripSharesObjectsAndRewritesIdentically)
{
    CRefPtr<CScene> scene = Build();
    const CBytes bytes = Write(*scene);
    EXPECT_EQ(Write(*scene), bytes);
    EXPECT_EQ(m_arena.GetObjectCount(), 0u);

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
    WriteObjectRef(writer, nullptr, kSceneVersion);
    writer.WriteUInt32(0xABCD);
    CMemFile in(file.GetData(), file.GetSize());
    CArchive reader(&in, false);
    EXPECT_EQ(ReadObjectByClassName(reader, kSceneVersion, {&m_arena, nullptr}).Get(), nullptr);
    EXPECT_EQ(reader.ReadUInt32(), 0xABCDu);
}

TEST_F(SceneSerializeTest, IntervalRoundTripsBitForBitAndShortTimeThrows)
{
    CSceneInterval interval{"intro", 0.1, -1e-300};
    CMemFile file;
    CArchive writer(&file, true);
    EXPECT_EQ(SerializeInterval(writer, interval), 8);
    CSceneInterval read;
    {
        CMemFile in(file.GetData(), file.GetSize());
        CArchive reader(&in, false);
        SerializeInterval(reader, read);
    }
    EXPECT_EQ(read.name, interval.name);
    EXPECT_EQ(std::memcmp(&read.dStart, &interval.dStart, 8), 0);
    EXPECT_EQ(std::memcmp(&read.dEnd, &interval.dEnd, 8), 0);
    // Cut 3 bytes into the first time: name prefix and "intro" take 6 bytes.
    CMemFile cut(file.GetData(), 6 + 3);
    CArchive reader(&cut, false);
    EXPECT_EQ(ErrorOf([&] { SerializeInterval(reader, read); }),
              "Archive serialization error: Cannot read 8 bytes, 3 readed");
}

TEST_F(SceneSerializeTest, ReadingErrorsThrow)
{
    CRefPtr<CScene> scene = Build();
    const CBytes good = Write(*scene);
    auto replace = [&](const char* pFrom, const char* pTo) {
        CBytes bytes = good;
        const std::size_t nLength = std::strlen(pFrom);
        for (std::size_t i = 0; i + nLength <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], pFrom, nLength) == 0) {
                std::memcpy(&bytes[i], pTo, nLength);
                return bytes;
            }
        ADD_FAILURE() << pFrom;
        return bytes;
    };
    struct CCase {
        CBytes bytes;
        const char* pError;
    };
    CBytes wrongId = good;
    wrongId[0] = 'X';
    const CCase cases[] = {
        {replace("SceneTest::CTestAnimatable", "SceneTest::CTestAnimatablf"),
         "Scene serialization error: Unknown class 'SceneTest::CTestAnimatablf'"},
        {wrongId, "Scene.h serialization error: File ID Wrong or Old File Version"},
        {CBytes(good.begin(), good.begin() + 60), nullptr},
    };
    for (const CCase& c : cases) {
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

}  // namespace
