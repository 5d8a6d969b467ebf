#pragma once
// Whole sprite files (".spr") for tests come from the content writer, so tests read exactly what the engine's
// writer produces; broken and old-format files are built by hand with CByteWriter instead.

#include "engine/core/Referenced.h"
#include "tools/content/SprFileWriter.h"
#include "tools/content/StartupContent.h"

#include <cstdint>
#include <vector>

namespace SprSDK {
class CAnimSpriteData;
}

namespace Engine::Graphics {
class CGraphics;
class CSprFile;
}  // namespace Engine::Graphics

namespace TestSupport {

using Content::WriteSprBytes;
using Content::WriteSprFile;
// Appends a frame of the size with one part covering all of it, for sprites drawn without pixels.
void AddWholeFrame(SprSDK::CAnimSpriteData& sprite, int32_t nWidth, int32_t nHeight);

// A run-time sprite file of the name holding these sprites: written by the content writer (each frame kept whole,
// on pages big enough for the largest) and read back by the file's own load, as the sprite-file manager reads one.
// Its textures are made from the file when there is a graphics; without one the file holds the sprites only.
Engine::CRefPtr<Engine::Graphics::CSprFile> LoadSprFile(Engine::Graphics::CGraphics* pGraphics, const char* pName,
                                                        const std::vector<Content::SSprite>& sprites);

}  // namespace TestSupport
