// The main menu: its dialog layers, its scene, its effect and its sprite files, beside the chapter's files that the
// menu shares (the options, the trophy room and the achievements).

#include "tools/samplegame/SampleGame.h"

#include "tools/content/MenuContent.h"
#include "tools/samplegame/Pictures.h"

namespace SampleGame {

void WriteMenu(const std::string& data) {
    Content::SMenuData menu;
    menu.folder = "";
    // The start-up area draws the menu's fonts with the others.
    menu.bFontRecords = false;
    // The scene's backdrop: a night sky over a hill, with the secret world's spot glowing at the lower right.
    menu.backdrop = Content::SImage(1024, 768);
    FillGradient(menu.backdrop, Rgba(12, 16, 48), Rgba(60, 40, 80));
    FillWave(menu.backdrop, 560.0f, 30.0f, 700.0f, 0.5f, Rgba(24, 40, 28));
    FillCircle(menu.backdrop, 928.0f, 608.0f, 40.0f, Rgba(200, 220, 255, 120));
    Content::WriteMenuData(data, menu);
}

}  // namespace SampleGame
