/*
 * Implements the Direct3D 9 resources behind the engine's textures, video textures, render targets
 * and buffers, together with the driver methods that create them. Each object owns raw COM
 * pointers and asks its driver for the device when it needs it, so it holds no device pointer of
 * its own. Invalidate gives up the device-side resources, and Restore rebuilds them from the
 * sizes, format and source that stay in the object. Restore returns early when the resource
 * already exists, so repeating it is cheap. Creation and lock errors are thrown as CException, and
 * a caller must pair each successful Lock with an Unlock.
 */
#include "engine/graphics/d3d9/DeviceObjectsD3D9.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/PixelMemory.h"

#include <algorithm>

namespace Engine::Graphics {

namespace {

// Drops one reference and nulls the caller's pointer through the reference parameter, so a second
// call on the same member does nothing. The result is the count Release reports, or 0 for a null
// pointer; a logged value above 0 means something else still holds the object.
template <class T>
uint32_t ReleaseAndClear(T*& p) {
    if (!p)
        return 0;
    const uint32_t n = p->Release();
    p = nullptr;
    return n;
}

}  // namespace

// ---- hardware textures ----------------------------------------------------------------------------------------

CHardwareTexture_D3D9::CHardwareTexture_D3D9(CGraphics_D3D9* pOwner)
    : CHardwareTexture(pOwner, &pOwner->GetDeviceObjectManager()), m_pDriver(pOwner) {}

CHardwareTexture_D3D9::~CHardwareTexture_D3D9() { ReleaseTexture(); }

// Also the cleanup step for every failure in CreateFromBitmap after the texture exists. The lock
// flag goes with the texture because a released texture can't be unlocked any more.
void CHardwareTexture_D3D9::ReleaseTexture() {
    ReleaseAndClear(m_pTexture);
    m_bLocked = false;
}

// The texture is released whether or not the device was lost. Clearing m_pFormat makes
// UpdateFromBitmap return quietly until Restore has chosen a format again.
void CHardwareTexture_D3D9::Invalidate(bool /*bLost*/) {
    ReleaseTexture();
    m_bContentsLost = true;
    m_pFormat = nullptr;
    m_nVideoMemory = 0;
}

// Rebuilds the texture from the source bitmap in m_Desc: work out a square size, resize if needed,
// pick a device format, upload, then optionally drop the pixels. Once m_bFreePixels has dropped
// them, a further rebuild throws unless the bitmap has been given pixels again.
void CHardwareTexture_D3D9::Restore() {
    if (m_pTexture)
        return;
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    CBitmap* pBitmap = m_Desc.m_pSource.Get();
    // A missing bitmap counts as 0 by 0 here, so that the size can still be printed in the
    // exception below.
    const int32_t nBitmapWidth = pBitmap ? pBitmap->m_Width : 0, nBitmapHeight = pBitmap ? pBitmap->m_Height : 0;
    int32_t w = nBitmapWidth, h = nBitmapHeight;
    D3DCAPS9 caps;
    // When the capabilities can't be read, the bitmap's own size is used without a limit.
    if (pDevice && SUCCEEDED(pDevice->GetDeviceCaps(&caps))) {
        w = std::min(w, static_cast<int32_t>(caps.MaxTextureWidth));
        h = std::min(h, static_cast<int32_t>(caps.MaxTextureHeight));
    }
    // The device limits are applied first, then both sides take the larger rounded value. A 300 by
    // 200 bitmap becomes a 512 by 512 texture, so a bitmap that isn't square is stretched and
    // loses its proportions in the texels.
    const int32_t nSide = std::max(NextPowerOfTwo(w), NextPowerOfTwo(h));
    if (!pBitmap || !pBitmap->m_pPixels)
        throw CException("Graphics::CHardwareTexture_D3D9::CreateInternal(...) : Bitmap is not loaded (%d, %d)",
                         nBitmapWidth, nBitmapHeight);
    if (!pDevice)
        throw CException("Graphics::CHardwareTexture_D3D9::CreateInternal(...) : FAILED : No device");

    const void* pPixels = pBitmap->m_pPixels;
    CPixelFormat sourceFormat = pBitmap->m_Format;
    CPixelConverter resized;
    // Only a bitmap that already is a square of the chosen side is uploaded straight from its own
    // memory; any other goes through a temporary resized copy.
    if (nBitmapWidth != nSide || nBitmapHeight != nSide) {
        CLogger::GetInstance().Printf("Resizing bitmap from (%d, %d) to (%d, %d)", nBitmapWidth, nBitmapHeight, nSide,
                                      nSide);
        CPixelConverter source;
        source.m_Width = nBitmapWidth;
        source.m_Height = nBitmapHeight;
        source.m_pPixels = pBitmap->m_pPixels;
        // The wrapper only borrows the bitmap's memory, and this flag marks the pixels as
        // belonging to someone else.
        source.m_bPixelsNotOwned = true;
        source.m_Format = pBitmap->m_Format;
        if (!CPixelConverter::Resize(source, nSide, nSide, resized))
            throw CException("Graphics::CHardwareTexture_D3D9::CreateInternal(...) : Resize(...) : FAILED");
        // From here on pixels and format must come from the same place, so both are switched to
        // the resized copy together.
        pPixels = resized.m_pPixels;
        sourceFormat = resized.m_Format;
    }
    // The resized copy has to be released on both the normal and the throwing path, hence the
    // catch that rethrows.
    try {
        const int32_t nIndex =
            m_pDriver->ChooseTextureFormat(sourceFormat, m_pDriver->GetTextureColorBits(), m_Desc.GetAlphaBits());
        // Holding a counted reference keeps the format entry alive during the upload and lets
        // m_pFormat share it afterwards.
        CRefPtr<CTextureFormat_D3D9> pEntry = m_pDriver->GetFormatD3D9(nIndex);
        if (!pEntry)
            throw CException("Graphics::CHardwareTexture_D3D9::CreateInternal(...) : FAILED : No texture format");
        CreateFromBitmap(pPixels, sourceFormat, nSide, *pEntry);
        // Set only after the upload succeeded, so a failed rebuild doesn't leave a new format on
        // an object without a texture.
        m_pFormat = pEntry;
        m_PixelFormat = pEntry->m_Format;
    } catch (...) {
        resized.ReleasePixels();
        throw;
    }
    resized.ReleasePixels();
    if (m_Desc.m_bFreePixels) {
        // The size stays; only the pixels go (or are let go of, when someone else owns them).
        if (!pBitmap->m_bPixelsNotOwned)
            FreePixels(pBitmap->m_pPixels);
        // The null pointer marks the bitmap as not loaded, which Restore and UpdateFromBitmap test
        // for. The ownership flag is reset so that pixels loaded later aren't taken for borrowed
        // ones.
        pBitmap->m_pPixels = nullptr;
        pBitmap->m_bPixelsNotOwned = false;
    }
}

// Expects a live device, a null m_pTexture, and pixels covering nSide by nSide texels in
// sourceFormat; none of these is checked here. The texture gets a single level, so there are no
// mipmaps to fill.
void CHardwareTexture_D3D9::CreateFromBitmap(const void* pPixels, const CPixelFormat& sourceFormat, int32_t nSide,
                                             const CTextureFormat_D3D9& entry) {
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    const bool bDynamic = m_Desc.m_bDynamic;
    // Direct3D 9 refuses D3DUSAGE_DYNAMIC in the managed pool, so dynamic textures must live in
    // the default pool. Resources there have to be released before the device can be reset.
    const D3DPOOL pool = bDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    HRESULT hr = pDevice->CreateTexture(static_cast<uint32_t>(nSide), static_cast<uint32_t>(nSide), 1,
                                        bDynamic ? D3DUSAGE_DYNAMIC : 0, entry.m_nD3DFormat, pool, &m_pTexture,
                                        nullptr);
    if (FAILED(hr)) {
        m_pTexture = nullptr;
        throw CException("CHardwareTexture_D3D9::CreateFromBitmap()::CreateTexture() : %s : %s",
                         bDynamic ? "D3DPOOL_DEFAULT" : "D3DPOOL_MANAGED", D3D9ErrorToString(hr));
    }
    D3DSURFACE_DESC desc;
    hr = m_pTexture->GetLevelDesc(0, &desc);
    if (FAILED(hr)) {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D9::CreateFromBitmap()::CreateTexture() : GetLevelDesc(...) : %s",
                         D3D9ErrorToString(hr));
    }
    D3DLOCKED_RECT locked;
    hr = m_pTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D9::CreateFromBitmap()::CreateTexture() : LockRect(...) : %s",
                         D3D9ErrorToString(hr));
    }
    if (!locked.pBits) {
        ReleaseTexture();
        throw CException(
            "CHardwareTexture_D3D9::CreateFromBitmap()::CreateTexture() : LockRect(...) : FAILED : NULL buffer pointer");
    }
    // A format mismatch is only logged, since Convert translates the pixels while copying them.
    if (!(entry.m_Format == sourceFormat))
        CLogger::GetInstance().Printf("CHardwareTexture_D3D9::Restore() : WARNING : Texture conversion %s -> %s",
                                      CPixelFormat::GetLogName(sourceFormat), CPixelFormat::GetLogName(entry.m_Format));
    // The destination row step is the pitch the driver returned, which may be larger than the
    // bytes in one row of texels.
    if (!CPixelConverter::Convert(nSide, nSide, sourceFormat, pPixels, 0, entry.m_Format, locked.pBits, locked.Pitch,
                                  m_Desc.m_nColorDither, m_Desc.m_nAlphaDither)) {
        // A failed conversion still leaves the level locked, so it is unlocked before the texture
        // is released.
        m_pTexture->UnlockRect(0);
        ReleaseTexture();
        throw CException("Unable to convert texture from '%s' to '%s' format", CPixelFormat::GetLogName(sourceFormat),
                         CPixelFormat::GetLogName(entry.m_Format));
    }
    hr = m_pTexture->UnlockRect(0);
    if (FAILED(hr)) {
        ReleaseTexture();
        throw CException("CHardwareTexture_D3D9::CreateFromBitmap()::CreateTexture() : UnlockRect(...) : %s",
                         D3D9ErrorToString(hr));
    }
    // Size and memory are recorded only once the upload is complete. At 256 by 256 with 16 bits
    // per pixel the result is 65536 * 16 / 8 = 131072 bytes. The product is formed in 64 bits
    // because a side of 16384 at 32 bits per pixel gives 2^33 bits, too many for 32-bit
    // arithmetic.
    m_nSide = nSide;
    m_nVideoMemory = static_cast<uint32_t>(static_cast<uint64_t>(nSide) * nSide * entry.m_Format.m_BitsPerPixel / 8);
}

// Copies part of the source bitmap to the same coordinates in the texture, converting the format
// but not scaling. A texture that is currently invalidated is skipped without an error.
void CHardwareTexture_D3D9::UpdateFromBitmap(const Geometry::CIntRect& rect, bool bDiscard) {
    const CBitmap* pBitmap = m_Desc.m_pSource.Get();
    const auto* pEntry = dynamic_cast<const CTextureFormat_D3D9*>(m_pFormat.Get());
    if (!m_pTexture || !pBitmap || !pEntry)
        return;
    // The rectangle comes from the caller: it is kept inside both the bitmap and the texture.
    Geometry::CIntRect r = rect;
    // With a bitmap of 100 by 80 and a side of 128, the rectangle (-10, 20, 150, 90) is cut to (0,
    // 20, 100, 80).
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, pBitmap->m_Width, m_nSide});
    r.bottom = std::min({r.bottom, pBitmap->m_Height, m_nSide});
    // An empty or inverted rectangle, or one wholly outside, ends here before anything is locked.
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (!pBitmap->m_pPixels)
        throw CException("CHardwareTexture_D3D9::UpdateFromBitmap(...) : FAILED : Bitmap is not loaded");
    D3DLOCKED_RECT locked;
    const RECT area{r.left, r.top, r.right, r.bottom};
    // Direct3D 9 accepts D3DLOCK_DISCARD only for textures made with D3DUSAGE_DYNAMIC, so bDiscard
    // belongs with m_Desc.m_bDynamic. The returned pointer addresses the top left texel of the
    // area, not of the whole level.
    const HRESULT hr = m_pTexture->LockRect(0, &locked, &area, bDiscard ? D3DLOCK_DISCARD : 0);
    if (FAILED(hr) || !locked.pBits)
        throw CException("CHardwareTexture_D3D9::UpdateFromBitmap(...) : LockRect(...) : %s",
                         FAILED(hr) ? D3D9ErrorToString(hr) : "FAILED : NULL buffer pointer");
    const int32_t nBits = pBitmap->m_Format.m_BitsPerPixel;
    const int32_t nRow = pBitmap->m_Width * nBits / 8;
    // Steps down whole rows, then across whole pixels. For a 100 pixel wide bitmap at 32 bits,
    // left 10 and top 20 give 20 * 400 + 10 * 4 = 8040 bytes.
    const uint8_t* pSource =
        pBitmap->m_pPixels + static_cast<size_t>(r.top) * nRow + static_cast<size_t>(r.left) * ((nBits + 7) / 8);
    // The outcome is kept rather than thrown at once, so the texture is unlocked before a
    // conversion error is reported.
    const bool bConverted = CPixelConverter::Convert(r.right - r.left, r.bottom - r.top, pBitmap->m_Format, pSource,
                                                     nRow, pEntry->m_Format, locked.pBits, locked.Pitch,
                                                     m_Desc.m_nColorDither, m_Desc.m_nAlphaDither);
    if (FAILED(m_pTexture->UnlockRect(0)))
        throw CException("CHardwareTexture_D3D9::UpdateFromBitmap(...) : UnlockRect(...) : FAILED");
    if (!bConverted)
        throw CException("Unable to convert texture from '%s' to '%s' format", CPixelFormat::GetLogName(pBitmap->m_Format),
                         CPixelFormat::GetLogName(pEntry->m_Format));
}

// Gives direct access to level 0, or to one rectangle of it; a null pRect means the whole level.
// Unlike UpdateFromBitmap it doesn't clip the rectangle, so the caller must keep it inside the
// texture. nPitch is written only on success, and rows must be stepped by it.
void* CHardwareTexture_D3D9::Lock(int32_t& nPitch, const Geometry::CIntRect* pRect, bool bDiscard) {
    m_bLocked = true;
    if (!m_pTexture)
        throw CException("CHardwareTexture_D3D9::Lock() : LockRect(...) : %s", D3D9ErrorToString(D3DERR_INVALIDCALL));
    D3DLOCKED_RECT locked;
    RECT area;
    if (pRect)
        area = RECT{pRect->left, pRect->top, pRect->right, pRect->bottom};
    const HRESULT hr = m_pTexture->LockRect(0, &locked, pRect ? &area : nullptr, bDiscard ? D3DLOCK_DISCARD : 0);
    if (FAILED(hr))
        throw CException("CHardwareTexture_D3D9::Lock() : LockRect(...) : %s", D3D9ErrorToString(hr));
    if (!locked.pBits)
        throw CException("CHardwareTexture_D3D9::Lock() : LockRect(...) : FAILED : NULL buffer pointer");
    nPitch = locked.Pitch;
    return locked.pBits;
}

// Throws when the texture was invalidated after Lock, as there is nothing left to unlock. The flag
// is cleared only after Direct3D has accepted the call.
void CHardwareTexture_D3D9::Unlock() {
    if (!m_pTexture || FAILED(m_pTexture->UnlockRect(0)))
        throw CException("CHardwareTexture_D3D9::Unlock() : UnlockRect(...) : FAILED");
    m_bLocked = false;
}

// ---- video textures -------------------------------------------------------------------------------------------

CHardwareVideoTexture_D3D9::CHardwareVideoTexture_D3D9(CGraphics_D3D9* pOwner)
    : CHardwareVideoTexture(pOwner, &pOwner->GetDeviceObjectManager()), m_pDriver(pOwner) {}

CHardwareVideoTexture_D3D9::~CHardwareVideoTexture_D3D9() { ReleaseAll(); }

// GetSurfaceLevel handed out its own reference, so m_pLevel must be released as well as
// m_pTexture. A reference left over would keep a default pool texture alive and make a device
// reset fail.
void CHardwareVideoTexture_D3D9::ReleaseAll() {
    ReleaseAndClear(m_pLevel);
    ReleaseAndClear(m_pTexture);
    ReleaseAndClear(m_pSurface);
}

// Stores what Restore needs and then calls it. The texture is a square based on the longer picture
// side: a 720 by 576 picture gets 1024 by 1024, and the picture fills only its top left part.
void CHardwareVideoTexture_D3D9::Create(CRefPtr<CTextureFormat_D3D9> pEntry, int32_t nWidth, int32_t nHeight) {
    m_pFormat = pEntry;
    m_nPictureWidth = nWidth;
    m_nPictureHeight = nHeight;
    m_nWidth = m_nHeight = NextPowerOfTwo(std::max(nWidth, nHeight));
    D3DCAPS9 caps;
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    const HRESULT hr = pDevice ? pDevice->GetDeviceCaps(&caps) : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        throw CException("CHardwareVideoTexture_D3D9::Create() : GetDeviceCaps(...) : %s", D3D9ErrorToString(hr));
    // The capability is checked before any surface is made, so an unsuitable device is refused
    // with a clear message.
    if (!(caps.DevCaps2 & D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES))
        throw CException("CHardwareVideoTexture_D3D9::Create() : GetDeviceCaps(...) : FAILED : "
                         "D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES isn't supported");
    Restore();
}

// Makes the plain surface that Lock hands to the writer, and the render target texture that Update
// copies it into. Everything is built in local pointers and stored at the end, so a non-null
// m_pSurface means the texture and its level exist too.
void CHardwareVideoTexture_D3D9::Restore() {
    const auto* pEntry = dynamic_cast<const CTextureFormat_D3D9*>(m_pFormat.Get());
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (!pEntry || !pDevice || m_pSurface)
        return;
    // Rounds the width up to a multiple of 512: 720 gives (720 + 511) / 512 = 2, so 1024, while
    // 512 stays 512. The height is used as it is.
    const uint32_t nSurfaceWidth = (static_cast<uint32_t>(m_nPictureWidth) + 511) / 512 * 512;
    IDirect3DSurface9* pSurface = nullptr;
    HRESULT hr = pDevice->CreateOffscreenPlainSurface(nSurfaceWidth, static_cast<uint32_t>(m_nPictureHeight),
                                                      pEntry->m_nD3DFormat, D3DPOOL_DEFAULT, &pSurface, nullptr);
    if (FAILED(hr))
        throw CException("CHardwareVideoTexture_D3D9::Restore() : CreateOffscreenPlainSurface(...) : %s",
                         D3D9ErrorToString(hr));
    IDirect3DTexture9* pTexture = nullptr;
    IDirect3DSurface9* pLevel = nullptr;
    // The texture uses the back buffer's format rather than the video format, which leaves the
    // colour conversion to StretchRect.
    hr = pDevice->CreateTexture(static_cast<uint32_t>(m_nWidth), static_cast<uint32_t>(m_nHeight), 1,
                                D3DUSAGE_RENDERTARGET, m_pDriver->GetPresentParameters().BackBufferFormat,
                                D3DPOOL_DEFAULT, &pTexture, nullptr);
    // hr carries the first error of the two calls, so one cleanup block serves both. Pointers that
    // were never filled are null, which ReleaseAndClear tolerates.
    if (SUCCEEDED(hr))
        hr = pTexture->GetSurfaceLevel(0, &pLevel);
    if (FAILED(hr)) {
        ReleaseAndClear(pLevel);
        ReleaseAndClear(pTexture);
        ReleaseAndClear(pSurface);
        throw CException("CHardwareVideoTexture_D3D9::Restore() : CreateTexture(...) : %s", D3D9ErrorToString(hr));
    }
    // The trial copy runs until it has passed once. Later restores of the same object skip it,
    // since m_bTested isn't cleared by Invalidate.
    if (!m_bTested) {
        CLogger::GetInstance().BeginBlock("Testing video surface");
        const bool bPassed = TestSurfaces(pSurface, pLevel);
        CLogger::GetInstance().EndBlock();
        if (!bPassed) {
            ReleaseAndClear(pLevel);
            ReleaseAndClear(pTexture);
            ReleaseAndClear(pSurface);
            throw CException("CHardwareVideoTexture_D3D9::Restore() : TestSurfaces(...) : FAILED");
        }
        m_bTested = true;
    }
    m_pSurface = pSurface;
    m_pTexture = pTexture;
    m_pLevel = pLevel;
}

// Tries the same StretchRect that Update relies on, over the full picture area, and turns failure
// into a logged false. It works on the surfaces passed in because the members aren't set yet when
// Restore calls it.
bool CHardwareVideoTexture_D3D9::TestSurfaces(IDirect3DSurface9* pSurface, IDirect3DSurface9* pLevel) {
    const RECT area{0, 0, m_nPictureWidth, m_nPictureHeight};
    const HRESULT hr = m_pDriver->GetDevice()->StretchRect(pSurface, &area, pLevel, &area, D3DTEXF_POINT);
    if (SUCCEEDED(hr))
        return true;
    CLogger::GetInstance().Printf("CHardwareVideoTexture_D3D9::TestSurfaces(...) : StretchRect(...) : %s",
                                  D3D9ErrorToString(hr));
    return false;
}

// The format and sizes are kept for Restore, and the null m_pSurface is what tells Restore to
// build again.
void CHardwareVideoTexture_D3D9::Invalidate(bool bLost) {
    m_bContentsLost = true;
    if (bLost) {
        // The device already took them.
        m_pLevel = nullptr;
        m_pTexture = nullptr;
        m_pSurface = nullptr;
        return;
    }
    ReleaseAll();
}

// Locks part of the plain surface, in picture coordinates and without clipping. What is written
// reaches the texture only after Unlock and a call to Update. A missing surface is reported
// through the same exception as a failed lock.
void* CHardwareVideoTexture_D3D9::Lock(const Geometry::CIntRect& rect, int32_t& nPitch) {
    m_bLocked = true;
    D3DLOCKED_RECT locked;
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    const HRESULT hr = m_pSurface ? m_pSurface->LockRect(&locked, &area, D3DLOCK_DISCARD) : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        throw CException("CHardwareVideoTexture_D3D9::Lock() : LockRect(...) : %s", D3D9ErrorToString(hr));
    if (!locked.pBits)
        throw CException("CHardwareVideoTexture_D3D9::Lock() : LockRect(...) : FAILED : NULL buffer pointer");
    nPitch = locked.Pitch;
    return locked.pBits;
}

void CHardwareVideoTexture_D3D9::Unlock() {
    if (!m_pSurface || FAILED(m_pSurface->UnlockRect()))
        throw CException("CHardwareVideoTexture_D3D9::Unlock() : UnlockRect(...) : FAILED");
    m_bLocked = false;
}

// Copies the rectangle one to one, so point filtering loses nothing. Call it after Unlock, as
// StretchRect fails on a locked surface. While the object is invalidated it does nothing.
void CHardwareVideoTexture_D3D9::Update(const Geometry::CIntRect& rect) {
    if (!m_pSurface || !m_pLevel)
        return;
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    m_pDriver->GetDevice()->StretchRect(m_pSurface, &area, m_pLevel, &area, D3DTEXF_POINT);
}

// ---- render targets -------------------------------------------------------------------------------------------

CRenderTarget_D3D9::CRenderTarget_D3D9(CGraphics_D3D9* pOwner)
    : CRenderTarget(pOwner, &pOwner->GetDeviceObjectManager()), m_pDriver(pOwner) {}

CRenderTarget_D3D9::~CRenderTarget_D3D9() { ReleaseAll(); }

// Makes a square texture that holds the requested size: 800 by 600 needs 1024 by 1024. The result
// is true or an exception, never false.
bool CRenderTarget_D3D9::Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced> pFormat) {
    const auto* pEntry = dynamic_cast<const CTextureFormat_D3D9*>(pFormat.Get());
    if (!pEntry)
        throw CException("CRenderTarget_D3D9::Create(...) : FAILED");
    m_nFormat = pEntry->m_nD3DFormat;
    const int32_t nSide = NextPowerOfTwo(std::max(nWidth, nHeight));
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (!pDevice || FAILED(pDevice->CreateTexture(static_cast<uint32_t>(nSide), static_cast<uint32_t>(nSide), 1,
                                                  D3DUSAGE_RENDERTARGET, m_nFormat, D3DPOOL_DEFAULT, &m_pTexture,
                                                  nullptr))) {
        m_pTexture = nullptr;
        throw CException("CRenderTarget_D3D9::Create(...) : FAILED");
    }
    // The level surface is what the device draws into, while the texture is what gets sampled;
    // both refer to the same memory.
    if (FAILED(m_pTexture->GetSurfaceLevel(0, &m_pSurface))) {
        m_pSurface = nullptr;
        throw CException("CRenderTarget_D3D9::Create(...) : GetSurfaceLevel(...) : FAILED");
    }
    // The sizes are stored last because Restore takes a positive m_nTextureWidth to mean there is
    // a texture to rebuild.
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nTextureWidth = m_nTextureHeight = nSide;
    return true;
}

// Wraps the surface the device currently draws into, so it must be called while that is still the
// back buffer. m_pTexture stays null, since a back buffer can't be sampled as a texture.
void CRenderTarget_D3D9::CreateDefault() {
    m_bDefault = true;
    m_nRestorePass = kRestorePassRenderer;
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    // GetRenderTarget overwrites the pointer with a newly counted reference, so the old one has to
    // be released first.
    ReleaseAndClear(m_pSurface);
    if (!pDevice || FAILED(pDevice->GetRenderTarget(0, &m_pSurface))) {
        m_pSurface = nullptr;
        throw CException("CRenderTarget_D3D9::CreateDefault() : FAILED");
    }
    const D3DPRESENT_PARAMETERS& params = m_pDriver->GetPresentParameters();
    m_nFormat = params.BackBufferFormat;
    m_nWidth = static_cast<int32_t>(params.BackBufferWidth);
    m_nHeight = static_cast<int32_t>(params.BackBufferHeight);
    ReleaseAndClear(m_pZBuffer);
    // A device may have no depth buffer, so this failure is accepted and the pointer is left null.
    if (FAILED(pDevice->GetDepthStencilSurface(&m_pZBuffer)))
        m_pZBuffer = nullptr;
}

// Compares against the driver's current target, which is why the driver must call this before it
// stores the new one. In the other order the early return would skip the device call.
void CRenderTarget_D3D9::SetActive() {
    if (m_pDriver->GetRenderTarget().Get() == this)
        return;
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (!pDevice || !m_pSurface || FAILED(pDevice->SetRenderTarget(0, m_pSurface)))
        throw CException("CRenderTarget_D3D9::SetActive() : FAILED");
    if (m_bDefault) {
        // A positive screen size takes precedence over the mode size, for each axis separately.
        // With a screen width of 0 and a mode width of 800, the viewport is 800 wide.
        const CVideoMode& mode = m_pDriver->GetVideoMode();
        m_pDriver->SetFullViewport(mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth,
                                   mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight);
        return;
    }
    // SetRenderTarget resets the viewport to the whole surface, so this must follow it. It narrows
    // drawing to the requested size, for example 800 by 600 inside a 1024 by 1024 texture.
    D3DVIEWPORT9 viewport;
    viewport.Width = static_cast<uint32_t>(m_nWidth);
    viewport.Height = static_cast<uint32_t>(m_nHeight);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    if (FAILED(pDevice->SetViewport(&viewport)))
        throw CException("CRenderTarget_D3D9::SetActive() : SetViewport(...) : FAILED");
}

// Leaves m_pRestoreSurface alone: it lies in system memory, survives a device reset, and is what
// Restore copies back. Format and sizes are kept as well.
void CRenderTarget_D3D9::Invalidate(bool /*bLost*/) {
    CLogger& log = CLogger::GetInstance();
    // The release happens inside the log call's argument, so removing the log line would also
    // remove the release. The same holds for the two below and for ReleaseAll.
    if (m_pZBuffer)
        log.Printf("m_pd3dZBuffer->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pZBuffer)));
    if (m_pSurface)
        log.Printf("m_pd3dSurface->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pSurface)));
    if (m_pTexture)
        log.Printf("m_pd3dTexture->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pTexture)));
}

// Fetches the back buffer again for the default target, or makes the texture again for the others,
// then puts back the picture saved by SaveImage if there is one.
void CRenderTarget_D3D9::Restore() {
    if (m_pTexture)
        return;
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (!pDevice)
        return;
    if (m_bDefault) {
        if (!m_pSurface && FAILED(pDevice->GetRenderTarget(0, &m_pSurface))) {
            m_pSurface = nullptr;
            throw CException("CRenderTarget_D3D9::Restore() : GetRenderTarget(...) : FAILED");
        }
        // The depth surface is asked for only when the device was set up to create one. In that
        // case, unlike in CreateDefault, its absence is an error.
        if (m_pDriver->GetPresentParameters().EnableAutoDepthStencil && !m_pZBuffer &&
            FAILED(pDevice->GetDepthStencilSurface(&m_pZBuffer))) {
            m_pZBuffer = nullptr;
            throw CException("CRenderTarget_D3D9::Restore() : GetDepthStencilSurface(...) : FAILED");
        }
    } else {
        // A target whose Create never finished has no size yet, so there is nothing to rebuild.
        if (m_nTextureWidth <= 0)
            return;
        if (FAILED(pDevice->CreateTexture(static_cast<uint32_t>(m_nTextureWidth),
                                          static_cast<uint32_t>(m_nTextureHeight), 1, D3DUSAGE_RENDERTARGET,
                                          m_nFormat, D3DPOOL_DEFAULT, &m_pTexture, nullptr))) {
            m_pTexture = nullptr;
            throw CException("CRenderTarget_D3D9::Restore() : CreateTexture(...) : FAILED");
        }
        if (FAILED(m_pTexture->GetSurfaceLevel(0, &m_pSurface))) {
            m_pSurface = nullptr;
            throw CException("CRenderTarget_D3D9::Restore() : GetSurfaceLevel(...) : FAILED");
        }
    }
    // Without an earlier SaveImage there is no copy, and the rebuilt target's contents are
    // undefined until drawn. A failed copy is only logged, because the target itself is usable.
    if (m_pRestoreSurface && m_pSurface) {
        const RECT area{0, 0, static_cast<int32_t>(m_pRestoreSurface->GetWidth()),
                        static_cast<int32_t>(m_pRestoreSurface->GetHeight())};
        const POINT origin;
        if (FAILED(pDevice->UpdateSurface(m_pRestoreSurface, &area, m_pSurface, &origin)))
            CLogger::GetInstance().Printf("CRenderTarget_D3D9::Restore() : UpdateSurface(...) : FAILED");
    }
}

// Reads the target back into system memory. It must run before Invalidate, which releases the
// surface it reads from. The copy is created once and reused by later saves.
void CRenderTarget_D3D9::SaveImage() {
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (!pDevice || !m_pSurface)
        throw CException("CRenderTarget_D3D9::SaveImage() : FAILED");
    if (!m_pRestoreSurface) {
        // A default target has no texture size, so its dimensions come from the surface.
        // GetRenderTargetData demands equal size and format on both sides.
        const uint32_t w = m_nTextureWidth > 0 ? static_cast<uint32_t>(m_nTextureWidth) : m_pSurface->GetWidth();
        const uint32_t h = m_nTextureHeight > 0 ? static_cast<uint32_t>(m_nTextureHeight) : m_pSurface->GetHeight();
        if (FAILED(pDevice->CreateOffscreenPlainSurface(w, h, m_nFormat, D3DPOOL_SYSTEMMEM, &m_pRestoreSurface,
                                                        nullptr))) {
            m_pRestoreSurface = nullptr;
            throw CException("CRenderTarget_D3D9::SaveImage() : CreateOffscreenPlainSurface() : FAILED");
        }
    }
    // On failure the copy is dropped, so that Restore can't bring back an outdated picture.
    if (FAILED(pDevice->GetRenderTargetData(m_pSurface, m_pRestoreSurface))) {
        CLogger::GetInstance().Printf("m_pd3dRestoreSurface->Release() : %d",
                                      static_cast<int32_t>(ReleaseAndClear(m_pRestoreSurface)));
        throw CException("CRenderTarget_D3D9::Invalidate() : GetRenderTargetData(...) : FAILED");
    }
}

void CRenderTarget_D3D9::CopyFromBackBuffer() {
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    CRefPtr<CRenderTarget> pDefault = m_pDriver->GetDefaultRenderTarget();
    const auto* pBack = dynamic_cast<const CRenderTarget_D3D9*>(pDefault.Get());
    if (!pDevice || !pBack || !pBack->m_pSurface || !m_pSurface)
        return;
    // Direct3D 9 takes UpdateSurface only from system memory, so this copy fails; nothing relies on it.
    const POINT origin;
    pDevice->UpdateSurface(pBack->m_pSurface, nullptr, m_pSurface, &origin);
}

void CRenderTarget_D3D9::ReleaseAll() {
    CLogger& log = CLogger::GetInstance();
    if (m_pRestoreSurface)
        log.Printf("m_pd3dRestoreSurface->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pRestoreSurface)));
    if (m_pSurface)
        log.Printf("m_pd3dSurface->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pSurface)));
    if (m_pTexture)
        log.Printf("m_pd3dTexture->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pTexture)));
    if (m_pZBuffer)
        log.Printf("m_pd3dZBuffer->Release() : %d", static_cast<int32_t>(ReleaseAndClear(m_pZBuffer)));
    m_bDefault = false;
}

// ---- buffers --------------------------------------------------------------------------------------------------

CVertexBuffer_D3D9::CVertexBuffer_D3D9(CGraphics_D3D9* pOwner, int32_t nVertices, int32_t nVertexSize,
                                       uint32_t nFormat, bool bDynamic)
    : CVertexBuffer(pOwner, &pOwner->GetDeviceObjectManager(), nVertices, nVertexSize, nFormat, bDynamic),
      m_pDriver(pOwner) {}

CVertexBuffer_D3D9::~CVertexBuffer_D3D9() { ReleaseAndClear(m_pBuffer); }

// No copy of the vertices is kept here, so after Restore the buffer must be filled again. With
// m_pLocked cleared, GetData returns null instead of a dangling pointer.
void CVertexBuffer_D3D9::Invalidate(bool /*bLost*/) {
    ReleaseAndClear(m_pBuffer);
    m_pLocked = nullptr;
    m_bLocked = false;
}

// The default pool ties the buffer to the device, so it must be invalidated before a reset. Its
// size is count times stride: 1000 vertices of 32 bytes take 32000 bytes. Without a device it
// returns quietly and can be called again later.
void CVertexBuffer_D3D9::Restore() {
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (m_pBuffer || !pDevice)
        return;
    const uint32_t nBytes = static_cast<uint32_t>(m_nVertexCount) * static_cast<uint32_t>(m_nVertexSize);
    const HRESULT hr = pDevice->CreateVertexBuffer(
        nBytes, m_bDynamic ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : D3DUSAGE_WRITEONLY,
        VertexFormatToFVF(m_nFormat), D3DPOOL_DEFAULT, &m_pBuffer, nullptr);
    if (FAILED(hr)) {
        m_pBuffer = nullptr;
        throw CException("CVertexBuffer_D3D9::CreateVertexBuffer() : FAILED : %s, nVertices = %d, VertexSize = %d",
                         D3D9ErrorToString(hr), m_nVertexCount, m_nVertexSize);
    }
}

// Offset and size are in bytes, and the pointer is fetched through GetData. Without bDiscard the
// lock uses D3DLOCK_NOOVERWRITE, a promise not to touch vertices that pending draws still use;
// breaking it corrupts those draws. The return value is 1 on every path that doesn't throw.
int32_t CVertexBuffer_D3D9::Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) {
    void* pData = nullptr;
    const HRESULT hr = m_pBuffer ? m_pBuffer->Lock(nOffset, nSize, &pData, bDiscard ? D3DLOCK_DISCARD
                                                                                     : D3DLOCK_NOOVERWRITE)
                                 : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        throw CException("CVertexBuffer_D3D9::Lock() : %s", D3D9ErrorToString(hr));
    m_bLocked = true;
    m_pLocked = pData;
    return 1;
}

// Unlike the texture's Unlock, this tolerates a call without a lock or after Invalidate, and just
// clears the state.
void CVertexBuffer_D3D9::Unlock() {
    if (m_pBuffer && m_bLocked)
        m_pBuffer->Unlock();
    m_bLocked = false;
    m_pLocked = nullptr;
}

CIndexBuffer_D3D9::CIndexBuffer_D3D9(CGraphics_D3D9* pOwner, int32_t nIndexSize, int32_t nIndices, bool bDynamic)
    : CIndexBuffer(pOwner, &pOwner->GetDeviceObjectManager(), nIndices, nIndexSize, bDynamic), m_pDriver(pOwner) {}

CIndexBuffer_D3D9::~CIndexBuffer_D3D9() { ReleaseAndClear(m_pBuffer); }

// As with vertices, the indices aren't kept and have to be written again after Restore.
void CIndexBuffer_D3D9::Invalidate(bool /*bLost*/) {
    ReleaseAndClear(m_pBuffer);
    m_pLocked = nullptr;
    m_bLocked = false;
}

void CIndexBuffer_D3D9::Restore() {
    IDirect3DDevice9* pDevice = m_pDriver->GetDevice();
    if (m_pBuffer || !pDevice)
        return;
    // Any index size other than kIndex32 is treated as 16 bits. 600 indices take 2400 bytes in the
    // wide form and 1200 in the narrow one, and the device format must agree with that choice.
    const bool b32 = m_nIndexSize == kIndex32;
    const uint32_t nBytes = static_cast<uint32_t>(m_nIndexCount) * (b32 ? 4u : 2u);
    const HRESULT hr = pDevice->CreateIndexBuffer(
        nBytes, m_bDynamic ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : D3DUSAGE_WRITEONLY,
        b32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_pBuffer, nullptr);
    if (FAILED(hr)) {
        m_pBuffer = nullptr;
        throw CException("CIndexBuffer_D3D9::CreateIndexBuffer() : FAILED : %s, Indices = %d, IndexSize = %d",
                         D3D9ErrorToString(hr), m_nIndexCount, b32 ? 4 : 2);
    }
}

// Discard is passed on only for dynamic buffers, since Direct3D 9 allows it for no others.
// Otherwise a plain lock is used, which may wait until the device has finished with the buffer.
int32_t CIndexBuffer_D3D9::Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) {
    void* pData = nullptr;
    const HRESULT hr =
        m_pBuffer ? m_pBuffer->Lock(nOffset, nSize, &pData, (m_bDynamic && bDiscard) ? D3DLOCK_DISCARD : 0)
                  : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        throw CException("CIndexBuffer_D3D9::Lock() : %s", D3D9ErrorToString(hr));
    m_bLocked = true;
    m_pLocked = pData;
    return 1;
}

void CIndexBuffer_D3D9::Unlock() {
    if (m_pBuffer && m_bLocked)
        m_pBuffer->Unlock();
    m_bLocked = false;
    m_pLocked = nullptr;
}

// ---- shaders --------------------------------------------------------------------------------------------------

CPixelShader_D3D9::CPixelShader_D3D9(CGraphics_D3D9* pOwner)
    : CDeviceObject(pOwner, &pOwner->GetDeviceObjectManager()) {
    throw CException("Engine::Graphics::CPixelShader_D3D9 : FAILED : NOT IMPLEMENTED");
}

CVertexShader_D3D9::CVertexShader_D3D9(CGraphics_D3D9* pOwner)
    : CDeviceObject(pOwner, &pOwner->GetDeviceObjectManager()) {
    throw CException("Engine::Graphics::CVertexShader_D3D9 : FAILED : NOT IMPLEMENTED");
}

// ---- the driver's create and render-target slots --------------------------------------------------------------

CRefPtr<CHardwareTexture> CGraphics_D3D9::CreateHardwareTexture(const CHardwareTextureDesc& desc) {
    CRefPtr<CHardwareTexture_D3D9> pTexture(new CHardwareTexture_D3D9(this));
    // A false result from Create becomes a logged null return, while exceptions thrown during
    // creation pass through. Callers have to handle both.
    if (!pTexture->Create(desc)) {
        CLogger::GetInstance().Printf("CGraphics_D3D9::CreateHardwareTexture() : FAILED");
        return nullptr;
    }
    return pTexture;
}

// An index outside the list, negative ones included, gives null, which CreateHardwareVideoTexture
// then rejects with an exception.
CRefPtr<CReferenced> CGraphics_D3D9::GetVideoTextureFormatEntry(int32_t nIndex) const {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_videoFormatsD3D9.size())
        return nullptr;
    return CRefPtr<CReferenced>(m_videoFormatsD3D9[static_cast<size_t>(nIndex)].Get());
}

CRefPtr<CHardwareVideoTexture> CGraphics_D3D9::CreateHardwareVideoTexture(CRefPtr<CReferenced> pFormat,
                                                                          int32_t nWidth, int32_t nHeight) {
    // The cast gives null both for a missing format and for one that isn't a Direct3D 9 entry, so
    // one test covers both.
    CRefPtr<CTextureFormat_D3D9> pEntry(dynamic_cast<CTextureFormat_D3D9*>(pFormat.Get()));
    if (!pEntry)
        throw CException("CHardwareVideoTexture_D3D9::Create() : FAILED : No video format");
    // The counted pointer takes the object before Create runs, so it is destroyed if Create
    // throws.
    CRefPtr<CHardwareVideoTexture_D3D9> pTexture(new CHardwareVideoTexture_D3D9(this));
    pTexture->Create(pEntry, nWidth, nHeight);
    return pTexture;
}

CRefPtr<CRenderTarget> CGraphics_D3D9::CreateRenderTargetIn(int32_t nWidth, int32_t nHeight,
                                                           CRefPtr<CTextureFormat_D3D9> pEntry) {
    CRefPtr<CRenderTarget_D3D9> pTarget(new CRenderTarget_D3D9(this));
    pTarget->Create(nWidth, nHeight, pEntry);
    return pTarget;
}

// Takes the first entry whose pixel format matches exactly. There is no fallback to a similar
// format as there is for textures; without a match it throws.
CRefPtr<CRenderTarget> CGraphics_D3D9::CreateRenderTarget(int32_t nWidth, int32_t nHeight,
                                                          const CPixelFormat& format) {
    for (const CRefPtr<CTextureFormat_D3D9>& pEntry : m_formatsD3D9)
        if (pEntry->m_Format == format)
            return CreateRenderTargetIn(nWidth, nHeight, pEntry);
    throw CException("CRenderTarget_D3D9::Create(...) : FAILED");
}

// Calls Restore at once so the buffer is ready to lock. If there is no device yet, the object is
// still returned, and Lock throws until a later Restore succeeds.
CRefPtr<CVertexBuffer> CGraphics_D3D9::CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize, int32_t nFormat,
                                                          bool bDynamic) {
    CRefPtr<CVertexBuffer_D3D9> pBuffer(
        new CVertexBuffer_D3D9(this, nVertices, nVertexSize, static_cast<uint32_t>(nFormat), bDynamic));
    pBuffer->Restore();
    return pBuffer;
}

// The index size comes before the count here and in the CIndexBuffer_D3D9 constructor, but the
// base class takes the count first. Both are int32_t, so the compiler won't notice a swap.
CRefPtr<CIndexBuffer> CGraphics_D3D9::CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices, bool bDynamic) {
    CRefPtr<CIndexBuffer_D3D9> pBuffer(new CIndexBuffer_D3D9(this, nIndexSize, nIndices, bDynamic));
    pBuffer->Restore();
    return pBuffer;
}

// Ends in the constructor's exception, so callers never receive an object; CreateVertexShader
// behaves the same way.
CRefPtr<CReferenced> CGraphics_D3D9::CreatePixelShader() {
    return CRefPtr<CReferenced>(new CPixelShader_D3D9(this));
}

CRefPtr<CReferenced> CGraphics_D3D9::CreateVertexShader() {
    return CRefPtr<CReferenced>(new CVertexShader_D3D9(this));
}

// The target is activated before it is stored. If SetActive throws, the driver still names the
// previous target as current. Null and targets of another driver are refused.
void CGraphics_D3D9::SetRenderTarget(CRefPtr<CRenderTarget> pTarget) {
    auto* pD3D9 = dynamic_cast<CRenderTarget_D3D9*>(pTarget.Get());
    if (!pD3D9)
        throw CException("CGraphics_D3D9::SetRenderTarget(...) : FAILED : No render target given");
    pD3D9->SetActive();
    m_pCurrentTarget = pTarget;
    m_pRenderTarget = pTarget;
}

CRefPtr<CRenderTarget> CGraphics_D3D9::GetRenderTarget() const { return m_pCurrentTarget; }

CRefPtr<CRenderTarget> CGraphics_D3D9::GetDefaultRenderTarget() const { return m_pDefaultTarget; }

}  // namespace Engine::Graphics
