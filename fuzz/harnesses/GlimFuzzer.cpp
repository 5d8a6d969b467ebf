// Particle files: the input is loaded by the particle library as a ".glim" file (mesh library, shapes with their
// frames, emitter templates with their curves, layers and sub-emitters), over a graphics that records what it is
// asked and a shape provider with sources. A file that loads gets its device objects and one live emitter of every
// template. Emitting is left out: how many particles a step makes is the effect's own choice, not the reader's.

#include "engine/core/Exception.h"
#include "sdk/particles/GlimLibrary.h"
#include "tests/support/GlimFakes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    TestSupport::CRecordingGlimGraphics graphics;
    TestSupport::CFakeGlimShapeProvider provider;
    GlimParticles::CGlimLibrary library(GlimParticles::CGlimLibrary::kFlagEncodedBitmaps |
                                        GlimParticles::CGlimLibrary::kFlag3D);
    library.InitGraphics(&graphics, &provider);
    std::unique_ptr<GlimParticles::IGlimFile> pFile;
    try {
        pFile = TestSupport::LoadGlimFromMemory(library, std::vector<uint8_t>(data, data + size));
    } catch (const Engine::CException&) {
    }
    if (pFile) {
        pFile->CreateDeviceObjects();
        for (int32_t i = 0; i < pFile->GetEmitterCount(); ++i) {
            std::unique_ptr<GlimParticles::IGlimEmitter> pEmitter;
            try {
                pEmitter.reset(pFile->CreateEmitter(pFile->GetEmitter(i)->GetName()));
            } catch (const Engine::CException&) {
                // A name with a zero byte in it is found by nobody, this loop included.
                continue;
            }
            if (pEmitter->HasParticles() || pEmitter->GetParticleCount() != 0)
                __builtin_trap();  // a new emitter has emitted nothing yet
        }
        pFile->ReleaseDeviceObjects();
        pFile.reset();
    }
    library.ReleaseGraphics();
    return 0;
}
