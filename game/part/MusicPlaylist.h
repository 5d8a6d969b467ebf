#pragma once
// The music of a chapter: a playlist read from "xml/MusicPlaylist.xml", played item by item and track by track on
// one bank. An item repeats its tracks when it loops, else the playlist goes on to the next item (and back to the
// first after the last); cutscene items are where the "MoveToNextMusicItem" action stops. Items without tracks are
// passed over: they have nothing to play, and so are tracks the bank cannot play.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sound/SampleBank.h"

#include <cstdint>
#include <vector>

class CPartGame;

class CMusicPlaylist : public Engine::CReferenced {
public:
    // One "sequence" of the file.
    struct CItem {
        // The music ids of the bank, in play order.
        std::vector<Engine::CString> m_tracks;
        bool m_bLoop = false;
        bool m_bCutscene = false;
    };

    // The file every chapter's playlist is read from.
    static constexpr const char* kFileName = "xml/MusicPlaylist.xml";

    // An empty playlist on no bank: it plays nothing and never advances.
    CMusicPlaylist() = default;
    // Reads the playlist of the name (see Load) for the bank.
    CMusicPlaylist(CPartGame* pOwner, const Engine::CRefPtr<Engine::Sound::CSampleBankFile>& pBank,
                   const Engine::CString& name);

    // Replaces the items with those of the root's first child of exactly that name; none gives an empty playlist.
    // Throws the file manager's and the XML reader's errors for a missing or broken file and for a "loop" or
    // "cutscene" value that is no boolean; the playlist is then empty.
    void Load(const Engine::CString& name);
    // One step: once the music ends, or the played position plus the bank's music lead reaches its length, the next
    // track starts. Nothing while stopped or while the bank plays nothing of its own part.
    void Update();
    // Plays the current track through the bank from its start and logs "Play music : %s". A current item without
    // tracks gives way to the next item that has some; nothing without tracks at all or for a position outside the
    // playlist. A track the bank cannot play (no length) is logged with its file and counts as ended at once: the
    // next track plays, until one can or a track tried in this call comes round again, where the playlist stays.
    void PlayCurrentTrack();
    // Stops the music and plays the first track of the next cutscene item that has tracks, the current item coming
    // last; without one the music stays stopped and the position is kept. Nothing on an empty playlist. Plays also
    // when the playlist was stopped.
    void MoveToNextItem();
    // On a cutscene item: goes to the first track of the next item with tracks without playing it. Elsewhere
    // nothing changes.
    void SkipCutsceneItem();

    // The "StopMusic" action: silences the bank's music; from then on the playlist no longer advances by itself.
    void Stop();
    // Stands at the position a saved chapter recorded, which the chapter's record has checked against the items.
    void RestorePosition(int32_t nList, int32_t nTrack);

    const std::vector<CItem>& GetItems() const { return m_lists; }
    // The position: the current item and its current track.
    int32_t GetItemIndex() const { return m_nList; }
    int32_t GetTrackIndex() const { return m_nTrack; }
    // The id of the track last started or gone to, empty before the first.
    const Engine::CString& GetCurrentTrack() const { return m_currentTrack; }
    const Engine::CRefPtr<Engine::Sound::CSampleBankFile>& GetBank() const { return m_pBank; }
    bool IsStopped() const { return m_bStopped; }
    CPartGame* GetOwner() const { return m_pOwner; }

private:
    // The current item, null for an index outside the playlist.
    const CItem* CurrentItem() const;
    int32_t NextIndex(int32_t nList) const;
    // The bank's music channel wants music of the bank's own part.
    bool PlaysOwnMusic() const;
    // Moves from the current item to the first item with tracks, itself included, starting it at its first track
    // when it moved; false when no item has tracks.
    bool PassOverEmptyItems();
    // The position after the current track: the item's next track, the first again in a looping item, or the next
    // item with tracks. The current item must have tracks.
    void StepToNextTrack();

    std::vector<CItem> m_lists;
    int32_t m_nList = 0;
    int32_t m_nTrack = 0;
    Engine::CString m_currentTrack;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pBank;
    bool m_bStopped = false;
    CPartGame* m_pOwner = nullptr;
};
