#pragma once
// Builds WAV files field by field, so content gets plain PCM sounds and a test can set any header field, add chunks
// anywhere and cut the file short. PCM data is given as bytes; IMA ADPCM data comes from a small encoder that picks
// each nibble by the decoder's own rule, so decoding gives back exactly the encoder's reconstruction.

#include "tools/content/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Content {

struct SWavChunk {
    std::string id;
    std::string body;
};

struct SWavFile {
    // The "fmt " fields; a zero average byte rate or block alignment is filled in from the others.
    uint16_t nTag = 1;
    uint16_t nChannels = 1;
    uint32_t nSampleRate = 22050;
    uint32_t nAvgBytesPerSecond = 0;
    uint16_t nBlockAlign = 0;
    uint16_t nBitsPerSample = 16;
    // Bytes after the 16 standard "fmt " bytes.
    std::string formatExtra;
    // The "fmt " chunk's size field; -1: 16 plus the extra bytes.
    int64_t nFormatSize = -1;
    // Chunks between the RIFF header and "fmt ", and between "fmt " and "data".
    std::vector<SWavChunk> before;
    std::vector<SWavChunk> between;
    std::string data;
    // The "data" chunk's size field; -1: the data's size.
    int64_t nDataSize = -1;
};

// The whole file.
CByteWriter WriteWav(const SWavFile& file);

// A PCM file of 8-bit or 16-bit samples.
SWavFile PcmWav(uint16_t nChannels, uint16_t nBits, uint32_t nSampleRate, const std::string& data);
// 16-bit samples as little-endian bytes.
std::string Pcm16(const std::vector<int16_t>& samples);

// IMA ADPCM in the Microsoft block layout: interleaved 16-bit input, whole blocks of nBlockAlign bytes (samples past
// the input are silence). decoded receives what a decoder makes of it, frame by frame.
std::string EncodeImaAdpcm(const std::vector<int16_t>& samples, uint16_t nChannels, uint16_t nBlockAlign,
                           std::vector<int16_t>* pDecoded = nullptr);
// The nibble rule written out on its own, for checking a decoder: whole blocks of data to interleaved samples
// (predictor saturated to 16 bits, an index byte above 88 read as 88).
std::vector<int16_t> DecodeImaAdpcm(const std::string& data, uint16_t nChannels, uint16_t nBlockAlign);
// Frames in one block of that alignment.
uint32_t ImaSamplesPerBlock(uint16_t nChannels, uint16_t nBlockAlign);
// An IMA ADPCM file around encoded data.
SWavFile ImaAdpcmWav(uint16_t nChannels, uint16_t nBlockAlign, uint32_t nSampleRate, const std::string& data);
// Half a second of a quiet tone, as a whole file: the music of the screens and the menu.
std::string MusicWav();

}  // namespace Content
