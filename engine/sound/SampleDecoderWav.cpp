/*
 * Reads RIFF sound files in two stages: Open walks the chunks once, and a data reader chosen by
 * the format tag then serves Tell, Seek and Read. The header walk sets the format first, because
 * the readers take their frame size or channel count from it, and then the data start, length and
 * rate. The PCM reader takes its position from the stream itself. The ADPCM reader counts frames
 * on its own, since the stream only moves by whole blocks, and keeps one decoded block for
 * positions inside it. Close drops the reader before the stream it reads from.
 */
#include "engine/sound/SampleDecoderWav.h"

#include "engine/core/Archive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace Engine::Sound {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagImaAdpcm = 0x11;

constexpr int32_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the nibble's low three bits: magnitudes 0 to 3 lower the step index by one, 4 to 7
// raise it by up to 8.
constexpr int32_t kImaIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// The nibble rule for every step index and nibble, worked out once: the signed difference the nibble adds to the
// predictor and the step index that follows, kept as a table position (index * 16) so that decoding is one lookup
// and one saturation per sample.
struct SImaStep {
    int32_t nDifference;
    int32_t nNext;
};

// For index 0 and nibble 7 the difference is 7 * 15 / 8 = 13, and the next index is 0 + 8, stored
// as row 128. Nibble 15 has the sign bit set and gives -13 with the same next row. The clamp to
// 0..88 keeps each stored row inside the table.
constexpr std::array<SImaStep, 89 * 16> MakeImaSteps() {
    std::array<SImaStep, 89 * 16> steps{};
    for (int32_t nIndex = 0; nIndex < 89; ++nIndex) {
        for (int32_t nNibble = 0; nNibble < 16; ++nNibble) {
            const int32_t nDifference = kImaStepTable[nIndex] * (2 * (nNibble & 7) + 1) / 8;
            steps[static_cast<size_t>(nIndex * 16 + nNibble)] = {
                (nNibble & 8) ? -nDifference : nDifference,
                std::clamp(nIndex + kImaIndexTable[nNibble & 7], 0, 88) * 16};
        }
    }
    return steps;
}

constexpr std::array<SImaStep, 89 * 16> kImaSteps = MakeImaSteps();

// One channel's decoder state inside a block.
struct SImaChannel {
    int32_t nPredictor;
    // The step index times 16: the row of kImaSteps.
    int32_t nRow;

    // The nibble must be 0..15 and nRow a multiple of 16 up to 1408, so the highest position read
    // is 1423, the table's last. A difference is at most 61438 in size, so the sum cannot overflow
    // 32 bits before it is clamped.
    int16_t Decode(uint32_t nNibble) {
        const SImaStep& step = kImaSteps[static_cast<size_t>(nRow) + nNibble];
        nPredictor = std::clamp(nPredictor + step.nDifference, -32768, 32767);
        nRow = step.nNext;
        return static_cast<int16_t>(nPredictor);
    }
};

// The id has no terminating zero, so exactly four bytes are compared.
bool IsTag(const char (&id)[4], const char* pTag) { return std::memcmp(id, pTag, 4) == 0; }

// Skips what is left of a chunk of nSize bytes after its first nRead, and the pad byte that follows a chunk of odd
// size: the next chunk starts on an even offset.
void SkipRestOfWavChunk(CArchive& archive, uint32_t nSize, uint32_t nRead) {
    // nRead must not exceed nSize, or the unsigned difference wraps. An unread chunk of 19 bytes
    // is skipped as 19 and then 1.
    archive.SkipChunk({0, 0, nSize - nRead});
    if (nSize % 2 != 0)
        archive.SkipChunk({0, 0, 1});
}

}  // namespace

CWavDataReader::~CWavDataReader() = default;

// A frame cut off at the end is not counted: 10 bytes of 16-bit stereo hold 2 frames.
uint32_t CWavPcmReader::BytesToFrames(uint32_t nBytes) const {
    return nBytes / static_cast<uint32_t>(GetBytesPerFrame(m_decoder.m_nFormat));
}

uint32_t CWavPcmReader::Tell() {
    // A stream standing before the data counts as frame 0.
    const int64_t nOffset = int64_t{m_decoder.GetStream().Tell()} - m_decoder.m_nDataStart;
    return static_cast<uint32_t>(std::max<int64_t>(nOffset, 0) / GetBytesPerFrame(m_decoder.m_nFormat));
}

void CWavPcmReader::Seek(uint32_t nFrame) {
    // The product is formed in 64 bits and then cut to what the stream can address. A frame beyond
    // the end is not refused here: Read finds nothing left there and returns 0.
    const int64_t nTarget = int64_t{m_decoder.m_nDataStart} + int64_t{nFrame} * GetBytesPerFrame(m_decoder.m_nFormat);
    m_decoder.GetStream().Seek(static_cast<int>(std::min<int64_t>(nTarget, std::numeric_limits<int32_t>::max())),
                               CStream::SeekBegin);
}

int32_t CWavPcmReader::Read(void* pDest, int32_t nBytes) {
    CStream& stream = m_decoder.GetStream();
    // Reading stops at the end of the counted frames, since chunks may follow the data and would
    // otherwise be played as sound.
    const int64_t nEnd =
        int64_t{m_decoder.m_nDataStart} + int64_t{m_decoder.m_nLength} * GetBytesPerFrame(m_decoder.m_nFormat);
    const int64_t nLeft = std::max<int64_t>(nEnd - stream.Tell(), 0);
    const int nCount = static_cast<int>(std::min<int64_t>(nLeft, std::max(nBytes, 0)));
    return nCount > 0 ? stream.Read(pDest, nCount) : 0;
}

// The decoder's format must be set before this runs, because the size of the decoded block depends
// on the channel count.
CWavImaAdpcmReader::CWavImaAdpcmReader(CSampleDecoderWav& decoder, uint32_t nBlockSize, uint32_t nSamplesPerBlock)
    : CWavDataReader(decoder),
      m_nBlockSize(nBlockSize),
      m_nSamplesPerBlock(nSamplesPerBlock),
      m_block(nBlockSize),
      m_decoded(size_t{nSamplesPerBlock} * ((decoder.m_nFormat & 2) ? 2 : 1)) {}

int32_t CWavImaAdpcmReader::GetChannels() const { return (m_decoder.m_nFormat & 2) ? 2 : 1; }

uint32_t CWavImaAdpcmReader::BytesToFrames(uint32_t nBytes) const {
    // Only whole blocks count. With 256-byte mono blocks of 505 samples, 1000 bytes hold 3 blocks,
    // so 1515 frames.
    const uint64_t nFrames = uint64_t{nBytes / m_nBlockSize} * m_nSamplesPerBlock;
    return static_cast<uint32_t>(std::min<uint64_t>(nFrames, std::numeric_limits<uint32_t>::max()));
}

bool CWavImaAdpcmReader::DecodeNextBlock(int16_t* pDest) {
    const int nSize = static_cast<int>(m_nBlockSize);
    if (m_decoder.GetStream().Read(m_block.data(), nSize) != nSize)
        return false;
    const int32_t nChannels = GetChannels();
    SImaChannel channels[2] = {};
    for (int32_t c = 0; c < nChannels; ++c) {
        // Each channel has a 4-byte header: a signed little-endian predictor, the step index and a
        // byte that is not used here. The predictor is itself the block's first sample, hence the
        // write to pDest.
        const uint8_t* pHeader = &m_block[static_cast<size_t>(c) * 4];
        channels[c].nPredictor = static_cast<int16_t>(pHeader[0] | pHeader[1] << 8);
        // The index comes from the file, and a value above 88 would lead outside kImaSteps.
        channels[c].nRow = std::min<int32_t>(pHeader[2], 88) * 16;
        pDest[c] = static_cast<int16_t>(channels[c].nPredictor);
    }
    const uint8_t* pData = &m_block[static_cast<size_t>(nChannels) * 4];
    const size_t nDataSize = m_nBlockSize - static_cast<size_t>(nChannels) * 4;
    if (nChannels == 1) {
        SImaChannel channel = channels[0];
        int16_t* pOut = pDest + 1;
        // The low nibble is the earlier sample. 252 data bytes give 504 samples, which with the
        // header's one fill a block of 505.
        for (size_t i = 0; i < nDataSize; ++i) {
            *pOut++ = channel.Decode(pData[i] & 0x0Fu);
            *pOut++ = channel.Decode(pData[i] >> 4u);
        }
        return true;
    }
    // Stereo data comes in groups of 4 bytes (8 samples) for the left channel, then 4 for the right. Both channels
    // are decoded side by side, each with its state in locals: two independent chains of lookups.
    SImaChannel left = channels[0];
    SImaChannel right = channels[1];
    for (size_t nGroup = 0; nGroup < nDataSize / 8; ++nGroup) {
        const uint8_t* pBytes = pData + nGroup * 8;
        // Group g starts at frame 1 + 8g, as frame 0 came from the headers. Byte i of a channel
        // holds its samples 2i and 2i + 1 of the group, so the left channel's byte 1 goes to slots
        // 4 and 6 and the right channel's to 5 and 7.
        int16_t* pOut = pDest + (1 + nGroup * 8) * 2;
        for (int i = 0; i < 4; ++i) {
            pOut[4 * i] = left.Decode(pBytes[i] & 0x0Fu);
            pOut[4 * i + 1] = right.Decode(pBytes[4 + i] & 0x0Fu);
            pOut[4 * i + 2] = left.Decode(pBytes[i] >> 4u);
            pOut[4 * i + 3] = right.Decode(pBytes[4 + i] >> 4u);
        }
    }
    return true;
}

void CWavImaAdpcmReader::Seek(uint32_t nFrame) {
    // With 505 samples per block, frame 1200 is offset 190 in block 2.
    const uint32_t nBlock = nFrame / m_nSamplesPerBlock;
    const uint32_t nOffset = nFrame % m_nSamplesPerBlock;
    // While the position is inside a block, that block is decoded and the stream stands after it; at a block start
    // the stream stands at that block.
    const bool bDecodedHere = m_nPosition % m_nSamplesPerBlock != 0 && m_nPosition / m_nSamplesPerBlock == nBlock;
    // Offset 0 always takes the path below, even within the current block, because Read expects
    // the stream to stand at the block's start there.
    if (nOffset != 0 && bDecodedHere) {
        m_nPosition = nFrame;
        return;
    }
    const int64_t nTarget = int64_t{m_decoder.m_nDataStart} + int64_t{nBlock} * m_nBlockSize;
    m_decoder.GetStream().Seek(static_cast<int>(std::min<int64_t>(nTarget, std::numeric_limits<int32_t>::max())),
                               CStream::SeekBegin);
    // A sample depends on all the nibbles before it in its block, so the block is decoded from its
    // start. If it cannot be read, its frames play as silence.
    if (nOffset != 0 && !DecodeNextBlock(m_decoded.data()))
        std::fill(m_decoded.begin(), m_decoded.end(), int16_t{0});
    m_nPosition = nFrame;
}

// Works in three steps: the rest of the block already decoded, whole blocks straight into pDest,
// and a last partial block through m_decoded. At position 500 with 505 samples per block, a
// request for 1000 frames takes 5, then 505, then 490. The position becomes 1500, offset 490 in
// the block now held in m_decoded, where the next Read goes on.
int32_t CWavImaAdpcmReader::Read(void* pDest, int32_t nBytes) {
    const int32_t nChannels = GetChannels();
    const uint32_t nFrameBytes = static_cast<uint32_t>(nChannels) * 2;
    // Seek may have set a position past the end, where the plain difference would wrap.
    const uint32_t nLeft = m_decoder.m_nLength > m_nPosition ? m_decoder.m_nLength - m_nPosition : 0;
    const uint32_t nFrames = std::min(static_cast<uint32_t>(std::max(nBytes, 0)) / nFrameBytes, nLeft);
    auto* pOut = static_cast<int16_t*>(pDest);
    uint32_t nDone = 0;
    const uint32_t nInBlock = m_nPosition % m_nSamplesPerBlock;
    if (nInBlock != 0 && nFrames > 0) {
        const uint32_t nCount = std::min(nFrames, m_nSamplesPerBlock - nInBlock);
        std::memcpy(pOut, &m_decoded[size_t{nInBlock} * nChannels], size_t{nCount} * nFrameBytes);
        nDone += nCount;
    }
    while (nFrames - nDone >= m_nSamplesPerBlock) {
        if (!DecodeNextBlock(pOut + size_t{nDone} * nChannels))
            break;
        nDone += m_nSamplesPerBlock;
    }
    // After a failed read in the loop at least a whole block is still wanted, so the size test
    // keeps this step from reading again.
    if (nDone < nFrames && (nFrames - nDone) < m_nSamplesPerBlock && DecodeNextBlock(m_decoded.data())) {
        const uint32_t nCount = nFrames - nDone;
        std::memcpy(pOut + size_t{nDone} * nChannels, m_decoded.data(), size_t{nCount} * nFrameBytes);
        nDone += nCount;
    }
    m_nPosition += nDone;
    // Bytes, not frames; fewer than asked at the end of the data or after a short read.
    return static_cast<int32_t>(nDone * nFrameBytes);
}

CSampleDecoderWav::~CSampleDecoderWav() { Close(); }

bool CSampleDecoderWav::Open() {
    if (!CSampleDecoderBase::Open())
        return false;
    if (!ReadHeader()) {
        Close();
        return false;
    }
    m_error.Clear();
    m_bOpened = true;
    return true;
}

bool CSampleDecoderWav::ReadHeader() {
    CStream& stream = GetStream();
    CArchive archive(&stream, false);
    // Passes over the 12 bytes of the RIFF id, the file size and the WAVE id.
    stream.Seek(12, CStream::SeekBegin);
    char id[4];
    uint32_t nSize = 0;
    for (;;) {
        archive.ReadBytes(id, 4);
        nSize = archive.ReadUInt32();
        if (!IsTag(id, "RIFF") && !IsTag(id, "WAVE"))
            break;
        SkipRestOfWavChunk(archive, nSize, 0);
    }
    if (!IsTag(id, "fmt ") || nSize < 16) {
        m_error = "No format chunk";
        return false;
    }
    const uint16_t nTag = static_cast<uint16_t>(archive.ReadInt16());
    const uint16_t nChannels = static_cast<uint16_t>(archive.ReadInt16());
    const uint32_t nSamplesPerSecond = archive.ReadUInt32();
    archive.ReadUInt32();  // average bytes per second
    // The cast keeps an alignment of 32768 or more from turning negative.
    const uint32_t nBlockAlign = static_cast<uint16_t>(archive.ReadInt16());
    const uint16_t nBits = static_cast<uint16_t>(archive.ReadInt16());
    // A format chunk may be longer than the 16 bytes read. With 20 bytes, the 4 of its extension
    // are skipped, and the samples per block are worked out below instead.
    SkipRestOfWavChunk(archive, nSize, 16);
    if (nSamplesPerSecond < kMinSampleRate || nSamplesPerSecond > kMaxSampleRate) {
        m_error =
            CString::Format("Sample rate %u is outside %u..%u", nSamplesPerSecond, kMinSampleRate, kMaxSampleRate);
        return false;
    }

    // Only mono and stereo are mixed; a file of more channels (or none) would be read as interleaved stereo of the
    // wrong frames.
    if (nChannels != 1 && nChannels != 2) {
        m_error = CString::Format("Unsupported channel count %u", static_cast<unsigned>(nChannels));
        return false;
    }
    const bool bStereo = nChannels == 2;
    if (nTag == kTagPcm) {
        // Other widths would be read as 16-bit samples of the wrong size; a header without a frame size is damaged.
        if (nBits != 8 && nBits != 16) {
            m_error = CString::Format("Unsupported sample width of %u bits", static_cast<unsigned>(nBits));
            return false;
        }
        if (nBlockAlign == 0) {
            m_error = "Wrong PCM block alignment 0";
            return false;
        }
        // Bit 0 stands for 16-bit samples and bit 1 for stereo: 8-bit mono is 0, 16-bit stereo 3.
        m_nFormat = (nBits != 8 ? 1 : 0) + (bStereo ? 2 : 0);
        m_pReader = std::make_unique<CWavPcmReader>(*this);
    } else if (nTag == kTagImaAdpcm) {
        m_nFormat = bStereo ? kFormatStereo16 : kFormatMono16;
        const uint32_t nHeaderBytes = 4u * (bStereo ? 2u : 1u);
        // A block must hold its headers and at least one data byte, and stereo data comes in 8-byte groups.
        if (nBlockAlign <= nHeaderBytes || (bStereo && (nBlockAlign - 8) % 8 != 0)) {
            m_error = CString::Format("Wrong IMA ADPCM block alignment %u", nBlockAlign);
            return false;
        }
        // Each data byte holds two samples, and each header adds one. Mono blocks of 256 bytes
        // give 252 * 8 / 4 + 1 = 505, as do stereo blocks of 512 bytes with 504 * 8 / 8 + 1.
        const uint32_t nSamplesPerBlock = (nBlockAlign - nHeaderBytes) * 8 / nHeaderBytes + 1;
        m_pReader = std::make_unique<CWavImaAdpcmReader>(*this, nBlockAlign, nSamplesPerBlock);
    } else {
        m_error = CString::Format("Unsupported format tag %u", static_cast<unsigned>(nTag));
        return false;
    }

    // Other chunks may stand between the format and the data and are passed over by their size.
    for (;;) {
        archive.ReadBytes(id, 4);
        nSize = archive.ReadUInt32();
        if (IsTag(id, "data"))
            break;
        SkipRestOfWavChunk(archive, nSize, 0);
    }
    m_nDataStart = static_cast<uint32_t>(stream.Tell());
    const uint32_t nHeld = static_cast<uint32_t>(archive.GetBytesLeft());
    // The stated size may exceed what the file holds, so the smaller of the two counts: 5000
    // stated with 1000 left gives the frames of 1000 bytes.
    m_nLength = m_pReader->BytesToFrames(std::min(nSize, nHeld));
    m_nSampleRate = nSamplesPerSecond;
    return true;
}

void CSampleDecoderWav::Close() {
    // From here on Tell returns 0, Seek does nothing and Read returns -1.
    m_pReader.reset();
    m_bOpened = false;
    CSampleDecoderBase::Close();
}

uint32_t CSampleDecoderWav::Tell() { return m_pReader ? m_pReader->Tell() : 0; }

void CSampleDecoderWav::Seek(uint32_t nFrame) {
    if (m_pReader)
        m_pReader->Seek(nFrame);
}

int32_t CSampleDecoderWav::Read(void* pDest, int32_t nBytes) { return m_pReader ? m_pReader->Read(pDest, nBytes) : -1; }

bool CSampleDecoderWav::IsImaAdpcm() const { return DynamicCast<CWavImaAdpcmReader>(m_pReader.get()) != nullptr; }

}  // namespace Engine::Sound
