/*
 * Checks the list of sprite files a place document keeps: reading it from a chunk, loading the
 * files it names, binding references to sprites by name, and reporting what could not be found.
 * ListChunk builds the chunk bytes, ReadList feeds them to a document, and the fixture puts a real
 * sprite file on disk for the load to open. Reading only creates the file and reference records;
 * sprites are bound by a later load. The last test runs the same path with the run-time list,
 * whose files come from a shared manager.
 */
#include "engine/core/FileManager.h"
#include "engine/core/PlaceException.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CRefPtr;
using Engine::CString;
using PlaceTests::CBytes;
using PlaceTests::CTestPlace;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// One reference record: the key is what documents look it up by, and the name is what ties it to a
// sprite when its file is loaded.
struct SRef {
    uint32_t nKey;
    const char* sName;
};
struct SFile {
    const char* sName;
    std::vector<SRef> refs;
};

// Chunk 0x9090 of the files; version 4098 has no total.
CBytes ListChunk(const std::vector<SFile>& files, uint32_t nVersion = 4099, uint32_t nRefId = 0x2020)
{
    CByteWriter w;
    w.U32(0x9090).U32(nVersion).U32(0);
    uint32_t nTotal = 0;
    for (const SFile& file : files)
        nTotal += static_cast<uint32_t>(file.refs.size());
    // The total counts the references of all files together. Two files with one reference each
    // give 2.
    if (nVersion >= 4099)
        w.U32(nTotal);
    w.U32(static_cast<uint32_t>(files.size()));
    for (const SFile& file : files) {
        // Names are written as one length byte and then the characters, so a name here has to stay
        // under 256 characters.
        w.U8(static_cast<uint8_t>(std::string(file.sName).size())).Bytes(file.sName);
        w.U32(static_cast<uint32_t>(file.refs.size()));
        for (const SRef& ref : file.refs) {
            // The record id is a parameter so that a test can write a wrong one inside an
            // otherwise good chunk.
            w.U32(nRefId).U32(257).U32(0).U32(ref.nKey);
            w.U8(static_cast<uint8_t>(std::string(ref.sName).size())).Bytes(ref.sName);
            w.U32(0).U32(0).I32(-1).I32(-1).U32(0).U32(0);
        }
    }
    return w.Data();
}

void ReadList(CPlaceDocument& document, const CBytes& bytes)
{
    ReadBytes(bytes, [&](CArchive& ar) { document.GetSpriteFiles().Serialize(ar); });
}

// A loose data folder with a sprite file of the named sprites (the door has two frames).
class PlaceSpriteFilesTest : public ::testing::Test {
protected:
    PlaceSpriteFilesTest()
    {
        // The file manager is one object for the whole process. It is reset here and again in the
        // destructor, so the folder of one test does not stay in use for the next.
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        SprSDK::CSprFile spr;
        for (const char* sName : {"door", "window"}) {
            SprSDK::CAnimSpriteData* pSprite = spr.CreateSprite();
            pSprite->m_Name = sName;
            // Only the door gets frames, which gives the frame-count checks a sprite with a known
            // count of 2.
            if (std::string(sName) == "door") {
                pSprite->m_Frames.emplace_back(pSprite);
                pSprite->m_Frames.emplace_back(pSprite);
            }
            spr.AddSprite(pSprite);
        }
        const std::vector<uint8_t> bytes = TestSupport::WriteSprBytes(spr);
        m_dir.Write("spr/a.spr", std::string(bytes.begin(), bytes.end()));
    }
    // The destructor body runs before members are destroyed, so the manager is reset while the
    // temporary folder still exists.
    ~PlaceSpriteFilesTest() override { CFileManager::GetInstance().Reset(); }

    TestSupport::CTempDir m_dir;
};

TEST_F(PlaceSpriteFilesTest, ReadingAnnouncesMergesAndKeepsNamedFiles)
{
    CTestPlace place;
    CPlaceSpriteFileList& files = place.Document().GetSpriteFiles();
    ReadList(place.Document(), ListChunk({{"a", {{10, "x"}}}, {"b", {{11, "y"}}}}));
    EXPECT_EQ(files.GetAnnouncedReferences(), 2u);
    // Version 4098 carries no total: the list is told 0.
    ReadList(place.Document(), ListChunk({{"a", {{10, "x"}}}}, 4098));
    EXPECT_EQ(files.GetAnnouncedReferences(), 0u);

    // A second record of a name merges into the first: its keys resolve to the first file's references.
    CTestPlace merged;
    // The first record of a has only x. Key 2 is also called x and so leads to the same reference
    // as key 1, while key 3 is called y, which the first record lacks, and finds nothing.
    ReadList(merged.Document(), ListChunk({{"a", {{1, "x"}}}, {"a", {{2, "x"}, {3, "y"}}}, {"b", {{4, "z"}}}}));
    CPlaceSpriteFileList& mergedFiles = merged.Document().GetSpriteFiles();
    ASSERT_EQ(mergedFiles.GetFileCount(), 2);
    EXPECT_EQ(mergedFiles.GetFile(0)->GetReferences().size(), 1u);
    EXPECT_EQ(merged.Document().FindByKey(2), merged.Document().FindByKey(1));
    EXPECT_EQ(merged.Document().FindByKey(1)->m_name, CString("x"));
    EXPECT_EQ(merged.Document().FindByKey(3), nullptr);
    EXPECT_EQ(merged.Document().FindByKey(4)->m_name, CString("z"));
    // Lookups by key rely on sorted id maps, and a finished read leaves them sorted.
    EXPECT_TRUE(merged.Document().IsSorted());

    // Reading again keeps the files named again, with their data, and removes the others.
    CString message;
    CPlaceSpriteFile* pA = files.FindSpriteFile("a");
    // The file takes the name that the next read will use, since files are matched by name when
    // the list is read again.
    pA->SetName("spr/a.spr");
    pA->LoadSpriteFile("spr/a.spr", message, 0);
    ASSERT_NE(pA->GetData(), nullptr);
    ReadList(place.Document(), ListChunk({{"c", {}}, {"spr/a.spr", {{20, "door"}}}}));
    ASSERT_EQ(files.GetFileCount(), 2);
    // The same object is kept, not an equal new one, so pointers to it stay valid across the read.
    EXPECT_EQ(files.FindSpriteFile("spr/a.spr"), pA);
    EXPECT_NE(pA->GetData(), nullptr);
    EXPECT_EQ(files.FindSpriteFile("b"), nullptr);
    EXPECT_NE(files.FindSpriteFile("c"), nullptr);
    EXPECT_EQ(place.Document().FindByKey(20)->m_pSprite, pA->FindReference("door")->m_pSprite);
}

TEST_F(PlaceSpriteFilesTest, BadChunksThrow)
{
    CTestPlace place;
    EXPECT_EQ(ErrorOf([&] { ReadList(place.Document(), ListChunk({{"a", {{1, "x"}}}}, 4099, 0x2021)); }),
              "CFileChunk:Error");
    CBytes wrongList = ListChunk({});
    // The first byte belongs to the id of the list chunk itself, so here the outer id is wrong and
    // not that of a reference.
    wrongList[0] = 0x91;
    EXPECT_THROW(ReadList(place.Document(), wrongList), CPlaceException);
    // Counts beyond the bytes left size nothing.
    const CBytes hugeFiles = CByteWriter().U32(0x9090).U32(4099).U32(0).U32(0).U32(0x40000000).Data();
    EXPECT_THROW(ReadList(place.Document(), hugeFiles), CPlaceException);
    // The same check one level down: the single file a claims 0x40000000 references and the data
    // ends right there.
    const CBytes hugeRefs = CByteWriter().U32(0x9090).U32(4099).U32(0).U32(0).U32(1).U8(1).Bytes("a").U32(0x40000000).Data();
    EXPECT_THROW(ReadList(place.Document(), hugeRefs), CPlaceException);
    // All the failed reads went into this one document, and none of them left a file behind, not
    // even those that had already reached a file's name.
    EXPECT_EQ(place.Document().GetSpriteFiles().GetFileCount(), 0);
}

TEST_F(PlaceSpriteFilesTest, LoadingBindsReferencesByName)
{
    CTestPlace place;
    ReadList(place.Document(), ListChunk({{"spr/a.spr", {{1, "door"}, {2, "ghost"}}}, {"spr/none.spr", {}}}));
    CPlaceSpriteFileList& files = place.Document().GetSpriteFiles();
    CPlaceSpriteFile* pFile = files.GetFile(0);
    CString message;
    // Loading one file directly throws when it can't be opened. LoadAll, tested below, reports the
    // same text and carries on.
    EXPECT_EQ(ErrorOf([&] { files.GetFile(1)->LoadSpriteFile("spr/none.spr", message, 0); }),
              "CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open 'spr/none.spr'");
    pFile->Reload(message);
    // Two references came from the chunk and the load added a third. The ghost reference is kept
    // although the file has no such sprite, and its sprite stays null.
    ASSERT_EQ(pFile->GetReferences().size(), 3u);
    EXPECT_EQ(pFile->FindReference("door")->m_pSprite->m_Name, CString("door"));
    EXPECT_EQ(pFile->FindReference("ghost")->m_pSprite, nullptr);
    // A sprite no reference names gets one.
    EXPECT_EQ(pFile->GetReferences()[2]->m_name, CString("window"));
    EXPECT_EQ(GetSpriteFrameCount(pFile->FindReference("door")), 2);
    // A reference without a sprite counts as 0 frames, so callers need no null check of their own.
    EXPECT_EQ(GetSpriteFrameCount(pFile->FindReference("ghost")), 0);
    // Loading again keeps the data.
    const SprSDK::CSprFile* pData = pFile->GetData();
    // This name is not on disk, yet nothing is thrown: a file that already has its data returns
    // without opening anything.
    pFile->LoadSpriteFile("spr/other.spr", message, 0);
    EXPECT_EQ(pFile->GetData(), pData);

    // Sprite objects show the frames of their sprite.
    auto* pSprite = place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE);
    pSprite->SetSprite(pFile->FindReference("door"));
    EXPECT_TRUE(pSprite->HasSprite());
    EXPECT_EQ(pSprite->GetSpriteFrameCount(), 2);

    // Removing the file clears what holders keep of its references.
    files.RemoveSpriteFile(pFile);
    // The object's pointer to the reference was cleared along with the file, while the object
    // itself stays a sprite object. The file pointer is not used past this point.
    EXPECT_EQ(pSprite->GetSprite(), nullptr);
    EXPECT_EQ(pSprite->GetTypeId(), CPlaceObject::TYPE_SPRITE);
}

// Collects the messages as standard strings, so that a test can compare the whole list, its order
// and its length in one go.
class CRecordingSink : public IPlaceMessageSink {
public:
    void OnMessage(const CString& message) override { m_messages.emplace_back(message.CStr()); }
    std::vector<std::string> m_messages;
};

TEST_F(PlaceSpriteFilesTest, LoadAllReportsFailuresAndGoesOn)
{
    CRecordingSink sink;
    CPlaceSpriteFileList files(&sink);
    CPlaceGlimFileList glims;
    CRefPtr<CPlaceFile> pFactory(new CPlaceFile());
    // The document works on the two lists and the factory made above, so they are declared first
    // and destroyed after it.
    CPlaceDocument document(*pFactory, files, glims);
    ReadBytes(ListChunk({{"spr/none.spr", {}}, {"spr/a.spr", {{1, "door"}}}}),
              [&](CArchive& ar) { files.Serialize(ar); });
    // The missing file comes first in the list, so the door being bound afterwards shows that the
    // loop went on past the failure.
    files.LoadAll();
    EXPECT_EQ(sink.m_messages,
              std::vector<std::string>{"CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open 'spr/none.spr'"});
    EXPECT_NE(files.GetFile(1)->FindReference("door")->m_pSprite, nullptr);
}

TEST_F(PlaceSpriteFilesTest, CheckReferencesListsUsedReferencesWithoutSprite)
{
    CTestPlace place;
    place.Layer()->SetName("L");
    // The file on disk has only door and window, so x, y and unused all stay without a sprite. No
    // object uses the third, and it must not be reported.
    ReadList(place.Document(), ListChunk({{"spr/a.spr", {{1, "x"}, {2, "y"}, {3, "unused"}, {4, "door"}}}}));
    CPlaceSpriteFileList& files = place.Document().GetSpriteFiles();
    CString message;
    files.GetFile(0)->Reload(message);
    for (uint32_t nKey : {1u, 2u, 4u}) {
        auto* pSprite = place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE, nKey == 1 ? "s1" : "s2");
        pSprite->SetSprite(place.Document().FindByKey(nKey));
    }
    EXPECT_EQ(ErrorOf([&] { files.CheckReferences("p"); }),
              "Checking references failed for 'p' : "
              "Can't find sprite named 'x' in 'spr/a.spr', empty assigned: (Layer: 'L', Object: 's1')\r\n"
              "Can't find sprite named 'y' in 'spr/a.spr', empty assigned: (Layer: 'L', Object: 's2')\r\n");
    // Thirty characters reach exactly to the C of the first "Can't", so only the opening of the
    // message is compared.
    EXPECT_EQ(ErrorOf([&] { files.CheckReferences(""); }).substr(0, 30), "Checking references failed : C");
    // Bound or unused references pass.
    for (int32_t i = 0; i < 2; ++i)
        Engine::DynamicCast<CPlaceSpriteObject>(place.Layer()->GetObject(i))->SetSprite(nullptr);
    // The first two objects, which used x and y, no longer point at anything. The third still uses
    // door, which is bound, so there is nothing left to report.
    EXPECT_EQ(ErrorOf([&] { files.CheckReferences("p"); }), "");
}

// The run-time list opens its files through the graphics object's sprite-file manager and gives bound references
// sprite instances; its entries give their files back.
TEST_F(PlaceSpriteFilesTest, RuntimeListUsesTheSpriteFileManager)
{
    TestSupport::CFakeAppContext app;
    Engine::Graphics::CSprFileManager* pManager = app.Graphics().GetSprFileManager().Get();
    {
        // The list lives in its own block, so that its entries are destroyed and give their files
        // back before the use count is checked again.
        CPlaceSprFileList files(pManager, nullptr);
        CPlaceGlimFileList glims;
        CRefPtr<CPlaceFile> pFactory(new CPlaceFile());
        CPlaceDocument document(*pFactory, files, glims);
        ReadBytes(ListChunk({{"spr/a.spr", {{1, "door"}, {2, "ghost"}}}}, 4098),
                  [&](CArchive& ar) { files.Serialize(ar); });
        // Version 4098 carries no total and the list is told 0, yet room for 16 references is set
        // aside.
        EXPECT_EQ(files.GetReservedReferences(), 16u);
        files.LoadAll();
        EXPECT_EQ(pManager->GetUseCount("spr/a.spr"), 1);
        // The run-time list creates its own kinds of file and reference, which is what makes these
        // static casts valid.
        auto* pDoor = static_cast<CPlaceSprRef*>(files.GetFile(0)->FindReference("door"));
        EXPECT_NE(pDoor->m_pInstance, nullptr);
        EXPECT_EQ(static_cast<CPlaceSprRef*>(files.GetFile(0)->FindReference("ghost"))->m_pInstance, nullptr);
        EXPECT_EQ(static_cast<CPlaceSprFile*>(files.GetFile(0))->GetSprFile()->GetInstances().size(), 2u);
    }
    EXPECT_EQ(pManager->GetUseCount("spr/a.spr"), 0);
    app.Graphics().ReleaseSpriteFiles();
}

}  // namespace
