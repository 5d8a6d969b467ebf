#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CLoadedSprFile;
using Engine::Graphics::CSprFileHolder;
using Engine::Graphics::CSprFileManager;

class SprFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        SprSDK::CSprFile empty;
        const std::vector<uint8_t> bytes = TestSupport::WriteSprBytes(empty);
        m_dir.Write("spr/common.spr", std::string(bytes.begin(), bytes.end()));
        m_dir.Write("spr/fonts.spr", std::string(bytes.begin(), bytes.end()));
        m_dir.Write("spr/broken.spr", "anim");
    }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    TestSupport::CTempDir m_dir;
    CRefPtr<CSprFileManager> m_pManager{new CSprFileManager()};
};

TEST_F(SprFileManagerTest, HoldersShareFilesAndGiveThemBackWhenTheyGo) {
    CRefPtr<CSprFileHolder> first(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CSprFileHolder> second(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CLoadedSprFile> a = Engine::Graphics::FindSprFile(*first, "spr/common.spr");
    EXPECT_EQ(Engine::Graphics::FindSprFile(*first, "spr/common.spr").Get(), a.Get());
    EXPECT_EQ(Engine::Graphics::FindSprFile(*second, "SPR/Common.spr").Get(), a.Get());
    Engine::Graphics::FindSprFile(*second, "spr/fonts.spr");
    EXPECT_EQ(m_pManager->GetFileCount(), 2);
    EXPECT_EQ(first->GetList().GetFileCount(), 1);

    first = nullptr;
    EXPECT_EQ(m_pManager->Find("spr/common.spr").Get(), a.Get());
    second = nullptr;
    EXPECT_EQ(m_pManager->GetFileCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(SprFileManagerTest, NewFilesBecomeOneWorkUnitEach) {
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(m_pManager.Get()));
    CRefPtr<CLoadedSprFile> a = Engine::Graphics::FindSprFile(*holder, "spr/common.spr");
    CRefPtr<CLoadedSprFile> b = Engine::Graphics::FindSprFile(*holder, "spr/fonts.spr");
    CRefPtr<Engine::CLoadingWork> work = m_pManager->CollectWork(Engine::ILoadingWorkSource::MODE_SPREAD);
    ASSERT_TRUE(work);
    EXPECT_TRUE(Engine::IsOfClass(work.Get(), m_pManager->GetWorkType()));
    EXPECT_TRUE(Engine::IsOfClass(work.Get(), Engine::CLoadingWork::GetStaticType()));
    EXPECT_EQ(work->GetUnitCount(), 2);
    work->RunUnit(1);
    EXPECT_FALSE(a->HasTextures());
    EXPECT_TRUE(b->HasTextures());
    work->RunUnit(0);
    work->RunUnit(7);
    EXPECT_TRUE(a->HasTextures());
    // Collected once: nothing is pending any more.
    EXPECT_FALSE(m_pManager->CollectWork(Engine::ILoadingWorkSource::MODE_NOW));
    EXPECT_STREQ(CSprFileManager::Describe(*a).CStr(), "Sprites : 0, Images : 0");
}

TEST_F(SprFileManagerTest, MissingAndDamagedFilesThrowAndAreNotKept) {
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(m_pManager.Get()));
    for (const char* name : {"spr/none.spr", "spr/broken.spr"}) {
        EXPECT_THROW(Engine::Graphics::FindSprFile(*holder, name), Engine::CException) << name;
    }
    EXPECT_EQ(m_pManager->GetFileCount(), 0);
    EXPECT_EQ(holder->GetList().GetFileCount(), 0);
    EXPECT_FALSE(m_pManager->CollectWork(Engine::ILoadingWorkSource::MODE_NOW));
}

}  // namespace
