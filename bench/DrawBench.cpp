// One frame of 20,000 sprite quads from 4 textures, alpha blended over a cleared 800 x 600 window: the engine's draw
// context and quad batch on a driver against SDL2's own renderer drawing the same quads with SDL_RenderGeometry on
// the same kind of window. Two pairs: the OpenGL driver against SDL's OpenGL renderer (both on Mesa; bench/run.sh
// runs them under Xvfb), and the software Direct3D 9 device against SDL's software renderer (both present through
// the window's surface). Each iteration is one frame up to and including the present, timed in wall time since the
// rasteriser works on threads of its own; bench/run.sh turns the times into frames per second.

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/graphics/opengl/GraphicsOGL.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/platform/d3d9/D3D9TestControls.h"
#include "tests/support/FakeAppContext.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Engine::Graphics;
using Engine::CRefPtr;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kQuads = 20000;
constexpr int kTextures = 4;
constexpr int kSide = 16;
// White, slightly translucent: every quad is blended on both sides.
constexpr uint8_t kAlpha = 0xF0;

struct SQuad {
    float x;
    float y;
    int texture;
};

// The frame's quads in the order a game would push them: textures interleaved, positions scattered.
const std::vector<SQuad>& Quads()
{
    static const std::vector<SQuad> quads = [] {
        std::vector<SQuad> out;
        uint32_t state = 2024;
        const auto next = [&state](int range) {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
        };
        for (int i = 0; i < kQuads; ++i) {
            const float x = next(kWidth - kSide);
            out.push_back({x, next(kHeight - kSide), i % kTextures});
        }
        return out;
    }();
    return quads;
}

// Texture t's pixels, R8G8B8A8: a pattern of its own with an alpha ramp, so blending reads every texel.
std::vector<uint8_t> TexturePixels(int t)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
            p[0] = static_cast<uint8_t>(t == 0 || t == 3 ? 255 : x * 16);
            p[1] = static_cast<uint8_t>(t == 1 || t == 3 ? 255 : y * 16);
            p[2] = static_cast<uint8_t>(t == 2 ? 255 : (x + y) * 8);
            p[3] = static_cast<uint8_t>(128 + x * 8);
        }
    return pixels;
}

// True when a display is there. The first call opens SDL's video on X11 and a hidden window that are kept for the
// whole process, so the benchmarks' own windows do not each open and close the connection to the display (Xvfb now
// and then refuses a connection made right after one was closed).
bool HaveDisplay()
{
    static const bool s_bDisplay = [] {
        const char* pDisplay = std::getenv("DISPLAY");
        if (!pDisplay || !*pDisplay)
            return false;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN) != nullptr;
    }();
    return s_bDisplay;
}

CVideoMode WindowedMode()
{
    CVideoMode mode;
    mode.m_nWidth = mode.m_nScreenWidth = kWidth;
    mode.m_nHeight = mode.m_nScreenHeight = kHeight;
    mode.m_nViewportRight = kWidth;
    mode.m_nViewportBottom = kHeight;
    mode.m_nBitsPerPixel = 24;
    mode.m_bFullscreen = false;
    return mode;
}

// The engine's side: a driver in its window, the four textures and a plain sprite instance for each.
class CEngineScene {
public:
    explicit CEngineScene(CGraphics& graphics) : m_graphics(graphics)
    {
        for (int t = 0; t < kTextures; ++t) {
            CRefPtr<CBitmap> pBitmap(new CBitmap);
            pBitmap->m_Format = CPixelFormat::R8G8B8A8;
            pBitmap->Create(kSide, kSide);
            const std::vector<uint8_t> pixels = TexturePixels(t);
            std::memcpy(pBitmap->m_pPixels, pixels.data(), pixels.size());
            CRefPtr<CTexture> pTexture;
            m_graphics.GetTextureManager()->Create(pTexture, pBitmap, false, nullptr, false, -1, 1, 0, false);
            m_instances[static_cast<size_t>(t)] = std::make_unique<CSpriteInstance>(nullptr, nullptr, &m_graphics);
            m_instances[static_cast<size_t>(t)]->m_Item.m_pTexture = pTexture;
        }
    }
    ~CEngineScene()
    {
        for (std::unique_ptr<CSpriteInstance>& pInstance : m_instances)
            pInstance->Detach();
    }

    bool Frame()
    {
        if (!m_graphics.BeginFrame())
            return false;
        m_graphics.gClear(1);
        m_graphics.SetOrtho2D(kWidth, kHeight, -1.0f, 1.0f);
        CDrawContext context(&m_graphics);
        constexpr uint32_t colour = 0x00FFFFFFu | (uint32_t{kAlpha} << 24);
        for (const SQuad& q : Quads())
            DrawSprite(context, *m_instances[static_cast<size_t>(q.texture)], q.x, q.y, colour, DRAW_BLEND_ALPHA);
        context.Flush();
        m_graphics.EndFrame();
        m_graphics.Present();
        return true;
    }

private:
    CGraphics& m_graphics;
    std::array<std::unique_ptr<CSpriteInstance>, kTextures> m_instances;
};

void RunEngine(benchmark::State& state, CGraphics& graphics)
{
    if (!graphics.Create("QV Draw Bench", WindowedMode()) || !graphics.CreateQuadBatch()) {
        state.SkipWithError("the driver could not be created");
        return;
    }
    {
        CEngineScene scene(graphics);
        for (auto _ : state)
            if (!scene.Frame()) {
                state.SkipWithError("a frame could not begin");
                break;
            }
    }
    graphics.ReleaseBatches();
    graphics.Destroy();
}

void DrawOpenGL_Engine(benchmark::State& state)
{
    if (!HaveDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    TestSupport::CFakeAppContext app;
    CGraphics_OGL driver(app.GetInput());
    RunEngine(state, driver);
}

void DrawSoft_Engine(benchmark::State& state)
{
    if (!HaveDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    ResetD3D9TestControls();
    TestSupport::CFakeAppContext app;
    CGraphics_D3D9 driver(app.GetInput());
    driver.SetRestoreHost(&app);
    RunEngine(state, driver);
}

// SDL's side: a window and a renderer of the given driver, the same four textures, and each frame one
// SDL_RenderGeometry call per texture with that texture's quads (the grouping SDL leaves to its caller).
void RunReference(benchmark::State& state, const char* pRenderDriver, Uint32 nWindowFlags, Uint32 nRendererFlags)
{
    if (!HaveDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, pRenderDriver);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* pWindow = SDL_CreateWindow("SDL Draw Bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                           kHeight, nWindowFlags);
    SDL_Renderer* pRenderer = pWindow ? SDL_CreateRenderer(pWindow, -1, nRendererFlags) : nullptr;
    if (!pRenderer) {
        state.SkipWithError(SDL_GetError());
        if (pWindow)
            SDL_DestroyWindow(pWindow);
        return;
    }
    std::array<SDL_Texture*, kTextures> textures{};
    for (int t = 0; t < kTextures; ++t) {
        SDL_Texture* pTexture =
            SDL_CreateTexture(pRenderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        const std::vector<uint8_t> pixels = TexturePixels(t);
        SDL_UpdateTexture(pTexture, nullptr, pixels.data(), kSide * 4);
        SDL_SetTextureBlendMode(pTexture, SDL_BLENDMODE_BLEND);
        textures[static_cast<size_t>(t)] = pTexture;
    }
    // Indices are the same every frame; vertices are written every frame, as the engine builds its quads.
    std::vector<int> indices;
    for (int q = 0; q < kQuads; ++q)
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(q * 4 + i);
    std::array<std::vector<SDL_Vertex>, kTextures> vertices;
    const SDL_Color colour{255, 255, 255, kAlpha};
    for (auto _ : state) {
        for (std::vector<SDL_Vertex>& v : vertices)
            v.clear();
        for (const SQuad& q : Quads()) {
            std::vector<SDL_Vertex>& v = vertices[static_cast<size_t>(q.texture)];
            const float x1 = q.x + kSide, y1 = q.y + kSide;
            v.push_back({{q.x, q.y}, colour, {0.0f, 0.0f}});
            v.push_back({{x1, q.y}, colour, {1.0f, 0.0f}});
            v.push_back({{q.x, y1}, colour, {0.0f, 1.0f}});
            v.push_back({{x1, y1}, colour, {1.0f, 1.0f}});
        }
        SDL_SetRenderDrawColor(pRenderer, 0, 0, 0, 255);
        SDL_RenderClear(pRenderer);
        for (int t = 0; t < kTextures; ++t) {
            const std::vector<SDL_Vertex>& v = vertices[static_cast<size_t>(t)];
            SDL_RenderGeometry(pRenderer, textures[static_cast<size_t>(t)], v.data(), static_cast<int>(v.size()),
                               indices.data(), static_cast<int>(v.size() / 4 * 6));
        }
        SDL_RenderPresent(pRenderer);
    }
    for (SDL_Texture* pTexture : textures)
        SDL_DestroyTexture(pTexture);
    SDL_DestroyRenderer(pRenderer);
    SDL_DestroyWindow(pWindow);
}

void DrawOpenGL_Reference(benchmark::State& state)
{
    RunReference(state, "opengl", SDL_WINDOW_OPENGL, SDL_RENDERER_ACCELERATED);
}

void DrawSoft_Reference(benchmark::State& state)
{
    RunReference(state, "software", 0, SDL_RENDERER_SOFTWARE);
}

// Each pair side by side, so both halves of a pair see the same load on the machine. The OpenGL frames are short
// and swing with the load of Xvfb and llvmpipe's threads: they run longer to even that out.
BENCHMARK(DrawOpenGL_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(DrawOpenGL_Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(DrawSoft_Engine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawSoft_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
