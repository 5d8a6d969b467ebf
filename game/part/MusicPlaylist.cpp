#include "game/part/MusicPlaylist.h"

#include "engine/core/Logger.h"

void CMusicPlaylist::PlayCurrentTrack() {
    if (m_lists.empty())
        return;
    if (m_nList < 0 || m_nList >= static_cast<int32_t>(m_lists.size()))
        return;
    const std::vector<Engine::CString>& list = m_lists[static_cast<size_t>(m_nList)];
    if (m_nTrack < 0 || m_nTrack >= static_cast<int32_t>(list.size()))
        return;
    m_currentTrack = list[static_cast<size_t>(m_nTrack)];
    if (m_pBank)
        m_pBank->PlayMusic(m_currentTrack.CStr(), 0, -1.0);
    Engine::CLogger::GetInstance().Printf("Play music : %s", m_currentTrack.CStr());
}
