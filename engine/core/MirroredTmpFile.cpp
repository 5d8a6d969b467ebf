#include "engine/core/MirroredTmpFile.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/StdioFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; a failure here loses nothing that the rename did not already make safe.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The temporary file of a target: one fixed name beside it, so that a save cut short (a kill, a power cut) leaves at
// most this one file, which the next save of the target reuses. A leftover is removed first, so that a new file gets
// the mode an ordinary create gives (0666 less the umask) rather than the leftover's; the callers that write a target
// concurrently are kept apart by the program's single-instance lock.
int CreateTempFile(const std::string& name)
{
    if (unlink(name.c_str()) != 0 && errno != ENOENT)
        return -1;
    return open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}  // namespace

CMirroredTmpFile::CMirroredTmpFile() = default;

CMirroredTmpFile::~CMirroredTmpFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        if (!m_tempPath.IsEmpty())
            unlink(m_tempPath.CStr());
    }
}

bool CMirroredTmpFile::Create(const char* path)
{
    if (m_file)
        Discard();
    m_targetPath = path;
    m_tempPath.Clear();
    m_nErrorNumber = 0;
    if (m_targetPath.IsEmpty()) {
        m_nErrorNumber = ENOENT;
        return false;
    }
    const std::string target(m_targetPath.CStr());
    const std::string name = target + kTempSuffix;
    const int fd = CreateTempFile(name);
    FILE* file = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!file) {
        m_nErrorNumber = errno;
        if (fd >= 0) {
            close(fd);
            unlink(name.c_str());
        }
        Engine::CLogger::GetInstance().Printf("Can't create mirrored tmp file '%s' for '%s'", name.c_str(), path);
        m_targetPath.Clear();
        return false;
    }
    // A replacement keeps the permissions of the file it replaces; a new file has the umask's.
    struct stat info;
    if (stat(target.c_str(), &info) == 0)
        fchmod(fd, info.st_mode & 07777);
    m_file = file;
    m_tempPath = name.c_str();
    m_stream = std::make_unique<CStdioFileStream>(m_file, false);
    return true;
}

void CMirroredTmpFile::Commit()
{
    if (!m_file)
        return;
    m_stream.reset();
    FILE* file = m_file;
    m_file = nullptr;
    // A temporary file that did not reach the disk whole must never replace the target.
    int nError = 0;
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        nError = errno != 0 ? errno : EIO;
    if (nError == 0 && fsync(fileno(file)) != 0)
        nError = errno;
    if (std::fclose(file) != 0 && nError == 0)
        nError = errno;
    const Engine::CString temp = m_tempPath;
    m_tempPath.Clear();
    if (nError == 0 && std::rename(temp.CStr(), m_targetPath.CStr()) != 0)
        nError = errno;
    m_nErrorNumber = nError;
    if (nError != 0) {
        unlink(temp.CStr());
        throw Engine::CException("Can't replace mirrored tmp file '%s' with '%s'", temp.CStr(), m_targetPath.CStr());
    }
    SyncFolder(FolderOf(m_targetPath.CStr()));
}

void CMirroredTmpFile::Discard()
{
    if (!m_file)
        return;
    m_stream.reset();
    std::fclose(m_file);
    m_file = nullptr;
    const Engine::CString temp = m_tempPath;
    m_tempPath.Clear();
    if (unlink(temp.CStr()) != 0)
        throw Engine::CException("Can't delete mirrored tmp file '%s' for '%s'", temp.CStr(), m_targetPath.CStr());
}

int CMirroredTmpFile::Read(void* buffer, int count)
{
    return m_stream ? m_stream->Read(buffer, count) : 0;
}

int CMirroredTmpFile::Write(const void* buffer, int count)
{
    return m_stream ? m_stream->Write(buffer, count) : 0;
}

int CMirroredTmpFile::Seek(int offset, int origin)
{
    return m_stream ? m_stream->Seek(offset, origin) : -1;
}

int CMirroredTmpFile::Tell()
{
    return m_stream ? m_stream->Tell() : -1;
}

int CMirroredTmpFile::GetSize()
{
    return m_stream ? m_stream->GetSize() : 0;
}
