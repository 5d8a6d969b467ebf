#pragma once
// A live emitter of a one-emitter file, drawn through a recording graphics, for the emission, simulation and
// drawing tests.

#include "engine/core/Random.h"
#include "engine/graphics/tests/ImageTestSupport.h"
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimLibrary.h"
#include "sdk/particles/GlimParticle.h"
#include "tools/content/GlimBuilder.h"
#include "tests/support/GlimFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GlimTest {

using namespace GlimParticles;
using namespace TestSupport;
using namespace Content;

inline constexpr uint32_t kBurst = 0x1;
inline constexpr uint32_t kImmortal = 0x2;

// One file of one emitter, "Emitter", with a live emitter made from it, the library drawing through a recording
// graphics.
struct SEffect {
    explicit SEffect(const SGlimEmitter& emitter, uint32_t nFlags = 3) : SEffect(FileOf(emitter), nFlags) {}

    // A file whose first emitter is named "Emitter".
    explicit SEffect(const SGlimFile& data, uint32_t nFlags = 3) : library(nFlags)
    {
        Engine::GetGlobalRandom().Seed(1234);
        library.InitGraphics(&graphics, &provider);
        file = LoadGlimFromMemory(library, CGlimBuilder::Build(data));
        if (!data.emitters.empty())
            live.reset(static_cast<CGlimEmitter*>(file->CreateEmitter("Emitter")));
    }

    static SGlimFile FileOf(const SGlimEmitter& emitter)
    {
        SGlimFile data;
        data.emitters = {emitter};
        return data;
    }

    // Another live emitter of the same template.
    std::unique_ptr<CGlimEmitter> Another()
    {
        return std::unique_ptr<CGlimEmitter>(static_cast<CGlimEmitter*>(file->CreateEmitter("Emitter")));
    }
    CGlimLayer& Layer(size_t nIndex = 0) { return live->GetLayer(nIndex); }
    // The layer's particles, newest first.
    std::vector<CGlimParticle*> Particles(size_t nLayer = 0)
    {
        std::vector<CGlimParticle*> particles;
        for (CGlimParticle* p = Layer(nLayer).m_pNewest; p; p = p->m_pNext)
            particles.push_back(p);
        return particles;
    }

    CRecordingGlimGraphics graphics;
    CFakeGlimShapeProvider provider;
    CGlimLibrary library;
    std::unique_ptr<IGlimFile> file;
    std::unique_ptr<CGlimEmitter> live;
};

// A PNG file of the size whose pixels tell their position (red x, green y), opaque.
inline std::string Png(int32_t nWidth, int32_t nHeight)
{
    Engine::Graphics::CImageBuffer image;
    ImageTest::Fill(image, nWidth, nHeight, [](int32_t x, int32_t y) {
        return ImageTest::Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255};
    });
    Engine::Graphics::CImageMemoryStream stream;
    EXPECT_TRUE(Engine::Graphics::CBitmapIO::WritePNG(image, stream, true, -1));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

inline SGlimEmitter OneLayer(std::map<std::string, SGlimCurve> layerCurves = {})
{
    SGlimEmitter emitter;
    emitter.curves["Spread"] = GlimConstant(0.0f);
    emitter.layers.resize(1);
    emitter.layers[0].curves = std::move(layerCurves);
    return emitter;
}

inline SGlimEmitter BurstOf(uint32_t nCount, std::map<std::string, SGlimCurve> layerCurves = {})
{
    SGlimEmitter emitter = OneLayer(std::move(layerCurves));
    emitter.layers[0].flags = kBurst;
    emitter.layers[0].burstCount = nCount;
    return emitter;
}

}  // namespace GlimTest
