#include "tests/support/SprWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprFile.h"

#include <fstream>

namespace TestSupport {

std::vector<uint8_t> WriteSprBytes(SprSDK::CSprFile& file, uint32_t sdkVersion)
{
    CMemFile stream;
    CArchive archive(&stream, true);
    archive.WriteUInt32(SprSDK::CSprFile::kFileId);
    archive.WriteUInt32(sdkVersion);
    archive.BeginChunk(0, 0);
    archive.EndChunk();
    archive.BeginChunk(SprSDK::CSprFile::kSprChunkId, SprSDK::CSprFile::kSdkVersion);
    file.Serialize(archive, SprSDK::CSprFile::kSdkVersion);
    archive.EndChunk();
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

bool WriteSprFile(SprSDK::CSprFile& file, const std::string& path)
{
    const std::vector<uint8_t> bytes = WriteSprBytes(file);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

void AddWholeFrame(SprSDK::CAnimSpriteData& sprite, int32_t nWidth, int32_t nHeight)
{
    SprSDK::CSprFrame& frame = sprite.m_Frames.emplace_back(&sprite);
    frame.m_Width = nWidth;
    frame.m_Height = nHeight;
    SprSDK::CSprFramePart& part = frame.m_Parts.emplace_back();
    part.m_Right = nWidth;
    part.m_Bottom = nHeight;
}

}  // namespace TestSupport
