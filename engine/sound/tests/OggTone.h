#pragma once
// Ogg Vorbis test files encoded at test time.

#include <cstdint>
#include <string>

// A sine tone of that many frames, 16-bit mono or stereo, as the bytes of an Ogg Vorbis file.
std::string MakeOggTone(int nChannels, uint32_t nSampleRate, uint32_t nFrames);
