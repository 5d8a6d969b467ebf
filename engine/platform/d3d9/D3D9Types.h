/*
 * Gives callers and the software device one shared vocabulary: result codes, state numbers, flag
 * bits and plain records that cross the interface by value or pointer. The numbers are the
 * interface's own, so an enumerator's value matters as much as its name, and gaps between values
 * must stay. Flags meant to be combined are plain uint32_t constants, while a choice of one out of
 * several is an enum with a fixed 32-bit base. Records start out zeroed or at a neutral value, so
 * a caller fills in only what it needs.
 */
#pragma once
// The values, result codes and records of the Direct3D 9 interface, as its documentation gives them, for the
// software device of this platform. Only what the engine's driver uses is here.

#include <cstdint>

using HRESULT = int32_t;
using D3DCOLOR = uint32_t;
// A window handle: the SDL window the device presents into.
using HWND = void*;

// Failure codes have their top bit set, so the cast to a signed type makes them negative, which is
// what FAILED tests: 0x88760868 becomes -2005530520.
constexpr HRESULT MakeD3DResult(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DResult(0x88760818u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DResult(0x88760827u);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DResult(0x8876017Cu);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DResult(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = MakeD3DResult(0x88760867u);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DResult(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DResult(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DResult(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DResult(0x8876086Cu);
constexpr HRESULT E_OUTOFMEMORY = MakeD3DResult(0x8007000Eu);
constexpr HRESULT E_FAIL = MakeD3DResult(0x80004005u);

// Looks at the sign alone, so zero and any positive code count as success. Compare with D3D_OK
// where exactly that result is wanted.
inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Packs the first character into the lowest byte: 'D', 'X', 'T', '1' (0x44, 0x58, 0x54, 0x31)
// gives 0x31545844. Each character passes through uint8_t first, because a negative char would
// otherwise be sign-extended over the bytes above it.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Channel names run from the highest bits to the lowest: in A8R8G8B8 the value 0xFF204060 has
// alpha 0xFF, red 0x20, green 0x40 and blue 0x60. Small numbers and four-character codes share
// this one type, and its fixed base lets it hold a number that no enumerator names, such as 999.
enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_D16 = 80,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    D3DFMT_YV12 = MakeFourCC('Y', 'V', '1', '2'),
    D3DFMT_NV12 = MakeFourCC('N', 'V', '1', '2'),
};

enum D3DRESOURCETYPE : uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// The pool decides what a Reset demands: resources in D3DPOOL_DEFAULT must be released before it,
// managed ones live through it.
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;

constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
// NOOVERWRITE is the caller's promise to leave data already in use alone; DISCARD gives up the old
// contents, so the caller has to write everything it still needs.
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;

enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };

constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

// The type sets how many vertices n primitives take: 3n for a triangle list, n + 2 for a strip or
// fan, 2n for a line list, n + 1 for a line strip. Two triangles need 6 vertices as a list but 4
// as a strip.
enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Texture matrices are numbered in sequence, so stage i uses D3DTS_TEXTURE0 + i (stage 3 is 19).
// D3DTS_WORLD is 256, one past what a 256-entry table can index.
enum D3DTRANSFORMSTATETYPE : uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};

enum D3DRENDERSTATETYPE : uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    D3DRS_COLORVERTEX = 141,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
};
// Leaves room for indices 0 to 255; the highest state named above is 174.
constexpr uint32_t kD3DRenderStateCount = 256;

// Factor n matches the capability bit 1 << (n - 1) of the D3DPBLENDCAPS constants:
// D3DBLEND_SRCALPHA is 5 and its bit is 0x10. Renumbering either side would break that relation.
enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};

// The incoming value stands on the left: GREATER with reference 0x80 rejects 0x80 and accepts
// 0x81. The value less one is a three-bit set of accepted outcomes (1 less, 2 equal, 4 greater),
// so LESSEQUAL is 3 + 1 = 4.
enum D3DCMPFUNC : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The SAT forms stop at the ends of the stencil range, while INCR and DECR wrap round: with 8
// bits, 255 goes to 255 under INCRSAT and to 0 under INCR.
enum D3DSTENCILOP : uint32_t {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

// Names the winding that is removed, not the one that is kept: D3DCULL_CCW leaves clockwise
// triangles visible.
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DZBUFFERTYPE : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

// For a coordinate of 1.25, WRAP reads at 0.25, MIRROR at 0.75, and CLAMP stays on the edge texel.
enum D3DTEXTUREADDRESS : uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};

enum D3DTEXTUREFILTERTYPE : uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

enum D3DSAMPLERSTATETYPE : uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
};
constexpr uint32_t kD3DSamplerStateCount = 14;

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};
// Covers indices 0 to 32. State numbers start at 1, so entry 0 belongs to no state.
constexpr uint32_t kD3DStageStateCount = 33;
constexpr uint32_t kD3DStageCount = 8;

// MODULATE multiplies the two arguments as fractions of 255 and ADD saturates: 0x80 and 0x80 give
// about 0x40 and 0xFF.
enum D3DTEXTUREOP : uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_DOTPRODUCT3 = 24,
};

constexpr uint32_t D3DTA_DIFFUSE = 0x0;
constexpr uint32_t D3DTA_CURRENT = 0x1;
constexpr uint32_t D3DTA_TEXTURE = 0x2;
constexpr uint32_t D3DTA_TFACTOR = 0x3;
constexpr uint32_t D3DTA_SPECULAR = 0x4;
// The source sits in the low four bits and modifier bits may stand above it, so mask with this
// before comparing with a D3DTA source.
constexpr uint32_t D3DTA_SELECTMASK = 0xF;

enum D3DTEXTURETRANSFORMFLAGS : uint32_t {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    // A flag to be joined with a count: COUNT3 | PROJECTED is 259, which divides the coordinates
    // by the third one.
    D3DTTFF_PROJECTED = 256,
};

constexpr uint32_t D3DCOLORWRITEENABLE_RED = 0x1;
constexpr uint32_t D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr uint32_t D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr uint32_t D3DCOLORWRITEENABLE_ALPHA = 0x8;

constexpr uint32_t D3DFVF_XYZ = 0x2;
constexpr uint32_t D3DFVF_XYZRHW = 0x4;
// Position kinds are values within this mask, not independent bits. Mask first and then compare:
// 0x144 & 0x400E is 4, which is XYZRHW.
constexpr uint32_t D3DFVF_POSITION_MASK = 0x400E;
constexpr uint32_t D3DFVF_NORMAL = 0x10;
constexpr uint32_t D3DFVF_DIFFUSE = 0x40;
constexpr uint32_t D3DFVF_SPECULAR = 0x80;
// Holds a count rather than one bit per set: 0x300 >> 8 is 3 sets. Joining TEX1 and TEX2 with |
// therefore means three sets.
constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;
constexpr uint32_t D3DFVF_TEX3 = 0x300;
constexpr uint32_t D3DFVF_TEX4 = 0x400;

// Capability bits.
constexpr uint32_t D3DPBLENDCAPS_ZERO = 0x1;
constexpr uint32_t D3DPBLENDCAPS_ONE = 0x2;
constexpr uint32_t D3DPBLENDCAPS_SRCCOLOR = 0x4;
constexpr uint32_t D3DPBLENDCAPS_INVSRCCOLOR = 0x8;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr uint32_t D3DPBLENDCAPS_INVSRCALPHA = 0x20;
constexpr uint32_t D3DPBLENDCAPS_DESTALPHA = 0x40;
constexpr uint32_t D3DPBLENDCAPS_INVDESTALPHA = 0x80;
constexpr uint32_t D3DPBLENDCAPS_DESTCOLOR = 0x100;
constexpr uint32_t D3DPBLENDCAPS_INVDESTCOLOR = 0x200;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHASAT = 0x400;

// As with blending, operation n has bit 1 << (n - 1): MODULATE is 4 and its bit is 0x8.
constexpr uint32_t D3DTEXOPCAPS_DISABLE = 0x1;
constexpr uint32_t D3DTEXOPCAPS_SELECTARG1 = 0x2;
constexpr uint32_t D3DTEXOPCAPS_SELECTARG2 = 0x4;
constexpr uint32_t D3DTEXOPCAPS_MODULATE = 0x8;
constexpr uint32_t D3DTEXOPCAPS_MODULATE2X = 0x10;
constexpr uint32_t D3DTEXOPCAPS_MODULATE4X = 0x20;
constexpr uint32_t D3DTEXOPCAPS_ADD = 0x40;

constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr uint32_t D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES = 0x10;
constexpr uint32_t D3DPRASTERCAPS_SCISSORTEST = 0x1000000;
// This bit and SQUAREONLY announce restrictions, so here a set bit means the device can do less.
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr uint32_t D3DPTFILTERCAPS_MINFPOINT = 0x100;
constexpr uint32_t D3DPTFILTERCAPS_MINFLINEAR = 0x200;
constexpr uint32_t D3DPTFILTERCAPS_MAGFPOINT = 0x1000000;
constexpr uint32_t D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;

// Right and bottom are exclusive: {4, 2, 8, 8} covers columns 4 to 7 and rows 2 to 7, and its
// width is right - left = 4.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct D3DDISPLAYMODE {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t RefreshRate = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS {
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    uint32_t BackBufferCount = 0;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t MultiSampleQuality = 0;
    // Zero is none of the named swap effects, hence the cast; it marks the field as not chosen.
    D3DSWAPEFFECT SwapEffect = static_cast<D3DSWAPEFFECT>(0);
    HWND hDeviceWindow = nullptr;
    int32_t Windowed = 0;
    int32_t EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t FullScreen_RefreshRateInHz = 0;
    uint32_t PresentationInterval = 0;
};

// The capability fields the engine reads.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
    uint32_t AdapterOrdinal = 0;
    uint32_t DevCaps = 0;
    uint32_t DevCaps2 = 0;
    uint32_t RasterCaps = 0;
    uint32_t SrcBlendCaps = 0;
    uint32_t DestBlendCaps = 0;
    uint32_t TextureCaps = 0;
    uint32_t TextureFilterCaps = 0;
    uint32_t TextureOpCaps = 0;
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t MaxTextureRepeat = 0;
    uint32_t MaxSimultaneousTextures = 0;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512] = {};
    char Description[512] = {};
    char DeviceName[32] = {};
    uint32_t DriverVersionLowPart = 0;
    int32_t DriverVersionHighPart = 0;
    uint32_t VendorId = 0;
    uint32_t DeviceId = 0;
    uint32_t SubSysId = 0;
    uint32_t Revision = 0;
    uint8_t DeviceIdentifier[16] = {};
    uint32_t WHQLLevel = 0;
};

// The default depth range is the full 0 to 1, but the size starts at zero and has to be set.
struct D3DVIEWPORT9 {
    uint32_t X = 0;
    uint32_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    float MinZ = 0.0f;
    float MaxZ = 1.0f;
};

struct D3DLOCKED_RECT {
    // Bytes from one row to the next, which can exceed the width of the locked rectangle; rows are
    // reached by y * Pitch. For DXT formats a row is a row of 4 x 4 blocks.
    int32_t Pitch = 0;
    void* pBits = nullptr;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
    uint32_t Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t MultiSampleQuality = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// Row-vector matrices: a point (x, y, z, 1) times the matrix.
struct D3DMATRIX {
    // Indexed [row][column], so a translation sits in row 3: x' = x*m[0][0] + y*m[1][0] +
    // z*m[2][0] + m[3][0]. The default is all zeros, not the identity, so a caller must set the
    // diagonal itself.
    float m[4][4] = {};
};
