/*
 * Encodes a generated sine tone as a complete Ogg Vorbis file in memory. Samples go into the
 * encoder chunk by chunk, come back as blocks, become packets and are gathered into pages, which
 * are appended to the result. The loop ends when the page marked as the stream's last has been
 * copied, not when the samples run out.
 */
#include "engine/sound/tests/OggTone.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace {

// The page points into memory of the ogg stream that later calls may reuse, so both parts are
// copied at once.
void AppendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string MakeOggTone(int nChannels, uint32_t nSampleRate, uint32_t nFrames) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, nChannels, static_cast<long>(nSampleRate), 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // Vorbis requires its three header packets first and in this order: identification, comment,
    // codebooks.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing forces the headers out even though their page is not full, so the audio begins on a
    // fresh page as the format demands.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    const uint32_t nChunk = 1024;
    bool bEnd = false;
    for (uint32_t nDone = 0; !bEnd;) {
        // 2500 frames go in as 1024, 1024 and 452; the next count is 0, which tells the encoder
        // that the input has ended. With no frames at all, that happens in the first round.
        const uint32_t nCount = std::min(nChunk, nFrames - nDone);
        if (nCount == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** pBuffer = vorbis_analysis_buffer(&dsp, static_cast<int>(nCount));
            for (uint32_t i = 0; i < nCount; ++i) {
                // Time comes from the absolute frame number, so the wave runs on without a jump
                // between chunks. Channel 0 sounds at 440 Hz, channel 1 at 550 Hz.
                const double t = static_cast<double>(nDone + i) / nSampleRate;
                for (int c = 0; c < nChannels; ++c)
                    pBuffer[c][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (440.0 + 110.0 * c) * t));
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(nCount));
            nDone += nCount;
        }
        // A chunk may yield no block or several, since the encoder holds samples back until it has
        // enough for its overlapping windows.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Pages come out just when they are full or the stream ends, so a packet may stay
                // in the stream until a later round.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        bEnd = true;
                }
            }
        }
    }

    // Cleared in reverse order of set-up: the block and the encoder state refer to info, which
    // therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
