/*
 * Passes the arguments after the program name to RunPakBuild and exits with its status.
 */
#include "tools/pak/PakWriter.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return Tools::RunPakBuild(args, std::cerr);
}
