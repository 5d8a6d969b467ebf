/*
 * Hands the arguments after the program name to RunSprBuild and exits with its status.
 */
#include "tools/sprbuild/SprBuild.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return Tools::RunSprBuild(args, std::cerr);
}
