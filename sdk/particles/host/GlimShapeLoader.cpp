/*
 * Serves the frames of animated sprites to the particle library as shape images. OpenShape loads a
 * sprite file through the context set beforehand and wraps it in a source, which holds a reference
 * to the file until CloseShape deletes it. GetFrameCount validates a sprite's frames, while
 * GetFrame repeats none of those checks and reads just the first part of the frame asked for.
 */
#include "sdk/particles/host/GlimShapeLoader.h"

#include "engine/core/Exception.h"
#include "engine/core/Path.h"
#include "sdk/particles/host/GlimGraphicsDevice.h"

namespace Engine {

using Graphics::SprFile::CAnimSprite;
using Graphics::SprFile::CImage;

namespace {

CString TextOrEmpty(const char* pText)
{
    return CString(pText ? pText : "");
}

}  // namespace

const char* CGlimSpriteShapeSource::GetName() const
{
    const CString& name = m_pFile->GetFileName();
    return name.IsEmpty() ? nullptr : name.CStr();
}

void CGlimSpriteShapeSource::CheckFrames(const CAnimSprite& sprite) const
{
    const CString path = ToForwardSlashes(m_pFile->GetFileName());
    for (const SprSDK::CSprFrame& frame : sprite.m_Frames) {
        // GetFrame hands over the texture and rectangle of one part, so a frame cut into several
        // would lose the others.
        if (frame.m_Parts.size() != 1)
            throw CException("Sprite named '%s' in '%s' has more than one frame part", sprite.m_Name.CStr(),
                             path.CStr());
        if (!(sprite.m_Flags & SprSDK::CAnimSpriteData::kFlagSimple))
            throw CException("Sprite named '%s' in '%s' has been cropped. Please make sure 'Auto Crop' is off for "
                             "Glim shapes.",
                             sprite.m_Name.CStr(), path.CStr());
    }
}

int32_t CGlimSpriteShapeSource::GetFrameCount(const char* pName)
{
    const CAnimSprite& sprite = *m_pFile->FindAnimSprite(TextOrEmpty(pName));
    CheckFrames(sprite);
    // A sprite without frames still counts as 1; GetFrame then answers index 0 with null and a
    // size of 0.
    return sprite.m_Frames.empty() ? 1 : static_cast<int32_t>(sprite.m_Frames.size());
}

GlimParticles::GlimGraphics::IGlimTexture* CGlimSpriteShapeSource::GetFrame(const char* pName, int32_t nIndex,
                                                                           int32_t& nWidth, int32_t& nHeight,
                                                                           float& fLeft, float& fTop, float& fRight,
                                                                           float& fBottom)
{
    // Cleared before the checks, so the early returns report a size of 0; they leave the four
    // rectangle arguments untouched.
    nWidth = 0;
    nHeight = 0;
    const CAnimSprite& sprite = *m_pFile->FindAnimSprite(TextOrEmpty(pName));
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= sprite.m_Frames.size())
        return nullptr;
    const SprSDK::CSprFrame& frame = sprite.m_Frames[static_cast<size_t>(nIndex)];
    if (frame.m_Parts.empty())
        return nullptr;
    const SprSDK::CSprFramePart& part = frame.m_Parts[0];
    const Graphics::SprFile::CFrameUV uv = CAnimSprite::GetFrameUV(part);
    fLeft = uv.m_Left;
    fTop = uv.m_Top;
    fRight = uv.m_Right;
    fBottom = uv.m_Bottom;
    nWidth = frame.m_Width;
    nHeight = frame.m_Height;
    if (sprite.m_Scale != 256) {
        // The scale is in 256ths and adding 128 rounds to nearest: width 33 at scale 128 gives
        // (4224 + 128) / 256 = 17. The 64-bit product keeps a large size from overflowing.
        nWidth = static_cast<int32_t>((int64_t{nWidth} * sprite.m_Scale + 128) / 256);
        nHeight = static_cast<int32_t>((int64_t{nHeight} * sprite.m_Scale + 128) / 256);
    }
    // The pages of a run-time sprite file are its own images.
    const auto* pPage = static_cast<const CImage*>(part.m_pImage);
    // A part without a page still yields a texture object, one that wraps null, so a null result
    // here means only that the frame or its part is absent.
    return new CGlimFrameTexture(pPage ? pPage->m_pTexture : nullptr);
}

GlimParticles::IGlimShapeSource* CGlimShapeLoader::OpenShape(const char* pSourceName, const char* pName)
{
    if (!m_pContext)
        return nullptr;
    const CString path = TextOrEmpty(pSourceName);
    CRefPtr<Graphics::CSprFile> pFile;
    try {
        pFile = m_nLookupMode != 0 ? m_pContext->GetManager()->LoadFile(*m_pContext, path, true)
                                   : Graphics::FindSprFile(*m_pContext, path);
    } catch (const CException& e) {
        // Thrown again with the shape's name in front, since the inner message comes from the
        // sprite loading and knows nothing of the shape.
        throw CException("Error occurred during loading spr file for Glim shape '%s': '%s'", pName ? pName : "",
                         e.GetMessage().CStr());
    }
    return new CGlimSpriteShapeSource(std::move(pFile));
}

}  // namespace Engine
