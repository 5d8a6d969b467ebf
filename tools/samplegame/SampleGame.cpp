/*
 * Turns a command line into settings and builds the sample's folder from them: content files under
 * "data", an archive packed from those files, and Settings.xml beside it. RunSampleGame reads the
 * arguments first and writes only once they all make sense, either through WriteSample or, for the
 * settings alone, directly. Failures while writing travel as exceptions and become an exit code
 * there. The writers share files in the data folder, so their order matters.
 */
#include "tools/samplegame/SampleGame.h"

#include "engine/core/Exception.h"
#include "tools/content/StartupContent.h"
#include "tools/pak/PakWriter.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <tuple>

namespace SampleGame {

namespace {

const char* const kUsage =
    "usage: samplegame OUT [--driver OpenGL|D3D9] [--nosound] [--windowed|--fullscreen] [--data] [--chapter [N]] "
    "[--intro|--closing-intro] [--touch [3g|4|ipad|ipad3]] [--settings-only]\n";

}  // namespace

// These are also the only words that "--touch" accepts as its device.
const std::vector<std::string>& TouchDevices() {
    static const std::vector<std::string> devices = {"3g", "4", "ipad", "ipad3"};
    return devices;
}

std::pair<int, int> TouchWindowSize(const std::string& device) {
    // Every other name, the empty one included, gets the larger window.
    if (device == "3g" || device == "4")
        return {960, 640};
    return {1024, 768};
}

std::string SettingsXml(const SSettings& settings) {
    // Optional attributes appear only when their setting is on. Chapter slot 3, for example, adds
    // move_to_game="1", move_to_game_chapter="3" and debug_dont_load_state="1". The device is
    // named only when touch is on and a device was chosen.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings debug_mode=\"") +
           (settings.looseData ? "1" : "0") + "\"" +
           (settings.chapter ? " move_to_game=\"1\" move_to_game_chapter=\"" + std::to_string(settings.chapterSlot) +
                                   "\" debug_dont_load_state=\"1\""
                             : "") +
           (settings.menu ? " move_to_menu=\"1\"" : "") +
           (settings.introChapter > 0 ? " move_to_intro=\"1\" move_to_game_chapter=\"" +
                                            std::to_string(settings.introChapter) + "\" debug_dont_load_state=\"1\""
                                      : "") +
           (settings.touch ? " enable_touch_input=\"1\"" : "") +
           (settings.touch && !settings.touchDevice.empty() ? " active_device=\"" + settings.touchDevice + "\"" : "") +
           ">\n  <graphics driver=\"" + settings.driver + "\" window_width=\"" +
           std::to_string(settings.windowWidth) + "\" window_height=\"" + std::to_string(settings.windowHeight) +
           "\" fullscreen=\"" + (settings.fullscreen ? "1" : "0") + "\"/>\n  <sound driver=\"" +
           (settings.sound ? "DirectSound" : "NoSound") + "\"/>\n</settings>\n";
}

void WriteSample(const std::string& folder, const SSettings& settings) {
    const std::string data = folder + "/data";
    // A rebuild starts from nothing, so no file of an older sample survives in the copy a player gets.
    std::filesystem::remove_all(data);
    std::filesystem::remove(folder + "/GloamTides.pak");
    WriteStartup(data, folder);
    // Before the road's chapters, whose files of the game part stand.
    WriteStoryChapters(data);
    WriteChapter(data);
    WriteScreens(data);
    WriteMiniGames(data);
    // After the chapter, whose options, trophy and achievement files the menu shares.
    WriteMenu(data);
    // After the chapter, whose own playlist names no music.
    WriteMusic(data);

    // Packing comes after all the writers, because the archive takes what the data folder holds at
    // this moment.
    Tools::CPakWriter pak;
    std::string error;
    // If gathering the folder fails, the archive is not written. Either step leaves its reason in
    // the same string, which the exception carries to the caller.
    if (!Tools::AddFolder(pak, data, error) || !pak.Write(folder + "/GloamTides.pak", error))
        throw std::runtime_error(error);
    // Written beside the archive and after packing, so it is not part of it and can be replaced
    // without a rebuild.
    Content::WriteContentFile(folder, "Settings.xml", SettingsXml(settings));
}

// Returns 0 when the files were written, 1 when writing failed and 2 when the arguments were not
// understood.
int RunSampleGame(const std::vector<std::string>& args, std::ostream& err) {
    SSettings settings;
    std::string folder;
    bool bSettingsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A missing or unknown driver name fails this whole test, and the option then ends in the
        // last branch as unexpected.
        if (arg == "--driver" && i + 1 < args.size() && (args[i + 1] == "OpenGL" || args[i + 1] == "D3D9"))
            settings.driver = args[++i];
        else if (arg == "--nosound")
            settings.sound = false;
        else if (arg == "--windowed" || arg == "--fullscreen")
            settings.fullscreen = arg == "--fullscreen";
        else if (arg == "--data")
            settings.looseData = true;
        else if (arg == "--chapter") {
            // The next argument is consumed only if it is a single digit from 1 to 6. With
            // "--chapter out" the slot keeps its default, and "out" is read in the next round as
            // the folder.
            settings.chapter = true;
            // The chapter's place in the order may follow: 1 (the first, as without it) to 6.
            if (i + 1 < args.size() && args[i + 1].size() == 1 && args[i + 1][0] >= '1' && args[i + 1][0] <= '6')
                settings.chapterSlot = args[++i][0] - '0';
        }
        else if (arg == "--intro" || arg == "--closing-intro")
            settings.introChapter = arg == "--intro" ? 1 : 10;
        else if (arg == "--touch") {
            settings.touch = true;
            // The device may follow; without it the desktop's width chooses one.
            if (i + 1 < args.size() &&
                std::find(TouchDevices().begin(), TouchDevices().end(), args[i + 1]) != TouchDevices().end())
                settings.touchDevice = args[++i];
            // Runs after the device is read, as the size depends on it: "--touch 4" gives 960 by
            // 640, a plain "--touch" 1024 by 768.
            std::tie(settings.windowWidth, settings.windowHeight) = TouchWindowSize(settings.touchDevice);
        }
        else if (arg == "--settings-only")
            bSettingsOnly = true;
        else if (folder.empty() && !arg.empty() && arg[0] != '-')
            folder = arg;
        else {
            // Unknown options, empty arguments and a second folder name all end here, before
            // anything is written.
            err << "samplegame: unexpected argument '" << arg << "'\n" << kUsage;
            return 2;
        }
    }
    // Checked after the loop, since the folder may stand before, between or after the options.
    if (folder.empty()) {
        err << kUsage;
        return 2;
    }
    try {
        // This path leaves the data folder and the archive as they are.
        if (bSettingsOnly)
            Content::WriteContentFile(folder, "Settings.xml", SettingsXml(settings));
        else
            WriteSample(folder, settings);
    } catch (const Engine::CException& e) {
        err << "samplegame: " << e.GetMessage().CStr() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "samplegame: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace SampleGame
