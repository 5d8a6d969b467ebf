#pragma once
// Rewrites a disk file safely: the new content goes to a temporary file beside the target (the target's name followed
// by kTempSuffix), which replaces the target in one rename on Commit, or is deleted on Discard. Until Commit the
// target keeps its old content whatever happens, and a failed write never leaves a half-written file under the
// target's name. A rewrite cut short leaves at most that one temporary file, which the next rewrite reuses.

#include "engine/core/Stream.h"
#include "engine/core/String.h"

#include <cstdio>
#include <memory>

class CStdioFileStream;

class CMirroredTmpFile : public CStream {
public:
    static constexpr const char* kTempSuffix = ".tmp";

    CMirroredTmpFile();
    // Discards a file that was neither committed nor discarded.
    ~CMirroredTmpFile() override;
    CMirroredTmpFile(const CMirroredTmpFile&) = delete;
    CMirroredTmpFile& operator=(const CMirroredTmpFile&) = delete;

    // Starts rewriting the file at a UTF-8 path; false (with a log line) when no temporary file can be made.
    bool Create(const char* path);
    // Puts the written content in place of the target; throws Engine::CException when it cannot, and then the
    // target keeps its old content and the temporary file is gone.
    void Commit();
    // Drops the written content; throws Engine::CException when the temporary file cannot be deleted.
    void Discard();

    bool IsOpen() const { return m_file != nullptr; }
    // The system's error number of the last Create or Commit that failed (0 when the last one succeeded), so that a
    // caller can say why: a full disk, a folder in the temporary file's place.
    int GetErrorNumber() const { return m_nErrorNumber; }
    const Engine::CString& GetTempPath() const { return m_tempPath; }
    const Engine::CString& GetTargetPath() const { return m_targetPath; }

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int GetSize() override;

private:
    std::unique_ptr<CStdioFileStream> m_stream;
    FILE* m_file = nullptr;
    Engine::CString m_tempPath;
    Engine::CString m_targetPath;
    int m_nErrorNumber = 0;
};
