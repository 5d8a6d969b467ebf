#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.

#include <string>

namespace TestSupport {

class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // The folder, without a trailing slash.
    const std::string& Path() const { return m_path; }
    // The folder joined with a relative name.
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }
    // Writes a file (making its folders) and returns its full path.
    std::string Write(const std::string& relative, const std::string& content) const;
    // The whole content of a file, or "" when it cannot be read.
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string m_path;
};

}  // namespace TestSupport
