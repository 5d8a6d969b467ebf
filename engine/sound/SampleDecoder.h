#pragma once
// The sources that decode a sound file: the choice of decoder from a file's first bytes, the order in which a sound
// name is tried with extensions, and the copy of a file into memory so that a playing stream stops touching the disk.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/sound/SampleSource.h"

#include <memory>
#include <vector>

namespace Engine::Sound {

class CSamplePartList;

// The sample rates the mixer plays (frames per second); a file stating another rate does not open.
constexpr uint32_t kMinSampleRate = 100;
constexpr uint32_t kMaxSampleRate = 200000;

class CSampleDecoderBase : public CSampleSource {
    QV_CLASS_TYPE_NODE(CSampleDecoderBase, CSampleSource)
public:
    ~CSampleDecoderBase() override;

    // A new closed decoder for the file format whose first four bytes the stream holds; the stream is left where it
    // was. Throws when the bytes are missing or name no format this engine decodes.
    static CSampleDecoderBase* CreateDecoderByFileFormat(CStream& stream);
    // Finds the sound file of a name (".ogg", then ".wav", then the name itself) and appends its decoder to the list.
    // A name found nowhere, or a file of no known format, still gets a decoder, whose Open fails.
    static CSampleDecoderBase* OpenSampleFile(CSamplePartList& list, const CString& name);

    // Opens the file by the decoder's name; the formats read their headers on top of it.
    bool Open() override;
    // Drops the memory copy when there is one, otherwise closes the file.
    void Close() override;
    uint32_t GetLength() const override { return m_nLength; }
    uint32_t GetSampleRate() const override { return m_nSampleRate; }
    int32_t GetFormat() const override { return m_nFormat; }

    // Reads the whole open file into memory and closes it; reading goes on from memory at the same place. Throws
    // "CopyFileToMemory() : FAILED : Unable to read sample file from disk to memory" on a short read.
    void CopyFileToMemory();
    bool IsFileOpen() const { return m_file.IsOpen(); }
    // Why the last Open failed ("" after a successful one).
    const CString& GetError() const { return m_error; }
    // The file's first bytes name no format this engine decodes: every Open fails with the reason.
    void RefuseFormat(const CString& reason) { m_formatError = reason; }
    bool IsCopied() const { return m_bCopied; }

protected:
    // What the decoder reads from: the memory copy once made, the file before.
    CStream& GetStream();

    CFileManager::CFile m_file;
    std::vector<uint8_t> m_memory;
    std::unique_ptr<CMemFile> m_pMemoryFile;
    bool m_bCopied = false;
    int32_t m_nFormat = kFormatMono16;
    uint32_t m_nLength = 0;
    uint32_t m_nSampleRate = 0;
    CString m_error;
    CString m_formatError;
};

}  // namespace Engine::Sound
