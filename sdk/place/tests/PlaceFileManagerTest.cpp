/*
 * Checks that a map file found through a holder is counted by the holder's manager and given up
 * again when the holder goes. The fixture points the process-wide file manager at a temporary
 * folder and resets it afterwards, so the folder does not stay registered for later tests.
 */
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "sdk/place/MapFileManager.h"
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

TEST_F(PlaceFileManagerTest, MapHolderGivesItsFilesBack) {
    Engine::CRefPtr<PlaceSDK::CMapFileManager> pManager(new PlaceSDK::CMapFileManager());
    Engine::CRefPtr<PlaceSDK::CMapFileHolder> pHolder(new PlaceSDK::CMapFileHolder(pManager.Get()));
    auto pMap = PlaceSDK::FindMapFile(*pHolder, "map/m.map");
    EXPECT_EQ(pManager->GetFileCount(), 1);
    ASSERT_NE(pManager->CollectWork(1), nullptr);
    // pMap is still in scope here: the count follows the holder.
    pHolder = nullptr;
    EXPECT_EQ(pManager->GetFileCount(), 0);
}

}  // namespace
