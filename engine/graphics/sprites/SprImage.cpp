/*
 * Brings a texture page in line with its in-use flag, first the decoded pixels and then the
 * texture made from them. Decode loads into the image's own buffer and moves the result to
 * m_pDecoded, from which UpdateTexture creates the texture, so a used page without a texture must
 * be decoded first. For an unused page Decode does nothing and UpdateTexture releases the texture.
 */
#include "engine/core/Exception.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprProfile.h"

namespace Engine::Graphics::SprFile {

CImage::CImage(SprSDK::CSprFile* pOwner) : AnimSDK::CAnimBitmap(pOwner), m_pDecoded(new CBitmap())
{
}

CImage::~CImage() = default;

CSprFile* CImage::GetFile() const
{
    // The cast relies on the owner being a CSprFileData whenever it is set.
    return m_pOwner != nullptr ? static_cast<CSprFileData*>(m_pOwner)->m_pFile : nullptr;
}

bool CImage::IsTextureReady() const
{
    if (!m_pTexture.IsLive())
        return false;
    const CHardwareTexture* pDevice = m_pTexture->GetHardwareTexture();
    // Only a live device texture that is not created counts as not ready. The loader task then
    // queues a texture job, and UpdateTexture restores it.
    return pDevice == nullptr || !pDevice->IsAlive() || pDevice->IsCreated();
}

void CImage::FreeDecodedPixels()
{
    if (!m_pDecoded)
        return;
    CImageBuffer nothing;
    // Taking over an empty buffer drops the pixels but keeps the bitmap object itself.
    m_pDecoded->TakePixels(nothing);
}

void CImage::Decode(CStream& stream, const uint8_t* pBase)
{
    if (!m_bInUse)
        return;
    LoadImageFromSprFile(stream, pBase);
    MovePixelsToDecoded();
}

void CImage::MovePixelsToDecoded()
{
    if (!m_pDecoded)
        m_pDecoded = CRefPtr<CBitmap>(new CBitmap());
    if (m_pPixels != nullptr) {
        m_pDecoded->TakePixels(*this);
        return;
    }
    // A load that gave no pixels also clears the earlier ones, so no stale page stays behind.
    FreeDecodedPixels();
}

void CImage::ReleaseTexture()
{
    if (m_pTexture) {
        // Moved to a local first, so the image has already let go of the texture while the set
        // removes it.
        CRefPtr<CTexture> pTexture = std::move(m_pTexture);
        if (CSprFile* pFile = GetFile())
            pFile->GetTextureSet().RemoveTexture(pTexture);
    }
    m_TextureIndex = -1;
}

bool CImage::UpdateTexture()
{
    if (!m_bInUse) {
        ReleaseTexture();
        return true;
    }
    // A live texture is kept and at most restored; changed pixels are not uploaded here.
    if (m_pTexture.IsLive()) {
        CHardwareTexture* pDevice = m_pTexture->GetHardwareTexture();
        if (pDevice != nullptr && pDevice->IsAlive() && !pDevice->IsCreated())
            pDevice->Restore();
        return true;
    }

    CSprFile* pFile = GetFile();
    if (pFile == nullptr || pFile->GetGraphics() == nullptr || pFile->GetGraphics()->GetTextureManager() == nullptr ||
        !HasDecodedPixels())
        return false;
    // The pixels may be dropped with the upload only when every sprite drawn from this page allows it.
    bool bAllFree = true;
    // A page that no sprite draws from keeps both starting values, so its pixels may be dropped.
    // With two sprites using it, one without the free flag is enough to keep them.
    bool bAnySecondOption = false;
    for (const SprSDK::CAnimSpriteData* pSprite : pFile->GetData().m_Sprites) {
        bool bUses = false;
        for (const SprSDK::CSprFrame& frame : pSprite->m_Frames) {
            for (const SprSDK::CSprFramePart& part : frame.m_Parts)
                if (part.m_pImage == this) {
                    bUses = true;
                    break;
                }
            if (bUses)
                break;
        }
        if (!bUses)
            continue;
        if ((pSprite->m_Flags & SprSDK::CAnimSpriteData::kFlagFreeAfterCreate) == 0)
            bAllFree = false;
        if ((pSprite->m_Flags & SprSDK::CAnimSpriteData::kFlagSecondOption) != 0)
            bAnySecondOption = true;
    }
    const SprSDK::CSprProfile* pProfile = m_pProfile;
    // Without a profile these are the same values a new CSprProfile starts with.
    const int32_t colorDither = pProfile != nullptr ? static_cast<int32_t>(pProfile->m_ColorDither) : 1;
    const int32_t bitDepth = pProfile != nullptr ? static_cast<int32_t>(pProfile->m_BitDepth) : 8;
    const int32_t alphaDither = pProfile != nullptr ? static_cast<int32_t>(pProfile->m_AlphaDither) : 0;
    try {
        pFile->GetTextureSet().AddTexture(m_pTexture, m_pDecoded, bAnySecondOption, nullptr, bAllFree, alphaDither,
                                          bitDepth, colorDither);
    } catch (const CException&) {
        // Cleared so that a failed attempt leaves no texture set and a later call can try again.
        m_pTexture = nullptr;
        return false;
    }
    if (!m_pTexture.IsLive())
        return false;
    m_TextureIndex = m_Index;
    return true;
}

}  // namespace Engine::Graphics::SprFile
