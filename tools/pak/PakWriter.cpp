/*
 * Packs a folder into one archive: RunPakBuild reads the command line, AddFolder queues what it
 * finds, and Write lays the queue out. Queuing a disk file keeps only its name and path, so its
 * size and bytes are read when Write runs. Write goes over one sorted list twice: the first pass
 * checks names and fixes sizes, the second copies exactly those sizes behind an index that already
 * states them. Failures come back as a false result with a message, which RunPakBuild prints.
 */
#include "tools/pak/PakWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MirroredTmpFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <system_error>

namespace Tools {
namespace {

using namespace Engine::Pak;

// Offsets and sizes get four bytes each in the index, and this limit keeps them within a signed
// 32-bit integer.
constexpr int64_t kMaxArchiveSize = INT32_MAX;

struct SFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, SFileCloser>;

}  // namespace

void CPakWriter::AddData(const std::string& name, const std::string& data)
{
    m_entries.push_back({name, data, std::string(), false});
}

void CPakWriter::AddDiskFile(const std::string& name, const std::string& diskPath)
{
    m_entries.push_back({name, std::string(), diskPath, true});
}

bool CPakWriter::Write(const std::string& outputPath, std::string& error) const
{
    std::vector<const SEntry*> entries;
    for (const SEntry& entry : m_entries)
        entries.push_back(&entry);
    // Only the pointers are sorted, so this const method leaves the queue as it is. The order must
    // not change after this, because sizes[i] belongs to entries[i].
    std::sort(entries.begin(), entries.end(), [](const SEntry* a, const SEntry* b) { return a->name < b->name; });

    // Everything that can be refused is refused before the archive is begun.
    std::map<std::string, const SEntry*> keys;
    std::vector<int64_t> sizes;
    // The total starts with the header and the whole index. Three entries, for example, take 16 +
    // 3 * 73 = 235 bytes before any data.
    int64_t total = kHeaderSize + int64_t{kEntrySize} * static_cast<int64_t>(entries.size());
    if (total > kMaxArchiveSize) {
        error = "archive would pass " + std::to_string(kMaxArchiveSize) + " bytes";
        return false;
    }
    for (const SEntry* entry : entries) {
        // A zero byte inside a name would look like the start of the zero padding that ends it in
        // the index.
        if (entry->name.empty() || entry->name.size() > static_cast<size_t>(kMaxNameLength) ||
            entry->name.find('\0') != std::string::npos) {
            error = "name must be 1 to " + std::to_string(kMaxNameLength) + " bytes: '" + entry->name + "'";
            return false;
        }
        // The map keeps the first entry under each key, so the message can show both names of a
        // clash.
        const auto [it, inserted] = keys.emplace(CPakFile::MakeKey(entry->name.data(), entry->name.size()), entry);
        if (!inserted) {
            error = "names differ only in case or separators: '" + it->second->name + "' and '" + entry->name + "'";
            return false;
        }
        int64_t size = static_cast<int64_t>(entry->data.size());
        if (entry->onDisk) {
            std::error_code code;
            const uintmax_t fileSize = std::filesystem::file_size(entry->diskPath, code);
            // Taking the size needs no read permission, so the file is also opened once here to
            // find out whether it can be read.
            FilePtr probe(std::fopen(entry->diskPath.c_str(), "rb"));
            if (code || !probe) {
                error = "cannot read '" + entry->diskPath + "'";
                return false;
            }
            size = static_cast<int64_t>(fileSize);
        }
        sizes.push_back(size);
        // Comparing with the room left avoids a sum that could overflow. The total never passes
        // the limit here, so the right side is not negative.
        if (size > kMaxArchiveSize - total) {
            error = "archive would pass " + std::to_string(kMaxArchiveSize) + " bytes";
            return false;
        }
        total += size;
    }

    CMirroredTmpFile out;
    if (!out.Create(outputPath.c_str())) {
        error = "cannot create '" + outputPath + "'";
        return false;
    }
    try {
        CArchive archive(&out, true);
        archive.WriteBytes(kMagic, 4);
        archive.WriteUInt32(kVersion);
        // The index and the data are scrambled together or not at all, so either both flags are
        // set or neither.
        archive.WriteUInt32(m_scramble ? kFlagIndexScrambled | kFlagDataScrambled : 0u);
        archive.WriteInt32(static_cast<int32_t>(entries.size()));

        // Zero filled, so the bytes after a short name are its padding.
        std::vector<uint8_t> index(static_cast<size_t>(kEntrySize) * entries.size(), 0);
        // Offsets count from the start of the archive. Three entries of one byte each lie at 235,
        // 236 and 237.
        int64_t offset = kHeaderSize + static_cast<int64_t>(index.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            uint8_t* record = index.data() + i * kEntrySize;
            std::memcpy(record, entries[i]->name.data(), entries[i]->name.size());
            // Both numbers are stored lowest byte first, the offset before the size: a size of 300
            // becomes 2C 01 00 00.
            for (int b = 0; b < 4; ++b) {
                record[kNameFieldSize + b] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * b));
                record[kNameFieldSize + 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(sizes[i]) >> (8 * b));
            }
            offset += sizes[i];
        }
        if (m_scramble)
            ScrambleIndex(index.data(), index.size());
        archive.WriteBytes(index.data(), static_cast<int>(index.size()));

        std::vector<uint8_t> buffer(1 << 16);
        for (size_t i = 0; i < entries.size(); ++i) {
            const SEntry& entry = *entries[i];
            // Stays null for an entry given as data, which is how the copy loop picks its source.
            // A disk file is closed at the end of its round, so one is open at a time.
            FilePtr file;
            if (entry.onDisk) {
                file.reset(std::fopen(entry.diskPath.c_str(), "rb"));
                if (!file) {
                    error = "cannot read '" + entry.diskPath + "'";
                    out.Discard();
                    return false;
                }
            }
            int64_t done = 0;
            // The index is already written, so exactly the recorded size must follow. An empty
            // entry skips the loop, and bytes added to a file since the check are left out.
            while (done < sizes[i]) {
                // A file of 150000 bytes goes out as 65536, 65536 and 18928.
                const size_t piece = static_cast<size_t>(std::min<int64_t>(sizes[i] - done, int64_t{1} << 16));
                size_t got = piece;
                if (file)
                    got = std::fread(buffer.data(), 1, piece, file.get());
                else
                    std::memcpy(buffer.data(), entry.data.data() + done, piece);
                if (got != piece) {
                    // The file shrank or failed to read after its size was taken.
                    error = "cannot read '" + entry.diskPath + "'";
                    out.Discard();
                    return false;
                }
                // The table maps each byte by itself, so it does not matter where the pieces are
                // cut.
                if (m_scramble) {
                    for (size_t b = 0; b < piece; ++b)
                        buffer[b] = kDataScrambleTable[buffer[b]];
                }
                archive.WriteBytes(buffer.data(), static_cast<int>(piece));
                done += static_cast<int64_t>(piece);
            }
        }
        out.Commit();
    } catch (const Engine::CException& e) {
        error = "cannot write '" + outputPath + "': " + e.GetMessage().CStr();
        // Discarding may throw as well; that is swallowed so the caller still gets the first
        // error.
        try {
            out.Discard();
        } catch (const Engine::CException&) {
        }
        return false;
    }
    return true;
}

bool AddFolder(CPakWriter& writer, const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        error = "not a folder: '" + folder + "'";
        return false;
    }
    const fs::path root = fs::path(folder).lexically_normal();
    // If the folder cannot be opened, code is set, the loop does not start and the check after it
    // reports the failure.
    fs::recursive_directory_iterator it(root, code);
    for (; !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const fs::directory_entry& entry = *it;
        // A code of its own keeps a failed status query from ending the walk; such an entry is
        // passed over.
        std::error_code statCode;
        if (!entry.is_regular_file(statCode))
            continue;
        // The name is relative to the root: xml/Deep/b.xml for src/xml/Deep/b.xml when src is
        // packed.
        writer.AddDiskFile(entry.path().lexically_relative(root).generic_string(), entry.path().string());
    }
    if (code) {
        error = "cannot read folder '" + folder + "': " + code.message();
        return false;
    }
    return true;
}

int RunPakBuild(const std::vector<std::string>& args, std::ostream& err)
{
    std::vector<std::string> positional;
    bool scramble = true;
    // The switch may stand anywhere. Any other word counts as positional, so a mistyped switch
    // ends in the usage message.
    for (const std::string& arg : args) {
        if (arg == "--no-scramble")
            scramble = false;
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2) {
        err << "usage: pakbuild OUT.pak FOLDER [--no-scramble]\n";
        return 2;
    }
    CPakWriter writer;
    writer.SetScramble(scramble);
    std::string error;
    // Write runs only if the folder was walked, so error holds the reason of the step that failed.
    if (!AddFolder(writer, positional[1], error) || !writer.Write(positional[0], error)) {
        err << "pakbuild: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace Tools
