#include "engine/core/DirectXDrivers.h"

#include "engine/platform/Subsystems.h"
#include "engine/platform/dsound/DSoundTestControls.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Engine::CDirectXDrivers;

TEST(DXErrorToString, NamesKnownCodesAndFormatsOthers) {
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x8007001E, "DIERR_INPUTLOST"}, {0x80004001, "DXERR_UNSUPPORTED"}, {0x00000000, "S_OK"},
        {0x80004005, "DXERR_GENERIC"},   {0x88781161, "DSERR_OBJECTNOTFOUND"}, {0x88760868, "D3DERR_DEVICELOST"},
        {0x12ABCDEF, "0x12abcdef"},      {0x00000005, "0x00000005"},         {0xFFFFFFFF, "0xffffffff"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Engine::DXErrorToString(c.code), c.name);
}

class DirectXDriversTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_FALSE(Platform::EventsActive());
    }
    TestSupport::CLogCapture log;
};

TEST_F(DirectXDriversTest, InputServiceIsSharedAndReleasedAfterBothDevicesInEitherOrder) {
    for (int order = 0; order < 2; ++order) {
        ASSERT_TRUE(CDirectXDrivers::DIInit());   // keyboard
        ASSERT_TRUE(CDirectXDrivers::DIInit());   // mouse
        EXPECT_EQ(CDirectXDrivers::GetDIReferences(), 2);
        CDirectXDrivers::DIDone();  // whichever device goes first
        EXPECT_TRUE(Platform::EventsActive()) << "order " << order;
        CDirectXDrivers::DIDone();
        EXPECT_FALSE(Platform::EventsActive()) << "order " << order;
        EXPECT_EQ(CDirectXDrivers::GetDIReferences(), 0);
    }
    int creates = 0;
    for (const std::string& line : log.Lines())
        creates += line == "DirectInputCreate(...) : S_OK";
    EXPECT_EQ(creates, 2) << "only the first DIInit of each round creates the service";
}

TEST_F(DirectXDriversTest, UnmatchedInputDoneKeepsOtherHoldersOfTheEventService) {
    ASSERT_TRUE(Platform::AcquireEvents());
    CDirectXDrivers::DIDone();
    EXPECT_TRUE(Platform::EventsActive());
    EXPECT_EQ(CDirectXDrivers::GetDIReferences(), 0);
    Platform::ReleaseEvents();
}

TEST_F(DirectXDriversTest, AudioServiceLivesFromFirstInitToLastDone) {
    ResetDSoundTestControls();
    ASSERT_TRUE(CDirectXDrivers::DSInit());
    IDirectSound* pDS = CDirectXDrivers::GetDirectSound();
    ASSERT_NE(pDS, nullptr);
    EXPECT_TRUE(pDS->HasDevice());
    ASSERT_TRUE(CDirectXDrivers::DSInit());
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), pDS) << "every driver shares one object";
    CDirectXDrivers::DSDone();
    EXPECT_TRUE(Platform::AudioActive());
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), pDS);
    CDirectXDrivers::DSDone();
    EXPECT_FALSE(Platform::AudioActive());
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), nullptr);
    EXPECT_EQ(GetDSoundTestControls().pLastDS, nullptr) << "the last DSDone releases the object";
    EXPECT_TRUE(log.HasLine("DirectSoundCreate(...) : S_OK"));
    EXPECT_TRUE(log.HasLine("m_pDS->Release() : 0"));
}

TEST_F(DirectXDriversTest, FailedDirectSoundCreateTakesNoReference) {
    ResetDSoundTestControls();
    GetDSoundTestControls().bCreateFails = true;
    EXPECT_FALSE(CDirectXDrivers::DSInit());
    ResetDSoundTestControls();
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
    EXPECT_EQ(CDirectXDrivers::GetDirectSound(), nullptr);
    EXPECT_FALSE(Platform::AudioActive());
    EXPECT_TRUE(log.HasLine("DirectSoundCreate(...) : DSERR_NODRIVER"));
    CDirectXDrivers::DSDone();
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
}

TEST_F(DirectXDriversTest, DDDoneWithoutInitOnlyChangesTheCount) {
    const int before = CDirectXDrivers::GetDDReferences();
    CDirectXDrivers::DDDone();
    EXPECT_EQ(CDirectXDrivers::GetDDReferences(), before - 1);
    EXPECT_FALSE(log.HasLine("Engine::CDirectXDrivers::DDDone() : FreeLibrary(...)"));
    EXPECT_TRUE(CDirectXDrivers::DDInit());
    EXPECT_EQ(CDirectXDrivers::GetDDReferences(), before);
}

bool KnownVideoMemory(int64_t& total, int64_t& free) {
    total = 256 << 20;
    free = 200 << 20;
    return true;
}

TEST_F(DirectXDriversTest, VideoMemoryIsUnknownUntilADriverRegistersAQuery) {
    int64_t total = 0, free = 0;
    EXPECT_FALSE(CDirectXDrivers::GetVideoMemory(total, free));
    EXPECT_EQ(total, -1);
    EXPECT_EQ(free, -1);

    CDirectXDrivers::SetVideoMemoryQuery(&KnownVideoMemory);
    EXPECT_TRUE(CDirectXDrivers::GetVideoMemory(total, free));
    EXPECT_EQ(total, 256 << 20);
    EXPECT_EQ(free, 200 << 20);
    EXPECT_TRUE(log.HasLine("Total Video Memory (local) : 268435456"));
    CDirectXDrivers::SetVideoMemoryQuery(nullptr);
    EXPECT_EQ(CDirectXDrivers::GetDDReferences(), 0) << "the query's reference is given back";
}

TEST_F(DirectXDriversTest, WinsockAndTheSoftwareDeviceAlwaysStart) {
    EXPECT_TRUE(CDirectXDrivers::D3D9Init());
    EXPECT_TRUE(Engine::InitWinsock());
    EXPECT_TRUE(log.HasLine("WSAStartup(...) : OK"));
}

}  // namespace
