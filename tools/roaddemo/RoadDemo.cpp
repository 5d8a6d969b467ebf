
/*
 * Runs the road demo from the command line, either recording the scripted game or replaying a
 * recording. RunRoadDemo parses the options, prepares the folder and its settings, and then starts
 * the real application with a factory that hands the new game to the driver. The driver collects
 * checkpoints while the game runs; afterwards they are written out and decide the exit status. The
 * order is strict: paths are made absolute before the working directory changes, and a recording's
 * touch settings are read before the settings file is overwritten.
 */
#include "tools/roaddemo/RoadDriver.h"

#include "engine/app/ApplicationMain.h"
#include "engine/app/DemoCommand.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/GameApplication.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Slider.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/TrophyRoom.h"
#include "engine/app/QuestProfile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/sound/SampleBank.h"
#include "game/minigames/MiniGame.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "tools/roaddemo/RoadScript.h"
#include "tools/roaddemo/RoadSolvers.h"
#include "tools/samplegame/SampleGame.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace RoadDemo {

namespace {

// The leading "share" is the folder that RunRoadDemo sets as XDG_DATA_HOME, and the rest is the
// path the game uses below it. If either changes alone, the demo and the log are looked for in the
// wrong place.
const char* const kAppDataTail = "share/Quorvel Games/Gloam Tides - The Hollowed Ashwaker";

// The factory's signature has no room for a driver, so it is passed through this pointer. It is
// set just around the call of ApplicationMain, because the driver is a local of RunRoadDemo.
CRoadDriver* g_pRoadDriver = nullptr;

// Called by ApplicationMain to make the game. The driver meets the application before
// ApplicationMain gets it back, and a null result is passed on untouched.
Engine::CApplication* CreateRoadApplication(bool bScreensaver)
{
    Engine::CApplication* pApp = CreateApplication(bScreensaver);
    if (pApp != nullptr && g_pRoadDriver != nullptr)
        g_pRoadDriver->OnApplicationMade(*pApp);
    return pApp;
}

// Fills the options from the folder, the mode and the switches after them. On false the reason is
// already written to err and the options may be half filled, so they must not be used.
bool ParseRoadOptions(const std::vector<std::string>& args, SRoadOptions& options, std::ostream& err)
{
    if (args.size() < 2) {
        err << kRoadDemoUsage;
        return false;
    }
    options.folder = args[0];
    if (args[1] == "record") {
        options.mode = ERoadMode::Record;
    } else if (args[1] == "play") {
        options.mode = ERoadMode::Play;
    } else {
        err << "roaddemo: unknown mode '" << args[1] << "'\n" << kRoadDemoUsage;
        return false;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A switch without its value matches no branch and ends in the last one as an unexpected
        // argument. The same happens to a value out of range, so "--fps 5" is reported as '--fps'.
        const bool bHasValue = i + 1 < args.size();
        if (arg == "--driver" && bHasValue && (args[i + 1] == "OpenGL" || args[i + 1] == "D3D9")) {
            options.driver = args[++i];
        } else if (arg == "--nosound") {
            options.sound = false;
        } else if (arg == "--frames" && bHasValue) {
            options.framesDir = args[++i];
        } else if (arg == "--out" && bHasValue) {
            options.outPath = args[++i];
        } else if (arg == "--paced") {
            options.paced = true;
        } else if (arg == "--sparse") {
            options.sparse = true;
        } else if (arg == "--loose") {
            options.loose = true;
        } else if (arg == "--road" && bHasValue && RoadOf(std::atoi(args[i + 1].c_str())) != nullptr) {
            // The road was looked up with RoadOf in the condition, so a number that names no road
            // is refused here and not later in the run.
            options.road = std::atoi(args[++i].c_str());
        } else if (arg == "--touch") {
            options.touch = true;
            // The device may follow; without it the desktop's width chooses one.
            const std::vector<std::string>& devices = SampleGame::TouchDevices();
            // The next word is taken only if it is a known device. In "--touch --paced" the second
            // word is left for the next turn of the loop.
            if (bHasValue && std::find(devices.begin(), devices.end(), args[i + 1]) != devices.end())
                options.touchDevice = args[++i];
        } else if (arg == "--trace" && bHasValue) {
            options.tracePath = args[++i];
        } else if (arg == "--fps" && bHasValue && std::atoi(args[i + 1].c_str()) >= 10 &&
                   std::atoi(args[i + 1].c_str()) <= 1000) {
            // Both ends of the range, 10 and 1000, are allowed. Text that is no number gives 0 in
            // atoi and is refused by the same test.
            options.fps = std::atoi(args[++i].c_str());
        } else if (arg == "--speed" && bHasValue && std::atof(args[i + 1].c_str()) >= 0.25 &&
                   std::atof(args[i + 1].c_str()) <= 8.0) {
            options.speed = std::atof(args[++i].c_str());
        } else {
            err << "roaddemo: unexpected argument '" << arg << "'\n" << kRoadDemoUsage;
            return false;
        }
    }
    // The fourth road is played by touch on the device "4".
    if (options.road == 4 && !options.touch) {
        // Reached only without --touch. If the switch was given, its device stands, even when none
        // was named.
        options.touch = true;
        options.touchDevice = "4";
    }
    // Tested after the loop so that --sparse and --driver may come in either order.
    if (options.sparse && options.driver != "D3D9") {
        err << "roaddemo: --sparse is for the software device: add --driver D3D9\n" << kRoadDemoUsage;
        return false;
    }
    return true;
}

bool WriteRoadText(const std::string& path, const std::string& text, std::ostream& err)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The stream is tested once, after the write: a file that could not be opened has already set
    // the failure state, so both failures give the same message.
    file << text;
    if (!file) {
        err << "roaddemo: cannot write '" << path << "'\n";
        return false;
    }
    return true;
}

// Reads the whole file without reporting a failure, since callers differ: TouchOfRecording takes a
// missing file as no touch input, while RunRoadDemo stops with an error. On failure the text is
// left as it was.
bool ReadRoadText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return true;
}

// Puts the attribute right after the first occurrence of the element's opening, so "<settings"
// becomes "<settings record_demo="1"" followed by what was there. If the element is not found, the
// text stays unchanged.
void InsertRoadAttribute(std::string& xml, const char* pElement, const std::string& attribute)
{
    const size_t at = xml.find(pElement);
    if (at != std::string::npos)
        xml.insert(at + std::strlen(pElement), " " + attribute);
}

// The settings the game reads, with the demo switch of the mode; a recording also with its frame cap and clock
// speed (a replay takes both from the demo).
std::string RoadSettingsXml(const SRoadOptions& options)
{
    SampleGame::SSettings settings;
    settings.driver = options.driver;
    settings.sound = options.sound;
    settings.looseData = options.loose;
    settings.touch = options.touch;
    settings.touchDevice = options.touchDevice;
    // Only touch input sets the window size here; otherwise the defaults of the sample's settings
    // stay.
    if (options.touch)
        std::tie(settings.windowWidth, settings.windowHeight) = RoadTouchWindow(options.touchDevice);
    std::string xml = SampleGame::SettingsXml(settings);
    if (options.mode == ERoadMode::Record) {
        InsertRoadAttribute(xml, "<settings", "record_demo=\"1\"");
        // A stream writes the speed in short form: 1.5 becomes "1.5", where std::to_string would
        // give "1.500000".
        std::ostringstream speed;
        speed << "timer_multiplier=\"" << options.speed << "\"";
        InsertRoadAttribute(xml, "<settings", speed.str());
        InsertRoadAttribute(xml, "<graphics", "max_fps=\"" + std::to_string(options.fps) + "\"");
    } else {
        InsertRoadAttribute(xml, "<settings", "play_demo=\"1\"");
    }
    return xml;
}

// The touch input and device of the settings the recording wrote into the folder.
void TouchOfRecording(SRoadOptions& options)
{
    // Must run before PrepareRoadFolder, which writes new settings over this file. The text is
    // searched as it stands, without an XML parser. Without the file or the touch switch, the
    // options stay unchanged.
    std::string settings;
    if (!ReadRoadText(options.folder + "/Settings.xml", settings) ||
        settings.find("enable_touch_input=\"1\"") == std::string::npos)
        return;
    options.touch = true;
    const std::string key = "active_device=\"";
    const size_t at = settings.find(key);
    // The key is 15 characters long. If it is found at 100 and the value is "4", the value starts
    // at 115 and the closing quote is at 116, so the length is 116 - 100 - 15 = 1.
    if (at != std::string::npos)
        options.touchDevice = settings.substr(at + key.size(), settings.find('"', at + key.size()) - at - key.size());
}

// The folder with the sample written (when it is missing), the settings of the mode and a fresh application-data
// folder: a recording starts with no profile, and a replay with none either but the recorded demo.
bool PrepareRoadFolder(const SRoadOptions& options, std::ostream& out, std::ostream& err)
{
    std::error_code error;
    fs::create_directories(options.folder, error);
    // The data file's presence decides: an existing sample is used again and not rewritten.
    if (!fs::exists(fs::path(options.folder) / "GloamTides.pak")) {
        out << "roaddemo: writing the sample game into " << options.folder << "\n";
        SampleGame::SSettings settings;
        settings.driver = options.driver;
        settings.sound = options.sound;
        SampleGame::WriteSample(options.folder, settings);
    }
    // Done on every run and after the sample is written, because the folder may still hold the
    // settings of the other mode.
    if (!WriteRoadText(options.folder + "/Settings.xml", RoadSettingsXml(options), err))
        return false;

    const fs::path appData = AppDataFolder(options.folder);
    const fs::path demo = appData / "Application.demo";
    if (options.mode == ERoadMode::Play) {
        if (!fs::exists(demo)) {
            err << "roaddemo: no demo at '" << demo.string() << "': record one first\n";
            return false;
        }
        // Everything except the demo goes, so nothing left by an earlier run can change the
        // replay. These calls throw on failure, and RunRoadDemo catches that and ends with 1.
        for (const fs::directory_entry& entry : fs::directory_iterator(appData))
            if (entry.path().filename() != "Application.demo")
                fs::remove_all(entry.path());
    } else {
        // This also removes an earlier demo. A folder that does not exist is no error here.
        fs::remove_all(appData, error);
    }
    fs::create_directories(appData, error);
    const fs::path runtime = fs::path(options.folder) / "run";
    fs::create_directories(runtime, error);
    // A runtime directory is expected to be open to its owner alone, and this one is given to the
    // game as XDG_RUNTIME_DIR.
    chmod(runtime.c_str(), 0700);
    return true;
}

}  // namespace

std::pair<int, int> RoadTouchWindow(const std::string& device)
{
    // This device has its own fixed size here; for the rest the sample game decides.
    if (device == "3g")
        return {480, 320};
    return SampleGame::TouchWindowSize(device);
}

std::string AppDataFolder(const std::string& folder) { return folder + "/" + kAppDataTail; }

// A recording writes its list here by default. A replay reads its planned checkpoints from here
// whatever --out says.
std::string RecordedCheckpointsPath(const std::string& folder) { return folder + "/roaddemo.checkpoints"; }

std::string SeenClassesPath(const std::string& folder) { return folder + "/roaddemo.classes"; }

// Returns 0 when the road was played to its end with its checkpoints drawn and written, 1 when
// something failed, and 2 for wrong arguments. A comparison returns its own status.
int RunRoadDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Tested before the options are parsed, since otherwise "compare" would be taken for the
    // folder's name.
    if (!args.empty() && args[0] == "compare")
        return CompareRoadFrames(args, out, err);
    SRoadOptions options;
    if (!ParseRoadOptions(args, options, err))
        return 2;
    std::error_code error;
    // The paths must be absolute before chdir below, or they would afterwards be resolved inside
    // the sample folder.
    options.folder = fs::absolute(options.folder, error).string();
    if (!options.framesDir.empty()) {
        options.framesDir = fs::absolute(options.framesDir, error).string();
        fs::create_directories(options.framesDir, error);
    }
    // The two modes have different default names, so a replay does not overwrite the list it is
    // measured against.
    if (options.outPath.empty())
        options.outPath = options.mode == ERoadMode::Record ? RecordedCheckpointsPath(options.folder)
                                                            : options.folder + "/roaddemo-play.checkpoints";
    options.outPath = fs::absolute(options.outPath, error).string();

    // A replay plays as the recording did: with its touch input on its device.
    if (options.mode == ERoadMode::Play && !options.touch)
        TouchOfRecording(options);
    try {
        if (!PrepareRoadFolder(options, out, err))
            return 1;
    } catch (const std::exception& e) {
        err << "roaddemo: " << e.what() << "\n";
        return 1;
    } catch (const Engine::CException& e) {
        err << "roaddemo: " << e.GetMessage().CStr() << "\n";
        return 1;
    }

    CRoadDriver driver(options, err);
    std::ofstream trace;
    if (!options.tracePath.empty()) {
        // Opened before the working directory changes, so a relative trace path counts from where
        // the program was started.
        trace.open(options.tracePath, std::ios::binary | std::ios::trunc);
        driver.SetTrace(&trace);
    }
    if (options.mode == ERoadMode::Play) {
        std::string text;
        std::vector<SCheckpoint> planned;
        std::string bad;
        // The recorded list is read and parsed before the game starts, so a replay without a
        // usable plan ends at once. The bad line is added to the message when the parser named
        // one.
        if (!ReadRoadText(RecordedCheckpointsPath(options.folder), text) || !ParseCheckpoints(text, planned, bad)) {
            err << "roaddemo: cannot read the recorded checkpoints '" << RecordedCheckpointsPath(options.folder)
                << "'" << (bad.empty() ? "" : ": bad line '" + bad + "'") << "\n";
            return 1;
        }
        driver.SetPlannedCheckpoints(planned);
    }

    // The game runs in the folder, with its application data and its instance lock inside it.
    const std::string dataHome = options.folder + "/share";
    const std::string runtime = options.folder + "/run";
    // Set before the game starts, because it finds its folders through these variables. The final
    // 1 replaces values the caller's environment may already have.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // On failure this gives an empty path, and the return to the old directory is then left out.
    const fs::path previous = fs::current_path(error);
    if (chdir(options.folder.c_str()) != 0) {
        err << "roaddemo: cannot enter '" << options.folder << "'\n";
        return 1;
    }
    g_pRoadDriver = &driver;
    // The arguments imitate those of main: a writable name and a closing null. The name also
    // decides the log's name, so it must agree with "roaddemo.log" below.
    char program[] = "roaddemo";
    char* argv[] = {program, nullptr};
    const int nGameStatus = Engine::ApplicationMain(1, argv, &CreateRoadApplication);
    g_pRoadDriver = nullptr;
    if (!previous.empty())
        fs::current_path(previous, error);

    // The game's log is named after the program: keep a copy per mode beside the sample.
    const fs::path log = fs::path(AppDataFolder(options.folder)) / "roaddemo.log";
    // The original lies in the application-data folder, which the next run clears, so the copy is
    // what remains. A failed copy does not change the result.
    fs::copy_file(log,
                  fs::path(options.folder) / (options.mode == ERoadMode::Record ? "roaddemo-record.log"
                                                                                : "roaddemo-play.log"),
                  fs::copy_options::overwrite_existing, error);
    // A replay written to a list of its own keeps its log beside that list too.
    if (!options.outPath.empty())
        fs::copy_file(log, options.outPath + ".log", fs::copy_options::overwrite_existing, error);

    // A recording lists the registered classes it met, one a line.
    if (options.mode == ERoadMode::Record) {
        std::string classes;
        for (const std::string& name : driver.SeenClasses())
            classes += name + "\n";
        WriteRoadText(SeenClassesPath(options.folder), classes, err);
    }

    const std::vector<SCheckpoint>& checkpoints = driver.Checkpoints();
    out << FormatCheckpoints(checkpoints);
    // A zero status alone is not success: the game can also end normally before the script does,
    // so the driver must have finished without a failure.
    bool bOk = nGameStatus == 0 && !driver.Failed() && driver.Finished();
    if (nGameStatus != 0)
        err << "roaddemo: the game stopped with status " << nGameStatus << " (see its log '" << log.string()
            << "')\n";
    else if (!driver.Finished() && !driver.Failed())
        err << "roaddemo: the game stopped before the road's end (frame " << driver.FrameCount() << ")\n";
    // Checkpoints are captured in order, so the count is also the index of the first one not
    // drawn: with 5 checkpoints and 3 captured, those at index 3 and 4 are reported.
    if (driver.CapturedCount() != checkpoints.size()) {
        for (size_t i = driver.CapturedCount(); i < checkpoints.size(); ++i)
            err << "roaddemo: checkpoint '" << checkpoints[i].name << "' (frame " << checkpoints[i].frame
                << ") was not drawn\n";
        bOk = false;
    }
    // The list is written after a failed run too, so what was reached can still be looked at.
    if (!WriteRoadText(options.outPath, FormatCheckpoints(checkpoints), err))
        bOk = false;
    return bOk ? 0 : 1;
}

}  // namespace RoadDemo
