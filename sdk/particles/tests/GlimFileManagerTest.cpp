#include "sdk/particles/GlimException.h"
#include "sdk/particles/GlimFileManager.h"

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
