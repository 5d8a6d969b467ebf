#pragma once
// Plays one VP8 video into a texture, in step with a clock: the position of the video's soundtrack while one plays,
// otherwise the caller's time. The picture goes through the driver's YUV video texture when the "video" settings
// ask for it and the driver has one, otherwise it is converted to colour into an ordinary texture. Frames already
// late are decoded but never shown.

#include "engine/core/MemFile.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/SampleFileManager.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/YuvConverter.h"

#include <cstdint>
#include <memory>
#include <vector>

class CStream;

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Video {

class CVideoPlayer {
public:
    // The highest frame rate a video may have, frames per second; 0 (unknown) shows the first frame only.
    static constexpr double kMaxFrameRate = 1000.0;

    CVideoPlayer() = default;
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;
    ~CVideoPlayer();

    // Prepares playback of the stream (read whole into memory first when asked); the soundtrack (may be null) is
    // the sample file whose sample's first buffer plays the video's sound, held until the player goes. Throws the
    // decoder's exceptions, and CException when the frame rate is above kMaxFrameRate or the frame texture cannot be
    // made.
    void Init(Graphics::CGraphics* pGraphics, CStream* pStream, Sound::CSampleFile* pSoundtrack, bool bLoadIntoMemory);
    // Shows the frame due at the time (seconds) when it is newer than the one on screen; true when a new frame was
    // uploaded.
    bool DecodeBeforeTime(double fTime);
    // Draws the current picture as the rectangle at (x, y) of size (w, h).
    void Draw(float x, float y, float w, float h);
    // Releases the textures, the bitmap and the decoder.
    void Close();

    // The clock has passed the video's last frame.
    bool IsEnded() const { return m_bEnded; }
    int32_t GetCurrentFrame() const { return m_nCurrentFrame; }
    double GetVideoTime() const { return m_fVideoTime; }
    CVideoDecoder* GetDecoder() const { return m_pDecoder.get(); }
    Graphics::CTexture* GetFrameTexture() const { return m_pFrameTexture.Get(); }
    Graphics::CHardwareVideoTexture* GetVideoTexture() const { return m_pVideoTexture.Get(); }
    Graphics::CBitmap* GetFrameBitmap() const { return m_pFrameBitmap.Get(); }

private:
    // Logs what the header of the file gets wrong that decoding goes around: no time base, a wrong frame count.
    void ReportDamagedHeader(CStream* pStream) const;
    // The seconds of video due now, by the soundtrack or the caller's clock.
    double ClockTime(double fTime);
    void Upload(const CVideoFrame& frame);
    void UploadToVideoTexture(const CVideoFrame& frame, int32_t nWidth, int32_t nHeight);
    void UploadToFrameTexture(const CVideoFrame& frame, int32_t nWidth, int32_t nHeight);
    void CreateFrameTexture();

    std::unique_ptr<CVideoDecoder> m_pDecoder;
    CRefPtr<Graphics::CTexture> m_pFrameTexture;
    CRefPtr<Graphics::CHardwareVideoTexture> m_pVideoTexture;
    CRefPtr<Sound::CSampleFile> m_pSoundtrack;
    Graphics::CGraphics* m_pGraphics = nullptr;
    CRefPtr<Graphics::CBitmap> m_pFrameBitmap;
    double m_fStartTime = -1.0;
    int32_t m_nCurrentFrame = -1;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::vector<uint8_t> m_memoryCopy;
    std::unique_ptr<CMemFile> m_pMemoryStream;
    double m_fVideoTime = 0.0;
    bool m_bDemo = false;
    bool m_bEnded = false;
    // The content path of the video, when it came from a content file: a frame that cannot be decoded names it.
    CString m_path;
    CYuvConverter m_converter;
};

}  // namespace Engine::Video
