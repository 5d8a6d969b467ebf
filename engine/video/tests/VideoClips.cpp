/*
 * Decodes test clips with libvpx alone and holds the result as tightly packed planes that own
 * their bytes. ReferenceDecode runs a fresh codec up to the asked frame and copies its image
 * through CopyPicture, which tests also use on the engine's frames so that both sides compare as
 * plain vectors. FrameOf goes the other way and lends a picture's planes out as a frame.
 */
#include "engine/video/tests/VideoClips.h"

#include <gtest/gtest.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <stdexcept>

namespace VideoTests {

SPicture CopyPicture(int32_t nWidth, int32_t nHeight, const uint8_t* pY, int32_t nYStride, const uint8_t* pU,
                     int32_t nUStride, const uint8_t* pV, int32_t nVStride) {
    SPicture picture;
    picture.width = nWidth;
    picture.height = nHeight;
    for (int32_t y = 0; y < nHeight; ++y)
        picture.y.insert(picture.y.end(), pY + y * nYStride, pY + y * nYStride + nWidth);
    // Chroma is taken as half the width by half the height, rounded down: a 70 x 34 picture gives
    // 35 x 17 samples per plane.
    for (int32_t y = 0; y < nHeight / 2; ++y) {
        picture.u.insert(picture.u.end(), pU + y * nUStride, pU + y * nUStride + nWidth / 2);
        picture.v.insert(picture.v.end(), pV + y * nVStride, pV + y * nVStride + nWidth / 2);
    }
    return picture;
}

SPicture ReferenceDecode(const SClip& clip, int32_t nIndex) {
    vpx_codec_ctx_t codec;
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    if (vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
        throw std::runtime_error("vpx_codec_dec_init");
    SPicture picture;
    // VP8 frames predict from earlier ones, so each frame from the first on is decoded even though
    // one picture is kept.
    for (int32_t i = 0; i <= nIndex; ++i) {
        const std::vector<uint8_t>& frame = clip.frames.at(static_cast<size_t>(i));
        vpx_codec_decode(&codec, frame.data(), static_cast<unsigned>(frame.size()), nullptr, 0);
        vpx_codec_iter_t iter = nullptr;
        const vpx_image_t* p = vpx_codec_get_frame(&codec, &iter);
        // The image belongs to the codec, so it is copied before the codec is destroyed. When
        // libvpx returns no image for the asked frame, the picture stays empty with size 0 x 0.
        if (i == nIndex && p)
            picture = CopyPicture(static_cast<int32_t>(p->d_w), static_cast<int32_t>(p->d_h), p->planes[0],
                                  p->stride[0], p->planes[1], p->stride[1], p->planes[2], p->stride[2]);
    }
    vpx_codec_destroy(&codec);
    return picture;
}

Engine::Video::CVideoFrame FrameOf(const SPicture& picture) {
    Engine::Video::CVideoFrame frame;
    frame.m_pY = picture.y.data();
    frame.m_pU = picture.u.data();
    frame.m_pV = picture.v.data();
    frame.m_nYStride = picture.width;
    // Matches the unpadded chroma rows that CopyPicture stores.
    frame.m_nUStride = frame.m_nVStride = picture.width / 2;
    frame.m_nWidth = picture.width;
    frame.m_nHeight = picture.height;
    return frame;
}

}  // namespace VideoTests
