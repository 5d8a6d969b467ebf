#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PlaceFileManagerTest : public ::testing::Test {
protected:
    PlaceFileManagerTest() {
        m_dir.Write("place/a.place", "a");
        m_dir.Write("place/b.place", "b");
        m_dir.Write("map/m.map", "m");
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
    }
    ~PlaceFileManagerTest() override { CFileManager::GetInstance().Reset(); }
    TestSupport::CTempDir m_dir;
};

TEST_F(PlaceFileManagerTest, HoldersShareFilesAndGiveThemBack) {
    Engine::CRefPtr<PlaceSDK::CPlaceFileManager> pManager(new PlaceSDK::CPlaceFileManager());
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pFirst(new PlaceSDK::CPlaceFileHolder(pManager.Get()));
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pSecond(new PlaceSDK::CPlaceFileHolder(pManager.Get()));
    auto pA = PlaceSDK::FindPlaceFile(*pFirst, "place/a.place");
    EXPECT_EQ(PlaceSDK::FindPlaceFile(*pFirst, "PLACE/A.place"), pA);
    EXPECT_EQ(PlaceSDK::FindPlaceFile(*pSecond, "place/a.place"), pA);
    PlaceSDK::FindPlaceFile(*pSecond, "place/b.place");
    EXPECT_EQ(pManager->GetFileCount(), 2);
    pFirst = nullptr;
    EXPECT_EQ(pManager->Find("place/a.place"), pA);
    pSecond = nullptr;
    EXPECT_EQ(pManager->GetFileCount(), 0);
    try {
        pManager->Load("place/none.place");
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'place/none.place'");
    }
}

TEST_F(PlaceFileManagerTest, NewFilesAndDirtyOnesAreWorkOfBothModes) {
    Engine::CRefPtr<PlaceSDK::CPlaceFileManager> pManager(new PlaceSDK::CPlaceFileManager());
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pHolder(new PlaceSDK::CPlaceFileHolder(pManager.Get()));
    EXPECT_EQ(pManager->CollectWork(1), nullptr);
    auto pA = PlaceSDK::FindPlaceFile(*pHolder, "place/a.place");
    auto pB = PlaceSDK::FindPlaceFile(*pHolder, "place/b.place");
    Engine::CRefPtr<Engine::CLoadingWork> pWork = pManager->CollectWork(2);
    ASSERT_NE(pWork, nullptr);
    EXPECT_TRUE(Engine::IsOfClass(pWork.Get(), pManager->GetWorkType()));
    ASSERT_EQ(pWork->GetUnitCount(), 2);
    pWork->RunUnit(1);
    EXPECT_FALSE(pA->HasGraphics());
    EXPECT_TRUE(pB->HasGraphics());
    pWork->RunUnit(0);
    EXPECT_EQ(pManager->CollectWork(1), nullptr);

    pA->MarkGraphicsDirty();
    pManager->QueueGraphics(pA.Get());
    pWork = pManager->CollectWork(1);
    ASSERT_NE(pWork, nullptr);
    EXPECT_EQ(pWork->GetUnitCount(), 1);

    pA->m_resourceFiles = {"spr/a.spr", "glim/a.glim"};
    EXPECT_STREQ(PlaceSDK::CPlaceFileManager::Describe(*pA).CStr(), "spr/a.spr\nglim/a.glim");
}

TEST_F(PlaceFileManagerTest, MapHolderGivesItsFilesBack) {
    Engine::CRefPtr<PlaceSDK::CMapFileManager> pManager(new PlaceSDK::CMapFileManager());
    Engine::CRefPtr<PlaceSDK::CMapFileHolder> pHolder(new PlaceSDK::CMapFileHolder(pManager.Get()));
    auto pMap = PlaceSDK::FindMapFile(*pHolder, "map/m.map");
    EXPECT_EQ(pManager->GetFileCount(), 1);
    ASSERT_NE(pManager->CollectWork(1), nullptr);
    pHolder = nullptr;
    EXPECT_EQ(pManager->GetFileCount(), 0);
}

}  // namespace
