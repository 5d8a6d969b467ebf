#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The options of ./run.sh reach the game only through the settings file the tool writes.
TEST(SampleGameCommand, OptionsSetTheSettingsFile) {
    struct SCase {
        std::vector<std::string> options;
        std::vector<std::string> expected;
    };
    const SCase cases[] = {
        {{}, {"debug_mode=\"0\"", "driver=\"OpenGL\"", "fullscreen=\"0\"", "<sound driver=\"DirectSound\"/>",
              "window_width=\"1024\" window_height=\"768\""}},
        {{"--driver", "D3D9", "--nosound"}, {"driver=\"D3D9\"", "<sound driver=\"NoSound\"/>"}},
        {{"--fullscreen", "--data"}, {"debug_mode=\"1\"", "fullscreen=\"1\""}},
        {{"--fullscreen", "--windowed"}, {"fullscreen=\"0\""}},
        {{"--chapter"}, {"move_to_game=\"1\" move_to_game_chapter=\"1\" debug_dont_load_state=\"1\""}},
    };
    for (const SCase& c : cases) {
        TestSupport::CTempDir dir;
        std::vector<std::string> args = {dir.Path(), "--settings-only"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::ostringstream err;
        ASSERT_EQ(SampleGame::RunSampleGame(args, err), 0) << err.str();
        const std::string settings = dir.Read("Settings.xml");
        for (const std::string& expected : c.expected)
            EXPECT_NE(settings.find(expected), std::string::npos) << expected << " in " << settings;
        EXPECT_FALSE(dir.Exists("GloamTides.pak")) << "only the settings are rewritten";
    }
}

TEST(SampleGameCommand, AWrongCommandLineWritesNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--data"},
        {"OUT", "--driver", "Vulkan"},
        {"OUT", "--driver"},
        {"OUT", "--loud"},
        {"OUT", "OTHER"},
    };
    for (const auto& args : cases) {
        std::ostringstream err;
        EXPECT_EQ(SampleGame::RunSampleGame(args, err), 2);
        EXPECT_NE(err.str().find("usage: samplegame"), std::string::npos);
    }
}

}  // namespace
