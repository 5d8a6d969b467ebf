/*
 * Software drawing on RGBA images held in memory. The shape functions work out which pixels a
 * shape touches and how much of each it covers, then hand them to Blend, which clips to the image
 * and mixes the colour in. FillGradient is the exception: it overwrites every pixel, alpha
 * included, so it belongs before the shapes drawn on top. GameBoard shows that order, laying a
 * gradient first and a frame over it.
 */
#include "tools/samplegame/Pictures.h"

#include <algorithm>
#include <cmath>

namespace SampleGame {

namespace {

// Channel 0 is the lowest byte of the packed colour and channel 3, the highest, is its alpha.
uint8_t Channel(uint32_t color, int32_t channel) { return static_cast<uint8_t>(color >> (8 * channel)); }

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int32_t c = 0; c < 4; ++c) {
        const float value = Channel(a, c) + (Channel(b, c) - Channel(a, c)) * t;
        // Rounded, not truncated: halfway from 0 to 255 is 127.5 and gives 128.
        out |= static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 255.0f))) << (8 * c);
    }
    return out;
}

// Blends the colour over one pixel with its alpha scaled by the coverage (0..1).
void Blend(Content::SImage& image, int32_t x, int32_t y, uint32_t color, float coverage = 1.0f) {
    // Clipping happens here, so callers may pass shapes that hang over the image's edge.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage <= 0.0f)
        return;
    uint8_t* pPixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    const float alpha = Channel(color, 3) / 255.0f * std::min(coverage, 1.0f);
    for (int32_t c = 0; c < 3; ++c)
        pPixel[c] = static_cast<uint8_t>(std::lround(Channel(color, c) * alpha + pPixel[c] * (1.0f - alpha)));
    // Alpha builds up towards opaque: half coverage of an opaque colour on a clear pixel gives
    // 128, and a second such pass gives 192.
    pPixel[3] = static_cast<uint8_t>(std::lround(255.0f * alpha + pPixel[3] * (1.0f - alpha)));
}

}  // namespace

void FillGradient(Content::SImage& image, uint32_t top, uint32_t bottom) {
    for (int32_t y = 0; y < image.height; ++y) {
        // Dividing by height - 1 makes the last row exactly the bottom colour; a single row would
        // divide by zero, so it takes the top one.
        const uint32_t color = Mix(top, bottom, image.height > 1 ? y / static_cast<float>(image.height - 1) : 0.0f);
        for (int32_t x = 0; x < image.width; ++x)
            for (int32_t c = 0; c < 4; ++c)
                image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + c] = Channel(color, c);
    }
}

void FillHorizontalGradient(Content::SImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t left,
                            uint32_t right) {
    for (int32_t i = 0; i < w; ++i) {
        const uint32_t color = Mix(left, right, w > 1 ? i / static_cast<float>(w - 1) : 0.0f);
        for (int32_t j = 0; j < h; ++j)
            Blend(image, x + i, y + j, color);
    }
}

void FillRect(Content::SImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            Blend(image, x + i, y + j, color);
}

void FillCircle(Content::SImage& image, float cx, float cy, float radius, uint32_t color, float ring) {
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - radius - 1));
    const int32_t x1 = static_cast<int32_t>(std::ceil(cx + radius + 1));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - radius - 1));
    const int32_t y1 = static_cast<int32_t>(std::ceil(cy + radius + 1));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // Distance is measured from the pixel's centre, hence the half.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge fades over one pixel: with radius 46, coverage is 1 at distance 45.5, 0.5
            // at 46 and 0 at 46.5.
            float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            // A positive ring keeps only a band of that width inside the radius: radius 10 and
            // ring 3 leave distances 7 to 10. Zero fills the disc.
            if (ring > 0.0f)
                coverage = std::min(coverage, std::clamp(d - (radius - ring) + 0.5f, 0.0f, 1.0f));
            Blend(image, x, y, color, coverage);
        }
}

void FillPolygon(Content::SImage& image, const std::vector<std::pair<float, float>>& points, uint32_t color) {
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            bool inside = false;
            // Even-odd rule: each edge crossed to the right of the pixel's centre flips the state.
            // Starting j at the last point closes the outline.
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const auto [xi, yi] = points[i];
                const auto [xj, yj] = points[j];
                // The first test also skips horizontal edges, so yj - yi is never zero in the
                // division.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
            if (inside)
                Blend(image, x, y, color);
        }
}

void FillWave(Content::SImage& image, float baseline, float amplitude, float wavelength, float phase, uint32_t color) {
    for (int32_t x = 0; x < image.width; ++x) {
        // Phase counts in whole wavelengths, so adding 1 gives the same wave.
        const float top = baseline + amplitude * std::sin((x / wavelength + phase) * 6.2831853f);
        // The crest row is partly covered: a top of 10.25 gives row 10 coverage 0.75 and the rows
        // below 1.
        for (int32_t y = std::max(0, static_cast<int32_t>(std::floor(top))); y < image.height; ++y)
            Blend(image, x, y, color, std::clamp(y + 1.0f - top, 0.0f, 1.0f));
    }
}

void FillLine(Content::SImage& image, float x0, float y0, float x1, float y1, float width, uint32_t color) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // The floor keeps a line of zero length from dividing by zero; it comes out as a round dot.
    const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
    const float r = width / 2.0f;
    const int32_t left = static_cast<int32_t>(std::floor(std::min(x0, x1) - r - 1));
    const int32_t right = static_cast<int32_t>(std::ceil(std::max(x0, x1) + r + 1));
    const int32_t top = static_cast<int32_t>(std::floor(std::min(y0, y1) - r - 1));
    const int32_t bottom = static_cast<int32_t>(std::ceil(std::max(y0, y1) + r + 1));
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            const float px = x + 0.5f - x0;
            const float py = y + 0.5f - y0;
            // The nearest point along the segment, held to its ends, which rounds the caps.
            const float t = std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f);
            const float d = std::hypot(px - t * dx, py - t * dy);
            Blend(image, x, y, color, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
        }
}

Content::SImage GameBoard(uint32_t top, uint32_t bottom) {
    Content::SImage image(924, 600);
    FillGradient(image, top, bottom);
    for (int32_t i = 0; i < 8; ++i) {
        // The frame fades inwards, from alpha 230 at the outermost ring to 62 at the eighth.
        const uint32_t edge = Rgba(20, 16, 14, static_cast<uint32_t>(230 - 24 * i));
        FillRect(image, i, i, 924 - 2 * i, 1, edge);
        FillRect(image, i, 599 - i, 924 - 2 * i, 1, edge);
        FillRect(image, i, i, 1, 600 - 2 * i, edge);
        FillRect(image, 923 - i, i, 1, 600 - 2 * i, edge);
    }
    return image;
}

}  // namespace SampleGame
