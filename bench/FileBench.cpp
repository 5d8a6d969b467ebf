// Reading content files out of a ".pak" archive and parsing XML, the two steps of every content load.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "tools/pak/PakWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string MakeXml(int items)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>\n";
    for (int i = 0; i < items; ++i) {
        text += "  <value name=\"setting_" + std::to_string(i) + "\" type=\"float\" value=\"" +
                std::to_string(i * 0.25) + "\">text " + std::to_string(i) + "</value>\n";
    }
    return text + "</settings>\n";
}

// A scrambled archive of 200 files in a fresh temporary folder, mounted in a manager of its own.
class CBenchArchive {
public:
    CBenchArchive()
    {
        char pattern[] = "/tmp/qvbench-XXXXXX";
        m_dir = mkdtemp(pattern);
        Tools::CPakWriter writer;
        for (int i = 0; i < 200; ++i)
            writer.AddData("xml/file" + std::to_string(i) + ".xml", MakeXml(50));
        std::string error;
        if (!writer.Write(m_dir + "/bench.pak", error))
            std::abort();
        if (!m_manager.AddPakFile((m_dir + "/bench.pak").c_str()))
            std::abort();
    }
    ~CBenchArchive() { std::filesystem::remove_all(m_dir); }
    CFileManager& Manager() { return m_manager; }

private:
    std::string m_dir;
    CFileManager m_manager;
};

void BM_ReadFileFromPak(benchmark::State& state)
{
    CBenchArchive archive;
    std::string buffer(1 << 16, '\0');
    int i = 0;
    for (auto _ : state) {
        CFileManager::CFile file(&archive.Manager());
        const std::string name = "XML/File" + std::to_string(i++ % 200) + ".xml";
        if (!file.Open(name.c_str()))
            std::abort();
        benchmark::DoNotOptimize(file.Read(buffer.data(), static_cast<int>(buffer.size())));
    }
}
BENCHMARK(BM_ReadFileFromPak);

void BM_ParseXml(benchmark::State& state)
{
    const std::string text = MakeXml(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMemFile stream(text.data(), static_cast<int>(text.size()));
        CXMLFile file;
        file.Parse(stream);
        benchmark::DoNotOptimize(file.GetRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseXml)->Arg(50)->Arg(5000);

}  // namespace
