// The chapter's music playlist, "xml/MusicPlaylist.xml": the input is served as that file and read as the playlist
// "chapter1" over a bank whose music the harness scripts. A playlist that reads is played: each track is run to its
// end, the playlist moved on to its cutscene items and past them, and stopped and started again.

#include "engine/core/Exception.h"
#include "game/part/MusicPlaylist.h"
#include "tests/support/ScriptedMusicBank.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

TestSupport::CScriptedMusicBank& PlaylistBank()
{
    static TestSupport::CScriptedMusicBank s_bank({{"game", {}, {"chapter_theme_1", "chapter_theme_2", "t1", "music"}}});
    return s_bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    TestSupport::CScriptedMusicBank& bank = PlaylistBank();
    bank.Dir().Write("xml/MusicPlaylist.xml", std::string(reinterpret_cast<const char*>(data), size));
    Engine::CRefPtr<CMusicPlaylist> pPlaylist;
    try {
        pPlaylist = new CMusicPlaylist(nullptr, bank.Open("game"), "chapter1");
    } catch (const Engine::CException&) {
        return 0;
    }
    // Tracks the bank lacks are the bank's error when played; the playlist must still stand where it was.
    for (int i = 0; i < 12; ++i) {
        try {
            if (i == 0)
                pPlaylist->PlayCurrentTrack();
            else if (i % 5 == 3)
                pPlaylist->MoveToNextItem();
            else if (i % 5 == 4)
                pPlaylist->SkipCutsceneItem();
            const std::string music = bank.Music();
            const size_t nColon = music.find(':');
            if (nColon != std::string::npos)
                bank.ScriptMusic(music.substr(0, nColon), music.substr(nColon + 1), 10.0, 10.0);
            pPlaylist->Update();
        } catch (const Engine::CException&) {
        }
        if (pPlaylist->GetItemIndex() < 0 ||
            (pPlaylist->GetItemIndex() > 0 &&
             static_cast<size_t>(pPlaylist->GetItemIndex()) >= pPlaylist->GetItems().size()))
            __builtin_trap();  // the position stays inside the playlist
    }
    return 0;
}
