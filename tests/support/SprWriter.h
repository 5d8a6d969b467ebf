#pragma once
// Whole sprite files (".spr") for tests come from the content writer, so tests read exactly what the engine's
// writer produces; broken and old-format files are built by hand with CByteWriter instead.

#include "tools/content/SprFileWriter.h"

#include <cstdint>

namespace SprSDK {
class CAnimSpriteData;
}

namespace TestSupport {

using Content::WriteSprBytes;
using Content::WriteSprFile;
// Appends a frame of the size with one part covering all of it, for sprites drawn without pixels.
void AddWholeFrame(SprSDK::CAnimSpriteData& sprite, int32_t nWidth, int32_t nHeight);

}  // namespace TestSupport
