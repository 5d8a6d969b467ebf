#pragma once
// The road demo: records the sample game's road as a demo by driving the real game with the script's input, and
// replays it, writing a checksum (and, when asked, a picture) of the frame at each checkpoint.
//   roaddemo FOLDER record|play [--driver OpenGL|D3D9] [--nosound] [--frames DIR] [--paced] [--out FILE]
//            [--fps N] [--speed X] [--sparse] [--loose] [--road 1|2|3|4|5] [--touch [3g|4|ipad|ipad3]]
//   roaddemo compare DIR_A DIR_B [--tolerance N]   the checkpoint pictures of two replays, pixel by pixel

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace RoadDemo {

// One checkpoint of a run: its name, the recorded frame it stands at, the checksum of that frame's pixels and where
// the game was when it drew it ("menu", "chapter1:location1", "minigame", "-").
struct SCheckpoint {
    std::string name;
    int32_t frame = 0;
    uint64_t checksum = 0;
    std::string where = "-";
};

// The frame's pixels as RGB rows, top row first.
struct SFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// FNV-1a over the pixel bytes.
uint64_t FrameChecksum(const SFrame& frame);
// A binary PPM ("P6") of the frame; false when the file cannot be written.
bool WritePpm(const std::string& path, const SFrame& frame);
// Reads a file WritePpm wrote; false when it is no such file.
bool ReadPpm(const std::string& path, SFrame& frame);

// How two frames differ: of their pixels, how many have every channel within the tolerance, and the largest
// difference of a channel. Frames of different sizes have no pixel in common.
// `nearWithin` also takes a pixel as alike when each frame's pixel is within the tolerance of one of the other
// frame's pixels at most one pixel away: the two renderers' fill conventions put an edge that lies exactly on a
// pixel centre (a text centred on half a pixel) one row or column apart.
struct SFrameDiff {
    int64_t pixels = 0;
    int64_t within = 0;
    int64_t nearWithin = 0;
    int maxDiff = 0;
};
SFrameDiff CompareFrames(const SFrame& a, const SFrame& b, int tolerance);

// The checkpoint list as the tool writes it: one line "name frame checksum where" (checksum in hex) per checkpoint.
std::string FormatCheckpoints(const std::vector<SCheckpoint>& checkpoints);
// Reads such a list; false (with the line in `error`) on a malformed line.
bool ParseCheckpoints(const std::string& text, std::vector<SCheckpoint>& checkpoints, std::string& error);

// The sample's folder layout the tool uses.
std::string AppDataFolder(const std::string& folder);
// "roaddemo.checkpoints": the checkpoints of the recording, with the recording's checksums.
std::string RecordedCheckpointsPath(const std::string& folder);
// "roaddemo.classes": the registered classes of the objects the recording met alive, one name a line.
std::string SeenClassesPath(const std::string& folder);

// The command: returns the exit status (0 when the road was recorded or replayed to its end).
int RunRoadDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace RoadDemo
