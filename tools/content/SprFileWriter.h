#pragma once
// Whole sprite files (".spr"): the file header that only the engine's reader knows, around the engine's own body
// writer, so that what a content tool or a test writes is exactly what the writer produces.

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

namespace SprSDK {
class CSprFile;
}

namespace Content {

// "anim", the SDK version, an empty first chunk, then the "spr" chunk around the body. Encoding failures of the
// body writer propagate as the engine's exception.
void WriteSpr(CArchive& archive, SprSDK::CSprFile& file, uint32_t sdkVersion = 0x101F);
std::vector<uint8_t> WriteSprBytes(SprSDK::CSprFile& file, uint32_t sdkVersion = 0x101F);
// The same into a file; false when it cannot be written.
bool WriteSprFile(SprSDK::CSprFile& file, const std::string& path);

}  // namespace Content
