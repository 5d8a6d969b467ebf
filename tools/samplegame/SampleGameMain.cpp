/*
 * Runs the sample command and exits with its result.
 */
#include "tools/samplegame/SampleGame.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Leaves out argv[0], the program's name.
    std::vector<std::string> args(argv + 1, argv + argc);
    return SampleGame::RunSampleGame(args, std::cerr);
}
