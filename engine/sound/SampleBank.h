#pragma once
// The application's sample banks: the sound folder, the bank file and the named sound parts the banks describe,
// with the music channel that plays a bank's music.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

// One named part of a bank: its samples and whether their sound objects were made.
class CSoundPart : public CReferenced {
public:
    explicit CSoundPart(const CString& name) : m_name(name) {}
    const CString& GetName() const { return m_name; }

    CRefPtr<CReferenced> m_pSamples;
    bool m_bSamplesCreated = false;

private:
    CString m_name;
};

class CSampleBankList {
public:
    // The folder the banks' sounds are read from, and the bank file.
    CSampleBankList(const CString& folder, const CString& bankFile) : m_folder(folder), m_bankFile(bankFile) {}

    const CString& GetFolder() const { return m_folder; }
    const CString& GetBankFile() const { return m_bankFile; }
    // Adds a part; a part of the same name (any letter case) is replaced.
    void AddPart(const CRefPtr<CSoundPart>& pPart);
    // The named part (any letter case); throws "Can't find sound part '%s'".
    CRefPtr<CSoundPart> FindPart(const CString& name) const;
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }
    // Empties the list under the sound manager's lock (the mixing thread may be reading it).
    void Clear();

private:
    CString m_folder;
    CString m_bankFile;
    std::vector<CRefPtr<CSoundPart>> m_parts;
};

// Plays one music stream for a state; the application takes it over so the music goes on across states.
class CMusicChannel : public CReferenced {
public:
    // The stream's position and length in samples.
    void SetStream(int64_t nPosition, int64_t nLength) {
        m_nPosition = nPosition;
        m_nLength = nLength;
    }
    // The played fraction of the stream; 0 when nothing plays.
    double GetProgress() const {
        return m_nLength > 0 ? static_cast<double>(m_nPosition) / static_cast<double>(m_nLength) : 0.0;
    }

private:
    int64_t m_nPosition = 0;
    int64_t m_nLength = 0;
};

}  // namespace Engine::Sound
