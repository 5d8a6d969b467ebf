#include "tools/content/MinigameDummiesContent.h"

#include "tools/content/StartupContent.h"

namespace Content {

namespace {

// The dummies: name and left edge; all stand from y 60 to 420 and are 200 wide.
struct SWigDummy {
    const char* name;
    float x;
};
constexpr SWigDummy kWigDummies[] = {{"dummy1", 60.0f}, {"dummy2", 380.0f}, {"dummy3", 520.0f}};

// Where a part of the type sits on its dummy (offset from the dummy's left edge, top, size).
SPlaceObject WigSceneObject(const SMinigameDummiesPart& part, float fDummyX, const std::string& sprFile)
{
    const float y = part.type == 2 ? 80.0f : part.type == 5 ? 200.0f : 60.0f;
    const float w = part.type == 8 ? 80.0f : 100.0f;
    const float h = part.type == 5 ? 120.0f : part.type == 8 ? 60.0f : 80.0f;
    SPlaceObject object{part.name, fDummyX + (200.0f - w) * 0.5f, y, w, h, sprFile, "wig" + std::to_string(part.type)};
    object.hidden = true;
    // An oval-ish outline inside the part's box.
    object.mask = {{0.2f, 0.0f}, {0.8f, 0.0f}, {1.0f, 0.5f}, {0.8f, 1.0f}, {0.2f, 1.0f}, {0.0f, 0.5f}};
    object.strings = {{"QuestObject", part.dummy}};
    return object;
}

SImage Frame(int32_t w, int32_t h, uint32_t color) { return SImage(w, h, color); }

}  // namespace

const std::vector<SMinigameDummiesPart>& MinigameDummiesParts()
{
    static const std::vector<SMinigameDummiesPart> parts = {
        {"wig1_base", 2, "dummy1"}, {"wig1_under", 5, "dummy1"}, {"wig1_top", 8, "dummy1"},
        {"wig2_base", 2, "dummy2"}, {"wig2_under", 5, "dummy2"}, {"wig2_top", 8, "dummy2"}};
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
    game.omit = {data.placeFile};
    return game;
}

void WriteMinigameDummiesData(const std::string& dataFolder, const SMinigameDummiesData& data)
{
    const std::string& spr = data.sprFile;
    std::vector<SPlaceLayer> layers = {{"bg", {}}, {"inventory", {}}, {"buttons", {}}, {"quest", {}}, {"help", {}}};
    const auto add = [&](size_t nLayer, const SPlaceObject& object) {
        if (data.omit.count(object.name) == 0)
            layers[nLayer].objects.push_back(object);
    };

    add(0, {"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""});
    add(0, {"clip", 20.0f, 20.0f, 884.0f, 570.0f, "", ""});
    add(0, {"inventory_rect", 200.0f, 500.0f, 400.0f, 80.0f, "", ""});
    SPlaceObject curve{"fly_curve", 0.0f, 0.0f, 0.0f, 0.0f, "", ""};
    curve.spline = data.flyCurve;
    add(0, curve);
    for (const SMinigameDummiesPart& part : MinigameDummiesParts()) {
        float fDummyX = 0.0f;
        for (const SWigDummy& dummy : kWigDummies)
            if (part.dummy == dummy.name)
                fDummyX = dummy.x;
        SPlaceObject scene = WigSceneObject(part, fDummyX, spr);
        if (data.untyped.count(part.name) == 0)
            scene.ints = {{"PartType", part.type}};
        add(0, scene);
        add(1, {part.name, 0.0f, 0.0f, 100.0f, 80.0f, spr, "wig" + std::to_string(part.type)});
    }

    add(2, {"button_left", 140.0f, 510.0f, 50.0f, 60.0f, spr, "arrow"});
    add(2, {"button_right", 610.0f, 510.0f, 50.0f, 60.0f, spr, "arrow"});

    for (const SWigDummy& dummy : kWigDummies) {
        SPlaceObject region{dummy.name, dummy.x, 60.0f, 200.0f, 360.0f, "", ""};
        region.mask = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        add(3, region);
    }

    SPlaceObject panel{"help_panel", 0.0f, 0.0f, 0.0f, 0.0f, "", ""};
    // A button before the background joins no panel.
    SPlaceObject early{"button_early", 700.0f, 160.0f, 50.0f, 30.0f, spr, "button"};
    early.strings = {{"control", "button"}};
    SPlaceObject dialog{"dlg", 300.0f, 150.0f, 300.0f, 200.0f, spr, "panel"};
    dialog.strings = {{"control", "dlg"}};
    SPlaceObject close{"button_close", 540.0f, 160.0f, 50.0f, 30.0f, spr, "button"};
    close.strings = {{"control", "button"}};
    for (const SPlaceObject& child : {early, dialog, close})
        if (data.omit.count(child.name) == 0)
            panel.children.push_back(child);
    // A group without members would be written as a plain region.
    if (!panel.children.empty())
        add(4, panel);
    SPlaceObject help{"button_help", 850.0f, 30.0f, 50.0f, 30.0f, spr, "button"};
    help.strings = {{"control", "button"}};
    add(4, help);

    std::vector<std::pair<std::string, double>> subScenes;
    if (data.finalActionLength >= 0.0)
        subScenes.emplace_back("final_action", data.finalActionLength);
    WriteContentFile(dataFolder, data.placeFile, PlaceFileBytes(layers, subScenes));

    const std::vector<SSprite> sprites = {
        {"wig2", {Frame(50, 40, 0xFF3080C0u)}},
        {"wig5", {Frame(50, 60, 0xFF2050A0u)}},
        {"wig8", {Frame(40, 30, 0xFF40C0E0u)}},
        {"arrow", {Frame(50, 60, 0xFF808080u), Frame(50, 60, 0xFFA0A0A0u), Frame(50, 60, 0xFF606060u)}},
        {"button", {Frame(50, 30, 0xFF30A030u), Frame(50, 30, 0xFF50C050u), Frame(50, 30, 0xFF208020u)}},
        {"panel", {Frame(240, 160, 0xE0302820u)}}};
    WriteContentFile(dataFolder, spr, SpriteFileBytes(sprites));
}

}  // namespace Content
