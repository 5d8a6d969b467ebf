// The main menu: its dialog layers, its scene, its effect and its sprite files, beside the chapter's files that the
// menu shares (the options, the trophy room and the achievements).

#include "tools/samplegame/SampleGame.h"

#include "tools/content/MenuContent.h"

namespace SampleGame {

void WriteMenu(const std::string& data) {
    Content::SMenuData menu;
    menu.folder = "";
    Content::WriteMenuData(data, menu);
}

}  // namespace SampleGame
