#pragma once
// Sends the engine log to a temporary file for one test and reads back what was written.

#include "engine/core/Logger.h"
#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace TestSupport {

class CLogCapture {
public:
    CLogCapture() {
        Engine::CLogger& log = Engine::CLogger::GetInstance();
        log.Close();
        log.SetPath(m_dir.File("test.log").c_str());
        log.SetDisabled(false);
        // Every line reaches the file at once, so the test can read it while the log stays in use.
        log.SetCloseAfterWrite(true);
        log.Open(false);
    }
    ~CLogCapture() {
        Engine::CLogger& log = Engine::CLogger::GetInstance();
        log.Close();
        log.SetCloseAfterWrite(false);
        log.SetPath("");
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The lines written so far, without their "[hh:mm:ss] " time stamps (indentation kept).
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string text = m_dir.Read("test.log");
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.size() >= 11 && line[0] == '[' && line[9] == ']')
                line.erase(0, 11);
            lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
    // Whether some line is exactly the text (indentation ignored).
    bool HasLine(const std::string& text) const {
        for (const std::string& line : Lines())
            if (line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                             : line.find_first_not_of(' ')) == text)
                return true;
        return false;
    }

private:
    CTempDir m_dir;
};

}  // namespace TestSupport
