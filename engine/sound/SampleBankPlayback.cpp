// Playing a bank: the part handles with effects and music channels, and the bank update with its ducking and
// channel fades.

#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Sound {

namespace {

using CSample = CSoundDriver::CSample;
using CBuffer = CSoundDriver::CBuffer;

bool IsStopped(CBuffer& buffer) { return buffer.IsStopped() != 0; }

// Music state is read and stepped through this one buffer. Null covers both a missing sample and
// one without buffers, so callers test the result alone before they touch the sample.
CBuffer* FirstBuffer(const CSample* pSample) {
    return pSample != nullptr && pSample->GetBufferCount() > 0 ? pSample->GetBuffer(0) : nullptr;
}

// The music of the sample ran to its end by itself. Its fade level tells a play from a wait: a music that the
// bank's next pass is yet to start has level 0, and the position its buffer kept from an earlier play (the end,
// when it ran out then) says nothing of the play to come.
bool PlayedToItsEnd(CSample& sample, CBuffer& buffer)
{
    // The last frame counts as the end: with a length of 44100 frames, position 44099 is enough.
    // Length 0 is ruled out before the subtraction, because length - 1 would then name no frame.
    return buffer.GetPlayParams().m_bLoop == 0 && sample.GetLength() != 0 && buffer.GetSampleVolume() > 0.0f &&
           buffer.GetPosition(false) >= sample.GetLength() - 1;
}

// A rate of 0 gives 0 seconds instead of a division by zero.
double Seconds(uint32_t nFrames, uint32_t nRate) {
    return nRate == 0 ? 0.0 : static_cast<double>(nFrames) / static_cast<double>(nRate);
}

// The frame a start in seconds begins at: within a looping sample's length, else at most its last frame. The
// product is clamped before it becomes an integer, so no start converts out of range.
uint32_t StartFrames(double fStart, uint32_t nRate, uint32_t nLength, bool bLoop) {
    // At 44100 Hz, 2.5 s is frame 110250. In a sample of 44100 frames a looping music begins at
    // 110250 % 44100 = 22050, a non-looping one at the last frame, 44099.
    const double fFrames = std::trunc(static_cast<double>(nRate) * fStart);
    // Written as a negated comparison so that NaN ends here too, along with zero and negative
    // starts.
    if (!(fFrames > 0.0))
        return 0;
    const uint32_t nFrames = fFrames >= 4294967295.0 ? std::numeric_limits<uint32_t>::max()
                                                     : static_cast<uint32_t>(fFrames);
    // Guards both branches below: the modulo would divide by zero, and length - 1 would wrap
    // around.
    if (nLength == 0)
        return 0;
    return bLoop ? nFrames % nLength : std::min(nFrames, nLength - 1);
}

}  // namespace

// The update.

float CSampleBank::GetPartFactor(CSampleBankPart& part) {
    // Update takes the lowest factor of all parts, so a single part that is not ready brings the
    // play volume of all registered music to 0.
    if (!part.m_bReady)
        return 0.0f;
    float fFactor = 1.0f;
    for (CSampleBankSample& sample : part.m_samples) {
        CSample* pSample = sample.m_pSample;
        if (sample.m_fMusicFadeDepth == 0.0f || pSample == nullptr)
            continue;
        const uint32_t nRate = pSample->GetSampleRate();
        const uint32_t nLength = pSample->GetLength();
        if (nRate == 0 || nLength == 0)
            continue;
        // The window is counted from the start of the effect. A configured one may be shorter than
        // the effect, and music then comes back while the effect still sounds.
        const double fWindow =
            sample.m_fMusicFadeDuration > 0.0f ? sample.m_fMusicFadeDuration : Seconds(nLength, nRate);
        if (fWindow <= 0.0 || pSample->GetBufferCount() == 0)
            continue;
        const double fOut = sample.m_fMusicFadeOutDuration;
        const double fIn = sample.m_fMusicFadeInDuration;
        // Each buffer is one instance of the effect with its own position, so each gives its own
        // factor.
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            CBuffer& buffer = *pSample->GetBuffer(i);
            if (IsStopped(buffer))
                continue;
            const double t = Seconds(buffer.GetPosition(false), nRate);
            if (!(fWindow > t))
                continue;
            // A looping effect holds the music down for as long as it sounds.
            double m = 0.0;
            // m is the share of the lowering that is lifted: 1 leaves the music alone, 0 applies
            // the full depth.
            if (buffer.GetPlayParams().m_bLoop == 0) {
                // Going down: with a fade out of 0.5 s, t = 0.25 gives m = 0.5, and from t = 0.5
                // on m stays 0 until the fade in begins.
                if (fOut > 0.0 && fOut >= t)
                    m = 1.0 - t / fOut;
                // Coming back: with a window of 3 s and a fade in of 1 s, t = 2.5 gives m = 0.5.
                // Where the two ramps overlap, the larger m wins, which is the smaller lowering.
                if (fIn > 0.0 && fWindow - fIn <= t)
                    m = std::max(m, (t - (fWindow - fIn)) / fIn);
            }
            // Depth 50 with m = 0.5 gives 1 - 0.5 * 50 * 0.01 = 0.75, and with m = 0 it gives 0.5.
            const double fPartFactor = 1.0 - (1.0 - m) * sample.m_fMusicFadeDepth * 0.01;
            // The strongest lowering counts and factors are not multiplied, so several effects at
            // depth 50 still leave the music at 0.5.
            fFactor = std::min(fFactor, static_cast<float>(fPartFactor));
        }
    }
    return fFactor;
}

// The match is by path, ignoring case, and on any channel, so entries of different parts that name
// the same file are wanted together. An empty wish means silence and matches nothing.
bool CSampleBank::IsWanted(const CString& path) const {
    for (const auto& [nChannel, wanted] : m_musicChannels)
        if (!wanted.IsEmpty() && wanted.CompareNoCase(path) == 0)
            return true;
    return false;
}

// The fade level lives in the first buffer's sample volume and not in the entry, so each pass
// reads it there, moves it one step and writes it back. Level 0 means not started; a music that
// ran out keeps its level above 0 and is therefore not started again by itself.
void CSampleBank::StepChannel(CSampleBankMusic& music, float fElapsed, bool bQuiet) {
    CSample* pSample = music.m_pSample;
    CBuffer* pBuffer = FirstBuffer(pSample);
    if (pBuffer == nullptr)
        return;
    float fLevel = pBuffer->GetSampleVolume();
    // With a fade of 2 s and 0.1 s elapsed the level moves by 0.05. A duration of 0 completes the
    // fade in one pass.
    const float fStep = m_fMusicFadeDuration != 0.0f ? fElapsed / m_fMusicFadeDuration : 1.0f;
    if (IsWanted(music.m_path)) {
        // Without cross-fade a new music waits until every unwanted one is silent.
        if (!m_bMusicCrossFade && !bQuiet)
            return;
        bool bStarting = false;
        // Asked for again after it ran out but before its buffer stopped: it starts over as a stopped one does,
        // rather than taking a level at its old end.
        bool bRanOut = false;
        if (fLevel == 0.0f) {
            bStarting = true;
            // Keeps Update from dropping the entry's sample while the music is wanted, even if the
            // sample has been released.
            pSample->m_bKept = true;
            bRanOut = !IsStopped(*pBuffer) && pBuffer->GetPlayParams().m_bLoop == 0 && pSample->GetLength() != 0 &&
                      pBuffer->GetPosition(false) >= pSample->GetLength() - 1;
        } else if (!IsStopped(*pBuffer) && pBuffer->GetPosition(false) == 0) {
            // The stream has not started yet.
            return;
        }
        fLevel = std::min(fLevel + fStep, 1.0f);
        // The buffer is stopped first so that Play below begins a new run from the start position.
        if (bRanOut)
            pBuffer->Stop();
        // A buffer that still sounds at level 0 without having run out is not restarted; only its
        // level rises again.
        if (bStarting && (bRanOut || IsStopped(*pBuffer))) {
            CSoundDriver::CPlayParams params;
            params.m_fVolume = music.m_volume.Pick(m_random) * 0.01f;
            params.m_fPan = 0.0f;
            params.m_bLoop = music.m_bLoop ? 1 : 0;
            const uint32_t nFrames =
                StartFrames(music.m_fStartTime, pSample->GetSampleRate(), pSample->GetLength(), music.m_bLoop);
            // The parameter is signed, so a frame number above INT32_MAX is capped before the
            // conversion.
            params.m_nStartPosition = static_cast<int32_t>(std::min<uint32_t>(nFrames, INT32_MAX));
            // The music starts at the first fade step rather than at 0. A level above 0 also tells
            // the next pass that it has been started.
            params.m_fSampleVolume = fLevel;
            pBuffer->SetSampleVolume(fLevel);
            pBuffer->Play(params);
            return;
        }
    } else {
        fLevel -= fStep;
        if (fLevel <= 0.0f) {
            fLevel = 0.0f;
            // Once silent, the sample may go: if it was released, the next Update clears the
            // entry's pointer to it.
            pSample->m_bKept = false;
            if (!IsStopped(*pBuffer))
                pBuffer->Stop();
        }
    }
    pBuffer->SetSampleVolume(fLevel);
}

// The order matters: released samples are forgotten first so that the later loops don't meet them,
// then the ducking factor and the quiet flag are worked out over all parts, and only then is any
// music stepped. All entries thus see the same values within one pass.
void CSampleBank::Update(float fElapsed) {
    for (const std::unique_ptr<CSampleBankPart>& pPart : m_parts) {
        const auto forget = [](CSampleBankEntry& entry) {
            // A released sample that is still kept is fading out, so it stays until StepChannel
            // has brought it to silence.
            if (entry.m_pSample != nullptr && entry.m_pSample->m_bReleased && !entry.m_pSample->m_bKept) {
                entry.m_pSample->m_bInUse = false;
                entry.m_pSample = nullptr;
            }
        };
        std::for_each(pPart->m_samples.begin(), pPart->m_samples.end(), forget);
        std::for_each(pPart->m_music.begin(), pPart->m_music.end(), forget);
    }
    float fDuck = 1.0f;
    for (const std::unique_ptr<CSampleBankPart>& pPart : m_parts)
        fDuck = std::min(fDuck, GetPartFactor(*pPart));
    // Needed only without cross-fade. It is settled before the stepping loop, so a music stopped
    // in this pass lets the new one start in the next pass at the earliest.
    bool bQuiet = true;
    if (!m_bMusicCrossFade) {
        for (const std::unique_ptr<CSampleBankPart>& pPart : m_parts)
            for (CSampleBankMusic& music : pPart->m_music)
                if (music.m_pSample != nullptr && music.m_pSample->m_bRegistered && !IsWanted(music.m_path))
                    if (CBuffer* pBuffer = FirstBuffer(music.m_pSample); pBuffer && !IsStopped(*pBuffer))
                        bQuiet = false;
    }
    for (const std::unique_ptr<CSampleBankPart>& pPart : m_parts) {
        for (CSampleBankMusic& music : pPart->m_music) {
            if (music.m_pSample == nullptr || !music.m_pSample->m_bRegistered)
                continue;
            // Ducking goes into the play volume and the fade level into the sample volume, so
            // lowering the music for an effect does not disturb a fade in progress.
            for (int32_t i = 0; i < music.m_pSample->GetBufferCount(); ++i)
                music.m_pSample->GetBuffer(i)->SetPlayVolume(fDuck);
            StepChannel(music, fElapsed, bQuiet);
        }
    }
}

// The handle.

CSampleBankFile::CSampleBankFile(CSampleBankPart* pPart, const CRefPtr<CSampleBankPartResources>& pResources)
    : m_pPart(pPart), m_pResources(pResources) {}

// The destructor only marks music and changes wishes; the fade itself happens in later Update
// passes. Without the fade-out flag the channels keep what they want.
CSampleBankFile::~CSampleBankFile() {
    if (m_pPart != nullptr && m_bFadeOutMusicOnRelease) {
        CSoundManager::CLock lock(Manager());
        // Marked before the resources are let go below, so that a release of the files does not
        // make Update drop music that is still sounding.
        for (CSampleBankMusic& music : m_pPart->m_music) {
            CBuffer* pBuffer = FirstBuffer(music.m_pSample);
            if (pBuffer != nullptr && music.m_pSample->m_bRegistered && !IsStopped(*pBuffer))
                music.m_pSample->m_bKept = true;
        }
        for (auto& [nChannel, wanted] : m_pPart->m_pOwner->GetMusicChannels()) {
            if (wanted.IsEmpty())
                continue;
            CRefPtr<CSampleFile> pFile = Manager().GetSampleFileManager().GetSampleFile(wanted);
            // Only channels whose file this part uses are silenced; music of other parts plays on.
            if (pFile && m_pResources->Contains(pFile.Get()))
                wanted = CString();
        }
    }
    // Comes last because the loop above still asks the list which files belong to the part.
    m_pResources = nullptr;
}

ClassTypeNode* CSampleBankFile::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleBankFile::GetType() const { return GetStaticType(); }

// A null part is what the public methods test for, so from here on they return early instead of
// reaching a destroyed part.
void CSampleBankFile::Detach() {
    m_pPart = nullptr;
    m_pResources = nullptr;
}

// The part must not be null, so callers test it first. The reference points into the part's vector
// and holds only until its entries change.
CSampleBankSample& CSampleBankFile::GetSampleSafe(const char* pId) {
    CSampleBankSample* pSample = m_pPart->FindSample(pId);
    if (pSample == nullptr)
        throw CException("Can't find FX by id = '%s'", pId ? pId : "");
    return *pSample;
}

CSampleBankMusic& CSampleBankFile::GetMusicSafe(const char* pId) {
    CSampleBankMusic* pMusic = m_pPart->FindMusic(pId);
    if (pMusic == nullptr)
        throw CException("Can't find Music by id = '%s'", pId ? pId : "");
    return *pMusic;
}

bool CSampleBankFile::HasSample(const char* pId) { return m_pPart != nullptr && m_pPart->FindSample(pId) != nullptr; }

void CSampleBankFile::PlayFx(const char* pId) { PlayFxEx(pId, CSoundDriver::CPlayParams()); }

// An unknown id throws, while a known entry that has no sample in use plays nothing. The picks
// come from the program-wide generator, which belongs to the main thread.
void CSampleBankFile::PlayFxEx(const char* pId, const CSoundDriver::CPlayParams& params) {
    if (m_pPart == nullptr)
        return;
    CSampleBankSample& sample = GetSampleSafe(pId);
    CSoundDriver::CPlayParams adjusted = params;
    CRandom& random = GetGlobalRandom();
    // A pick of 80 with a caller volume of 0.5 gives 0.4.
    adjusted.m_fVolume = sample.m_volume.Pick(random) * 0.01f * params.m_fVolume;
    // Pans add up and are clamped: a pick of 50 with a caller pan of 0.8 makes 1.3, which becomes
    // 1.0.
    adjusted.m_fPan = std::clamp(sample.m_pan.Pick(random) * 0.01f + params.m_fPan, -1.0f, 1.0f);
    // The entry can turn looping on but never off, so a caller's own loop flag survives.
    if (sample.m_bLoop)
        adjusted.m_bLoop = 1;
    if (sample.m_pSample != nullptr)
        sample.m_pSample->Play(adjusted);
}

// True as soon as one instance sounds. Each buffer is locked just for its own query, so the answer
// is no snapshot of all instances at one moment.
bool CSampleBankFile::IsFxPlaying(const char* pId) {
    if (m_pPart == nullptr)
        return false;
    CSample* pSample = GetSampleSafe(pId).m_pSample;
    for (int32_t i = 0; pSample != nullptr && i < pSample->GetBufferCount(); ++i) {
        CBuffer& buffer = *pSample->GetBuffer(i);
        buffer.Lock();
        const bool bStopped = IsStopped(buffer);
        buffer.Unlock();
        if (!bStopped)
            return true;
    }
    return false;
}

void CSampleBankFile::StopFx(const char* pId) {
    if (m_pPart == nullptr)
        return;
    CSample* pSample = GetSampleSafe(pId).m_pSample;
    // Stops every instance of the effect, not just the latest.
    for (int32_t i = 0; pSample != nullptr && i < pSample->GetBufferCount(); ++i) {
        CBuffer& buffer = *pSample->GetBuffer(i);
        buffer.Lock();
        buffer.Stop();
        buffer.Unlock();
    }
}

void CSampleBankFile::StopAllFx() {
    if (m_pPart == nullptr)
        return;
    // One manager lock covers the whole loop, where StopFx locks buffer by buffer.
    CSoundManager::CLock lock(Manager());
    for (CSampleBankSample& sample : m_pPart->m_samples)
        for (int32_t i = 0; sample.m_pSample != nullptr && i < sample.m_pSample->GetBufferCount(); ++i)
            sample.m_pSample->GetBuffer(i)->Stop();
}

double CSampleBankFile::GetFxDuration(const char* pId) {
    if (m_pPart == nullptr)
        return 0.0;
    CSample* pSample = GetSampleSafe(pId).m_pSample;
    return pSample == nullptr ? 0.0 : Seconds(pSample->GetLength(), pSample->GetSampleRate());
}

double CSampleBankFile::GetFxLength(const char* pId) {
    // An empty part answers 0 before the lookup, so here even an unknown id does not throw.
    if (m_pPart == nullptr || m_pPart->m_samples.empty())
        return 0.0;
    CSampleBankSample& entry = GetSampleSafe(pId);
    CSample* pSample = entry.m_pSample;
    // Falls back to the file when the entry has let go of its sample; if the file is gone as well,
    // the length is 0.
    if (pSample == nullptr)
        if (const CRefPtr<CSampleFile> pFile = entry.m_pSampleFile.Lock())
            pSample = pFile->GetSample();
    return pSample == nullptr ? 0.0 : Seconds(pSample->GetLength(), pSample->GetSampleRate());
}

double CSampleBankFile::GetFxPosition(const char* pId) {
    if (m_pPart == nullptr)
        return 0.0;
    CSample* pSample = GetSampleSafe(pId).m_pSample;
    CSoundManager::CLock lock(Manager());
    // Follows the first buffer only: when that one is stopped the answer is 0, even if another
    // instance still sounds.
    CBuffer* pBuffer = FirstBuffer(pSample);
    if (pBuffer == nullptr || IsStopped(*pBuffer))
        return 0.0;
    return Seconds(pBuffer->GetPosition(false), pSample->GetSampleRate());
}

// Starts nothing itself: it records the wanted path and the start time, and the next Update pass
// fades the old music out and starts the new one.
void CSampleBankFile::PlayMusic(const char* pId, int32_t nChannel, double fStart) {
    if (m_pPart == nullptr)
        return;
    CSampleBankMusic* pMusic = nullptr;
    CRefPtr<CSampleFile> pFile;
    if (pId != nullptr) {
        pMusic = &GetMusicSafe(pId);
        pFile = CRefPtr<CSampleFile>(pMusic->m_pSampleFile.Get());
        if (!pFile)
            return;
        // Done before the channel is set, since Update passes over music whose sample is not
        // registered.
        if (!pFile->IsRegistered())
            Manager().CreateSample(pFile.Get());
    }
    CSoundManager::CLock lock(Manager());
    std::map<int32_t, CString>& channels = m_pPart->m_pOwner->GetMusicChannels();
    if (pId == nullptr) {
        channels[nChannel] = CString();
        return;
    }
    const CString& path = pFile->GetFileName();
    CSample* pSample = pFile->GetSample();
    CBuffer* pBuffer = FirstBuffer(pSample);
    // The wanted music plays on undisturbed. One that ran to its end stays silent while it is wanted, so asked for
    // again (a playlist item that repeats its one track) it goes back to level 0 and the next pass starts it over;
    // so does one wanted again before a pass could fade it out (a playlist going on past a track that cannot play
    // back to the one that just ended), whose old end would else be taken for the new play's.
    if (const auto it = channels.find(nChannel); it != channels.end() && it->second.CompareNoCase(path) == 0) {
        // Leaves before the start time is stored, so repeating the request with another start does
        // not move music that is playing.
        if (pBuffer == nullptr || !PlayedToItsEnd(*pSample, *pBuffer))
            return;
    }
    // Level 0 sends StepChannel down its starting branch. This also covers a music that ended on
    // one channel and is now wanted on another.
    if (pBuffer != nullptr && PlayedToItsEnd(*pSample, *pBuffer))
        pBuffer->SetSampleVolume(0.0f);
    // The given start replaces the entry's stored one, so a later call with a negative start uses
    // it again.
    if (fStart >= 0.0)
        pMusic->m_fStartTime = fStart;
    channels[nChannel] = path;
    if (pBuffer != nullptr && pSample->GetLength() != 0)
        pBuffer->SetStartPosition(
            fStart >= 0.0 ? StartFrames(fStart, pSample->GetSampleRate(), pSample->GetLength(), pMusic->m_bLoop) : 0);
}

// Throws when channel 0 wants a file that this part does not use. The finished, position, duration
// and progress queries go through here and pass that exception on.
CRefPtr<CSampleFile> CSampleBankFile::GetCurrentMusic() {
    if (m_pPart == nullptr)
        return nullptr;
    CSoundManager::CLock lock(Manager());
    std::map<int32_t, CString>& channels = m_pPart->m_pOwner->GetMusicChannels();
    const auto it = channels.find(0);
    if (it == channels.end() || it->second.IsEmpty())
        return nullptr;
    CRefPtr<CSampleFile> pFile = Manager().GetSampleFileManager().GetSampleFileSafe(it->second);
    if (!m_pResources->Contains(pFile.Get()))
        throw CException("Couldn't find Sample file '%s'", it->second.CStr());
    return pFile;
}

bool CSampleBankFile::IsMusicFinished() {
    if (m_pPart == nullptr)
        return true;
    // GetCurrentMusic takes the manager lock again inside this one, so the lock has to allow
    // nesting on one thread.
    CSoundManager::CLock lock(Manager());
    CRefPtr<CSampleFile> pFile = GetCurrentMusic();
    CSample* pSample = pFile ? pFile->GetSample() : nullptr;
    CBuffer* pBuffer = FirstBuffer(pSample);
    // Silence on channel 0 has no buffer and answers false, unlike a detached handle.
    return pBuffer != nullptr && PlayedToItsEnd(*pSample, *pBuffer);
}

double CSampleBankFile::GetMusicPosition() {
    if (m_pPart == nullptr)
        return 0.0;
    CSoundManager::CLock lock(Manager());
    CRefPtr<CSampleFile> pFile = GetCurrentMusic();
    CSample* pSample = pFile ? pFile->GetSample() : nullptr;
    CBuffer* pBuffer = FirstBuffer(pSample);
    // A stopped buffer reports 0, so after the music has ended and stopped, the position falls
    // back to 0 rather than staying at the duration.
    if (pBuffer == nullptr || IsStopped(*pBuffer))
        return 0.0;
    return Seconds(pBuffer->GetPosition(false), pSample->GetSampleRate());
}

double CSampleBankFile::GetMusicDuration() {
    // No test for a detached handle is needed, as GetCurrentMusic then returns null and the
    // duration is 0.
    CRefPtr<CSampleFile> pFile = GetCurrentMusic();
    CSample* pSample = pFile ? pFile->GetSample() : nullptr;
    return pSample == nullptr ? 0.0 : Seconds(pSample->GetLength(), pSample->GetSampleRate());
}

double CSampleBankFile::GetProgress() const {
    auto* pSelf = const_cast<CSampleBankFile*>(this);
    const double fDuration = pSelf->GetMusicDuration();
    // Testing the duration first avoids a division by zero when there is no music or its length is
    // 0. Since the position drops to 0 on a stopped buffer, so does the progress.
    return fDuration > 0.0 ? pSelf->GetMusicPosition() / fDuration : 0.0;
}

CRefPtr<CSampleFile> CSampleBankFile::GetMusicEntry() {
    if (m_pPart == nullptr)
        return nullptr;
    CSoundManager::CLock lock(Manager());
    // A part without an entry named "music" throws here; an entry whose file is gone gives null.
    return CRefPtr<CSampleFile>(GetMusicSafe("music").m_pSampleFile.Get());
}

void CSampleBankFile::PrepareMusicEntry() {
    if (m_pPart == nullptr)
        return;
    CRefPtr<CSampleFile> pFile(GetMusicSafe("music").m_pSampleFile.Get());
    if (!pFile)
        return;
    Manager().CreateSample(pFile.Get());
    CSoundManager::CLock lock(Manager());
    CSample* pSample = pFile->GetSample();
    // Puts every buffer back to frame 0, so the soundtrack is ready from its beginning.
    for (int32_t i = 0; i < pSample->GetBufferCount(); ++i)
        pSample->GetBuffer(i)->SetPosition(0);
}

}  // namespace Engine::Sound
