#pragma once
// A driver sample's sources played one after another as one sound (a delay, the file, a post delay, padding), read
// with or without looping, and converted to the driver's output rate by a 24.8 fixed-point nearest-frame resampler.

#include "engine/sound/SampleSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Sound {

// How far a resampled read has come: the source frames per output frame in 24.8 fixed point (256 = same rate) and
// the sub-frame position (0..255). The driver sample keeps it next to its part list.
struct CSampleRateState {
    uint32_t m_nStep = 256;
    uint32_t m_nFraction = 0;

    // The step from a source rate to an output rate. A source more than 256 times slower than the output still
    // moves by the smallest step, never by none.
    static uint32_t ComputeStep(uint32_t nSourceRate, uint32_t nOutputRate);
};

class CSamplePartList {
public:
    CSamplePartList() = default;
    CSamplePartList(const CSamplePartList&) = delete;
    CSamplePartList& operator=(const CSamplePartList&) = delete;
    ~CSamplePartList();

    // Appends a source; the list owns it.
    void AddPart(CSampleSource* pPart);
    // Appends silence of a fixed duration in seconds.
    void AddDelay(double fSeconds);
    // Appends silence that pads everything before it to a total duration in seconds.
    void AddPostDelay(double fSeconds);
    // Destroys every part.
    void Clear();

    // Opens (or rewinds) every file part and gives the silences their lengths, format and rate from the last file
    // part. False when a file cannot be opened or decoded (logged once, with the file and the reader's reason) or when
    // there are silences but no file.
    bool Prepare();
    // The sum of the parts' lengths at their own rate.
    uint32_t GetTotalLength() const;
    // The length in output frames.
    uint32_t GetLength(const CSampleRateState& rate) const;
    // The output rate when the list holds frames, else 0.
    uint32_t GetSampleRate(uint32_t nOutputRate) const;
    // The frame being read: the parts before the current one plus its position, and with loops the frames of every
    // earlier pass.
    uint64_t GetPosition(bool bWithLoops);
    // Whether some part is a WAV decoder reading IMA ADPCM data.
    bool HasAdpcmPart() const;
    // Copies every part's file into memory (for streamed sounds).
    void CopyFilesToMemory();
    void CloseAll();

    // Reads nBytes (in: wanted, out: read) of the list's format at the source rate. Without loop, the end leaves
    // silence in the rest of the destination, not counted. False, with a count of 0, on a read error.
    bool Read(void* pDest, int32_t& nBytes, bool bLoop);
    // Moves to a frame of the whole list; a frame past the end lands on the last frame. Resets the loop count.
    void Seek(uint32_t nFrame);
    // Decodes from the current position to the end into one buffer.
    bool DecodeAll(std::vector<uint8_t>& data);

    // Read, Seek and DecodeAll at the output rate.
    bool ReadResampled(CSampleRateState& rate, void* pDest, int32_t& nBytes, bool bLoop);
    void SeekResampled(CSampleRateState& rate, uint32_t nFrame);
    bool DecodeAllResampled(const CSampleRateState& rate, std::vector<uint8_t>& data);

    // The first part's format (16-bit mono without parts).
    int32_t GetFormat() const;
    int32_t GetBytesPerFrame() const { return Engine::Sound::GetBytesPerFrame(GetFormat()); }
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }
    CSampleSource* GetPart(int32_t nIndex) const { return m_parts[static_cast<size_t>(nIndex)].get(); }
    int32_t GetCurrentPart() const { return m_nCurrent; }
    int32_t GetLoopCount() const { return m_nLoops; }

private:
    // Frames of the parts before the current one, plus its position.
    uint64_t GetPlainPosition();

    std::vector<std::unique_ptr<CSampleSource>> m_parts;
    int32_t m_nCurrent = 0;
    int32_t m_nLoops = 0;
    // A part that could not be decoded is logged once, not on every attempt to play it.
    bool m_bFailureLogged = false;
};

// Nearest-frame resampling of whole frames of 1, 2 or 4 bytes: output frame k is source frame
// (nStart + k * nStep) >> 8, nStart in 24.8 fixed point.
void ResampleFrames1(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart);
void ResampleFrames2(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart);
void ResampleFrames4(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart);

}  // namespace Engine::Sound
