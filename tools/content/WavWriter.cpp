/*
 * Assembles WAV files in memory and converts 16-bit samples to and from IMA ADPCM blocks. PcmWav
 * and ImaAdpcmWav only fill in an SWavFile; WriteWav then turns it into bytes, deriving the fields
 * left at their defaults. The encoder and the decoder share SChannelState, whose predictor and
 * step index must move identically on both sides. Encoded data must be wrapped with the same
 * channel count and block alignment it was encoded with.
 */
#include "tools/content/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Content {

namespace {

const int32_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a nibble's low three bits: small magnitudes shrink the step slowly, large ones grow
// it fast.
const int32_t kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct SChannelState {
    int32_t nPredictor = 0;
    int32_t nIndex = 0;

    // The decoder's nibble rule.
    int32_t Apply(int nNibble) {
        // The step is read before the index moves. From a fresh state nibble 7 gives 7 * 15 / 8 =
        // 13 and index 8; nibble 15 then uses step 16, subtracts 30 and leaves the predictor at
        // -17.
        int32_t nDifference = kStepTable[nIndex] * (2 * (nNibble & 7) + 1) / 8;
        if (nNibble & 8)
            nDifference = -nDifference;
        nPredictor = std::clamp(nPredictor + nDifference, -32768, 32767);
        // The clamp keeps the index inside the 89 entries of kStepTable.
        nIndex = std::clamp(nIndex + kIndexTable[nNibble & 7], 0, 88);
        return nPredictor;
    }

    // The nibble whose decoding lands closest to the sample; the state moves as the decoder's will.
    uint8_t Encode(int32_t nSample, int16_t& decoded) {
        int nBest = 0;
        int32_t nBestError = INT32_MAX;
        // Tries the sixteen nibbles on copies, so the real state moves once, with the winner. The
        // strict comparison keeps the lowest nibble on a tie: for sample 10 from a fresh state, 5
        // gives 9 and 6 gives 11, and 5 is taken.
        for (int n = 0; n < 16; ++n) {
            SChannelState trial = *this;
            const int32_t nError = std::abs(trial.Apply(n) - nSample);
            if (nError < nBestError) {
                nBestError = nError;
                nBest = n;
            }
        }
        decoded = static_cast<int16_t>(Apply(nBest));
        return static_cast<uint8_t>(nBest);
    }
};

// A body of odd size is followed by a pad byte, so that the next chunk starts on an even offset.
void AddChunk(CByteWriter& out, const std::string& id, const std::string& body) {
    // The size field leaves out the pad byte: a body of 3 bytes says 3 but takes up 4.
    out.Tag(id).U32(static_cast<uint32_t>(body.size())).Bytes(body);
    if (body.size() % 2 != 0)
        out.U8(0);
}

}  // namespace

CByteWriter WriteWav(const SWavFile& file) {
    CByteWriter out;
    // The zero holds the place of the RIFF size at offset 4, which is known only once the rest is
    // written.
    out.Tag("RIFF").U32(0).Tag("WAVE");
    for (const SWavChunk& chunk : file.before)
        AddChunk(out, chunk.id, chunk.body);
    // Whole bytes per sample, at least one, so that 4-bit samples do not give an alignment of
    // zero; 16-bit stereo gives 4.
    const uint16_t nBlockAlign = file.nBlockAlign != 0
                                     ? file.nBlockAlign
                                     : static_cast<uint16_t>(file.nChannels * std::max(file.nBitsPerSample / 8, 1));
    const uint32_t nAvg = file.nAvgBytesPerSecond != 0 ? file.nAvgBytesPerSecond : nBlockAlign * file.nSampleRate;
    // A size of zero or more is written as given, even when it disagrees with the bytes that
    // follow; only a negative one is derived.
    const uint32_t nFormatSize = file.nFormatSize >= 0 ? static_cast<uint32_t>(file.nFormatSize)
                                                       : static_cast<uint32_t>(16 + file.formatExtra.size());
    out.Tag("fmt ").U32(nFormatSize);
    out.U16(file.nTag).U16(file.nChannels).U32(file.nSampleRate).U32(nAvg).U16(nBlockAlign).U16(file.nBitsPerSample);
    out.Bytes(file.formatExtra);
    for (const SWavChunk& chunk : file.between)
        AddChunk(out, chunk.id, chunk.body);
    out.Tag("data").U32(file.nDataSize >= 0 ? static_cast<uint32_t>(file.nDataSize)
                                            : static_cast<uint32_t>(file.data.size()));
    out.Bytes(file.data);
    // The RIFF size excludes its own tag and size field: a plain file with 4 data bytes is 48 long
    // and says 40.
    out.PatchU32(4, static_cast<uint32_t>(out.Size() - 8));
    return out;
}

SWavFile PcmWav(uint16_t nChannels, uint16_t nBits, uint32_t nSampleRate, const std::string& data) {
    SWavFile file;
    file.nChannels = nChannels;
    file.nBitsPerSample = nBits;
    file.nSampleRate = nSampleRate;
    file.data = data;
    return file;
}

std::string Pcm16(const std::vector<int16_t>& samples) {
    CByteWriter out;
    for (int16_t sample : samples)
        out.I16(sample);
    return out.Str();
}

// A block starts with 4 bytes per channel, which carry one sample; the rest holds two nibbles a
// byte. 256 bytes give 252 * 8 / 4 + 1 = 505 frames in mono and 249 in stereo. The channel count
// must not be zero and the alignment must cover the headers, or the unsigned subtraction wraps.
uint32_t ImaSamplesPerBlock(uint16_t nChannels, uint16_t nBlockAlign) {
    const uint32_t nHeader = 4u * nChannels;
    return (nBlockAlign - nHeader) * 8 / nHeader + 1;
}

// Takes one or two channels. In stereo the bytes after the headers must be a multiple of 8, or the
// blocks come out shorter than nBlockAlign. Decoded frames are appended to pDecoded, including the
// silence that fills the last block.
std::string EncodeImaAdpcm(const std::vector<int16_t>& samples, uint16_t nChannels, uint16_t nBlockAlign,
                           std::vector<int16_t>* pDecoded) {
    const size_t nPerBlock = ImaSamplesPerBlock(nChannels, nBlockAlign);
    const size_t nFrames = samples.size() / nChannels;
    // Rounds up: 600 mono frames at 505 a block make two blocks, and empty input makes none.
    const size_t nBlocks = (nFrames + nPerBlock - 1) / nPerBlock;
    auto input = [&](size_t nFrame, int c) -> int32_t {
        return nFrame < nFrames ? samples[nFrame * nChannels + static_cast<size_t>(c)] : 0;
    };
    CByteWriter out;
    // Lives across blocks so that the step index carries on; the predictor is set anew from each
    // block's first sample.
    SChannelState state[2];
    for (size_t b = 0; b < nBlocks; ++b) {
        const size_t nFirst = b * nPerBlock;
        std::vector<int16_t> decoded(nPerBlock * nChannels);
        for (int c = 0; c < nChannels; ++c) {
            state[c].nPredictor = input(nFirst, c);
            out.I16(static_cast<int16_t>(state[c].nPredictor)).U8(static_cast<uint8_t>(state[c].nIndex)).U8(0);
            decoded[static_cast<size_t>(c)] = static_cast<int16_t>(state[c].nPredictor);
        }
        if (nChannels == 1) {
            // Frames per block are odd in mono, so the pairs after the header sample come out
            // even. The earlier sample goes in the low nibble and must be encoded first, since
            // Encode moves the state.
            for (size_t i = 1; i < nPerBlock; i += 2) {
                const uint8_t nLow = state[0].Encode(input(nFirst + i, 0), decoded[i]);
                const uint8_t nHigh = state[0].Encode(input(nFirst + i + 1, 0), decoded[i + 1]);
                out.U8(static_cast<uint8_t>(nLow | nHigh << 4));
            }
        } else {
            // A group is 8 frames: 4 bytes of channel 0, then 4 of channel 1.
            for (size_t g = 0; g < (nPerBlock - 1) / 8; ++g) {
                for (int c = 0; c < 2; ++c) {
                    for (size_t i = 0; i < 8; i += 2) {
                        const size_t nFrame = 1 + g * 8 + i;
                        const uint8_t nLow = state[c].Encode(input(nFirst + nFrame, c), decoded[nFrame * 2 + c]);
                        const uint8_t nHigh =
                            state[c].Encode(input(nFirst + nFrame + 1, c), decoded[(nFrame + 1) * 2 + c]);
                        out.U8(static_cast<uint8_t>(nLow | nHigh << 4));
                    }
                }
            }
        }
        if (pDecoded)
            pDecoded->insert(pDecoded->end(), decoded.begin(), decoded.end());
    }
    return out.Str();
}

std::vector<int16_t> DecodeImaAdpcm(const std::string& data, uint16_t nChannels, uint16_t nBlockAlign) {
    const size_t nPerBlock = ImaSamplesPerBlock(nChannels, nBlockAlign);
    std::vector<int16_t> out;
    // A tail shorter than a block is ignored. The state is rebuilt from each block's header, so
    // blocks decode independently.
    for (size_t nStart = 0; nStart + nBlockAlign <= data.size(); nStart += nBlockAlign) {
        const auto* pBlock = reinterpret_cast<const uint8_t*>(data.data() + nStart);
        std::vector<int16_t> frames(nPerBlock * nChannels);
        SChannelState state[2];
        for (int c = 0; c < nChannels; ++c) {
            // The cast restores the sign: bytes FF FF read as -1.
            state[c].nPredictor = static_cast<int16_t>(pBlock[c * 4] | pBlock[c * 4 + 1] << 8);
            state[c].nIndex = std::min<int32_t>(pBlock[c * 4 + 2], 88);
            frames[static_cast<size_t>(c)] = static_cast<int16_t>(state[c].nPredictor);
        }
        const uint8_t* pData = pBlock + 4 * nChannels;
        // Mono: two samples a byte; stereo: 4 bytes (8 samples) of the left channel, then 4 of the right.
        const size_t nGroupBytes = nChannels == 1 ? 1 : 4;
        for (size_t nByte = 0; nByte < nBlockAlign - 4u * nChannels; ++nByte) {
            // Stereo byte 13 is in group 1, channel 1, and holds frames 11 and 12: 1 + 8 + (13 %
            // 4) * 2 = 11.
            const size_t nGroup = nByte / (nGroupBytes * nChannels);
            const int c = static_cast<int>(nByte / nGroupBytes % nChannels);
            const size_t nFrame = 1 + nGroup * nGroupBytes * 2 + (nByte % nGroupBytes) * 2;
            frames[nFrame * nChannels + static_cast<size_t>(c)] = static_cast<int16_t>(state[c].Apply(pData[nByte] & 15));
            frames[(nFrame + 1) * nChannels + static_cast<size_t>(c)] =
                static_cast<int16_t>(state[c].Apply(pData[nByte] >> 4));
        }
        out.insert(out.end(), frames.begin(), frames.end());
    }
    return out;
}

SWavFile ImaAdpcmWav(uint16_t nChannels, uint16_t nBlockAlign, uint32_t nSampleRate, const std::string& data) {
    SWavFile file;
    file.nTag = 0x11;
    file.nChannels = nChannels;
    file.nBitsPerSample = 4;
    file.nBlockAlign = nBlockAlign;
    file.nSampleRate = nSampleRate;
    // Blocks per second times block size, multiplied first to keep precision: mono 256 at 22050
    // gives 11177.
    file.nAvgBytesPerSecond = nBlockAlign * nSampleRate / ImaSamplesPerBlock(nChannels, nBlockAlign);
    CByteWriter extra;
    // The 2 counts the bytes that follow it, the frames per block; with both fields the "fmt "
    // size becomes 20.
    extra.U16(2).U16(static_cast<uint16_t>(ImaSamplesPerBlock(nChannels, nBlockAlign)));
    file.formatExtra = extra.Str();
    file.data = data;
    return file;
}

std::string MusicWav()
{
    std::vector<int16_t> samples(11025);
    // 0.05 radians a sample is about 175 Hz at 22050, and the peak of 2000 is far below the 16-bit
    // limit.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(2000.0 * std::sin(static_cast<double>(i) * 0.05));
    return WriteWav(PcmWav(1, 16, 22050, Pcm16(samples))).Str();
}

}  // namespace Content
