#pragma once
// The WAV decoder: RIFF files with PCM data or with IMA ADPCM data in the Microsoft block layout. The header walk
// is done once by Open; the data readers turn frame positions into file positions and decode blocks.

#include "engine/sound/SampleDecoder.h"

#include <memory>
#include <vector>

namespace Engine::Sound {

class CSampleDecoderWav;

// Reads the data chunk of an open WAV file.
class CWavDataReader {
    QV_CLASS_TYPE_NODE(CWavDataReader)
public:
    explicit CWavDataReader(CSampleDecoderWav& decoder) : m_decoder(decoder) {}
    CWavDataReader(const CWavDataReader&) = delete;
    CWavDataReader& operator=(const CWavDataReader&) = delete;
    virtual ~CWavDataReader();

    // Whole frames held by a data chunk of that many bytes.
    virtual uint32_t BytesToFrames(uint32_t nBytes) const = 0;
    // The frame the next Read starts at.
    virtual uint32_t Tell() = 0;
    virtual void Seek(uint32_t nFrame) = 0;
    // Copies up to nBytes of PCM; the bytes delivered.
    virtual int32_t Read(void* pDest, int32_t nBytes) = 0;

protected:
    CSampleDecoderWav& m_decoder;
};

class CWavPcmReader : public CWavDataReader {
    QV_CLASS_TYPE_NODE(CWavPcmReader, CWavDataReader)
public:
    using CWavDataReader::CWavDataReader;
    uint32_t BytesToFrames(uint32_t nBytes) const override;
    uint32_t Tell() override;
    void Seek(uint32_t nFrame) override;
    int32_t Read(void* pDest, int32_t nBytes) override;
};

class CWavImaAdpcmReader : public CWavDataReader {
    QV_CLASS_TYPE_NODE(CWavImaAdpcmReader, CWavDataReader)
public:
    CWavImaAdpcmReader(CSampleDecoderWav& decoder, uint32_t nBlockSize, uint32_t nSamplesPerBlock);
    uint32_t BytesToFrames(uint32_t nBytes) const override;
    uint32_t Tell() override { return m_nPosition; }
    void Seek(uint32_t nFrame) override;
    int32_t Read(void* pDest, int32_t nBytes) override;

    uint32_t GetSamplesPerBlock() const { return m_nSamplesPerBlock; }

private:
    int32_t GetChannels() const;
    // Reads the block at the stream's position and decodes it into pDest (a block of frames); false on a short read.
    bool DecodeNextBlock(int16_t* pDest);

    uint32_t m_nBlockSize;
    uint32_t m_nSamplesPerBlock;
    std::vector<uint8_t> m_block;
    std::vector<int16_t> m_decoded;
    uint32_t m_nPosition = 0;
};

class CSampleDecoderWav : public CSampleDecoderBase {
    QV_CLASS_TYPE_NODE(CSampleDecoderWav, CSampleDecoderBase)
public:
    ~CSampleDecoderWav() override;
    // Walks the header to the data chunk; false (with the reason in GetError) for a file that is missing, lacks "fmt "
    // as its first chunk, holds a format this decoder does not read or states a sample rate the mixer does not play.
    // A header cut short throws the archive's read error.
    bool Open() override;
    void Close() override;
    uint32_t Tell() override;
    void Seek(uint32_t nFrame) override;
    int32_t Read(void* pDest, int32_t nBytes) override;

    // Whether the data is IMA ADPCM.
    bool IsImaAdpcm() const;
    CWavDataReader* GetReader() const { return m_pReader.get(); }

private:
    friend class CWavPcmReader;
    friend class CWavImaAdpcmReader;

    // The header walk of Open on the open file.
    bool ReadHeader();

    std::unique_ptr<CWavDataReader> m_pReader;
    uint32_t m_nDataStart = 0;
};

}  // namespace Engine::Sound
