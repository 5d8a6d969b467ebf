/*
 * Pins down the byte order of CByteWriter's fields and the bounds of patching.
 */
#include "tools/content/ByteWriter.h"

#include <gtest/gtest.h>

using Content::CByteWriter;

TEST(ByteWriter, WritesFieldsLittleEndian) {
    CByteWriter w;
    w.Tag("QPAK").U8(0x01).U16(0x0302).U32(0x07060504).I32(-1).F32(1.0f).U64(0x0F0E0D0C0B0A0908ull);
    // 1.0f is 0x3F800000, hence 00 00 80 3F.
    const std::vector<uint8_t> expected = {'Q', 'P', 'A', 'K', 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x08, 0x09, 0x0A,
                                           0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    EXPECT_EQ(w.Data(), expected);
}

TEST(ByteWriter, PatchesAWordWrittenEarlier) {
    CByteWriter w;
    w.U32(0).Bytes("abc");
    w.PatchU32(0, static_cast<uint32_t>(w.Size()));
    // The literal is split so that the last escape does not swallow "abc" as hex digits.
    EXPECT_EQ(w.Str(), std::string("\x07\x00\x00\x00" "abc", 7));
    // A word at 5 would end past the 7 bytes.
    EXPECT_THROW(w.PatchU32(5, 1), std::out_of_range);
}
