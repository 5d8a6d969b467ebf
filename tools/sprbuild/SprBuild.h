#pragma once
// The sprbuild command: builds a sprite file (".spr") from image files, one animated sprite per argument.
//
//   sprbuild OUT.spr [--format N] [--page W H] NAME=IMG[,IMG...] ...
//
// Every sprite goes on the pages of one default profile (image format N, pages of W x H). The file is written
// through a temporary file that replaces OUT.spr only once it is complete, so a failed build leaves no file behind.

#include <iosfwd>
#include <string>
#include <vector>

namespace Tools {

// Runs the command on its arguments (without the program name); messages go to err. Returns the exit status: 0, or
// 1 for bad arguments, an unreadable image or a failed build.
int RunSprBuild(const std::vector<std::string>& args, std::ostream& err);

}  // namespace Tools
