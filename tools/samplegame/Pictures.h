#pragma once
// The drawing the sample's pictures are made of: vertical gradients, rectangles, discs and rings, filled polygons
// and waves, each blended over the picture with its colour's alpha. Colours are 0xAABBGGRR (red in the low byte).

#include "tools/content/StartupContent.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace SampleGame {

constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The sample's palette: the pale and gold of its lettering and frames.
constexpr uint32_t kPale = Rgba(226, 232, 240);
constexpr uint32_t kGold = Rgba(236, 196, 92);

// Top to bottom from one colour to the other, over the whole picture.
void FillGradient(Content::SImage& image, uint32_t top, uint32_t bottom);
// Left to right within a rectangle.
void FillHorizontalGradient(Content::SImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t left,
                            uint32_t right);
void FillRect(Content::SImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);
// A disc, or a ring of the width when it is above 0; edges antialiased.
void FillCircle(Content::SImage& image, float cx, float cy, float radius, uint32_t color, float ring = 0.0f);
// A polygon by the even-odd rule, sampled at pixel centres.
void FillPolygon(Content::SImage& image, const std::vector<std::pair<float, float>>& points, uint32_t color);
// A band under a sine wave across the picture, from the wave down to the bottom.
void FillWave(Content::SImage& image, float baseline, float amplitude, float wavelength, float phase, uint32_t color);
// A straight line of the width between two points, its ends round.
void FillLine(Content::SImage& image, float x0, float y0, float x1, float y1, float width, uint32_t color);

// A mini-game's backdrop of the sample's scene size (924 x 600): a gradient from top to bottom inside a dark frame.
Content::SImage GameBoard(uint32_t top, uint32_t bottom);

}  // namespace SampleGame
