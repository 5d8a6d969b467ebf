/*
 * Takes the application from its factory through start-up, command line and single-instance check
 * to its run, and turns the outcome into the process exit code: 1 after an exception, otherwise
 * the application's own.
 */
#include "engine/app/ApplicationMain.h"

#include "engine/core/Exception.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace Engine {

bool IsScreensaverName(const char* pArgv0) {
    if (!pArgv0)
        return false;
    const size_t n = std::strlen(pArgv0);
    // The length test comes first so that the pointer cannot land before the start of a short
    // name; case is ignored, so "A.SCR" matches.
    return n >= 4 && strcasecmp(pArgv0 + n - 4, ".scr") == 0;
}

int ApplicationMain(int argc, char** argv, ApplicationFactory factory) {
    const bool bScreensaver = argc > 0 && IsScreensaverName(argv[0]);
    std::unique_ptr<CApplication> app(factory(bScreensaver));
    if (!app)
        return 0;
    app->OnStartup();

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    app->SetCommandLine(commandLine.c_str());

    if (app->CheckSingleInstance())
        return 0;

    try {
        app->Run();
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.GetReport().CStr());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
        return 1;
    }
    return app->GetExitCode();
}

}  // namespace Engine
