/*
 * Exercises CArchive on in-memory streams: strings, chunks, plain values, the both-way Serialize
 * helpers and the errors for short transfers. The write tests open an archive with true and
 * compare the resulting stream size or bytes with values worked out by hand, often built with
 * CByteWriter. Round trips then rewind the same CMemFile and open a second archive with false; the
 * rewind is needed because both archives share the stream's one position. Failure tests run an
 * action inside ThrownMessage and compare the exact text, so the wording of the errors is part of
 * what is pinned here.
 */
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Engine::CString;
using TestSupport::CByteWriter;

// Takes the length from GetSize, so zero bytes in the data are kept, and the stream position plays
// no part.
std::string Bytes(CMemFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
}

// The message of the Engine::CException that action throws, or "" when it throws none.
std::string ThrownMessage(const std::function<void()>& action)
{
    // Other exception types pass through and fail the test. Tables can use "" as the expected
    // message for an action that must succeed.
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.GetMessage().CStr();
    }
    return "";
}

TEST(ArchiveTest, StringPrefixesGrowWithTheLength)
{
    struct SCase {
        // The lengths sit on both sides of each switch. 254 is the last that fits one byte,
        // because 255 is the escape value. From 255 on the prefix is 0xFF plus 16 bits, 3 bytes.
        // 65534 is 0xFFFE, which is an escape in the 16-bit field, so it needs 0xFF, a 16-bit
        // escape and 32 bits, 7 bytes.
        int length;
        int prefix;
    } const cases[] = {{0, 1}, {1, 1}, {254, 1}, {255, 3}, {65533, 3}, {65534, 7}, {70000, 7}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(static_cast<size_t>(c.length), 'q');
        CMemFile file;
        CArchive writer(&file, true);
        writer.WriteString(text.empty() ? CString() : CString::FromBuffer(text.data(), c.length));
        EXPECT_EQ(file.GetSize(), c.prefix + c.length);

        file.Seek(0, CStream::SeekBegin);
        CArchive reader(&file, false);
        // The target starts with text in it, so the case of length 0 shows that reading replaces
        // the old contents instead of leaving them.
        CString back("old contents");
        reader.ReadString(back);
        EXPECT_EQ(std::string(back.CStr(), static_cast<size_t>(back.GetLength())), text);
        // Prefix and body must be used up exactly; a byte left over would shift every value stored
        // after the string.
        EXPECT_EQ(file.Tell(), file.GetSize());
    }
}

TEST(ArchiveTest, StringPrefixBytesFollowTheLayout)
{
    CMemFile file;
    CArchive archive(&file, true);
    archive.WriteString("");
    archive.WriteString(CString(std::string(300, 'a').c_str()));
    archive.WriteString(CString(std::string(70000, 'b').c_str()));
    const std::string bytes = Bytes(file);
    // The expected strings carry an explicit length because a literal taken as a C string would
    // end at its first zero byte.
    EXPECT_EQ(bytes.substr(0, 1), std::string("\x00", 1));
    // 300 is 0x012C, stored low byte first as 2C 01 behind the escape 0xFF.
    EXPECT_EQ(bytes.substr(1, 3), std::string("\xFF\x2C\x01", 3));
    // Offset 304 is 1 byte for the empty string plus 3 + 300 for the second one. 70000 is
    // 0x00011170, so the 32-bit length reads 70 11 01 00 after the two escapes FF and FF FF.
    EXPECT_EQ(bytes.substr(304, 7), std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7));
}

TEST(ArchiveTest, EscapeFFFEAnnouncesAThirtyTwoBitLength)
{
    // The prefix is built by hand because the writer announces a 32-bit length with 0xFFFF, as the
    // layout test shows; the reader has to accept 0xFFFE in the same place.
    const std::string bytes = CByteWriter().U8(0xFF).U16(0xFFFE).U32(3).Bytes("abc").Str();
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    CString text;
    archive.ReadString(text);
    EXPECT_STREQ(text.CStr(), "abc");
}

TEST(ArchiveTest, EmptyStringReadsBackAsTheSharedEmptyString)
{
    // One zero byte is a complete stored string: a length of 0 and no body.
    const char zero = 0;
    CMemFile file(&zero, 1);
    CArchive archive(&file, false);
    CString text("was here");
    archive.ReadString(text);
    // Looks at which storage the string ends up with, not just at its length, so a private buffer
    // holding an empty text would fail.
    EXPECT_TRUE(text.IsSharedEmpty());
}

TEST(ArchiveTest, StringLongerThanTheStreamIsRefusedBeforeReading)
{
    struct SCase {
        // The second number in a message is what was left after the prefix. A length of 4 with 3
        // bytes left is the nearest miss, and 0x7FFFFFFF is the largest positive 32-bit int. The
        // last case breaks off inside the prefix: after 0xFF two bytes are wanted and one is
        // there, so the message speaks of the prefix and not of a body.
        std::string bytes;
        const char* message;
    } const cases[] = {
        {CByteWriter().U8(10).Bytes("abc").Str(), "Archive serialization error: Cannot read 10 bytes, 3 readed"},
        {CByteWriter().U8(4).Bytes("abc").Str(), "Archive serialization error: Cannot read 4 bytes, 3 readed"},
        {CByteWriter().U8(0xFF).U16(0xFFFF).U32(0x7FFFFFFF).Bytes("ab").Str(),
         "Archive serialization error: Cannot read 2147483647 bytes, 2 readed"},
        {CByteWriter().U8(0xFF).U8(1).Str(), "Archive serialization error: Cannot read 2 bytes, 1 readed"},
    };
    for (const auto& c : cases) {
        CMemFile file(c.bytes.data(), static_cast<int>(c.bytes.size()));
        CArchive archive(&file, false);
        CString text;
        EXPECT_EQ(ThrownMessage([&] { archive.ReadString(text); }), c.message);
    }
    // A length that exactly uses up the stream is fine.
    const std::string exact = CByteWriter().U8(3).Bytes("abc").Str();
    CMemFile file(exact.data(), static_cast<int>(exact.size()));
    CArchive archive(&file, false);
    CString text;
    archive.ReadString(text);
    EXPECT_STREQ(text.CStr(), "abc");
}

TEST(ArchiveTest, ChunkSizeIsPatchedOnEnd)
{
    CMemFile file;
    CArchive archive(&file, true);
    // The header takes 12 bytes: the two words passed here and a 32-bit size that is unknown until
    // EndChunk. With the 10 body bytes the stream grows to 22.
    archive.BeginChunk(0x41424344, 7);
    archive.WriteBytes("0123456789", 10);
    archive.EndChunk();
    EXPECT_EQ(file.GetSize(), 22);
    // Filling in the size means going back into the header, so the position has to return to the
    // end; otherwise the next write would land inside the chunk.
    EXPECT_EQ(file.Tell(), 22);
    EXPECT_EQ(Bytes(file), CByteWriter().U32(0x41424344).U32(7).U32(10).Bytes("0123456789").Str());
}

TEST(ArchiveTest, NestedChunksPatchInnerThenOuter)
{
    CMemFile file;
    CArchive archive(&file, true);
    archive.BeginChunk(1, 1);
    archive.WriteInt32(-1);
    archive.BeginChunk(2, 1);
    archive.WriteInt8(5);
    archive.EndChunk();
    // EndChunk closes the chunk opened last, so the outer one is still open and the 16-bit value
    // that follows belongs to it.
    EXPECT_EQ(archive.GetOpenChunkCount(), 1);
    archive.WriteInt16(0x1234);
    archive.EndChunk();
    // The size of a chunk leaves out its own header but includes the headers of chunks inside it.
    // For the outer one that is 4 for the int, 12 for the inner header, 1 for the inner body and 2
    // for the last value, 19 in all.
    const std::string expected = CByteWriter()
                                     .U32(1).U32(1).U32(4 + 12 + 1 + 2)
                                     .I32(-1)
                                     .U32(2).U32(1).U32(1)
                                     .U8(5)
                                     .U16(0x1234)
                                     .Str();
    EXPECT_EQ(Bytes(file), expected);

    // A reader finds both headers and skips the inner body.
    file.Seek(0, CStream::SeekBegin);
    CArchive reader(&file, false);
    const CArchive::SChunkHeader outer = reader.ReadChunkHeader();
    EXPECT_EQ(outer.size, 19u);
    EXPECT_EQ(reader.ReadInt32(), -1);
    // Reading the header leaves the position at the inner body, and the skip moves over its single
    // byte. The next read therefore starts at the 16-bit value of the outer chunk.
    reader.SkipChunk(reader.ReadChunkHeader());
    EXPECT_EQ(reader.ReadInt16(), 0x1234);
}

TEST(ArchiveTest, ChunkMisuseThrows)
{
    CMemFile file;
    CArchive reader(&file, false);
    EXPECT_EQ(ThrownMessage([&] { reader.BeginChunk(1, 1); }),
              "CArchive::BeginChunk() : FAILED : File must be opened for writing");
    // This archive has no open chunk either, but the message names the mode, so the mode is tested
    // first.
    EXPECT_EQ(ThrownMessage([&] { reader.EndChunk(); }),
              "CArchive::EndChunk() : FAILED : File must be opened for writing");
    CArchive writer(&file, true);
    EXPECT_EQ(ThrownMessage([&] { writer.EndChunk(); }), "CArchive::EndChunk() : FAILED : No opened chunks were found");
}

TEST(ArchiveTest, ValuesRoundTripLittleEndian)
{
    CMemFile file;
    CArchive writer(&file, true);
    // Negative numbers show that the sign survives each width, and 0xA1B2C3D4 has four different
    // bytes, so a wrong byte order can't go unnoticed.
    writer.WriteInt32(-2);
    writer.WriteUInt32(0xA1B2C3D4);
    writer.WriteInt16(-3);
    writer.WriteInt8(-4);
    writer.WriteFloat(1.5f);
    // The same bool takes one byte here and four in the next call, so a reader has to use the
    // matching function or everything behind it shifts.
    writer.WriteBool(true);
    writer.WriteBoolAsInt(true);
    writer.WritePair32(7, -8);
    writer.WriteVector2(0.25f, -2.0f);
    EXPECT_EQ(Bytes(file), CByteWriter()
                               .I32(-2).U32(0xA1B2C3D4).I16(-3).I8(-4).F32(1.5f).U8(1).U32(1)
                               .I32(7).I32(-8).F32(0.25f).F32(-2.0f)
                               .Str());

    file.Seek(0, CStream::SeekBegin);
    CArchive reader(&file, false);
    EXPECT_EQ(reader.ReadInt32(), -2);
    EXPECT_EQ(reader.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(reader.ReadInt16(), -3);
    EXPECT_EQ(reader.ReadInt8(), -4);
    EXPECT_EQ(reader.ReadFloat(), 1.5f);
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBoolAsInt());
    int32_t a = 0, b = 0;
    reader.ReadPair32(a, b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -8);
    float x = 0, y = 0;
    // Values written by WriteVector2 come back through the float form of ReadPair32, since both
    // use two 32-bit values in a row.
    reader.ReadPair32(x, y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, -2.0f);

    // Any non-zero byte or word reads as true.
    const std::string bools = CByteWriter().U8(7).U32(0x100).Str();
    CMemFile boolFile(bools.data(), static_cast<int>(bools.size()));
    CArchive boolReader(&boolFile, false);
    EXPECT_TRUE(boolReader.ReadBool());
    EXPECT_TRUE(boolReader.ReadBoolAsInt());
}

// The both-way helpers write what the matching Write call writes and read it back into the same fields.
TEST(ArchiveTest, OneRoutineSavesAndLoadsEachKindOfField)
{
    struct SFields {
        bool bFlag = false;
        int32_t nSigned = 0;
        uint32_t nWord = 0;
        float fSingle = 0.0f;
        double fDouble = 0.0;
        CString text;
        // The mode of the archive decides the direction. The order of the fields is written down
        // once and can't differ between saving and loading.
        void Transfer(CArchive& ar)
        {
            SerializeBool(ar, bFlag);
            SerializeInt32(ar, nSigned);
            SerializeUInt32(ar, nWord);
            SerializeFloat(ar, fSingle);
            SerializeDouble(ar, fDouble);
            SerializeString(ar, text);
        }
    };
    // -1/3 has no exact binary form and would change if it went through a float, so the exact
    // comparison after loading shows that the full double is stored.
    SFields saved{true, -5, 0xFFFFFFF0u, 0.5f, -1.0 / 3.0, CString("hall")};
    CMemFile file;
    CArchive writer(&file, true);
    saved.Transfer(writer);
    EXPECT_EQ(Bytes(file), CByteWriter()
                               .U8(1).I32(-5).U32(0xFFFFFFF0u).F32(0.5f)
                               .F64(-1.0 / 3.0).U8(4).Bytes("hall")
                               .Str());

    file.Seek(0, CStream::SeekBegin);
    CArchive reader(&file, false);
    SFields loaded;
    loaded.Transfer(reader);
    EXPECT_TRUE(loaded.bFlag);
    EXPECT_EQ(loaded.nSigned, -5);
    EXPECT_EQ(loaded.nWord, 0xFFFFFFF0u);
    EXPECT_EQ(loaded.fSingle, 0.5f);
    EXPECT_EQ(loaded.fDouble, saved.fDouble);
    EXPECT_STREQ(loaded.text.CStr(), "hall");

    // A double cut short is missing whole, not half read.
    const std::string seven(7, '\0');
    CMemFile cut(seven.data(), 7);
    CArchive cutReader(&cut, false);
    double fValue = 0.0;
    EXPECT_EQ(ThrownMessage([&] { SerializeDouble(cutReader, fValue); }),
              "Archive serialization error: Cannot read 8 bytes, 7 readed");
}

TEST(ArchiveTest, ShortTransfersThrowWithTheCounts)
{
    const std::string two = "ab";
    CMemFile file(two.data(), 2);
    CArchive reader(&file, false);
    EXPECT_EQ(ThrownMessage([&] { reader.ReadInt32(); }), "Archive serialization error: Cannot read 4 bytes, 2 readed");

    // A stream that accepts nothing makes every write fail.
    CMemFile full;
    // The position lies before the start of the stream, and the messages below expect 0 bytes to
    // be taken there.
    full.Seek(-1, CStream::SeekBegin);
    CArchive writer(&full, true);
    EXPECT_EQ(ThrownMessage([&] { writer.WriteInt32(1); }), "Archive serialization error: Cannot write 4 bytes, 0 writed");
    // The byte that fails is the length prefix, which is written before the text.
    EXPECT_EQ(ThrownMessage([&] { writer.WriteString("x"); }), "Archive serialization error: Cannot write 1 bytes, 0 writed");
}

}  // namespace

// ReadCount takes a 32-bit count and checks it against the bytes left, using its argument as the
// size of one record. SkipChunk checks the size in the header in the same way, after the 12 header
// bytes have been read.
TEST(ArchiveTest, CountsAndChunkSkipsAreCheckedAgainstTheBytesLeft)
{
    struct SCase {
        std::string bytes;
        std::function<void(CArchive&)> action;
        const char* message;
    } const cases[] = {
        // 3 records of 4 bytes need 12; 8 are left.
        {CByteWriter().I32(3).Fill(0, 8).Str(), [](CArchive& a) { a.ReadCount(4); },
         "Archive serialization error: Cannot read 12 bytes, 8 readed"},
        {CByteWriter().I32(-1).Fill(0, 8).Str(), [](CArchive& a) { a.ReadCount(1); },
         "Archive serialization error: Cannot read -1 bytes, 8 readed"},
        {CByteWriter().I32(0x7FFFFFFF).Str(), [](CArchive& a) { a.ReadCount(16); },
         "Archive serialization error: Cannot read 2147483647 bytes, 0 readed"},
        {CByteWriter().I32(2).Fill(0, 8).Str(), [](CArchive& a) { EXPECT_EQ(a.ReadCount(4), 2); }, ""},
        // A chunk whose body runs past the end is not skipped into the void.
        {CByteWriter().U32(1).U32(1).U32(100).Fill(0, 10).Str(),
         [](CArchive& a) { a.SkipChunk(a.ReadChunkHeader()); },
         "Archive serialization error: Cannot read 100 bytes, 10 readed"},
        {CByteWriter().U32(1).U32(1).U32(10).Fill(0, 10).Str(),
         [](CArchive& a) { a.SkipChunk(a.ReadChunkHeader()); EXPECT_EQ(a.GetBytesLeft(), 0); }, ""},
    };
    for (const auto& c : cases) {
        CMemFile file(c.bytes.data(), static_cast<int>(c.bytes.size()));
        CArchive archive(&file, false);
        EXPECT_EQ(ThrownMessage([&] { c.action(archive); }), c.message);
    }
}
