/*
 * Plays a video on a quad: picks the frame due at the current time, has the decoder produce it,
 * and puts it into a texture. Init builds the chain of source stream, decoder and texture; after
 * that, DecodeBeforeTime uploads a picture when a new one is due, and Draw can run at any rate
 * with whatever the texture holds. There are two texture paths: a video texture that takes the YUV
 * planes as they are, and an ordinary texture for which the picture is converted first. The clock
 * is the soundtrack's play position where there is one, otherwise the caller's time. The decoder
 * reads from the stream for as long as it exists, so it has to go before the stream and its bytes.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/app/Application.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/DemoRecorder.h"
#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/CpuInfo.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Stream.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/video/BufferedDecoder.h"
#include "engine/video/VideoDecoderVP8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Engine::Video {

using namespace Graphics;

namespace {

// The attribute as a boolean; absent or malformed keeps the default.
bool ReadBool(const CXMLElement* pSettings, const char* pName, bool bDefault) {
    if (!pSettings)
        return bDefault;
    const CXMLAttrList& attributes = pSettings->GetAttributes();
    const int nIndex = attributes.FindIndex(pName);
    bool bValue = bDefault;
    if (nIndex >= 0 && attributes[nIndex].TryGetBoolValue(bValue))
        return bValue;
    // Returns the default itself and not bValue, so the result does not depend on what a failed
    // parse left in it.
    return bDefault;
}

}  // namespace

// Only writes to the log; playback goes on. The counters exist once the decoder's Init has run, so
// this must come after it. A buffered decoder is looked through to the one inside it.
void CVideoPlayer::ReportDamagedHeader(CStream* pStream) const {
    const auto* pBuffered = dynamic_cast<const CBufferedDecoder*>(m_pDecoder.get());
    const auto* pVP8 = dynamic_cast<const CVideoDecoderVP8*>(pBuffered ? &pBuffered->GetInner() : m_pDecoder.get());
    if (!pVP8)
        return;
    const auto* pFile = dynamic_cast<const CFileManager::CFile*>(pStream);
    // A stream that is not a file from the file manager is logged with an empty name.
    const char* pName = pFile ? pFile->GetPath().CStr() : "";
    CLogger& log = CLogger::GetInstance();
    // A video of no time base shows its first picture and ends at once.
    if (pVP8->GetFrameRate() == 0.0 && pVP8->GetFrameCount() > 1)
        log.Printf("CVideoPlayer::Init(...) : '%s' : No frame rate (time base %u/%u), the video ends at once", pName,
                   pVP8->GetScaleField(), pVP8->GetRateField());
    // 0 is a count left unwritten, which is common.
    if (pVP8->GetStatedFrameCount() != 0 &&
        pVP8->GetStatedFrameCount() != static_cast<uint32_t>(pVP8->GetFrameCount()))
        log.Printf("CVideoPlayer::Init(...) : '%s' : The header states %u frames, the file holds %d", pName,
                   pVP8->GetStatedFrameCount(), pVP8->GetFrameCount());
}

// The order matters: Close ends the decoder, which may have a thread reading the memory stream;
// then the stream goes, and last the bytes it was given.
CVideoPlayer::~CVideoPlayer() {
    Close();
    m_pMemoryStream.reset();
    m_memoryCopy.clear();
    m_pSoundtrack = nullptr;
}

void CVideoPlayer::Init(CGraphics* pGraphics, CStream* pStream, Sound::CSampleFile* pSoundtrack,
                        bool bLoadIntoMemory) {
    const CApplication* pApp = pGraphics->GetApplication();
    // Remembered for ClockTime, which ignores the soundtrack while a demo is played or recorded
    // and follows the caller's time instead.
    m_bDemo = pApp && (pApp->GetDemoPlayer() || dynamic_cast<CDemoRecorder*>(pApp->GetDemoPassThrough()));
    m_bEnded = false;
    const auto* pFile = dynamic_cast<const CFileManager::CFile*>(pStream);
    m_path = pFile ? pFile->GetPath() : CString();

    CStream* pSource = pStream;
    if (bLoadIntoMemory) {
        // Loads from the stream's current position to its end, so a video that starts inside a
        // larger stream works too. A position past the end counts as 0 bytes.
        const int nSize = std::max(pStream->GetSize() - pStream->Tell(), 0);
        // The buffer only grows and is reused by a later load. The memory stream is therefore
        // given nSize and not the buffer's size, which keeps bytes of an earlier, longer video out
        // of it.
        if (m_memoryCopy.size() < static_cast<size_t>(nSize))
            m_memoryCopy.resize(static_cast<size_t>(nSize));
        const int nRead = pStream->Read(m_memoryCopy.data(), nSize);
        if (nRead != nSize)
            CArchive::ThrowReadError(nSize, std::max(nRead, 0));
        m_pMemoryStream = std::make_unique<CMemFile>(m_memoryCopy.data(), nSize);
        pSource = m_pMemoryStream.get();
    }

    const CXMLElement* pRoot = pApp ? pApp->GetSettingsRoot() : nullptr;
    const CXMLElement* pSettings = pRoot ? pRoot->FindChild("video") : nullptr;
    const bool bHardware = ReadBool(pSettings, "hardware_yuv_decode", false);
    // Decoding ahead needs a thread of its own, so it is on by default only with more than one
    // processor. The setting overrides this either way.
    const bool bBuffered = ReadBool(pSettings, "decode_buffer", CCpuInfo::Get().m_nProcessors > 1);

    if (bBuffered)
        m_pDecoder = std::make_unique<CBufferedDecoder>(new CVideoDecoderVP8, CBufferedDecoder::kDefaultCapacity);
    else
        m_pDecoder = std::make_unique<CVideoDecoderVP8>();
    m_pDecoder->Init(pSource);
    // Gets the caller's stream and not pSource, since a memory stream has no path to name in the
    // log.
    ReportDamagedHeader(pStream);
    // The frame due is the rate times the clock: at the rate of a damaged time base (near 10^9 frames a second)
    // it would pass every frame index within seconds and the picture would freeze.
    const double fFrameRate = m_pDecoder->GetFrameRate();
    // Written as a negated range so that a NaN rate fails as well. A rate of 0, meaning unknown,
    // passes.
    if (!(fFrameRate >= 0.0 && fFrameRate <= kMaxFrameRate))
        throw CException("CVideoPlayer::Init(...) : FAILED : Wrong frame rate (%g)", fFrameRate);

    m_pGraphics = pGraphics;
    m_pSoundtrack = CRefPtr<Sound::CSampleFile>(pSoundtrack);
    m_pDecoder->GetSize(m_nWidth, m_nHeight);
    // A negative start time means the clock has not started; ClockTime sets it on first use. With
    // the current frame at -1, even frame 0 counts as new.
    m_fStartTime = -1.0;
    m_nCurrentFrame = -1;

    CRefPtr<CReferenced> pFormat;
    for (size_t i = 0; i < pGraphics->m_videoTextureFormats.size(); ++i)
        if (pGraphics->m_videoTextureFormats[i] == CPixelFormat::YV12) {
            pFormat = pGraphics->GetVideoTextureFormatEntry(static_cast<int32_t>(i));
            break;
        }
    if (bHardware) {
        // A failure here does not stop the video: it is logged and the ordinary texture below
        // takes over.
        try {
            m_pVideoTexture = pGraphics->CreateHardwareVideoTexture(pFormat, m_nWidth, m_nHeight);
        } catch (const CException& e) {
            CLogger::GetInstance().Printf("CVideoPlayer::Init(...) : CreateHardwareVideoTexture(...) : FAILED : %s",
                                          e.GetMessage().CStr());
            m_pVideoTexture = nullptr;
        }
    }
    // Covers both cases, the hardware path switched off and its texture not created. From here on
    // just one of the two textures is in use, and the other methods tell the path by
    // m_pVideoTexture.
    if (!m_pVideoTexture)
        CreateFrameTexture();

    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Video Player");
    log.Printf("Decode buffer : %s", bBuffered ? "YES" : "NO");
    log.Printf("Hardware YUV decoder : %s", m_pVideoTexture ? "YES" : "NO");
    log.EndBlock();
}

// Makes a square bitmap whose side is taken from the longer side of the picture, so the picture
// covers only its top left part and Draw has to scale its texture coordinates to match.
void CVideoPlayer::CreateFrameTexture() {
    const int32_t nSide = NextPowerOfTwo(std::max(m_nWidth, m_nHeight));
    m_pFrameBitmap = CRefPtr<CBitmap>(new CBitmap());
    if (!m_pFrameBitmap->Create(nSide, nSide) || (nSide > 0 && !m_pFrameBitmap->m_pPixels))
        throw CException("CVideoPlayer::Init(...) : CBitmap::Create(%d, %d) : FAILED", nSide, nSide);
    // The part outside the picture is never written by an upload, so it is cleared once here. At 4
    // bytes a pixel, a side of 1024 takes 4 MB.
    if (m_pFrameBitmap->m_pPixels)
        std::memset(m_pFrameBitmap->m_pPixels, 0, static_cast<size_t>(nSide) * static_cast<size_t>(nSide) * 4);
    // The pixels stay with the bitmap: frames that cannot be written into the texture directly go through it.
    m_pGraphics->GetTextureManager()->Create(m_pFrameTexture, m_pFrameBitmap, false, nullptr, false, -1, 0, 0, false);
}

// Returns seconds since the video began. Following the soundtrack keeps the picture in step with
// the sound even if the sound starts late or stalls: position 66150 at 44100 samples a second is
// 1.5 seconds. Without a usable sample, the first call fixes the start and returns 0, so the video
// begins when it is first asked for and not at Init.
double CVideoPlayer::ClockTime(double fTime) {
    Sound::CSoundDriver::CSample* pSample = m_pSoundtrack ? m_pSoundtrack->GetSample() : nullptr;
    if (!m_bDemo && pSample && pSample->GetBufferCount() > 0 && pSample->GetSampleRate() != 0) {
        if (Sound::CSoundDriver::CBuffer* pBuffer = pSample->GetBuffer(0)) {
            pBuffer->Lock();
            const uint32_t nPosition = pBuffer->GetPosition(false);
            pBuffer->Unlock();
            return static_cast<double>(nPosition) / pSample->GetSampleRate();
        }
    }
    if (m_fStartTime < 0.0)
        m_fStartTime = fTime;
    return fTime - m_fStartTime;
}

bool CVideoPlayer::DecodeBeforeTime(double fTime) {
    if (!m_pDecoder)
        return false;
    CHardwareTexture* pFrameTexture = m_pFrameTexture ? m_pFrameTexture->GetHardwareTexture() : nullptr;
    if (pFrameTexture && pFrameTexture->m_bContentsLost) {
        pFrameTexture->m_bContentsLost = false;
        m_nCurrentFrame = -1;
    }
    if (m_pVideoTexture && m_pVideoTexture->m_bContentsLost) {
        m_pVideoTexture->m_bContentsLost = false;
        m_nCurrentFrame = -1;
    }
    const double t = ClockTime(fTime);
    m_fVideoTime = t;
    // Converted only within the frame range: a clock past the last index there can be holds at it.
    const double fTarget = std::floor(m_pDecoder->GetFrameRate() * t);
    const int32_t nTarget = fTarget >= static_cast<double>(INT32_MAX) ? INT32_MAX
                            : fTarget > -1.0                          ? static_cast<int32_t>(fTarget)
                                                                      : -1;
    // The usual case when the screen refreshes faster than the video: the texture already holds
    // the frame due, and false tells the caller that nothing changed.
    if (nTarget <= m_nCurrentFrame)
        return false;
    CVideoFrame frame;
    if (!ReadNamingFile(m_path, [&] { return m_pDecoder->DecodeFrame(frame, nTarget); })) {
        // The texture is left alone, so Draw goes on showing the last picture.
        m_bEnded = true;
        return false;
    }
    // Going from frame 4 to frame 7 skips 5 and 6: 7 - 4 - 1 = 2. The decoder still decodes
    // skipped frames, as later ones build on them; they are just not uploaded.
    const int32_t nDropped = nTarget - m_nCurrentFrame - 1;
    if (nDropped > 0)
        CLogger::GetInstance().Printf("CVideoDecoderVP8::DecodeBeforeTime(...) : Frame drop (Time = %lf, Frames = %d)",
                                      t, nDropped);
    m_nCurrentFrame = nTarget;
    Upload(frame);
    return true;
}

void CVideoPlayer::Upload(const CVideoFrame& frame) {
    // A picture of another size than the header's is shown at the smaller of the two.
    const int32_t nWidth = std::min(m_nWidth, frame.m_nWidth);
    const int32_t nHeight = std::min(m_nHeight, frame.m_nHeight);
    // The textures were made for the header's size, so taking the smaller size keeps the copies
    // inside them. An empty picture uploads nothing.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    if (m_pVideoTexture)
        UploadToVideoTexture(frame, nWidth, nHeight);
    else if (m_pFrameTexture)
        UploadToFrameTexture(frame, nWidth, nHeight);
}

void CVideoPlayer::UploadToVideoTexture(const CVideoFrame& frame, int32_t nWidth, int32_t nHeight) {
    const Geometry::CIntRect rect{0, 0, nWidth, nHeight};
    int32_t nPitch = 0;
    auto* pDest = static_cast<uint8_t*>(m_pVideoTexture->Lock(rect, nPitch));
    if (!pDest)
        return;
    // Source and texture rows can differ in length, so each row is placed by its own side's stride
    // and only the picture's width is copied.
    for (int32_t y = 0; y < nHeight; ++y)
        std::memcpy(pDest + static_cast<ptrdiff_t>(y) * nPitch, frame.m_pY + static_cast<ptrdiff_t>(y) * frame.m_nYStride,
                    static_cast<size_t>(nWidth));
    // YV12: V before U, each a quarter of the luma plane, which is as high as the picture (not the texture).
    const ptrdiff_t nLuma = static_cast<ptrdiff_t>(nPitch) * m_pVideoTexture->m_nPictureHeight;
    uint8_t* pV = pDest + nLuma;
    uint8_t* pU = pV + nLuma / 4;
    const int32_t nChromaPitch = nPitch / 2;
    for (int32_t y = 0; y < nHeight / 2; ++y) {
        std::memcpy(pV + static_cast<ptrdiff_t>(y) * nChromaPitch,
                    frame.m_pV + static_cast<ptrdiff_t>(y) * frame.m_nVStride, static_cast<size_t>(nWidth / 2));
        std::memcpy(pU + static_cast<ptrdiff_t>(y) * nChromaPitch,
                    frame.m_pU + static_cast<ptrdiff_t>(y) * frame.m_nUStride, static_cast<size_t>(nWidth / 2));
    }
    m_pVideoTexture->Unlock();
    // Comes after Unlock, when the planes are completely written, and is limited to the rectangle
    // that was filled.
    m_pVideoTexture->Update(rect);
}

void CVideoPlayer::UploadToFrameTexture(const CVideoFrame& frame, int32_t nWidth, int32_t nHeight) {
    CHardwareTexture* pTexture = m_pFrameTexture->GetHardwareTexture();
    CBitmap* pBitmap = m_pFrameBitmap.Get();
    // Checks the bitmap's size as well, since the conversion below writes nWidth by nHeight pixels
    // into it.
    if (!pTexture || !pBitmap || !pBitmap->m_pPixels || pBitmap->m_Width < nWidth || pBitmap->m_Height < nHeight)
        return;
    const Geometry::CIntRect rect{0, 0, nWidth, nHeight};
    // The short way: convert straight into the locked texture, without going through the bitmap.
    // The bitmap then keeps older pixels, so it does not tell what is on screen. If the lock
    // fails, the code falls through to the bitmap.
    if (CYuvConverter::IsDirectLayout(pTexture->m_PixelFormat)) {
        int32_t nPitch = 0;
        if (auto* pDest = static_cast<uint8_t*>(pTexture->Lock(nPitch, &rect, false))) {
            CPixelFormat format = pTexture->m_PixelFormat;
            m_converter.Convert(frame, nWidth, nHeight, pDest, nPitch, format);
            pTexture->Unlock();
            return;
        }
    }
    // The bitmap's pitch is its full width times 4 bytes and not the picture's, as the picture
    // fills only part of each row.
    m_converter.Convert(frame, nWidth, nHeight, pBitmap->m_pPixels, pBitmap->m_Width * 4, pBitmap->m_Format);
    pTexture->UpdateFromBitmap(rect, false);
}

// Draws the current picture stretched over the given rectangle, without decoding or moving the
// clock. Nothing is drawn before Init or after Close, when neither texture exists.
void CVideoPlayer::Draw(float x, float y, float w, float h) {
    if (!m_pGraphics)
        return;
    CGraphics& graphics = *m_pGraphics;
    float fTextureWidth = 0.0f, fTextureHeight = 0.0f;
    if (m_pVideoTexture) {
        graphics.gSetTexture(0, m_pVideoTexture.Get());
        fTextureWidth = static_cast<float>(m_pVideoTexture->m_nWidth);
        fTextureHeight = static_cast<float>(m_pVideoTexture->m_nHeight);
    } else if (m_pFrameTexture && m_pFrameTexture->GetHardwareTexture() && m_pFrameBitmap) {
        graphics.BindTexture(m_pFrameTexture.Get());
        fTextureWidth = static_cast<float>(m_pFrameBitmap->m_Width);
        fTextureHeight = static_cast<float>(m_pFrameBitmap->m_Height);
    } else {
        return;
    }
    CVertexBuffer* pBuffer = graphics.GetQuadBatch().GetVertexBuffer();
    if (!pBuffer || fTextureWidth <= 0.0f || fTextureHeight <= 0.0f)
        return;
    // Only the part of the texture the video covers is mapped: 640x360 in a texture of 1024x1024
    // gives tu = 0.625 and tv of about 0.352. A fixed 1.0 would show the unused border too.
    const float tu = static_cast<float>(m_nWidth) / fTextureWidth;
    const float tv = static_cast<float>(m_nHeight) / fTextureHeight;
    const uint32_t nColor = CColor::WhiteWithAlpha(graphics.GetGlobalAlpha());
    const CQuadVertex quad[4] = {
        {x, y, 0.0f, nColor, 0.0f, 0.0f},
        {x + w, y, 0.0f, nColor, tu, 0.0f},
        {x + w, y + h, 0.0f, nColor, tu, tv},
        {x, y + h, 0.0f, nColor, 0.0f, tv},
    };
    // The quad batch's own vertex buffer is borrowed and written from its start, so the quad has
    // to be drawn before anything else fills that buffer.
    pBuffer->Lock(0, sizeof(quad), true);
    void* pData = pBuffer->GetData();
    if (!pData)
        return;
    std::memcpy(pData, quad, sizeof(quad));
    pBuffer->Unlock();
    // Slots 0 and 1 ask for linear filtering, which smooths the stretched picture, and slot 2 is
    // put back to point. After the draw all three are set to point, whatever they held before, so
    // that later draws do not inherit the linear filter.
    std::fill(graphics.m_requestedFilter, graphics.m_requestedFilter + 3, FILTER_LINEAR);
    graphics.m_requestedFilter[2] = FILTER_POINT;
    graphics.DrawQuads(CRefPtr<CVertexBuffer>(pBuffer), 0, 1);
    std::fill(graphics.m_requestedFilter, graphics.m_requestedFilter + 3, FILTER_POINT);
}

// Can be called more than once, as each part is tested or simply set to null. The frame texture is
// handed back to the texture manager before its reference is dropped. The memory stream and its
// bytes stay until the destructor or the next load, so they outlive the decoder that reads them.
void CVideoPlayer::Close() {
    if (m_pFrameTexture && m_pFrameTexture->GetHardwareTexture() && m_pGraphics)
        m_pGraphics->GetTextureManager()->Release(m_pFrameTexture);
    m_pFrameTexture = nullptr;
    m_pVideoTexture = nullptr;
    m_pFrameBitmap = nullptr;
    if (m_pDecoder) {
        // Closing a buffered decoder stops its thread, so nothing reads the stream any more once
        // this returns.
        m_pDecoder->Close();
        m_pDecoder.reset();
    }
}

}  // namespace Engine::Video
