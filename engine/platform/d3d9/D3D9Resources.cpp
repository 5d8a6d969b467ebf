// Surfaces, textures and buffers of the software device: bytes in memory in the layout of their format.

#include "engine/platform/d3d9/D3D9.h"
#include "engine/platform/d3d9/D3D9TestControls.h"

#include <algorithm>
#include <cstring>

namespace {

D3D9DxtDecoder g_dxtDecoder = nullptr;

bool IsDxt(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

bool IsYuv(D3DFORMAT format) { return format == D3DFMT_YV12 || format == D3DFMT_NV12; }

// Block-compressed and YUV formats give 0 here, as does a format not listed. Callers therefore
// branch on IsDxt and IsYuv before they use the result as a byte stride.
uint32_t PixelBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_D16: return 2;
    case D3DFMT_A8: return 1;
    default: return 0;
    }
}

// Scales a field of the given width to 0..255, rounding to nearest by adding half the divisor.
// With 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132, and 31 becomes exactly 255. The bits
// WritePixel keeps of such a value are the original field, so a pixel read and written back
// unchanged does not drift.
uint32_t Expand(uint32_t value, int bits)
{
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

uint8_t ClampByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Fixed-point conversion with 8 fractional bits; adding 128 rounds before the shift. Luma 16 with
// neutral chroma (128, 128) gives black, and luma 235 gives (298 * 219 + 128) >> 8 = 255. Values
// outside 16..235 overshoot (luma 0 gives -19), which is why each channel is clamped before
// packing.
uint32_t YuvToArgb(int y, int u, int v)
{
    const int c = y - 16, d = u - 128, e = v - 128;
    const int r = (298 * c + 409 * e + 128) >> 8;
    const int g = (298 * c - 100 * d - 208 * e + 128) >> 8;
    const int b = (298 * c + 516 * d + 128) >> 8;
    return Pack(255, ClampByte(r), ClampByte(g), ClampByte(b));
}

}  // namespace

// Replacing the decoder does not touch surfaces already decoded. Their cached pixels, the magenta
// fallback included, stay until something invalidates them, such as a lock.
void SetD3D9DxtDecoder(D3D9DxtDecoder decoder) { g_dxtDecoder = decoder; }
D3D9DxtDecoder GetD3D9DxtDecoder() { return g_dxtDecoder; }

uint32_t D3D9RowPitch(D3DFORMAT format, uint32_t nWidth)
{
    // Compressed rows are counted in 4x4 blocks, rounded up and at least one: a DXT1 surface 5
    // pixels wide has 2 blocks, so 16 bytes per block row.
    if (IsDxt(format))
        return std::max(1u, (nWidth + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u);
    // This is the pitch of the luma plane, one byte per pixel; the chroma layout is derived from
    // it in D3D9SurfaceBytes and GetDecoded.
    if (IsYuv(format))
        return nWidth;
    // Rows are packed with no alignment padding, so an R8G8B8 row of 3 pixels takes 9 bytes.
    return nWidth * PixelBytes(format);
}

uint32_t D3D9SurfaceBytes(D3DFORMAT format, uint32_t nWidth, uint32_t nHeight)
{
    const uint32_t pitch = D3D9RowPitch(format, nWidth);
    if (IsDxt(format))
        return pitch * std::max(1u, (nHeight + 3) / 4);
    // The luma rows are rounded up to an even number, then half as much again is added for chroma.
    // A 4x3 surface takes 4 * 4 * 3 / 2 = 24 bytes: 16 of luma and 8 of chroma. GetDecoded rounds
    // the height the same way to find the chroma.
    if (IsYuv(format))
        return pitch * ((nHeight + 1) & ~1u) * 3 / 2;
    return pitch * nHeight;
}

// ---- counting -------------------------------------------------------------------------------------------------

uint32_t CD3D9Counted::AddRef() { return ++m_nRefs; }

uint32_t CD3D9Counted::Release()
{
    // A release at zero is ignored, so the unsigned count cannot wrap round.
    if (m_nRefs == 0)
        return 0;
    // The new count is kept in a local because OnFinalRelease may delete the object, as the
    // surface's does.
    const uint32_t n = --m_nRefs;
    if (n == 0)
        OnFinalRelease();
    return n;
}

// Every resource registers itself with its device, but only one with bCountsDevice set also holds
// a reference to it. The destructor mirrors both steps.
CD3D9Resource::CD3D9Resource(IDirect3DDevice9* pDevice, D3DPOOL pool, uint32_t nUsage, bool bCountsDevice)
    : m_pDevice(pDevice), m_pool(pool), m_nUsage(nUsage), m_bCountsDevice(bCountsDevice)
{
    if (m_pDevice) {
        m_pDevice->AddResource(this);
        if (m_bCountsDevice)
            m_pDevice->AddRef();
    }
}

CD3D9Resource::~CD3D9Resource()
{
    if (m_pDevice) {
        // Unregister first: the Release below may drop the last reference to the device, after
        // which it must not be called.
        m_pDevice->RemoveResource(this);
        if (m_bCountsDevice)
            m_pDevice->Release();
    }
}

// The lock methods call this before they check anything, so refused locks are in the history too.
// A texture lock on level 0 is noted twice, once on the texture and once on its level surface.
void CD3D9Resource::NoteLock(uint32_t nFlags)
{
    m_nLastLockFlags = nFlags;
    m_lockHistory.push_back(nFlags);
}

// ---- surfaces -------------------------------------------------------------------------------------------------

IDirect3DSurface9::IDirect3DSurface9(IDirect3DDevice9* pDevice, uint32_t nWidth, uint32_t nHeight, D3DFORMAT format,
                                     D3DPOOL pool, uint32_t nUsage, IDirect3DTexture9* pContainer, bool bImplicit)
    // Level surfaces and the device's own surfaces do not count the device by themselves.
    : CD3D9Resource(pDevice, pool, nUsage, pContainer == nullptr && !bImplicit), m_nWidth(nWidth), m_nHeight(nHeight),
      m_format(format), m_pContainer(pContainer), m_bImplicit(bImplicit), m_bOwnedByDevice(bImplicit)
{
    m_nPitch = static_cast<int32_t>(D3D9RowPitch(format, nWidth));
    m_bits.assign(D3D9SurfaceBytes(format, nWidth, nHeight), 0);
    // An implicit surface starts with no outside references; the first AddRef is then the one that
    // takes a reference to the device.
    if (bImplicit)
        m_nRefs = 0;
}

uint32_t IDirect3DSurface9::AddRef()
{
    // A level surface has no lifetime of its own: references to it are counted on the texture, and
    // Release forwards in the same way.
    if (m_pContainer)
        return m_pContainer->AddRef();
    // An outside reference to a surface the device keeps holds the device, as a resource of its own would.
    if (m_bImplicit && m_nRefs == 0 && m_pDevice)
        m_pDevice->AddRef();
    return CD3D9Counted::AddRef();
}

uint32_t IDirect3DSurface9::Release()
{
    if (m_pContainer)
        return m_pContainer->Release();
    if (m_bImplicit) {
        // An unmatched release stops here, so the device reference taken by the first AddRef is
        // given back no more than once.
        if (m_nRefs == 0)
            return 0;
        const uint32_t n = --m_nRefs;
        // The device pointer and the orphan flag are copied while the object still exists. At zero
        // the surface deletes itself only if the device no longer owns it, and the device is
        // released last. From then on only locals are used, since that release may end the device
        // and what it keeps.
        IDirect3DDevice9* pDevice = m_pDevice;
        const bool bOrphan = !m_bOwnedByDevice;
        if (n == 0) {
            if (bOrphan)
                delete this;
            if (pDevice)
                pDevice->Release();
        }
        return n;
    }
    return CD3D9Counted::Release();
}

void IDirect3DSurface9::OnFinalRelease() { delete this; }

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* pDesc) const
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    pDesc->Format = m_format;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = m_nUsage;
    pDesc->Pool = m_pool;
    pDesc->Width = m_nWidth;
    pDesc->Height = m_nHeight;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, uint32_t nFlags)
{
    NoteLock(nFlags);
    // Locks do not nest: a second one fails until UnlockRect, even for a different rectangle.
    if (!pLocked || m_bLocked)
        return D3DERR_INVALIDCALL;
    // A scripted failure returns before m_bLocked is set, so no unlock is owed for it.
    const HRESULT scripted = TakeD3D9Scripted(GetD3D9TestControls().lock);
    if (FAILED(scripted))
        return scripted;
    // Render targets and default-pool textures live where the processor cannot reach them.
    if ((m_nUsage & D3DUSAGE_RENDERTARGET) ||
        (m_pContainer && m_pool == D3DPOOL_DEFAULT && !(m_nUsage & D3DUSAGE_DYNAMIC)))
        return D3DERR_INVALIDCALL;
    if (m_format == D3DFMT_D16 || m_format == D3DFMT_D24S8 || m_format == D3DFMT_D24X8)
        return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (pRect) {
        // Empty and inverted rectangles are refused along with those leaving the surface. The
        // signs are tested first, so the casts to unsigned see no negative value.
        if (pRect->left < 0 || pRect->top < 0 || pRect->left >= pRect->right || pRect->top >= pRect->bottom ||
            static_cast<uint32_t>(pRect->right) > m_nWidth || static_cast<uint32_t>(pRect->bottom) > m_nHeight)
            return D3DERR_INVALIDCALL;
        if (IsDxt(m_format)) {
            // A lock must start on a block corner. The OR tests both coordinates at once: either
            // one not divisible by 4 leaves a low bit set.
            if ((pRect->left | pRect->top) & 3)
                return D3DERR_INVALIDCALL;
            // For a DXT1 surface 16 pixels wide the pitch is 32, so left 8 and top 4 give 1 * 32 +
            // 2 * 8 = 48.
            offset = static_cast<size_t>(pRect->top / 4) * m_nPitch +
                     static_cast<size_t>(pRect->left / 4) * (m_format == D3DFMT_DXT1 ? 8 : 16);
        } else if (IsYuv(m_format)) {
            // The offset is within the luma plane; chroma is not adjusted for the rectangle.
            offset = static_cast<size_t>(pRect->top) * m_nPitch + static_cast<size_t>(pRect->left);
        } else {
            offset =
                static_cast<size_t>(pRect->top) * m_nPitch + static_cast<size_t>(pRect->left) * PixelBytes(m_format);
        }
    }
    m_bLocked = true;
    // The cache is dropped whatever the flags say, and UnlockRect drops it again: a GetDecoded
    // call during the lock would rebuild it, and bytes written afterwards would be missed.
    m_bDecodedValid = false;
    pLocked->Pitch = m_nPitch;
    pLocked->pBits = m_bits.data() + offset;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    m_bDecodedValid = false;
    return D3D_OK;
}

uint32_t IDirect3DSurface9::ReadPixel(uint32_t x, uint32_t y) const
{
    if (x >= m_nWidth || y >= m_nHeight)
        return 0;
    // These formats go through the decoded copy, while GetDecoded calls ReadPixel for the others.
    // Keeping the two sets of formats apart is what prevents endless recursion.
    if (IsDxt(m_format) || IsYuv(m_format))
        return GetDecoded()[static_cast<size_t>(y) * m_nWidth + x];
    const uint8_t* p =
        m_bits.data() + static_cast<size_t>(y) * m_nPitch + static_cast<size_t>(x) * PixelBytes(m_format);
    // The second byte is fetched only when the pixel has one; for A8 the last pixel's byte is the
    // last in the buffer.
    const uint32_t v16 =
        static_cast<uint32_t>(p[0]) | (PixelBytes(m_format) > 1 ? static_cast<uint32_t>(p[1]) << 8 : 0);
    switch (m_format) {
    case D3DFMT_A8R8G8B8:
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    case D3DFMT_X8R8G8B8: return Pack(255, p[2], p[1], p[0]);
    case D3DFMT_R8G8B8: return Pack(255, p[2], p[1], p[0]);
    case D3DFMT_R5G6B5: return Pack(255, Expand(v16 >> 11, 5), Expand((v16 >> 5) & 63, 6), Expand(v16 & 31, 5));
    case D3DFMT_X1R5G5B5:
        return Pack(255, Expand((v16 >> 10) & 31, 5), Expand((v16 >> 5) & 31, 5), Expand(v16 & 31, 5));
    case D3DFMT_A1R5G5B5:
        return Pack(v16 & 0x8000 ? 255 : 0, Expand((v16 >> 10) & 31, 5), Expand((v16 >> 5) & 31, 5),
                    Expand(v16 & 31, 5));
    case D3DFMT_A4R4G4B4:
        return Pack(Expand(v16 >> 12, 4), Expand((v16 >> 8) & 15, 4), Expand((v16 >> 4) & 15, 4), Expand(v16 & 15, 4));
    case D3DFMT_A8: return Pack(p[0], 0, 0, 0);
    default: return 0;
    }
}

// Writes outside the surface, or to compressed or YUV formats, do nothing. Narrow formats truncate
// instead of rounding: red 200 in R5G6B5 is stored as 25 and reads back as 206.
void IDirect3DSurface9::WritePixel(uint32_t x, uint32_t y, uint32_t argb)
{
    if (x >= m_nWidth || y >= m_nHeight || IsDxt(m_format) || IsYuv(m_format))
        return;
    m_bDecodedValid = false;
    uint8_t* p = m_bits.data() + static_cast<size_t>(y) * m_nPitch + static_cast<size_t>(x) * PixelBytes(m_format);
    const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    uint32_t v16 = 0;
    switch (m_format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        // The unused byte is stored as 255, as the rasteriser's in-place writes do through
        // alphaForced.
        p[3] = static_cast<uint8_t>(m_format == D3DFMT_X8R8G8B8 ? 255 : a);
        return;
    case D3DFMT_R8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        return;
    case D3DFMT_R5G6B5: v16 = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One alpha bit is set from 128 upwards; X1R5G5B5 sets it regardless of alpha.
        v16 = ((a >= 128 || m_format == D3DFMT_X1R5G5B5) ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        break;
    case D3DFMT_A4R4G4B4: v16 = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
    case D3DFMT_A8: p[0] = static_cast<uint8_t>(a); return;
    default: return;
    }
    p[0] = static_cast<uint8_t>(v16);
    p[1] = static_cast<uint8_t>(v16 >> 8);
}

// Decodes the whole surface to ARGB once and reuses it until the bytes change. The caller gets a
// reference to the cache itself, so a later rebuild changes what it sees.
const std::vector<uint32_t>& IDirect3DSurface9::GetDecoded() const
{
    if (m_bDecodedValid)
        return m_decoded;
    const uint32_t w = m_nWidth, h = m_nHeight;
    m_decoded.assign(static_cast<size_t>(w) * h, 0);
    if (IsDxt(m_format)) {
        const int32_t variant = m_format == D3DFMT_DXT1   ? 0
                                : m_format == D3DFMT_DXT2 ? 1
                                : m_format == D3DFMT_DXT3 ? 2
                                : m_format == D3DFMT_DXT4 ? 3
                                                          : 4;
        // With no decoder, or when it fails, the surface becomes opaque magenta. That result is
        // cached like a real one.
        if (!g_dxtDecoder || !g_dxtDecoder(m_decoded.data(), m_bits.data(), w, h, variant))
            std::fill(m_decoded.begin(), m_decoded.end(), 0xFFFF00FFu);
    } else if (IsYuv(m_format)) {
        const uint8_t* pY = m_bits.data();
        const size_t lumaBytes = static_cast<size_t>(m_nPitch) * ((h + 1) & ~1u);
        const uint32_t cw = m_nPitch / 2;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const int luma = pY[static_cast<size_t>(y) * m_nPitch + x];
                int u = 128, v = 128;
                if (m_format == D3DFMT_YV12) {
                    // V plane first, then U, each a quarter of the luma plane.
                    const size_t c = static_cast<size_t>(y / 2) * cw + x / 2;
                    // For a 4x4 surface luma fills bytes 0..15, V 16..19 and U 20..23. Pixel (2,
                    // 2) has c = 1 * 2 + 1 = 3, so V is byte 19 and U byte 23.
                    v = pY[lumaBytes + c];
                    u = pY[lumaBytes + lumaBytes / 4 + c];
                } else {
                    // Here U and V alternate in one plane with the luma pitch, and x & ~1 finds
                    // the start of the pair. In a 4x4 surface pixel (3, 2) uses 16 + 4 + 2 = 22
                    // for U and 23 for V.
                    const size_t c = lumaBytes + static_cast<size_t>(y / 2) * m_nPitch + (x & ~1u);
                    u = pY[c];
                    v = pY[c + 1];
                }
                m_decoded[static_cast<size_t>(y) * w + x] = YuvToArgb(luma, u, v);
            }
        }
    } else {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                m_decoded[static_cast<size_t>(y) * w + x] = ReadPixel(x, y);
    }
    m_bDecodedValid = true;
    return m_decoded;
}

// ---- textures -------------------------------------------------------------------------------------------------

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* pDevice, uint32_t nWidth, uint32_t nHeight, D3DFORMAT format,
                                     D3DPOOL pool, uint32_t nUsage)
    : CD3D9Resource(pDevice, pool, nUsage, true),
      m_pLevel(new IDirect3DSurface9(pDevice, nWidth, nHeight, format, pool, nUsage, this, false))
{
}

// The base destructor runs after this body, so the texture still holds its device reference while
// the level unregisters from that device.
IDirect3DTexture9::~IDirect3DTexture9()
{
    // The level shares this texture's count: it goes with it.
    delete m_pLevel;
}

HRESULT IDirect3DTexture9::GetLevelDesc(uint32_t nLevel, D3DSURFACE_DESC* pDesc) const
{
    if (nLevel != 0)
        return D3DERR_INVALIDCALL;
    return m_pLevel->GetDesc(pDesc);
}

HRESULT IDirect3DTexture9::LockRect(uint32_t nLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect, uint32_t nFlags)
{
    NoteLock(nFlags);
    if (nLevel != 0)
        return D3DERR_INVALIDCALL;
    return m_pLevel->LockRect(pLocked, pRect, nFlags);
}

HRESULT IDirect3DTexture9::UnlockRect(uint32_t nLevel)
{
    if (nLevel != 0)
        return D3DERR_INVALIDCALL;
    return m_pLevel->UnlockRect();
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(uint32_t nLevel, IDirect3DSurface9** ppSurface)
{
    if (nLevel != 0 || !ppSurface)
        return D3DERR_INVALIDCALL;
    // The reference is taken on the texture, whose count the level shares; releasing the returned
    // surface gives it back.
    AddRef();
    *ppSurface = m_pLevel;
    return D3D_OK;
}

// ---- buffers --------------------------------------------------------------------------------------------------

CD3D9Buffer::CD3D9Buffer(IDirect3DDevice9* pDevice, uint32_t nLength, uint32_t nUsage, D3DPOOL pool)
    : CD3D9Resource(pDevice, pool, nUsage, true), m_bytes(nLength, 0)
{
}

HRESULT CD3D9Buffer::Lock(uint32_t nOffset, uint32_t nSize, void** ppData, uint32_t nFlags)
{
    NoteLock(nFlags);
    if (!ppData)
        return D3DERR_INVALIDCALL;
    *ppData = nullptr;
    const HRESULT scripted = TakeD3D9Scripted(GetD3D9TestControls().lock);
    if (FAILED(scripted))
        return scripted;
    // A size of 0 locks everything from the offset.
    const uint64_t end = nSize == 0 ? m_bytes.size() : static_cast<uint64_t>(nOffset) + nSize;
    // The sum is 64-bit so that it cannot wrap: offset 16 with size 0xFFFFFFF8 would be 8 in 32
    // bits and pass. The offset has its own test because with size 0 the end is simply the
    // buffer's size.
    if (m_bLocked || nOffset > m_bytes.size() || end > m_bytes.size())
        return D3DERR_INVALIDCALL;
    m_bLocked = true;
    *ppData = m_bytes.data() + nOffset;
    return D3D_OK;
}

HRESULT CD3D9Buffer::Unlock()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}
