#pragma once
// The Ogg Vorbis decoder: vorbisfile reads the decoder's stream (the file, or its memory copy) through callbacks and
// delivers 16-bit signed little-endian PCM.

#include "engine/sound/SampleDecoder.h"

struct OggVorbis_File;

namespace Engine::Sound {

class CSampleDecoderOgg : public CSampleDecoderBase {
    QV_CLASS_TYPE_NODE(CSampleDecoderOgg, CSampleDecoderBase)
public:
    ~CSampleDecoderOgg() override;
    // Opens the file and its first logical stream; false (with the reason in GetError) for a missing file, one
    // vorbisfile cannot read, or a sample rate the mixer does not play.
    bool Open() override;
    void Close() override;
    uint32_t Tell() override;
    void Seek(uint32_t nFrame) override;
    int32_t Read(void* pDest, int32_t nBytes) override;

private:
    static size_t ReadCallback(void* pBuffer, size_t nSize, size_t nCount, void* pSource);
    static int SeekCallback(void* pSource, int64_t nOffset, int nOrigin);
    static int CloseCallback(void* pSource);
    static long TellCallback(void* pSource);

    OggVorbis_File* m_pVorbis = nullptr;
};

}  // namespace Engine::Sound
