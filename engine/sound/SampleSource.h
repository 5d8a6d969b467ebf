#pragma once
// The sources a sample's part list plays one after another: file decoders and stretches of silence. Every source
// delivers PCM of one fixed format: 8-bit unsigned or 16-bit signed little-endian, mono or interleaved stereo.

#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

namespace Engine::Sound {

// Sample formats: bit 0 set for 16-bit samples, bit 1 set for stereo.
enum : int32_t {
    kFormatMono8 = 0,
    kFormatMono16 = 1,
    kFormatStereo8 = 2,
    kFormatStereo16 = 3,
};

// Bytes of one frame (one sample for every channel) of a format: 1, 2, 2 or 4.
int32_t GetBytesPerFrame(int32_t nFormat);
// The byte that sounds as silence: 0x80 for 8-bit formats, 0 for 16-bit ones.
uint8_t GetSilenceByte(int32_t nFormat);

class CSampleSource {
    QV_CLASS_TYPE_NODE(CSampleSource)
public:
    CSampleSource() = default;
    CSampleSource(const CSampleSource&) = delete;
    CSampleSource& operator=(const CSampleSource&) = delete;
    virtual ~CSampleSource();

    // Makes the source ready to read from its first frame; false when it cannot be read.
    virtual bool Open() = 0;
    // Gives up what Open took.
    virtual void Close() = 0;
    // The frame the next Read starts at.
    virtual uint32_t Tell() = 0;
    // Moves to a frame.
    virtual void Seek(uint32_t nFrame) = 0;
    // Frames in the source.
    virtual uint32_t GetLength() const = 0;
    // Frames per second.
    virtual uint32_t GetSampleRate() const = 0;
    // One of the format codes above.
    virtual int32_t GetFormat() const = 0;
    // Copies up to nBytes of PCM; the bytes delivered, 0 at the end, negative on a read error.
    virtual int32_t Read(void* pDest, int32_t nBytes) = 0;

    bool IsOpened() const { return m_bOpened; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

protected:
    bool m_bOpened = false;
    CString m_name;
};

// A stretch of silence; the part list gives it its format, rate and length when it prepares.
class CSampleDecoderSilence : public CSampleSource {
    QV_CLASS_TYPE_NODE(CSampleDecoderSilence, CSampleSource)
public:
    bool Open() override;
    void Close() override {}
    uint32_t Tell() override { return m_nPosition; }
    void Seek(uint32_t nFrame) override { m_nPosition = nFrame; }
    uint32_t GetLength() const override { return m_nLength; }
    uint32_t GetSampleRate() const override { return m_nSampleRate; }
    int32_t GetFormat() const override { return m_nFormat; }
    int32_t Read(void* pDest, int32_t nBytes) override;

    void SetShape(int32_t nFormat, uint32_t nLength, uint32_t nSampleRate);

protected:
    int32_t m_nFormat = kFormatMono16;
    uint32_t m_nLength = 0;
    uint32_t m_nSampleRate = 0;
    uint32_t m_nPosition = 0;
};

// Silence of a fixed duration, played where the list places it.
class CSampleDecoderDelay : public CSampleDecoderSilence {
    QV_CLASS_TYPE_NODE(CSampleDecoderDelay, CSampleDecoderSilence)
public:
    explicit CSampleDecoderDelay(double fDuration) : m_fDuration(fDuration) {}
    double GetDuration() const { return m_fDuration; }

private:
    double m_fDuration;
};

// Silence that pads the sound before it to a total duration.
class CSampleDecoderPostDelay : public CSampleDecoderSilence {
    QV_CLASS_TYPE_NODE(CSampleDecoderPostDelay, CSampleDecoderSilence)
public:
    explicit CSampleDecoderPostDelay(double fDuration) : m_fDuration(fDuration) {}
    double GetDuration() const { return m_fDuration; }

private:
    double m_fDuration;
};

}  // namespace Engine::Sound
