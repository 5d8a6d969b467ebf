/*
 * Plays a sample's sources back to back as one stream and converts that stream to the output rate.
 * Prepare has to succeed first, because the silences have no length or format until it has
 * measured the file parts. Read then pulls bytes from the current part and moves on when it runs
 * dry, while Seek places the same cursor. ReadResampled builds on both: it reads ahead in source
 * frames, picks the nearest ones and seeks to what was really consumed, keeping the sub-frame rest
 * in the caller's rate state.
 */
#include "engine/sound/SamplePartList.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleDecoderWav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Engine::Sound {

namespace {

// Both chunk sizes are multiples of 4, the widest frame, so a full chunk never splits a frame:
// 12288 bytes hold 3072 frames of 16-bit stereo.
constexpr int32_t kStreamChunkBytes = 12288;
constexpr int32_t kDecodeChunkBytes = 16384;

uint32_t ClampToFrames(uint64_t nFrames) {
    return static_cast<uint32_t>(std::min<uint64_t>(nFrames, std::numeric_limits<uint32_t>::max()));
}

uint32_t FramesOf(double fSeconds, uint32_t nRate) {
    const double fFrames = std::round(fSeconds * nRate);
    // Clamped as a double: a duration past the frame range (or not a number) has no integer to become.
    if (!(fFrames > 0.0))
        return 0;
    return fFrames >= static_cast<double>(std::numeric_limits<uint32_t>::max())
               ? std::numeric_limits<uint32_t>::max()
               : static_cast<uint32_t>(fFrames);
}

// A step of 0 would divide by zero in the length calculations and hold a resampled read on one
// frame, so it counts as 1.
uint32_t StepOf(const CSampleRateState& rate) { return std::max<uint32_t>(rate.m_nStep, 1); }

template <size_t N>
void ResampleFrames(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart) {
    const auto* pIn = static_cast<const uint8_t*>(pSource);
    auto* pOut = static_cast<uint8_t*>(pDest);
    uint32_t k = 0;
    // The pairs only line up while nStart is below 128: output frames 0 and 1 then both fall on
    // source frame 0, but from 128 on frame 1 already belongs to source frame 1.
    if (nStep == 128 && nCount > 1 && nStart < 128) {
        // Exactly twice the source rate: every source frame twice.
        const uint8_t* pFrame = pIn + size_t{nStart >> 8} * N;
        for (; k + 1 < nCount; k += 2, pFrame += N, pOut += 2 * N) {
            std::memcpy(pOut, pFrame, N);
            std::memcpy(pOut + N, pFrame, N);
        }
    }
    // Takes every frame at other steps and the odd last one after the pairs. With step 384 and
    // start 0 the outputs 0, 1, 2, 3 take source frames 0, 1, 3, 4; the 64-bit product keeps long
    // runs from wrapping.
    for (; k < nCount; ++k, pOut += N)
        std::memcpy(pOut, pIn + ((uint64_t{nStart} + uint64_t{k} * nStep) >> 8) * N, N);
}

// The resampler of the frame width.
void ResampleFramesOfWidth(int32_t nFrameBytes, uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest,
                           uint32_t nStart) {
    switch (nFrameBytes) {
    case 1: ResampleFrames1(nCount, pSource, nStep, pDest, nStart); break;
    case 2: ResampleFrames2(nCount, pSource, nStep, pDest, nStart); break;
    default: ResampleFrames4(nCount, pSource, nStep, pDest, nStart); break;
    }
}

bool IsSilence(CSampleSource* pPart) { return DynamicCast<CSampleDecoderSilence>(pPart) != nullptr; }

// Opens a part that is not open, rewinds one that is.
bool OpenOrRewind(CSampleSource* pPart) {
    if (pPart->IsOpened()) {
        pPart->Seek(0);
        return true;
    }
    return pPart->Open();
}

}  // namespace

// Source frames per output frame times 256, rounded down: 22050 to 44100 Hz gives 128, 44100 to
// 48000 gives 235. The product is 64-bit because rates from 2^24 up would overflow 32 bits, and an
// output rate of 0 falls back to the same-rate step.
uint32_t CSampleRateState::ComputeStep(uint32_t nSourceRate, uint32_t nOutputRate) {
    if (nOutputRate == 0)
        return 256;
    const uint64_t nStep = uint64_t{nSourceRate} * 256 / nOutputRate;
    return static_cast<uint32_t>(std::clamp<uint64_t>(nStep, 1, std::numeric_limits<uint32_t>::max()));
}

void ResampleFrames1(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart) {
    ResampleFrames<1>(nCount, pSource, nStep, pDest, nStart);
}

void ResampleFrames2(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart) {
    ResampleFrames<2>(nCount, pSource, nStep, pDest, nStart);
}

void ResampleFrames4(uint32_t nCount, const void* pSource, uint32_t nStep, void* pDest, uint32_t nStart) {
    ResampleFrames<4>(nCount, pSource, nStep, pDest, nStart);
}

CSamplePartList::~CSamplePartList() { Clear(); }

void CSamplePartList::AddPart(CSampleSource* pPart) { m_parts.emplace_back(pPart); }

void CSamplePartList::AddDelay(double fSeconds) { AddPart(new CSampleDecoderDelay(fSeconds)); }

void CSamplePartList::AddPostDelay(double fSeconds) { AddPart(new CSampleDecoderPostDelay(fSeconds)); }

void CSamplePartList::Clear() {
    m_parts.clear();
    m_nCurrent = 0;
    m_nLoops = 0;
}

// Works in three passes because each needs the one before: files give the reference format, rate
// and duration, delays add their time, and a post delay fills what is still missing. A 0.5 s
// delay, a 2 s file and a post delay of 3 s leave 0.5 s to pad, 22050 frames at 44100 Hz.
bool CSamplePartList::Prepare() {
    double fTotal = 0.0;
    CSampleSource* pReference = nullptr;
    for (const auto& pPart : m_parts) {
        if (IsSilence(pPart.get()))
            continue;
        CString reason;
        bool bOpen = false;
        try {
            bOpen = OpenOrRewind(pPart.get());
        } catch (const CException& error) {
            // A damaged header: the sound stays silent and the game goes on.
            pPart->Close();
            reason = error.GetReport();
        }
        if (!bOpen) {
            if (reason.IsEmpty())
                if (const auto* pDecoder = DynamicCast<CSampleDecoderBase>(pPart.get()))
                    reason = pDecoder->GetError();
            if (!m_bFailureLogged)
                CLogger::GetInstance().Printf("Can't decode sound file '%s' : %s", pPart->GetName().CStr(),
                                              reason.IsEmpty() ? "unknown reason" : reason.CStr());
            m_bFailureLogged = true;
            return false;
        }
        if (pPart->GetSampleRate() != 0)
            fTotal += static_cast<double>(pPart->GetLength()) / static_cast<double>(pPart->GetSampleRate());
        // The last file part wins; its format and rate shape every silence, including a delay
        // placed before it.
        pReference = pPart.get();
    }
    for (const auto& pPart : m_parts) {
        auto* pDelay = DynamicCast<CSampleDecoderDelay>(pPart.get());
        if (!pDelay)
            continue;
        if (!pReference)
            return false;
        fTotal += pDelay->GetDuration();
        const uint32_t nRate = pReference->GetSampleRate();
        pDelay->SetShape(pReference->GetFormat(), FramesOf(pDelay->GetDuration(), nRate), nRate);
        // SetShape leaves the read position alone, so a silence played earlier must be rewound
        // here.
        OpenOrRewind(pDelay);
    }
    for (const auto& pPart : m_parts) {
        auto* pPostDelay = DynamicCast<CSampleDecoderPostDelay>(pPart.get());
        if (!pPostDelay)
            continue;
        if (!pReference)
            return false;
        const double fMissing = pPostDelay->GetDuration() - fTotal;
        const uint32_t nRate = pReference->GetSampleRate();
        uint32_t nLength = 0;
        // Gaps under a hundredth of a second are not padded; the part stays in the list with
        // length 0 and Read passes over it.
        if (fMissing >= 0.01) {
            nLength = FramesOf(fMissing, nRate);
            fTotal = fMissing;
        }
        pPostDelay->SetShape(pReference->GetFormat(), nLength, nRate);
        OpenOrRewind(pPostDelay);
    }
    m_nCurrent = 0;
    m_nLoops = 0;
    return true;
}

uint32_t CSamplePartList::GetTotalLength() const {
    uint64_t nTotal = 0;
    for (const auto& pPart : m_parts)
        nTotal += pPart->GetLength();
    return ClampToFrames(nTotal);
}

uint32_t CSamplePartList::GetLength(const CSampleRateState& rate) const {
    return ClampToFrames(uint64_t{GetTotalLength()} * 256 / StepOf(rate));
}

uint32_t CSamplePartList::GetSampleRate(uint32_t nOutputRate) const { return GetTotalLength() != 0 ? nOutputRate : 0; }

uint64_t CSamplePartList::GetPlainPosition() {
    if (m_parts.empty())
        return 0;
    uint64_t nPosition = 0;
    for (int32_t i = 0; i < m_nCurrent; ++i)
        nPosition += m_parts[static_cast<size_t>(i)]->GetLength();
    return nPosition + m_parts[static_cast<size_t>(m_nCurrent)]->Tell();
}

uint64_t CSamplePartList::GetPosition(bool bWithLoops) {
    uint64_t nPosition = GetPlainPosition();
    if (bWithLoops && m_nLoops > 0)
        nPosition += uint64_t{GetTotalLength()} * static_cast<uint64_t>(m_nLoops);
    return nPosition;
}

bool CSamplePartList::HasAdpcmPart() const {
    for (const auto& pPart : m_parts) {
        const auto* pWav = DynamicCast<CSampleDecoderWav>(pPart.get());
        if (pWav && pWav->IsImaAdpcm())
            return true;
    }
    return false;
}

void CSamplePartList::CopyFilesToMemory() {
    for (const auto& pPart : m_parts)
        if (auto* pDecoder = DynamicCast<CSampleDecoderBase>(pPart.get()))
            pDecoder->CopyFileToMemory();
}

void CSamplePartList::CloseAll() {
    for (const auto& pPart : m_parts)
        pPart->Close();
}

// A leading delay answers with its 16-bit mono default until Prepare has given it the file's
// format.
int32_t CSamplePartList::GetFormat() const { return m_parts.empty() ? kFormatMono16 : m_parts.front()->GetFormat(); }

bool CSamplePartList::Read(void* pDest, int32_t& nBytes, bool bLoop) {
    auto* pOut = static_cast<uint8_t*>(pDest);
    const int32_t nWanted = std::max(nBytes, 0);
    if (m_parts.empty()) {
        nBytes = 0;
        return true;
    }
    const int32_t nLast = GetPartCount() - 1;
    int32_t nRead = 0;
    // Parts moved past without a byte: once every part came up empty in a row, a looping read would never end.
    int32_t nEmptyMoves = 0;
    while (nRead < nWanted) {
        const int32_t n = m_parts[static_cast<size_t>(m_nCurrent)]->Read(pOut + nRead, nWanted - nRead);
        if (n < 0) {
            nBytes = 0;
            return false;
        }
        if (n > 0) {
            nRead += n;
            nEmptyMoves = 0;
            continue;
        }
        // Looping allows as many empty moves as there are parts, enough to come round to the
        // starting part again: a single part at its end needs one move to rewind and counts as
        // empty only if the next read gives nothing too.
        const bool bEnd = bLoop ? ++nEmptyMoves > nLast + 1 : m_nCurrent == nLast;
        if (bEnd) {
            std::memset(pOut + nRead, GetSilenceByte(GetFormat()), static_cast<size_t>(nWanted - nRead));
            break;
        }
        if (++m_nCurrent > nLast) {
            m_nCurrent = 0;
            ++m_nLoops;
        }
        // The next part may still stand at its end from an earlier pass, or wherever a Seek left
        // it.
        m_parts[static_cast<size_t>(m_nCurrent)]->Seek(0);
    }
    nBytes = nRead;
    return true;
}

// Walks the parts, taking off each length: with parts of 100 and 50 frames, frame 120 is frame 20
// of the second and frame 200 becomes its frame 49. Later parts are not touched, as Read rewinds
// each one on entering it.
void CSamplePartList::Seek(uint32_t nFrame) {
    m_nLoops = 0;
    if (m_parts.empty())
        return;
    int32_t nPart = 0;
    uint32_t nLeft = nFrame;
    for (; nPart < GetPartCount(); ++nPart) {
        const uint32_t nLength = m_parts[static_cast<size_t>(nPart)]->GetLength();
        if (nLeft < nLength)
            break;
        nLeft -= nLength;
    }
    if (nPart == GetPartCount()) {
        nPart = GetPartCount() - 1;
        const uint32_t nLength = m_parts.back()->GetLength();
        nLeft = nLength > 0 ? nLength - 1 : 0;
    }
    m_nCurrent = nPart;
    m_parts[static_cast<size_t>(nPart)]->Seek(nLeft);
}

bool CSamplePartList::DecodeAll(std::vector<uint8_t>& data) {
    data.clear();
    data.reserve(kDecodeChunkBytes);
    std::vector<uint8_t> chunk(kDecodeChunkBytes);
    for (;;) {
        int32_t n = kDecodeChunkBytes;
        if (!Read(chunk.data(), n, false))
            n = 0;
        if (n <= 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    data.shrink_to_fit();
    return true;
}

bool CSamplePartList::ReadResampled(CSampleRateState& rate, void* pDest, int32_t& nBytes, bool bLoop) {
    const uint32_t nStep = StepOf(rate);
    if (nStep == 256)
        return Read(pDest, nBytes, bLoop);
    if (m_parts.empty()) {
        nBytes = 0;
        return true;
    }
    const int32_t nFrameBytes = GetBytesPerFrame();
    const uint64_t nTotal = GetTotalLength();
    auto* pOut = static_cast<uint8_t*>(pDest);
    uint8_t work[kStreamChunkBytes];
    uint64_t nWanted = static_cast<uint64_t>(std::max(nBytes, 0) / nFrameBytes);
    uint64_t nProduced = 0;
    while (nWanted > 0) {
        // Source frames up to and including the one the last wanted output frame needs: 3 frames
        // at step 128 and fraction 0 need (2 * 128 >> 8) + 1 = 2.
        const uint64_t nInFrames = (((nWanted - 1) * nStep + rate.m_nFraction) >> 8) + 1;
        int32_t nRead = static_cast<int32_t>(std::min<uint64_t>(nInFrames * nFrameBytes, kStreamChunkBytes));
        const uint64_t nNoted = GetPlainPosition();
        const int32_t nLoopsBefore = m_nLoops;
        if (!Read(work, nRead, bLoop)) {
            nBytes = 0;
            return false;
        }
        if (nRead == 0)
            break;
        const uint64_t nAvailable = uint64_t{static_cast<uint32_t>(nRead / nFrameBytes)} * 256 - rate.m_nFraction;
        // Rounded up, since an output frame counts as soon as its start lies inside the data read:
        // 2 source frames at step 128 cover 4 outputs.
        const uint64_t nFrames = std::min(nWanted, (nAvailable + nStep - 1) / nStep);
        const uint32_t nCount = static_cast<uint32_t>(nFrames);
        ResampleFramesOfWidth(nFrameBytes, nCount, work, nStep, pOut, rate.m_nFraction);
        // Splits the new position into whole source frames and a rest. For the 3 frames at step
        // 128, q is 384, so one source frame is used up and the fraction becomes 128.
        const uint64_t q = rate.m_nFraction + uint64_t{nStep} * nFrames;
        rate.m_nFraction = static_cast<uint32_t>(q & 255);
        uint64_t nPosition = nNoted + (q >> 8);
        nProduced += nFrames;
        nWanted -= nFrames;
        pOut += nFrames * static_cast<uint64_t>(nFrameBytes);
        int32_t nLoops = m_nLoops;
        if (bLoop) {
            if (nTotal == 0)
                break;
            // The read may have looked ahead across the wrap without using those frames: count only the wraps
            // actually consumed.
            nLoops = nLoopsBefore + static_cast<int32_t>(nPosition / nTotal);
            nPosition %= nTotal;
        } else if (nPosition >= nTotal) {
            break;
        }
        // In that example the list has read 2 frames but only 1 is used up, so it goes back and
        // the half-used frame is read again. At steps above 256 the move can also go forward.
        if (GetPlainPosition() != nPosition)
            Seek(static_cast<uint32_t>(nPosition));
        // Seek cleared the pass count, and Read may have counted a wrap too early.
        m_nLoops = nLoops;
        if (nRead != kStreamChunkBytes)
            break;
    }
    nBytes = static_cast<int32_t>(nProduced * static_cast<uint64_t>(nFrameBytes));
    return true;
}

// Step 384 and output frame 3 give 1152: source frame 4 with fraction 128.
void CSamplePartList::SeekResampled(CSampleRateState& rate, uint32_t nFrame) {
    const uint64_t nPosition = uint64_t{StepOf(rate)} * nFrame;
    Seek(ClampToFrames(nPosition >> 8));
    rate.m_nFraction = static_cast<uint32_t>(nPosition & 255);
}

bool CSamplePartList::DecodeAllResampled(const CSampleRateState& rate, std::vector<uint8_t>& data) {
    const uint32_t nStep = StepOf(rate);
    if (nStep == 256)
        return DecodeAll(data);
    std::vector<uint8_t> decoded;
    DecodeAll(decoded);
    const int32_t nFrameBytes = GetBytesPerFrame();
    // Rounding down keeps the last output frame inside the decoded data: 1000 frames at step 128
    // give 2000, and output 1999 reads source frame 999.
    const uint64_t nOutFrames = uint64_t{decoded.size() / static_cast<size_t>(nFrameBytes)} * 256 / nStep;
    data.assign(static_cast<size_t>(nOutFrames) * static_cast<size_t>(nFrameBytes), 0);
    ResampleFramesOfWidth(nFrameBytes, static_cast<uint32_t>(nOutFrames), decoded.data(), nStep, data.data(), 0);
    return true;
}

}  // namespace Engine::Sound
