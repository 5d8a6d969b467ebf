#pragma once
// The images particles are drawn with: a shape is an animation of frames, stored in the file as encoded images or,
// for an external shape, supplied by the host's shape provider.

#include "engine/core/String.h"
#include "sdk/particles/GlimHost.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

namespace GlimParticles {

class CGlimShape;

// The larger side of a frame, in the units particle sizes multiply; a layer without frames draws a square of it.
constexpr float kGlimFrameUnits = 64.0f;

// The text, or none for an empty one: how shape and source names go to the host.
const char* NoneWhenEmpty(const Engine::CString& text);

class CGlimShapeFrame {
public:
    ~CGlimShapeFrame();

    // Gives the texture back to the graphics, if there is one.
    void ReleaseTexture();

    GlimGraphics::IGlimBitmap* m_pBitmap = nullptr;
    GlimGraphics::IGlimTexture* m_pTexture = nullptr;
    CGlimShape* m_pShape = nullptr;
    // The encoded image, kept so that the texture can be made again.
    std::vector<uint8_t> m_bytes;
    // Size in units; the larger side becomes 64 once the texture is made.
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 1.0f;
    float m_fBottom = 1.0f;
};

class CGlimShape {
public:
    CGlimShape() = default;
    CGlimShape(const CGlimShape&) = delete;
    CGlimShape& operator=(const CGlimShape&) = delete;
    // Closes the shape source through the provider that opened it.
    ~CGlimShape();

    // Reads one shape record of a file of the version. An external shape opens its source through the provider and
    // takes its frame count from it; without a provider or a source it has no frames.
    void Read(CArchive& archive, uint32_t nVersion, IGlimShapeProvider* pProvider);

    // Bytes the smallest shape record of the version takes.
    static int GetLeastSize(uint32_t nVersion);

    int32_t GetFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    // The frame shown at an age in seconds by a particle that started at nStartFrame.
    int32_t GetFrameAt(float fAge, int32_t nStartFrame) const;
    // Frees the frames of a shape no layer uses.
    void DropFrames() { m_frames.clear(); }

    Engine::CString m_name;
    uint32_t m_nId = 0;
    bool m_bExternal = false;
    Engine::CString m_sourceName;
    IGlimShapeProvider* m_pProvider = nullptr;
    IGlimShapeSource* m_pSource = nullptr;
    std::vector<std::unique_ptr<CGlimShapeFrame>> m_frames;
    // Cycles played before the shape rests on frame 0; 0 is no limit.
    uint32_t m_nLoopCount = 0;
    float m_fFramesPerSecond = 5.0f;
    bool m_bReverse = false;
    bool m_bPingPong = false;
    bool m_bRandomStartFrame = false;
};

}  // namespace GlimParticles
