#include "tests/support/SprWriter.h"

#include "engine/graphics/sprites/AnimSpriteData.h"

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

}  // namespace TestSupport
