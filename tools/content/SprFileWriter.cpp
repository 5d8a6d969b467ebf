/*
 * Wraps the engine's sprite body in a file header and delivers it to an archive, a byte vector or
 * a file, each form built on the one before.
 */
#include "tools/content/SprFileWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/SprFile.h"

#include <fstream>

namespace Content {

void WriteSpr(CArchive& archive, SprSDK::CSprFile& file, uint32_t sdkVersion)
{
    archive.WriteUInt32(SprSDK::CSprFile::kFileId);
    archive.WriteUInt32(sdkVersion);
    // The reader skips the first chunk whatever it holds.
    archive.BeginChunk(0, 0);
    archive.EndChunk();
    archive.BeginChunk(SprSDK::CSprFile::kSprChunkId, SprSDK::CSprFile::kSdkVersion);
    // The body is written in the library's own version; the sdkVersion argument changes the header
    // alone.
    file.Serialize(archive, SprSDK::CSprFile::kSdkVersion);
    archive.EndChunk();
}

std::vector<uint8_t> WriteSprBytes(SprSDK::CSprFile& file, uint32_t sdkVersion)
{
    CMemFile stream;
    CArchive archive(&stream, true);
    WriteSpr(archive, file, sdkVersion);
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

bool WriteSprFile(SprSDK::CSprFile& file, const std::string& path)
{
    // Encoded before the file is opened, so an exception here leaves an existing file untouched.
    const std::vector<uint8_t> bytes = WriteSprBytes(file);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace Content
