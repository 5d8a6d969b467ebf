#pragma once
// The user's settings and the player profiles in one small binary file. Its bytes are stored scrambled and followed
// by a keyed checksum of the plain bytes; both only keep casual editors away from the game's own data and protect
// nothing. Loading and saving never throw: failures are logged and answered with false, and the application then
// starts from a fresh object.

#include "engine/core/ClassTypeNode.h"
#include "engine/core/String.h"

#include <cstdint>
#include <functional>

class CArchive;
class CMemFile;
class CStdGamePlayerProfiles;

class CConfigFile {
public:
    // Wall-clock microseconds; only its variation between runs matters.
    using KeyClock = std::function<uint64_t()>;

    CConfigFile(uint32_t nFileId, uint32_t nVersion);
    CConfigFile(const CConfigFile&) = delete;
    CConfigFile& operator=(const CConfigFile&) = delete;

    // The class node of the object's own class.
    virtual Engine::ClassTypeNode* GetType() const;
    virtual ~CConfigFile();
    // Reads the file at a UTF-8 path; false (with a log line) on any failure.
    virtual bool Load(const char* szPath);
    // Replaces the file at a UTF-8 path; false (with a log line) on any failure, and then the old file stays whole.
    virtual bool Save(const char* szPath);
    // Why the last Save failed, in words for a person (the system's reason included); "" after one that worked.
    const Engine::CString& GetSaveError() const { return m_saveError; }
    // Writes or reads the payload, by the archive's direction; false when a read finds another kind of file.
    virtual bool Serialize(CArchive& archive, uint32_t nVersion);
    // Whether a payload of this version can be read.
    virtual bool IsVersionSupported(uint32_t nVersion) const;

    static Engine::ClassTypeNode* GetStaticType();

    // Reads scrambled bytes from the start of the stream; the stream itself is left unchanged.
    bool LoadFromMemory(CMemFile& stream);
    // Appends the scrambled form and its checksum at the stream's position.
    bool SaveToMemory(CMemFile& stream);

    // Where the protected counter's keys come from; an empty clock restores the wall clock.
    static void SetKeyClock(KeyClock clock);

    uint32_t GetFileId() const { return m_nFileId; }
    uint32_t GetVersion() const { return m_nVersion; }
    uint32_t GetScrambleKey() const { return m_nScrambleKey; }
    void SetScrambleKey(uint32_t nKey) { m_nScrambleKey = nKey; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified) { m_bModified = bModified; }
    bool IsChecksumInvalid() const { return m_bChecksumInvalid; }
    void SetChecksumInvalid(bool bInvalid) { m_bChecksumInvalid = bInvalid; }
    bool IsFullscreen() const { return m_bFullscreen; }
    void SetFullscreen(bool bFullscreen) { m_bFullscreen = bFullscreen; }
    bool GetOptionFlag() const { return m_bOptionFlag; }
    void SetOptionFlag(bool bFlag) { m_bOptionFlag = bFlag; }
    bool IsTrueColor() const { return m_bTrueColor; }
    void SetTrueColor(bool bTrueColor) { m_bTrueColor = bTrueColor; }
    // Volume of sound group 0 or 1, 0..1.
    float GetVolume(int nGroup) const { return m_afVolumes[nGroup & 1]; }
    void SetVolume(int nGroup, float fVolume) { m_afVolumes[nGroup & 1] = fVolume; }
    // The counter's value and its three stored words (masked value, first key, second key).
    uint32_t GetProtectedCounter() const;
    const uint32_t* GetProtectedCounterWords() const { return m_anCounter; }
    // The profiles list the file stores; not owned, null when the application keeps none.
    CStdGamePlayerProfiles* GetProfiles() const { return m_pProfiles; }
    void SetProfiles(CStdGamePlayerProfiles* pProfiles) { m_pProfiles = pProfiles; }
    bool UsesProfiles() const { return m_bUsesProfiles; }
    void SetUsesProfiles(bool bUses) { m_bUsesProfiles = bUses; }

private:
    uint32_t m_nFileId;
    uint32_t m_nVersion;
    uint32_t m_nScrambleKey = 0;
    bool m_bModified = false;
    bool m_bChecksumInvalid = false;
    bool m_bFullscreen = true;
    bool m_bOptionFlag = false;
    bool m_bTrueColor = false;
    float m_afVolumes[2] = {0.5f, 0.5f};
    uint32_t m_anCounter[3] = {};
    CStdGamePlayerProfiles* m_pProfiles = nullptr;
    bool m_bUsesProfiles = true;
    Engine::CString m_saveError;
};
