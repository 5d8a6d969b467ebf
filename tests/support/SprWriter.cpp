/*
 * Builds sprites for tests without touching the disk. One helper gives a sprite a frame that has a
 * size but no pixels; the other sends whole sprites through the content writer and the engine's
 * own load in memory, so a test gets a sprite file that has passed through both.
 */
#include "tests/support/SprWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"

#include <algorithm>
#include <string>

namespace TestSupport {

void AddWholeFrame(SprSDK::CAnimSpriteData& sprite, int32_t nWidth, int32_t nHeight)
{
    SprSDK::CSprFrame& frame = sprite.m_Frames.emplace_back(&sprite);
    frame.m_Width = nWidth;
    frame.m_Height = nHeight;
    SprSDK::CSprFramePart& part = frame.m_Parts.emplace_back();
    part.m_Right = nWidth;
    part.m_Bottom = nHeight;
}

Engine::CRefPtr<Engine::Graphics::CSprFile> LoadSprFile(Engine::Graphics::CGraphics* pGraphics, const char* pName,
                                                        const std::vector<Content::SSprite>& sprites)
{
    int32_t nLargest = 0;
    for (const Content::SSprite& sprite : sprites)
        for (const Content::SImage& frame : sprite.frames)
            nLargest = std::max({nLargest, frame.width, frame.height});
    // Doubles from 256 until the largest side plus 8 fits: a side of 248 stays at 256, 250 needs
    // 258 and so gets 512. No sprites at all also gives 256.
    int32_t nPage = 256;
    while (nPage < nLargest + 8)
        nPage *= 2;
    const std::string bytes = Content::SpriteFileBytes(sprites, nPage);
    CMemFile stream(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    Engine::CRefPtr<Engine::Graphics::CSprFile> pFile(new Engine::Graphics::CSprFile(pName, pGraphics));
    // False opens the archive for loading.
    CArchive archive(&stream, false);
    pFile->Serialize(archive);
    // Comes after Serialize and reads the same stream, so the bytes must stay alive up to here.
    if (pGraphics != nullptr)
        pFile->CreateTexturesFromFile(stream, nullptr);
    return pFile;
}

}  // namespace TestSupport
