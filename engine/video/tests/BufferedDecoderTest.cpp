#include "engine/video/BufferedDecoder.h"

#include "engine/core/MemFile.h"
#include "engine/video/VideoDecoderVP8.h"
#include "engine/video/tests/FakeVideoDecoder.h"
#include "engine/video/tests/VideoClips.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using Engine::Video::CBufferedDecoder;
using Engine::Video::CVideoDecoderVP8;
using Engine::Video::CVideoFrame;
using TestSupport::ErrorOf;
using namespace VideoTests;

namespace {

// Waits for the decode thread to reach a state; false when it does not within seconds.
bool WaitFor(const std::function<bool()>& reached) {
    for (int i = 0; i < 5000; ++i) {
        if (reached())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reached();
}

// Every byte of the frame's planes, over the size it reports, has the fake decoder's values for the index.
bool HoldsFrame(const CVideoFrame& frame, int32_t nIndex) {
    for (int32_t y = 0; y < frame.m_nHeight; ++y)
        for (int32_t x = 0; x < frame.m_nWidth; ++x)
            if (frame.m_pY[y * frame.m_nYStride + x] != static_cast<uint8_t>(nIndex) ||
                frame.m_pU[(y / 2) * frame.m_nUStride + x / 2] != static_cast<uint8_t>(100 + nIndex) ||
                frame.m_pV[(y / 2) * frame.m_nVStride + x / 2] != static_cast<uint8_t>(200 + nIndex))
                return false;
    return true;
}

}  // namespace

TEST(BufferedDecoderTest, DropsOlderQueuedFramesAndHandsOutTheAskedOneWithoutCopying) {
    auto* pInner = new CFakeVideoDecoder(64, 48, 40);
    const auto pRecord = pInner->m_pRecord;
    CBufferedDecoder decoder(pInner);
    decoder.Init(nullptr);
    EXPECT_EQ(decoder.GetQueuedCount(), 10);

    CVideoFrame frame2;
    ASSERT_TRUE(decoder.DecodeFrame(frame2, 2));
    EXPECT_TRUE(HoldsFrame(frame2, 2));
    EXPECT_EQ(frame2.m_nYStride, 64);
    EXPECT_EQ(frame2.m_nUStride, 32);
    // Frames 3 to 12 fill the ring again while the caller still holds frame 2's buffer, which stays untouched.
    ASSERT_TRUE(WaitFor([&] { return decoder.GetQueuedCount() == 10; }));
    EXPECT_TRUE(HoldsFrame(frame2, 2));

    CVideoFrame frame7;
    ASSERT_TRUE(decoder.DecodeFrame(frame7, 7));
    EXPECT_TRUE(HoldsFrame(frame7, 7));
    EXPECT_NE(frame7.m_pY, frame2.m_pY);
    // 3 to 6 were dropped: asking for them now fails, the next frame is there.
    CVideoFrame frame;
    EXPECT_FALSE(decoder.DecodeFrame(frame, 6));
    ASSERT_TRUE(decoder.DecodeFrame(frame, 8));
    EXPECT_TRUE(HoldsFrame(frame, 8));
    // Skipping far ahead waits for the thread to decode up to it.
    ASSERT_TRUE(decoder.DecodeFrame(frame, 30));
    EXPECT_TRUE(HoldsFrame(frame, 30));
    decoder.Close();
    EXPECT_TRUE(pRecord->closed);
    // Every frame was decoded once, in order.
    std::lock_guard<std::mutex> lock(pRecord->mutex);
    for (size_t i = 0; i < pRecord->asked.size(); ++i)
        EXPECT_EQ(pRecord->asked[i], static_cast<int32_t>(i));
}

TEST(BufferedDecoderTest, ShortAndEmptyVideosEndWhereTheirFramesEnd) {
    for (const int32_t nFrames : {4, 0}) {
        CBufferedDecoder decoder(new CFakeVideoDecoder(32, 32, nFrames));
        decoder.Init(nullptr);
        EXPECT_EQ(decoder.GetEndIndex(), nFrames);
        EXPECT_EQ(decoder.GetQueuedCount(), nFrames);
        CVideoFrame frame;
        for (int32_t i = 0; i < nFrames; ++i) {
            ASSERT_TRUE(decoder.DecodeFrame(frame, i)) << i;
            EXPECT_TRUE(HoldsFrame(frame, i));
        }
        EXPECT_FALSE(decoder.DecodeFrame(frame, nFrames));
        EXPECT_FALSE(decoder.DecodeFrame(frame, nFrames + 5));
    }
}

TEST(BufferedDecoderTest, EveryPictureHandedOutIsTheDecodersPictureByteForByte) {
    // A size whose rows are no multiple of the ring's row alignment, and three slots, so the ring wraps many times.
    // The caller asks back to back (it waits for the worker), then slowly (the ring is full ahead of it), then skips
    // frames (older ones are dropped); every picture is libvpx's own.
    const int32_t nFrames = 40;
    const SClip clip = EncodeClip(70, 34, nFrames);
    const Content::CByteWriter file = WriteIvf(clip);
    CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
    CBufferedDecoder decoder(new CVideoDecoderVP8, 3);
    decoder.Init(&stream);
    std::vector<int32_t> asked;
    for (int32_t i = 0; i < 20; ++i)
        asked.push_back(i);
    for (const int32_t i : {20, 21, 22, 23, 24, 27, 28, 33, 34, 35, 39})
        asked.push_back(i);
    for (const int32_t i : asked) {
        SCOPED_TRACE(i);
        if (i >= 20 && i < 25)
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        CVideoFrame frame;
        ASSERT_TRUE(decoder.DecodeFrame(frame, i));
        const SPicture expected = ReferenceDecode(clip, i);
        const SPicture got = CopyPicture(frame.m_nWidth, frame.m_nHeight, frame.m_pY, frame.m_nYStride,
                                         frame.m_pU, frame.m_nUStride, frame.m_pV, frame.m_nVStride);
        EXPECT_EQ(got.width, 70);
        EXPECT_EQ(got.height, 34);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.u, expected.u);
        EXPECT_EQ(got.v, expected.v);
    }
    CVideoFrame frame;
    EXPECT_FALSE(decoder.DecodeFrame(frame, nFrames));
    EXPECT_EQ(decoder.GetEndIndex(), nFrames);
}

TEST(BufferedDecoderTest, ADamagedFrameEndsTheStreamThere) {
    TestSupport::CLogCapture log;
    SClip clip = EncodeClip(64, 64, 6);
    clip.frames[3].assign(clip.frames[0].begin(), clip.frames[0].begin() + 12);
    const Content::CByteWriter file = WriteIvf(clip);
    CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
    CBufferedDecoder decoder(new CVideoDecoderVP8);
    decoder.Init(&stream);
    EXPECT_EQ(decoder.GetEndIndex(), 3);
    CVideoFrame frame;
    ASSERT_TRUE(decoder.DecodeFrame(frame, 2));
    const SPicture expected = ReferenceDecode(clip, 2);
    const SPicture got = CopyPicture(frame.m_nWidth, frame.m_nHeight, frame.m_pY, frame.m_nYStride, frame.m_pU,
                                     frame.m_nUStride, frame.m_pV, frame.m_nVStride);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.u, expected.u);
    EXPECT_EQ(got.v, expected.v);
    EXPECT_FALSE(decoder.DecodeFrame(frame, 3));
    decoder.Close();
    EXPECT_TRUE(log.HasLine("CBufferedDecoder::DecodeThread() : frame 3 : vpx_codec_decode : FAILED"));
}

TEST(BufferedDecoderTest, CloseStopsAThreadWaitingForRoom) {
    auto* pInner = new CFakeVideoDecoder(32, 32, 1000);
    const auto pRecord = pInner->m_pRecord;
    CBufferedDecoder decoder(pInner);
    decoder.Init(nullptr);
    decoder.Close();
    {
        std::lock_guard<std::mutex> lock(pRecord->mutex);
        // The thread filled the ring and waited for room; Close woke it and waited for it to end before it closed
        // the decoder the thread reads.
        EXPECT_TRUE(pRecord->threadEnded);
        EXPECT_TRUE(pRecord->closed);
        EXPECT_FALSE(pRecord->askedAfterClose);
        EXPECT_EQ(pRecord->asked, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    CVideoFrame frame;
    EXPECT_FALSE(decoder.DecodeFrame(frame, 0));
}

TEST(BufferedDecoderTest, PicturesOfAnotherSizeAreCopiedAtTheSmallerSize) {
    auto* pInner = new CFakeVideoDecoder(64, 48, 3);
    pInner->m_nPictureWidth = 80;
    pInner->m_nPictureHeight = 21;
    CBufferedDecoder decoder(pInner);
    decoder.Init(nullptr);
    CVideoFrame frame;
    ASSERT_TRUE(decoder.DecodeFrame(frame, 1));
    EXPECT_EQ(frame.m_nWidth, 64);
    EXPECT_EQ(frame.m_nHeight, 21);
    EXPECT_TRUE(HoldsFrame(frame, 1));
}

TEST(BufferedDecoderTest, FrameSizesAreComputedIn64BitsAndAnImpossibleBlockIsRefused) {
    EXPECT_EQ(CBufferedDecoder::FrameBytes(64, 48), 64u * 48u + 2u * 32u * 24u);
    EXPECT_EQ(CBufferedDecoder::FrameBytes(33, 3), 64u * 3u + 2u * 32u * 2u);
    EXPECT_EQ(CBufferedDecoder::FrameBytes(65535, 65535), 65536ull * 65535ull + 2ull * 32768ull * 32768ull);

    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    int nMode = 0;
    overcommit >> nMode;
    if (nMode == 1)
        GTEST_SKIP() << "the system grants any allocation";
    // Eleven frames of 6 GB each: more than the machine can promise.
    CBufferedDecoder decoder(new CFakeVideoDecoder(65535, 65535, 2));
    EXPECT_EQ(ErrorOf([&] { decoder.Init(nullptr); }),
              "CBufferedDecoder::AllocFrameBuffers() : malloc : FAILED : Out of memory");
}
