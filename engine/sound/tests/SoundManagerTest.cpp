/*
 * Tests the sound manager and its registry of sample files against a driver that records calls
 * instead of playing sound. Tests act through the manager or the registry, then read the driver's
 * event list and the call lists kept by samples and buffers. A file made on demand stays pending
 * until CreateSample or a loading work registers it; one made otherwise has its buffers at once.
 * Use counts in the registry and CRefPtr references are separate, and several tests depend on
 * dropping them in a given order.
 */
#include "engine/core/Exception.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/RecordingSoundDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Sound::CSampleFile;
using TestSupport::CRecordingSoundDriver;
using CRecordingSample = CRecordingSoundDriver::CRecordingSample;
using CRecordingBuffer = CRecordingSoundDriver::CRecordingBuffer;
using Strings = std::vector<std::string>;

// GoogleTest builds a new fixture object for every test, so use counts, group volumes and the
// driver's event list start fresh each time.
class SoundManager : public ::testing::Test {
protected:
    // The manager takes ownership of the driver, so the raw pointer is taken before the move. It
    // is only borrowed and must not be used once the manager has let the driver go.
    SoundManager() {
        auto pDriver = std::make_unique<CRecordingSoundDriver>(&m_manager);
        m_pDriver = pDriver.get();
        m_manager.SetDriver(std::move(pDriver));
    }

    // The defaults give a pending file with one buffer in group 0 and no delays or padding. Pass
    // false for bOnDemand when a test needs buffers straight away.
    CRefPtr<CSampleFile> Create(const char* pPath, int32_t nBuffers = 1, int32_t nGroup = 0, bool bOnDemand = true) {
        return Files().CreateSampleFile(pPath, nBuffers, nGroup, bOnDemand, 0.0, 0.0, 0.0);
    }
    // The cast is unchecked and holds because the fixture's samples come from the recording
    // driver. The result is borrowed from the file and dies when the driver deletes the sample.
    static CRecordingSample* SampleOf(const CRefPtr<CSampleFile>& pFile) {
        return static_cast<CRecordingSample*>(pFile->GetSample());
    }
    Engine::Sound::CSampleFileManager& Files() { return m_manager.GetSampleFileManager(); }
    // Asks the driver's event list rather than the sample, so it can be called after the sample is
    // gone. The comparison is exact, so the name needs the spelling the sample was built with.
    bool Destroyed(const char* pName) const {
        const std::string event = std::string("destroyed ") + pName;
        return std::find(m_pDriver->m_events.begin(), m_pDriver->m_events.end(), event) != m_pDriver->m_events.end();
    }

    CSoundManager m_manager;
    CRecordingSoundDriver* m_pDriver = nullptr;
};

TEST_F(SoundManager, OnePathIgnoringCaseIsOneSampleFileCountedPerUse) {
    CRefPtr<CSampleFile> pFirst = Create("ogg/A.ogg");
    CRefPtr<CSampleFile> pSecond = Create("ogg/a.OGG");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(Files().GetUseCount("ogg/a.ogg"), 2);
    EXPECT_EQ(Files().GetFileCount(), 1);
    EXPECT_EQ(Files().GetSampleFile("OGG/A.OGG"), pFirst);
    // A single AddPart, with the spelling of the first request, shows that the second Create added
    // nothing to the sample.
    EXPECT_EQ(SampleOf(pFirst)->m_calls, (Strings{"AddPart ogg/A.ogg"}));

    // Both pointers name one file, so releasing pFirst twice takes the use count from 2 to 0. The
    // entry then leaves the registry although two references still hold the file.
    Files().ReleaseSampleFile(pFirst.Get());
    EXPECT_EQ(Files().GetUseCount("ogg/a.ogg"), 1);
    Files().ReleaseSampleFile(pFirst.Get());
    EXPECT_EQ(Files().GetFileCount(), 0);
    EXPECT_EQ(Files().GetSampleFile("ogg/A.ogg"), nullptr);
    // The registry kept no file alive of its own: the last holder hands the sample back, and the driver deletes it.
    pSecond = nullptr;
    EXPECT_FALSE(Destroyed("ogg/A.ogg"));
    pFirst = nullptr;
    EXPECT_TRUE(Destroyed("ogg/A.ogg"));
}

TEST_F(SoundManager, ANewSampleIsBuiltAsDelayFilePostDelayAndPadding) {
    struct SCase {
        double fDelay, fPostDelay, fMinDuration;
        Strings calls;
    };
    // A zero duration adds no call. The post delay arrives as a second AddDelay, while
    // AddPostDelay receives the minimum duration: 0.3 and 2.0 in the first case.
    const SCase cases[] = {
        {0.2, 0.3, 2.0, {"AddDelay 0.200000", "AddPart ogg/a", "AddDelay 0.300000", "AddPostDelay 2.000000"}},
        {0.0, 0.0, 0.0, {"AddPart ogg/a"}},
        {0.0, 0.5, 0.0, {"AddPart ogg/a", "AddDelay 0.500000"}},
    };
    for (const SCase& c : cases) {
        CRefPtr<CSampleFile> pFile = Files().CreateSampleFile("ogg/a", 1, 0, true, c.fDelay, c.fPostDelay, c.fMinDuration);
        EXPECT_EQ(SampleOf(pFile)->m_calls, c.calls);
        EXPECT_STREQ(pFile->GetSample()->GetName().CStr(), "ogg/a");
        // The cases share one path, so the use is given back each time; otherwise the next case
        // would find this file instead of building a new sample.
        Files().ReleaseSampleFile(pFile.Get());
    }
}

TEST_F(SoundManager, AGroupVolumeIsReappliedOnlyWhenItChangesAndOnlyToItsGroup) {
    CRefPtr<CSampleFile> pEffect = Create("ogg/fx", 2, 0, false);
    // Zero buffers are asked for here, yet the music still has a buffer 0, which is used below.
    CRefPtr<CSampleFile> pMusic = Create("ogg/music", 0, 1, false);
    Engine::Sound::CSoundDriver::CPlayParams params;
    params.m_fVolume = 0.4f;
    SampleOf(pEffect)->GetRecordingBuffer(0)->Play(params);
    params.m_fVolume = 0.8f;
    SampleOf(pEffect)->GetRecordingBuffer(1)->Play(params);
    std::vector<CRecordingBuffer*> buffers = {SampleOf(pEffect)->GetRecordingBuffer(0),
                                              SampleOf(pEffect)->GetRecordingBuffer(1),
                                              SampleOf(pMusic)->GetRecordingBuffer(0)};
    // Creation and Play have already left calls in these lists; clearing them leaves only what the
    // volume changes cause.
    for (CRecordingBuffer* pBuffer : buffers)
        pBuffer->m_calls.clear();

    // The group already stands at 1.0, so setting it again must not reach any buffer.
    m_manager.SetGroup0Volume(1.0f);
    for (CRecordingBuffer* pBuffer : buffers)
        EXPECT_TRUE(pBuffer->m_calls.empty());

    m_manager.SetGroup0Volume(0.5f);
    EXPECT_FLOAT_EQ(m_manager.GetGroupVolume(0), 0.5f);
    // The gain is the play volume times the group volume: 0.4 * 0.5 = 0.2 and 0.8 * 0.5 = 0.4. The
    // play volume itself stays as it was, so later group changes do not compound.
    EXPECT_EQ(buffers[0]->m_calls, (Strings{"SetVolume"}));
    EXPECT_FLOAT_EQ(buffers[0]->GetPlayParams().m_fVolume, 0.4f);
    EXPECT_FLOAT_EQ(buffers[0]->m_fLastGain, 0.2f);
    EXPECT_FLOAT_EQ(buffers[1]->GetPlayParams().m_fVolume, 0.8f);
    EXPECT_FLOAT_EQ(buffers[1]->m_fLastGain, 0.4f);
    EXPECT_TRUE(buffers[2]->m_calls.empty());

    m_manager.SetGroup1Volume(0.25f);
    // The lists were not cleared again, so the one call is still that of the group 0 change.
    EXPECT_EQ(buffers[0]->m_calls.size(), 1u);
    EXPECT_EQ(buffers[2]->m_calls, (Strings{"SetVolume"}));
}

TEST(SoundManagerWithoutDriver, MakesNoFilesAndOnlyTheSafeLookupThrows) {
    CSoundManager manager;
    EXPECT_EQ(manager.GetSampleFileManager().CreateSampleFile("ogg/a", 1, 0, false, 0.0, 0.0, 0.0), nullptr);
    EXPECT_EQ(manager.GetSampleFileManager().GetSampleFile("ogg/a"), nullptr);
    EXPECT_EQ(TestSupport::ErrorOf([&] { manager.GetSampleFileManager().GetSampleFileSafe("ogg/a"); }),
              "Couln't find Sample file 'ogg/a'");
    // There is no result to check: these calls pass by returning without a driver. The group
    // volume set next is kept by the manager itself.
    manager.Lock();
    manager.Unlock();
    manager.SetGroup0Volume(0.5f);
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(0), 0.5f);
}

TEST_F(SoundManager, CreatingASampleMakesItsBuffersOnceOrFailsAndStaysPending) {
    CRefPtr<CSampleFile> pFile = Create("ogg/music", 0, 1);
    CRecordingSample* pSample = SampleOf(pFile);
    EXPECT_TRUE(pSample->m_bCreatedOnDemand);
    // A volume of zero is set before the buffers exist, to show further down that a new buffer
    // takes over even a silent sample's volume.
    pSample->m_fVolume = 0.0f;
    pSample->m_bPreload = true;
    pSample->m_bCreateBuffersResult = false;
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_manager.CreateSample(pFile.Get()); }),
              "CSoundManager::CreateSample(...) : FAILED");
    EXPECT_FALSE(pFile->IsRegistered());
    EXPECT_EQ(m_pDriver->GetSampleCount(), 0);
    // The failed file must still be offered for loading, so the work collected for it counts one
    // unit.
    CRefPtr<Engine::CLoadingWork> pWork = Files().CollectWork(0);
    ASSERT_NE(pWork, nullptr);
    pWork->Prepare();
    EXPECT_EQ(pWork->GetUnitCount(), 1);

    pSample->m_bCreateBuffersResult = true;
    m_manager.CreateSample(pFile.Get());
    EXPECT_TRUE(pFile->IsRegistered());
    EXPECT_FALSE(pSample->m_bCreatedOnDemand);
    EXPECT_EQ(m_pDriver->GetSample(0), pSample);
    ASSERT_EQ(pSample->GetBufferCount(), 1);
    EXPECT_EQ(pSample->GetRecordingBuffer(0)->GetSampleVolume(), 0.0f);
    EXPECT_EQ(pSample->GetRecordingBuffer(0)->m_calls, (Strings{"SetPosition 0"}));
    // Creating a registered file again changes nothing. Prepare appears once across the failed
    // attempt, the successful one and this repeat.
    m_manager.CreateSample(pFile.Get());
    EXPECT_EQ(std::count(pSample->m_calls.begin(), pSample->m_calls.end(), "Prepare"), 1);
    EXPECT_EQ(m_pDriver->GetSampleCount(), 1);
    EXPECT_EQ(Files().CollectWork(0), nullptr);
}

TEST_F(SoundManager, AKeptMusicReleasedAndAskedForAgainGetsItsSampleBack) {
    CRefPtr<CSampleFile> pFile = Create("ogg/music", 0, 1, false);
    CRecordingSample* pSample = SampleOf(pFile);
    CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(0);
    // The mark must be set before the release: it makes the driver hold on to the sample when its
    // last file goes, flagged as released instead of destroyed.
    pSample->m_bKept = true;
    Files().ReleaseSampleFile(pFile.Get());
    pFile = nullptr;
    EXPECT_TRUE(pSample->m_bReleased);
    EXPECT_FALSE(Destroyed("ogg/music"));

    // The count is taken before the second request, so an equal count afterwards proves that no
    // part was added and nothing was prepared again.
    const size_t nCalls = pSample->m_calls.size();
    // On-demand loading is asked for, but the returned sample already has its buffer, so the new
    // file is registered at once.
    CRefPtr<CSampleFile> pAgain = Create("ogg/music", 0, 1, true);
    EXPECT_EQ(pAgain->GetSample(), pSample);
    EXPECT_FALSE(pSample->m_bReleased);
    EXPECT_FALSE(pSample->m_bCreatedOnDemand);
    EXPECT_TRUE(pAgain->IsRegistered());
    EXPECT_EQ(pSample->GetRecordingBuffer(0), pBuffer);
    EXPECT_EQ(pSample->m_calls.size(), nCalls);
    EXPECT_EQ(Files().GetUseCount("ogg/music"), 1);
}

TEST_F(SoundManager, TheLoadTaskCountsAndRegistersByMode) {
    CRefPtr<CSampleFile> pFiles[] = {Create("ogg/c"), Create("ogg/a"), Create("ogg/b")};
    SampleOf(pFiles[1])->m_bMarked = true;
    struct SCase {
        int32_t nMode, nCount;
    };
    // Only ogg/a is marked. Mode 1 counts that one, mode 2 the two unmarked files, and modes 0 and
    // 7 all three.
    for (const SCase& c : {SCase{1, 1}, SCase{2, 2}, SCase{0, 3}, SCase{7, 3}}) {
        CRefPtr<Engine::CLoadingWork> pWork = Files().CollectWork(c.nMode);
        ASSERT_NE(pWork, nullptr);
        pWork->Prepare();
        EXPECT_EQ(pWork->GetUnitCount(), c.nCount) << c.nMode;
    }
    // A unit registers the first pending file in key order.
    CRefPtr<Engine::CLoadingWork> pWork = Files().CollectWork(2);
    pWork->Prepare();
    // The unit number does not select the file: unit 1 runs first and registers ogg/b, then unit 0
    // registers ogg/c. The marked ogg/a is passed over and stays pending.
    pWork->RunUnit(1);
    EXPECT_TRUE(pFiles[2]->IsRegistered());
    EXPECT_FALSE(pFiles[0]->IsRegistered());
    pWork->RunUnit(0);
    EXPECT_TRUE(pFiles[0]->IsRegistered());
    EXPECT_EQ(Files().CollectWork(2), nullptr);
    EXPECT_FALSE(pFiles[1]->IsRegistered());
}

TEST(SoundManagerShutdown, EmptiesTheFilesBeforeTheDriverGoes) {
    CSoundManager manager;
    manager.SetDriver(std::make_unique<CRecordingSoundDriver>(&manager));
    // This reference is held across Shutdown on purpose, so that the file outlives both its
    // registry entry and the driver.
    CRefPtr<CSampleFile> pHeld = manager.GetSampleFileManager().CreateSampleFile("ogg/a", 1, 0, false, 0, 0, 0);
    manager.Shutdown();
    EXPECT_EQ(manager.GetSampleFileManager().GetFileCount(), 0);
    EXPECT_EQ(manager.GetDriver(), nullptr);
    // The driver deleted the sample with itself; the file that outlived it lets it be.
    pHeld = nullptr;
}

}  // namespace
