/*
 * Builds a sample trophy room from one table, TrophySamples, and hands three files to the caller's
 * writer: the place, its sprites and the trophy list. WriteTrophyRoom drives the work; the layers,
 * the sub-scenes, the sprites and the XML are derived from that same table. A trophy's name joins
 * them: it names the group, the owned pictures' sprite, the sub-scene and the object the XML
 * points at.
 */
#include "tools/content/TrophyRoomContent.h"

#include "tools/content/ChapterContent.h"

namespace Content {

namespace {

const std::vector<std::pair<float, float>> kTrophyRoomContentUnitSquare = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
const char* const kTrophySprites = "spr/trophyroom.spr";

// The achievement medals' ids: one a group, the tiered series sharing their first's.
std::vector<int32_t> MedalIds()
{
    std::vector<int32_t> ids;
    for (int32_t nId : AchievementIds()) {
        const int32_t nSeries = nId / 100;
        // Series 3 and 5 give one medal: an id is dropped when the last one kept is of its series,
        // so 302 straight after 301 is skipped. This needs the ids of a series to stand together
        // in AchievementIds.
        if (!ids.empty() && (nSeries == 3 || nSeries == 5) && ids.back() / 100 == nSeries)
            continue;
        ids.push_back(nId);
    }
    return ids;
}

// The trophy room: the backdrop with its workspace and the medals in "bg", the trophies' groups (a placeholder, then
// the owned pictures) with their outlines, the achievement trophy's stroke, and an empty effects layer.
std::vector<SPlaceLayer> TrophyRoomLayers()
{
    SPlaceLayer bg{"bg",
                   {{"backdrop", 0.0f, 0.0f, 1024.0f, 768.0f, kTrophySprites, "backdrop"},
                    {"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""}}};
    const std::vector<int32_t> medals = MedalIds();
    // Medals are 40 wide and 50 apart, so the nineteenth spans 970 to 1010 and a twentieth would
    // run past the 1024 wide backdrop.
    for (size_t i = 0; i < medals.size(); ++i)
        bg.objects.push_back({"achivement_" + std::to_string(medals[i]), 70.0f + 50.0f * static_cast<float>(i),
                              600.0f, 40.0f, 40.0f, kTrophySprites, "medal"});
    SPlaceLayer trophies{"trophies", {}};
    SPlaceLayer stroke{"stroke", {}};
    for (const STrophySample& trophy : TrophySamples()) {
        SPlaceObject group{trophy.name, trophy.x, trophy.y, 140.0f, 180.0f, "", ""};
        group.mask = kTrophyRoomContentUnitSquare;
        group.children.push_back({trophy.name + "_placeholder", trophy.x, trophy.y, 140.0f, 180.0f, kTrophySprites,
                                  "placeholder"});
        // A later picture starts 20 lower and is 20 shorter, which keeps the bottom edge in place:
        // the lamp's second has y 300 and height 160 and ends at 460, like its first. A tenth
        // picture would have no height left.
        for (int32_t k = 1; k <= trophy.nOwnedPictures; ++k)
            group.children.push_back({trophy.name + "_" + std::to_string(k), trophy.x, trophy.y + 20.0f * (k - 1),
                                      140.0f, 180.0f - 20.0f * (k - 1), kTrophySprites, trophy.name});
        trophies.objects.push_back(group);
        // The stroke reaches 6 beyond the group on each side, hence 152 by 192 around 140 by 180.
        if (trophy.bAchievement)
            stroke.objects.push_back({trophy.name, trophy.x - 6.0f, trophy.y - 6.0f, 152.0f, 192.0f, kTrophySprites,
                                      "outline"});
    }
    return {bg, trophies, stroke, {"glim", {}}};
}

std::string TrophyFileText()
{
    std::string xml = "<trophies>";
    // Numbers follow the table's order from 1, so inserting a trophy in the middle renumbers those
    // after it.
    int32_t nId = 1;
    for (const STrophySample& trophy : TrophySamples()) {
        // Strings go in unescaped, so they must hold no quotes, ampersands or angle brackets. The
        // title and hint written are the keys, not titleText and hintText.
        xml += "<trophy place_object=\"trophyroom:trophies:" + trophy.name + "\" ID=\"" + std::to_string(nId++) +
               "\" cost=\"" + std::to_string(trophy.nCost) + "\" title=\"" + trophy.title + "\" hint=\"" +
               trophy.hint + "\"";
        if (trophy.bAchievement)
            xml += " achiev=\"yes\"";
        if (trophy.bAbove)
            xml += " anim_above=\"yes\"";
        xml += "/>";
    }
    return xml + "</trophies>";
}

}  // namespace

const std::vector<STrophySample>& TrophySamples()
{
    static const std::vector<STrophySample> trophies = {
        {"vase", 5, false, false, "TROPHY_VASE", "Old vase", "TROPHY_VASE_HINT", "A vase from the harbour", 180.0f,
         300.0f, 1},
        {"lamp", 40, false, true, "TROPHY_LAMP", "Storm lamp", "TROPHY_LAMP_HINT", "It kept the tide away", 440.0f,
         280.0f, 2},
        {"cup", 0, true, false, "TROPHY_CUP", "Seeker's cup", "TROPHY_CUP_HINT", "Earned by the keenest eyes", 700.0f,
         300.0f, 1},
    };
    return trophies;
}

// The trophy room with its trophies and medals: the place, its sprites and "xml/trophy.xml".
void WriteTrophyRoom(const std::function<void(const std::string&, const std::string&)>& write)
{
    std::vector<std::pair<std::string, double>> roomScenes = {{"main", 2.0}};
    std::vector<SSprite> roomSprites = {{"backdrop", {SImage(64, 48, 0xFF302418u)}},
                                        {"medal", {SImage(40, 40, 0xFFD0B040u)}},
                                        {"placeholder", {SImage(70, 90, 0x60FFFFFFu)}},
                                        {"outline", {SImage(76, 96, 0xC0FFE080u)}}};
    for (const STrophySample& trophy : TrophySamples()) {
        roomScenes.emplace_back(trophy.name, 1.0);
        // The price shifts the colour to tell the trophies apart: 5 adds 0x50 and gives
        // 0xFF806090, while 40 adds 0x280, which carries into green and gives 0xFF8062C0.
        roomSprites.push_back({trophy.name, {SImage(70, 90, 0xFF806040u + 0x10u * static_cast<uint32_t>(trophy.nCost))}});
    }
    write("place/trophyroom.place", PlaceFileBytes(TrophyRoomLayers(), roomScenes));
    write(kTrophySprites, SpriteFileBytes(roomSprites));
    write("xml/trophy.xml", TrophyFileText());
}

}  // namespace Content
