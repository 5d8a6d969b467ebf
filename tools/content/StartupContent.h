#pragma once
// The content the game application loads at start-up, and the pieces it is made of: sprite files of program-drawn
// pictures laid out by the engine's page builder, places of layers of plain and sprite objects written by the
// place document's own writer, and files written under a content folder.
//
// WriteGameData is the plain start-up set the shell's tests run on: the sample banks ("xml/sound.xml", one part
// "common"), the common sprite file ("spr/common.spr": the system cursors and the loading bar), the fonts file
// ("spr/fonts.spr": a one-glyph sprite "s" for the fonts of GameLocaleFonts) and the global loading place
// ("place/global_loading.place": layer "bg" with the region "workspace", the picture "backdrop" and the bar "fill",
// both of the bar's sprite) and the splash pictures ("spr/splash.spr": a one-frame sprite "splash"). The settings, "xml/game.xml" and "xml/Locale.xml" are the test's own.

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Content {

// Writes a file under the folder, making the folders on its way; throws std::runtime_error when it cannot.
void WriteContentFile(const std::string& folder, const std::string& relative, const std::string& bytes);
std::string Text(const std::vector<uint8_t>& bytes);

// An R8G8B8A8 picture, rows top first.
struct SImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    SImage() = default;
    // Filled with one colour (0xAABBGGRR: red in the low byte).
    SImage(int32_t nWidth, int32_t nHeight, uint32_t color = 0xFFFFFFFFu);
};

struct SSprite {
    std::string name;
    std::vector<SImage> frames;
    // 8.8 fixed point: 256 shows the frames at their size, 512 at half.
    uint16_t scale = 256;
};

// The sprites on PNG pages of the size, kept whole (no crop) and kept after their textures are made (cursors and
// fonts are made from their pixels), written as a whole sprite file.
std::string SpriteFileBytes(const std::vector<SSprite>& sprites, int32_t nPageSize = 256);

// The picture as a PNG file (RGB: the first pictures of a game are opaque).
std::string PngBytes(const SImage& image);

// One object of a place layer: a region (no sprite) or a sprite object showing a sprite of one of the place's
// sprite files. Position is the top-left corner (pivot 0).
struct SPlaceObject {
    SPlaceObject() = default;
    SPlaceObject(std::string sName, float fX, float fY, float fWidth, float fHeight, std::string sprFileName,
                 std::string spriteName)
        : name(std::move(sName)), x(fX), y(fY), width(fWidth), height(fHeight), sprFile(std::move(sprFileName)),
          sprite(std::move(spriteName)) {}

    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::string sprFile;
    std::string sprite;
    // Custom properties (the controls builder reads "class" and "id").
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, int32_t>> ints;
    // A camera object (its rectangle is the view it shows) instead of a region; sprite objects ignore it.
    bool camera = false;
    // The layers of the place (by name) that a camera shows; a name the place lacks is left out.
    std::vector<std::string> cameraLayers;
    // A closed outline through these points of the object's unit square (none when empty).
    std::vector<std::pair<float, float>> mask;
    // A group object of these members instead of a region (their positions are the place's own).
    std::vector<SPlaceObject> children;
    // Hidden (bit 0x8 of the object's flags).
    bool hidden = false;
    // With points: a spline object, the open path through them, instead of a region.
    std::vector<std::pair<float, float>> spline;
    // The pieces of outline games: a group object also without members, the pivot in the object's unit square, and
    // custom properties of the control-point type (name, x, y in the object's own coordinates).
    bool group = false;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    std::vector<std::tuple<std::string, float, float>> controlPoints;
    // The rotation in radians (about the pivot).
    float angle = 0.0f;
    // A mesh object instead of a region: without a sprite one without modifiers, with one its picture over the
    // object's rectangle (an editable mesh of one quad).
    bool mesh = false;
    // Typed custom properties: floats, bools, and links to an object of a place's layer (top-level object name).
    struct SObjectLink {
        std::string name;
        std::string file;
        std::string layer;
        std::string object;
    };
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, bool>> bools;
    std::vector<SObjectLink> links;
};

struct SPlaceLayer {
    std::string name;
    std::vector<SPlaceObject> objects;
};

// The puzzle buttons' classes: "CPuzzleButton", "CPuzzleHintButton" and "CPuzzleAnimatedButton", which takes the
// puzzle button's style. Their own style is the bare child bit, so such a button starts hidden until its place names
// the style words that show it.
bool IsPuzzleButtonClass(const std::string& className);
// Names the style words "visible", "tabstop" and "focus_on_hover" on the object: the button shows, is tabbed to and
// lights up under the pointer, as the engine's own buttons do.
void AddShownButtonWords(SPlaceObject& object);

// A place of the layers with an empty scene; the sprite files its objects name are listed in the order first named.
std::string PlaceFileBytes(const std::vector<SPlaceLayer>& layers);
// The same with sub-scenes of the place's scene: (name, length in seconds).
std::string PlaceFileBytes(const std::vector<SPlaceLayer>& layers,
                           const std::vector<std::pair<std::string, double>>& subScenes);
// A named interval of a sub-scene, in the scene's time units.
struct SSubSceneInterval {
    std::string subScene;
    std::string name;
    double dStart = 0.0;
    double dEnd = 0.0;
};
// The same with intervals of those sub-scenes.
std::string PlaceFileBytes(const std::vector<SPlaceLayer>& layers,
                           const std::vector<std::pair<std::string, double>>& subScenes,
                           const std::vector<SSubSceneInterval>& intervals);

// The system cursors every game registers from the common sprite file, in registration order.
const std::vector<std::string>& CursorSprites();
// The four fonts the application makes at start-up.
const std::vector<std::string>& StartupFonts();

struct SGameData {
    // The folder under the content root ("data/" ...), with its slash.
    std::string folder = "data/";
    bool bLoadingPlace = true;
    // The loading bar's frames, all of one size.
    int32_t nBarFrames = 1;
    int32_t nBarWidth = 200;
    int32_t nBarHeight = 10;
    // The "workspace" region of the loading place (top-left corner and size) and the bar's top-left corner.
    float workspace[4] = {0.0f, 0.0f, 1024.0f, 768.0f};
    float bar[2] = {100.0f, 600.0f};
    // The top-left corner of the place's picture.
    float backdrop[2] = {50.0f, 20.0f};
};

void WriteGameData(const std::string& root, const SGameData& data = SGameData());
// Only a loading place of the data's layout, at a path under the root.
void WriteLoadingPlace(const std::string& root, const std::string& path, const SGameData& data = SGameData());

// A whole "xml/Locale.xml" of one language with the window title (unless left out), one more string and
// GameLocaleFonts(pLeaveOutFont).
std::string GameLocaleXml(bool bTitle = true, const char* pLeaveOutFont = "");

// The font records of a locale for every font the application makes, each of one glyph ("A") over the sprite "s"
// of the fonts file, for the devices given and for none; the font named in pLeaveOut is left out.
std::string GameLocaleFonts(const char* pLeaveOut = "");

}  // namespace Content
