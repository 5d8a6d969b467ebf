#include "engine/sound/SampleDecoder.h"

#include "engine/core/Exception.h"
#include "engine/sound/SampleDecoderOgg.h"
#include "engine/sound/SampleDecoderWav.h"
#include "engine/sound/SamplePartList.h"

#include <cstring>

namespace Engine::Sound {

namespace {

// The name's first occurrence of the extension is its end (so "a.wav.wav" does not count as ending in ".wav").
bool EndsWithExtension(const CString& name, const char* pExtension) {
    const int32_t nAt = name.Find(pExtension);
    return nAt >= 0 && nAt == name.GetLength() - static_cast<int32_t>(std::strlen(pExtension));
}

// The decoder of a file that opens under the name, or null when it opens nowhere.
CSampleDecoderBase* ProbeFile(const CString& name) {
    CFileManager::CFile file;
    if (!file.OpenByString(name))
        return nullptr;
    CSampleDecoderBase* pDecoder = nullptr;
    try {
        pDecoder = CSampleDecoderBase::CreateDecoderByFileFormat(file);
    } catch (const CException& error) {
        // A file of no format this engine decodes (an empty one too) is a damaged sound like any other: it stays
        // silent, logged with its name when the sound is prepared, and the game plays on.
        pDecoder = new CSampleDecoderWav();
        pDecoder->RefuseFormat(error.GetMessage());
    }
    file.Close();
    pDecoder->SetName(name);
    return pDecoder;
}

}  // namespace

CSampleDecoderBase::~CSampleDecoderBase() = default;

CSampleDecoderBase* CSampleDecoderBase::CreateDecoderByFileFormat(CStream& stream) {
    const int nPosition = stream.Tell();
    char id[4] = {};
    const int nRead = stream.Read(id, 4);
    stream.Seek(nPosition, CStream::SeekBegin);
    if (nRead < 4)
        throw CException("Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't detect sample format");
    if (std::memcmp(id, "RIFF", 4) == 0)
        return new CSampleDecoderWav();
    if (std::memcmp(id, "OggS", 4) == 0)
        return new CSampleDecoderOgg();
    throw CException("Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format");
}

CSampleDecoderBase* CSampleDecoderBase::OpenSampleFile(CSamplePartList& list, const CString& name) {
    CSampleDecoderBase* pDecoder = nullptr;
    for (const char* pExtension : {".ogg", ".wav"}) {
        if (EndsWithExtension(name, pExtension) && (pDecoder = ProbeFile(name)) != nullptr)
            break;
    }
    if (!pDecoder) {
        for (const CString& candidate : {name + ".ogg", name + ".wav", name}) {
            if ((pDecoder = ProbeFile(candidate)) != nullptr)
                break;
        }
    }
    if (!pDecoder) {
        pDecoder = new CSampleDecoderWav();
        pDecoder->SetName(name);
    }
    list.AddPart(pDecoder);
    return pDecoder;
}

bool CSampleDecoderBase::Open() {
    m_error.Clear();
    if (!m_formatError.IsEmpty()) {
        m_error = m_formatError;
        return false;
    }
    if (m_file.OpenByString(m_name))
        return true;
    m_error = "Can't open file";
    return false;
}

void CSampleDecoderBase::Close() {
    if (m_bCopied) {
        m_pMemoryFile.reset();
        m_memory = std::vector<uint8_t>();
        m_bCopied = false;
    } else {
        m_file.Close();
    }
}

CStream& CSampleDecoderBase::GetStream() {
    if (m_bCopied)
        return *m_pMemoryFile;
    return m_file;
}

void CSampleDecoderBase::CopyFileToMemory() {
    if (m_bCopied || !m_file.IsOpen())
        return;
    const int nPosition = m_file.Tell();
    const int nSize = std::max(m_file.GetSize(), 0);
    if (m_memory.size() < static_cast<size_t>(nSize))
        m_memory.resize(static_cast<size_t>(nSize));
    m_file.Seek(0, CStream::SeekBegin);
    if (nSize > 0 && m_file.Read(m_memory.data(), nSize) != nSize) {
        m_file.Close();
        m_memory = std::vector<uint8_t>();
        throw CException("CopyFileToMemory() : FAILED : Unable to read sample file from disk to memory");
    }
    m_file.Close();
    m_pMemoryFile = std::make_unique<CMemFile>(m_memory.data(), nSize);
    m_pMemoryFile->Seek(nPosition, CStream::SeekBegin);
    m_bCopied = true;
}

}  // namespace Engine::Sound
