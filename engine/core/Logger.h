#pragma once
// The global log writer: time-stamped lines in a UTF-8 text file, indented by nested named blocks, lines
// assembled from pieces, and optional survey lines carrying named measurements.

#include <cstdio>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/String.h"

namespace Engine {

class CLogger {
public:
    CLogger();
    ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // The global logger, made on first use.
    static CLogger& GetInstance();

    // Opens the file at the path in append ("at") or truncate ("wt") mode; a truncated file starts with a byte
    // order mark. Always true: a file that cannot be opened makes every write a silent no-op.
    bool Open(bool append);
    // Forgets the open blocks and closes the file.
    void Close();

    // Writes one entry (a pending fragment first, as an entry of its own).
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Starts a new pending fragment (a pending one is written first).
    void PrintfPartial(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends to the pending fragment; writes nothing.
    void PrintfContinue(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the pending fragment with a last piece as one entry.
    void PrintfAppend(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes "[name begin]" and indents what follows by four more spaces.
    void BeginBlock(const char* name);
    // Closes the innermost block and writes its "[name end]".
    void EndBlock();
    // "SURVEY: name = value" lines, written only while survey logging is on.
    void SurveyInt(const char* name, int value);
    void SurveyFloat(const char* name, float value);
    void SurveyStartSession();
    // Time stamp, indentation and the text, as one line.
    void WriteLine(const char* text);
    // The text and a line end, straight to the file.
    void WriteRaw(const char* text);

    // The UTF-8 path of the log file; null or "" when no log is wanted.
    void SetPath(const char* path);
    const CString& GetPath() const { return m_path; }
    // Whether a line written now reaches a log file: one is open, or lines open the file at the path each time.
    bool WritesToFile() const;
    // Open, write and close the file for every line, so the log survives a crash whole.
    void SetCloseAfterWrite(bool closeAfterWrite) { m_closeAfterWrite = closeAfterWrite; }
    bool GetCloseAfterWrite() const { return m_closeAfterWrite; }
    // Every formatting operation returns at once while disabled.
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    bool IsDisabled() const { return m_disabled; }
    void SetSurveyLogging(bool enabled) { m_surveyLogging = enabled; }
    bool GetSurveyLogging() const { return m_surveyLogging; }
    const CString& GetPendingFragment() const { return m_pending; }
    int GetBlockDepth() const { return static_cast<int>(m_blocks.size()); }

private:
    void FlushPending();

    mutable CMutex m_lock;
    bool m_surveyLogging = false;
    bool m_closeAfterWrite = false;
    FILE* m_file = nullptr;
    CString m_path;
    std::vector<CString> m_blocks;
    bool m_disabled = false;
    CString m_pending;
};

}  // namespace Engine
