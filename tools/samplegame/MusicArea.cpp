// The chapters' music: the tracks of the state's bank "game" and the playlist "xml/MusicPlaylist.xml" that plays
// them, one element per chapter in the order the game plays its chapters.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/StartupContent.h"
#include "tools/content/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace SampleGame {

namespace {

struct STrack {
    const char* pId;
    // The chord's root in Hz; the track arpeggiates its triad.
    float fRoot;
};

// Two tracks the playlist alternates; their ids are what the playlist names.
constexpr STrack kTracks[] = {{"chapter_theme_1", 220.0f}, {"chapter_theme_2", 196.0f}};

// The sounds of the game part's own bank besides its music, each a short tone of its own pitch.
struct SInterfaceSound {
    const char* pId;
    float fFrequency;
};
constexpr SInterfaceSound kInterfaceSounds[] = {
    {"hidden_part_found_fly", 784.0f}, {"hidden_part_found_fly_HO", 831.0f}, {"hidden_part_put", 523.0f},
    {"hidden_item_select", 698.0f},    {"hidden_item_cancel", 349.0f},
    // The moves between locations, the scene's result window, the hint's charge and use, the notebook's pages and
    // the characters' balloons.
    {"move_to_location", 392.0f},      {"zoom", 440.0f},                     {"window_zoom", 466.0f},
    {"window_zoom_out", 370.0f},       {"new_location", 494.0f},             {"location_complete", 988.0f},
    {"ho_item_window", 740.0f},        {"hidden_hint", 880.0f},              {"hidden_hint_charge", 932.0f},
    {"history_pickup", 622.0f},        {"book_open", 294.0f},                {"book_close", 262.0f},
    {"page_turn", 554.0f},             {"character_dialog_open", 415.0f},    {"character_dialog_close", 311.0f},
    // The chapter map: a location pointed at and the push into it.
    {"location_target", 587.0f},       {"location_push", 523.5f}};

// Six seconds of a slow arpeggio over a soft drone, fading in and out so that the next track follows without a
// click.
std::string Arpeggio(float fRoot) {
    const uint32_t nRate = 22050;
    const float kSeconds = 6.0f;
    const float kSteps[] = {1.0f, 1.25f, 1.5f, 2.0f, 1.5f, 1.25f};
    std::vector<int16_t> samples(static_cast<size_t>(nRate * kSeconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / nRate;
        const float fNote = fRoot * kSteps[static_cast<size_t>(t * 2.0f) % std::size(kSteps)];
        const float fPhase = t * 2.0f - std::floor(t * 2.0f);
        const float fPluck = std::exp(-fPhase * 4.0f) * std::sin(6.2831853f * fNote * t);
        const float fDrone = 0.3f * std::sin(6.2831853f * fRoot * 0.5f * t);
        const float fEdge = std::min({1.0f, t / 0.5f, (kSeconds - t) / 0.5f});
        samples[i] = static_cast<int16_t>(7000.0f * fEdge * (fPluck + fDrone));
    }
    return Content::WriteWav(Content::PcmWav(1, 16, nRate, Content::Pcm16(samples))).Str();
}

}  // namespace

std::string GameMusicPart() {
    std::string xml = "<part name=\"game\">\n";
    // A playlist track must end for the next one to start.
    for (const STrack& track : kTracks)
        xml += std::string("  <music id=\"") + track.pId + "\" file=\"game/" + track.pId + ".wav\" loop=\"0\"/>\n";
    // The inventory's sounds: an item picked up, selected, dropped back and put in place.
    for (const SInterfaceSound& sound : kInterfaceSounds)
        xml += std::string("  <sample id=\"") + sound.pId + "\" file=\"game/" + sound.pId + ".wav\"/>\n";
    return xml + "</part>\n";
}

void WriteMusic(const std::string& data) {
    for (const STrack& track : kTracks)
        Content::WriteContentFile(data, std::string("ogg/game/") + track.pId + ".wav", Arpeggio(track.fRoot));
    for (const SInterfaceSound& sound : kInterfaceSounds)
        Content::WriteContentFile(data, std::string("ogg/game/") + sound.pId + ".wav", Click(sound.fFrequency));
    // The first chapter played is "chapter1", the second "chapter2" (the chapter order's second entry), and so on to
    // the sixth.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlists>\n";
    for (const char* pChapter : {"chapter1", "chapter2", "chapter3", "chapter4", "chapter5", "chapter6"})
        xml += std::string("<") + pChapter + ">\n  <sequence loop=\"1\" track1=\"" + kTracks[0].pId +
               "\" track2=\"" + kTracks[1].pId + "\"/>\n</" + pChapter + ">\n";
    Content::WriteContentFile(data, "xml/MusicPlaylist.xml", xml + "</playlists>\n");
}

}  // namespace SampleGame
