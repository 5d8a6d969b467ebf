// Render state, matrices, projections and drawing of the Direct3D 9 driver.

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/d3d9/DeviceObjectsD3D9.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"

#include <algorithm>
#include <cmath>

namespace Engine::Graphics {

namespace {

// This is pi/2 rounded to float precision and held in a double, so the cosine of one turn comes
// out near -4.4e-8 instead of exactly zero. The rounding is harmless at the sizes of a screen.
constexpr double kQuarterTurn = 1.5707963705062866;

// An unknown value compares as "always", so a bad depth, alpha or stencil comparison lets pixels
// through instead of hiding them.
uint32_t CompareFunc(int32_t n) {
    switch (n) {
    case COMPARE_NEVER: return D3DCMP_NEVER;
    case COMPARE_LESS: return D3DCMP_LESS;
    case COMPARE_LESS_EQUAL: return D3DCMP_LESSEQUAL;
    case COMPARE_EQUAL: return D3DCMP_EQUAL;
    case COMPARE_GREATER: return D3DCMP_GREATER;
    case COMPARE_NOT_EQUAL: return D3DCMP_NOTEQUAL;
    case COMPARE_GREATER_EQUAL: return D3DCMP_GREATEREQUAL;
    case COMPARE_ALWAYS: return D3DCMP_ALWAYS;
    default: return D3DCMP_ALWAYS;
    }
}

// Direct3D's plain INCR and DECR are the wrapping pair, so the WRAP values map to them and the SAT
// values to the clamping pair. An unknown value keeps the stencil as it is.
uint32_t StencilOp(int32_t n) {
    switch (n) {
    case STENCIL_KEEP: return D3DSTENCILOP_KEEP;
    case STENCIL_ZERO: return D3DSTENCILOP_ZERO;
    case STENCIL_INCR_SAT: return D3DSTENCILOP_INCRSAT;
    case STENCIL_REPLACE: return D3DSTENCILOP_REPLACE;
    case STENCIL_DECR_SAT: return D3DSTENCILOP_DECRSAT;
    case STENCIL_INVERT: return D3DSTENCILOP_INVERT;
    case STENCIL_INCR_WRAP: return D3DSTENCILOP_INCR;
    case STENCIL_DECR_WRAP: return D3DSTENCILOP_DECR;
    default: return D3DSTENCILOP_KEEP;
    }
}

// Three factors are accepted for the source only: with bDestination they give 0, like an unknown
// n. That 0 is not D3DBLEND_ZERO, whose value is 1.
uint32_t BlendFactor(int32_t n, bool bDestination) {
    switch (n) {
    case BLEND_ZERO: return D3DBLEND_ZERO;
    case BLEND_ONE: return D3DBLEND_ONE;
    case BLEND_DEST_COLOR: return bDestination ? 0u : uint32_t(D3DBLEND_DESTCOLOR);
    case BLEND_INV_DEST_COLOR: return bDestination ? 0u : uint32_t(D3DBLEND_INVDESTCOLOR);
    case BLEND_SRC_ALPHA: return D3DBLEND_SRCALPHA;
    case BLEND_INV_SRC_ALPHA: return D3DBLEND_INVSRCALPHA;
    case BLEND_DEST_ALPHA: return D3DBLEND_DESTALPHA;
    case BLEND_INV_DEST_ALPHA: return D3DBLEND_INVDESTALPHA;
    case BLEND_SRC_ALPHA_SAT: return bDestination ? 0u : uint32_t(D3DBLEND_SRCALPHASAT);
    case BLEND_SRC_COLOR: return D3DBLEND_SRCCOLOR;
    case BLEND_INV_SRC_COLOR: return D3DBLEND_INVSRCCOLOR;
    default: return 0;
    }
}

// The mip filter has its own reading of "point": it becomes D3DTEXF_NONE, which samples the top
// level only, while for min and mag it stays point sampling. Unknown values follow the same split.
uint32_t TextureFilter(int32_t n, bool bMip) {
    switch (n) {
    case FILTER_POINT: return bMip ? D3DTEXF_NONE : D3DTEXF_POINT;
    case FILTER_LINEAR: return D3DTEXF_LINEAR;
    case FILTER_ANISOTROPIC: return D3DTEXF_ANISOTROPIC;
    default: return bMip ? D3DTEXF_NONE : D3DTEXF_POINT;
    }
}

// An unknown operation disables the stage, and in Direct3D a disabled colour operation also ends
// the chain for the stages after it.
uint32_t StageOperation(int32_t n) {
    switch (n) {
    case STAGE_DISABLE: return D3DTOP_DISABLE;
    case STAGE_SELECT_ARG1:
    case STAGE_SELECT_ARG1_ALT: return D3DTOP_SELECTARG1;
    case STAGE_MODULATE: return D3DTOP_MODULATE;
    case STAGE_MODULATE_2X: return D3DTOP_MODULATE2X;
    case STAGE_MODULATE_4X: return D3DTOP_MODULATE4X;
    case STAGE_ADD: return D3DTOP_ADD;
    case STAGE_ADD_SIGNED: return D3DTOP_ADDSIGNED;
    case STAGE_SUBTRACT: return D3DTOP_SUBTRACT;
    case STAGE_BLEND_VERTEX_ALPHA: return D3DTOP_BLENDDIFFUSEALPHA;
    case STAGE_BLEND_TEXTURE_ALPHA: return D3DTOP_BLENDTEXTUREALPHA;
    case STAGE_BLEND_CURRENT_ALPHA: return D3DTOP_BLENDCURRENTALPHA;
    case STAGE_DOT_PRODUCT: return D3DTOP_DOTPRODUCT3;
    default: return D3DTOP_DISABLE;
    }
}

// A constant source reads the texture factor, a single render state shared by the whole device and
// not a value per stage; gSetTextureStage loads it.
uint32_t StageSource(int32_t n) {
    switch (n) {
    case SOURCE_CURRENT: return D3DTA_CURRENT;
    case SOURCE_TEXTURE: return D3DTA_TEXTURE;
    case SOURCE_CONSTANT: return D3DTA_TFACTOR;
    case SOURCE_DIFFUSE: return D3DTA_DIFFUSE;
    case SOURCE_SPECULAR: return D3DTA_SPECULAR;
    default: return D3DTA_CURRENT;
    }
}

// Rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128. ClearChannel truncates another product and
// gives 127 for the same input, so the two cannot stand in for each other.
uint32_t FactorChannel(float f) {
    if (f >= 1.0f)
        return 255;
    if (f <= 0.0f)
        return 0;
    return static_cast<uint32_t>(f * 255.0f + 0.5f);
}

// Scales by 255.5 and truncates: 0.5 gives 127.75 and so 127, and 1.0 gives 255.5, which the upper
// bound holds at 255. Values outside 0..1 are clamped.
uint32_t ClearChannel(float f) {
    const float v = f * 255.5f;
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<uint32_t>(v);
}

// A quarter-turn rotation of (x, y) by phi: (x cos - y sin, y cos + x sin).
void Rotate(double phi, double& x, double& y) {
    const double c = std::cos(phi), s = std::sin(phi);
    // Both results are worked out before either is stored, because the new y still needs the old
    // x.
    const double rx = x * c - y * s, ry = y * c + x * s;
    x = rx;
    y = ry;
}

// The offset goes in the last column, as these matrices act on column vectors; LoadTransform turns
// them round for the device.
Geometry::CMatrix44 Translation(float x, float y, float z) {
    Geometry::CMatrix44 m;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

Geometry::CMatrix44 Scaling(float x, float y, float z) {
    Geometry::CMatrix44 m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

// Turns the same way as Rotate: a quarter turn takes (1, 0) to (0, 1). BuildProjection relies on
// the two agreeing.
Geometry::CMatrix44 RotationZ(double theta) {
    Geometry::CMatrix44 m;
    const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
    m.m[0][0] = c;
    m.m[0][1] = -s;
    m.m[1][0] = s;
    m.m[1][1] = c;
    return m;
}

// The engine's matrices act on column vectors and Direct3D's on row vectors, so a matrix has to be
// transposed on its way to the device.
void Transpose(const float in[4][4], D3DMATRIX& out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = in[j][i];
}

// Completes a 3x4 affine matrix with the row 0 0 0 1, which leaves w unchanged.
void Extend(const Geometry::CMatrix& m, float out[4][4]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = m.m[i][j];
    out[3][0] = out[3][1] = out[3][2] = 0.0f;
    out[3][3] = 1.0f;
}

}  // namespace

// Builds the Direct3D vertex code from the engine's format bits. Position, diffuse and one texture
// set give 0x002 | 0x040 | (1 << 8) = 0x142.
uint32_t VertexFormatToFVF(uint32_t nFormat) {
    uint32_t fvf = 0;
    // The two position kinds exclude each other in an FVF, so a format with both bits counts as
    // already transformed.
    if (nFormat & VERTEX_POSITION_RHW)
        fvf |= D3DFVF_XYZRHW;
    else if (nFormat & VERTEX_POSITION)
        fvf |= D3DFVF_XYZ;
    if (nFormat & VERTEX_NORMAL)
        fvf |= D3DFVF_NORMAL;
    if (nFormat & VERTEX_DIFFUSE)
        fvf |= D3DFVF_DIFFUSE;
    if (nFormat & VERTEX_SPECULAR)
        fvf |= D3DFVF_SPECULAR;
    // The FVF holds the number of texture sets and not which ones are present, so a format with
    // only the first and third bits still yields 2.
    uint32_t nSets = 0;
    for (uint32_t bit : {VERTEX_TEX1, VERTEX_TEX2, VERTEX_TEX3, VERTEX_TEX4})
        if (nFormat & bit)
            ++nSets;
    return fvf | (nSets << D3DFVF_TEXCOUNT_SHIFT);
}

// ---- device state ---------------------------------------------------------------------------------------------

void CGraphics_D3D9::SetDefaultDeviceStates() {
    // m_pDevice starts out null, so the state setters here return quietly without one instead of
    // failing.
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_LIGHTING, 0);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // The factors are set although blending is off, so turning on SWITCH_BLEND alone gives
    // ordinary alpha blending.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Brings all eight fixed-function stages to one known state. Only the colour arguments are
    // set; the alpha arguments stay as the device has them.
    for (uint32_t unit = 0; unit < 8; ++unit) {
        m_pDevice->SetSamplerState(unit, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        m_pDevice->SetSamplerState(unit, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        m_pDevice->SetSamplerState(unit, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_pDevice->SetSamplerState(unit, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_pDevice->SetSamplerState(unit, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        m_pDevice->SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(unit, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(unit, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_pDevice->SetTextureStageState(unit, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
    m_pDevice->ShowCursor(0);
}

void CGraphics_D3D9::ResetStateCache() { ResetAppliedRenderState(); }

// Translates an engine switch into its render state. An unknown switch is logged and changes
// nothing, and the log line appears even when there is no device.
void CGraphics_D3D9::gSwitch(int32_t nSwitch, bool bOn) {
    D3DRENDERSTATETYPE state;
    switch (nSwitch) {
    case SWITCH_DEPTH_TEST: state = D3DRS_ZENABLE; break;
    case SWITCH_DEPTH_WRITE: state = D3DRS_ZWRITEENABLE; break;
    case SWITCH_BLEND: state = D3DRS_ALPHABLENDENABLE; break;
    case SWITCH_LIGHTING: state = D3DRS_LIGHTING; break;
    case SWITCH_FOG: state = D3DRS_FOGENABLE; break;
    case SWITCH_COLOR_MATERIAL: state = D3DRS_COLORVERTEX; break;
    case SWITCH_SCISSOR_TEST: state = D3DRS_SCISSORTESTENABLE; break;
    default:
        CLogger::GetInstance().Printf("CGraphics_D3D9::gSwitch(%d) : Undefined value", nSwitch);
        return;
    }
    if (m_pDevice)
        m_pDevice->SetRenderState(state, bOn ? 1 : 0);
}

// The bits of nKeep name what stays untouched: 1 the source factor, 2 the destination factor. With
// 0 both are set, with 3 neither.
void CGraphics_D3D9::gSetBlendFunc(int32_t nSource, int32_t nDest, int32_t nKeep) {
    if (!m_pDevice)
        return;
    if (!(nKeep & 1))
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, BlendFactor(nSource, false));
    if (!(nKeep & 2))
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, BlendFactor(nDest, true));
}

// The bits of nKeep protect single filters: 1 min, 2 mag, 4 mip. A value of 5 therefore changes
// the mag filter alone.
void CGraphics_D3D9::gSetTextureFilter(int32_t nStage, int32_t nMin, int32_t nMag, int32_t nMip, int32_t nKeep) {
    if (!m_pDevice)
        return;
    const uint32_t unit = static_cast<uint32_t>(nStage);
    if (!(nKeep & 1))
        m_pDevice->SetSamplerState(unit, D3DSAMP_MINFILTER, TextureFilter(nMin, false));
    if (!(nKeep & 2))
        m_pDevice->SetSamplerState(unit, D3DSAMP_MAGFILTER, TextureFilter(nMag, false));
    if (!(nKeep & 4))
        m_pDevice->SetSamplerState(unit, D3DSAMP_MIPFILTER, TextureFilter(nMip, true));
}

void CGraphics_D3D9::gSetTextureAddress(int32_t nStage, int32_t nU, int32_t nV) {
    if (!m_pDevice)
        return;
    // Anything but clamp and mirror wraps, which is also what SetDefaultDeviceStates chooses.
    auto address = [](int32_t n) -> uint32_t {
        switch (n) {
        case ADDRESS_CLAMP: return D3DTADDRESS_CLAMP;
        case ADDRESS_MIRROR: return D3DTADDRESS_MIRROR;
        default: return D3DTADDRESS_WRAP;
        }
    };
    m_pDevice->SetSamplerState(static_cast<uint32_t>(nStage), D3DSAMP_ADDRESSU, address(nU));
    m_pDevice->SetSamplerState(static_cast<uint32_t>(nStage), D3DSAMP_ADDRESSV, address(nV));
}

void CGraphics_D3D9::gSetCullMode(int32_t nMode) {
    // The mode is recorded before the device check, so m_nCullMode holds the last request even
    // when no device could take it.
    m_nCullMode = nMode;
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_CULLMODE,
                                  nMode == CULL_CCW ? D3DCULL_CCW : nMode == CULL_CW ? D3DCULL_CW : D3DCULL_NONE);
}

void CGraphics_D3D9::gSetDepthFunc(int32_t nCompare) {
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_ZFUNC, CompareFunc(nCompare));
}

// The four flags travel as one render state, so each call replaces the whole mask. With all of
// them false no colour is written, while depth and stencil writes go on.
void CGraphics_D3D9::gSetColorWriteMask(bool bRed, bool bGreen, bool bBlue, bool bAlpha) {
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE,
                                  (bRed ? D3DCOLORWRITEENABLE_RED : 0) | (bGreen ? D3DCOLORWRITEENABLE_GREEN : 0) |
                                      (bBlue ? D3DCOLORWRITEENABLE_BLUE : 0) |
                                      (bAlpha ? D3DCOLORWRITEENABLE_ALPHA : 0));
}

void CGraphics_D3D9::gSetAlphaTest(int32_t nCompare, float fReference) {
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, CompareFunc(nCompare));
    // The device compares against an 8-bit reference, so 0..1 is scaled and clamped as in
    // ClearChannel: 0.5 becomes 127.
    const float v = fReference * 255.5f;
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<uint32_t>(v));
}

void CGraphics_D3D9::gSetStencilWriteMask(uint32_t nMask) {
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_STENCILWRITEMASK, nMask);
}

void CGraphics_D3D9::gSetStencilOp(int32_t nFail, int32_t nDepthFail, int32_t nPass) {
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_STENCILFAIL, StencilOp(nFail));
    m_pDevice->SetRenderState(D3DRS_STENCILZFAIL, StencilOp(nDepthFail));
    m_pDevice->SetRenderState(D3DRS_STENCILPASS, StencilOp(nPass));
}

// The mask here is the read mask, which Direct3D applies to both the reference and the stored
// value before comparing. The bits that may be written are set apart, by gSetStencilWriteMask.
void CGraphics_D3D9::gSetStencilFunc(int32_t nCompare, int32_t nReference, uint32_t nMask) {
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(D3DRS_STENCILFUNC, CompareFunc(nCompare));
    m_pDevice->SetRenderState(D3DRS_STENCILREF, static_cast<uint32_t>(nReference));
    m_pDevice->SetRenderState(D3DRS_STENCILMASK, nMask);
}

void CGraphics_D3D9::gSetViewport(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) {
    if (!m_pDevice)
        return;
    D3DVIEWPORT9 viewport;
    // The fields are unsigned, so a negative argument would arrive as a very large number; callers
    // must pass a rectangle that lies within the target.
    viewport.X = static_cast<uint32_t>(x);
    viewport.Y = static_cast<uint32_t>(y);
    viewport.Width = static_cast<uint32_t>(nWidth);
    viewport.Height = static_cast<uint32_t>(nHeight);
    // The full depth range is always used, which fits the 0..1 depth that BuildProjection
    // produces.
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    if (FAILED(m_pDevice->SetViewport(&viewport)))
        throw CException("gSetViewport() : SetViewport(...) : FAILED");
}

void CGraphics_D3D9::gSetScissorRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) {
    if (!m_pDevice)
        return;
    // Direct3D takes edges and not a size, with right and bottom exclusive: (10, 20, 100, 50)
    // becomes {10, 20, 110, 70}. The rectangle clips only while SWITCH_SCISSOR_TEST is on.
    const RECT rect{x, y, x + nWidth, y + nHeight};
    if (FAILED(m_pDevice->SetScissorRect(&rect)))
        throw CException("CGraphics_D3D9::gSetScissorRect(...) : SetScissorRect(...) : FAILED");
}

void CGraphics_D3D9::gSetTextureMatrix(int32_t nStage, const Geometry::CMatrix& matrix) {
    if (!m_pDevice)
        return;
    const uint32_t unit = static_cast<uint32_t>(nStage);
    // An identity matrix switches the transform off for the stage, so the coordinates pass through
    // and the old matrix left on the device no longer matters.
    if (matrix == Geometry::CMatrix::Identity()) {
        m_pDevice->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        return;
    }
    m_pDevice->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    const float(*m)[4] = matrix.m;
    // Direct3D extends a two-part coordinate to (u, v, 1, 0), so an offset works only from the
    // third column. The translation is moved there from the fourth, replacing the z column: a
    // shift of 0.25 in u gives the row {1, 0, 0.25, 0}, and so u + 0.25.
    const float rows[4][4] = {{m[0][0], m[0][1], m[0][3], 0.0f},
                              {m[1][0], m[1][1], m[1][3], 0.0f},
                              {0.0f, 0.0f, 1.0f, 0.0f},
                              {0.0f, 0.0f, 0.0f, 1.0f}};
    LoadTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + unit), rows);
}

void CGraphics_D3D9::gSetTextureStage(int32_t nStage, int32_t nOperation, int32_t nChannel, int32_t nSource1,
                                      const float* pConstant1, int32_t nSource2, const float* pConstant2) {
    if (!m_pDevice)
        return;
    const uint32_t unit = static_cast<uint32_t>(nStage);
    // Channel 1 is colour and every other value is alpha. A call sets one of the two, so a stage
    // needs two calls to be fully described.
    const bool bColor = nChannel == 1;
    m_pDevice->SetTextureStageState(unit, bColor ? D3DTSS_COLOROP : D3DTSS_ALPHAOP, StageOperation(nOperation));
    // Loads the constant, if there is one, and then points the argument at its source. The device
    // has one texture factor, so a later constant replaces an earlier one, whatever stage it was
    // meant for. A constant source with a null pointer uses the factor already loaded.
    auto argument = [&](D3DTEXTURESTAGESTATETYPE state, int32_t nSource, const float* pConstant) {
        if (nSource == SOURCE_CONSTANT && pConstant) {
            // A colour constant fills red, green and blue under an opaque alpha: {1, 0.5, 0} gives
            // 0xFFFF8000. An alpha constant reads only its first float and leaves the colour bits
            // zero: 0.5 gives 0x80000000.
            const uint32_t factor = bColor ? (0xFF000000u | (FactorChannel(pConstant[0]) << 16) |
                                              (FactorChannel(pConstant[1]) << 8) | FactorChannel(pConstant[2]))
                                           : FactorChannel(pConstant[0]) << 24;
            m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        }
        m_pDevice->SetTextureStageState(unit, state, StageSource(nSource));
    };
    argument(bColor ? D3DTSS_COLORARG1 : D3DTSS_ALPHAARG1, nSource1, pConstant1);
    argument(bColor ? D3DTSS_COLORARG2 : D3DTSS_ALPHAARG2, nSource2, pConstant2);
}

// ---- textures -------------------------------------------------------------------------------------------------

void CGraphics_D3D9::BindTextureToStage(int32_t nStage, IDirect3DTexture9* pTexture, bool bGiven) {
    if (!m_pDevice)
        return;
    // A null texture unbinds the stage. bGiven is separate from pTexture because a caller's object
    // may have no device texture, and the filter is still reset then.
    m_pDevice->SetTexture(static_cast<uint32_t>(nStage), pTexture);
    if (!bGiven)
        return;
    // A bound texture starts point filtered; unit 0 through the renderer's requested state, sent at the next draw.
    if (nStage == 0) {
        m_requestedFilter[0] = m_requestedFilter[1] = m_requestedFilter[2] = FILTER_POINT;
    } else {
        // The other units have their filter sent to the device at once. Point as the mip filter
        // means no mip levels, see TextureFilter.
        gSetTextureFilter(nStage, FILTER_POINT, FILTER_POINT, FILTER_POINT, 0);
    }
}

void CGraphics_D3D9::gSetTexture(int32_t nStage, CHardwareTexture* pTexture) {
    // The cast gives null both for a null argument and for an object of another type; either one
    // unbinds the stage.
    const auto* pD3D9 = dynamic_cast<CHardwareTexture_D3D9*>(pTexture);
    BindTextureToStage(nStage, pD3D9 ? pD3D9->GetTexture() : nullptr, pTexture != nullptr);
}

void CGraphics_D3D9::gSetTexture(int32_t nStage, CHardwareVideoTexture* pTexture) {
    const auto* pD3D9 = dynamic_cast<CHardwareVideoTexture_D3D9*>(pTexture);
    BindTextureToStage(nStage, pD3D9 ? pD3D9->GetTexture() : nullptr, pTexture != nullptr);
}

// Unlike the texture overloads, this one throws on null, even without a device, and it leaves the
// stage's filters as they were.
void CGraphics_D3D9::gSetTexture(int32_t nStage, CRenderTarget* pTarget) {
    if (!pTarget)
        throw CException("CGraphics_D3D9::gSetTexture(...) : FAILED : No render target given");
    if (!m_pDevice)
        return;
    const auto* pD3D9 = dynamic_cast<CRenderTarget_D3D9*>(pTarget);
    m_pDevice->SetTexture(static_cast<uint32_t>(nStage), pD3D9 ? pD3D9->GetTexture() : nullptr);
}

// ---- matrices and projections ---------------------------------------------------------------------------------

void CGraphics_D3D9::LoadTransform(D3DTRANSFORMSTATETYPE state, const float m[4][4]) {
    if (!m_pDevice)
        return;
    D3DMATRIX d3d;
    Transpose(m, d3d);
    m_pDevice->SetTransform(state, &d3d);
}

// Reads the matrix back from the device, so it includes the half-pixel shift and depth change made
// by BuildProjection. Without a device the result is a default-constructed matrix.
Geometry::CMatrix44 CGraphics_D3D9::GetProjectionMatrix() const {
    Geometry::CMatrix44 result;
    if (!m_pDevice)
        return result;
    D3DMATRIX d3d;
    m_pDevice->GetTransform(D3DTS_PROJECTION, &d3d);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m[i][j] = d3d.m[j][i];
    return result;
}

// Loads the matrix as given, with no shift or depth change, so a value saved from
// GetProjectionMatrix can be restored exactly.
void CGraphics_D3D9::SetProjectionMatrix(const Geometry::CMatrix44& projection) {
    LoadTransform(D3DTS_PROJECTION, projection.m);
}

void CGraphics_D3D9::SetViewMatrix(const Geometry::CMatrix& view) {
    // The renderer's own copy is updated even when there is no device to receive the matrix.
    m_viewMatrix = view;
    float m[4][4];
    Extend(view, m);
    LoadTransform(D3DTS_VIEW, m);
}

void CGraphics_D3D9::SetWorldMatrix(const Geometry::CMatrix& world) {
    m_worldMatrix = world;
    float m[4][4];
    Extend(world, m);
    LoadTransform(D3DTS_WORLD, m);
}

// Having no current target counts as drawing to the back buffer.
bool CGraphics_D3D9::IsRenderingToTexture() const {
    return m_pCurrentTarget && !static_cast<const CRenderTarget_D3D9*>(m_pCurrentTarget.Get())->IsDefault();
}

void CGraphics_D3D9::BuildProjection(float fWidth, float fHeight, float fNear, float fFar, bool bPerspective) {
    using Geometry::CMatrix44;
    // Each step below is multiplied on the right, so the last one written is the first to act on a
    // vertex. The half-pixel shift is written first because it must act last, in clip space.
    const float w = fWidth, h = fHeight;
    CMatrix44 p;
    const bool bTexture = IsRenderingToTexture();
    // The target as the mode sees it (before the display's turn) and the viewport rectangle inside it.
    const float W = static_cast<float>(m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth);
    const float H =
        static_cast<float>(m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight);
    float left = 0.0f, top = 0.0f, right = W, bottom = H;
    // An empty or inverted viewport is ignored, and the whole target is used.
    if (m_videoMode.m_nViewportRight > m_videoMode.m_nViewportLeft &&
        m_videoMode.m_nViewportBottom > m_videoMode.m_nViewportTop) {
        left = static_cast<float>(m_videoMode.m_nViewportLeft);
        top = static_cast<float>(m_videoMode.m_nViewportTop);
        right = static_cast<float>(m_videoMode.m_nViewportRight);
        bottom = static_cast<float>(m_videoMode.m_nViewportBottom);
    }
    const double theta = static_cast<double>(m_nOrientation) * kQuarterTurn;

    // Direct3D samples pixel centres at integers: half a pixel left and up.
    if (bTexture) {
        // Clip space is 2 units wide, so half a pixel is 1 / w: at a width of 256 the shift is
        // -1/256. Clip y points up, hence the plus sign. This is exact when w and h are the
        // texture's size; a texture gets neither the display's turn nor the viewport.
        p = CMatrix44::Multiply(p, Translation(-0.5f * 2.0f / w, 0.5f * 2.0f / h, 0.0f));
    } else if (W > 0.0f && H > 0.0f) {
        // Perspective has its origin in the centre, so the viewport moves by the distance between
        // the centres; ortho has it at the top left and moves by that corner. With W = 800 and a
        // viewport from 200 to 800, that is 100 against 200.
        const double vx = bPerspective ? (left + right - W) / 2.0 : left;
        const double vy = bPerspective ? (top + bottom - H) / 2.0 : top;
        double ox = -0.5, oy = -0.5;
        // The half pixel belongs to the display, so it is turned back into the mode's axes, joined
        // with the viewport offset there, and the sum is turned to the display again. At 800x600
        // with one quarter turn and a full viewport the result is (-1/600, 1/800): left and up by
        // half a pixel on a display 600 wide and 800 high.
        Rotate(-theta, ox, oy);
        double tx = (ox + vx) * 2.0 / W, ty = (oy + vy) * -2.0 / H;
        Rotate(-theta, tx, ty);
        p = CMatrix44::Multiply(p, Translation(static_cast<float>(tx), static_cast<float>(ty), 0.0f));
    }

    // Perspective is centred on the view axis, while ortho puts (0, 0) at the top left with y
    // pointing down.
    if (bPerspective)
        p = CMatrix44::Multiply(p, CMatrix44::Frustum(-w / 2, w / 2, -h / 2, h / 2, fNear, fFar));
    else
        p = CMatrix44::Multiply(p, CMatrix44::Ortho(0.0f, w, h, 0.0f, fNear, fFar));

    // With no turn, the steps around the centre cancel out and only the viewport scaling at the
    // end has an effect.
    if (!bTexture && W > 0.0f && H > 0.0f) {
        p = CMatrix44::Multiply(p, Translation(w / 2, h / 2, 0.0f));
        p = CMatrix44::Multiply(p, RotationZ(theta));
        // Negating both x and y is a half turn, so under perspective the odd orientations are
        // turned by a further 180 degrees.
        if (bPerspective && (m_nOrientation & 1))
            p = CMatrix44::Multiply(p, Scaling(-1.0f, -1.0f, 1.0f));
        // Turning the size shows how much room the picture has along each axis. A quarter turn of
        // 800x600 gives extents of 600 and 800, so x is scaled by 0.75 and y by 1.333; a half turn
        // gives 1 and 1. The sign means nothing here, hence fabs. w and h must not be zero.
        double rx = w, ry = h;
        Rotate(theta, rx, ry);
        p = CMatrix44::Multiply(p, Scaling(static_cast<float>(std::fabs(rx) / w), static_cast<float>(std::fabs(ry) / h),
                                           1.0f));
        p = CMatrix44::Multiply(p, Translation(-w / 2, -h / 2, 0.0f));
        // Shrinks the picture to the viewport's share of the target: 600 of 800 pixels gives 0.75.
        p = CMatrix44::Multiply(p, Scaling((right - left) / W, (bottom - top) / H, 1.0f));
    }

    // Direct3D's depth runs 0..1, these matrices' -1..1.
    for (int j = 0; j < 4; ++j)
        p.m[2][j] = (p.m[2][j] + p.m[3][j]) / 2.0f;
    LoadTransform(D3DTS_PROJECTION, p.m);
}

void CGraphics_D3D9::SetPerspective(float fWidth, float fHeight, float fNear, float fFar) {
    BuildProjection(fWidth, fHeight, fNear, fFar, true);
}

void CGraphics_D3D9::SetOrtho(float fWidth, float fHeight, float fNear, float fFar) {
    BuildProjection(fWidth, fHeight, fNear, fFar, false);
}

void CGraphics_D3D9::SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) {
    // The base runs first, so the projection left on the device is the one built on the next line.
    CGraphics::SetOrtho2D(nWidth, nHeight, fNear, fFar);
    BuildProjection(static_cast<float>(nWidth), static_cast<float>(nHeight), fNear, fFar, false);
}

// ---- drawing --------------------------------------------------------------------------------------------------

void CGraphics_D3D9::gDrawPrimitive(CDrawPrimitive draw) {
    // Sends the state still waiting in the renderer, such as the point filter BindTextureToStage
    // requests for unit 0, before anything is drawn.
    ApplyRenderState();
    auto* pVertices = dynamic_cast<CVertexBuffer_D3D9*>(draw.m_pVertexBuffer.Get());
    if (!m_pDevice || !pVertices)
        return;
    m_pDevice->SetFVF(VertexFormatToFVF(pVertices->m_nFormat));
    m_pDevice->SetStreamSource(0, pVertices->GetBuffer(), 0, static_cast<uint32_t>(pVertices->m_nVertexSize));
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    // m_nFirst counts whole primitives for lists, while the device wants a vertex or index
    // position: triangle 10 starts at 30. For points, strips and fans it is already that position.
    uint32_t nStart = static_cast<uint32_t>(draw.m_nFirst);
    switch (draw.m_nType) {
    case PRIMITIVE_POINTS: type = D3DPT_POINTLIST; break;
    case PRIMITIVE_LINES: type = D3DPT_LINELIST; nStart *= 2; break;
    case PRIMITIVE_LINE_STRIP: type = D3DPT_LINESTRIP; break;
    case PRIMITIVE_TRIANGLES: type = D3DPT_TRIANGLELIST; nStart *= 3; break;
    case PRIMITIVE_TRIANGLE_STRIP: type = D3DPT_TRIANGLESTRIP; break;
    case PRIMITIVE_TRIANGLE_FAN: type = D3DPT_TRIANGLEFAN; break;
    case PRIMITIVE_QUADS: {
        // Quads are indexed triangle lists over the shared quad index buffer, in pieces of its capacity.
        const int64_t c = m_nQuadCapacity;
        // Every quad has four vertices of its own, so quad m_nFirst begins at four times its
        // number.
        int64_t v = static_cast<int64_t>(draw.m_nFirst) * 4;
        int64_t n = draw.m_nCount;
        // Each piece reuses the same indices with a higher base vertex. With a capacity of 1000,
        // 2500 quads are drawn as 1000, 1000 and 500 from bases 0, 4000 and 8000. The test of c
        // matters: with no capacity n would never shrink and the loop would not end.
        while (n > 0 && c > 0) {
            const int64_t k = std::min(n, c);
            m_pDevice->SetIndices(m_pQuadIndices);
            m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(v), 0,
                                            static_cast<uint32_t>(4 * k), 0, static_cast<uint32_t>(2 * k));
            v += 4 * c;
            n -= c;
        }
        // Quads are finished here; an index buffer passed with the draw is not used for them.
        return;
    }
    default: return;
    }
    auto* pIndices = dynamic_cast<CIndexBuffer_D3D9*>(draw.m_pIndexBuffer.Get());
    // Without a usable index buffer the draw falls through to the plain call, which takes the
    // vertices in order. With one, nStart is a position among the indices, and the whole vertex
    // buffer is declared as the range they may reach.
    if (pIndices && pIndices->IsAlive()) {
        m_pDevice->SetIndices(pIndices->GetBuffer());
        m_pDevice->DrawIndexedPrimitive(type, 0, 0, static_cast<uint32_t>(pVertices->m_nVertexCount), nStart,
                                        static_cast<uint32_t>(draw.m_nCount));
        return;
    }
    m_pDevice->DrawPrimitive(type, nStart, static_cast<uint32_t>(draw.m_nCount));
}

void CGraphics_D3D9::gClear(int32_t nFlags) {
    // Bit 1 clears colour, 2 depth and 4 stencil; other bits are ignored, and with none of the
    // three there is nothing to do.
    if (!(nFlags & 7) || !m_pDevice)
        return;
    const uint32_t flags = ((nFlags & 1) ? D3DCLEAR_TARGET : 0) | ((nFlags & 2) ? D3DCLEAR_ZBUFFER : 0) |
                           ((nFlags & 4) ? D3DCLEAR_STENCIL : 0);
    // m_clearColor is in the order red, green, blue, alpha, and the device wants alpha on top: {1,
    // 0.5, 0, 1} gives 0xFFFF7F00.
    const D3DCOLOR color = (ClearChannel(m_clearColor[3]) << 24) | (ClearChannel(m_clearColor[0]) << 16) |
                           (ClearChannel(m_clearColor[1]) << 8) | ClearChannel(m_clearColor[2]);
    // With no rectangles given, Direct3D clears the current viewport and not the whole target.
    // Depth goes to 1, the far end, and stencil to 0.
    if (FAILED(m_pDevice->Clear(0, nullptr, flags, color, 1.0f, 0)))
        throw CException("CGraphics_D3D9::gClear(...) : FAILED");
}

void CGraphics_D3D9::EndFrame() {
    // The bars and the batched quads are still drawing, so both must come before EndScene, and the
    // flush follows the bars to send any quads still waiting.
    DrawLetterboxBars();
    GetQuadBatch().Flush();
    if (m_pDevice)
        m_pDevice->EndScene();
    // Present does nothing until this is set, so no picture is shown before a frame has been
    // ended.
    m_bFrameReady = true;
}

void CGraphics_D3D9::Present() {
    // A loss shows at the next BeginFrame, so the result is not looked at.
    if (m_bFrameReady && m_pDevice)
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace Engine::Graphics
