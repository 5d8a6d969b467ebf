#pragma once
// Builds ".pak" archives in the layout the engine's file manager reads: header, index (scrambled unless asked not
// to), then the entry data one after another (substituted through the data table unless asked not to). Archives
// are written through CMirroredTmpFile, so a failed build leaves no archive behind and an old one untouched.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Tools {

class CPakWriter {
public:
    // An entry whose bytes are given.
    void AddData(const std::string& name, const std::string& data);
    // An entry whose bytes are read from a disk file when the archive is written.
    void AddDiskFile(const std::string& name, const std::string& diskPath);
    // Scramble the index and the data (the default), or store both plain.
    void SetScramble(bool scramble) { m_scramble = scramble; }

    // Writes the entries sorted bytewise by name. False, with the reason in error and no archive written, when a
    // name is empty or longer than the index allows, two names are equal ignoring case and separator kind, the
    // archive would pass 2^31 - 1 bytes, or a disk file cannot be read.
    bool Write(const std::string& outputPath, std::string& error) const;

private:
    struct SEntry {
        std::string name;
        std::string data;
        std::string diskPath;
        bool onDisk = false;
    };

    std::vector<SEntry> m_entries;
    bool m_scramble = true;
};

// Adds every regular file under folder, named by its path relative to folder with '/' separators. False, with the
// reason in error, when the folder cannot be walked.
bool AddFolder(CPakWriter& writer, const std::string& folder, std::string& error);

// The pakbuild command: pakbuild OUT.pak FOLDER [--no-scramble]. Messages go to err; returns the exit status (0 on
// success, 1 when the archive is refused, 2 for a wrong command line).
int RunPakBuild(const std::vector<std::string>& args, std::ostream& err);

}  // namespace Tools
