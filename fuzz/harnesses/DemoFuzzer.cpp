// The demo file reader: the input is written to a file of this process and loaded by the demo player, as a replay
// started from the command line loads it. A wrong magic or version throws the engine's error; any damage after the
// header keeps the commands read before it.

#include "engine/app/DemoCommand.h"
#include "engine/app/DemoPlayer.h"
#include "engine/core/Exception.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const std::string& DemoPath()
{
    static const std::string s_path = "/tmp/qv_fuzz_demo_" + std::to_string(getpid()) + ".demo";
    return s_path;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    FILE* pFile = std::fopen(DemoPath().c_str(), "wb");
    if (!pFile)
        return false;
    const bool ok = std::fwrite(data, 1, size, pFile) == size;
    return std::fclose(pFile) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24) || !WriteInput(data, size))
        return 0;
    Engine::CDemoPlayer player(nullptr);
    bool loaded = false;
    try {
        if (!player.Load(DemoPath().c_str()))
            __builtin_trap();  // the file was just written: it must open
        loaded = true;
    } catch (const Engine::CException&) {
    }
    // The player keeps nothing of the file; no input is left behind in the temporary folder.
    std::remove(DemoPath().c_str());
    if (!loaded)
        return 0;
    // Every command kept must be a whole object the replay can walk.
    for (int32_t i = 0; i < player.GetCommandCount(); ++i)
        if (player.GetCommand(i) == nullptr || player.GetCommand(i)->GetType() == nullptr)
            __builtin_trap();
    return 0;
}
