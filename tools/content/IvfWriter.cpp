/*
 * Encodes a computed picture pattern with libvpx and wraps the compressed frames in the IVF
 * container. EncodeClip fills an SClip with the encoder's frame packets, and WriteIvf puts the
 * header from WriteIvfHeader before them. The two steps share nothing but the SClip, so a caller
 * can change its rate, timestamps or frames in between.
 */
#include "tools/content/IvfWriter.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <stdexcept>

namespace Content {

SClip EncodeClip(int32_t nWidth, int32_t nHeight, int32_t nFrames) {
    SClip clip;
    clip.width = nWidth;
    clip.height = nHeight;
    vpx_codec_enc_cfg_t config;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        throw std::runtime_error("vpx_codec_enc_config_default");
    config.g_w = static_cast<unsigned>(nWidth);
    config.g_h = static_cast<unsigned>(nHeight);
    // One tick is one frame, as the encode calls below step the time by 1. The clip keeps its
    // default rate of 25 and scale of 1, which say the same; change them together.
    config.g_timebase = {1, 25};
    // No look-ahead, so a frame's packet can be collected right after its encode call.
    config.g_lag_in_frames = 0;
    config.g_threads = 1;
    config.rc_target_bitrate = 400;
    vpx_codec_ctx_t codec;
    if (vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        throw std::runtime_error("vpx_codec_enc_init");
    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(nWidth), static_cast<unsigned>(nHeight), 1);
    auto collect = [&] {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pPacket = vpx_codec_get_cx_data(&codec, &iter))
            if (pPacket->kind == VPX_CODEC_CX_FRAME_PKT) {
                // Copied, since the packet's memory belongs to the encoder and holds good only
                // until its next call.
                const auto* p = static_cast<const uint8_t*>(pPacket->data.frame.buf);
                clip.frames.emplace_back(p, p + pPacket->data.frame.sz);
            }
    };
    for (int32_t f = 0; f < nFrames; ++f) {
        // Brightness stays within 16 to 215: at x 10, y 5 and frame 2 the sum is 58 and the pixel
        // 74.
        for (int32_t y = 0; y < nHeight; ++y)
            for (int32_t x = 0; x < nWidth; ++x)
                image.planes[0][y * image.stride[0] + x] = static_cast<uint8_t>(16 + ((x * 3 + y * 2 + f * 9) % 200));
        for (int32_t y = 0; y < (nHeight + 1) / 2; ++y)
            for (int32_t x = 0; x < (nWidth + 1) / 2; ++x) {
                image.planes[1][y * image.stride[1] + x] = static_cast<uint8_t>(64 + ((x + f * 5) % 128));
                image.planes[2][y * image.stride[2] + x] = static_cast<uint8_t>(64 + ((y * 2 + f * 7) % 128));
            }
        // Not the real-time deadline: its encoder picks its speed from how long frames take, so a clip made on a
        // busy machine would differ from one made on an idle one.
        if (vpx_codec_encode(&codec, &image, f, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
            throw std::runtime_error("vpx_codec_encode");
        collect();
    }
    // A null image tells the encoder to finish; the collect after it takes whatever was still
    // held.
    vpx_codec_encode(&codec, nullptr, nFrames, 1, 0, VPX_DL_GOOD_QUALITY);
    collect();
    vpx_img_free(&image);
    vpx_codec_destroy(&codec);
    return clip;
}

CByteWriter WriteIvfHeader(const char* pSignature, uint16_t nHeaderSize, const char* pCodec,
                                        uint16_t nWidth, uint16_t nHeight, uint32_t nRate, uint32_t nScale) {
    CByteWriter w;
    w.Tag(pSignature).U16(0).U16(nHeaderSize).Tag(pCodec).U16(nWidth).U16(nHeight).U32(nRate).U32(nScale).U32(0).U32(
        0);
    return w;
}

CByteWriter WriteIvf(const SClip& clip) {
    CByteWriter w = WriteIvfHeader("DKIF", 32, "VP80", static_cast<uint16_t>(clip.width),
                                                static_cast<uint16_t>(clip.height), clip.rate, clip.scale);
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        // Chosen frame by frame: timestamps 0 and 10 with four frames give 0, 10, 2, 3.
        const uint64_t nTimestamp = i < clip.timestamps.size() ? clip.timestamps[i] : i;
        w.U32(static_cast<uint32_t>(clip.frames[i].size())).U64(nTimestamp);
        w.Bytes(clip.frames[i].data(), clip.frames[i].size());
    }
    return w;
}

}  // namespace Content
