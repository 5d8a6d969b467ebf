#include "engine/core/BufferedStream.h"
#include "engine/core/Exception.h"
#include "engine/core/InFile.h"
#include "engine/core/MemFile.h"
#include "engine/core/StdioFileStream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Pattern(int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(i * 7 + 1);
    return bytes;
}

std::string ReadString(CStream& stream, int count)
{
    std::string out(static_cast<size_t>(count), '\0');
    const int got = stream.Read(out.data(), count);
    out.resize(static_cast<size_t>(got > 0 ? got : 0));
    return out;
}

TEST(MemFileTest, WriteBeyondTheEndGrowsAndZeroFillsTheGap)
{
    CMemFile file;
    EXPECT_EQ(file.Seek(100, CStream::SeekBegin), 100);
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.GetCapacity(), 128);
    EXPECT_EQ(file.GetSize(), 110);
    EXPECT_EQ(file.Tell(), 110);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), 110),
              std::string(100, '\0') + "0123456789");

    // Growth doubles until the write fits; a later gap is zeroed too.
    file.Seek(300, CStream::SeekBegin);
    EXPECT_EQ(file.Write("x", 1), 1);
    EXPECT_EQ(file.GetCapacity(), 512);
    EXPECT_EQ(file.GetData()[200], 0);
    EXPECT_EQ(file.Seek(0, CStream::SeekEnd), 301);
}

TEST(MemFileTest, InitialCapacityIsAPowerOfTwoFromSixteen)
{
    EXPECT_EQ(CMemFile(1).GetCapacity(), 16);
    EXPECT_EQ(CMemFile(16).GetCapacity(), 16);
    EXPECT_EQ(CMemFile(17).GetCapacity(), 32);
    EXPECT_EQ(CMemFile(1000).GetCapacity(), 1024);
}

TEST(MemFileTest, NegativeAndOutOfRangePositionsTransferNothing)
{
    CMemFile file;
    file.Write("abc", 3);
    char byte = 0;
    file.Seek(-5, CStream::SeekBegin);
    EXPECT_EQ(file.Tell(), -5);
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_EQ(file.Read(&byte, 1), 0);
    EXPECT_EQ(file.GetSize(), 3);

    // Nothing is ever written at or past the largest 32-bit position.
    file.Seek(INT_MAX, CStream::SeekBegin);
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_EQ(file.GetSize(), 3);

    file.Seek(1, CStream::SeekBegin);
    EXPECT_EQ(ReadString(file, 10), "bc");
    EXPECT_EQ(file.Read(&byte, 1), 0);
}

TEST(MemFileTest, WrappedBufferIsReadInPlaceAndNeverWritten)
{
    const std::string original = "hello world";
    CMemFile file(original.data(), static_cast<int>(original.size()));
    EXPECT_EQ(file.GetSize(), 11);
    EXPECT_EQ(ReadString(file, 5), "hello");

    file.Seek(0, CStream::SeekBegin);
    EXPECT_EQ(file.Write("J", 1), 1);
    EXPECT_EQ(original, "hello world");
    file.Seek(0, CStream::SeekBegin);
    EXPECT_EQ(ReadString(file, 20), "Jello world");

    file.Reset();
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetData(), nullptr);
}

TEST(InFileTest, WindowWithOpenSizeCoversTheRestOfTheParent)
{
    const std::string bytes = Pattern(100);
    CMemFile parent(bytes.data(), 100);
    CInFile window(&parent, false, 40, -1, false);
    EXPECT_EQ(window.GetSize(), 60);
    EXPECT_EQ(window.Tell(), 0);
    EXPECT_EQ(window.Seek(5, CStream::SeekEnd), 60);
    EXPECT_EQ(window.Seek(-10, CStream::SeekCurrent), 50);
    EXPECT_EQ(ReadString(window, 50), bytes.substr(90, 10));
    EXPECT_EQ(window.Tell(), 60);

    // Seeks clamp to the window.
    EXPECT_EQ(window.Seek(-1000, CStream::SeekCurrent), 0);
    EXPECT_EQ(window.Seek(1000, CStream::SeekBegin), 60);
    EXPECT_EQ(window.Write("x", 1), 0);
}

TEST(InFileTest, WindowsSharingAParentReseekBeforeReading)
{
    const std::string bytes = Pattern(100);
    CMemFile parent(bytes.data(), 100);
    CInFile first(&parent, true, 10, 20, false);
    CInFile second(&parent, true, 50, 20, false);
    EXPECT_EQ(ReadString(first, 4), bytes.substr(10, 4));
    EXPECT_EQ(ReadString(second, 4), bytes.substr(50, 4));
    EXPECT_EQ(ReadString(first, 4), bytes.substr(14, 4));
    EXPECT_EQ(first.Tell(), 8);
    EXPECT_EQ(second.Tell(), 4);
}

TEST(InFileTest, WindowLargerThanTheParentThrows)
{
    const std::string bytes = Pattern(100);
    CMemFile parent(bytes.data(), 100);
    struct SCase {
        int start;
        int size;
        const char* message;
    } const cases[] = {
        {40, 61, "CInFile : Requested size is invalid (60 < 61)"},
        {0, 101, "CInFile : Requested size is invalid (100 < 101)"},
        {101, -1, "CInFile : Requested size is invalid (-1 < -1)"},
    };
    for (const SCase& c : cases) {
        try {
            CInFile window(&parent, false, c.start, c.size, false);
            ADD_FAILURE() << "no exception for " << c.start << ", " << c.size;
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), c.message);
        }
    }
    // The window exactly at the end is empty but valid.
    CInFile empty(&parent, false, 100, 0, false);
    EXPECT_EQ(empty.GetSize(), 0);
    char byte;
    EXPECT_EQ(empty.Read(&byte, 1), 0);
}

// The buffered stream must read exactly what its inner stream would, whatever the mix of reads and seeks.
TEST(BufferedStreamTest, MatchesItsInnerStreamOverReadsAndSeeks)
{
    const std::string bytes = Pattern(1000);
    struct SStep {
        int offset;  // seek first when origin >= 0
        int origin;
        int readCount;
    } const steps[] = {
        {0, -1, 3},    {0, -1, 10},  {0, -1, 1},     {-5, 1, 4},    {20, 0, 64},  {0, -1, 200},
        {-100, 1, 7},  {990, 0, 50}, {0, 2, 5},      {-30, 2, 12},  {3, 0, 0},    {0, -1, 16},
        {0, 1, 17},    {500, 0, 33}, {-400, 1, 160}, {10, 0, 999},  {0, -1, 1},
    };
    for (const int bufferSize : {1, 16, 64, 128}) {
        SCOPED_TRACE(bufferSize);
        CMemFile reference(bytes.data(), 1000);
        CMemFile inner(bytes.data(), 1000);
        CBufferedStream buffered(&inner, bufferSize);
        for (const SStep& step : steps) {
            SCOPED_TRACE(::testing::Message() << step.offset << "/" << step.origin << "/" << step.readCount);
            if (step.origin >= 0) {
                EXPECT_EQ(buffered.Seek(step.offset, step.origin), reference.Seek(step.offset, step.origin));
            }
            EXPECT_EQ(ReadString(buffered, step.readCount), ReadString(reference, step.readCount));
            EXPECT_EQ(buffered.Tell(), reference.Tell());
        }
        EXPECT_EQ(buffered.GetSize(), 1000);
    }
}

// The size is asked of the inner stream once, and again after a write that may have grown it.
TEST(BufferedStreamTest, SizeIsTheInnersAskedOnceAndAgainAfterAWrite)
{
    class CCountingFile : public CMemFile {
    public:
        int GetSize() override
        {
            ++m_asked;
            return CMemFile::GetSize();
        }
        int m_asked = 0;
    };
    CCountingFile inner;
    inner.Write("abcdef", 6);
    inner.Seek(0, CStream::SeekBegin);
    CBufferedStream buffered(&inner, 4);
    EXPECT_EQ(ReadString(buffered, 2), "ab");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buffered.GetSize(), 6);
    EXPECT_EQ(inner.m_asked, 1);
    EXPECT_EQ(buffered.Seek(0, CStream::SeekEnd), 6);
    EXPECT_EQ(buffered.Write("ghij", 4), 4);
    EXPECT_EQ(buffered.GetSize(), 10);
    EXPECT_EQ(buffered.GetSize(), 10);
    EXPECT_EQ(inner.m_asked, 2);
}

TEST(StdioFileStreamTest, ReadsSeeksAndSizesAFile)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CStdioFileStream stream(file, true);
    EXPECT_EQ(stream.Write("abcdef", 6), 6);
    EXPECT_EQ(stream.GetSize(), 6);
    EXPECT_EQ(stream.Tell(), 6);
    EXPECT_EQ(stream.Seek(2, CStream::SeekBegin), 2);
    EXPECT_EQ(ReadString(stream, 10), "cdef");
    EXPECT_EQ(stream.Seek(-3, CStream::SeekEnd), 3);
    EXPECT_EQ(ReadString(stream, 1), "d");
}

// Positional reads keep their own position and block: whatever the mix of small reads (through the block), large
// ones (straight into the caller's memory, after what the block still holds) and seeks, they must read exactly what
// stdio reads from the same file.
TEST(StdioFileStreamTest, PositionalReadsMatchStdioOverReadsAndSeeks)
{
    constexpr int kBlock = CStdioFileStream::kPositionalBlockSize;
    const int size = 3 * kBlock + 123;
    const std::string bytes = Pattern(size);
    TestSupport::CTempDir dir;
    const std::string path = dir.Write("f.bin", bytes);
    struct SStep {
        int offset;  // seek first when origin >= 0
        int origin;
        int readCount;
    } const steps[] = {
        {0, -1, 3},                  // fills the block
        {0, -1, kBlock - 10},        // the rest of the block, then a large read past it
        {10, 0, 5},                  // back into the block just left
        {0, -1, 2 * kBlock},         // partly from the block, the rest straight
        {-kBlock - 7, 1, 20},        // small read crossing a block boundary
        {kBlock - 1, 0, 2},          // a block filled one byte before a boundary
        {0, -1, kBlock + 1},
        {-10, 2, 100},               // short read at the end
        {size + 50, 0, 10},          // past the end: nothing, the position stays there
        {-5, 0, 1},                  // before the start: refused, the position stays
        {-3, 1, 3},
        {7, 9, 4},                   // an unknown origin counts from the start
        {0, 2, 1},
        {0, 0, size + 1000},         // everything at once
    };
    for (const bool sizeGiven : {false, true}) {
        SCOPED_TRACE(sizeGiven);
        CStdioFileStream reference(std::fopen(path.c_str(), "rb"), true);
        CStdioFileStream positional(std::fopen(path.c_str(), "rb"), true);
        ASSERT_NE(reference.GetFile(), nullptr);
        ASSERT_NE(positional.GetFile(), nullptr);
        ASSERT_TRUE(positional.UsePositionalReads(sizeGiven ? size : -1));
        EXPECT_TRUE(positional.HasPositionalReads());
        EXPECT_EQ(positional.GetSize(), size);
        for (const SStep& step : steps) {
            SCOPED_TRACE(::testing::Message() << step.offset << "/" << step.origin << "/" << step.readCount);
            if (step.origin >= 0) {
                EXPECT_EQ(positional.Seek(step.offset, step.origin), reference.Seek(step.offset, step.origin));
            }
            EXPECT_EQ(ReadString(positional, step.readCount), ReadString(reference, step.readCount));
            EXPECT_EQ(positional.Tell(), reference.Tell());
        }
        // The file was opened for reading: nothing can be written through it.
        EXPECT_EQ(positional.Write("x", 1), 0);
    }
}

// Positional reads need a FILE of the stream's own, and, unless the caller knows the size, a regular file.
TEST(StdioFileStreamTest, PositionalReadsAreRefusedWhereTheyCannotWork)
{
    TestSupport::CTempDir dir;
    const std::string path = dir.Write("f.bin", "abcdef");
    FILE* shared = std::fopen(path.c_str(), "rb");
    ASSERT_NE(shared, nullptr);
    {
        CStdioFileStream borrowed(shared, false);
        EXPECT_FALSE(borrowed.UsePositionalReads());
        EXPECT_FALSE(borrowed.HasPositionalReads());
        EXPECT_EQ(ReadString(borrowed, 3), "abc");
    }
    std::fclose(shared);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "xyz", 3), 3);
    close(ends[1]);
    CStdioFileStream pipeStream(fdopen(ends[0], "rb"), true);
    EXPECT_FALSE(pipeStream.UsePositionalReads());
    EXPECT_EQ(ReadString(pipeStream, 10), "xyz");
}

}  // namespace
