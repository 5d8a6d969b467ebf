#pragma once
// The sample game: content written by the program into a folder, laid out as a player's copy is (the archive
// "GloamTides.pak", "Settings.xml" and "splash.png" in the working folder) and also left as the loose "data" folder
// that "debug_mode" reads. Every picture is drawn and every sound synthesised here; nothing binary is kept in the
// sources.
//
// Each content area of the game's road has its own routine that writes the files its screens read, into the data
// folder under the names the game looks up: start-up today; the menu, the chapters and the mini-games grow the
// sample routine by routine.
//
//   samplegame OUT [--driver OpenGL|D3D9] [--nosound] [--windowed|--fullscreen] [--data] [--chapter [N]]
//              [--intro|--closing-intro] [--touch [3g|4|ipad|ipad3]] [--settings-only]

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Content {
struct SImage;
}

namespace SampleGame {

// What "Settings.xml" asks of the game.
struct SSettings {
    // "OpenGL" or "D3D9".
    std::string driver = "OpenGL";
    bool sound = true;
    bool fullscreen = false;
    // Read the loose "data" folder ("debug_mode") instead of the archive.
    bool looseData = false;
    int windowWidth = 1024;
    int windowHeight = 768;
    // Start in the first chapter, fresh each run, instead of the splash screen.
    bool chapter = false;
    // The chapter such a start plays, by its place in the chapter order from 1 to 6: the first plays the "chapter1"
    // files, the second the "chapter4" files, the fifth ("chapter5") is the story's last, the sixth the bonus
    // chapter's.
    int32_t chapterSlot = 1;
    // Start in the main menu instead of the splash screen.
    bool menu = false;
    // Start in a chapter's intro ("move_to_intro"): 1 the first chapter's, which then starts the chapter; 10 the
    // closing intro (chapter value 9, past the chapter order), which ends in the credits. 0 for none.
    int32_t introChapter = 0;
    // Play with touch input ("enable_touch_input") on the device named ("active_device": "3g", "4", "ipad" or
    // "ipad3"); without a name the desktop's width chooses the device.
    bool touch = false;
    std::string touchDevice;
};

// The device names touch input knows, from the smallest screen to the largest.
const std::vector<std::string>& TouchDevices();
// The window that shows a device's screen whole: the device's own size, the smallest one's doubled; the desktop
// sample's window for a device not named.
std::pair<int, int> TouchWindowSize(const std::string& device);

std::string SettingsXml(const SSettings& settings);

// The content the application reads at start-up: the locale with its fonts ("xml/Locale.xml", "spr/fonts.spr"), the
// sample banks with the "common" part and its sounds ("xml/sound.xml", "ogg/common/..."), the game settings
// ("xml/game.xml"), the common sprite file with every system cursor ("spr/common.spr"), the global loading place
// ("place/global_loading.place") and the splash pictures ("spr/splash.spr"; "splash.png" goes beside the program).
void WriteStartup(const std::string& dataFolder, const std::string& workFolder);

// The chapters of the road, by their number in file names: the first, and the one the chapter order plays after it
// (chapter id 3). Each gets its list of locations and their places, its logic, its piano and the files of the game
// part, made by one routine.
const std::vector<int32_t>& RoadChapters();
void WriteChapter(const std::string& dataFolder);
// The chapters' parts of "xml/sound.xml" ("chapter%i" and one per location and scene, the safe's sounds in
// location1's), their locale texts (titles, map names, the scene's words, the tutorial's texts) and their settings
// as attributes for "xml/game.xml" (the piano's tune of each chapter).
std::string ChapterSoundParts();
const std::vector<std::pair<std::string, std::string>>& ChapterRoadStrings();
std::string ChapterRoadSettings();
// How much of the coin plate (60 high, at the top centre) shows while it is drawn up: the part its count stands on
// ("coin_board_down_shift").
constexpr int32_t kCoinPlateShown = 40;
// The top of a location's title, two lines at the backdrop's top left: the small screens, wider for their height
// than the place, show the place from 43 pixels down.
constexpr int32_t kLocationTitleTop = 52;
// The part "game" of "xml/sound.xml": the music the chapters' playlists name and the inventory's sounds.
std::string GameMusicPart();
// A short tone falling off quickly: the sound of a button and of the inventory's moves.
std::string Click(float frequency);
// The chapters of the story after the road's two (by their numbers in file names: the third, fourth and fifth of
// the chapter order, then the bonus chapter the menu opens once the story is told): one room each, with a thing to
// pick up and use on what stands there, which ends the chapter. Written before the road's chapters, whose files of
// the game part they share.
const std::vector<int32_t>& StoryChapters();
void WriteStoryChapters(const std::string& dataFolder);
// Their parts of "xml/sound.xml" and their locale texts (titles, room names, item captions).
std::string StoryChapterSoundParts();
const std::vector<std::pair<std::string, std::string>>& StoryChapterStrings();
// Where every story room's thing lies and what it is used on stands, as screen points to click; and the block name
// of a story chapter's thing ("" for another chapter).
struct SStoryRoom {
    int32_t itemX = 0;
    int32_t itemY = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
};
SStoryRoom StoryRoom();
std::string StoryItem(int32_t nChapter);
// The chapters' music ("ogg/game/...") and their playlist ("xml/MusicPlaylist.xml": "chapter1", "chapter2").
void WriteMusic(const std::string& dataFolder);

// The screens around the chapters: the credits ("xml/scroller.xml", "spr/scroller.spr"), the first chapter's intro
// and the closing intro ("xml/intro.xml" and their step places), the videos ("video/%s.ivf", "xml/video.xml",
// "place/intro_logo.place"), the screensaver's backgrounds ("place/screensaver/background%i.place") and their music;
// the banks, texts, fonts and settings they name go into the start-up files.
void WriteScreens(const std::string& dataFolder);
// The parts of "xml/sound.xml" whose music the screens play, and the locale texts they show.
std::string ScreenSoundParts();
const std::vector<std::pair<std::string, std::string>>& ScreenStrings();

// The share of the desktop's size the smallest touch screen ("3g", half as wide) draws the game's fonts and the
// menu's dialogs at.
constexpr float kSmallestScreenScale = 0.5f;

// The main menu's files beside the chapter's: the menu place with its dialog layers, the menu scene, the selector
// effect and the menu's sprite files; the smallest touch screen's of their own, whose dialogs fit its screen.
void WriteMenu(const std::string& dataFolder);

// What the mini-games share: the frame place "place/chapter1/minigame_menu.place" and the sounds of the part
// "minigame" ("ogg/minigame/..."); the part itself goes into "xml/sound.xml", the settings, texts and font into the
// start-up files.
void WriteMiniGames(const std::string& dataFolder);
// The line at the top of a mini-game's backdrop that tells what the game asks.
void DrawGameCaption(Content::SImage& image, const std::string& text);
// The frame place of the sample's mini-games: the shared frame with its close, skip and hint buttons pictured from
// "spr/minigame_frame.spr", which WriteMiniGames writes.
std::string MiniGameFramePlace();
std::string MiniGameSoundPart();
// The shelf and grid mini-games (books, fifteen, maze): their scene places, sprites and sounds, their sound parts for
// "xml/sound.xml" and their settings as attributes for "xml/game.xml".
void WriteGridMiniGames(const std::string& dataFolder);
std::string GridMiniGameSoundParts();
std::string GridMiniGameSettings();
// The mini-games of loose pieces (mirror, ruins' stone pairs, lantern): places, sprites, effects and sounds; their
// sound parts and settings join the start-up files.
void WriteOutlineMiniGames(const std::string& dataFolder);
std::string OutlineMiniGameSoundParts();
const std::vector<std::pair<std::string, std::string>>& OutlineMiniGameSettings();
// The wig dummies: "place/chapter2/minigame_wigs.place", its sprite file and the sounds of the part
// "CMinigameDummies", whose entry WigsSoundPart gives.
void WriteWigsMiniGame(const std::string& dataFolder);
std::string WigsSoundPart();
// The bump board and the strip puzzle: their scene places, sprite files and sounds ("place/chapter4/minigame_bump.place",
// "place/chapter3/minigame_puzzle.place"); their sound parts and the puzzle's setting go into the start-up files.
void WriteRotatingMiniGames(const std::string& dataFolder);
std::string RotatingMiniGameSoundParts();
const std::vector<std::pair<std::string, std::string>>& RotatingMiniGameSettings();
// The potion game ("place/chapter3/minigame_potion.place") and the painting game ("place/chapter5/minigame_painting.place").
void WriteBrewAndPaintGames(const std::string& dataFolder);
// Their own parts "CMiniGamePotion" and "CMiniGamePainting" of "xml/sound.xml".
std::string BrewAndPaintSoundParts();
// The bugs tablet ("place/chapter6/minigame_bugstablet.place", its sprites and "glim/chapter6/minigame_bugs.glim") and
// the fishing pond ("place/chapter3/minigame_fishing.place" and its sprites) with the sounds of their own parts; the
// parts go into "xml/sound.xml" and the settings into "xml/game.xml".
void WriteCreatureMiniGames(const std::string& dataFolder);
std::string CreatureMiniGameSoundParts();
const std::vector<std::pair<std::string, std::string>>& CreatureMiniGameSettings();
// The gears and belts mini-game: its scene place, sprites and belt sound; its sound part "CMiniGameGears".
void WriteMiniGamesGears(const std::string& dataFolder);
std::string MiniGamesGearsSoundPart();
// The sequence mini-games (box shelf, spirit board, piano, lamp memory): their scene places and sounds, their sound
// parts for "xml/sound.xml" and their settings as attributes for "xml/game.xml".
void WriteSequenceMiniGames(const std::string& dataFolder);
std::string SequenceMiniGameSoundParts();
std::string SequenceMiniGameSettings();
// The piano's scene place at that path (seven keys, each with its sub-scene) and the keys' sprite file.
void WritePianoGame(const std::string& dataFolder, const std::string& placeFile);

// The whole sample into the folder: "data", "GloamTides.pak" packed from it, "splash.png" and "Settings.xml".
// Throws std::runtime_error (or the engine's exception from its writers) when a file cannot be made.
void WriteSample(const std::string& folder, const SSettings& settings);

// The command; messages go to err. 0 on success, 1 when the sample cannot be written, 2 for a wrong command line.
int RunSampleGame(const std::vector<std::string>& args, std::ostream& err);

}  // namespace SampleGame
