#include "sdk/particles/GlimException.h"
#include "sdk/particles/GlimFileManager.h"
#include "engine/core/FileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GlimFileManager, IsMadeThroughTheApplicationsFactoryAndShutsTheLibraryDown)
{
    const Engine::CApplicationDrivers::ParticleFactory factory = Engine::CApplicationDrivers::GetParticleFactory();
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<Engine::IParticleFileManager> made(factory(nullptr));
    auto* manager = dynamic_cast<Engine::CGlimFileManager*>(made.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsLibraryInitialized());
    manager->Shutdown();
    EXPECT_FALSE(manager->IsLibraryInitialized());
    manager->Shutdown();
    EXPECT_FALSE(manager->IsLibraryInitialized());
}

TEST(GlimException, IsAnEngineExceptionCarryingItsMessage)
{
    try {
        throw GlimParticles::CGlimException("CGlimFile::Load(...) : FAILED : bad emitter");
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CGlimFile::Load(...) : FAILED : bad emitter");
        return;
    }
    FAIL() << "not caught as an engine exception";
}

TEST(GlimFileManager, NewParticleFilesAreWorkAndDescribeTheirMemory)
{
    TestSupport::CTempDir dir;
    dir.Write("glim/fire.glim", "f");
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    Engine::CGlimFileManager manager(nullptr);
    EXPECT_EQ(manager.CollectWork(1), nullptr);
    Engine::CRefPtr<Engine::CGlimFile> pFire = manager.Load("glim/fire.glim");
    EXPECT_EQ(manager.Load("GLIM/fire.glim"), pFire);
    Engine::CRefPtr<Engine::CLoadingWork> pWork = manager.CollectWork(2);
    ASSERT_NE(pWork, nullptr);
    EXPECT_TRUE(Engine::IsOfClass(pWork.Get(), manager.GetWorkType()));
    ASSERT_EQ(pWork->GetUnitCount(), 1);
    pWork->RunUnit(0);
    EXPECT_TRUE(pFire->HasDeviceObjects());
    pFire->m_nVideoMemory = 4096;
    pFire->m_nSystemMemory = 512;
    EXPECT_STREQ(Engine::CGlimFileManager::Describe(*pFire).CStr(), "Video Memory : 4096, System Memory : 512");
    manager.ReleaseFile(pFire);
    EXPECT_EQ(manager.GetFileCount(), 1);
    manager.ReleaseFile(pFire);
    EXPECT_EQ(manager.GetFileCount(), 0);
    EXPECT_THROW(manager.Load("glim/none.glim"), Engine::CException);
    files.Reset();
}
