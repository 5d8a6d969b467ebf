/*
 * Answers the sound engine's driver calls without making a sound and writes them down as text for
 * a test to read. Driver events land in m_events, while a buffer's recorded calls go through
 * Record into its own list and into the driver's shared one, which keeps the order across buffers.
 * CreateSample and NewBuffer supply the recording types, which find their driver again through
 * m_pDriver. CountEffectPlays reads the buffers' lists afterwards.
 */
#include "tests/support/RecordingSoundDriver.h"

#include "engine/sound/SampleBank.h"

#include <algorithm>

namespace TestSupport {

CRecordingSoundDriver::~CRecordingSoundDriver() = default;

bool CRecordingSoundDriver::Init(const Engine::Sound::CSoundDriverParams& /*params*/, int32_t nSampleRate,
                                 uint32_t nFlags) {
    // The event and the flags are kept even when Init is set to fail; the sample rate and the
    // running state change only on success.
    m_events.push_back("Init");
    m_nInitFlags = nFlags;
    if (!m_bInitResult)
        return false;
    m_nSampleRate = nSampleRate;
    m_bRunning = true;
    return true;
}

void CRecordingSoundDriver::Done() {
    m_events.push_back("Done");
    m_bRunning = false;
    m_bStop = true;
    std::vector<CSample*> samples;
    // The list is swapped out under its lock and the samples are destroyed after the unlock, so
    // DestroySample runs without the lock and with m_samples already emptied.
    LockSampleList();
    samples.swap(m_samples);
    UnlockSampleList();
    for (CSample* pSample : samples)
        DestroySample(pSample);
}

CRecordingSoundDriver::CSample* CRecordingSoundDriver::CreateSample(int32_t nBufferCount, int32_t nGroup) {
    auto* pSample = new CRecordingSample(this, nBufferCount, nGroup);
    // Length and rate are copied here, so a later change of the driver's fields reaches new
    // samples only.
    pSample->m_nLength = m_nNewSampleLength;
    pSample->m_nSampleRate = m_nNewSampleRate;
    return pSample;
}

CRecordingSoundDriver::CRecordingSample::~CRecordingSample() {
    static_cast<CRecordingSoundDriver*>(m_pDriver)->m_events.push_back("destroyed " + std::string(GetName().CStr()));
}

bool CRecordingSoundDriver::CRecordingSample::Prepare() {
    m_calls.push_back("Prepare");
    return m_bPrepareResult;
}

CRecordingSoundDriver::CRecordingBuffer* CRecordingSoundDriver::CRecordingSample::GetRecordingBuffer(
    int32_t nIndex) const {
    return static_cast<CRecordingBuffer*>(GetBuffer(nIndex));
}

Engine::Sound::CSoundDriver::CBuffer* CRecordingSoundDriver::CRecordingSample::NewBuffer() {
    return new CRecordingBuffer(m_pDriver, this);
}

void CRecordingSoundDriver::CRecordingBuffer::Record(const std::string& call) {
    // For a sample named ogg/a/0, "Play" goes into m_calls as it is and into the driver's list as
    // "ogg/a/0: Play".
    m_calls.push_back(call);
    const Engine::CString& sample = GetSample() != nullptr ? GetSample()->GetName() : Engine::CString();
    static_cast<CRecordingSoundDriver*>(m_pDriver)->m_bufferCalls.push_back(std::string(sample.CStr()) + ": " + call);
}

bool CRecordingSoundDriver::CRecordingBuffer::Play(const CPlayParams& params) {
    Record("Play");
    m_params = params;
    return true;
}

bool CRecordingSoundDriver::CRecordingBuffer::Stop() {
    Record("Stop");
    return true;
}

bool CRecordingSoundDriver::CRecordingBuffer::Resume() {
    Record("Resume");
    return true;
}

bool CRecordingSoundDriver::CRecordingBuffer::Pause() {
    Record("Pause");
    return true;
}

void CRecordingSoundDriver::CRecordingBuffer::SetPosition(uint32_t nFrame) {
    // The call is only written down: GetPosition goes on answering m_nPosition, which no recorded
    // call moves.
    Record("SetPosition " + std::to_string(nFrame));
}

bool CRecordingSoundDriver::CRecordingBuffer::SetVolume(float fVolume) {
    Record("SetVolume");
    m_params.m_fVolume = fVolume;
    // The gain is worked out at this moment, so m_fLastGain stays as it is until the next
    // SetVolume.
    m_fLastGain = GetGain(fVolume);
    return true;
}

bool CRecordingSoundDriver::CRecordingBuffer::SetPan(float fPan) {
    Record("SetPan");
    m_params.m_fPan = fPan;
    return true;
}

bool CRecordingSoundDriver::CRecordingBuffer::SetPitch(float fPitch) {
    Record("SetPitch");
    m_params.m_fPitch = fPitch;
    return true;
}

void CRecordingSoundDriver::CRecordingBuffer::SetStartPosition(uint32_t nFrame) {
    Record("SetStartPosition " + std::to_string(nFrame));
}

void CRecordingSoundDriver::CRecordingBuffer::Update() { Record("Update"); }

void CRecordingSoundDriver::CRecordingBuffer::Release() { Record("Release"); }

int CountEffectPlays(const Engine::Sound::CSampleBankFile* pPart, const char* pId) {
    const Engine::Sound::CSampleBankSample* pSample =
        pPart != nullptr && pPart->GetPart() != nullptr ? pPart->GetPart()->FindSample(pId) : nullptr;
    if (pSample == nullptr || pSample->m_pSample == nullptr)
        return 0;
    int nPlays = 0;
    for (int32_t i = 0; i < pSample->m_pSample->GetBufferCount(); ++i) {
        const auto& calls =
            static_cast<CRecordingSoundDriver::CRecordingBuffer*>(pSample->m_pSample->GetBuffer(i))->m_calls;
        // Searching back from position 0 matches only at the start of the text, so "Play" counts
        // and "SetStartPosition 0" does not.
        nPlays += static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("Play", 0) == 0;
        }));
    }
    return nPlays;
}

}  // namespace TestSupport
