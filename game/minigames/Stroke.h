#pragma once
// The stroke drawn through a word: the word lists of hidden-object scenes and the mini-games' own lists strike a
// found word with one sprite laid along the diagonal of the word's box.

namespace Engine::Graphics {
class CDrawContext;
class CSpriteInstance;
}  // namespace Engine::Graphics

// Draws the sprite as a stroke across the box whose left edge is x and whose vertical centre is y, from its lower
// left corner towards its upper right one. The growth runs from 1 (nothing drawn yet) to 2 (the whole diagonal);
// the sprite is stretched over that share of the diagonal. The opacity becomes
// trunc(opacity x 255.5), clamped to 0..255. An empty box or a growth of 1 or less draws nothing.
void DrawStroke(Engine::Graphics::CDrawContext& context, float fOpacity, float fGrowth, float x, float y,
                float fBoxWidth, float fBoxHeight, const Engine::Graphics::CSpriteInstance& sprite);
