#include "game/part/MusicPlaylist.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

bool ReadBool(const CXMLElement& element, const char* pName) {
    const CXMLAttrList& attributes = element.GetAttributes();
    const int nIndex = attributes.FindIndex(pName);
    return nIndex >= 0 && attributes[nIndex].GetBoolValue();
}

}  // namespace

CMusicPlaylist::CMusicPlaylist(CPartGame* pOwner, const Engine::CRefPtr<Engine::Sound::CSampleBankFile>& pBank,
                               const Engine::CString& name)
    : m_pBank(pBank), m_pOwner(pOwner) {
    Load(name);
}

void CMusicPlaylist::Load(const Engine::CString& name) {
    m_lists.clear();
    Engine::ReadNamingFile(kFileName, [&] {
        CXMLFile document;
        {
            CFileManager::CFile file;
            file.OpenSafe(kFileName);
            document.Parse(file);
        }
        const CXMLElement* pRoot = document.GetRoot();
        const CXMLElement* pPlaylist = pRoot != nullptr ? pRoot->FindChild(name.CStr()) : nullptr;
        if (pPlaylist == nullptr)
            return;
        std::vector<CItem> items;
        for (int i = 0; i < pPlaylist->GetChildCount(); ++i) {
            const CXMLElement& sequence = *pPlaylist->GetChild(i);
            if (!sequence.GetName().EqualsCStr("sequence"))
                continue;
            CItem item;
            item.m_bLoop = ReadBool(sequence, "loop");
            item.m_bCutscene = ReadBool(sequence, "cutscene");
            const CXMLAttrList& attributes = sequence.GetAttributes();
            for (int nTrack = 1;; ++nTrack) {
                const int nIndex = attributes.FindIndex(Engine::CString::Format("track%i", nTrack).CStr());
                if (nIndex < 0)
                    break;
                item.m_tracks.push_back(attributes[nIndex].GetValue());
            }
            items.push_back(std::move(item));
        }
        m_lists = std::move(items);
    });
}

const CMusicPlaylist::CItem* CMusicPlaylist::CurrentItem() const {
    if (m_nList < 0 || m_nList >= static_cast<int32_t>(m_lists.size()))
        return nullptr;
    return &m_lists[static_cast<size_t>(m_nList)];
}

int32_t CMusicPlaylist::NextIndex(int32_t nList) const {
    return nList + 1 < static_cast<int32_t>(m_lists.size()) ? nList + 1 : 0;
}

bool CMusicPlaylist::PassOverEmptyItems() {
    if (CurrentItem() == nullptr)
        return false;
    int32_t nList = m_nList;
    for (size_t i = 0; i < m_lists.size(); ++i, nList = NextIndex(nList)) {
        if (m_lists[static_cast<size_t>(nList)].m_tracks.empty())
            continue;
        if (nList != m_nList) {
            m_nList = nList;
            m_nTrack = 0;
        }
        return true;
    }
    return false;
}

bool CMusicPlaylist::PlaysOwnMusic() const {
    const Engine::Sound::CSampleBankPart* pPart = m_pBank ? m_pBank->GetPart() : nullptr;
    if (pPart == nullptr)
        return false;
    const std::map<int32_t, Engine::CString>& channels = pPart->m_pOwner->GetMusicChannels();
    const auto it = channels.find(0);
    if (it == channels.end() || it->second.IsEmpty())
        return false;
    for (const Engine::Sound::CSampleBankMusic& music : pPart->m_music)
        if (music.m_path.CompareNoCase(it->second) == 0)
            return true;
    return false;
}

void CMusicPlaylist::Update() {
    // The bank answers for its own part's music only; another part's (a mini-game's while the chapter waits
    // behind it) is none of the playlist's business.
    if (m_bStopped || !PlaysOwnMusic())
        return;
    // Nothing to play: a track that could not be played was passed over when it started.
    const double fLength = m_pBank->GetMusicDuration();
    if (fLength == 0.0)
        return;
    double fPosition = m_pBank->GetMusicPosition();
    if (const Engine::Sound::CSampleBankPart* pPart = m_pBank->GetPart();
        pPart != nullptr && pPart->m_pOwner->m_bMusicLead)
        fPosition += pPart->m_pOwner->m_fMusicLeadTime;
    const bool bEnded = m_pBank->IsMusicFinished();
    if (fPosition < fLength && !bEnded)
        return;
    // Music from elsewhere, with nothing of ours to go on to, is left alone.
    if (!PassOverEmptyItems())
        return;
    StepToNextTrack();
    PlayCurrentTrack();
}

void CMusicPlaylist::StepToNextTrack() {
    const CItem& item = *CurrentItem();
    const int32_t nCount = static_cast<int32_t>(item.m_tracks.size());
    ++m_nTrack;
    if (item.m_bLoop) {
        m_nTrack %= nCount;
    } else if (m_nTrack >= nCount) {
        m_nTrack = 0;
        m_nList = NextIndex(m_nList);
        PassOverEmptyItems();
    }
}

void CMusicPlaylist::PlayCurrentTrack() {
    // A track the bank cannot play (a header it cannot decode, no frames, an Ogg cut short) has no length and would
    // never end: it counts as ended where it starts, and the next track starts at once, until one plays or the
    // playlist comes back to a track tried here (then it stays silent, trying nothing more by itself).
    std::set<std::pair<int32_t, int32_t>> tried;
    for (;;) {
        if (!PassOverEmptyItems())
            return;
        const std::vector<Engine::CString>& tracks = CurrentItem()->m_tracks;
        if (m_nTrack < 0 || m_nTrack >= static_cast<int32_t>(tracks.size()))
            return;
        m_currentTrack = tracks[static_cast<size_t>(m_nTrack)];
        // A track id the bank lacks is what the playlist file names.
        if (m_pBank)
            Engine::ReadNamingFile(kFileName, [&] { m_pBank->PlayMusic(m_currentTrack.CStr(), 0, 0.0); });
        Engine::CLogger::GetInstance().Printf("Play music : %s", m_currentTrack.CStr());
        // A cleared bank plays nothing at all: no track of it can be blamed.
        if (!PlaysOwnMusic() || m_pBank->GetMusicDuration() > 0.0)
            return;
        const Engine::CRefPtr<Engine::Sound::CSampleFile> pFile = m_pBank->GetCurrentMusic();
        Engine::CLogger::GetInstance().Printf("Can't play music : %s (file '%s')", m_currentTrack.CStr(),
                                              pFile ? pFile->GetFileName().CStr() : "");
        const std::pair<int32_t, int32_t> failed(m_nList, m_nTrack);
        tried.insert(failed);
        StepToNextTrack();
        if (tried.count({m_nList, m_nTrack}) != 0) {
            std::tie(m_nList, m_nTrack) = failed;
            return;
        }
    }
}

void CMusicPlaylist::MoveToNextItem() {
    if (m_lists.empty())
        return;
    if (m_pBank)
        m_pBank->PlayMusic(nullptr, 0, -1.0);
    // From the item after the current one round to the current one itself.
    int32_t nList = m_nList;
    for (size_t i = 0; i < m_lists.size(); ++i) {
        nList = NextIndex(nList);
        const CItem& item = m_lists[static_cast<size_t>(nList)];
        if (!item.m_bCutscene || item.m_tracks.empty())
            continue;
        m_nList = nList;
        m_nTrack = 0;
        m_currentTrack = item.m_tracks.front();
        PlayCurrentTrack();
        return;
    }
}

void CMusicPlaylist::SkipCutsceneItem() {
    const CItem* pItem = CurrentItem();
    if (pItem == nullptr || !pItem->m_bCutscene)
        return;
    m_nList = NextIndex(m_nList);
    m_nTrack = 0;
    if (PassOverEmptyItems())
        m_currentTrack = CurrentItem()->m_tracks.front();
}

void CMusicPlaylist::Stop()
{
    if (m_pBank)
        m_pBank->PlayMusic(nullptr, 0, -1.0);
    m_bStopped = true;
}

void CMusicPlaylist::RestorePosition(int32_t nList, int32_t nTrack)
{
    m_nList = nList;
    m_nTrack = nTrack;
}
