// Reading content files out of a ".pak" archive and parsing XML, the two steps of every content load. The pairs
// named *_Engine and *_Reference do the same work through the engine and through the plain library, in one run, so
// bench/run.sh can print their ratio.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/StdioFileStream.h"
#include "engine/core/XMLFile.h"
#include "tools/pak/PakWriter.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Two kinds of input feed these benchmarks: settings documents built here in memory, and archives
// written to temporary folders and mounted in a file manager. Setup happens before each timing
// loop, so only opening, reading or parsing is measured, and failed setup or failed pak access
// aborts the process. The paired benchmarks share their input through function-local statics, and
// each sets the bytes processed per iteration so that throughput can be compared.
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
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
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
    // The body runs before the members are destroyed, so the folder goes while m_manager still
    // exists; POSIX allows a file to be unlinked even while it is open.
    ~CBenchArchive() { std::filesystem::remove_all(m_dir); }
    CFileManager& Manager() { return m_manager; }

private:
    std::string m_dir;
    CFileManager m_manager;
};

void BM_ReadFileFromPak(benchmark::State& state)
{
    CBenchArchive archive;
    // 64 KB holds any entry whole: 50 settings come to less than 4 KB.
    std::string buffer(1 << 16, '\0');
    int i = 0;
    for (auto _ : state) {
        CFileManager::CFile file(&archive.Manager());
        // Entries were added as "xml/file0.xml" but are asked for as "XML/File0.xml", so the open
        // succeeds only if the lookup ignores case. The index wraps, so iteration 200 asks for
        // File0 again. Building the name is part of the measured time.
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
        // Stream and document are new in each iteration, so every parse starts at the first byte
        // with an empty document; their construction and destruction are timed too.
        CMemFile stream(text.data(), static_cast<int>(text.size()));
        CXMLFile file;
        file.Parse(stream);
        benchmark::DoNotOptimize(file.GetRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseXml)->Arg(50)->Arg(5000);

// Pak reading pair --------------------------------------------------------------------------------------------------

constexpr int kPakEntries = 2000;
// Integer division gives 268,435,456 / 2,000 = 134,217 bytes, so one archive's data is 268,434,000
// bytes, which also keeps offsets within int32_t.
constexpr size_t kPakEntryBytes = (size_t{256} << 20) / kPakEntries;

// Two archives of 2,000 entries and 256 MB each, one scrambled and one plain, written by the pak tool into a
// temporary folder before any timing; built on first use and removed at exit.
class CBigArchives {
public:
    // Where one entry's stored bytes lie in the archive: the engine side looks it up by name, the
    // reference seeks to the offset, and both read size bytes.
    struct SRange {
        std::string name;
        int32_t offset;
        int32_t size;
    };
    struct SArchive {
        std::string path;
        std::unique_ptr<CFileManager> manager;
        std::vector<SRange> ranges;
    };

    // The first call pays for building both archives, so callers must make it before their timing
    // loop.
    static CBigArchives& Get()
    {
        static CBigArchives archives;
        return archives;
    }
    const SArchive& Archive(bool scrambled) const { return scrambled ? m_scrambled : m_plain; }

private:
    CBigArchives()
    {
        char pattern[] = "/tmp/qvbench-pak-XXXXXX";
        m_dir = mkdtemp(pattern);
        // Noise, so that nothing on the way can shortcut the bytes.
        std::string data(kPakEntryBytes, '\0');
        // A xorshift generator needs a non-zero start, since zero would only ever yield zero. The
        // state carries on from entry to entry, so the entries are not copies of one another.
        uint64_t state = 0x9E3779B97F4A7C15u;
        Tools::CPakWriter scrambledWriter;
        Tools::CPakWriter plainWriter;
        plainWriter.SetScramble(false);
        for (int i = 0; i < kPakEntries; ++i) {
            for (char& c : data) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                c = static_cast<char>(state);
            }
            const std::string name = "data/entry" + std::to_string(i) + ".bin";
            // Both writers get the same name and bytes, leaving scrambling as the only setting
            // that differs between the archives.
            scrambledWriter.AddData(name, data);
            plainWriter.AddData(name, data);
        }
        Make(scrambledWriter, "scrambled.pak", m_scrambled);
        Make(plainWriter, "plain.pak", m_plain);
    }
    ~CBigArchives() { std::filesystem::remove_all(m_dir); }

    // Writes the archive, mounts it for the engine side, then reads its index separately to fill
    // the ranges. It needs m_dir to be set already.
    void Make(const Tools::CPakWriter& writer, const char* file, SArchive& archive)
    {
        archive.path = m_dir + "/" + file;
        std::string error;
        if (!writer.Write(archive.path, error))
            std::abort();
        archive.manager = std::make_unique<CFileManager>();
        if (!archive.manager->AddPakFile(archive.path.c_str()))
            std::abort();
        // The byte ranges the reference reads, from the archive's own index.
        FILE* pFile = std::fopen(archive.path.c_str(), "rb");
        if (pFile == nullptr)
            std::abort();
        CStdioFileStream stream(pFile, true);
        CPakFile index;
        if (!index.ReadIndex(stream))
            std::abort();
        for (int i = 0; i < index.GetEntryCount(); ++i) {
            const CPakFile::SEntry& entry = index.GetEntry(i);
            archive.ranges.push_back({entry.name, entry.offset, entry.size});
        }
    }

    std::string m_dir;
    SArchive m_scrambled;
    SArchive m_plain;
};

// Every entry, whole, through the engine's file manager.
void PakRead_Engine(benchmark::State& state)
{
    const CBigArchives::SArchive& archive = CBigArchives::Get().Archive(state.range(0) != 0);
    std::vector<char> buffer(kPakEntryBytes);
    for (auto _ : state) {
        for (const CBigArchives::SRange& range : archive.ranges) {
            CFileManager::CFile file(archive.manager.get());
            // A short read aborts as well as a failed open, so no iteration can look fast by doing
            // less work. The buffer fits because every entry has exactly kPakEntryBytes bytes.
            if (!file.Open(range.name.c_str()) || file.Read(buffer.data(), range.size) != range.size)
                std::abort();
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPakEntries *
                            static_cast<int64_t>(kPakEntryBytes));
}
BENCHMARK(PakRead_Engine)->ArgName("scrambled")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same byte ranges of the same file with fseek and fread.
void PakRead_Reference(benchmark::State& state)
{
    const CBigArchives::SArchive& archive = CBigArchives::Get().Archive(state.range(0) != 0);
    std::vector<char> buffer(kPakEntryBytes);
    // Opened once for the whole run, whereas the engine side opens a CFile for every entry. Bytes
    // are taken as stored, so nothing is unscrambled here even for the scrambled archive.
    FILE* pFile = std::fopen(archive.path.c_str(), "rb");
    if (pFile == nullptr)
        std::abort();
    for (auto _ : state) {
        for (const CBigArchives::SRange& range : archive.ranges) {
            // With an element size of 1, fread returns a byte count that can be compared directly
            // with the range's size.
            if (std::fseek(pFile, range.offset, SEEK_SET) != 0 ||
                std::fread(buffer.data(), 1, static_cast<size_t>(range.size), pFile) != static_cast<size_t>(range.size))
                std::abort();
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    std::fclose(pFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPakEntries *
                            static_cast<int64_t>(kPakEntryBytes));
}
BENCHMARK(PakRead_Reference)->ArgName("scrambled")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// XML pair ------------------------------------------------------------------------------------------------------------

// About 5 MB of settings.
const std::string& BigXml()
{
    // Generated once and kept, so both halves of the pair parse the identical text.
    static const std::string text = MakeXml(52000);
    return text;
}

void XmlParse_Engine(benchmark::State& state)
{
    const std::string& text = BigXml();
    for (auto _ : state) {
        CMemFile stream(text.data(), static_cast<int>(text.size()));
        CXMLFile file;
        file.Parse(stream);
        benchmark::DoNotOptimize(file.GetRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(XmlParse_Engine)->Unit(benchmark::kMillisecond);

void XMLCALL CountElement(void* pUserData, const XML_Char*, const XML_Char**)
{
    // pUserData is the counter given to XML_SetUserData; for BigXml it ends at 52,001, the 52,000
    // values plus the root.
    ++*static_cast<int64_t*>(pUserData);
}

// Does nothing, but makes Expat issue a callback for end tags too.
void XMLCALL IgnoreEnd(void*, const XML_Char*)
{
}

// Expat alone, its callbacks only counting elements.
void XmlParse_Reference(benchmark::State& state)
{
    const std::string& text = BigXml();
    for (auto _ : state) {
        int64_t elements = 0;
        // A null encoding leaves Expat to follow the document's own declaration. Creating and
        // freeing the parser is timed, as the engine side's objects are.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(parser, CountElement, IgnoreEnd);
        // The final 1 marks this as the last piece of input, so Expat reports an error if the
        // document is incomplete.
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR)
            std::abort();
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(XmlParse_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
