// The player on the software Direct3D 9 device with its YV12 surface allowed: the hardware path end to end.

#include "engine/core/MemFile.h"
#include "engine/graphics/d3d9/tests/D3D9TestSupport.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/YuvConverter.h"
#include "engine/video/tests/VideoClips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace VideoTests;
using namespace Engine::Graphics;
using Engine::Video::CVideoPlayer;

class CPlayerOnD3D9Test : public D3D9Test::CDriverTest {};

// The picture as the software path converts it, in the device's 0xAARRGGBB words.
std::vector<uint32_t> Colours(const SPicture& picture) {
    const Engine::Video::CVideoFrame frame = FrameOf(picture);
    std::vector<uint32_t> pixels(static_cast<size_t>(picture.width) * picture.height);
    CPixelFormat format = CPixelFormat::B8G8R8A8;
    Engine::Video::CYuvConverter().Convert(frame, picture.width, picture.height,
                                           reinterpret_cast<uint8_t*>(pixels.data()), picture.width * 4, format);
    return pixels;
}

// Whether every channel of the two colours is within the tolerance (the device rounds its own way).
bool Near(uint32_t a, uint32_t b, int nTolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > nTolerance)
            return false;
    return true;
}

TEST_F(CPlayerOnD3D9Test, AnAllowedYv12SurfaceGetsVBeforeUAtThePictureHeightAndPlays) {
    Controls().refusedFormats.erase(D3DFMT_YV12);
    ASSERT_TRUE(Create(Mode(640, 360)));
    ASSERT_TRUE(Driver().CreateQuadBatch());
    m_pApp->SetSettings("<settings><video hardware_yuv_decode=\"yes\" decode_buffer=\"no\"/></settings>");
    const SClip clip = EncodeClip(640, 360, 2);
    const Content::CByteWriter file = WriteIvf(clip);
    CMemFile stream(file.Data().data(), static_cast<int>(file.Size()));
    CVideoPlayer player;
    player.Init(&Driver(), &stream, nullptr, false);
    EXPECT_TRUE(HasLine("Hardware YUV decoder : YES"));
    auto* pVideo = dynamic_cast<CHardwareVideoTexture_D3D9*>(player.GetVideoTexture());
    ASSERT_NE(pVideo, nullptr);
    EXPECT_EQ(player.GetFrameTexture(), nullptr);
    // Found by its format among the driver's video formats, NV12 (refused here) or not.
    ASSERT_EQ(Driver().m_videoTextureFormats.size(), 1u);
    ASSERT_EQ(Driver().m_videoTextureFormats[0], CPixelFormat::YV12);
    EXPECT_EQ(pVideo->m_pFormat.Get(), Driver().GetVideoTextureFormatEntry(0).Get());
    IDirect3DSurface9* pSurface = pVideo->GetSurface();
    ASSERT_NE(pSurface, nullptr);
    EXPECT_EQ(pSurface->GetFormat(), D3DFMT_YV12);
    // The surface is as high as the picture; the texture is the 1024 square.
    EXPECT_EQ(pSurface->GetHeight(), 360u);
    EXPECT_EQ(pVideo->m_nHeight, 1024);

    for (int32_t nFrame = 0; nFrame < 2; ++nFrame) {
        ASSERT_TRUE(player.DecodeBeforeTime(nFrame * 0.04)) << nFrame;
        ASSERT_EQ(player.GetCurrentFrame(), nFrame);
        const SPicture picture = ReferenceDecode(clip, nFrame);
        const size_t nPitch = static_cast<size_t>(pSurface->GetPitch());
        const uint8_t* pY = pSurface->GetBits();
        const uint8_t* pV = pY + nPitch * 360;
        const uint8_t* pU = pV + nPitch * 360 / 4;
        for (size_t y = 0; y < 360; ++y)
            ASSERT_EQ(0, std::memcmp(pY + y * nPitch, &picture.y[y * 640], 640)) << "Y row " << y;
        for (size_t y = 0; y < 180; ++y) {
            ASSERT_EQ(0, std::memcmp(pV + y * nPitch / 2, &picture.v[y * 320], 320)) << "V row " << y;
            ASSERT_EQ(0, std::memcmp(pU + y * nPitch / 2, &picture.u[y * 320], 320)) << "U row " << y;
        }
        // The update carried the picture into the texture in colour.
        const std::vector<uint32_t> expected = Colours(picture);
        const IDirect3DSurface9* pLevel = pVideo->GetTexture()->GetLevel();
        int nOff = 0;
        for (uint32_t y = 0; y < 360; y += 7)
            for (uint32_t x = 0; x < 640; x += 5)
                nOff += Near(pLevel->ReadPixel(x, y), expected[y * 640 + x], 3) ? 0 : 1;
        EXPECT_EQ(nOff, 0) << "frame " << nFrame;
    }

    ASSERT_TRUE(Driver().BeginFrame());
    player.Draw(0.0f, 0.0f, 640.0f, 360.0f);
    EXPECT_EQ(Device().GetTexture(0), pVideo->GetTexture());
    Driver().EndFrame();
    player.Close();
    EXPECT_EQ(player.GetVideoTexture(), nullptr);
}

}  // namespace
