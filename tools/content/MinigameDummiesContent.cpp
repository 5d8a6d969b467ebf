/*
 * Lays out the wig board and paints flat pictures for it. MinigameDummiesParts and kWigDummies are
 * the shared tables: WriteMinigameDummiesData takes positions and names from them, and
 * MinigameDummiesPlainSprites makes pictures under the same names, so a new part or dummy appears
 * in both files at once. Objects enter their layers through a small helper that honours data.omit,
 * and the order of calls fixes their order. MinigameDummiesGame keeps the shared mini-game writer
 * off the scene file written here.
 */
#include "tools/content/MinigameDummiesContent.h"

#include "tools/content/StartupContent.h"

namespace Content {

namespace {

// The dummies: name and left edge; all stand from y 60 to 420 and are 200 wide.
struct SWigDummy {
    const char* name;
    float x;
};
// The regions span x 60 to 260, 380 to 580 and 520 to 720, so the last two share the strip from
// 520 to 580.
constexpr SWigDummy kWigDummies[] = {{"dummy1", 60.0f}, {"dummy2", 380.0f}, {"dummy3", 520.0f}};

// Where a part of the type sits on its dummy (offset from the dummy's left edge, top, size).
SPlaceObject WigSceneObject(const SMinigameDummiesPart& part, float fDummyX, const std::string& sprFile)
{
    const float y = part.type == 2 ? 80.0f : part.type == 5 ? 200.0f : 60.0f;
    const float w = part.type == 8 ? 80.0f : 100.0f;
    const float h = part.type == 5 ? 120.0f : part.type == 8 ? 60.0f : 80.0f;
    // Centres the part in the 200-wide region. On dummy1 a type 8 part is 80 wide and starts at 60
    // + 60 = 120, while types 2 and 5 are 100 wide and start at 110. Type 8 covers y 60 to 120 and
    // type 2 covers 80 to 160, so those two overlap.
    SPlaceObject object{part.name, fDummyX + (200.0f - w) * 0.5f, y, w, h, sprFile, part.name};
    object.hidden = true;
    // An oval-ish outline inside the part's box.
    object.mask = {{0.2f, 0.0f}, {0.8f, 0.0f}, {1.0f, 0.5f}, {0.8f, 1.0f}, {0.2f, 1.0f}, {0.0f, 0.5f}};
    object.strings = {{"QuestObject", part.dummy}};
    return object;
}

SImage Frame(int32_t w, int32_t h, uint32_t color) { return SImage(w, h, color); }

// An object the game draws centred on its position: placed by its centre, over the same rectangle.
SPlaceObject CentredAt(SPlaceObject object)
{
    // For example, button_help, given at 30, 60 with size 50 x 30, moves to 55, 75; the pivot of
    // one half puts its corner back at 30, 60.
    object.x += object.width / 2.0f;
    object.y += object.height / 2.0f;
    object.pivotX = 0.5f;
    object.pivotY = 0.5f;
    return object;
}

}  // namespace

const std::vector<SMinigameDummiesPart>& MinigameDummiesParts()
{
    static const std::vector<SMinigameDummiesPart> parts = {{"wig1_base", 2, "dummy1"},  {"wig1_under", 5, "dummy1"},
                                                            {"wig1_top", 8, "dummy1"},   {"wig2_base", 2, "dummy2"},
                                                            {"wig2_under", 5, "dummy2"}, {"wig2_top", 8, "dummy2"}};
    return parts;
}

const std::vector<std::string>& MinigameDummiesSounds()
{
    static const std::vector<std::string> sounds = {"chapter2/location_quillmere_hall/minigame_wigs_correct",
                                                    "chapter2/location_quillmere_hall/minigame_wigs_wrong",
                                                    "chapter2/location_quillmere_hall/minigame_wigs_scroll"};
    return sounds;
}

SMiniGameData MinigameDummiesGame(const SMinigameDummiesData& data)
{
    SMiniGameData game;
    game.className = "CMinigameDummies";
    game.placeFile = data.placeFile;
    game.ownSounds = MinigameDummiesSounds();
    // The shared writer would otherwise put a bare scene with only a workspace at this path. Give
    // both writers the same data, so that the omitted path is the one written here.
    game.omit = {data.placeFile};
    return game;
}

void WriteMinigameDummiesData(const std::string& dataFolder, const SMinigameDummiesData& data)
{
    const std::string& spr = data.sprFile;
    std::vector<SPlaceLayer> layers = {{"bg", {}}, {"inventory", {}}, {"buttons", {}}, {"quest", {}}, {"help", {}}};
    // Names are matched across all layers. A part's name drops both its scene object and its
    // inventory icon, but a dummy's name drops only its region, since its figure has a name of its
    // own, such as dummy1_look.
    const auto add = [&](size_t nLayer, const SPlaceObject& object) {
        if (data.omit.count(object.name) == 0)
            layers[nLayer].objects.push_back(object);
    };

    add(0, {"backdrop", 0.0f, 0.0f, 924.0f, 600.0f, spr, "backdrop"});
    add(0, {"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""});
    add(0, {"clip", data.clip[0], data.clip[1], data.clip[2], data.clip[3], "", ""});
    add(0, {"inventory_rect", 200.0f, 500.0f, 400.0f, 80.0f, "", ""});
    SPlaceObject curve{"fly_curve", 0.0f, 0.0f, 0.0f, 0.0f, "", ""};
    curve.spline = data.flyCurve;
    add(0, curve);
    // Each dummy's figure, narrower than its region so that the overlapping regions show apart; the parts on it
    // are drawn over it.
    for (const SWigDummy& dummy : kWigDummies)
        add(0, {std::string(dummy.name) + "_look", dummy.x + 40.0f, 40.0f, 120.0f, 400.0f, spr, dummy.name});
    for (const SMinigameDummiesPart& part : MinigameDummiesParts()) {
        float fDummyX = 0.0f;
        for (const SWigDummy& dummy : kWigDummies)
            if (part.dummy == dummy.name)
                fDummyX = dummy.x;
        SPlaceObject scene = WigSceneObject(part, fDummyX, spr);
        if (data.untyped.count(part.name) == 0)
            scene.ints = {{"PartType", part.type}};
        add(0, scene);
        add(1, {part.name, 0.0f, 0.0f, 100.0f, 80.0f, spr, part.name});
    }

    // The arrows stand on both sides of inventory_rect, which covers x 200 to 600: the left one
    // ends at 190 and the right one starts at 610.
    add(2, {"button_left", 140.0f, 510.0f, 50.0f, 60.0f, spr, "arrow_left"});
    add(2, {"button_right", 610.0f, 510.0f, 50.0f, 60.0f, spr, "arrow_right"});

    for (const SWigDummy& dummy : kWigDummies) {
        SPlaceObject region{dummy.name, dummy.x, 60.0f, 200.0f, 360.0f, "", ""};
        region.mask = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        add(3, region);
    }

    // The help panel and its buttons are drawn centred on their positions, at their pictures' size.
    SPlaceObject panel{"help_panel", 0.0f, 0.0f, 0.0f, 0.0f, "", ""};
    // A button before the background joins no panel.
    SPlaceObject early = CentredAt({"button_early", 700.0f, 160.0f, 50.0f, 30.0f, spr, "button"});
    early.strings = {{"control", "button"}};
    SPlaceObject dialog = CentredAt({"dlg", 300.0f, 150.0f, 300.0f, 200.0f, spr, "panel"});
    dialog.strings = {{"control", "dlg"}};
    SPlaceObject close = CentredAt({"button_close", 540.0f, 160.0f, 50.0f, 30.0f, spr, "button_close"});
    close.strings = {{"control", "button"}};
    // The list order becomes the order of the children, so button_early must stay ahead of dlg.
    // These three are checked against data.omit here because they go into the panel and not
    // through the helper; omitting help_panel drops them all.
    for (const SPlaceObject& child : {early, dialog, close})
        if (data.omit.count(child.name) == 0)
            panel.children.push_back(child);
    // A group without members would be written as a plain region.
    if (!panel.children.empty())
        add(4, panel);
    // At the board's left, clear of the frame's close button at the top right.
    SPlaceObject help = CentredAt({"button_help", 30.0f, 60.0f, 50.0f, 30.0f, spr, "button_help"});
    help.strings = {{"control", "button"}};
    add(4, help);

    std::vector<std::pair<std::string, double>> subScenes;
    if (data.finalActionLength >= 0.0)
        subScenes.emplace_back("final_action", data.finalActionLength);
    WriteContentFile(dataFolder, data.placeFile, PlaceFileBytes(layers, subScenes));

    WriteContentFile(dataFolder, spr, SpriteFileBytes(MinigameDummiesPlainSprites(), 1024));
}

std::vector<SSprite> MinigameDummiesPlainSprites()
{
    std::vector<SSprite> sprites = {
        {"backdrop", {Frame(924, 600, 0xFF302820u)}},
        {"arrow_left", {Frame(50, 60, 0xFF808080u), Frame(50, 60, 0xFFA0A0A0u), Frame(50, 60, 0xFF606060u)}},
        {"arrow_right", {Frame(50, 60, 0xFF808080u), Frame(50, 60, 0xFFA0A0A0u), Frame(50, 60, 0xFF606060u)}},
        {"panel", {Frame(300, 200, 0xE0302820u)}}};
    for (const char* pButton : {"button", "button_close", "button_help"})
        sprites.push_back(
            {pButton, {Frame(50, 30, 0xFF30A030u), Frame(50, 30, 0xFF50C050u), Frame(50, 30, 0xFF208020u)}});
    for (const SWigDummy& dummy : kWigDummies)
        sprites.push_back({dummy.name, {Frame(60, 200, 0xFF8090A0u)}});
    for (const SMinigameDummiesPart& part : MinigameDummiesParts()) {
        // Part pictures have half the width and height of their scene objects: type 5 is 50 x 60
        // for an object of 100 x 120, and type 8 is 40 x 30 for 80 x 60. The dummies above keep
        // the same ratio, 60 x 200 for a figure of 120 x 400.
        const int32_t h = part.type == 5 ? 60 : part.type == 8 ? 30 : 40;
        sprites.push_back({part.name,
                           {Frame(part.type == 8 ? 40 : 50, h,
                                  part.type == 2   ? 0xFF3080C0u
                                  : part.type == 5 ? 0xFF2050A0u
                                                   : 0xFF40C0E0u)}});
    }
    return sprites;
}

}  // namespace Content
