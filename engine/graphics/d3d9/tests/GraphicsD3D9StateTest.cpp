/*
 * Runs a Direct3D 9 graphics driver against a software device that records render states, draw
 * calls and pixels, and checks that engine calls leave the device as they must. The fixture
 * supplies the driver, the device and readers for their state, and each test begins with Create,
 * since it needs a working device. Early tests compare single states and recorded draw calls;
 * later ones draw quads, written by WriteQuad and described by Quads, and compare pixels of a
 * surface or a presented frame. Within a test the device state carries over from call to call, so
 * many expectations depend on the order of the calls before them.
 */
#include "D3D9TestSupport.h"

#include "engine/core/Exception.h"
#include "engine/core/Matrix44.h"
#include "engine/graphics/DrawContext.h"

#include <cstring>

namespace D3D9Test {
namespace {

using CStateTest = CDriverTest;

// A quad of the batch's vertex format over a rectangle, in one colour (D3DCOLOR order).
void WriteQuad(CVertexBuffer& buffer, int32_t nQuad, float x0, float y0, float x1, float y1, uint32_t color) {
    // The corners run round the rectangle from (x0, y0), so neighbours in the array share an edge.
    // A quad of the batch is four such vertices in a row, and a different order would fold its two
    // triangles over each other.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Offset and size are in bytes: a vertex takes 24, so quad 1 begins at byte 96 and the lock
    // covers 96 bytes. The buffer must have been created with room for (nQuad + 1) * 4 vertices.
    buffer.Lock(static_cast<uint32_t>(nQuad) * 4 * 24, 4 * 24, false);
    uint8_t* p = static_cast<uint8_t*>(buffer.GetData());
    for (const auto& c : corners) {
        const float xyz[3] = {c[0], c[1], 0.0f};
        const float uv[2] = {0.0f, 0.0f};
        // The vertex is packed as position at 0, colour at 12 and texture coordinates at 16.
        // Copying bytes rather than writing through a struct keeps padding out of the layout. The
        // position has z 0 and both texture coordinates are 0, as these quads are drawn in plain
        // colour.
        std::memcpy(p, xyz, 12);
        std::memcpy(p + 12, &color, 4);
        std::memcpy(p + 16, uv, 8);
        p += 24;
    }
    buffer.Unlock();
}

// First and count are in quads, not vertices: the driver multiplies by four, so Quads(pBuffer, 1,
// 1) draws vertices 4 to 7.
CDrawPrimitive Quads(CRefPtr<CVertexBuffer> pBuffer, int32_t nFirst, int32_t nCount) {
    CDrawPrimitive draw;
    draw.m_nType = PRIMITIVE_QUADS;
    draw.m_pVertexBuffer = pBuffer;
    draw.m_nFirst = nFirst;
    draw.m_nCount = nCount;
    return draw;
}

TEST_F(CStateTest, SwitchesSetTheirRenderStatesAndUnknownOnesNothing) {
    ASSERT_TRUE(Create());
    const struct {
        int32_t nSwitch;
        D3DRENDERSTATETYPE state;
    } cases[] = {
        {1, D3DRS_ZENABLE},  {2, D3DRS_ZWRITEENABLE}, {3, D3DRS_ALPHABLENDENABLE}, {4, D3DRS_LIGHTING},
        {6, D3DRS_FOGENABLE}, {9, D3DRS_COLORVERTEX}, {12, D3DRS_SCISSORTESTENABLE},
    };
    // Each switch is turned on and then off, so a state that merely happened to hold the wanted
    // value beforehand cannot pass both checks. All of them end switched off.
    for (const auto& c : cases) {
        for (bool bOn : {true, false}) {
            Driver().gSwitch(c.nSwitch, bOn);
            EXPECT_EQ(RenderState(c.state), bOn ? 1u : 0u) << c.nSwitch;
        }
    }
    // The length of the render state log shows that nothing at all was set, which reading back a
    // few states could not. The driver has to report the number it refused as well.
    for (int32_t nSwitch : {8, 10, 5, 7, 11}) {
        const size_t before = Device().GetRenderStateLog().size();
        Driver().gSwitch(nSwitch, true);
        EXPECT_EQ(Device().GetRenderStateLog().size(), before) << nSwitch;
        EXPECT_TRUE(HasLine("CGraphics_D3D9::gSwitch(" + std::to_string(nSwitch) + ") : Undefined value"));
    }
    // Stencil and alpha test are states that a switch might be expected to reach, so they are read
    // once more after the refused numbers.
    EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 0u);
}

TEST_F(CStateTest, BlendFactorsAlphaTestAndTheOtherStateTables) {
    ASSERT_TRUE(Create());
    // Factor 3 is the destination colour when used as a source but has no counterpart as a
    // destination, where the state becomes 0.
    Driver().gSetBlendFunc(3, 3, 0);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), uint32_t(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), 0u);
    // The source argument 2 differs from what is already set, so a driver that ignored the keep
    // flag would show D3DBLEND_ONE here, as the next call does.
    Driver().gSetBlendFunc(2, 6, 1);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), uint32_t(D3DBLEND_DESTCOLOR)) << "keep flag 1 leaves the source";
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), uint32_t(D3DBLEND_INVSRCALPHA));
    // This relies on the call before it: the destination must still be the inverse source alpha
    // set there, although the argument now asks for factor 1.
    Driver().gSetBlendFunc(2, 1, 2);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), uint32_t(D3DBLEND_ONE));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), uint32_t(D3DBLEND_INVSRCALPHA)) << "keep flag 2 leaves the destination";

    const struct {
        float reference;
        // The reference is scaled by 255 and truncated, so 0.5 gives 127.5 and then 127. A
        // negative reference is held at 0 instead of wrapping to a large unsigned value.
        uint32_t expected;
    } alpha[] = {{0.5f, 127}, {1.0f, 255}, {-0.2f, 0}, {0.0f, 0}};
    for (const auto& a : alpha) {
        Driver().gSetAlphaTest(5, a.reference);
        EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), uint32_t(D3DCMP_GREATER));
        EXPECT_EQ(RenderState(D3DRS_ALPHAREF), a.expected) << a.reference;
    }

    // Call, then the device state it must leave.
    struct SCase {
        const char* name;
        std::function<void(CGraphics_D3D9&)> call;
        // The reader takes the fixture as an argument because RenderState, SamplerState and
        // StageState are its members; the table itself then needs no captured object.
        std::function<uint32_t(CStateTest&)> read;
        uint32_t expected;
    };
    // These three build readers for the table. The inner lambdas capture by value, since they are
    // called long after the builder's parameters have gone.
    auto rs = [](D3DRENDERSTATETYPE s) { return [s](CStateTest& t) { return t.RenderState(s); }; };
    auto ss = [](uint32_t unit, D3DSAMPLERSTATETYPE s) {
        return [unit, s](CStateTest& t) { return t.SamplerState(unit, s); };
    };
    auto ts = [](uint32_t unit, D3DTEXTURESTAGESTATETYPE s) {
        return [unit, s](CStateTest& t) { return t.StageState(unit, s); };
    };
    // The cases share one device and run from top to bottom, and one of them depends on that. The
    // anisotropic case sets the mip filter of unit 2 with value 2, which is linear; the keep 4
    // case then passes 1, which would mean none, and expects linear to have stayed. Moving or
    // removing the earlier case breaks the later one.
    const SCase cases[] = {
        {"depth never", [](CGraphics_D3D9& g) { g.gSetDepthFunc(1); }, rs(D3DRS_ZFUNC), D3DCMP_NEVER},
        {"depth less equal", [](CGraphics_D3D9& g) { g.gSetDepthFunc(3); }, rs(D3DRS_ZFUNC), D3DCMP_LESSEQUAL},
        {"depth equal", [](CGraphics_D3D9& g) { g.gSetDepthFunc(4); }, rs(D3DRS_ZFUNC), D3DCMP_EQUAL},
        {"depth greater equal", [](CGraphics_D3D9& g) { g.gSetDepthFunc(7); }, rs(D3DRS_ZFUNC), D3DCMP_GREATEREQUAL},
        {"stencil fail incr sat", [](CGraphics_D3D9& g) { g.gSetStencilOp(3, 5, 4); }, rs(D3DRS_STENCILFAIL),
         D3DSTENCILOP_INCRSAT},
        {"stencil depth fail decr sat", [](CGraphics_D3D9& g) { g.gSetStencilOp(3, 5, 4); }, rs(D3DRS_STENCILZFAIL),
         D3DSTENCILOP_DECRSAT},
        {"stencil pass replace", [](CGraphics_D3D9& g) { g.gSetStencilOp(3, 5, 4); }, rs(D3DRS_STENCILPASS),
         D3DSTENCILOP_REPLACE},
        {"stencil wrap ops", [](CGraphics_D3D9& g) { g.gSetStencilOp(7, 8, 6); }, rs(D3DRS_STENCILPASS),
         D3DSTENCILOP_INVERT},
        {"stencil func", [](CGraphics_D3D9& g) { g.gSetStencilFunc(6, 3, 0xF0); }, rs(D3DRS_STENCILFUNC),
         D3DCMP_NOTEQUAL},
        {"stencil ref", [](CGraphics_D3D9& g) { g.gSetStencilFunc(6, 3, 0xF0); }, rs(D3DRS_STENCILREF), 3},
        {"stencil mask", [](CGraphics_D3D9& g) { g.gSetStencilFunc(6, 3, 0xF0); }, rs(D3DRS_STENCILMASK), 0xF0},
        {"stencil write mask", [](CGraphics_D3D9& g) { g.gSetStencilWriteMask(0x0F); }, rs(D3DRS_STENCILWRITEMASK),
         0x0F},
        {"cull none", [](CGraphics_D3D9& g) { g.gSetCullMode(0); }, rs(D3DRS_CULLMODE), D3DCULL_NONE},
        {"cull ccw", [](CGraphics_D3D9& g) { g.gSetCullMode(1); }, rs(D3DRS_CULLMODE), D3DCULL_CCW},
        {"cull cw", [](CGraphics_D3D9& g) { g.gSetCullMode(2); }, rs(D3DRS_CULLMODE), D3DCULL_CW},
        {"write mask red and alpha", [](CGraphics_D3D9& g) { g.gSetColorWriteMask(true, false, false, true); },
         rs(D3DRS_COLORWRITEENABLE), D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA},
        {"address u clamp", [](CGraphics_D3D9& g) { g.gSetTextureAddress(1, 2, 3); }, ss(1, D3DSAMP_ADDRESSU),
         D3DTADDRESS_CLAMP},
        {"address v mirror", [](CGraphics_D3D9& g) { g.gSetTextureAddress(1, 2, 3); }, ss(1, D3DSAMP_ADDRESSV),
         D3DTADDRESS_MIRROR},
        {"address wrap", [](CGraphics_D3D9& g) { g.gSetTextureAddress(1, 1, 1); }, ss(1, D3DSAMP_ADDRESSU),
         D3DTADDRESS_WRAP},
        {"min linear", [](CGraphics_D3D9& g) { g.gSetTextureFilter(2, 2, 1, 1, 0); }, ss(2, D3DSAMP_MINFILTER),
         D3DTEXF_LINEAR},
        {"mip point means none", [](CGraphics_D3D9& g) { g.gSetTextureFilter(2, 2, 1, 1, 0); },
         ss(2, D3DSAMP_MIPFILTER), D3DTEXF_NONE},
        {"mag anisotropic", [](CGraphics_D3D9& g) { g.gSetTextureFilter(2, 1, 3, 2, 0); }, ss(2, D3DSAMP_MAGFILTER),
         D3DTEXF_ANISOTROPIC},
        {"keep 4 leaves the mip filter", [](CGraphics_D3D9& g) { g.gSetTextureFilter(2, 1, 1, 1, 4); },
         ss(2, D3DSAMP_MIPFILTER), D3DTEXF_LINEAR},
        {"stage disable", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 0, 1, 2, nullptr, 4, nullptr); },
         ts(1, D3DTSS_COLOROP), D3DTOP_DISABLE},
        {"stage select 2 is arg 1", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 2, 1, 2, nullptr, 4, nullptr); },
         ts(1, D3DTSS_COLOROP), D3DTOP_SELECTARG1},
        {"stage add", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 6, 1, 2, nullptr, 4, nullptr); },
         ts(1, D3DTSS_COLOROP), D3DTOP_ADD},
        {"stage dot product", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 12, 1, 2, nullptr, 4, nullptr); },
         ts(1, D3DTSS_COLOROP), D3DTOP_DOTPRODUCT3},
        {"stage arg 1 texture", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 3, 1, 2, nullptr, 4, nullptr); },
         ts(1, D3DTSS_COLORARG1), D3DTA_TEXTURE},
        {"stage arg 2 diffuse", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 3, 1, 2, nullptr, 4, nullptr); },
         ts(1, D3DTSS_COLORARG2), D3DTA_DIFFUSE},
        {"alpha part modulate 4x", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 5, 2, 1, nullptr, 5, nullptr); },
         ts(1, D3DTSS_ALPHAOP), D3DTOP_MODULATE4X},
        {"alpha part arg 1 current", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 5, 2, 1, nullptr, 5, nullptr); },
         ts(1, D3DTSS_ALPHAARG1), D3DTA_CURRENT},
        {"alpha part arg 2 specular", [](CGraphics_D3D9& g) { g.gSetTextureStage(1, 5, 2, 1, nullptr, 5, nullptr); },
         ts(1, D3DTSS_ALPHAARG2), D3DTA_SPECULAR},
    };
    for (const SCase& c : cases) {
        // A call that appears in several rows is simply repeated for each state it sets, so every
        // row checks one state and its name points to the one that failed.
        c.call(Driver());
        EXPECT_EQ(c.read(*this), c.expected) << c.name;
    }

    // Constant colours go through the texture factor.
    const float colour[3] = {1.2f, 0.5f, -1.0f};
    Driver().gSetTextureStage(0, 3, 1, 3, colour, 4, nullptr);
    // Components are clamped and then rounded: 1.2 becomes 0xFF, 0.5 becomes 0x80 and -1.0 becomes
    // 0, with alpha filled in as 0xFF. The alpha test reference differs, as it turns 0.5 into 127.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFF8000u);
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), D3DTA_TFACTOR);
    const float alphaConstant[1] = {0.25f};
    // The alpha part has a constant of one float. 0.25 * 255 is 63.75, which rounds to 0x40, and
    // the whole factor is replaced, so nothing of the earlier colour remains in the low bytes.
    Driver().gSetTextureStage(0, 3, 2, 3, alphaConstant, 4, nullptr);
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x40000000u);
    const float second[3] = {0.0f, 0.0f, 1.0f};
    // A device has a single texture factor for all stages and arguments, so two different
    // constants cannot both be held. The second argument is written last and wins.
    Driver().gSetTextureStage(0, 3, 1, 3, colour, 3, second);
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFF0000FFu) << "with both constant, the second stays";
}

TEST_F(CStateTest, DrawingTranslatesFormatsTypesAndQuadRuns) {
    ASSERT_TRUE(Create());
    CRefPtr<CVertexBuffer> pBuffer = Driver().CreateVertexBuffer(12040, 24, 0x29, true);
    // Creating the driver and the buffer may leave records of their own; clearing them makes the
    // counts below belong to this draw alone.
    Device().ClearRecords();
    // Quads 10 to 3009 end at vertex 12040, exactly the size of the buffer.
    Driver().gDrawPrimitive(Quads(pBuffer, 10, 3000));
    // 0x142 is D3DFVF_XYZ (0x002), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100), which is the
    // 24-byte layout that WriteQuad fills.
    EXPECT_EQ(Device().GetFVF(), 0x142u);
    EXPECT_EQ(Device().GetStreamStride(), 24u);
    const std::vector<SD3D9DrawCall>& calls = Device().GetDrawCalls();
    // A run holds at most 2048 quads, so 3000 are split into 2048 and 952. The first run starts at
    // vertex 10 * 4 = 40 and the second at 40 + 2048 * 4 = 8232. Each quad becomes two triangles.
    ASSERT_EQ(calls.size(), 2u);
    const struct {
        int32_t base;
        uint32_t vertices, triangles;
    } expected[] = {{40, 4 * 2048, 2 * 2048}, {8232, 4 * 952, 2 * 952}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(calls[i].bIndexed);
        EXPECT_EQ(calls[i].type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(calls[i].nBaseVertex, expected[i].base) << i;
        // The indices of every run start from 0 and the base vertex moves instead, which lets one
        // shared index buffer serve quads anywhere in a vertex buffer.
        EXPECT_EQ(calls[i].nMinIndex, 0u);
        EXPECT_EQ(calls[i].nNumVertices, expected[i].vertices) << i;
        EXPECT_EQ(calls[i].nStart, 0u);
        EXPECT_EQ(calls[i].nPrimitiveCount, expected[i].triangles) << i;
    }
    EXPECT_EQ(Device().GetIndices(), Driver().GetQuadIndexBuffer());

    const struct {
        int32_t type;
        D3DPRIMITIVETYPE primitive;
        uint32_t start;
    } types[] = {
        {PRIMITIVE_POINTS, D3DPT_POINTLIST, 2},       {PRIMITIVE_LINES, D3DPT_LINELIST, 4},
        {PRIMITIVE_LINE_STRIP, D3DPT_LINESTRIP, 2},   {PRIMITIVE_TRIANGLES, D3DPT_TRIANGLELIST, 6},
        {PRIMITIVE_TRIANGLE_STRIP, D3DPT_TRIANGLESTRIP, 2}, {PRIMITIVE_TRIANGLE_FAN, D3DPT_TRIANGLEFAN, 2},
    };
    // Without indices, first counts primitives for the list types and vertices for points, strips
    // and fans. With first 2, lines start at vertex 4 and triangles at vertex 6, while the others
    // start at 2. The count is passed on as primitives for all of them.
    for (const auto& t : types) {
        Device().ClearRecords();
        CDrawPrimitive draw;
        draw.m_nType = t.type;
        draw.m_pVertexBuffer = pBuffer;
        draw.m_nFirst = 2;
        draw.m_nCount = 5;
        Driver().gDrawPrimitive(draw);
        ASSERT_EQ(Device().GetDrawCalls().size(), 1u);
        EXPECT_FALSE(Device().GetDrawCalls()[0].bIndexed);
        EXPECT_EQ(Device().GetDrawCalls()[0].type, t.primitive);
        EXPECT_EQ(Device().GetDrawCalls()[0].nStart, t.start) << t.type;
        EXPECT_EQ(Device().GetDrawCalls()[0].nPrimitiveCount, 5u);
    }

    // With an index buffer the start is an index and the whole vertex buffer is in range.
    CRefPtr<CIndexBuffer> pIndices = Driver().CreateIndexBuffer(CIndexBuffer::kIndex16, 30, false);
    Device().ClearRecords();
    CDrawPrimitive indexed;
    indexed.m_nType = PRIMITIVE_TRIANGLES;
    indexed.m_pVertexBuffer = pBuffer;
    // Two triangles are skipped, so the start is index 2 * 3 = 6, and the three drawn use indices
    // 6 to 14 of the 30.
    indexed.m_nFirst = 2;
    indexed.m_nCount = 3;
    indexed.m_pIndexBuffer = pIndices;
    Driver().gDrawPrimitive(indexed);
    ASSERT_EQ(Device().GetDrawCalls().size(), 1u);
    EXPECT_TRUE(Device().GetDrawCalls()[0].bIndexed);
    EXPECT_EQ(Device().GetDrawCalls()[0].nStart, 6u);
    EXPECT_EQ(Device().GetDrawCalls()[0].nNumVertices, 12040u);
    EXPECT_EQ(Device().GetDrawCalls()[0].nBaseVertex, 0);
    // In an FVF the position kind and the number of texture sets are values, not independent
    // flags. XYZ combined with XYZRHW would read as XYZB1, and TEX1 with TEX2 as TEX3, so when the
    // engine's flags ask for both, the result must carry just one of each.
    EXPECT_EQ(VertexFormatToFVF(0x2 | 0x1 | 0x4 | 0x10 | 0x20 | 0x40), D3DFVF_XYZRHW | D3DFVF_NORMAL | D3DFVF_SPECULAR |
                                                                          D3DFVF_TEX2);
}

TEST_F(CStateTest, TextureMatricesAndBindingResetFilters) {
    ASSERT_TRUE(Create());
    Engine::Geometry::CMatrix m;
    m.m[0][0] = 2.0f;
    m.m[0][3] = 0.25f;
    m.m[1][3] = 0.5f;
    // The engine keeps a translation in the last column, while Direct3D multiplies row vectors and
    // extends a two-component coordinate to (u, v, 1). The offsets therefore have to arrive in the
    // third row: m[0][3] in [2][0] and m[1][3] in [2][1].
    Driver().gSetTextureMatrix(1, m);
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), uint32_t(D3DTTFF_COUNT3));
    D3DMATRIX loaded;
    Device().GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 1), &loaded);
    EXPECT_EQ(loaded.m[0][0], 2.0f);
    EXPECT_EQ(loaded.m[2][0], 0.25f) << "the translation where two coordinates read it";
    EXPECT_EQ(loaded.m[2][1], 0.5f);
    // An identity is handled by switching the stage's transform off. The matrix loaded before
    // stays in the device, where it has no effect until a transform is enabled again.
    Driver().gSetTextureMatrix(1, Engine::Geometry::CMatrix::Identity());
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), uint32_t(D3DTTFF_DISABLE));
    Device().GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 1), &loaded);
    EXPECT_EQ(loaded.m[0][0], 2.0f) << "an identity loads nothing";

    CRefPtr<CBitmap> pBitmap(new CBitmap());
    ASSERT_TRUE(pBitmap->Create(4, 4));
    CHardwareTextureDesc desc;
    desc.m_pSource = pBitmap;
    desc.m_bFreePixels = false;
    CRefPtr<CHardwareTexture> pTexture = Driver().CreateHardwareTexture(desc);
    ASSERT_TRUE(pTexture);
    // Linear filters are set on the device directly, so that the change back to point filtering
    // can be seen.
    for (uint32_t unit : {0u, 1u}) {
        Device().SetSamplerState(unit, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        Device().SetSamplerState(unit, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    Driver().gSetTexture(1, pTexture.Get());
    EXPECT_EQ(SamplerState(1, D3DSAMP_MINFILTER), uint32_t(D3DTEXF_POINT)) << "unit 1 at once";
    EXPECT_EQ(SamplerState(1, D3DSAMP_MAGFILTER), uint32_t(D3DTEXF_POINT));
    // On unit 0 the texture itself is bound immediately; only its filters are left for
    // gDrawPrimitive to settle. Code that reads the sampler state between the two still sees the
    // old filters.
    Driver().gSetTexture(0, pTexture.Get());
    EXPECT_EQ(Device().GetTexture(0), static_cast<CHardwareTexture_D3D9*>(pTexture.Get())->GetTexture());
    EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), uint32_t(D3DTEXF_LINEAR)) << "unit 0 waits for the next draw";
    CRefPtr<CVertexBuffer> pBuffer = Driver().CreateVertexBuffer(4, 24, 0x29, true);
    Driver().gDrawPrimitive(Quads(pBuffer, 0, 1));
    EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), uint32_t(D3DTEXF_POINT));
    EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), uint32_t(D3DTEXF_POINT));
    EXPECT_EQ(SamplerState(0, D3DSAMP_MIPFILTER), uint32_t(D3DTEXF_NONE));
    // The cast chooses between the overloads for a texture and a render target. A null texture
    // unbinds the unit, whereas a null render target, tried below, raises an exception whose
    // message names gSetTexture.
    Driver().gSetTexture(0, static_cast<CHardwareTexture*>(nullptr));
    EXPECT_EQ(Device().GetTexture(0), nullptr);

    try {
        Driver().gSetTexture(0, static_cast<CRenderTarget*>(nullptr));
        ADD_FAILURE() << "a render target must be given";
    } catch (const Engine::CException& e) {
        EXPECT_NE(std::string(e.GetMessage().CStr()).find("gSetTexture"), std::string::npos);
    }
}

// The orthographic matrix of (0, w, h, 0, n, f) after a shift of (tx, ty), depth row averaged, in the engine's order.
Engine::Geometry::CMatrix44 ExpectedOrtho(float w, float h, float n, float f, float tx, float ty) {
    using Engine::Geometry::CMatrix44;
    // The shift is given in clip space, where the whole target is 2 units wide and high, so half a
    // pixel is 1 / width or 1 / height.
    CMatrix44 shift;
    shift.m[0][3] = tx;
    shift.m[1][3] = ty;
    CMatrix44 p = CMatrix44::Multiply(shift, CMatrix44::Ortho(0.0f, w, h, 0.0f, n, f));
    // Averaging the depth row with the w row moves depth from the range -1 to 1 into Direct3D's 0
    // to 1: with w at 1, -1 becomes 0 and 1 stays 1.
    for (int j = 0; j < 4; ++j)
        p.m[2][j] = (p.m[2][j] + p.m[3][j]) / 2.0f;
    return p;
}

// The tolerance must stay well below the half-pixel shift, which is 1/800 or 0.00125 in the test
// that uses this; a looser one would let a missing shift pass.
void ExpectNear(const Engine::Geometry::CMatrix44& a, const Engine::Geometry::CMatrix44& b, const char* what) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-6f) << what << " [" << i << "][" << j << "]";
}

TEST_F(CStateTest, Ortho2DShiftsHalfAPixelOnBothKindsOfTarget) {
    ASSERT_TRUE(Create(Mode(800, 600)));
    // Half a pixel to the left is negative in x, but half a pixel up is positive in y, because
    // clip space points upwards.
    const Engine::Geometry::CMatrix44 expected = ExpectedOrtho(800, 600, -1, 1, -1.0f / 800, 1.0f / 600);
    Driver().SetOrtho2D(800, 600, -1.0f, 1.0f);
    ExpectNear(Driver().GetProjectionMatrix(), expected, "default target");

    CRefPtr<CRenderTarget> pTarget = Driver().CreateRenderTargetIn(800, 600, Driver().GetFormatD3D9(6));
    Driver().SetRenderTarget(pTarget);
    Driver().SetOrtho2D(800, 600, -1.0f, 1.0f);
    ExpectNear(Driver().GetProjectionMatrix(), expected, "texture target");
    // The default target is put back so that the driver does not end the test with the local
    // target still set.
    Driver().SetRenderTarget(Driver().GetDefaultRenderTarget());
}

TEST_F(CStateTest, ALogicalQuadFillsExactlyItsPixels) {
    ASSERT_TRUE(Create(Mode(16, 16)));
    CRefPtr<CVertexBuffer> pBuffer = Driver().CreateVertexBuffer(4, 24, 0x29, true);
    // Direct3D 9 puts pixel centres on whole coordinates. Moved by half a pixel, the edges at 0
    // and 10 fall on -0.5 and 9.5, which takes in centres 0 to 9 and leaves no centre on an edge.
    // Without the shift the result would hang on the fill rule for edges.
    WriteQuad(*pBuffer, 0, 0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
    CRefPtr<CRenderTarget> pTexture = Driver().CreateRenderTargetIn(16, 16, Driver().GetFormatD3D9(6));
    for (int kind = 0; kind < 2; ++kind) {
        CRefPtr<CRenderTarget> pTarget = kind == 0 ? Driver().GetDefaultRenderTarget() : pTexture;
        Driver().SetRenderTarget(pTarget);
        Driver().gClear(1);
        Driver().SetOrtho2D(16, 16, -1.0f, 1.0f);
        Driver().gDrawPrimitive(Quads(pBuffer, 0, 1));
        const IDirect3DSurface9* pSurface = static_cast<CRenderTarget_D3D9*>(pTarget.Get())->GetSurface();
        // Every pixel is compared, so a missing row and a spilled one both fail. The mask drops
        // alpha, which is not part of this check.
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                ASSERT_EQ(pSurface->ReadPixel(x, y) & 0xFFFFFF, (x < 10 && y < 10) ? 0xFFFFFFu : 0u)
                    << (kind == 0 ? "back buffer " : "texture ") << x << "," << y;
    }
    Driver().SetRenderTarget(Driver().GetDefaultRenderTarget());
}

TEST_F(CStateTest, TheTurnedDisplayPutsTheLogicalCornerWhereTheMappingSays) {
    // The orientation is set before Create because the back buffer is made there: a 16 by 8 mode
    // must yield a buffer 8 wide and 16 high.
    m_pDriver->m_nOrientation = 1;
    ASSERT_TRUE(Create(Mode(16, 8)));
    ASSERT_EQ(Device().GetBackBuffer()->GetWidth(), 8u);
    ASSERT_EQ(Device().GetBackBuffer()->GetHeight(), 16u);
    CRefPtr<CVertexBuffer> pBuffer = Driver().CreateVertexBuffer(4, 24, 0x29, true);
    WriteQuad(*pBuffer, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFF0000u);
    // Culling is off, so the outcome depends on where the quad lands and not on its winding.
    Driver().gSetCullMode(0);
    Driver().gClear(1);
    // The projection still takes the logical size, 16 by 8; the turn is applied by the driver.
    Driver().SetOrtho2D(16, 8, -1.0f, 1.0f);
    Driver().gDrawPrimitive(Quads(pBuffer, 0, 1));
    // The mapping turns within the box of the turned target: the back buffer's size.
    CVideoMode turned = Driver().GetVideoMode();
    turned.m_nScreenWidth = 8;
    turned.m_nScreenHeight = 16;
    int32_t sx = 0, sy = 0;
    // The quad covers just the logical pixel (0, 0), so the mapped point is the one place where
    // red may appear.
    MapLogicalToScreen(turned, 1, 0, 0, sx, sy);
    const uint32_t px = static_cast<uint32_t>(sx), py = static_cast<uint32_t>(sy);
    int drawn = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            if ((Device().GetBackBuffer()->ReadPixel(x, y) & 0xFFFFFF) == 0xFF0000u) {
                ++drawn;
                EXPECT_EQ(x, px);
                EXPECT_EQ(y, py);
            }
    // The checks in the loop run only for red pixels and would pass on an empty target; the count
    // makes sure that the pixel was drawn.
    EXPECT_EQ(drawn, 1);
}

TEST_F(CStateTest, FramesArePresentedOnlyWhenFinished) {
    ASSERT_TRUE(Create(Mode(16, 16)));
    CRefPtr<CVertexBuffer> pBuffer = Driver().CreateVertexBuffer(8, 24, 0x29, true);
    WriteQuad(*pBuffer, 0, 0.0f, 0.0f, 16.0f, 16.0f, 0xFF000000u);
    WriteQuad(*pBuffer, 1, 4.0f, 4.0f, 8.0f, 8.0f, 0x80FFFFFFu);
    ASSERT_TRUE(Driver().BeginFrame());
    Driver().SetOrtho2D(16, 16, -1.0f, 1.0f);
    Driver().gClear(1);
    Driver().gDrawPrimitive(Quads(pBuffer, 0, 1));
    // Requested states are taken up by the next gDrawPrimitive. Setting them between the two draws
    // leaves the black quad opaque and blends only the white one.
    Driver().m_requestedSwitch[SWITCH_BLEND] = 1;
    Driver().m_requestedBlend[0] = BLEND_SRC_ALPHA;
    Driver().m_requestedBlend[1] = BLEND_INV_SRC_ALPHA;
    Driver().gDrawPrimitive(Quads(pBuffer, 1, 1));
    Driver().EndFrame();
    Driver().Present();
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t>& frame = Device().GetPresentedFrame(w, h);
    ASSERT_EQ(w, 16u);
    // The white quad has alpha 0x80, so over black each channel becomes 255 * 128 / 255 = 128, or
    // 0x80. Pixel (5, 5) lies inside the square from 4 to 8, and (2, 2) outside it.
    EXPECT_EQ(frame[5 * 16 + 5] & 0xFFFFFF, 0x808080u) << "half white over black";
    EXPECT_EQ(frame[2 * 16 + 2] & 0xFFFFFF, 0u);

    // After a mode change nothing is shown until the next frame is finished.
    const int presents = Device().GetPresentCount();
    // Even a change to the same size discards the finished frame, so Present must leave the
    // device's count as it was.
    ASSERT_TRUE(Driver().ChangeVideoMode(Mode(16, 16)));
    Driver().Present();
    EXPECT_EQ(Device().GetPresentCount(), presents);
}

TEST_F(CStateTest, AQueuedSpriteShowsWhereTheDisplayMappingPutsIt) {
    CVideoMode mode = Mode(16, 16);
    // The logical size stays 16 by 16 while the screen and viewport become 32 by 32, so logical
    // and screen coordinates differ and a missing scale would show.
    mode.m_nScreenWidth = mode.m_nScreenHeight = 32;
    mode.m_nViewportRight = mode.m_nViewportBottom = 32;
    mode.m_bScaled = true;
    ASSERT_TRUE(Create(mode));
    // The draw queue collects its sprites in this batch, so it has to exist before anything is
    // drawn through a context.
    ASSERT_TRUE(Driver().CreateQuadBatch());
    ASSERT_TRUE(Driver().BeginFrame());
    Driver().gClear(1);
    Driver().SetOrtho2D(16, 16, -1.0f, 1.0f);
    CDrawContext context(&Driver());
    // Red in the low byte, as every colour of the draw queue.
    DrawSpriteScaled(context, Driver().GetPlainInstance(), 2.0f, 2.0f, 4.0f, 4.0f, 0xFF0000FFu, DRAW_OPAQUE);
    // The sprite is only queued until now; it must be flushed while the frame is still open to be
    // part of it.
    context.Flush();
    Driver().EndFrame();
    Driver().Present();
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t>& frame = Device().GetPresentedFrame(w, h);
    ASSERT_EQ(w, 32u);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The sprite starts at 2 and is 4 wide, so its far corner is 6. The mapped corners bound a
    // half-open box: x1 and y1 are already outside. Red comes back as 0xFF0000 because the frame
    // is in D3DCOLOR order.
    Driver().LogicalToScreen(2, 2, x0, y0);
    Driver().LogicalToScreen(6, 6, x1, y1);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(frame[static_cast<size_t>(y * 32 + x)] & 0xFFFFFF,
                      (x >= x0 && x < x1 && y >= y0 && y < y1) ? 0xFF0000u : 0u)
                << x << "," << y;
    Driver().ReleaseBatches();
}

TEST_F(CStateTest, ALostDeviceCycleReleasesEveryDefaultPoolObjectAndRedraws) {
    ASSERT_TRUE(Create(Mode(16, 16)));
    CRefPtr<CVertexBuffer> pBuffer = Driver().CreateVertexBuffer(4, 24, 0x29, true);
    // The index buffer and the target are never drawn with. They exist so that the reset meets
    // every kind of resource that has to be released and made again.
    CRefPtr<CIndexBuffer> pIndices = Driver().CreateIndexBuffer(CIndexBuffer::kIndex16, 6, true);
    CRefPtr<CRenderTarget> pTarget = Driver().CreateRenderTargetIn(16, 16, Driver().GetFormatD3D9(6));
    auto frame = [&] {
        // While the device is lost BeginFrame fails, and the frame is given up before any buffer
        // is touched.
        if (!Driver().BeginFrame())
            return false;
        // The quad is written anew in each frame, as the contents of a default-pool buffer do not
        // survive a reset.
        WriteQuad(*pBuffer, 0, 2.0f, 2.0f, 6.0f, 6.0f, 0xFF00FF00u);
        Driver().SetOrtho2D(16, 16, -1.0f, 1.0f);
        Driver().gClear(1);
        Driver().gDrawPrimitive(Quads(pBuffer, 0, 1));
        Driver().EndFrame();
        Driver().Present();
        return true;
    };
    ASSERT_TRUE(frame());
    // The two answers are used up in turn: the first attempt finds the device lost and gives up,
    // the second finds it ready for a reset, resets it and draws.
    Controls().testCooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_FALSE(frame());
    ASSERT_TRUE(frame()) << "the reset needs every default-pool resource released";
    EXPECT_EQ(Device().GetResetCount(), 1);
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t>& shown = Device().GetPresentedFrame(w, h);
    EXPECT_EQ(shown[3 * 16 + 3] & 0xFFFFFF, 0x00FF00u);
    // Non-null device objects after the reset show that each resource was created again and not
    // merely released.
    EXPECT_NE(static_cast<CVertexBuffer_D3D9*>(pBuffer.Get())->GetBuffer(), nullptr);
    EXPECT_NE(static_cast<CIndexBuffer_D3D9*>(pIndices.Get())->GetBuffer(), nullptr);
    EXPECT_NE(static_cast<CRenderTarget_D3D9*>(pTarget.Get())->GetTexture(), nullptr);
}

}  // namespace
}  // namespace D3D9Test
