#pragma once
// The application's sample banks: the sound folder, the bank file and the named sound parts the banks describe,
// with the music channel that plays a bank's music.

#include "engine/app/GameState.h"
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
    CSampleBankList() = default;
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
    void SetFolder(const CString& folder) { m_folder = folder; }
    void SetBankFile(const CString& bankFile) { m_bankFile = bankFile; }
    // How many times a bank file was read into the list.
    int32_t GetLoadCount() const { return m_nLoads; }
    void CountLoad() { ++m_nLoads; }

private:
    CString m_folder;
    CString m_bankFile;
    std::vector<CRefPtr<CSoundPart>> m_parts;
    int32_t m_nLoads = 0;
};

// The reader of bank files.
class CSampleBank {
public:
    // Reads the bank file into the list (bReload: again, over what it read before); throws
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" when the file is missing.
    static void LoadFile(const CString& fileName, CSampleBankList& list, bool bReload);
};

// Plays one music stream for a state; the application takes it over so the music goes on across states.
class CMusicChannel : public CReferenced, public IMusicProgress {
public:
    // The stream's position and length in samples.
    void SetStream(int64_t nPosition, int64_t nLength) {
        m_nPosition = nPosition;
        m_nLength = nLength;
    }
    // The played fraction of the stream; 0 when nothing plays.
    double GetProgress() const override {
        return m_nLength > 0 ? static_cast<double>(m_nPosition) / static_cast<double>(m_nLength) : 0.0;
    }

private:
    int64_t m_nPosition = 0;
    int64_t m_nLength = 0;
};

// One bank file as the game's music playlists use it: its music entries by id and the entry playing now.
class CSampleBankFile : public CReferenced {
public:
    // Adds a music entry.
    void AddMusic(const CString& id) { m_music.push_back(id); }
    // Plays the music entry (any letter case) with a fade (-1: the default); throws "Can't find Music by id = '%s'".
    void PlayMusic(const CString& id, float fFadeTime = -1.0f);
    // The id of the entry playing; "" when none.
    const CString& GetPlayingMusic() const { return m_playing; }

private:
    std::vector<CString> m_music;
    CString m_playing;
};

}  // namespace Engine::Sound
