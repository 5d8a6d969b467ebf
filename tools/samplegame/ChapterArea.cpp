// The first chapter of the sample: what the game part's load reads (the chapter's list of locations and their
// places, its logic, the game part's sprite, place and particle files, the guide and the trophies). The banks, the
// settings, the title and the fonts it needs come with the start-up content.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"

namespace SampleGame {

void WriteChapter(const std::string& dataFolder)
{
    Content::SChapterData chapter;
    chapter.folder = "";
    chapter.bStartupFiles = false;
    chapter.locations = {"location0", "location1"};
    chapter.hiddenObjectScenes = {"ho1"};
    Content::WriteChapterData(dataFolder, chapter);
}

}  // namespace SampleGame
