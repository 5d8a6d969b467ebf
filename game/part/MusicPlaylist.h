#pragma once
// The music of a chapter: lists of track names, the list and the track playing, and the bank that plays them.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sound/SampleBank.h"

#include <cstdint>
#include <vector>

class CMusicPlaylist : public Engine::CReferenced {
public:
    // Plays the current track of the current list through the bank and logs "Play music : %s"; nothing without
    // lists, and nothing for a list or track index outside the lists.
    void PlayCurrentTrack();

    std::vector<std::vector<Engine::CString>> m_lists;
    int32_t m_nList = 0;
    int32_t m_nTrack = 0;
    Engine::CString m_currentTrack;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pBank;
};
