#pragma once
// Everything the software mixer mixed, kept block by block in mixing order and written as a 16-bit stereo PCM wave
// file at the end, for inspecting the output.

#include "engine/core/BlockList.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

class CWaveDump {
public:
    static constexpr uint32_t kFramesPerBlock = 1024;
    static constexpr uint32_t kBytesPerBlock = kFramesPerBlock * 4;
    // The most blocks a wave file's 32-bit sizes can describe.
    static constexpr uint32_t kMaxBlocks = (UINT32_MAX - 36) / kBytesPerBlock;

    explicit CWaveDump(uint32_t nSampleRate);
    CWaveDump(const CWaveDump&) = delete;
    CWaveDump& operator=(const CWaveDump&) = delete;

    // Keeps a copy of one mixed block; once the file could describe no more, further blocks are dropped.
    void Append(const void* pBlock);
    // Writes the file; throws "Unable to create wave file '%s'" when it cannot be created and the archive's write
    // error on a short write.
    void Write(const char* pPath) const;
    uint32_t GetBlockCount() const { return static_cast<uint32_t>(m_blocks.size()); }

private:
    uint32_t m_nSampleRate;
    CBlockList m_pool;
    std::vector<uint8_t*> m_blocks;
};

}  // namespace Engine::Sound
