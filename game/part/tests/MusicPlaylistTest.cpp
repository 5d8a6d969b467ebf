// The chapter's music playlist over the engine's sample bank, whose music the tests script.

#include "game/part/MusicPlaylist.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedMusicBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using TestSupport::ErrorOf;

class MusicPlaylistTest : public ::testing::Test {
protected:
    MusicPlaylistTest() : m_bank({{"game", {}, {"t1", "t2", "t3", "t4", "t5"}}, {"minigame", {}, {"m1"}}}) {}

    // The playlist "chapter1" of the file holding these sequences.
    CMusicPlaylist& Load(const std::string& sequences) {
        m_bank.Dir().Write("xml/MusicPlaylist.xml", "<playlists><chapter1>" + sequences + "</chapter1></playlists>");
        m_pPlaylist = new CMusicPlaylist(nullptr, m_bank.Open("game"), "chapter1");
        return *m_pPlaylist;
    }
    // The music the bank plays has ended; then one playlist step.
    std::string EndAndStep() {
        const std::string id = m_bank.Music().substr(std::string("game:").size());
        m_bank.ScriptMusic("game", id, 10.0, 10.0);
        m_pPlaylist->Update();
        return m_bank.Music();
    }
    // The bank's music stops: nothing plays, and what the tests count starts again.
    void Silence()
    {
        m_bank.Open("game")->PlayMusic(nullptr, 0, -1.0);
        m_bank.ClearCalls();
    }
    // Where the playlist stands: "item/track id".
    std::string Position() const {
        return std::to_string(m_pPlaylist->GetItemIndex()) + "/" + std::to_string(m_pPlaylist->GetTrackIndex()) + " " +
               m_pPlaylist->GetCurrentTrack().CStr();
    }

    TestSupport::CLogCapture m_log;
    TestSupport::CScriptedMusicBank m_bank;
    Engine::CRefPtr<CMusicPlaylist> m_pPlaylist;
};

TEST_F(MusicPlaylistTest, LoadsTheChaptersSequencesWithTheirFlagsAndTracksUpToTheFirstGap) {
    CMusicPlaylist& playlist = Load("<sequence loop=\"1\" track1=\"t1\" track2=\"t2\" track4=\"t4\"/>"
                                    "<note track1=\"t5\"/>"
                                    "<sequence cutscene=\"true\" track1=\"t3\"/>"
                                    "<sequence track2=\"t2\"/>");
    ASSERT_EQ(playlist.GetItems().size(), 3u);
    EXPECT_EQ(playlist.GetItems()[0].m_tracks, (std::vector<Engine::CString>{"t1", "t2"}));
    EXPECT_TRUE(playlist.GetItems()[0].m_bLoop);
    EXPECT_FALSE(playlist.GetItems()[0].m_bCutscene);
    EXPECT_FALSE(playlist.GetItems()[1].m_bLoop);
    EXPECT_TRUE(playlist.GetItems()[1].m_bCutscene);
    EXPECT_TRUE(playlist.GetItems()[2].m_tracks.empty());
    EXPECT_EQ(Position(), "0/0 ");

    // Another chapter's element is not this one's.
    m_bank.Dir().Write("xml/MusicPlaylist.xml", "<a><chapter10><sequence track1=\"t1\"/></chapter10></a>");
    playlist.Load("chapter1");
    EXPECT_TRUE(playlist.GetItems().empty());
}

TEST_F(MusicPlaylistTest, AChapterWithoutItsElementNeitherPlaysNorAdvances) {
    m_bank.Dir().Write("xml/MusicPlaylist.xml", "<playlists><chapter2><sequence track1=\"t1\"/></chapter2></playlists>");
    CMusicPlaylist playlist(nullptr, m_bank.Open("game"), "chapter1");
    EXPECT_TRUE(playlist.GetItems().empty());
    playlist.PlayCurrentTrack();
    EXPECT_EQ(m_bank.Music(), "");
    // Music from elsewhere ends: the empty playlist has nothing to go on to.
    m_bank.Open("game")->PlayMusic("t2", 0, 0.0);
    m_bank.ScriptMusic("game", "t2", 10.0, 10.0);
    m_bank.ClearCalls();
    playlist.Update();
    playlist.MoveToNextItem();
    playlist.SkipCutsceneItem();
    EXPECT_EQ(m_bank.Music(), "game:t2");
    EXPECT_EQ(m_bank.Calls(), Calls{});
    EXPECT_FALSE(m_log.HasLine("Play music : t1"));
}

TEST_F(MusicPlaylistTest, BadFilesThrowTheReadersErrors) {
    struct SCase {
        const char* content;
        std::string error;
    };
    const SCase cases[] = {
        {nullptr, "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/MusicPlaylist.xml'"},
        {"not xml at all", "CXMLFile::Parse(...) : FAILED : Can't parse xml file"},
        {"<playlists><chapter1><sequence loop=\"maybe\" track1=\"t1\"/></chapter1></playlists>",
         "CXMLAttr : GetBoolValue() : FAILED : Can't parse 'maybe' as bool value"},
        {"<playlists><chapter1><sequence track1=\"t1\"/><sequence cutscene=\"2\"/></chapter1></playlists>",
         "CXMLAttr : GetBoolValue() : FAILED : Can't parse '2' as bool value"},
    };
    m_bank.Dir().Write("xml/MusicPlaylist.xml", "<p><chapter1><sequence track1=\"t1\"/></chapter1></p>");
    CMusicPlaylist playlist(nullptr, m_bank.Open("game"), "chapter1");
    for (const SCase& c : cases) {
        std::remove(m_bank.Dir().File("xml/MusicPlaylist.xml").c_str());
        if (c.content != nullptr)
            m_bank.Dir().Write("xml/MusicPlaylist.xml", c.content);
        ASSERT_EQ(playlist.GetItems().size(), 1u);
        EXPECT_EQ(ErrorOf([&] { playlist.Load("chapter1"); }), c.error) << (c.content ? c.content : "no file");
        // A failed read leaves no half of the playlist.
        EXPECT_TRUE(playlist.GetItems().empty());
        m_bank.Dir().Write("xml/MusicPlaylist.xml", "<p><chapter1><sequence track1=\"t1\"/></chapter1></p>");
        playlist.Load("chapter1");
    }
}

TEST_F(MusicPlaylistTest, EveryStartPlaysTheTrackFromItsBeginningOnTheMusicChannelAndLogsIt) {
    CMusicPlaylist& playlist = Load("<sequence track1=\"t1\" track2=\"t2\"/>");
    playlist.PlayCurrentTrack();
    EXPECT_EQ(m_bank.Music(0), "game:t1");
    EXPECT_EQ(m_bank.Music(1), "");
    EXPECT_EQ(m_bank.StartTime("game", "t1"), 0.0);
    EXPECT_TRUE(m_log.HasLine("Play music : t1"));
    EXPECT_EQ(EndAndStep(), "game:t2");
    EXPECT_EQ(m_bank.StartTime("game", "t2"), 0.0);
    EXPECT_TRUE(m_log.HasLine("Play music : t2"));
    EXPECT_EQ(m_bank.Calls(), (Calls{"music game:t1", "music game:t2"}));

    // A track the bank lacks: the report names the playlist file that names it.
    std::string report;
    try {
        Load("<sequence track1=\"missing\" track2=\"t2\"/>").PlayCurrentTrack();
    } catch (const Engine::CException& e) {
        report = e.GetReport().CStr();
    }
    EXPECT_EQ(report, "Can't find Music by id = 'missing' (file 'xml/MusicPlaylist.xml')");
}

TEST_F(MusicPlaylistTest, ALoopingItemRepeatsItsTracksAndAPlainLastItemGoesBackToTheFirst) {
    CMusicPlaylist& playlist = Load("<sequence loop=\"1\" track1=\"t1\" track2=\"t2\" track3=\"t3\"/>"
                                    "<sequence track1=\"t4\"/>");
    playlist.PlayCurrentTrack();
    std::vector<std::string> played{m_bank.Music()};
    for (int i = 0; i < 4; ++i)
        played.push_back(EndAndStep());
    EXPECT_EQ(played, (std::vector<std::string>{"game:t1", "game:t2", "game:t3", "game:t1", "game:t2"}));
    EXPECT_EQ(Position(), "0/1 t2");

    // A plain item goes on to the next one, track by track.
    Load("<sequence track1=\"t1\"/><sequence track1=\"t4\" track2=\"t5\"/>").PlayCurrentTrack();
    EXPECT_EQ(EndAndStep(), "game:t4");
    EXPECT_EQ(EndAndStep(), "game:t5");
    EXPECT_EQ(Position(), "1/1 t5");
    EXPECT_EQ(EndAndStep(), "game:t1");
    EXPECT_EQ(Position(), "0/0 t1");
}

// The bank starts a wanted track on its next pass (every 100 ms on the sound thread) while the game steps the
// playlist every frame; until then the buffer of a track played before stands at the end where that play left it.
// The frames before the pass took that for a new end: from the third track end on, each end ran through dozens of
// tracks at once. A track that repeats itself (the one track of a looping item) was never started again.
TEST_F(MusicPlaylistTest, EachTrackEndStartsOneNextTrack)
{
    struct SCase {
        const char* sequences;
        std::vector<std::string> played;
    } const cases[] = {
        {"<sequence loop=\"1\" track1=\"t1\" track2=\"t2\"/>",
         {"music game:t1", "music game:t2", "music game:t1", "music game:t2", "music game:t1"}},
        {"<sequence loop=\"1\" track1=\"t3\"/>",
         {"music game:t3", "music game:t3", "music game:t3", "music game:t3", "music game:t3"}},
    };
    const auto playLines = [&] {
        const std::vector<std::string> lines = m_log.Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("Play music : ", 0) == 0; });
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sequences);
        const auto nLinesBefore = playLines();
        m_bank.ClearCalls();
        CMusicPlaylist& playlist = Load(c.sequences);
        playlist.PlayCurrentTrack();
        for (int nEnd = 0; nEnd < 4; ++nEnd) {
            m_bank.Bank().Update(0.1f);
            const std::string id = m_bank.Music().substr(std::string("game:").size());
            // The track plays from its start, then runs out: its buffer stops at its end.
            m_bank.ScriptMusic("game", id, 10.0, 0.0);
            playlist.Update();
            m_bank.ScriptMusic("game", id, 10.0, 10.0, true);
            // The frames up to the bank's next pass.
            for (int nFrame = 0; nFrame < 6; ++nFrame)
                playlist.Update();
        }
        m_bank.Bank().Update(0.1f);
        EXPECT_EQ(m_bank.Calls(), c.played);
        EXPECT_EQ(playLines() - nLinesBefore, 5);
        m_bank.Open("game")->PlayMusic(nullptr, 0, -1.0);
        m_bank.Bank().Update(0.1f);
    }
}

TEST_F(MusicPlaylistTest, TheMusicLeadEndsATrackEarlyOnlyWhileItIsOn) {
    struct SCase {
        bool bLead;
        double fLeadTime;
        double fPosition;
        bool bStopped;
        const char* expected;
    };
    const SCase cases[] = {
        {true, 0.5, 9.5, false, "game:t2"},  {true, 0.0, 9.5, false, "game:t1"},
        {false, 0.5, 9.5, false, "game:t1"}, {true, 0.4, 9.5, false, "game:t1"},
        {true, 0.0, 10.0, false, "game:t2"},
        // A stopped buffer has no position; its music has not ended either.
        {true, 0.5, 9.5, true, "game:t1"},
    };
    for (const SCase& c : cases) {
        Load("<sequence track1=\"t1\" track2=\"t2\"/>").PlayCurrentTrack();
        m_bank.SetLead(c.bLead, c.fLeadTime);
        m_bank.ScriptMusic("game", "t1", 10.0, c.fPosition, c.bStopped);
        m_pPlaylist->Update();
        EXPECT_EQ(m_bank.Music(), c.expected)
            << "lead " << c.bLead << " " << c.fLeadTime << " at " << c.fPosition << " stopped " << c.bStopped;
        m_bank.Open("game")->PlayMusic(nullptr, 0, -1.0);
    }
}

TEST_F(MusicPlaylistTest, AStoppedPlaylistStaysEvenWhenItsMusicEnded) {
    CMusicPlaylist& playlist = Load("<sequence track1=\"t1\" track2=\"t2\"/>");
    playlist.PlayCurrentTrack();
    playlist.Stop();
    EXPECT_TRUE(playlist.IsStopped());
    EXPECT_EQ(m_bank.Music(), "");
    // The track plays again from elsewhere (a scene's music) and ends.
    m_bank.Open("game")->PlayMusic("t1", 0, 0.0);
    EXPECT_EQ(EndAndStep(), "game:t1");
    EXPECT_EQ(Position(), "0/0 t1");
}

// The bank's queries fail for another part's music ("Couldn't find Sample file"): a mini-game playing its own while
// the chapter's update behind it steps the playlist stopped the game.
TEST_F(MusicPlaylistTest, AnotherPartsMusicIsLeftAlone) {
    CMusicPlaylist& playlist = Load("<sequence track1=\"t1\" track2=\"t2\"/>");
    playlist.PlayCurrentTrack();
    m_bank.Open("minigame")->PlayMusic("m1", 0, 0.0);
    m_bank.ScriptMusic("minigame", "m1", 10.0, 10.0);
    m_bank.ClearCalls();
    EXPECT_EQ(ErrorOf([&] { playlist.Update(); }), "");
    EXPECT_EQ(m_bank.Music(), "minigame:m1");
    EXPECT_EQ(Position(), "0/0 t1");
    EXPECT_EQ(m_bank.Calls(), Calls{});
}

TEST_F(MusicPlaylistTest, MoveToNextItemStopsTheMusicAndPlaysTheNextCutsceneItemWithTracks) {
    const std::string sequences = "<sequence loop=\"1\" track1=\"t1\" track2=\"t2\"/>"
                                  "<sequence cutscene=\"1\"/>"
                                  "<sequence track1=\"t3\"/>"
                                  "<sequence cutscene=\"1\" track1=\"t4\" track2=\"t5\"/>";
    CMusicPlaylist& playlist = Load(sequences);
    playlist.PlayCurrentTrack();
    EXPECT_EQ(EndAndStep(), "game:t2");
    // Stopped by the "StopMusic" action: the jump plays all the same.
    playlist.Stop();
    m_bank.ClearCalls();
    playlist.MoveToNextItem();
    EXPECT_EQ(Position(), "3/0 t4");
    EXPECT_EQ(m_bank.Music(), "game:t4");
    EXPECT_EQ(m_bank.Calls(), Calls{"music game:t4"});
    EXPECT_EQ(m_bank.StartTime("game", "t4"), 0.0);
    EXPECT_TRUE(playlist.IsStopped());

    // The only cutscene item with tracks comes back to itself: its track starts again, which it does only after the
    // music was stopped.
    CMusicPlaylist& playing = Load(sequences);
    playing.PlayCurrentTrack();
    playing.MoveToNextItem();
    EXPECT_EQ(EndAndStep(), "game:t5");
    EXPECT_EQ(Position(), "3/1 t5");
    m_bank.ClearCalls();
    playing.MoveToNextItem();
    EXPECT_EQ(Position(), "3/0 t4");
    EXPECT_EQ(m_bank.Calls(), Calls{"music game:t4"});
}

TEST_F(MusicPlaylistTest, SkipCutsceneItemLeavesOnlyACutsceneItemWithoutPlaying) {
    CMusicPlaylist& playlist = Load("<sequence cutscene=\"1\" track1=\"t1\" track2=\"t2\"/>"
                                    "<sequence track1=\"t3\"/>"
                                    "<sequence cutscene=\"1\" track1=\"t4\"/>"
                                    "<sequence/>");
    playlist.PlayCurrentTrack();
    EXPECT_EQ(EndAndStep(), "game:t2");
    EXPECT_EQ(Position(), "0/1 t2");
    Silence();
    playlist.SkipCutsceneItem();
    EXPECT_EQ(Position(), "1/0 t3");
    playlist.SkipCutsceneItem();
    EXPECT_EQ(Position(), "1/0 t3");
    EXPECT_EQ(m_bank.Music(), "");
    EXPECT_EQ(m_bank.Calls(), Calls{});
    // From the last cutscene item over the item without tracks back to the first.
    playlist.PlayCurrentTrack();
    EXPECT_EQ(EndAndStep(), "game:t4");
    EXPECT_EQ(Position(), "2/0 t4");
    Silence();
    playlist.SkipCutsceneItem();
    EXPECT_EQ(Position(), "0/0 t1");
    EXPECT_EQ(m_bank.Music(), "");
    EXPECT_EQ(m_bank.Calls(), Calls{});
}

// Items without tracks have nothing to play: a looping one took a modulo by zero, a plain one read past its list.
TEST_F(MusicPlaylistTest, ItemsWithoutTracksArePassedOver) {
    struct SCase {
        const char* sequences;
        // The item a saved chapter stood at.
        int32_t nList;
        // Where the start, then each step after the music ended, left the playlist.
        std::vector<std::string> positions;
    };
    const SCase cases[] = {
        {"<sequence track1=\"t1\"/><sequence loop=\"1\"/><sequence track1=\"t2\"/>", 0,
         {"0/0 t1", "2/0 t2", "0/0 t1"}},
        {"<sequence track1=\"t1\"/><sequence/><sequence/>", 0, {"0/0 t1", "0/0 t1"}},
        {"<sequence loop=\"1\"/><sequence track1=\"t3\"/>", 0, {"1/0 t3", "1/0 t3"}},
        {"<sequence track1=\"t1\"/><sequence/>", 1, {"0/0 t1", "0/0 t1"}},
    };
    for (const SCase& c : cases) {
        Load(c.sequences).RestorePosition(c.nList, 0);
        m_pPlaylist->PlayCurrentTrack();
        std::vector<std::string> positions{Position()};
        for (size_t i = 1; i < c.positions.size(); ++i) {
            EndAndStep();
            positions.push_back(Position());
        }
        EXPECT_EQ(positions, c.positions) << c.sequences;
        EXPECT_EQ(m_bank.Music(), "game:" + c.positions.back().substr(c.positions.back().size() - 2));
        m_bank.Open("game")->PlayMusic(nullptr, 0, -1.0);
    }
}

TEST_F(MusicPlaylistTest, APlaylistWithoutAnyTrackPlaysAndAdvancesNothing) {
    CMusicPlaylist& playlist = Load("<sequence loop=\"1\"/><sequence cutscene=\"1\"/><sequence/>");
    playlist.PlayCurrentTrack();
    EXPECT_EQ(m_bank.Music(), "");
    m_bank.Open("game")->PlayMusic("t5", 0, 0.0);
    m_bank.ScriptMusic("game", "t5", 10.0, 10.0);
    m_bank.ClearCalls();
    playlist.Update();
    playlist.SkipCutsceneItem();
    EXPECT_EQ(Position(), "0/0 ");
    EXPECT_EQ(m_bank.Calls(), Calls{});
    EXPECT_FALSE(m_log.HasLine("Play music : "));
}

// A track the bank cannot play (a header it cannot decode, a WAV of no frames, an Ogg cut short) has no length, which
// the update read as "nothing plays": one "Play music" line, then silence for the rest of the chapter. It counts as
// ended where it starts, logged with its file, and the next track plays; a playlist of nothing playable tries each
// track once and then stays silent, its updates starting nothing.
TEST_F(MusicPlaylistTest, ATrackThatCannotBePlayedCountsAsEndedWhereItStarts) {
    using Ids = std::vector<std::string>;
    struct SCase {
        const char* sequences;
        Ids broken;
        // The tracks started ("Play music" lines) by the chapter's start, then by one track end and a thousand updates.
        Ids started;
        Ids afterAnEnd;
        const char* position;
    } const cases[] = {
        {"<sequence loop=\"1\" track1=\"t1\" track2=\"t2\"/>", {"t1"}, {"t1", "t2"}, {"t1", "t2"}, "0/1 t2"},
        {"<sequence track1=\"t1\"/><sequence track1=\"t2\" track2=\"t3\"/>", {"t2"}, {"t1"}, {"t2", "t3"},
         "1/1 t3"},
        {"<sequence loop=\"1\" track1=\"t1\" track2=\"t2\"/><sequence track1=\"t3\"/>", {"t1", "t2", "t3"},
         {"t1", "t2"}, {}, "0/1 t2"},
        {"<sequence track1=\"t1\" track2=\"t2\"/><sequence cutscene=\"1\" track1=\"t3\"/>", {"t1", "t2", "t3"},
         {"t1", "t2", "t3"}, {}, "1/0 t3"},
    };
    size_t nLinesSeen = 0;
    const auto startedSince = [&] {
        const std::vector<std::string> lines = m_log.Lines();
        Ids ids;
        for (size_t i = nLinesSeen; i < lines.size(); ++i)
            if (lines[i].rfind("Play music : ", 0) == 0)
                ids.push_back(lines[i].substr(std::string("Play music : ").size()));
        nLinesSeen = lines.size();
        return ids;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sequences);
        CMusicPlaylist& playlist = Load(c.sequences);
        for (const std::string& id : c.broken)
            m_bank.ScriptMusic("game", id, 0.0, 0.0);
        startedSince();
        playlist.PlayCurrentTrack();
        EXPECT_EQ(startedSince(), c.started);
        if (!c.afterAnEnd.empty()) {
            // The bank's pass starts the track, which runs out: its buffer stops at its end. Then the frames up to
            // the bank's next pass, and their updates.
            m_bank.Bank().Update(0.1f);
            const std::string id = m_bank.Music().substr(std::string("game:").size());
            m_bank.ScriptMusic("game", id, 10.0, 10.0, true);
        }
        for (int i = 0; i < 1000; ++i)
            playlist.Update();
        EXPECT_EQ(startedSince(), c.afterAnEnd);
        EXPECT_EQ(Position(), c.position);
        // What plays is the last track started, when it can play.
        const std::string last = c.position + std::string(c.position).find(' ') + 1;
        const bool bPlays = std::find(c.broken.begin(), c.broken.end(), last) == c.broken.end();
        EXPECT_EQ(m_bank.Music(), "game:" + last);
        EXPECT_EQ(bPlays, m_bank.Open("game")->GetMusicDuration() > 0.0);
        for (const std::string& id : c.broken) {
            const bool bTried = std::find(c.started.begin(), c.started.end(), id) != c.started.end() ||
                                std::find(c.afterAnEnd.begin(), c.afterAnEnd.end(), id) != c.afterAnEnd.end();
            const std::string file = "ogg/game/" + std::to_string(id[1] - '1');
            EXPECT_EQ(m_log.HasLine("Can't play music : " + id + " (file '" + file + "')"), bTried) << id;
        }
        m_bank.Open("game")->PlayMusic(nullptr, 0, -1.0);
        for (const std::string& id : c.broken)
            m_bank.ScriptMusic("game", id, 60.0, 0.0, true);
    }
}

// Without a cutscene item to stop at, the search went on without end.
TEST_F(MusicPlaylistTest, MoveToNextItemWithoutACutsceneItemStopsTheMusicAndKeepsThePosition) {
    for (const char* pSequences : {"<sequence track1=\"t1\" track2=\"t2\"/><sequence track1=\"t3\"/>",
                                   "<sequence track1=\"t1\" track2=\"t2\"/><sequence cutscene=\"1\"/>"}) {
        CMusicPlaylist& playlist = Load(pSequences);
        playlist.PlayCurrentTrack();
        EXPECT_EQ(EndAndStep(), "game:t2") << pSequences;
        m_bank.ClearCalls();
        playlist.MoveToNextItem();
        EXPECT_EQ(m_bank.Music(), "") << pSequences;
        EXPECT_EQ(Position(), "0/1 t2") << pSequences;
        EXPECT_EQ(m_bank.Calls(), Calls{}) << pSequences;
    }

    // An empty playlist leaves even music from elsewhere alone.
    Load("");
    m_bank.Open("game")->PlayMusic("t3", 0, 0.0);
    m_pPlaylist->MoveToNextItem();
    EXPECT_EQ(m_bank.Music(), "game:t3");
}

}  // namespace
