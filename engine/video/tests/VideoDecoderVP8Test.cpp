/*
 * Checks the VP8 decoder against IVF files built in memory: which headers and frame tables it
 * refuses, what duration and frame rate it derives, and whether its pictures equal libvpx's own.
 * Header and timing tests use files whose frames are never decoded, while the picture tests encode
 * real clips and then damage, hide or swap single frames. Each test writes the clip to bytes,
 * wraps them in a memory stream and calls Init before asking for frames, in rising order because
 * the decoder only moves forward.
 */
#include "engine/video/VideoDecoderVP8.h"

#include "engine/core/MemFile.h"
#include "engine/video/tests/VideoClips.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::Video::CVideoDecoderVP8;
using Engine::Video::CVideoFrame;
using Content::CByteWriter;
using TestSupport::ErrorOf;
using namespace VideoTests;

namespace {

// Gives the text of the error Init throws, or an empty string when it accepts the file.
std::string InitError(const CByteWriter& file) {
    CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
    CVideoDecoderVP8 decoder;
    return ErrorOf([&] { decoder.Init(&stream); });
}

// Frames of a few dummy bytes: indexing never decodes them.
SClip DummyClip(uint32_t nRate, uint32_t nScale, std::vector<uint64_t> timestamps) {
    SClip clip;
    clip.rate = nRate;
    clip.scale = nScale;
    clip.timestamps = std::move(timestamps);
    // One frame per timestamp, so the frame count the decoder reports can be checked against the
    // list; an empty list makes a file with a header alone.
    clip.frames.assign(clip.timestamps.size(), std::vector<uint8_t>{1, 2, 3});
    return clip;
}

std::vector<uint64_t> Range(uint64_t nCount) {
    std::vector<uint64_t> v;
    for (uint64_t i = 0; i < nCount; ++i)
        v.push_back(i);
    return v;
}

// A clip written as an IVF file, served from memory and opened by the decoder.
struct SOpenedClip {
    // The members are built in the order they are declared, so file must come before stream, which
    // is made from its bytes, and both before decoder. Destruction runs the other way, so the
    // decoder goes while its stream still exists.
    explicit SOpenedClip(const SClip& clip)
        : file(WriteIvf(clip)), stream(file.Data().data(), static_cast<int>(file.Size())) {
        decoder.Init(&stream);
    }
    CByteWriter file;
    CMemFile stream;
    CVideoDecoderVP8 decoder;
};

}  // namespace

TEST(VideoDecoderVP8Test, RefusesBadHeadersWithTheirMessages) {
    struct SCase {
        const char* name;
        CByteWriter file;
        std::string error;
    };
    CByteWriter truncated;
    // Keeps 20 of the header's 32 bytes. The expected message shows the decoder asking for 20
    // bytes and getting 8, so the first 12 had been read before the cut was met.
    truncated.Bytes(WriteIvfHeader("DKIF", 32, "VP80", 64, 64, 25, 1).Data().data(), 20);
    // An empty error means the file must be accepted, as with the picture of exactly 4096 x 4096,
    // while 4097 is refused. The frame size 0xFFFFFFF0 does not fit a signed 32-bit count, and the
    // message is expected to name the largest one, 2147483647. In the last case the first frame is
    // whole and the second lacks one byte of its 100.
    const SCase cases[] = {
        {"signature", WriteIvfHeader("DKIX", 32, "VP80", 64, 64, 25, 1),
         "CVideoDecoderVP8::Init() : FAILED : Wrong file ID"},
        {"header size", WriteIvfHeader("DKIF", 24, "VP80", 64, 64, 25, 1),
         "CVideoDecoderVP8::Init() : FAILED : Wrong header size"},
        {"codec", WriteIvfHeader("DKIF", 32, "VP90", 64, 64, 25, 1),
         "CVideoDecoderVP8::Init() : FAILED : Wrong codec ID"},
        // A damaged size field would size the frame buffers: sides above the limit are refused.
        {"width", WriteIvfHeader("DKIF", 32, "VP80", 4097, 64, 25, 1),
         "CVideoDecoderVP8::Init() : FAILED : Wrong picture size"},
        {"height", WriteIvfHeader("DKIF", 32, "VP80", 64263, 65510, 25, 1),
         "CVideoDecoderVP8::Init() : FAILED : Wrong picture size"},
        {"empty picture", WriteIvfHeader("DKIF", 32, "VP80", 0, 17, 25, 1),
         "CVideoDecoderVP8::Init() : FAILED : Wrong picture size"},
        {"largest picture", WriteIvfHeader("DKIF", 32, "VP80", 4096, 4096, 25, 1), ""},
        {"20 bytes", truncated, "Archive serialization error: Cannot read 20 bytes, 8 readed"},
        {"empty", CByteWriter(), "Archive serialization error: Cannot read 4 bytes, 0 readed"},
        // A frame header cut short, and a frame whose size runs past the end: refused while indexing, before any
        // buffer is sized by it.
        {"short frame header", WriteIvfHeader("DKIF", 32, "VP80", 64, 64, 25, 1).U32(3).U32(0),
         "Archive serialization error: Cannot read 12 bytes, 8 readed"},
        {"frame past the end", WriteIvfHeader("DKIF", 32, "VP80", 64, 64, 25, 1).U32(0xFFFFFFF0u).U64(0).Fill(7, 3),
         "Archive serialization error: Cannot read 2147483647 bytes, 3 readed"},
        {"second frame past the end", WriteIvfHeader("DKIF", 32, "VP80", 64, 64, 25, 1).U32(2).U64(0).Fill(7, 2)
                                          .U32(100).U64(1).Fill(7, 99),
         "Archive serialization error: Cannot read 100 bytes, 99 readed"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(InitError(c.file), c.error) << c.name;
}

TEST(VideoDecoderVP8Test, DurationAndFrameRateFollowTheSinglePrecisionTimeBase) {
    struct SCase {
        const char* name;
        SClip clip;
        double duration;
        double frameRate;
        double tolerance;
    };
    // The duration is the last timestamp times the time base: 65 frames at rate 32 end at
    // timestamp 64, and 64 / 32 is 2.0 exactly. 1/30 has no exact float and becomes about
    // 0.033333335, so 60 of them make 2.0000001043 instead of 2. Where no duration comes out, the
    // frame rate is expected to be 0 as well, with nothing thrown.
    const SCase cases[] = {
        {"rate 32", DummyClip(32, 1, Range(65)), 2.0, 32.0, 0.0},
        {"rate 30", DummyClip(30, 1, Range(61)), 2.0000001043, 29.9999984, 1e-7},
        {"reducible 2/64", DummyClip(64, 2, Range(65)), 2.0, 32.0, 0.0},
        {"all timestamps 0", DummyClip(25, 1, {0, 0, 0}), 0.0, 0.0, 0.0},
        {"rate and scale 0", DummyClip(0, 0, Range(10)), 0.0, 0.0, 0.0},
        {"rate 0", DummyClip(0, 1, Range(10)), 0.0, 0.0, 0.0},
        {"no frames", DummyClip(25, 1, {}), 0.0, 0.0, 0.0},
    };
    for (const SCase& c : cases) {
        const CByteWriter file = WriteIvf(c.clip);
        CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
        CVideoDecoderVP8 decoder;
        ASSERT_EQ(ErrorOf([&] { decoder.Init(&stream); }), "") << c.name;
        EXPECT_EQ(decoder.GetFrameCount(), static_cast<int32_t>(c.clip.frames.size())) << c.name;
        // A tolerance of 0 marks the cases whose time base is exact in single precision or whose
        // results are 0, so they are compared without any margin.
        if (c.tolerance == 0.0) {
            EXPECT_EQ(decoder.GetDuration(), c.duration) << c.name;
            EXPECT_EQ(decoder.GetFrameRate(), c.frameRate) << c.name;
        } else {
            EXPECT_NEAR(decoder.GetDuration(), c.duration, 1e-10) << c.name;
            EXPECT_NEAR(decoder.GetFrameRate(), c.frameRate, c.tolerance) << c.name;
            // The expected value is written to ten decimals and the computed one has more digits:
            // they differ by about 8e-12, inside the margin above but not equal.
            EXPECT_NE(decoder.GetDuration(), c.duration) << c.name;
        }
        // Init has walked over the frames to index them, and must leave the stream just behind the
        // 32-byte header.
        EXPECT_EQ(stream.Tell(), 32) << c.name;
    }
}

TEST(VideoDecoderVP8Test, DecodesForwardToTheAskedFrameAsLibvpxDoes) {
    const SClip clip = EncodeClip(64, 64, 8);
    ASSERT_EQ(clip.frames.size(), 8u);
    SOpenedClip opened(clip);
    CVideoDecoderVP8& decoder = opened.decoder;
    int32_t w = 0, h = 0;
    decoder.GetSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);

    CVideoFrame frame;
    // Asking for frame 5 first makes the decoder work through frames 0 to 4 on its own, since each
    // may be needed to predict the next.
    ASSERT_TRUE(decoder.DecodeFrame(frame, 5));
    EXPECT_EQ(decoder.GetLastDecodedIndex(), 5);
    EXPECT_EQ(frame.m_nWidth, 64);
    EXPECT_EQ(frame.m_nHeight, 64);
    const SPicture expected = ReferenceDecode(clip, 5);
    const SPicture got = CopyPicture(64, 64, frame.m_pY, frame.m_nYStride, frame.m_pU, frame.m_nUStride, frame.m_pV,
                                     frame.m_nVStride);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.u, expected.u);
    EXPECT_EQ(got.v, expected.v);
    // Shows that neighbouring frames differ, so the matches above could not come from stopping one
    // frame early.
    EXPECT_NE(got.y, ReferenceDecode(clip, 4).y);

    // Frame 5 is already decoded, so neither it nor an older one can be had again. Frame 7 still
    // works with 6 skipped, and 8 is past the end of the eight frames.
    EXPECT_FALSE(decoder.DecodeFrame(frame, 5));
    EXPECT_FALSE(decoder.DecodeFrame(frame, 3));
    EXPECT_TRUE(decoder.DecodeFrame(frame, 7));
    EXPECT_FALSE(decoder.DecodeFrame(frame, 8));
    decoder.Close();
    EXPECT_FALSE(decoder.DecodeFrame(frame, 9));
}

TEST(VideoDecoderVP8Test, ADamagedFrameThrowsTheDecodeError) {
    SClip clip = EncodeClip(64, 64, 3);
    // A VP8 key frame starts with 10 bytes of plain header, so 12 bytes leave just 2 of the
    // compressed data whose size that header announces.
    clip.frames[1].assign(clip.frames[0].begin(), clip.frames[0].begin() + 12);
    SOpenedClip opened(clip);
    CVideoDecoderVP8& decoder = opened.decoder;
    CVideoFrame frame;
    // Frame 0 is intact and decodes first, so the error below can only come from frame 1.
    EXPECT_TRUE(decoder.DecodeFrame(frame, 0));
    EXPECT_EQ(ErrorOf([&] { decoder.DecodeFrame(frame, 1); }), "vpx_codec_decode : FAILED");
}

// A first frame libvpx keeps without showing gives a black picture of the header's size.
TEST(VideoDecoderVP8Test, AHiddenFirstFrameShowsBlack) {
    SClip clip = EncodeClip(16, 16, 2);
    // Clears the show bit in the first byte of the VP8 frame tag; the rest of the frame stays
    // valid.
    clip.frames[0][0] &= static_cast<uint8_t>(~0x10);
    SOpenedClip opened(clip);
    CVideoDecoderVP8& decoder = opened.decoder;
    CVideoFrame frame;
    ASSERT_TRUE(decoder.DecodeFrame(frame, 0));
    EXPECT_EQ(frame.m_nWidth, 16);
    EXPECT_EQ(frame.m_nHeight, 16);
    // Black in studio range is luma 16 with both chroma values at 128. Reading the last luma and U
    // samples checks that the planes reach the full 16 x 16 size.
    EXPECT_EQ(frame.m_pY[15 * frame.m_nYStride + 15], 16);
    EXPECT_EQ(frame.m_pU[7 * frame.m_nUStride + 7], 128);
    EXPECT_EQ(frame.m_pV[0], 128);
}

// The picture's top left 16 x 16 luma and 8 x 8 chroma bytes in one row.
static std::vector<uint8_t> Picture16(const CVideoFrame& frame) {
    // Copies by stride into 256 + 64 + 64 = 384 bytes, so the result outlives the frame's planes.
    // U and V rows alternate, which does no harm as these vectors are compared only with each
    // other.
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < 16; ++y)
        bytes.insert(bytes.end(), frame.m_pY + y * frame.m_nYStride, frame.m_pY + y * frame.m_nYStride + 16);
    for (int32_t y = 0; y < 8; ++y) {
        bytes.insert(bytes.end(), frame.m_pU + y * frame.m_nUStride, frame.m_pU + y * frame.m_nUStride + 8);
        bytes.insert(bytes.end(), frame.m_pV + y * frame.m_nVStride, frame.m_pV + y * frame.m_nVStride + 8);
    }
    return bytes;
}

// A hidden key frame of another size makes libvpx free the buffers of the picture shown before it: the frame still
// shows that picture, from a copy.
TEST(VideoDecoderVP8Test, AHiddenKeyFrameOfAnotherSizeShowsThePictureBeforeIt) {
    SClip clip = EncodeClip(48, 48, 2);
    const SClip smaller = EncodeClip(16, 16, 1);
    // The clip now goes from a shown 48 x 48 picture to a 16 x 16 key frame, which the next line
    // hides.
    clip.frames[1] = smaller.frames[0];
    clip.frames[1][0] &= static_cast<uint8_t>(~0x10);
    SOpenedClip opened(clip);
    CVideoDecoderVP8& decoder = opened.decoder;
    CVideoFrame frame;
    ASSERT_TRUE(decoder.DecodeFrame(frame, 0));
    // Taken before the second decode, after which the planes of this frame may no longer be there
    // to compare with.
    const std::vector<uint8_t> shown = Picture16(frame);
    ASSERT_TRUE(decoder.DecodeFrame(frame, 1));
    // The size must still be that of the shown picture, not the hidden frame's 16 x 16.
    ASSERT_EQ(frame.m_nWidth, 48);
    ASSERT_EQ(frame.m_nHeight, 48);
    EXPECT_EQ(Picture16(frame), shown);
}
