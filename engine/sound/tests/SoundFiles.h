#pragma once
// Sound files for the decoder and part-list tests, served to the global file manager from memory. The opener
// records every name asked for and counts the bytes read through it; a test may run a hook before every read.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSoundFilesTest : public ::testing::Test {
protected:
    class CCountingFile : public CMemFile {
    public:
        CCountingFile(const std::string& content, CSoundFilesTest& test)
            : CMemFile(content.data(), static_cast<int>(content.size())), m_test(test) {}
        int Read(void* buffer, int count) override {
            if (m_test.m_beforeRead)
                m_test.m_beforeRead();
            const int n = CMemFile::Read(buffer, count);
            m_test.m_nBytesRead += n;
            return n;
        }

    private:
        CSoundFilesTest& m_test;
    };

    class COpener : public CFileManager::IFileOpener {
    public:
        explicit COpener(CSoundFilesTest& test) : m_test(test) {}
        CStream* Open(const Engine::CString& path) override {
            m_test.m_asked.emplace_back(path.CStr());
            const auto it = m_test.m_files.find(path.CStr());
            return it == m_test.m_files.end() ? nullptr : new CCountingFile(it->second, m_test);
        }

    private:
        CSoundFilesTest& m_test;
    };

    void SetUp() override {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.SetOpener(std::make_unique<COpener>(*this));
    }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    void Write(const std::string& name, const std::string& content) { m_files[name] = content; }
    void Write(const std::string& name, const TestSupport::CByteWriter& content) { m_files[name] = content.Str(); }

    // File contents by name; they must stay unchanged while a stream over them is open.
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_asked;
    std::atomic<int64_t> m_nBytesRead{0};
    // Set while no stream reads, run by the thread that reads.
    std::function<void()> m_beforeRead;
};
