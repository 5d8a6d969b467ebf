#pragma once
// A sample bank for game tests: the engine's own bank over the recording sound driver, loaded from parts named with
// their effect and music ids. The test scripts each music's length, played position and stopped flag, sets the
// bank's music lead, and reads back which music each channel wants and, in order, the music starts and effect plays
// that reached the driver.
//
//   TestSupport::CScriptedMusicBank bank({{"game", {}, {"t1", "t2"}}, {"chapter1", {"door"}, {}}});
//   bank.Dir().Write("xml/MusicPlaylist.xml", "...");     // the bank's folder is the file manager's loose folder
//   Engine::CRefPtr<Engine::Sound::CSampleBankFile> pGame = bank.Open("game");
//   pGame->PlayMusic("t1", 0, 0.0);
//   bank.ScriptMusic("game", "t1", 10.0, 9.5);             // 10 s long, 9.5 s played
//   EXPECT_EQ(bank.Music(), "game:t1");
//   EXPECT_EQ(bank.Calls(), (std::vector<std::string>{"music game:t1"}));

#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

class CScriptedMusicBank {
public:
    struct SPart {
        std::string name;
        std::vector<std::string> effects;
        std::vector<std::string> music;
    };

    // The music entries do not loop, are 60 s long and stand still at their start; their stored start time is
    // kStoredStart until a start gives its own.
    static constexpr double kStoredStart = 5.0;

    // Writes "xml/sound.xml" of the parts into the bank's own folder, makes that folder the file manager's one
    // loose folder and loads the bank.
    explicit CScriptedMusicBank(const std::vector<SPart>& parts);
    // Clears the bank and resets the file manager.
    ~CScriptedMusicBank();
    CScriptedMusicBank(const CScriptedMusicBank&) = delete;
    CScriptedMusicBank& operator=(const CScriptedMusicBank&) = delete;

    CTempDir& Dir() { return m_dir; }
    Engine::Sound::CSampleBank& Bank() { return m_bank; }
    // The part's handle with the sounds of all its entries made (kept by the kit as long as it lives).
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> Open(const std::string& part);
    void SetLead(bool bOn, double fSeconds);
    // The music's length and played position in seconds (at 1000 frames a second) and whether its buffer stopped.
    void ScriptMusic(const std::string& part, const std::string& id, double fLength, double fPosition,
                     bool bStopped = false);
    // "part:id" of the music wanted on the channel, "" for silence.
    std::string Music(int32_t nChannel = 0);
    // The entry's start time in seconds as the last start that named one left it.
    double StartTime(const std::string& part, const std::string& id);
    // In order: "music part:id" for every music start (a start from the beginning or from a time) and "fx part:id"
    // for every effect play that reached a buffer.
    std::vector<std::string> Calls() const;
    void ClearCalls() { m_pDriver->m_bufferCalls.clear(); }

private:
    Engine::Sound::CSampleBankMusic& MusicEntry(const std::string& part, const std::string& id);

    CTempDir m_dir;
    CSoundManager m_manager;
    CRecordingSoundDriver* m_pDriver = nullptr;
    Engine::Sound::CSampleBank m_bank{&m_manager};
    std::map<std::string, Engine::CRefPtr<Engine::Sound::CSampleBankFile>> m_handles;
    struct SLabel {
        // "part:id".
        std::string name;
        bool bMusic = false;
    };
    // By the sound's file path.
    std::map<std::string, SLabel> m_labels;
};

}  // namespace TestSupport
