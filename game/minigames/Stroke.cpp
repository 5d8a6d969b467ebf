/*
 * Lays one sprite along a box's rising diagonal by working out its centre, angle and length, then
 * drawing it rotated in a single call.
 */
#include "game/minigames/Stroke.h"

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void DrawStroke(Engine::Graphics::CDrawContext& context, float fOpacity, float fGrowth, float x, float y,
                float fBoxWidth, float fBoxHeight, const Engine::Graphics::CSpriteInstance& sprite)
{
    const float fShare = std::clamp(fGrowth - 1.0f, 0.0f, 1.0f);
    const int32_t nFrameWidth = Engine::Graphics::SpriteFrameWidth(-1, sprite);
    const float fLength = std::sqrt(fBoxWidth * fBoxWidth + fBoxHeight * fBoxHeight);
    // Also keeps zero out of the divisions by length and frame width below; a height of zero
    // passes and gives a level stroke.
    if (fShare <= 0.0f || fBoxWidth <= 0.0f || nFrameWidth <= 0 || fLength <= 0.0f)
        return;
    const int32_t nAlpha = std::clamp(static_cast<int32_t>(fOpacity * 255.5f), 0, 255);
    // Up and to the right: the angle runs clockwise on screen.
    const float fAngle = std::atan2(-fBoxHeight, fBoxWidth);
    // For a 30 x 40 box the diagonal is 50; a growth of 1.5 draws 25 of it, centred 7.5 right of
    // and 10 above the start.
    const float fDrawn = fShare * fLength;
    const Engine::Geometry::CVector2 start{x, y + fBoxHeight * 0.5f};
    const Engine::Geometry::CVector2 centre{start.x + fBoxWidth / fLength * fDrawn * 0.5f,
                                            start.y - fBoxHeight / fLength * fDrawn * 0.5f};
    const uint32_t nColour = (static_cast<uint32_t>(nAlpha) << 24) | 0xFFFFFFu;
    Engine::Graphics::DrawSpriteRotated(context, sprite, centre, fAngle, fDrawn / static_cast<float>(nFrameWidth),
                                        1.0f, nColour,
                                        Engine::Graphics::DRAW_FILTER | Engine::Graphics::DRAW_BLEND_ALPHA);
}
