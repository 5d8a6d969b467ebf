// The sequence mini-games of the sample: the box shelf, the spirit board, the piano and the lamp memory, each on its
// own scene place inside the shared frame, with its own sound part (named after its class) and its settings. Every
// game shows its backdrop ("backdrop" of its layer "bg") with the line that tells what it asks, and every piece a
// player clicks is a picture of its own over it.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/PlaceFileWriter.h"
#include "tools/content/SceneKeys.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

#include "sdk/place/PlaceFile.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

constexpr const char* kBoxSprites = "spr/chapter1/minigame_bookshelf.spr";
constexpr const char* kSpiritSprites = "spr/chapter1/minigame_spiritboard.spr";
constexpr const char* kPianoSprites = "spr/minigame_piano.spr";
constexpr const char* kLampSprites = "spr/chapter1/minigame_memory.spr";

// The letters of the spirit board in their row, and the word the spirit whispers: symbols 3, 0, 5, 1.
constexpr const char* kSpiritLetters[] = {"O", "E", "S", "H", "T", "P"};
// The piano's keys from the left, and its tune: keys 2, 0, 1.
constexpr const char* kPianoNotes[] = {"C", "D", "E", "F", "G", "A", "B"};

const CSampleFont& SequenceFont()
{
    static const CSampleFont font("minigame_sequence", 26.0f);
    return font;
}

// A plain rectangle of the scene.
Content::SPlaceObject SequenceObject(const std::string& name, float x, float y, float fWidth, float fHeight) {
    return Content::SPlaceObject(name, x, y, fWidth, fHeight, "", "");
}

// A sprite object placed by its centre, for the pieces the games draw centred on their objects' positions.
Content::SPlaceObject Centred(const std::string& name, float x, float y, float fWidth, float fHeight,
                              const char* pSprites, const std::string& sprite)
{
    Content::SPlaceObject object(name, x + fWidth / 2.0f, y + fHeight / 2.0f, fWidth, fHeight, pSprites, sprite);
    object.pivotX = 0.5f;
    object.pivotY = 0.5f;
    return object;
}

// The scene's backdrop, its own size and its clip area, the first objects of its layer "bg".
std::vector<Content::SPlaceObject> SequenceBackground(const char* pSprites) {
    return {Content::SPlaceObject("backdrop", 0.0f, 0.0f, 924.0f, 600.0f, pSprites, "backdrop"),
            SequenceObject("workspace", 0.0f, 0.0f, 924.0f, 600.0f),
            SequenceObject("clip", 0.0f, 0.0f, 924.0f, 600.0f)};
}

// --- The box shelf ---

// A box seen from the front in five steps from shut to open: its lid swings up and shows what lies inside. A ribbon
// of the colour marks the boxes that open together; a question mark the box that opens another at random.
std::vector<Content::SImage> BoxFrames(uint32_t ribbon, bool bQuestion)
{
    std::vector<Content::SImage> frames;
    for (int32_t k = 0; k < 5; ++k) {
        const float t = static_cast<float>(k) / 4.0f;
        Content::SImage image(140, 180, 0);
        // The body, its planks and its lock.
        FillRect(image, 8, 72, 124, 104, Rgba(120, 78, 40));
        for (int32_t y = 92; y < 176; y += 22)
            FillRect(image, 8, y, 124, 3, Rgba(86, 54, 28));
        FillRect(image, 8, 72, 6, 104, Rgba(96, 62, 32));
        FillRect(image, 126, 72, 6, 104, Rgba(96, 62, 32));
        if ((ribbon >> 24) != 0)
            FillRect(image, 60, 72, 20, 104, ribbon);
        FillCircle(image, 70.0f, 100.0f, 9.0f, kGold);
        FillRect(image, 68, 100, 4, 10, Rgba(40, 30, 20));
        // The opening and what lies in it, once the lid lifts.
        const float lidBottom = 76.0f - 26.0f * t;
        if (t > 0.0f) {
            FillRect(image, 14, 56, 112, 18, Rgba(30, 18, 10));
            FillCircle(image, 52.0f, 66.0f, 7.0f * t, Rgba(230, 60, 60));
            FillCircle(image, 88.0f, 66.0f, 7.0f * t, Rgba(90, 200, 250));
        }
        // The lid: a slab over the top, swinging back and up about its hinge.
        const float lidTop = 50.0f - 44.0f * t;
        FillPolygon(image, {{6.0f + 8.0f * t, lidTop}, {134.0f - 8.0f * t, lidTop}, {134.0f, lidBottom}, {6.0f, lidBottom}},
                    Rgba(150, 100, 54));
        FillRect(image, 6, static_cast<int32_t>(lidBottom) - 4, 128, 4, Rgba(90, 58, 30));
        if (bQuestion)
            SequenceFont().DrawCentred(image, 70, 126, "?", kPale);
        frames.push_back(image);
    }
    return frames;
}

// Four boxes, the second open; the first opens the third with it, the last is random and opens one more. Each box's
// look in "bg" shows the frames of its sub-scene: "open" runs them from shut to open, "close" back.
std::string BookShelfPlace() {
    Content::SPlaceLayer bg{"bg", SequenceBackground(kBoxSprites)};
    Content::SPlaceLayer boxes{"objects", {}};
    std::vector<std::pair<std::string, double>> subScenes;
    std::vector<Content::SSubSceneInterval> intervals;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "box" + std::to_string(i + 1);
        const float x = 120.0f + 180.0f * static_cast<float>(i);
        Content::SPlaceObject box = SequenceObject(name, x, 200.0f, 140.0f, 180.0f);
        box.bools = {{"InitOpen", i == 1}};
        box.strings = {{"SubSceneName", name + "_move"}};
        if (i == 0)
            box.strings.emplace_back("ChildName1", "box3");
        if (i == 3) {
            box.bools.emplace_back("RandomChild", true);
            box.ints = {{"NumberOfRandomChilds", 1}};
        }
        boxes.objects.push_back(box);
        bg.objects.emplace_back(name + "_look", x, 200.0f, 140.0f, 180.0f, kBoxSprites, name);
        subScenes.emplace_back(name + "_move", 10.0);
        intervals.push_back({name + "_move", "open", 0.0, 5.0});
        intervals.push_back({name + "_move", "close", 5.0, 10.0});
    }
    subScenes.emplace_back("final_action", 10.0);
    return Content::EditPlaceBytes(
        Content::PlaceFileBytes({bg, boxes}, subScenes, intervals), [](PlaceSDK::CPlaceFile& place) {
            for (int i = 1; i <= 4; ++i) {
                const std::string name = "box" + std::to_string(i);
                Content::KeyObjectParameter(place, name + "_move", name + "_look", "Frame",
                                            {{0.0, 0.0f}, {5.0, 100.0f}, {10.0, 0.0f}});
            }
        });
}

Content::SImage ShelfBackdrop()
{
    Content::SImage image = GameBoard(Rgba(78, 60, 44), Rgba(40, 30, 24));
    // The shelf the boxes stand on, and the wall's panels.
    for (int32_t x = 40; x < 900; x += 210)
        FillRect(image, x, 60, 190, 110, Rgba(70, 54, 40));
    FillRect(image, 60, 380, 804, 26, Rgba(110, 76, 44));
    FillRect(image, 60, 406, 804, 10, Rgba(60, 40, 24));
    DrawGameCaption(image, "Open every box: a box opens or shuts others with it.");
    return image;
}

// --- The spirit board ---

// The board: a dark wooden oval with a sun and a moon, and the word the spirit whispers written faintly above.
Content::SImage SpiritBackdrop()
{
    Content::SImage image = GameBoard(Rgba(40, 30, 40), Rgba(20, 14, 22));
    FillCircle(image, 462.0f, 300.0f, 250.0f, Rgba(110, 74, 44));
    FillCircle(image, 462.0f, 300.0f, 250.0f, Rgba(60, 40, 24), 8.0f);
    FillRect(image, 212, 250, 500, 100, Rgba(110, 74, 44));
    FillCircle(image, 200.0f, 150.0f, 34.0f, kGold);
    FillCircle(image, 724.0f, 150.0f, 34.0f, Rgba(220, 220, 230));
    FillCircle(image, 738.0f, 142.0f, 30.0f, Rgba(110, 74, 44));
    SequenceFont().DrawCentred(image, 462, 160, "The spirit whispers: HOPE", Rgba(236, 196, 92, 170));
    DrawGameCaption(image, "The pointer follows the mouse: click with its window on each letter in turn.");
    return image;
}

// A letter carved into the board, dark; lit, the same letter glows.
Content::SImage SpiritLetter(const std::string& letter, bool bLit)
{
    Content::SImage image(60, 60, 0);
    FillCircle(image, 30.0f, 30.0f, 28.0f, bLit ? Rgba(255, 230, 140, 220) : Rgba(70, 46, 26));
    FillCircle(image, 30.0f, 30.0f, 28.0f, bLit ? Rgba(255, 250, 210) : Rgba(40, 26, 14), 3.0f);
    SequenceFont().DrawCentred(image, 30, 30 - SequenceFont().GetLineHeight() / 2, letter,
                               bLit ? Rgba(90, 40, 10) : Rgba(230, 200, 150));
    return image;
}

// The pointer: a heart of wood with a round glass window near its top, where the letter under it shows: the window
// is cut clear through the wood inside its dark rim, with a faint glint on the glass.
Content::SImage Planchette()
{
    Content::SImage image(80, 120, 0);
    FillPolygon(image, {{40.0f, 118.0f}, {4.0f, 60.0f}, {10.0f, 14.0f}, {40.0f, 4.0f}, {70.0f, 14.0f}, {76.0f, 60.0f}},
                Rgba(200, 160, 110, 230));
    constexpr float kWindowRadius = 18.0f;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (std::hypot(static_cast<float>(x) + 0.5f - 40.0f, static_cast<float>(y) + 0.5f - 40.0f) < kWindowRadius)
                image.pixels[static_cast<size_t>((y * image.width + x) * 4 + 3)] = 0;
    FillCircle(image, 40.0f, 40.0f, 22.0f, Rgba(70, 40, 20), 4.5f);
    FillCircle(image, 33.0f, 32.0f, 4.0f, Rgba(255, 255, 255, 90));
    return image;
}

// Six letters in a row: each carved letter is scenery, its lit twin the symbol the game lights (hidden in the
// layer; the game draws it by its light). The pointer piece is drawn by the game where the pointer is.
std::string SpiritBoardPlace() {
    Content::SPlaceLayer board{"bg", SequenceBackground(kSpiritSprites)};
    for (int i = 0; i < 6; ++i) {
        const float x = 120.0f + 120.0f * static_cast<float>(i);
        board.objects.emplace_back("letter" + std::to_string(i), x, 250.0f, 60.0f, 60.0f, kSpiritSprites,
                                   std::string("letter_") + kSpiritLetters[i]);
    }
    for (int i = 0; i < 6; ++i) {
        const float x = 120.0f + 120.0f * static_cast<float>(i);
        board.objects.push_back(Centred("symbol" + std::to_string(i), x, 250.0f, 60.0f, 60.0f, kSpiritSprites,
                                        std::string("lit_") + kSpiritLetters[i]));
        board.objects.back().bools = {{"Symbol", true}};
        board.objects.back().hidden = true;
    }
    // The pointer rests on the board below the letters until the mouse moves it; its window keeps its place in it.
    board.objects.emplace_back("cursor", 422.0f, 400.0f, 80.0f, 120.0f, kSpiritSprites, "planchette");
    board.objects.back().hidden = true;
    board.objects.push_back(SequenceObject("cursor_rect", 442.0f, 420.0f, 40.0f, 40.0f));
    return Content::PlaceFileBytes({board});
}

// --- The piano ---

// A key: ivory with its note's letter, and pressed down, shaded and lower.
std::vector<Content::SImage> PianoKeyFrames(const std::string& note)
{
    std::vector<Content::SImage> frames;
    for (const bool bDown : {false, true}) {
        Content::SImage image(80, 300, 0);
        const int32_t nDrop = bDown ? 8 : 0;
        FillRect(image, 2, nDrop, 76, 300 - nDrop, Rgba(30, 24, 20));
        FillRect(image, 5, nDrop, 70, 296 - nDrop, bDown ? Rgba(200, 194, 176) : Rgba(246, 242, 228));
        FillRect(image, 5, 280, 70, 16, bDown ? Rgba(170, 164, 150) : Rgba(226, 220, 204));
        SequenceFont().DrawCentred(image, 40, 236 + nDrop, note, Rgba(60, 50, 40));
        frames.push_back(image);
    }
    return frames;
}

// The piano's lid and case behind the keys, and the music stand with the tune's notes on it. The case rises round
// the stand, so that the sheet is seen as the piano's own and not as a paper of the room behind the game.
Content::SImage PianoBackdrop()
{
    Content::SImage image = GameBoard(Rgba(52, 34, 30), Rgba(24, 16, 14));
    FillRect(image, 120, 120, 684, 360, Rgba(20, 12, 10));
    FillRect(image, 320, 44, 284, 80, Rgba(20, 12, 10));
    FillRect(image, 110, 460, 704, 40, Rgba(60, 36, 26));
    // The music stand: a sheet with the tune on a brass ledge.
    FillRect(image, 340, 114, 244, 6, Rgba(180, 140, 60));
    FillRect(image, 352, 56, 220, 58, Rgba(236, 230, 210));
    for (int32_t y = 68; y < 110; y += 10)
        FillRect(image, 362, y, 200, 1, Rgba(120, 110, 100));
    SequenceFont().DrawCentred(image, 462, 70, "E  C  D", Rgba(30, 24, 20));
    DrawGameCaption(image, "Play the tune on the music stand.");
    return image;
}

// Seven keys, the fourth shaped by its outline; each key's press lasts a fifth of a second and shows it pressed.
std::string PianoPlace() {
    Content::SPlaceLayer keys{"bg", SequenceBackground(kPianoSprites)};
    std::vector<std::pair<std::string, double>> subScenes;
    for (int i = 0; i < 7; ++i) {
        const float x = 150.0f + 90.0f * static_cast<float>(i);
        Content::SPlaceObject key("key" + std::to_string(i + 1), x, 150.0f, 80.0f, 300.0f, kPianoSprites,
                                  std::string("piano_key_") + kPianoNotes[i]);
        key.bools = {{"Tap", true}};
        if (i == 3)
            key.mask = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        keys.objects.push_back(key);
        subScenes.emplace_back(key.name, 1.0);
    }
    return Content::EditPlaceBytes(Content::PlaceFileBytes({keys}, subScenes), [](PlaceSDK::CPlaceFile& place) {
        for (int i = 1; i <= 7; ++i) {
            const std::string key = "key" + std::to_string(i);
            // A key stands up at rest; played, it goes down for most of its press and comes up again.
            Content::KeyObjectParameter(place, key, key, "Frame",
                                        {{0.0, 0.0f}, {0.05, 100.0f}, {0.75, 100.0f}, {0.8, 0.0f}}, true);
        }
    });
}

// --- The lamps ---

// A tavern's wall with a beam the lamps hang from.
Content::SImage TavernBackdrop()
{
    Content::SImage image = GameBoard(Rgba(70, 50, 36), Rgba(30, 22, 18));
    FillRect(image, 40, 96, 844, 20, Rgba(90, 60, 36));
    for (int32_t x = 60; x < 880; x += 120)
        FillRect(image, x, 116, 4, 470, Rgba(60, 42, 30));
    DrawGameCaption(image, "Watch the lamps light up, then pull their cords in the same order.");
    return image;
}

// A lamp: glass of its own colour, dim, in a brass cage; lit, its glass glows.
Content::SImage LampPicture(uint32_t glass, bool bLit)
{
    Content::SImage image(80, 120, 0);
    FillRect(image, 36, 0, 8, 24, Rgba(60, 50, 40));
    if (bLit)
        FillCircle(image, 40.0f, 66.0f, 40.0f, (glass & 0x00FFFFFFu) | 0x70000000u);
    const uint32_t dim = Rgba((glass & 0xFF) * 2 / 5 + 40, ((glass >> 8) & 0xFF) * 2 / 5 + 40,
                              ((glass >> 16) & 0xFF) * 2 / 5 + 40);
    FillCircle(image, 40.0f, 66.0f, 30.0f, bLit ? glass : dim);
    FillCircle(image, 40.0f, 66.0f, 30.0f, Rgba(190, 150, 70), 4.0f);
    FillRect(image, 24, 24, 32, 10, Rgba(190, 150, 70));
    FillRect(image, 24, 100, 32, 8, Rgba(190, 150, 70));
    return image;
}

// A cord with its knob, at rest and pulled down.
std::vector<Content::SImage> CordFrames()
{
    std::vector<Content::SImage> frames;
    for (const int32_t nPull : {0, 24}) {
        Content::SImage image(20, 200, 0);
        FillRect(image, 8, 0, 4, 150 + nPull, Rgba(200, 180, 140));
        FillCircle(image, 10.0f, 160.0f + static_cast<float>(nPull), 9.0f, Rgba(150, 40, 30));
        frames.push_back(image);
    }
    return frames;
}

// A glow around a cord: the highlight under the pointer, green after a right pull, red after a wrong one.
Content::SImage CordGlow(uint32_t color)
{
    Content::SImage image(30, 210, 0);
    FillRect(image, 0, 0, 30, 210, (color & 0x00FFFFFFu) | 0x50000000u);
    FillRect(image, 2, 2, 26, 206, (color & 0x00FFFFFFu) | 0x30000000u);
    return image;
}

// Four cords under four lamps, with their highlights; each cord's pull lasts half a second, "boomzzz" two.
std::string MemoryPlace() {
    Content::SPlaceLayer cords{"Objects", {}};
    Content::SPlaceLayer lamps{"Lamp", {}};
    Content::SPlaceLayer lights{"Lamp_light", {}};
    Content::SPlaceLayer strokes{"stroke", {}};
    Content::SPlaceLayer greens{"stroke_green", {}};
    Content::SPlaceLayer reds{"stroke_red", {}};
    std::vector<std::pair<std::string, double>> subScenes;
    for (int n = 1; n <= 4; ++n) {
        const float x = 130.0f + 180.0f * static_cast<float>(n - 1);
        const std::string cord = "cord" + std::to_string(n);
        const std::string lamp = "lamp" + std::to_string(n);
        // The game draws the cords, lamps and lights centred on their objects' positions.
        cords.objects.push_back(Centred("pull" + std::to_string(n), x + 30.0f, 260.0f, 20.0f, 200.0f, kLampSprites,
                                        "cord"));
        lamps.objects.push_back(Centred(lamp, x, 120.0f, 80.0f, 120.0f, kLampSprites, lamp + "_dark"));
        lights.objects.push_back(Centred(lamp, x, 120.0f, 80.0f, 120.0f, kLampSprites, lamp + "_lit"));
        strokes.objects.push_back(Centred(cord, x + 25.0f, 255.0f, 30.0f, 210.0f, kLampSprites, "glow"));
        greens.objects.push_back(Centred(cord + "_stroke_green", x + 25.0f, 255.0f, 30.0f, 210.0f, kLampSprites,
                                         "glow_green"));
        reds.objects.push_back(Centred(cord + "_stroke_red", x + 25.0f, 255.0f, 30.0f, 210.0f, kLampSprites,
                                       "glow_red"));
        subScenes.emplace_back(cord, 2.5);
    }
    subScenes.emplace_back("boomzzz", 10.0);
    return Content::EditPlaceBytes(
        Content::PlaceFileBytes(
            {{"bg", SequenceBackground(kLampSprites)}, cords, lamps, lights, strokes, greens, reds}, subScenes),
        [](PlaceSDK::CPlaceFile& place) {
            // A cord hangs at rest; a pull shows it pulled down for half a second, then let go back to rest.
            for (int n = 1; n <= 4; ++n)
                Content::KeyObjectParameter(place, "cord" + std::to_string(n), "pull" + std::to_string(n), "Frame",
                                            {{0.0, 0.0f}, {0.05, 100.0f}, {0.45, 100.0f}, {0.5, 0.0f}}, true);
        });
}

// Each game's own sound part: the ids its Part plays, one tone each.
const std::vector<std::pair<std::string, std::vector<std::string>>>& SequenceSounds() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> parts = {
        {"CMiniGameBookShelf",
         {"chapter5/location_in_notary_office/minigame_box_move",
          "chapter5/location_in_notary_office/minigame_box_move_final"}},
        {"CMiniGameSpiritBoard",
         {"chapter2/location_library/minigame_spiritic_board_correct",
          "chapter2/location_library/minigame_spiritic_board_incorrect"}},
        {"CMiniGamePiano",
         {"chapter2/location_quillmere_hall/minigame_piano_sound_1",
          "chapter2/location_quillmere_hall/minigame_piano_sound_2",
          "chapter2/location_quillmere_hall/minigame_piano_sound_3",
          "chapter2/location_quillmere_hall/minigame_piano_sound_4",
          "chapter2/location_quillmere_hall/minigame_piano_sound_5",
          "chapter2/location_quillmere_hall/minigame_piano_sound_6",
          "chapter2/location_quillmere_hall/minigame_piano_sound_7"}},
        {"CMiniGameMemory",
         {"chapter4/location_taverna/minigame_bottles_sound_1", "chapter4/location_taverna/minigame_bottles_sound_2",
          "chapter4/location_taverna/minigame_bottles_sound_3", "chapter4/location_taverna/minigame_bottles_sound_4",
          "chapter4/location_taverna/minigame_bottles_explode"}}};
    return parts;
}

// The file of a sound: the part's folder and the id's last name.
std::string SequenceSoundFile(const std::string& part, const std::string& id) {
    return part + "/" + id.substr(id.rfind('/') + 1) + ".wav";
}

}  // namespace

std::string SequenceMiniGameSoundParts() {
    std::string xml;
    for (const auto& [part, ids] : SequenceSounds()) {
        xml += "<part name=\"" + part + "\">\n";
        for (const std::string& id : ids)
            xml += "  <sample id=\"" + id + "\" file=\"" + SequenceSoundFile(part, id) + "\"/>\n";
        xml += "</part>\n";
    }
    return xml;
}

std::string SequenceMiniGameSettings() {
    const std::pair<const char*, const char*> settings[] = {
        {"place_chapter1_minigame_spiritboard_place_symbol_num", "4"},
        {"place_chapter1_minigame_spiritboard_place_symbol0", "3"},
        {"place_chapter1_minigame_spiritboard_place_symbol1", "0"},
        {"place_chapter1_minigame_spiritboard_place_symbol2", "5"},
        {"place_chapter1_minigame_spiritboard_place_symbol3", "1"},
        {"place_chapter1_minigame_memory_place_sequence_play_speed", "0.4"},
        {"place_chapter1_minigame_memory_place_iterations", "3"},
        {"place_chapter1_minigame_memory_place_first_items_to_find_count", "2"},
        {"place_chapter1_minigame_memory_place_sequence_type", "0"}};
    std::string xml;
    for (const auto& [name, value] : settings)
        xml += std::string("\n  ") + name + "=\"" + value + "\"";
    return xml;
}

void WritePianoGame(const std::string& data, const std::string& placeFile) {
    Content::WriteContentFile(data, placeFile, PianoPlace());
    std::vector<Content::SSprite> sprites = {{"backdrop", {PianoBackdrop()}}};
    for (const char* pNote : kPianoNotes)
        sprites.push_back({std::string("piano_key_") + pNote, PianoKeyFrames(pNote)});
    Content::WriteContentFile(data, kPianoSprites, Content::SpriteFileBytes(sprites, 1024));
}

void WriteSequenceMiniGames(const std::string& data) {
    Content::WriteContentFile(data, "place/chapter1/minigame_bookshelf.place", BookShelfPlace());
    const uint32_t kRibbon = Rgba(60, 110, 200);
    Content::WriteContentFile(data, kBoxSprites,
                              Content::SpriteFileBytes({{"backdrop", {ShelfBackdrop()}},
                                                        {"box1", BoxFrames(kRibbon, false)},
                                                        {"box2", BoxFrames(0, false)},
                                                        {"box3", BoxFrames(kRibbon, false)},
                                                        {"box4", BoxFrames(0, true)}},
                                                       1024));

    Content::WriteContentFile(data, "place/chapter1/minigame_spiritboard.place", SpiritBoardPlace());
    std::vector<Content::SSprite> spirit = {{"backdrop", {SpiritBackdrop()}}, {"planchette", {Planchette()}}};
    for (const char* pLetter : kSpiritLetters) {
        spirit.push_back({std::string("letter_") + pLetter, {SpiritLetter(pLetter, false)}});
        spirit.push_back({std::string("lit_") + pLetter, {SpiritLetter(pLetter, true)}});
    }
    Content::WriteContentFile(data, kSpiritSprites, Content::SpriteFileBytes(spirit, 1024));

    WritePianoGame(data, "place/chapter1/minigame_piano.place");

    Content::WriteContentFile(data, "place/chapter1/minigame_memory.place", MemoryPlace());
    std::vector<Content::SSprite> lamps = {{"backdrop", {TavernBackdrop()}},
                                           {"cord", CordFrames()},
                                           {"glow", {CordGlow(Rgba(255, 240, 180))}},
                                           {"glow_green", {CordGlow(Rgba(80, 230, 90))}},
                                           {"glow_red", {CordGlow(Rgba(240, 60, 50))}}};
    const uint32_t glass[] = {Rgba(250, 80, 70), Rgba(90, 220, 100), Rgba(80, 150, 250), Rgba(250, 210, 70)};
    for (int n = 1; n <= 4; ++n) {
        lamps.push_back({"lamp" + std::to_string(n) + "_dark", {LampPicture(glass[n - 1], false)}});
        lamps.push_back({"lamp" + std::to_string(n) + "_lit", {LampPicture(glass[n - 1], true)}});
    }
    Content::WriteContentFile(data, kLampSprites, Content::SpriteFileBytes(lamps, 1024));

    float fTone = 330.0f;
    for (const auto& [part, ids] : SequenceSounds())
        for (const std::string& id : ids) {
            Content::WriteContentFile(data, "ogg/" + SequenceSoundFile(part, id), Click(fTone));
            fTone *= 1.06f;
        }
}

}  // namespace SampleGame
