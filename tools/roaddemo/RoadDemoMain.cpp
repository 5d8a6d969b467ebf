// The road demo command: records the sample game's road as a demo, or replays it with checksums of its checkpoints.

#include "tools/roaddemo/RoadDemo.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return RoadDemo::RunRoadDemo(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
