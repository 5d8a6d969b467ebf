// A fixed scene of many quads through the draw queue into the software device, whose pixels must come out the same
// as those recorded when the scene was first drawn: the rasteriser's kernels may be rewritten for speed, never to
// move a pixel. The scene mixes what the 2D renderer feeds the device: quads at whole and fractional positions,
// partly off the target, scaled and rotated, coloured and translucent, every blend the draw items ask for, point
// and linear filtering, and a clipping context.

#include "D3D9TestSupport.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace D3D9Test {
namespace {

using Engine::Geometry::CVector2;

constexpr int32_t kSceneWidth = 320;
constexpr int32_t kSceneHeight = 240;

struct SSceneTexture {
    int32_t w;
    int32_t h;
};
constexpr std::array<SSceneTexture, 4> kSceneTextures{{{16, 16}, {32, 16}, {8, 8}, {16, 32}}};

class CQuadSceneTest : public CDriverTest {
protected:
    void MakeTextures() {
        for (size_t t = 0; t < kSceneTextures.size(); ++t) {
            const SSceneTexture& size = kSceneTextures[t];
            CRefPtr<CBitmap> pBitmap(new CBitmap);
            pBitmap->m_Format = CPixelFormat::R8G8B8A8;
            pBitmap->Create(size.w, size.h);
            for (int32_t y = 0; y < size.h; ++y)
                for (int32_t x = 0; x < size.w; ++x) {
                    uint8_t* p = pBitmap->m_pPixels + (static_cast<size_t>(y) * size.w + x) * 4;
                    p[0] = static_cast<uint8_t>(x * 255 / (size.w - 1));
                    p[1] = static_cast<uint8_t>(y * 255 / (size.h - 1));
                    p[2] = static_cast<uint8_t>((x * 37 + y * 11 + static_cast<int32_t>(t) * 64) & 255);
                    // Alpha from clear to opaque, with fully clear and fully opaque texels at the ends.
                    p[3] = static_cast<uint8_t>(std::min(255, (x + y) * 300 / (size.w + size.h - 2)));
                }
            CRefPtr<CTexture> pTexture;
            Driver().GetTextureManager()->Create(pTexture, pBitmap, false, nullptr, false, -1, 1, 0, false);
            m_instances[t] = std::make_unique<CSpriteInstance>(nullptr, nullptr, &Driver());
            m_instances[t]->m_Item.m_pTexture = pTexture;
        }
    }
    void DropTextures() {
        for (std::unique_ptr<CSpriteInstance>& pInstance : m_instances)
            if (pInstance) {
                pInstance->Detach();
                pInstance.reset();
            }
    }

    void DrawScene() {
        // The batch's fill carries over from frame to frame and decides where the queue commits and sorts; a fresh
        // batch makes every drawing of the scene commit at the same items.
        Driver().ReleaseBatches();
        ASSERT_TRUE(Driver().CreateQuadBatch());
        ASSERT_TRUE(Driver().BeginFrame());
        Driver().gClear(1);
        Driver().SetOrtho2D(kSceneWidth, kSceneHeight, -1.0f, 1.0f);
        uint32_t state = 77;
        auto next = [&state](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % range;
        };
        static constexpr std::array<uint32_t, 6> kBlends{DRAW_BLEND_ALPHA, DRAW_BLEND_ALPHA, DRAW_BLEND_ALPHA,
                                                         DRAW_BLEND_ADD, DRAW_BLEND_PREMULTIPLIED, DRAW_OPAQUE};
        CDrawContext plain(&Driver());
        CDrawContext clipped(&Driver());
        clipped.m_bClip = true;
        clipped.m_fClipX = 40.5f;
        clipped.m_fClipY = 30.0f;
        clipped.m_fClipWidth = 200.0f;
        clipped.m_fClipHeight = 150.25f;
        clipped.m_fOffsetX = 3.0f;
        clipped.m_fOffsetY = -2.0f;
        for (int i = 0; i < 3000; ++i) {
            CDrawContext& context = i % 5 == 4 ? clipped : plain;
            const CSpriteInstance& sprite = *m_instances[next(static_cast<uint32_t>(m_instances.size()))];
            // Mostly the plain case the game draws most: white, alpha blended, whole pixels.
            const uint32_t kind = next(10);
            const float x = static_cast<float>(next(kSceneWidth + 40)) - 20.0f;
            const float y = static_cast<float>(next(kSceneHeight + 40)) - 20.0f;
            const uint32_t colour = kind < 5 ? 0xF0FFFFFFu : (next(0x100) << 24) | next(0x1000000);
            const uint32_t blend = kind < 5 ? uint32_t{DRAW_BLEND_ALPHA} : kBlends[next(kBlends.size())];
            const uint32_t filter = next(3) == 0 ? uint32_t{DRAW_FILTER} : 0u;
            if (kind < 7) {
                const float fraction = kind < 5 ? 0.0f : static_cast<float>(next(4)) * 0.25f;
                DrawSprite(context, sprite, x + fraction, y + fraction, colour, blend | filter);
            } else {
                const float angle = static_cast<float>(next(628)) / 100.0f;
                const float scale = 0.5f + static_cast<float>(next(30)) / 10.0f;
                DrawSpriteEx(context, sprite, CVector2(x, y), angle, scale, scale * 0.75f, CVector2(4.0f, 4.0f),
                             0.0f, 0.0f, -1.0f, -1.0f, colour, blend | filter);
            }
            if (i % 500 == 499)
                context.Flush();
        }
        plain.Flush();
        clipped.Flush();
        Driver().EndFrame();
    }

    // FNV-1a over the back buffer's pixels, row by row.
    uint64_t SceneHash() {
        IDirect3DSurface9* pBack = Device().GetBackBuffer();
        uint64_t hash = 14695981039346656037ull;
        for (uint32_t y = 0; y < pBack->GetHeight(); ++y)
            for (uint32_t x = 0; x < pBack->GetWidth(); ++x) {
                const uint32_t pixel = pBack->ReadPixel(x, y);
                for (int b = 0; b < 4; ++b) {
                    hash ^= (pixel >> (b * 8)) & 0xFF;
                    hash *= 1099511628211ull;
                }
            }
        return hash;
    }

    std::array<std::unique_ptr<CSpriteInstance>, kSceneTextures.size()> m_instances;
};

TEST_F(CQuadSceneTest, TheSceneKeepsItsPixelsWithEveryKernel) {
    ASSERT_TRUE(Create(Mode(kSceneWidth, kSceneHeight)));
    ASSERT_TRUE(Driver().CreateQuadBatch());
    MakeTextures();
    // Recorded from the scene as the rasteriser drew it before its kernels were tuned, then again once coverage was
    // decided on corners snapped to 1/256 of a pixel (865 of the 76,800 pixels changed, all on triangle edges).
    constexpr uint64_t kRecorded = 0x739e13a36462f31bull;
    for (const int32_t lanes : {1, 4, 8}) {
        Controls().nRasteriserLanes = lanes;
        DrawScene();
        EXPECT_EQ(SceneHash(), kRecorded) << lanes << " lanes";
    }
    DropTextures();
    Driver().ReleaseBatches();
}

}  // namespace
}  // namespace D3D9Test
