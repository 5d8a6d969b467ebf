#pragma once
// The life of the process: the entry point's work between the command line and the exit code.

#include "engine/app/Application.h"

namespace Engine {

// Makes the application for a run: the screensaver application when bScreensaver, else the game's. The product
// that links the engine defines it.
using ApplicationFactory = CApplication* (*)(bool bScreensaver);

// Whether the program was started through a name ending in ".scr" (any letter case).
bool IsScreensaverName(const char* pArgv0);

// Makes the application, hands it the command line (the arguments after the program name, joined by spaces),
// refuses to run beside another instance (exit code 0 without a word), runs it once and destroys it. The exit code
// is the application's: 0 after an ordinary stop, 1 after a failure it reported. An exception that escapes the run
// (unreadable start-up files) is printed to stderr and ends the process with exit code 1 as well.
int ApplicationMain(int argc, char** argv, ApplicationFactory factory);

}  // namespace Engine

// The product's application factory, called by its main.
Engine::CApplication* CreateApplication(bool bScreensaver);
