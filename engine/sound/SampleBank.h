#pragma once
// The sample bank: every effect and piece of music of the game, described in one XML file and grouped into named
// parts, each with its sample (effect) and music entries. Game code plays a part's entries by id through a counted
// handle to the part; music is declarative (each music channel names the file it wants) and the bank update, run
// by the driver's thread, fades music in and out and lowers it while effects with a music fade depth sound.

#include "engine/app/GameState.h"
#include "engine/core/Random.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sound/SampleFileManager.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CXMLElement;

namespace Engine::Sound {

class CSampleBank;
class CSampleBankFile;

// A list of (low, high) pairs in the bank file's syntax: "0.5", "80,100", "0/2".
class CRandomValueList {
public:
    explicit CRandomValueList(float fDefault = 0.0f) : m_fDefault(fDefault) {}
    // The text's pairs; throws an engine exception with an empty message for malformed text.
    static CRandomValueList Parse(const CString& text, float fDefault);
    // The default without pairs; else one pair (the only one, or one by random index), then a value in it.
    float Pick(CRandom& random) const;
    // Lowers every bound above the limit to it; true when one was, with the largest bound before in fLargest.
    bool LimitTo(float fLimit, float& fLargest);
    const std::vector<std::pair<float, float>>& GetPairs() const { return m_pairs; }

private:
    std::vector<std::pair<float, float>> m_pairs;
    float m_fDefault;
};

// The sample files one part's entries use, one reference per use; every use goes back to the sample-file manager
// when the resources go.
class CSampleBankPartResources : public CReferenced {
public:
    explicit CSampleBankPartResources(CSoundManager* pManager) : m_pManager(pManager) {}
    ~CSampleBankPartResources() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Lists one use of the file.
    void Add(CSampleFile* pFile) { m_files.emplace_back(pFile); }
    bool Contains(const CSampleFile* pFile) const;
    // Releases every listed use and empties the list.
    void ReleaseFiles();
    int32_t GetReferenceCount() const { return static_cast<int32_t>(m_files.size()); }
    CSoundManager* GetManager() const { return m_pManager; }

private:
    std::vector<CRefPtr<CSampleFile>> m_files;
    CSoundManager* m_pManager;
};

// What both entry kinds share. Volumes are percentages and delays seconds.
class CSampleBankEntry {
public:
    // The longest silence a bank may put before, after or around a sound, in seconds: an effect is decoded whole
    // with its silences, and a damaged value would ask for gigabytes. Far longer than any sound waits.
    static constexpr float kMaxDelaySeconds = 60.0f;
    // The silences of all entries of one part together: each entry's silence is decoded into memory at the file's
    // rate, so many long ones would take gigabytes.
    static constexpr float kMaxPartDelaySeconds = 600.0f;

    // Lets go of the sample: neither in use nor kept any more, and handed back when its file already went. The
    // manager lock is held.
    void Detach(CSoundManager& manager);

    bool m_bLoop = false;
    bool m_bPauseDuringLoading = false;
    CRandomValueList m_volume{100.0f};
    CRandomValueList m_delay;
    CRandomValueList m_postDelay;
    CString m_id;
    CString m_file;
    // The bank's file prefix followed by the file.
    CString m_path;
    CWeakPtr<CSampleFile> m_pSampleFile;
    // The file's driver sample while the entry uses it.
    CSoundDriver::CSample* m_pSample = nullptr;
};

// An effect.
class CSampleBankSample : public CSampleBankEntry {
public:
    // The most instances of one effect a bank may ask for: every one is a driver buffer made up front, and a
    // damaged count would make millions of them. Far above what any mixer sounds at once.
    static constexpr int32_t kMaxChannels = 256;

    // Percent of full left (-100) to full right (100).
    CRandomValueList m_pan;
    // Instances that can sound at once; 0 streams the effect through one buffer.
    int32_t m_nChannels = 1;
    // How far, in percent, the music is lowered while the effect sounds, and over which times (seconds).
    float m_fMusicFadeDepth = 0.0f;
    float m_fMusicFadeOutDuration = 0.0f;
    float m_fMusicFadeInDuration = 0.0f;
    // The ducking window; 0 is the effect's own duration.
    float m_fMusicFadeDuration = 0.0f;
};

class CSampleBankMusic : public CSampleBankEntry {
public:
    CSampleBankMusic() { m_bLoop = true; }
    // Seconds into the file the next start begins at.
    double m_fStartTime = 0.0;
    bool m_bPreload = false;
};

// One named part of the bank.
class CSampleBankPart {
public:
    CSampleBankPart(CSampleBank* pOwner, const CString& name) : m_pOwner(pOwner), m_name(name) {}

    // The first entry with exactly that id (an empty id matches null), or null.
    CSampleBankSample* FindSample(const char* pId);
    CSampleBankMusic* FindMusic(const char* pId);
    // Creates the sample files of every entry while someone holds the part's handle; files not made on demand
    // get their buffers at once.
    static void CreateSamples(CSampleBankPart& part, bool bOnDemand);
    // Detaches every entry (manager lock held) and drops them.
    void DestroyEntries(CSoundManager& manager);

    CSampleBank* m_pOwner;
    CString m_name;
    std::vector<CSampleBankSample> m_samples;
    std::vector<CSampleBankMusic> m_music;
    bool m_bReady = false;
    CWeakPtr<CSampleBankPartResources> m_pResources;
    CWeakPtr<CSampleBankFile> m_pHandle;
};

class CSampleBank {
public:
    explicit CSampleBank(CSoundManager* pManager = &CSoundManager::GetInstance());
    CSampleBank(const CSampleBank&) = delete;
    CSampleBank& operator=(const CSampleBank&) = delete;
    ~CSampleBank();

    // Reads the bank file (bReload: refills the parts it has), which becomes the bank's file path; throws
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" when the file is missing.
    static void LoadFile(const CString& path, CSampleBank& bank, bool bReload);
    // Reads a parsed bank; an error leaves what was read before it.
    static void Load(CSampleBank& bank, const CXMLElement& root, bool bReload);
    // Detaches the bank from the driver and every handle from its part, and destroys the parts.
    static void Clear(CSampleBank& bank);

    // The part's handle: the one alive, else a new one. Throws "Can't find sound part '%s'", naming the bank's file.
    CRefPtr<CSampleBankFile> GetPart(const CString& name);
    // The named part (exact name), or null.
    CSampleBankPart* FindPart(const CString& name);
    // One fade pass (seconds since the last one), on the driver's thread with the manager lock held.
    void Update(float fElapsed);

    const CString& GetFilePrefix() const { return m_filePrefix; }
    void SetFilePrefix(const CString& prefix) { m_filePrefix = prefix; }
    const CString& GetFilePath() const { return m_filePath; }
    void SetFilePath(const CString& path) { m_filePath = path; }
    bool GetMusicCrossFade() const { return m_bMusicCrossFade; }
    float GetMusicFadeDuration() const { return m_fMusicFadeDuration; }
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }
    CSampleBankPart& GetPartAt(int32_t nIndex) { return *m_parts[static_cast<size_t>(nIndex)]; }
    // The path wanted on each music channel; an empty path is silence.
    std::map<int32_t, CString>& GetMusicChannels() { return m_musicChannels; }
    CSoundManager& GetManager() const { return *m_pManager; }

    // The music lead: while it is on, a playlist takes a track as over this many seconds before its end, so that
    // the next one starts without a gap.
    bool m_bMusicLead = true;
    double m_fMusicLeadTime = 0.0;

private:
    // How far the part's sounding effects lower the music (1 not at all).
    static float GetPartFactor(CSampleBankPart& part);
    bool IsWanted(const CString& path) const;
    // Fades one music entry towards what its channel wants.
    void StepChannel(CSampleBankMusic& music, float fElapsed, bool bQuiet);

    std::vector<std::unique_ptr<CSampleBankPart>> m_parts;
    CString m_filePrefix;
    bool m_bMusicCrossFade = true;
    float m_fMusicFadeDuration = 0.0f;
    std::map<int32_t, CString> m_musicChannels;
    CString m_filePath;
    CSoundManager* m_pManager;
    // The driver thread's own generator: the program-wide one belongs to the main thread.
    CRandom m_random;
};

// The counted handle through which game code plays one part. Once the bank was cleared every operation does
// nothing and answers false, 0 or null (IsMusicFinished: true).
class CSampleBankFile : public CReferenced, public IMusicProgress {
public:
    CSampleBankFile(CSampleBankPart* pPart, const CRefPtr<CSampleBankPartResources>& pResources);
    // With fade out on release, the part's playing music is kept and its channels fade to silence.
    ~CSampleBankFile() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    bool HasSample(const char* pId);
    void PlayFx(const char* pId);
    // The entry's volume and pan picks applied to the parameters; throws "Can't find FX by id = '%s'".
    void PlayFxEx(const char* pId, const CSoundDriver::CPlayParams& params);
    bool IsFxPlaying(const char* pId);
    void StopFx(const char* pId);
    void StopAllFx();
    double GetFxDuration(const char* pId);
    // The effect's length in seconds as its source holds it (its file's sample, also while the entry has none in
    // use); 0 for an empty bank. Throws "Can't find FX by id = '%s'".
    double GetFxLength(const char* pId);
    double GetFxPosition(const char* pId);

    // Wants the music entry (null: silence) on the channel (0 music, 1 ambient loops), from the start time in
    // seconds (negative: the entry's stored one). The music the channel already wants plays on, unless it ran to
    // its end: then it starts over. Throws "Can't find Music by id = '%s'".
    void PlayMusic(const char* pId, int32_t nChannel, double fStart);
    // The file wanted on channel 0, or null.
    CRefPtr<CSampleFile> GetCurrentMusic();
    // The music wanted on channel 0 was started and ran to its end (not looping); a music still waiting to start
    // has not.
    bool IsMusicFinished();
    double GetMusicPosition();
    double GetMusicDuration();
    // The file of the entry "music" (the video soundtrack), and making its stream ready.
    CRefPtr<CSampleFile> GetMusicEntry();
    void PrepareMusicEntry();
    // The music's position over its duration; 0 without music.
    double GetProgress() const override;

    void SetFadeOutMusicOnRelease(bool bFade) { m_bFadeOutMusicOnRelease = bFade; }
    CSampleBankPart* GetPart() const { return m_pPart; }
    CSampleBankPartResources* GetResources() const { return m_pResources.Get(); }
    // The bank is being cleared: lets go of the part and its files.
    void Detach();

private:
    CSampleBankSample& GetSampleSafe(const char* pId);
    CSampleBankMusic& GetMusicSafe(const char* pId);
    CSoundManager& Manager() const { return m_pPart->m_pOwner->GetManager(); }

    CSampleBankPart* m_pPart;
    CRefPtr<CSampleBankPartResources> m_pResources;
    bool m_bFadeOutMusicOnRelease = false;
};

}  // namespace Engine::Sound
