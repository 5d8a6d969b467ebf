/*
 * Turns playback time into a frame number, frame parts into texture coordinates, and a frame's
 * parts into a standalone bitmap. The sprite reaches its run-time file through its owner; that
 * file supplies the pool behind the shared instance, which is built on first request and given
 * back on destruction. Composing a bitmap needs the decoded pixels of the images the frame uses,
 * so it is refused for sprites flagged to free them after creation.
 */
#include "engine/core/Exception.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <cmath>
#include <new>

namespace Engine::Graphics::SprFile {

namespace {

const char kGenerateFailed[] =
    "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : 'Free Sprite After Create' must be turned off "
    "for sprite '%s' in '%s'";

// k = rate x time truncated as the 64-bit conversion of x86 does it: a value out of range (or not a number) becomes
// the lowest 64-bit integer.
int64_t TruncateToInt64(double value)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // lands here. The upper bound itself is excluded because 2^63 does not fit and casting it
    // would be undefined.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

}  // namespace

CAnimSprite::~CAnimSprite()
{
    if (CSpriteInstance* pShared = m_pSharedInstance) {
        // The instance lives in a pool block through placement new, so it is destroyed by an
        // explicit destructor call and its block is handed back to the pool rather than deleted.
        pShared->Detach();
        m_pSharedInstance = nullptr;
        CSprFile* pFile = GetFile();
        pShared->~CSpriteInstance();
        if (pFile != nullptr)
            pFile->GetInstancePool().Free(pShared);
    }
}

// Splits the elapsed frame count k into a pass number q and a position r within the pass; -1 means
// no frames or playback finished. With 4 frames at rate 12 and time 0.5, k is 6, q is 1 and r is
// 2: a repeat count of 1 gives -1, endless play gives frame 2, and endless ping-pong gives 4 - 2 -
// 1 = 1. A single frame ignores the repeat count.
int32_t CAnimSprite::GetFrameIndex(double time, int32_t n, const SprSDK::CSprAnimation& animation)
{
    if (n == 1)
        return 0;
    if (n <= 0)
        return -1;
    const double product = static_cast<double>(animation.m_FrameRate) * time;
    // Keeps the low 32 bits only; the out-of-range value INT64_MIN therefore becomes 0, the first
    // frame of the first pass.
    const auto k = static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(product)));
    const auto count = static_cast<uint32_t>(n);
    uint32_t q = k / count;
    const uint32_t r = k % count;
    bool bForward = true;
    if (animation.m_bPingPong) {
        bForward = (q & 1u) == 0;
        // A forward and a backward pass together count as one repeat, so the direction must be
        // taken from the lowest bit before it is shifted out.
        q >>= 1;
    }
    int32_t result = (animation.m_RepeatCount != 0 && q >= animation.m_RepeatCount) ? -1 : static_cast<int32_t>(r);
    if (animation.m_bPingPong && result != -1 && !bForward)
        result = n - result - 1;
    // Applied after the ping-pong mirroring, so on a backward pass the two cancel out.
    if (animation.m_bReverse && result != -1)
        result = n - result - 1;
    return result;
}

float CAnimSprite::GetScaleFactor(const SprSDK::CAnimSpriteData& sprite)
{
    if (sprite.m_Scale == 256)
        return 1.0f;
    if (sprite.m_Scale == 512)
        return 0.5f;
    // The reciprocal was rounded down: scale 384 has 170, giving about 0.664 instead of 0.667.
    return static_cast<float>(sprite.m_ScaleReciprocal) / 256.0f;
}

CFrameUV CAnimSprite::GetFrameUV(const SprSDK::CSprFramePart& part)
{
    float width = 0.0f;
    float height = 0.0f;
    if (const AnimSDK::CAnimBitmap* pImage = part.m_pImage) {
        width = static_cast<float>(pImage->m_Width);
        height = static_cast<float>(pImage->m_Height);
        // A page that is not decoded has the size of its profile's pages.
        if ((pImage->m_Width == 0 || pImage->m_Height == 0) && pImage->m_pProfile != nullptr) {
            width = static_cast<float>(pImage->m_pProfile->m_PageWidth);
            height = static_cast<float>(pImage->m_pProfile->m_PageHeight);
        }
    }
    // A page of unknown size yields coordinates of 0 instead of a division by zero.
    const float iw = width != 0.0f ? 1.0f / width : 0.0f;
    const float ih = height != 0.0f ? 1.0f / height : 0.0f;
    CFrameUV uv;
    uv.m_Left = static_cast<float>(part.m_Left) * iw;
    uv.m_Top = static_cast<float>(part.m_Top) * ih;
    if (part.m_bRotated) {
        // Width and height trade places in the page: a part with left 10, top 20, right 40, bottom
        // 30 covers x 10 to 20 and y 20 to 50 there.
        uv.m_Right = static_cast<float>(part.m_Left + part.m_Bottom - part.m_Top) * iw;
        uv.m_Bottom = static_cast<float>(part.m_Top + part.m_Right - part.m_Left) * ih;
    } else {
        uv.m_Right = static_cast<float>(part.m_Right) * iw;
        uv.m_Bottom = static_cast<float>(part.m_Bottom) * ih;
    }
    return uv;
}

CSprFile* CAnimSprite::GetFile() const
{
    return m_pOwner != nullptr ? static_cast<CSprFileData*>(m_pOwner)->m_pFile : nullptr;
}

CSpriteInstance* CAnimSprite::GetSharedInstance()
{
    // Created lazily; the sprite must belong to a file by then, since the block comes from that
    // file's pool.
    if (m_pSharedInstance == nullptr) {
        CSprFile* pFile = GetFile();
        void* pBlock = pFile->GetInstancePool().Allocate();
        m_pSharedInstance = new (pBlock) CSpriteInstance(pFile, this, pFile->GetGraphics());
    }
    return m_pSharedInstance;
}

void CAnimSprite::MarkFrameImagesUsed(int32_t frame)
{
    if (frame < 0 || static_cast<size_t>(frame) >= m_Frames.size())
        return;
    for (SprSDK::CSprFramePart& part : m_Frames[static_cast<size_t>(frame)].m_Parts)
        if (part.m_pImage != nullptr)
            static_cast<CImage*>(part.m_pImage)->m_bInUse = true;
}

void CAnimSprite::MarkImagesUsed()
{
    for (size_t i = 0; i < m_Frames.size(); ++i)
        MarkFrameImagesUsed(static_cast<int32_t>(i));
}

void CAnimSprite::GenerateBitmap(CRefPtr<CBitmap>& out, int32_t frame)
{
    const CSprFile* pFile = GetFile();
    const char* fileName = pFile != nullptr ? pFile->GetFileName().CStr() : "";
    if ((m_Flags & kFlagFreeAfterCreate) != 0)
        throw CException(kGenerateFailed, m_Name.CStr(), fileName);
    if (frame < 0 || static_cast<size_t>(frame) >= m_Frames.size())
        frame = 0;

    int32_t width = 0;
    int32_t height = 0;
    GetFrameSize(*this, frame, width, height);
    // The caller's reference is replaced before any part is checked, so an exception further down
    // leaves it holding an incomplete bitmap.
    out = CRefPtr<CBitmap>(new CBitmap());
    out->Create(width, height);
    if (m_Frames.empty())
        return;

    for (const SprSDK::CSprFramePart& part : m_Frames[static_cast<size_t>(frame)].m_Parts) {
        const auto* pImage = static_cast<const CImage*>(part.m_pImage);
        if (pImage == nullptr || !pImage->HasDecodedPixels())
            throw CException(kGenerateFailed, m_Name.CStr(), fileName);
        CRefPtr<CBitmap> pSource = pImage->m_pDecoded;
        if (!(pSource->m_Format == CPixelFormat::R8G8B8A8)) {
            // Converts into a temporary, leaving the image's own decoded bitmap in its format.
            CRefPtr<CBitmap> pConverted(new CBitmap());
            if (!pConverted->Create(pSource->m_Width, pSource->m_Height) ||
                !CPixelConverter::Convert(pSource->m_Width, pSource->m_Height, pSource->m_Format,
                                          pSource->m_pPixels, 0, CPixelFormat::R8G8B8A8, pConverted->m_pPixels, 0,
                                          0, 0))
                throw CException(
                    "Graphics::SprFile::CAnimSprite::GenerateBitmap(...) : FAILED : Uncovertable sprite bitmap "
                    "format in '%s', '%s'",
                    m_Name.CStr(), fileName);
            pSource = pConverted;
        }
        const Geometry::CPoint source{part.m_Left, part.m_Top};
        const Geometry::CPoint destination{part.m_OffsetX, part.m_OffsetY};
        const Geometry::CPoint size{part.m_Right - part.m_Left, part.m_Bottom - part.m_Top};
        if (part.m_bRotated)
            out->CopyRectTransposed(destination, pSource, source, size);
        else
            CBitmap::CopyRect(source, destination, *out, pSource, size);
    }
}

}  // namespace Engine::Graphics::SprFile
