#pragma once
// The vertex layouts the library writes for the graphics. The graphics reads them as raw memory, so their sizes are
// part of the contract.

#include <cstdint>

namespace GlimParticles {

// Format flags of CreateVertexBuffer.
constexpr uint32_t kGlimVertexPosition = 0x1;
constexpr uint32_t kGlimVertexW = 0x4;
constexpr uint32_t kGlimVertexDiffuse = 0x8;
constexpr uint32_t kGlimVertexTexture = 0x10000;
constexpr uint32_t kGlimVertexFormat3D = kGlimVertexPosition | kGlimVertexDiffuse | kGlimVertexTexture;
constexpr uint32_t kGlimVertexFormatTransformed = kGlimVertexFormat3D | kGlimVertexW;

struct SGlimVertex3D {
    float m_fX, m_fY, m_fZ;
    uint32_t m_nColor;
    float m_fU, m_fV;
};
static_assert(sizeof(SGlimVertex3D) == 24, "3D particle vertices are 24 bytes");

// Already in screen space; w is 1.
struct SGlimVertexTransformed {
    float m_fX, m_fY, m_fZ, m_fW;
    uint32_t m_nColor;
    float m_fU, m_fV;
};
static_assert(sizeof(SGlimVertexTransformed) == 28, "pre-transformed particle vertices are 28 bytes");

}  // namespace GlimParticles
