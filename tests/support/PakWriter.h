#pragma once
// Writes small ".pak" archives for tests through the content tool's own writer, so tests read exactly what the
// tool produces. Broken archives are built by hand with CByteWriter instead.

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class CTestPakWriter {
public:
    CTestPakWriter& Add(const std::string& name, const std::string& content)
    {
        m_files.emplace_back(name, content);
        return *this;
    }
    // Scrambled index and data (the default), or both plain.
    CTestPakWriter& Scramble(bool scramble)
    {
        m_scramble = scramble;
        return *this;
    }
    // Writes the archive; fails the current test and returns false when the writer refuses.
    bool Write(const std::string& path) const;

private:
    std::vector<std::pair<std::string, std::string>> m_files;
    bool m_scramble = true;
};

}  // namespace TestSupport
