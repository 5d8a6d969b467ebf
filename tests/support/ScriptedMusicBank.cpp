/*
 * Builds a sound bank from a short list of parts and tells a test which music and effects it
 * started. The constructor writes the bank's XML into a temporary folder, loads it with a
 * recording driver underneath and makes the samples of each part. m_labels ties each generated
 * file name to a readable "part:id", and Music and Calls use it to translate back what the bank
 * and the driver report. The file manager is shared by the process, so it is reset at both ends.
 */
#include "tests/support/ScriptedMusicBank.h"

#include "engine/core/FileManager.h"

#include <memory>
#include <stdexcept>

namespace TestSupport {

namespace {

constexpr uint32_t kRate = 1000;

uint32_t Frames(double fSeconds) { return static_cast<uint32_t>(fSeconds * kRate + 0.5); }

}  // namespace

CScriptedMusicBank::CScriptedMusicBank(const std::vector<SPart>& parts) {
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(m_dir.Path().c_str());
    // The manager takes ownership, so a plain pointer is kept first for reading the calls later.
    auto pDriver = std::make_unique<CRecordingSoundDriver>(&m_manager);
    m_pDriver = pDriver.get();
    m_manager.SetDriver(std::move(pDriver));
    m_bank.SetFilePrefix("ogg/");
    std::string text = "<sounds><parts>";
    for (const SPart& part : parts) {
        text += "<part name=\"" + part.name + "\">";
        int nFile = 0;
        const auto entry = [&](bool bMusic, const std::string& id) {
            const std::string file = part.name + "/" + std::to_string(nFile++);
            // The key carries the prefix set above, because the lookups use prefixed names. Part
            // "a" with effect "x" and music "y" gives "ogg/a/0" for "a:x" and "ogg/a/1" for "a:y".
            m_labels["ogg/" + file] = {part.name + ":" + id, bMusic};
            text += std::string(bMusic ? "<music loop=\"0\"" : "<sample") + " id=\"" + id + "\" file=\"" + file +
                    "\"/>";
        };
        for (const std::string& id : part.effects)
            entry(false, id);
        for (const std::string& id : part.music)
            entry(true, id);
        text += "</part>";
    }
    text += "</parts></sounds>";
    m_dir.Write("xml/sound.xml", text);
    Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", m_bank, false);
    for (const SPart& part : parts) {
        // Open has to come first: it makes the samples, and ScriptMusic writes into them and into
        // their buffer 0.
        Open(part.name);
        for (const std::string& id : part.music) {
            MusicEntry(part.name, id).m_fStartTime = kStoredStart;
            ScriptMusic(part.name, id, 60.0, 0.0, true);
        }
    }
}

CScriptedMusicBank::~CScriptedMusicBank() {
    // The handles are let go before the bank they came from is cleared.
    m_handles.clear();
    Engine::Sound::CSampleBank::Clear(m_bank);
    CFileManager::GetInstance().Reset();
}

Engine::CRefPtr<Engine::Sound::CSampleBankFile> CScriptedMusicBank::Open(const std::string& part) {
    Engine::CRefPtr<Engine::Sound::CSampleBankFile>& pHandle = m_handles[part];
    // The map gives an empty handle on the first call for a part, so its samples are made once and
    // later calls share the handle.
    if (!pHandle) {
        pHandle = m_bank.GetPart(part.c_str());
        Engine::Sound::CSampleBankPart::CreateSamples(*pHandle->GetPart(), false);
    }
    return pHandle;
}

void CScriptedMusicBank::SetLead(bool bOn, double fSeconds) {
    m_bank.m_bMusicLead = bOn;
    m_bank.m_fMusicLeadTime = fSeconds;
}

Engine::Sound::CSampleBankMusic& CScriptedMusicBank::MusicEntry(const std::string& part, const std::string& id) {
    Engine::Sound::CSampleBankPart* pPart = m_bank.FindPart(part.c_str());
    Engine::Sound::CSampleBankMusic* pMusic = pPart != nullptr ? pPart->FindMusic(id.c_str()) : nullptr;
    if (pMusic == nullptr)
        throw std::invalid_argument("no music '" + id + "' in part '" + part + "'");
    return *pMusic;
}

void CScriptedMusicBank::ScriptMusic(const std::string& part, const std::string& id, double fLength,
                                     double fPosition, bool bStopped) {
    auto* pSample = static_cast<CRecordingSoundDriver::CRecordingSample*>(MusicEntry(part, id).m_pSample);
    pSample->m_nSampleRate = kRate;
    pSample->m_nLength = Frames(fLength);
    CRecordingSoundDriver::CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(0);
    pBuffer->m_nPosition = Frames(fPosition);
    pBuffer->m_nStopped = bStopped ? 1 : 0;
}

std::string CScriptedMusicBank::Music(int32_t nChannel) {
    const std::map<int32_t, Engine::CString>& channels = m_bank.GetMusicChannels();
    const auto it = channels.find(nChannel);
    if (it == channels.end() || it->second.IsEmpty())
        return "";
    // A file without a label still shows, as its name behind a question mark, so that it is not
    // mistaken for silence.
    const auto label = m_labels.find(it->second.CStr());
    return label != m_labels.end() ? label->second.name : std::string("?") + it->second.CStr();
}

double CScriptedMusicBank::StartTime(const std::string& part, const std::string& id) {
    return MusicEntry(part, id).m_fStartTime;
}

std::vector<std::string> CScriptedMusicBank::Calls() const {
    std::vector<std::string> calls;
    for (const std::string& line : m_pDriver->m_bufferCalls) {
        // "ogg/a/1: SetStartPosition 500" splits into name and call and becomes "music a:y"; that
        // music's own "Play" adds no line, so a start is not listed twice.
        const size_t nColon = line.find(": ");
        const auto label = m_labels.find(line.substr(0, nColon));
        if (label == m_labels.end())
            continue;
        const std::string call = line.substr(nColon + 2);
        // A music start sets the stream's first frame; an effect plays a buffer.
        if (label->second.bMusic && call.rfind("SetStartPosition", 0) == 0)
            calls.push_back("music " + label->second.name);
        else if (!label->second.bMusic && call == "Play")
            calls.push_back("fx " + label->second.name);
    }
    return calls;
}

}  // namespace TestSupport
