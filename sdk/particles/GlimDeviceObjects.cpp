// The textures of a file's shape frames and mesh bitmaps. Images stored in the file are decoded here, or handed to
// the graphics to decode when the library asks for that; the encoded bytes stay with the file so that the textures
// can be made again after the device is lost.

#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimLibrary.h"

#include <memory>

namespace GlimParticles {

namespace {

using GlimGraphics::CGlimGraphicsException;
using GlimGraphics::IGlimBitmap;
using GlimGraphics::IGlimGraphics;
using GlimGraphics::IGlimTexture;

// The larger side of a frame is 64 units.
void SetUnits(CGlimShapeFrame& frame, int32_t nWidth, int32_t nHeight)
{
    const auto w = static_cast<float>(nWidth);
    const auto h = static_cast<float>(nHeight);
    frame.m_fWidth = nWidth <= nHeight ? kGlimFrameUnits * w / h : kGlimFrameUnits;
    frame.m_fHeight = nHeight <= nWidth ? kGlimFrameUnits * h / w : kGlimFrameUnits;
}

// A bitmap of an encoded image: wrapped for the graphics to decode, or decoded into pixels, which the caller keeps
// until the texture is made. The graphics' result code.
int32_t DecodeBitmap(const CGlimLibrary& library, const std::vector<uint8_t>& bytes,
                     Engine::Graphics::CImageBuffer& pixels, IGlimBitmap** ppBitmap)
{
    IGlimGraphics& graphics = *library.GetGraphics();
    if (library.GetFlags() & CGlimLibrary::kFlagEncodedBitmaps)
        return graphics.CreateEncodedBitmap(ppBitmap, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
    Engine::Graphics::CImageMemoryStream stream(bytes.data(), bytes.size());
    Engine::Graphics::CImageLoadOptions options;
    options.m_DefaultAlpha = 255;
    options.m_bDecodeDDS = 1;
    options.m_bDecodePVR = 1;
    if (!Engine::Graphics::CBitmapIO::Load(stream, pixels, options) ||
        !(pixels.m_Format == Engine::Graphics::CPixelFormat::R8G8B8A8) || !pixels.m_pPixels)
        throw CGlimGraphicsException(-1, "Unable to load bitmap");
    return graphics.CreateBitmap(ppBitmap, pixels.m_pPixels, pixels.m_Width, pixels.m_Height);
}

// A texture of an encoded image, with the size its bitmap reports; a negative result throws the message.
IGlimTexture* CreateTexture(const CGlimLibrary& library, const std::vector<uint8_t>& bytes, const char* pFailure,
                            int32_t& nWidth, int32_t& nHeight)
{
    Engine::Graphics::CImageBuffer pixels;
    IGlimBitmap* pBitmap = nullptr;
    int32_t nResult = DecodeBitmap(library, bytes, pixels, &pBitmap);
    if (nResult < 0)
        throw CGlimGraphicsException(nResult, "%s", pFailure);
    const std::unique_ptr<IGlimBitmap> bitmap(pBitmap);
    IGlimTexture* pTexture = nullptr;
    nResult = library.GetGraphics()->CreateTexture(&pTexture, bitmap.get());
    if (nResult < 0)
        throw CGlimGraphicsException(nResult, "%s", pFailure);
    nWidth = bitmap ? bitmap->m_nWidth : 0;
    nHeight = bitmap ? bitmap->m_nHeight : 0;
    return pTexture;
}

}  // namespace

void CGlimFile::CreateDeviceObjects()
{
    if (!m_pLibrary->GetGraphics())
        throw CGlimException("CGlimFile::CreateDeviceObjects(...) : FAILED : the particle library has no graphics");

    // Shapes no layer uses lost their frames when the file was read, unless the library keeps them.
    for (const std::unique_ptr<CGlimShape>& pShape : m_shapes)
        for (size_t i = 0; i < pShape->m_frames.size(); ++i) {
            CGlimShapeFrame& frame = *pShape->m_frames[i];
            if (frame.m_pTexture)
                continue;
            int32_t nWidth = 0;
            int32_t nHeight = 0;
            if (pShape->m_bExternal) {
                if (!pShape->m_pSource)
                    continue;
                frame.m_pTexture =
                    pShape->m_pSource->GetFrame(NoneWhenEmpty(pShape->m_name), static_cast<int32_t>(i), nWidth,
                                                nHeight, frame.m_fLeft, frame.m_fTop, frame.m_fRight, frame.m_fBottom);
                if (nWidth > 0 && nHeight > 0)
                    SetUnits(frame, nWidth, nHeight);
                continue;
            }
            IGlimTexture* pTexture = CreateTexture(*m_pLibrary, frame.m_bytes, "Can't create shape texture", nWidth,
                                                   nHeight);
            if (nWidth <= 0 || nHeight <= 0) {
                pTexture->Release();
                throw CGlimGraphicsException(-1,
                                             "You must call SetSize for encoded bitmaps during creation of texture");
            }
            frame.m_pTexture = pTexture;
            SetUnits(frame, nWidth, nHeight);
        }

    for (const std::unique_ptr<CGlimMeshBitmap>& pBitmap : m_meshes.m_bitmaps)
        if (!pBitmap->m_pTexture) {
            int32_t nWidth = 0;
            int32_t nHeight = 0;
            pBitmap->m_pTexture = CreateTexture(*m_pLibrary, pBitmap->m_bytes, "Can't create mesh bitmap", nWidth,
                                                nHeight);
        }
}

}  // namespace GlimParticles
