/*
 * Checks how a pixel format is described, named and compared. Formats come from three sources: the
 * predefined constants, a kind with a variant number, and channel masks turned into bit counts and
 * shifts. They are then read back through GetName, operator== or the fields themselves. Most names
 * pass through one helper that turns a null result into visible text, so a missing name and an
 * empty one stay distinct.
 */
#include "engine/graphics/PixelFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>

using Engine::Graphics::CPixelFormat;

namespace {

// Usable before any static initialiser runs: the constants are compile-time values.
static_assert(CPixelFormat::R8G8B8A8.m_AlphaShift == 24 && CPixelFormat::R8G8B8A8.m_BitsPerPixel == 32);
// DXT variants run one below the digit in the name: DXT5 is stored as 4, and variant 5 is expected
// to have no name.
static_assert(CPixelFormat::DXT5.m_Kind == CPixelFormat::KIND_DXT && CPixelFormat::DXT5.m_DxtType == 4);

// Writes the variant into all four type fields, so a case need not say which of them its kind
// reads.
CPixelFormat Coded(int32_t kind, int32_t variant)
{
    CPixelFormat f;
    f.m_Kind = kind;
    f.m_DxtType = f.m_PvrtcType = f.m_AtcType = f.m_YuvType = variant;
    return f;
}

// Building a std::string from a null pointer is undefined, so null is replaced first. The returned
// copy also stays valid whatever later GetName calls do.
std::string NameOf(const CPixelFormat& f)
{
    const char* name = CPixelFormat::GetName(f);
    return name ? name : "<null>";
}

TEST(PixelFormat, EveryPredefinedFormatIsNamedAfterItsConstant)
{
    const struct {
        const CPixelFormat& format;
        const char* name;
    } cases[] = {
        {CPixelFormat::R8G8B8A8, "R8G8B8A8"}, {CPixelFormat::B8G8R8A8, "B8G8R8A8"},
        {CPixelFormat::A8B8G8R8, "A8B8G8R8"}, {CPixelFormat::G8B8A8R8, "G8B8A8R8"},
        {CPixelFormat::R8G8B8, "R8G8B8"},     {CPixelFormat::B8G8R8, "B8G8R8"},
        {CPixelFormat::R5G6B5, "R5G6B5"},     {CPixelFormat::B5G6R5, "B5G6R5"},
        {CPixelFormat::R5G5B5A1, "R5G5B5A1"}, {CPixelFormat::A1B5G5R5, "A1B5G5R5"},
        {CPixelFormat::R4G4B4A4, "R4G4B4A4"}, {CPixelFormat::A4B4G4R4, "A4B4G4R4"},
        {CPixelFormat::A8, "A8"},             {CPixelFormat::DXT1, "DXT1"},
        {CPixelFormat::DXT2, "DXT2"},         {CPixelFormat::DXT3, "DXT3"},
        {CPixelFormat::DXT4, "DXT4"},         {CPixelFormat::DXT5, "DXT5"},
        {CPixelFormat::PVR2, "PVR2"},         {CPixelFormat::PVR4, "PVR4"},
        {CPixelFormat::YV12, "YV12"},         {CPixelFormat::NV12, "NV12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(c.format), c.name);
}

TEST(PixelFormat, CodedKindsAreNamedByVariantAndUnknownOnesHaveNoName)
{
    const struct {
        int32_t kind;
        int32_t variant;
        const char* name;
    } cases[] = {
        {CPixelFormat::KIND_ATC, 0, "ATC_RGB"},
        {CPixelFormat::KIND_ATC, 1, "ATC_RGBA_EXPLICIT"},
        {CPixelFormat::KIND_ATC, 2, "ATC_RGBA_INTERPOLATED"},
        {CPixelFormat::KIND_ETC, 0, "ETC"},
        {CPixelFormat::KIND_ATC, 3, "<null>"},
        {CPixelFormat::KIND_PVRTC, 5, "<null>"},
        {CPixelFormat::KIND_DXT, 5, "<null>"},
        {CPixelFormat::KIND_DXT, -1, "<null>"},
        {CPixelFormat::KIND_YUV, 2, "<null>"},
        {6, 0, "<null>"},
        {-1, 0, "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(Coded(c.kind, c.variant)), c.name) << "kind " << c.kind << " variant " << c.variant;
}

TEST(PixelFormat, SetMasksFindsShiftAndSpanOfEachMask)
{
    CPixelFormat f;
    // SetMasks leaves the pixel size alone, yet equality compares it, so it has to be set by hand.
    f.m_BitsPerPixel = 16;
    // 0xF800 covers bits 11 to 15, giving red 5 bits at shift 11; 0x07E0 gives green 6 at 5, and
    // 0x001F gives blue 5 at 0. Read from the lowest bit, that is B5G6R5.
    f.SetMasks(0xF800, 0x07E0, 0x001F, 0);
    EXPECT_EQ(NameOf(f), "B5G6R5");
    EXPECT_TRUE(f == CPixelFormat::B5G6R5);

    CPixelFormat g;
    g.m_BitsPerPixel = 32;
    g.SetMasks(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    EXPECT_TRUE(g == CPixelFormat::B8G8R8A8);

    // A mask with a hole counts from its lowest to its highest set bit; the other fields stay as they were.
    CPixelFormat h;
    h.m_BitsPerPixel = 99;
    h.m_Kind = 7;
    // 0x101 has bits 0 and 8 set, so its span is 9 although only two bits are on. 0x80000000 tests
    // the top bit, and the zero mask must give 0 for both count and shift.
    h.SetMasks(0x101, 0x80000000, 0, 0x0F0);
    EXPECT_EQ(h.m_RedBits, 9);
    EXPECT_EQ(h.m_RedShift, 0);
    EXPECT_EQ(h.m_GreenBits, 1);
    EXPECT_EQ(h.m_GreenShift, 31);
    EXPECT_EQ(h.m_BlueBits, 0);
    EXPECT_EQ(h.m_BlueShift, 0);
    EXPECT_EQ(h.m_AlphaBits, 4);
    EXPECT_EQ(h.m_AlphaShift, 4);
    EXPECT_EQ(h.m_BitsPerPixel, 99);
    EXPECT_EQ(h.m_Kind, 7);
}

TEST(PixelFormat, PlainNamesListChannelsFromTheLowestBitAndKeepRgbaOrderOnTies)
{
    CPixelFormat tie;
    tie.m_BitsPerPixel = 8;
    tie.m_RedBits = 4;
    tie.m_GreenBits = 4;
    tie.m_BlueBits = 4;
    tie.m_BlueShift = 4;
    tie.m_AlphaBits = 0;
    // Alpha shares shift 0 with red and green, but a channel of zero bits is left out of the name.
    tie.m_AlphaShift = 0;
    EXPECT_EQ(NameOf(tie), "R4G4B4");

    CPixelFormat none;
    // A plain format without channels gets an empty name, not null.
    EXPECT_EQ(NameOf(none), "");

    // Counts read from a damaged file still fit the name buffer.
    CPixelFormat huge;
    // INT_MIN has the longest decimal form of an int32_t, 11 characters. With its letter each
    // channel takes 12, so the name is 48 characters plus the terminator.
    huge.m_RedBits = huge.m_GreenBits = huge.m_BlueBits = huge.m_AlphaBits = INT_MIN;
    EXPECT_EQ(NameOf(huge), "R-2147483648G-2147483648B-2147483648A-2147483648");
}

TEST(PixelFormat, NamesOnAnotherThreadDoNotOverwriteThisThreadsName)
{
    // Keeps the raw pointer on purpose: NameOf would copy the text and hide an overwrite by the
    // other thread.
    const char* mine = CPixelFormat::GetName(CPixelFormat::R5G6B5);
    std::string theirs;
    std::thread worker([&theirs] { theirs = CPixelFormat::GetName(CPixelFormat::A4B4G4R4); });
    // Joining first ensures the worker's call has finished before either name is checked, and
    // makes reading its string free of a data race.
    worker.join();
    EXPECT_STREQ(mine, "R5G6B5");
    EXPECT_EQ(theirs, "A4B4G4R4");
}

TEST(PixelFormat, FormatsAreEqualOnlyWhenAllFourteenFieldsAre)
{
    int32_t CPixelFormat::*const fields[] = {
        &CPixelFormat::m_RedBits,     &CPixelFormat::m_RedShift,  &CPixelFormat::m_GreenBits,
        &CPixelFormat::m_GreenShift,  &CPixelFormat::m_BlueBits,  &CPixelFormat::m_BlueShift,
        &CPixelFormat::m_AlphaBits,   &CPixelFormat::m_AlphaShift, &CPixelFormat::m_BitsPerPixel,
        &CPixelFormat::m_Kind,        &CPixelFormat::m_DxtType,   &CPixelFormat::m_PvrtcType,
        &CPixelFormat::m_AtcType,     &CPixelFormat::m_YuvType,
    };
    CPixelFormat copy = CPixelFormat::R8G8B8A8;
    EXPECT_TRUE(copy == CPixelFormat::R8G8B8A8);
    // Changes one field at a time, so a field missing from operator== fails on its own turn. A
    // field added to the format must also be added to this list.
    for (auto field : fields) {
        CPixelFormat changed = CPixelFormat::R8G8B8A8;
        changed.*field += 1;
        EXPECT_FALSE(changed == CPixelFormat::R8G8B8A8);
    }
    EXPECT_FALSE(CPixelFormat::DXT1 == CPixelFormat::DXT2);
}

}  // namespace
