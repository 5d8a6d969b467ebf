#pragma once
// The sample's files written once for a build of a test program and copied into each test's folder.
//
// Writing the sample draws and encodes every picture, sound and video it holds: seconds of work that every test
// process repeated, since each test case runs in a process of its own. The first process to ask for a set of files
// writes them into a folder beside the program, named for the program's build (its size and time), under a lock
// that other processes wait on; later ones copy that folder. A new build of the program writes its files anew and
// removes the folders of earlier builds.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tools/samplegame/SampleGame.h"

namespace SampleTests {

namespace Detail {

// Holds an exclusive lock on a file while it lives.
class CFileLock {
public:
    explicit CFileLock(const std::filesystem::path& file)
    {
        m_fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock the sample's file cache: " + file.string());
    }
    ~CFileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    int m_fd = -1;
};

// The folder of this build's cached files: "<program's folder>/sample-cache/<program>-<size>-<time>".
// Programs of one folder share "sample-cache"; each build's folder starts with its program's name and a dash.
inline std::filesystem::path CacheFolder(std::filesystem::path& root, std::string& programPrefix)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const auto size = std::filesystem::file_size(program);
    const auto time = std::filesystem::last_write_time(program).time_since_epoch();
    root = program.parent_path() / "sample-cache";
    programPrefix = program.filename().string() + "-";
    return root / (programPrefix + std::to_string(size) + "-" +
                   std::to_string(static_cast<uint64_t>(
                                           std::chrono::duration_cast<std::chrono::nanoseconds>(time).count())));
}

}  // namespace Detail

// Puts into folder the files write makes (it is given the folder to write into), written at most once for this build
// of the program under that key: the key must name everything the files depend on besides the build.
inline void WriteCached(const std::string& key, const std::string& folder,
                        const std::function<void(const std::string&)>& write)
{
    namespace fs = std::filesystem;
    fs::path root;
    std::string programPrefix;
    const fs::path build = Detail::CacheFolder(root, programPrefix);
    const fs::path cached = build / key;
    fs::create_directories(root);
    {
        Detail::CFileLock lock(root / "lock");
        if (!fs::exists(cached)) {
            // Earlier builds' files of this program go: no process of this build reads them.
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(root))
                if (entry.is_directory() && entry.path() != build &&
                    entry.path().filename().string().rfind(programPrefix, 0) == 0)
                    fs::remove_all(entry.path(), ignored);
            // Written beside its place and renamed when whole, so that a failed write leaves no half folder.
            const fs::path partial = build / (key + ".partial");
            fs::remove_all(partial, ignored);
            fs::create_directories(partial);
            try {
                write(partial.string());
            } catch (...) {
                fs::remove_all(partial, ignored);
                throw;
            }
            fs::rename(partial, cached);
        }
    }
    fs::create_directories(folder);
    fs::copy(cached, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The sets of the sample's files the tests read, each through the cache.
// The start-up files and the chapters.
inline void WriteStartupAndChapter(const std::string& folder)
{
    WriteCached("startup-chapter", folder, [](const std::string& f) {
        SampleGame::WriteStartup(f, f);
        SampleGame::WriteChapter(f);
    });
}
// The sample's areas as far as the menu: start-up, chapters, screens and the menu.
inline void WriteUpToTheMenu(const std::string& folder)
{
    WriteCached("up-to-menu", folder, [](const std::string& f) {
        SampleGame::WriteStartup(f, f);
        SampleGame::WriteChapter(f);
        SampleGame::WriteScreens(f);
        SampleGame::WriteMenu(f);
    });
}
// The whole sample with its default settings, as the tool writes it (the archive included).
inline void WriteWholeSample(const std::string& folder)
{
    WriteCached("sample", folder, [](const std::string& f) { SampleGame::WriteSample(f, SampleGame::SSettings()); });
}

}  // namespace SampleTests
