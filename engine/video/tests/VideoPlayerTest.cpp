/*
 * Plays short, freshly encoded VP8 clips through CVideoPlayer on the null graphics driver and
 * checks which frame comes up, where its pixels go and what is drawn or logged. Init settles on
 * one of two paths: a video texture that takes the YUV planes as they are, or a frame texture
 * filled with converted colour. DecodeBeforeTime then turns a clock, either the soundtrack's
 * position or the caller's time counted from the first call, into a frame index, and returns true
 * when it brings up a new picture. Expected pixels come from ReferenceDecode on the same clip. The
 * later tests feed damaged headers and frames and match the text logged or thrown.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/app/DemoPlayer.h"
#include "engine/app/DemoRecorder.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/Graphics.h"
#include "engine/sound/SoundManager.h"
#include "engine/video/tests/VideoClips.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using Engine::CRefPtr;
using Engine::Graphics::CPixelFormat;
using Engine::Sound::CSampleFile;
using Engine::Video::CVideoPlayer;
using Engine::Video::CYuvConverter;
using TestSupport::CFakeAppContext;
using TestSupport::CNullHardwareTexture;
using TestSupport::CNullHardwareVideoTexture;
using TestSupport::CRecordingSoundDriver;
using namespace VideoTests;

namespace {

// Does not ask for hardware YUV decoding, so Init ends on the frame texture path.
const char* const kSoftware = "<settings><video decode_buffer=\"no\"/></settings>";

// A player over an encoded clip in memory, on the null driver of a fake application.
class CPlayerTest : public ::testing::Test {
protected:
    // The order counts: the bytes must be in m_file before the stream is built over them, and the
    // settings must be in place before Init, which chooses the path from them.
    void Open(const SClip& clip, const std::string& settings = kSoftware, CSampleFile* pSoundtrack = nullptr) {
        m_file = WriteIvf(clip);
        m_pStream = std::make_unique<CMemFile>(m_file.Data().data(), static_cast<int>(m_file.Size()));
        m_app.SetSettings(settings);
        ASSERT_TRUE(m_app.Graphics().CreateQuadBatch());
        m_player.Init(&m_app.Graphics(), m_pStream.get(), pSoundtrack, true);
    }
    // A soundtrack of the recording driver at 44100 Hz, its buffer made, held by the sound manager's registry.
    CRefPtr<CSampleFile> Soundtrack() {
        // The driver goes in first because the sample must be created by it: SampleOf casts to the
        // recording type without a check.
        m_sound.SetDriver(std::make_unique<CRecordingSoundDriver>(&m_sound));
        CRefPtr<CSampleFile> pFile = m_sound.GetSampleFileManager().CreateSampleFile("video.ogg", 1, 0, false, 0, 0, 0);
        // Not an ASSERT, since gtest's fatal checks only work in functions returning void. The
        // tests check the returned pointer themselves.
        EXPECT_TRUE(pFile && pFile->IsRegistered());
        if (pFile)
            SampleOf(pFile).m_nSampleRate = 44100;
        return pFile;
    }
    // Valid only for samples made by the recording driver, as those from Soundtrack() are.
    static CRecordingSoundDriver::CRecordingSample& SampleOf(const CRefPtr<CSampleFile>& pFile) {
        return *static_cast<CRecordingSoundDriver::CRecordingSample*>(pFile->GetSample());
    }
    // Only for the software path: with a video texture GetFrameTexture() is null and this would
    // dereference it.
    CNullHardwareTexture& FrameTexture() {
        return *static_cast<CNullHardwareTexture*>(m_player.GetFrameTexture()->GetHardwareTexture());
    }

    TestSupport::CLogCapture m_log;
    CFakeAppContext m_app;
    // Declared before the stream and the player, so the bytes are destroyed after both.
    Content::CByteWriter m_file;
    std::unique_ptr<CMemFile> m_pStream;
    // Outlives the player, which holds the soundtrack until it goes.
    CSoundManager m_sound;
    // Last member, so it is destroyed first, while the stream, the application and the sound
    // manager it was given still exist.
    CVideoPlayer m_player;
};

// At 25 frames a second each frame lasts 0.04 s, so the frame due at time t is t * 25 rounded
// down: 0.4 s gives frame 10.
SClip Clip25(int32_t w, int32_t h, int32_t nFrames) {
    SClip clip = EncodeClip(w, h, nFrames);
    clip.rate = 25;
    return clip;
}

}  // namespace

TEST_F(CPlayerTest, SoftwarePathUsesAPowerOfTwoTextureAndDrawsTheVideoPart) {
    Open(Clip25(640, 360, 2));
    ASSERT_NE(m_player.GetFrameTexture(), nullptr);
    EXPECT_EQ(m_player.GetVideoTexture(), nullptr);
    EXPECT_EQ(FrameTexture().m_nWidth, 1024);
    EXPECT_EQ(FrameTexture().m_nHeight, 1024);
    EXPECT_TRUE(m_log.HasLine("[Video Player begin]"));
    EXPECT_TRUE(m_log.HasLine("Decode buffer : NO"));
    EXPECT_TRUE(m_log.HasLine("Hardware YUV decoder : NO"));

    ASSERT_TRUE(m_player.DecodeBeforeTime(0.0));
    m_app.Graphics().SetGlobalAlpha(0.5f);
    // Cleared after the alpha is set, so that the calls examined below come from Draw alone.
    m_app.Graphics().ClearCalls();
    m_player.Draw(10.0f, 20.0f, 320.0f, 180.0f);
    const auto draws = m_app.Graphics().CallsNamed("gDrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    const auto vertices = TestSupport::VerticesOf(draws[0]);
    ASSERT_EQ(vertices.size(), 4u);
    const uint32_t white = Engine::CColor::WhiteWithAlpha(0.5f);
    // Corners run clockwise from the top left: 10 + 320 = 330 across and 20 + 180 = 200 down. The
    // picture fills only part of the 1024 square, so u ends at 640 / 1024 = 0.625 and v at 360 /
    // 1024 = 0.3515625. These fractions are exact in a float, which is why plain equality works.
    const float expected[4][4] = {{10, 20, 0, 0}, {330, 20, 0.625f, 0}, {330, 200, 0.625f, 0.3515625f},
                                  {10, 200, 0, 0.3515625f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(vertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(vertices[i].z, 0.0f) << i;
        EXPECT_EQ(vertices[i].u, expected[i][2]) << i;
        EXPECT_EQ(vertices[i].v, expected[i][3]) << i;
        EXPECT_EQ(vertices[i].color, white) << i;
    }
    // Sampled linear, linear, point while drawing; point again afterwards.
    const auto filters = m_app.Graphics().CallsNamed("gSetTextureFilter");
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.back().args[1], 2);
    EXPECT_EQ(filters.back().args[2], 2);
    EXPECT_EQ(filters.back().args[3], 1);
    // The return to point sampling shows only in the requested filter. The last filter call the
    // driver received, checked above, is still the linear one.
    EXPECT_EQ(m_app.Graphics().m_requestedFilter[0], 1);
    EXPECT_EQ(m_app.Graphics().m_requestedFilter[1], 1);
    EXPECT_EQ(m_app.Graphics().m_requestedFilter[2], 1);
    const auto binds = m_app.Graphics().CallsNamed("gSetTexture");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.front().object, &FrameTexture());
}

TEST_F(CPlayerTest, FramesGoThroughTheBitmapOrStraightIntoALockableTexture) {
    for (const bool bLockable : {false, true}) {
        CFakeAppContext app;
        app.Graphics().m_bLockableTextures = bLockable;
        // Deliberately unlike the bitmap's R8G8B8A8, so that pixels written in the wrong one of
        // the two layouts have red and blue swapped and fail the comparison.
        app.Graphics().m_textureFormat = CPixelFormat::B8G8R8A8;
        app.SetSettings(kSoftware);
        const SClip clip = Clip25(64, 48, 3);
        const Content::CByteWriter file = WriteIvf(clip);
        CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
        CVideoPlayer player;
        player.Init(&app.Graphics(), &stream, nullptr, false);
        // The first call fixes the start of the caller's clock, so 5.0 counts as time 0 and brings
        // up frame 0, the one decoded for reference below.
        ASSERT_TRUE(player.DecodeBeforeTime(5.0));
        auto& texture = *static_cast<CNullHardwareTexture*>(player.GetFrameTexture()->GetHardwareTexture());

        // What the frame should look like in the texture's layout.
        const SPicture picture = ReferenceDecode(clip, 0);
        const Engine::Video::CVideoFrame frame = FrameOf(picture);
        std::vector<uint8_t> expected(64 * 4 * 48);
        // Locked: the texture's layout (red in byte 2); else the bitmap's own (red in byte 0).
        CPixelFormat format = bLockable ? CPixelFormat::B8G8R8A8 : CPixelFormat::R8G8B8A8;
        CYuvConverter().Convert(frame, 64, 48, expected.data(), 64 * 4, format);

        const uint8_t* pPixels = bLockable ? texture.m_pixels.data() : player.GetFrameBitmap()->m_pPixels;
        // Rows are stepped by the width of the target, not of the picture, because the target may
        // be wider. Only the first 64 * 4 = 256 bytes of each row are compared.
        const int32_t nPitch = (bLockable ? texture.m_nWidth : player.GetFrameBitmap()->m_Width) * 4;
        for (int32_t y = 0; y < 48; ++y)
            ASSERT_EQ(std::vector<uint8_t>(pPixels + y * nPitch, pPixels + y * nPitch + 64 * 4),
                      std::vector<uint8_t>(expected.begin() + y * 256, expected.begin() + (y + 1) * 256))
                << "row " << y << (bLockable ? " locked" : " bitmap");
        // The two ways exclude each other: a lockable texture is locked and unlocked once with no
        // update, while the other gets one update from the bitmap, covering just the 64 x 48
        // picture.
        EXPECT_EQ(texture.m_nLocks, bLockable ? 1 : 0);
        EXPECT_EQ(texture.m_nUnlocks, bLockable ? 1 : 0);
        ASSERT_EQ(texture.m_updateRects.size(), bLockable ? 0u : 1u);
        if (!bLockable) {
            EXPECT_EQ(texture.m_updateRects[0].right, 64);
            EXPECT_EQ(texture.m_updateRects[0].bottom, 48);
            // The bitmap's own layout (red in byte 0) was used, not the texture's.
            EXPECT_EQ(player.GetFrameBitmap()->m_Format, CPixelFormat::R8G8B8A8);
        }
    }
}

TEST_F(CPlayerTest, TheSoundtrackPositionIsTheClock) {
    CRefPtr<CSampleFile> pSoundtrack = Soundtrack();
    ASSERT_NE(pSoundtrack, nullptr);
    CRecordingSoundDriver::CRecordingSample& sample = SampleOf(pSoundtrack);
    // 88200 samples at 44100 Hz are 2.0 s, which at 25 frames a second is frame 50.
    sample.GetRecordingBuffer(0)->m_nPosition = 88200;
    // Read before Open, so that the one reference added by the player can be told apart from those
    // already held.
    const int32_t nRefs = pSoundtrack->GetRefCount();
    Open(Clip25(64, 64, 61), kSoftware, pSoundtrack.Get());
    // The player holds the soundtrack itself.
    EXPECT_EQ(pSoundtrack->GetRefCount(), nRefs + 1);
    // The caller's time plays no part while the soundtrack has a rate.
    ASSERT_TRUE(m_player.DecodeBeforeTime(123.0));
    EXPECT_EQ(m_player.GetCurrentFrame(), 50);
    EXPECT_DOUBLE_EQ(m_player.GetVideoTime(), 2.0);
    // 1764 samples are 1764 / 44100 = 0.04 s, exactly one frame more, so frame 51 is due even
    // though the caller passes 0.0.
    sample.GetRecordingBuffer(0)->m_nPosition = 88200 + 1764;
    ASSERT_TRUE(m_player.DecodeBeforeTime(0.0));
    EXPECT_EQ(m_player.GetCurrentFrame(), 51);
    // A soundtrack without a rate leaves the caller's clock, which starts at the first call.
    sample.m_nSampleRate = 0;
    // The caller's clock starts here, so 7.0 becomes time 0. The decoder already stands at frame
    // 51 and does not go back, hence no new picture.
    EXPECT_FALSE(m_player.DecodeBeforeTime(7.0));
    // 9.4 - 7.0 = 2.4 s is frame 60, the last of the 61.
    EXPECT_TRUE(m_player.DecodeBeforeTime(9.4));
    EXPECT_EQ(m_player.GetCurrentFrame(), 60);
}

TEST_F(CPlayerTest, ADemoRecordedOrReplayedAlwaysUsesTheCallersClock) {
    CRefPtr<CSampleFile> pSoundtrack = Soundtrack();
    ASSERT_NE(pSoundtrack, nullptr);
    // Two seconds in, so a player that wrongly followed the soundtrack would show frame 50 instead
    // of frame 0.
    SampleOf(pSoundtrack).GetRecordingBuffer(0)->m_nPosition = 88200;
    const Content::CByteWriter file = WriteIvf(Clip25(64, 64, 61));
    // Each pass has its own application, because a recorder and a player are both installed on the
    // application and either one alone must switch the clock.
    for (const bool bRecording : {true, false}) {
        CFakeAppContext app;
        if (bRecording)
            app.SetDemoPassThrough(std::make_unique<Engine::CDemoRecorder>(&app));
        else
            app.SetDemoPlayer(std::make_unique<Engine::CDemoPlayer>(&app));
        app.SetSettings(kSoftware);
        CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
        CVideoPlayer player;
        player.Init(&app.Graphics(), &stream, pSoundtrack.Get(), false);
        // The soundtrack stands at 2 s, but the first call fixes the start as without one.
        ASSERT_TRUE(player.DecodeBeforeTime(123.0)) << bRecording;
        EXPECT_EQ(player.GetCurrentFrame(), 0) << bRecording;
        EXPECT_DOUBLE_EQ(player.GetVideoTime(), 0.0) << bRecording;
        // 123.4 - 123.0 = 0.4 s, so frame 10, with the soundtrack's position unchanged.
        ASSERT_TRUE(player.DecodeBeforeTime(123.4)) << bRecording;
        EXPECT_EQ(player.GetCurrentFrame(), 10) << bRecording;
    }
    // Without a demo the same soundtrack is the clock.
    Open(Clip25(64, 64, 61), kSoftware, pSoundtrack.Get());
    ASSERT_TRUE(m_player.DecodeBeforeTime(123.0));
    EXPECT_EQ(m_player.GetCurrentFrame(), 50);
}

TEST_F(CPlayerTest, TheCallersClockStartsAtTheFirstCallAndLateFramesAreSkipped) {
    Open(Clip25(64, 64, 20));
    ASSERT_TRUE(m_player.DecodeBeforeTime(100.0));
    EXPECT_EQ(m_player.GetCurrentFrame(), 0);
    ASSERT_TRUE(m_player.DecodeBeforeTime(100.4));
    EXPECT_EQ(m_player.GetCurrentFrame(), 10);
    // Taken after frame 10, so the check below counts only the uploads for the two calls at
    // 100.56.
    const int nUpdates = FrameTexture().m_nUpdates;
    // 0.56 s is frame 14. Coming from frame 10, frames 11, 12 and 13 are passed over, the 3 drops
    // in the log line.
    ASSERT_TRUE(m_player.DecodeBeforeTime(100.56));
    EXPECT_EQ(m_player.GetCurrentFrame(), 14);
    EXPECT_TRUE(m_log.HasLine("CVideoDecoderVP8::DecodeBeforeTime(...) : Frame drop (Time = 0.560000, Frames = 3)"));
    // The same time again uploads nothing.
    EXPECT_FALSE(m_player.DecodeBeforeTime(100.56));
    EXPECT_EQ(FrameTexture().m_nUpdates, nUpdates + 1);
    // Lost contents: the next frame due is uploaded again even at the same time... which the decoder cannot go
    // back to, so the picture comes with the next frame.
    FrameTexture().m_bContentsLost = true;
    // 0.6 s is frame 15, whose upload also clears the lost mark.
    EXPECT_TRUE(m_player.DecodeBeforeTime(100.6));
    EXPECT_FALSE(FrameTexture().m_bContentsLost);
    EXPECT_EQ(m_player.GetCurrentFrame(), 15);
    // Past the end the last picture stays.
    EXPECT_FALSE(m_player.DecodeBeforeTime(101.0));
    EXPECT_EQ(m_player.GetCurrentFrame(), 15);
}

TEST_F(CPlayerTest, HardwareYuvWritesYv12PlanesAtThePictureHeight) {
    // Set before Open, since Init is where the video texture is asked for.
    m_app.Graphics().m_bVideoTextures = true;
    // NV12 comes first in the list, yet the planes checked below are in YV12 order, so the format
    // is found by what it is and not by its position.
    m_app.Graphics().m_videoTextureFormats = {CPixelFormat::NV12, CPixelFormat::YV12};
    const SClip clip = Clip25(64, 48, 2);
    Open(clip, "<settings><video hardware_yuv_decode=\"yes\" decode_buffer=\"no\"/></settings>");
    ASSERT_NE(m_player.GetVideoTexture(), nullptr);
    EXPECT_EQ(m_player.GetFrameTexture(), nullptr);
    EXPECT_TRUE(m_log.HasLine("Hardware YUV decoder : YES"));
    ASSERT_TRUE(m_player.DecodeBeforeTime(0.0));
    auto& video = *static_cast<CNullHardwareVideoTexture*>(m_player.GetVideoTexture());
    // The height of 48 is rounded up to 64 for the texture, but the planes are laid out by the
    // picture's 48 rows.
    EXPECT_EQ(video.m_nHeight, 64);
    const int32_t nPitch = 64;
    const SPicture picture = ReferenceDecode(clip, 0);
    const uint8_t* p = video.m_pixels.data();
    for (int32_t y = 0; y < 48; ++y)
        EXPECT_EQ(0, std::memcmp(p + y * nPitch, &picture.y[size_t(y * 64)], 64)) << "Y row " << y;
    // V starts at 64 * 48 = 3072 and takes 64 * 48 / 4 = 768 bytes, so U starts at 3840. Chroma
    // rows are half the pitch, 32 bytes. Using the texture's height of 64 would put V at 4096 and
    // fail here.
    const uint8_t* pV = p + nPitch * 48;
    const uint8_t* pU = pV + nPitch * 48 / 4;
    for (int32_t y = 0; y < 24; ++y) {
        EXPECT_EQ(0, std::memcmp(pV + y * nPitch / 2, &picture.v[size_t(y * 32)], 32)) << "V row " << y;
        EXPECT_EQ(0, std::memcmp(pU + y * nPitch / 2, &picture.u[size_t(y * 32)], 32)) << "U row " << y;
    }
    EXPECT_EQ(video.m_nLocks, 1);
    EXPECT_EQ(video.m_nUnlocks, 1);
    ASSERT_EQ(video.m_updateRects.size(), 1u);
    EXPECT_EQ(video.m_updateRects[0].bottom, 48);

    m_app.Graphics().ClearCalls();
    m_player.Draw(0, 0, 64, 48);
    const auto binds = m_app.Graphics().CallsNamed("gSetTexture");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.front().object, m_player.GetVideoTexture());
    const auto vertices = TestSupport::VerticesOf(m_app.Graphics().CallsNamed("gDrawPrimitive").at(0));
    // Vertex 2 is the bottom right corner: the picture fills the width, 64 / 64 = 1, but only 48 /
    // 64 = 0.75 of the height.
    EXPECT_EQ(vertices.at(2).u, 1.0f);
    EXPECT_EQ(vertices.at(2).v, 0.75f);
}

TEST_F(CPlayerTest, ARefusedVideoTexturePlaysThroughTheSoftwarePath) {
    // The settings ask for hardware decoding, with "1" in place of "yes", but m_bVideoTextures is
    // not set here, so the driver refuses the texture. Init must log that and carry on without
    // throwing.
    Open(Clip25(64, 64, 2), "<settings><video hardware_yuv_decode=\"1\" decode_buffer=\"yes\"/></settings>");
    EXPECT_TRUE(m_log.HasLine("CVideoPlayer::Init(...) : CreateHardwareVideoTexture(...) : FAILED : "
                              "CGraphics::CreateHardwareVideoTexture(...) : NOT IMPLEMENTED"));
    EXPECT_TRUE(m_log.HasLine("Decode buffer : YES"));
    EXPECT_TRUE(m_log.HasLine("Hardware YUV decoder : NO"));
    EXPECT_EQ(m_player.GetVideoTexture(), nullptr);
    ASSERT_NE(m_player.GetFrameTexture(), nullptr);
    EXPECT_TRUE(m_player.DecodeBeforeTime(0.0));
    EXPECT_TRUE(m_player.DecodeBeforeTime(0.04));
    // 0.08 s would be frame 2, and the clip holds only frames 0 and 1.
    EXPECT_FALSE(m_player.DecodeBeforeTime(0.08));
    m_player.Close();
    EXPECT_EQ(m_player.GetDecoder(), nullptr);
    // Close has to release the frame texture as well as the decoder, or an entry would remain in
    // the texture manager.
    EXPECT_EQ(m_app.Graphics().GetTextureManager()->GetEntryCount(), 0);
}

// A header without a time base leaves a video that ends at once, and a frame count the file does not hold goes
// unnoticed by the decoder, which counts the frames itself: both play on, so the log names the file and what is wrong.
TEST_F(CPlayerTest, AHeaderWithoutATimeBaseOrWithAWrongFrameCountIsLoggedWithTheFile) {
    TestSupport::CTempDir dir;
    CFileManager& files = CFileManager::GetInstance();
    // The file manager is one instance shared by the whole process, so the test resets it before
    // setting it up and again when done.
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    const Content::CByteWriter ivf = WriteIvf(Clip25(32, 32, 3));
    const std::string clip(ivf.Data().begin(), ivf.Data().end());
    // Each case overwrites one field of the 32-byte IVF header: the time base takes 8 bytes from
    // offset 16, the frame count 4 bytes from offset 24. Four bytes of 0xFF read as 4294967295.
    struct SCase {
        size_t nAt;
        std::string field;
        const char* line;
    } const cases[] = {
        {16, std::string(8, '\0'),
         "CVideoPlayer::Init(...) : 'video/clip.ivf' : No frame rate (time base 0/0), the video ends at once"},
        {24, std::string(4, '\xFF'),
         "CVideoPlayer::Init(...) : 'video/clip.ivf' : The header states 4294967295 frames, the file holds 3"},
    };
    ASSERT_TRUE(m_app.Graphics().CreateQuadBatch());
    m_app.SetSettings(kSoftware);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts from the intact clip each time, so the cases do not add up.
        std::string damaged = clip;
        damaged.replace(c.nAt, c.field.size(), c.field);
        dir.Write("video/clip.ivf", damaged);
        CFileManager::CFile file;
        ASSERT_TRUE(file.Open("video/clip.ivf"));
        CVideoPlayer player;
        player.Init(&m_app.Graphics(), &file, nullptr, false);
        EXPECT_TRUE(m_log.HasLine(c.line));
        player.Close();
    }
    // The writer's count of 0 is a count left unwritten: nothing to say.
    EXPECT_FALSE(m_log.HasLine("CVideoPlayer::Init(...) : 'video/clip.ivf' : The header states 0 frames, the file "
                               "holds 3"));
    files.Reset();
}

// A frame that cannot be decoded stops the game when the frames are decoded on the main thread; the stop named no
// video.
TEST_F(CPlayerTest, AFrameThatCannotBeDecodedNamesTheVideo) {
    TestSupport::CTempDir dir;
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    SClip clip = Clip25(64, 64, 3);
    // Frame 1 becomes the first 12 bytes of frame 0. A VP8 key frame opens with 10 bytes of tag,
    // start code and size, so the header is readable but nearly all the data after it is gone.
    clip.frames[1].assign(clip.frames[0].begin(), clip.frames[0].begin() + 12);
    const Content::CByteWriter ivf = WriteIvf(clip);
    dir.Write("video/clip.ivf", std::string(ivf.Data().begin(), ivf.Data().end()));
    ASSERT_TRUE(m_app.Graphics().CreateQuadBatch());
    m_app.SetSettings(kSoftware);
    CFileManager::CFile file;
    ASSERT_TRUE(file.Open("video/clip.ivf"));
    CVideoPlayer player;
    player.Init(&m_app.Graphics(), &file, nullptr, true);
    EXPECT_TRUE(player.DecodeBeforeTime(0.0));
    std::string report;
    try {
        // 0.04 s is frame 1, the cut one. Without an exception the report stays empty and the
        // comparison below fails.
        player.DecodeBeforeTime(0.04);
    } catch (const Engine::CException& e) {
        report = e.GetReport().CStr();
    }
    EXPECT_EQ(report, "vpx_codec_decode : FAILED (file 'video/clip.ivf')");
    player.Close();
    files.Reset();
}

TEST_F(CPlayerTest, AFrameRatePastTheLimitFailsInit) {
    // A damaged time base: a billion frames a second, whose frame index would leave 32 bits after two seconds.
    SClip clip = EncodeClip(32, 32, 3);
    clip.rate = 1000000000;
    // Only the start of the message is compared, because the rate itself follows the bracket.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open(clip); }).rfind("CVideoPlayer::Init(...) : FAILED : Wrong frame rate (", 0),
              0u);
    // A fast one plays.
    clip.rate = 1000;
    // With 1000 ticks a second and a frame every second tick, the real rate is 1000 / 2 = 500.
    clip.timestamps = {0, 2, 4};
    CVideoPlayer player;
    m_file = WriteIvf(clip);
    CMemFile stream(m_file.Data().data(), static_cast<int>(m_file.Size()));
    player.Init(&m_app.Graphics(), &stream, nullptr, false);
    EXPECT_NEAR(player.GetDecoder()->GetFrameRate(), 500.0, 0.01);
    ASSERT_TRUE(player.DecodeBeforeTime(10.0));
    // 0.003 s * 500 = 1.5, the middle of frame 1, so rounding in the subtraction cannot tip it
    // into a neighbouring frame.
    ASSERT_TRUE(player.DecodeBeforeTime(10.003));
    EXPECT_EQ(player.GetCurrentFrame(), 1);
}

TEST_F(CPlayerTest, AnImpossiblePictureSizeFailsInit) {
    m_app.SetSettings(kSoftware);
    // 65535 is the largest width the header's 16-bit field can hold.
    const Content::CByteWriter file = WriteIvfHeader("DKIF", 32, "VP80", 65535, 16, 25, 1);
    CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
    // The decoder refuses the size before any picture memory is asked for.
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_player.Init(&m_app.Graphics(), &stream, nullptr, false); }),
              "CVideoDecoderVP8::Init() : FAILED : Wrong picture size");
}
