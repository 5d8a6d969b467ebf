// Decoding a 640 x 480 VP8 clip of 10 seconds (250 frames at 25 a second, encoded at start with libvpx's encoder and
// written as an IVF file in memory) to the pictures the video player uploads: the engine's buffered decoder, which
// decodes ahead on a thread of its own into a ring of pictures, asked for every frame in turn, against libvpx's own
// vpx_codec_decode / vpx_codec_get_frame loop over the same file with a plain copy of each I420 picture. Both decode
// with one thread. Both the process's CPU time (the engine's decoding runs on a thread of its own) and wall time are
// measured; bench/run.sh compares CPU time, which the machine's other work disturbs less.

#include "engine/core/MemFile.h"
#include "engine/video/BufferedDecoder.h"
#include "engine/video/VideoDecoderVP8.h"
#include "tools/content/IvfWriter.h"

#include <benchmark/benchmark.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Engine::Video;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kFrames = 250;

const std::string& ClipFile()
{
    static const std::string file = Content::WriteIvf(Content::EncodeClip(kWidth, kHeight, kFrames)).Str();
    return file;
}

// The last picture each side produced, compared once both ran.
std::vector<uint8_t> g_engineLast;
std::vector<uint8_t> g_referenceLast;

void CopyI420(const uint8_t* pY, int32_t nYStride, const uint8_t* pU, int32_t nUStride, const uint8_t* pV,
              int32_t nVStride, int32_t nWidth, int32_t nHeight, uint8_t* pDest)
{
    for (int32_t y = 0; y < nHeight; ++y, pDest += nWidth)
        std::memcpy(pDest, pY + static_cast<ptrdiff_t>(y) * nYStride, static_cast<size_t>(nWidth));
    const int32_t nChromaWidth = (nWidth + 1) / 2;
    for (int32_t y = 0; y < (nHeight + 1) / 2; ++y, pDest += nChromaWidth)
        std::memcpy(pDest, pU + static_cast<ptrdiff_t>(y) * nUStride, static_cast<size_t>(nChromaWidth));
    for (int32_t y = 0; y < (nHeight + 1) / 2; ++y, pDest += nChromaWidth)
        std::memcpy(pDest, pV + static_cast<ptrdiff_t>(y) * nVStride, static_cast<size_t>(nChromaWidth));
}

constexpr size_t kPictureBytes = size_t{kWidth} * kHeight * 3 / 2;

void Vp8Decode_Engine(benchmark::State& state)
{
    const std::string& file = ClipFile();
    for (auto _ : state) {
        CMemFile stream(file.data(), static_cast<int>(file.size()));
        CBufferedDecoder decoder(new CVideoDecoderVP8());
        decoder.Init(&stream);
        CVideoFrame frame;
        for (int32_t i = 0; i < kFrames; ++i) {
            if (!decoder.DecodeFrame(frame, i))
                std::abort();
            benchmark::DoNotOptimize(frame.m_pY);
        }
        state.PauseTiming();
        g_engineLast.resize(kPictureBytes);
        CopyI420(frame.m_pY, frame.m_nYStride, frame.m_pU, frame.m_nUStride, frame.m_pV, frame.m_nVStride,
                 frame.m_nWidth, frame.m_nHeight, g_engineLast.data());
        state.ResumeTiming();
        decoder.Close();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Vp8Decode_Engine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The inner decoder alone on the calling thread, without the ring: what decoding ahead adds is the difference.
void Vp8Decode_Unbuffered(benchmark::State& state)
{
    const std::string& file = ClipFile();
    for (auto _ : state) {
        CMemFile stream(file.data(), static_cast<int>(file.size()));
        CVideoDecoderVP8 decoder;
        decoder.Init(&stream);
        CVideoFrame frame;
        for (int32_t i = 0; i < kFrames; ++i) {
            if (!decoder.DecodeFrame(frame, i))
                std::abort();
            benchmark::DoNotOptimize(frame.m_pY);
        }
        decoder.Close();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Vp8Decode_Unbuffered)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void Vp8Decode_Reference(benchmark::State& state)
{
    const std::string& file = ClipFile();
    const auto* pFile = reinterpret_cast<const uint8_t*>(file.data());
    std::vector<uint8_t> picture(kPictureBytes);
    for (auto _ : state) {
        vpx_codec_ctx_t codec;
        vpx_codec_dec_cfg_t config{};
        config.threads = 1;
        if (vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
            std::abort();
        int32_t nDecoded = 0;
        for (size_t nAt = 32; nAt + 12 <= file.size(); ++nDecoded) {
            uint32_t nSize;
            std::memcpy(&nSize, pFile + nAt, 4);
            nAt += 12;
            if (vpx_codec_decode(&codec, pFile + nAt, nSize, nullptr, 0) != VPX_CODEC_OK)
                std::abort();
            nAt += nSize;
            vpx_codec_iter_t iter = nullptr;
            if (const vpx_image_t* p = vpx_codec_get_frame(&codec, &iter))
                CopyI420(p->planes[0], p->stride[0], p->planes[1], p->stride[1], p->planes[2], p->stride[2],
                         static_cast<int32_t>(p->d_w), static_cast<int32_t>(p->d_h), picture.data());
            benchmark::DoNotOptimize(picture.data());
        }
        vpx_codec_destroy(&codec);
        if (nDecoded != kFrames)
            std::abort();
    }
    g_referenceLast = picture;
    if (!g_engineLast.empty() && g_engineLast != g_referenceLast)
        state.SkipWithError("the engine and the reference decode different pictures");
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Vp8Decode_Reference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
