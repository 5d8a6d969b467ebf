#pragma once
// The files the screens outside a chapter's play read, written under a content folder for the tests and the sample
// game: the splash pictures, the credits, a chapter's intro with its step places, the videos with their subtitles
// and logo, the dialogs of "place/game.place" they show, a screensaver background, and the start-up set around
// them (banks with the screens' music, settings, locale strings and fonts, common and fonts sprite files, the
// global loading place).
//
//   Content::SScreensData screens;           // three splash frames, credits, chapter 1's intro, 2 s videos
//   screens.omit = {"spr/splash.spr"};      // files, settings and strings left out
//   Content::WriteScreensData(dir.Path(), screens);

#include "tools/content/StartupContent.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Content {

struct SScreensData {
    // The folder under the content root ("data/" ...), with its slash.
    std::string folder = "data/";
    // The frames of the sprite "splash" of "spr/splash.spr", and their size.
    int32_t nSplashFrames = 3;
    int32_t nSplashWidth = 64;
    int32_t nSplashHeight = 48;
    // The item elements of "xml/scroller.xml" (inside its list element); the texts "SCROLLER_1" .. "SCROLLER_3" and
    // the picture "logo" of "spr/scroller.spr" exist.
    std::string scrollerItems = "<item type=\"text\" font=\"0\" text_id=\"1\"/><item type=\"space\" height=\"40\"/>"
                                "<item type=\"text_or_pic\" font=\"2\" text_id=\"2\" spr=\"logo\" fps=\"10\"/>"
                                "<item type=\"text\" font=\"1\" text_id=\"3\"/>";
    // The one-based chapter whose intro steps are written, its steps (place name, sub-scene seconds, caption ids)
    // and the body of the "params" element.
    int32_t nIntroChapter = 1;
    struct SStep {
        std::string place;
        double fSeconds = 2.0;
        std::vector<std::string> captions;
    };
    std::vector<SStep> introSteps = {{"intro1", 3.0, {"INTRO_TEXT_1"}}, {"intro2", 3.0, {"INTRO_TEXT_2"}}};
    // The "text" elements of the videos in "xml/video.xml" by video name.
    std::vector<std::pair<std::string, std::string>> subtitles = {
        {"intro", "<text text_id=\"SUBTITLE_1\" start_time=\"0.2\" end_time=\"1.6\" font=\"subtitles\" align=\"bottom\" "
                  "zoom_in=\"0\" zoom_out=\"0\" fade_in=\"0\" fade_out=\"0\"/>"}};
    // Frames, size and rate of the three videos' clips.
    int32_t nVideoFrames = 50;
    int32_t nVideoWidth = 64;
    int32_t nVideoHeight = 36;
    // Paths (under the folder), settings and locale strings left out; extra strings (id, text) and settings.
    std::set<std::string> omit;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::string>> settings;
};

// The fonts the screens make from the locale, besides the start-up fonts.
const std::vector<std::string>& ScreenFonts();

// Writes every file the data asks for; throws std::runtime_error when one cannot be written.
void WriteScreensData(const std::string& root, const SScreensData& data = SScreensData());

}  // namespace Content
