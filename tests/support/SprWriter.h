#pragma once
// Writes whole sprite files (".spr") for tests: the file header that only the engine's reader knows, around the
// engine's own body writer, so tests read exactly what the writer produces. Broken and old-format files are built by
// hand with CByteWriter instead.

#include <cstdint>
#include <string>
#include <vector>

namespace SprSDK {
class CAnimSpriteData;
class CSprFile;
}

namespace TestSupport {

// "anim", the SDK version, an empty first chunk, then the "spr" chunk around the body. Encoding failures of the
// body writer propagate as the engine's exception.
std::vector<uint8_t> WriteSprBytes(SprSDK::CSprFile& file, uint32_t sdkVersion = 0x101F);
// The same into a file; false when it cannot be written.
bool WriteSprFile(SprSDK::CSprFile& file, const std::string& path);
// Appends a frame of the size with one part covering all of it, for sprites drawn without pixels.
void AddWholeFrame(SprSDK::CAnimSpriteData& sprite, int32_t nWidth, int32_t nHeight);

}  // namespace TestSupport
