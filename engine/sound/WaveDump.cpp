/*
 * Collects mixed blocks in memory and writes them out as one wave file. Append copies each block
 * into the pool and notes its address, so the caller may reuse its own buffer; Write puts a
 * 44-byte header before the blocks.
 */
#include "engine/sound/WaveDump.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/core/StdioFileStream.h"

#include <cstring>

namespace Engine::Sound {

CWaveDump::CWaveDump(uint32_t nSampleRate) : m_nSampleRate(nSampleRate), m_pool(size_t{kBytesPerBlock} * 64) {
    m_blocks.reserve(1024);
}

void CWaveDump::Append(const void* pBlock) {
    // The limit is 1048575 blocks, which keeps the data size plus 36 within 32 bits.
    if (m_blocks.size() >= kMaxBlocks)
        return;
    auto* pCopy = static_cast<uint8_t*>(m_pool.Allocate(kBytesPerBlock));
    std::memcpy(pCopy, pBlock, kBytesPerBlock);
    m_blocks.push_back(pCopy);
}

void CWaveDump::Write(const char* pPath) const {
    FILE* pFile = OpenFileUtf8(pPath, "wb");
    if (!pFile)
        throw CException("Unable to create wave file '%s'", pPath);
    CStdioFileStream stream(pFile, true);
    CArchive archive(&stream, true);
    const uint32_t nDataSize = GetBlockCount() * kBytesPerBlock;
    archive.WriteBytes("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk head: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data head make 36. One block gives 4132.
    archive.WriteUInt32(36 + nDataSize);
    archive.WriteBytes("WAVE", 4);
    archive.WriteBytes("fmt ", 4);
    // Sixteen bytes of format follow: PCM, two channels, the rate, bytes per second (176400 at
    // 44100 Hz), bytes per frame and bits per sample.
    archive.WriteUInt32(16);
    archive.WriteInt16(1);
    archive.WriteInt16(2);
    archive.WriteUInt32(m_nSampleRate);
    archive.WriteUInt32(m_nSampleRate * 4);
    archive.WriteInt16(4);
    archive.WriteInt16(16);
    archive.WriteBytes("data", 4);
    archive.WriteUInt32(nDataSize);
    for (const uint8_t* pBlock : m_blocks)
        archive.WriteBytes(pBlock, kBytesPerBlock);
}

}  // namespace Engine::Sound
