// The game settings the mini-games read, "xml/game.xml": the input is served as that file and loaded into the game
// settings, then every setting is read through each typed getter, as the games read them by kind, and the keys a
// mini-game of the first chapter builds are looked up: the piano's tune ("..._sequence_note_num" notes) and the
// effect switches of the mirror and the bugs tablet.

#include "engine/core/Exception.h"
#include "engine/values/GameSettings.h"
#include "fuzz/harnesses/MemoryFiles.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class TRead>
void TrySetting(TRead read)
{
    try {
        read();
    } catch (const Engine::CException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Fuzz::CMemoryFiles files("xml/game.xml", data, size);
    CGameSettings settings;
    try {
        settings.Load("xml/game.xml");
    } catch (const Engine::CException&) {
        return 0;
    }
    for (const CSettingDefinition& definition : settings.GetDefinitions()) {
        const char* pName = definition.name.CStr();
        if (settings.Find(pName) == nullptr)
            __builtin_trap();  // every defined setting has its value
        TrySetting([&] { settings.GetFloat(pName); });
        TrySetting([&] { settings.GetInt(pName); });
        TrySetting([&] { settings.GetUInt(pName); });
        TrySetting([&] { settings.GetColor(pName); });
    }
    TrySetting([&] {
        const int32_t nNotes = settings.GetInt("place_chapter1_minigame_piano_place_sequence_note_num");
        for (int32_t i = 0; i < nNotes; ++i)
            settings.GetInt(Engine::CString::Format("place_chapter1_minigame_piano_place_sequence_note%i", i).CStr());
    });
    for (const char* pName : {"minigame_wait_after_win", "minigame_fade_time", "minigame_paper_attach_distance",
                              "place_chapter1_minigame_mirror_glim", "place_chapter1_minigame_bugstablet_glim"})
        TrySetting([&] { settings.GetFloat(pName); });
    // Loading again without clearing refuses the names already there; cleared, the same file loads again.
    if (!settings.GetDefinitions().empty()) {
        bool bRefused = false;
        try {
            settings.Load("xml/game.xml");
        } catch (const Engine::CException&) {
            bRefused = true;
        }
        if (!bRefused)
            __builtin_trap();
    }
    settings.Clear();
    try {
        settings.Load("xml/game.xml");
    } catch (const Engine::CException&) {
        __builtin_trap();
    }
    return 0;
}
