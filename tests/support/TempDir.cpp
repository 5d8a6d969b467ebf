/*
 * Makes a uniquely named folder on construction, resolves every relative name against it, and
 * deletes the whole tree on destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport {

namespace fs = std::filesystem;

CTempDir::CTempDir() {
    std::string pattern = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
    // mkdtemp creates the folder and replaces the six X's in place, so it needs a writable buffer,
    // and the pattern is the real path only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("CTempDir: mkdtemp failed");
    m_path = pattern;
}

CTempDir::~CTempDir() {
    std::error_code ec;
    // With an error code a failed removal is not thrown, which would end the program from a
    // destructor.
    fs::remove_all(m_path, ec);
}

std::string CTempDir::Write(const std::string& relative, const std::string& content) const {
    const fs::path path = fs::path(m_path) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path.string();
}

std::string CTempDir::Read(const std::string& relative) const {
    std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
    // A file that did not open yields no characters, hence "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool CTempDir::Exists(const std::string& relative) const { return fs::exists(fs::path(m_path) / relative); }

}  // namespace TestSupport
