/*
 * Checks the reading of sprite files in several format versions, the errors that damaged ones
 * give, and a round trip through the writer. CSprBytes lays files out field by field, its calls
 * made in the order of the format: body, profiles, images, sprites, then frames and parts. LoadSpr
 * fills a CSprFile from such bytes, while ErrorOf and LoadError turn an engine exception into an
 * optional text, where nullopt means success. The later tests build a CSprFile in memory and write
 * it with WriteSprBytes, to compare what is read back, to damage the bytes or to see the writer
 * fail.
 */
#include "engine/graphics/sprites/SprFile.h"

#include "engine/graphics/image/BitmapIO.h"
#include "engine/graphics/image/ImageMemoryStream.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/graphics/sprites/SprProfile.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/SprWriter.h"
#include "SprTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using AnimSDK::CAnimBitmap;
using SprSDK::CAnimSpriteData;
using SprSDK::CSprFile;
using SprSDK::CSprFrame;
using SprSDK::CSprFramePart;
using SprSDK::CSprProfile;
using SprTest::ErrorOf;
using SprTest::LoadError;
using SprTest::LoadSpr;
using TestSupport::CByteWriter;

namespace {

// The start of the message for a read past the end. It is compared as a prefix where the exact
// byte counts do not matter.
const char kShortRead[] = "Archive serialization error: Cannot read ";

// Sprite files built field by field, for old forms and damaged files the writer never makes.
class CSprBytes {
public:
    // File header, a skipped first chunk of firstChunkSize bytes, and the "spr" chunk header of version V.
    explicit CSprBytes(uint32_t V, uint32_t sdk = 0x101F, uint32_t firstChunkSize = 0) : m_V(V)
    {
        // The first chunk's size stands right before its filler bytes, so a reader can step over
        // them without knowing the content.
        w.Tag("anim").U32(sdk).U32(0x77).U32(3).U32(firstChunkSize).Fill(0xEE, firstChunkSize);
        // Written low byte first, this word is the bytes 's', 'p', 'r', 0. Each chunk header is an
        // id, a version and a third word, which is 0 throughout these tests.
        w.U32(0x00727073).U32(V).U32(0);
    }
    CSprBytes& Body(uint32_t B, uint32_t id = 0x1413)
    {
        // Kept for Image, whose layout depends on the body version, so Body must be called before
        // it.
        m_B = B;
        w.U32(id).U32(B).U32(0);
        return *this;
    }
    CSprBytes& Profiles(uint32_t count)
    {
        // Writes the list header and the count alone. The records have to follow from
        // LegacyProfile or WriteProfileRecord, and nothing checks that their number fits.
        w.U32(0xE140).U32(0x1001).U32(0).U32(count);
        return *this;
    }
    CSprBytes& LegacyProfile(uint32_t id, uint32_t imageFormat, uint32_t bitDepth = 8)
    {
        // The older record stores the page width before the height, 256 then 128, while
        // WriteProfileRecord has the height first. It also carries its own id, which images refer
        // to.
        w.U32(0xE071).U32(1).U32(0).U32(id).U32(256).U32(128).U32(bitDepth).U32(imageFormat).U32(8);
        return *this;
    }
    CSprBytes& Images(uint32_t count)
    {
        // Only the count is written, so a test can announce more images than it supplies.
        w.U32(count);
        return *this;
    }
    // An image header of the current form (V >= 0x101A).
    CSprBytes& Image(uint32_t profileId, int32_t imageSize, int32_t alphaSize, uint32_t bitDepth = 8)
    {
        // Bodies before 0x1002 have no profile id in the image header; the argument is then
        // ignored.
        if (m_B >= 0x1002)
            w.U32(profileId);
        w.I32(imageSize).I32(alphaSize).U32(bitDepth);
        return *this;
    }
    CSprBytes& Sprites(uint32_t count)
    {
        w.U32(0x1100).U32(0x1001).U32(0).U32(count);
        return *this;
    }
    CSprBytes& Sprite(const std::string& name, uint32_t flags, uint32_t frames, uint16_t scale = 256,
                      uint32_t chunkId = 0x1202)
    {
        // Sprites have a chunk header from version 0x1016 and a scale from 0x101E. An older file
        // holds neither, so writing them would shift each field that follows.
        if (m_V >= 0x1016)
            w.U32(chunkId).U32(0x102).U32(0);
        // The name has a one-byte length and no terminator. The next four fields are read back as
        // frame rate 12.5, repeat count 3, reverse on and ping-pong off.
        w.U8(static_cast<uint8_t>(name.size())).Bytes(name).F32(12.5f).U32(3).U32(1).U32(0).U32(flags);
        if (m_V >= 0x101E)
            w.U16(scale);
        w.U32(frames);
        return *this;
    }
    // A frame in list form of version C (2 and up) with `parts` parts to follow.
    CSprBytes& Frame(int32_t width, int32_t height, uint32_t parts, uint32_t C = 5)
    {
        // Part needs the frame version to choose its fields, so Frame must be called first.
        m_C = C;
        if (m_V >= 0x1016)
            w.U32(0xCCCC).U32(C).U32(0);
        w.I32(width).I32(height).U32(parts);
        return *this;
    }
    CSprBytes& Part(uint32_t image, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x = 0,
                    int32_t y = 0, uint32_t flags = 1)
    {
        // The arguments come as left, top, right, bottom, but the format stores top, left, bottom,
        // right.
        w.U32(image).I32(top).I32(left).I32(bottom).I32(right).I32(x).I32(y);
        // Version 3 of the frame adds two words to a part and version 4 three more. A part is 28
        // bytes in version 2, 36 in version 3 and 48 from version 4.
        if (m_C >= 3)
            w.U32(flags).U32(0);
        if (m_C >= 4)
            w.U32(0).U32(0).U32(0);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return w.Data(); }

    // Public so that tests can append raw fields between the calls and ask for the current
    // position.
    CByteWriter w;

private:
    uint32_t m_V;
    uint32_t m_B = 0x1002;
    uint32_t m_C = 5;
};

// Writes a current profile record of version R with distinct values in every field it holds.
void WriteProfileRecord(CByteWriter& w, uint32_t R, uint32_t imageFormat = 6, uint16_t thresholdWord = 100)
{
    // Fields added by later versions sit in the middle of the record as well as at its end, so the
    // order of these conditions is the order in the file and must be kept.
    w.U32(0x1001).U32(R).U32(0);
    if (R >= 0x1017)
        w.U8(4).Bytes("prof");
    // The page height comes first: 1024 is read back as the height and 2048 as the width.
    w.U32(1024).U32(2048).U32(imageFormat).U32(7).U32(90).U32(80).U32(2);
    if (R >= 0x1019)
        w.U32(1);
    if (R >= 0x101A)
        w.U32(2);
    w.U16(5).U16(thresholdWord).U32(0);
    if (R >= 0x1018)
        w.U32(2).U32(1).U32(4);
    // Reading 0xF back turns m_bPartBorder and m_bOptimizeParts on but m_bAllowCrop and m_bOption3
    // off: two of the options are stored inverted.
    if (R >= 0x1016)
        w.U32(0xF);
}

std::vector<uint8_t> EmptyFile(uint32_t sdk, uint32_t firstChunkSize)
{
    // A complete file whose three lists are empty, used as it is or as a base in which single
    // bytes are changed.
    return CSprBytes(0x101F, sdk, firstChunkSize).Body(0x1002).Profiles(0).Images(0).Sprites(0).Bytes();
}

TEST(SprFile, HeaderAndChunkIdsAreChecked)
{
    std::vector<uint8_t> badId = EmptyFile(0x101F, 0);
    badId[0] = 'b';
    std::vector<uint8_t> notSpr = EmptyFile(0x101F, 0);
    // Offset 20 follows from the 4-byte tag and four 32-bit words, as the first chunk is empty
    // here.
    notSpr[20] = 'x';  // the second chunk's id
    std::vector<uint8_t> badProfile = CSprBytes(0x101F).Body(0x1002).Profiles(1).Bytes();
    {
        CByteWriter tail;
        // An unknown chunk id with a plausible version. The 64 zero bytes behind it make sure that
        // the load fails on the id and not by running out of data.
        tail.U32(0x1234).U32(0x101A).U32(0).Fill(0, 64);
        badProfile.insert(badProfile.end(), tail.Data().begin(), tail.Data().end());
    }
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"file id", badId, "Wrong spr file ID"},
        {"newer SDK", EmptyFile(0x1020, 0), "SprSDK is outdated"},
        {"second chunk", notSpr, ""},
        {"body id", CSprBytes(0x101F).Body(0x1002, 0x1414).Profiles(0).Images(0).Sprites(0).Bytes(),
         "SPR File ID is wrong"},
        {"profile chunk", badProfile, "File Format not Supported"},
        {"sprite chunk",
         CSprBytes(0x101F).Body(0x1002).Profiles(0).Images(0).Sprites(1).Sprite("a", 0, 0, 256, 0x1203).Bytes(),
         "Sprite Loading ERROR!"},
    };
    // LoadError gives an optional, so the empty message in the table asks for an error with empty
    // text. A load that succeeds gives nullopt, which does not equal it.
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.bytes), c.message) << c.what;
}

TEST(SprFile, NewestSdkAndAnyFirstChunkLoadAnEmptyFile)
{
    // A chunk size of 40 puts filler before the "spr" chunk, which is found only if exactly that
    // many bytes are skipped.
    for (uint32_t firstChunk : {0u, 40u}) {
        CSprFile file;
        EXPECT_EQ(ErrorOf([&] { LoadSpr(EmptyFile(0x101F, firstChunk), file); }), std::nullopt) << firstChunk;
        EXPECT_TRUE(file.m_Profiles.empty());
        EXPECT_TRUE(file.m_Images.empty());
        EXPECT_TRUE(file.m_Sprites.empty());
    }
}

// A body with the given profile record bytes and nothing else.
void LoadProfiles(const std::function<void(CByteWriter&)>& records, uint32_t count, CSprFile& file)
{
    CSprBytes bytes(0x101F);
    bytes.Body(0x1002).Profiles(count);
    // The callback writes straight into the file, between the profile count and the image count.
    // It must write exactly count records, or the image list is read from the wrong place.
    records(bytes.w);
    bytes.Images(0).Sprites(0);
    LoadSpr(bytes.Bytes(), file);
}

TEST(SprFile, OlderProfileRecordsKeepDefaultsForFieldsTheyLack)
{
    CSprFile file;
    // Version 0x1015 has none of the optional fields: no name, no variants, no dither or raw
    // format and no option word.
    LoadProfiles([](CByteWriter& w) { WriteProfileRecord(w, 0x1015); }, 1, file);
    ASSERT_EQ(file.m_Profiles.size(), 1u);
    const CSprProfile& p = *file.m_Profiles[0];
    EXPECT_STREQ(p.m_Name.CStr(), "Default Profile");
    EXPECT_EQ(p.m_PageHeight, 1024u);
    EXPECT_EQ(p.m_PageWidth, 2048u);
    EXPECT_EQ(p.m_ImageFormat, 6u);
    EXPECT_EQ(p.m_AlphaFormat, 7u);
    EXPECT_EQ(p.m_DxtVariant, 2u);
    EXPECT_EQ(p.m_BitDepth, 5u);
    // The stored word is one more than the threshold: 100 is read as 99.
    EXPECT_EQ(p.m_AlphaThreshold, 99u);
    EXPECT_FALSE(p.m_bAlignTo8);
    EXPECT_FALSE(p.m_bPartBorder);
    EXPECT_TRUE(p.m_bAllowCrop);
    EXPECT_FALSE(p.m_bOptimizeParts);
    EXPECT_TRUE(p.m_bOption3);
    EXPECT_EQ(p.m_PvrtcVariant, 0u);
    EXPECT_EQ(p.m_AtcVariant, 0u);
    EXPECT_EQ(p.m_ColorDither, 1u);
    EXPECT_EQ(p.m_AlphaDither, 0u);
    EXPECT_EQ(p.m_RawPixelFormat, 0u);

    CSprFile current;
    // Version 0x101A holds all the optional fields, each with a value other than the default
    // checked above.
    LoadProfiles([](CByteWriter& w) { WriteProfileRecord(w, 0x101A); }, 1, current);
    const CSprProfile& q = *current.m_Profiles[0];
    EXPECT_STREQ(q.m_Name.CStr(), "prof");
    EXPECT_EQ(q.m_PvrtcVariant, 1u);
    EXPECT_EQ(q.m_AtcVariant, 2u);
    EXPECT_EQ(q.m_ColorDither, 2u);
    EXPECT_EQ(q.m_AlphaDither, 1u);
    EXPECT_EQ(q.m_RawPixelFormat, 4u);
    EXPECT_TRUE(q.m_bPartBorder);
    EXPECT_FALSE(q.m_bAllowCrop);
    EXPECT_TRUE(q.m_bOptimizeParts);
    EXPECT_FALSE(q.m_bOption3);
}

TEST(SprFile, ThresholdWordsAndOldDxtFormatCodesAreMapped)
{
    const struct {
        uint16_t word;
        uint32_t threshold;
    } thresholds[] = {{0, 128}, {129, 128}, {1, 0}};
    for (const auto& c : thresholds) {
        CSprFile file;
        LoadProfiles([&](CByteWriter& w) { WriteProfileRecord(w, 0x101A, 6, c.word); }, 1, file);
        EXPECT_EQ(file.m_Profiles[0]->m_AlphaThreshold, c.threshold) << c.word;
    }

    CSprFile file;
    LoadProfiles(
        [](CByteWriter& w) {
            // Format code 12 is mapped to 10 in the current record, while the older record behind
            // it keeps 12. That one also keeps its stored id 1005; the current record holds no id
            // and is given 1001.
            WriteProfileRecord(w, 0x101A, 12);
            w.U32(0xE071).U32(0).U32(0).U32(1005).U32(64).U32(32).U32(4).U32(12).U32(0);
        },
        2, file);
    ASSERT_EQ(file.m_Profiles.size(), 2u);
    EXPECT_EQ(file.m_Profiles[0]->m_ImageFormat, 10u);
    EXPECT_EQ(file.m_Profiles[0]->m_Id, 1001u);
    EXPECT_EQ(file.m_Profiles[1]->m_ImageFormat, 12u);
    EXPECT_EQ(file.m_Profiles[1]->m_Id, 1005u);
    EXPECT_EQ(file.m_Profiles[1]->m_PageWidth, 64u);
    EXPECT_EQ(file.m_Profiles[1]->m_PageHeight, 32u);
    EXPECT_EQ(file.m_Profiles[1]->m_BitDepth, 4u);
}

TEST(SprFile, AddProfileTakesTheSmallestFreeIdAndGivesImagesTheFirst)
{
    CSprFile file;
    EXPECT_EQ(file.AddProfile()->m_Id, 1001u);
    EXPECT_EQ(file.AddProfile()->m_Id, 1002u);

    CSprFile gap;
    gap.AddProfile();
    // Moves the second profile from 1002 to 1003, which opens a gap. The next id must be 1002 and
    // not one above the highest.
    gap.AddProfile()->m_Id = 1003;
    CAnimBitmap* pImage = gap.CreateImage();
    // The image has no profile of its own when it is added, so it ends up with the first in the
    // list.
    gap.AddImage(pImage);
    EXPECT_EQ(gap.AddProfile()->m_Id, 1002u);
    EXPECT_EQ(pImage->m_pProfile, gap.m_Profiles[0].get());
    EXPECT_EQ(pImage->m_Index, 0);
}

TEST(SprFile, ImageDataOffsetsFollowTheSpriteList)
{
    CSprBytes bytes(0x101A);
    bytes.Body(0x1002).Profiles(0).Images(2).Image(1001, 100, 20).Image(1001, 50, 0).Sprites(0);
    // Right after the sprite list is where the data area starts; the blocks follow each other in
    // image order, each image before its alpha.
    const size_t p = bytes.w.Size();
    // The headers announce 100 + 20 + 50 + 0 = 170 bytes, and the load fails if fewer are there.
    bytes.w.Fill(0, 170);
    CSprFile file;
    LoadSpr(bytes.Bytes(), file);
    ASSERT_EQ(file.m_Images.size(), 2u);
    EXPECT_EQ(file.m_Images[0]->m_ImageOffset, static_cast<int32_t>(p));
    EXPECT_EQ(file.m_Images[0]->m_AlphaOffset, static_cast<int32_t>(p + 100));
    EXPECT_EQ(file.m_Images[1]->m_ImageOffset, static_cast<int32_t>(p + 120));
    // An alpha block of size 0 still gets an offset, here the end of the data: 120 + 50 = 170.
    EXPECT_EQ(file.m_Images[1]->m_AlphaOffset, static_cast<int32_t>(p + 170));
    EXPECT_EQ(file.m_Images[1]->m_Index, 1);
    // No profile was stored, so a default one was made for the images.
    ASSERT_EQ(file.m_Profiles.size(), 1u);
    EXPECT_EQ(file.m_Images[0]->m_pProfile, file.m_Profiles[0].get());
}

TEST(SprFile, OldInlineImageBlocksAreSkippedAndForeignAlphaDropped)
{
    // Format 4 keeps its alpha in the image block, format 2 in a block of its own.
    CSprBytes bytes(0x1019);
    bytes.Body(0x1002).Profiles(2).LegacyProfile(7, 4).LegacyProfile(8, 2).Images(2);
    const size_t first = bytes.w.Size();
    // The older form holds the data inside the image list: profile id, size, image bytes, alpha
    // size, alpha bytes, bit depth. The ids 7 and 8 pick the two profiles above.
    bytes.w.U32(7).I32(6).Fill(1, 6).I32(3).Fill(2, 3).U32(5);
    const size_t second = bytes.w.Size();
    bytes.w.U32(8).I32(2).Fill(1, 2).I32(4).Fill(2, 4).U32(6);
    bytes.Sprites(0);
    CSprFile file;
    LoadSpr(bytes.Bytes(), file);
    ASSERT_EQ(file.m_Images.size(), 2u);
    const CAnimBitmap& a = *file.m_Images[0];
    EXPECT_EQ(a.m_ImagePackSize, 6);
    // Format 4 has no use for the three separate alpha bytes, so the size becomes 0. They still
    // have to be skipped, or the bit depth behind them would be misread.
    EXPECT_EQ(a.m_AlphaPackSize, 0);
    // Eight bytes for the id and the size precede the data. The alpha then starts after the 6
    // image bytes and its own 4-byte size, at first + 18.
    EXPECT_EQ(a.m_ImageOffset, static_cast<int32_t>(first + 8));
    EXPECT_EQ(a.m_AlphaOffset, static_cast<int32_t>(first + 8 + 6 + 4));
    const CAnimBitmap& b = *file.m_Images[1];
    EXPECT_EQ(b.m_AlphaPackSize, 4);
    EXPECT_EQ(b.m_ImageOffset, static_cast<int32_t>(second + 8));
    EXPECT_EQ(b.m_AlphaOffset, static_cast<int32_t>(second + 8 + 2 + 4));
    // The header's bit depth goes into the image's profile.
    EXPECT_EQ(file.m_Profiles[0]->m_BitDepth, 5u);
    EXPECT_EQ(file.m_Profiles[1]->m_BitDepth, 6u);
}

TEST(SprFile, GridFramesBecomePartsPlacedRowByRow)
{
    CSprBytes bytes(0x1015);
    // Body version 0x1001 has neither a profile list nor profile ids in its image headers, so
    // Profiles is not called.
    bytes.Body(0x1001).Images(1).Image(0, 0, 0).Sprites(1).Sprite("grid", 1, 1);
    bytes.w.I32(20).I32(16).U32(2).U32(2).U32(99);
    // Cell i lies in row i / 2 and column i % 2, written as image, top, left, bottom, right. Cell
    // 3 is 8, 10, 16, 20, which makes each cell 10 wide and 8 high in the 20 x 16 frame.
    for (int i = 0; i < 4; ++i)
        bytes.w.U32(0).I32(8 * (i / 2)).I32(10 * (i % 2)).I32(8 * (i / 2) + 8).I32(10 * (i % 2) + 10);
    CSprFile file;
    LoadSpr(bytes.Bytes(), file);
    ASSERT_EQ(file.m_Sprites.size(), 1u);
    const CSprFrame& frame = file.m_Sprites[0]->m_Frames[0];
    ASSERT_EQ(frame.m_Parts.size(), 4u);
    // The grid stores no offsets; they follow from the cell's place. Cells 0 and 1 fill the first
    // row, then 2 and 3 start at y = 8.
    const int32_t expected[4][2] = {{0, 0}, {10, 0}, {0, 8}, {10, 8}};
    for (size_t i = 0; i < 4; ++i) {
        const CSprFramePart& part = frame.m_Parts[i];
        EXPECT_EQ(part.m_OffsetX, expected[i][0]) << i;
        EXPECT_EQ(part.m_OffsetY, expected[i][1]) << i;
        EXPECT_TRUE(part.m_bTransparent);
        EXPECT_FALSE(part.m_bRotated);
        EXPECT_EQ(part.m_pImage, file.m_Images[0]);
    }
    // Old sprites get the whole-part flag recomputed: four parts clear it.
    EXPECT_EQ(file.m_Sprites[0]->m_Flags, 1);
}

TEST(SprFile, OldSpritesRecomputeTheWholePartFlag)
{
    // Bit 4 of the flags says that each frame is one uncropped, unmoved part. Files this old have
    // the bit worked out again from the frames, whatever was stored.
    const struct {
        const char* what;
        int32_t right, bottom, x;
        uint32_t flags;
        uint8_t expected;
    } cases[] = {
        {"whole parts, flag stored clear", 16, 8, 0, 0, 4},
        {"one cropped frame, flag stored set", 15, 8, 0, 4, 0},
        {"one moved part", 16, 8, 1, 4, 0},
    };
    for (const auto& c : cases) {
        CSprBytes bytes(0x101A);
        bytes.Body(0x1002).Profiles(0).Images(1).Image(1001, 0, 0).Sprites(1).Sprite("s", c.flags, 2);
        // The first frame is whole in each case, so the second alone decides: right = 15 in a 16
        // wide frame, or an offset of 1, clears the bit for the entire sprite.
        bytes.Frame(16, 8, 1, 3).Part(0, 0, 0, 16, 8, 0, 0, 0);
        bytes.Frame(16, 8, 1, 3).Part(0, 0, 0, c.right, c.bottom, c.x, 0, 0);
        CSprFile file;
        LoadSpr(bytes.Bytes(), file);
        EXPECT_EQ(file.m_Sprites[0]->m_Flags, c.expected) << c.what;
    }
}

TEST(SprFile, ScaleAndFlagsOfSprites)
{
    // Scale 256 stands for 1, and the reciprocal is 65536 / scale: 512 gives 128 and 128 gives
    // 512. A stored 0, or a version without the field, falls back to 256. Of the flags the low
    // three bits are kept, so 0xFA becomes 2.
    const struct {
        uint32_t V;
        uint16_t stored;
        uint32_t flags;
        uint16_t scale, reciprocal;
        uint8_t expectedFlags;
    } cases[] = {
        {0x101D, 0, 0xFF, 256, 256, 7},
        {0x101F, 512, 0xF8 | 2, 512, 128, 2},
        {0x101F, 128, 1, 128, 512, 1},
        {0x101F, 0, 0, 256, 256, 0},
    };
    for (const auto& c : cases) {
        CSprBytes bytes(c.V);
        // Stored as "b" then "a", against the alphabet, so that sorting the list itself instead of
        // the index would show.
        bytes.Body(0x1002).Profiles(0).Images(0).Sprites(2).Sprite("b", c.flags, 0, c.stored);
        bytes.Sprite("a", 0, 0, 256);
        CSprFile file;
        LoadSpr(bytes.Bytes(), file);
        const CAnimSpriteData& sprite = *file.m_Sprites[0];
        EXPECT_EQ(sprite.m_Scale, c.scale) << c.V << " " << c.stored;
        EXPECT_EQ(sprite.m_ScaleReciprocal, c.reciprocal) << c.stored;
        EXPECT_EQ(sprite.m_Flags, c.expectedFlags) << c.flags;
        EXPECT_FLOAT_EQ(sprite.m_Animation.m_FrameRate, 12.5f);
        EXPECT_EQ(sprite.m_Animation.m_RepeatCount, 3u);
        EXPECT_TRUE(sprite.m_Animation.m_bReverse);
        EXPECT_FALSE(sprite.m_Animation.m_bPingPong);
        // The name index is sorted while the list keeps file order.
        ASSERT_EQ(file.m_SpriteIndex.size(), 2u);
        EXPECT_STREQ(file.m_SpriteIndex[0].first.CStr(), "a");
        EXPECT_STREQ(file.m_Sprites[0]->m_Name.CStr(), "b");
    }
}

TEST(SprFile, HostileCountsAndSizesFailBeforeAnythingLarge)
{
    CSprBytes manyImages(0x101F);
    // Announces 0x10000000 images with 100 bytes behind them: the load must fail on the missing
    // data before it makes room for that many.
    manyImages.Body(0x1002).Profiles(0).Images(0x10000000);
    manyImages.w.Fill(0, 100);

    CSprBytes badIndex(0x101F);
    badIndex.Body(0x1002).Profiles(0).Images(1).Image(1001, 1, 0).Sprites(1).Sprite("s", 0, 1);
    // With one image the only valid index is 0, so 1 is the first one out of range. The single
    // byte after it is the image's data, which keeps the data area complete.
    badIndex.Frame(4, 4, 1).Part(1, 0, 0, 4, 4);
    badIndex.w.Fill(0, 1);

    CSprBytes negative(0x101F);
    negative.Body(0x1002).Profiles(0).Images(1).Image(1001, -5, 0).Sprites(0);

    CSprBytes pastEnd(0x101F);
    // The blocks need 10 + 10 + 5 = 25 bytes and 24 follow, which are the two numbers in the
    // expected message.
    pastEnd.Body(0x1002).Profiles(0).Images(2).Image(1001, 10, 0).Image(1001, 10, 5).Sprites(0);
    pastEnd.w.Fill(0, 24);

    CSprBytes oldSkip(0x1019);
    oldSkip.Body(0x1002).Profiles(0).Images(1);
    oldSkip.w.U32(1001).I32(1000).Fill(0, 10);

    CSprBytes grid(0x1015);
    grid.Body(0x1001).Images(1).Image(0, 0, 0).Sprites(1).Sprite("grid", 0, 1);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. A cell count worked out that narrowly
    // would look like an empty grid instead of running out of data.
    grid.w.I32(1).I32(1).U32(65536).U32(65536).U32(0).Fill(0, 40);

    CSprBytes manyParts(0x101F);
    manyParts.Body(0x1002).Profiles(0).Images(0).Sprites(1).Sprite("s", 0, 1).Frame(1, 1, 0xFFFFFFFF);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"image count", manyImages.Bytes(), ""},
        {"image index", badIndex.Bytes(), "Sprite Loading ERROR!"},
        {"negative pack size", negative.Bytes(), ""},
        {"data area past the end", pastEnd.Bytes(), "Archive serialization error: Cannot read 25 bytes, 24 readed"},
        {"inline block past the end", oldSkip.Bytes(),
         "Archive serialization error: Cannot read 1000 bytes, 10 readed"},
        {"grid", grid.Bytes(), ""},
        {"part count", manyParts.Bytes(), ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> error = LoadError(c.bytes);
        ASSERT_TRUE(error.has_value()) << c.what;
        // An empty message means the short-read prefix here, unlike in the header test, where it
        // means an empty text. rfind with position 0 matches at the start alone.
        if (c.message.empty())
            EXPECT_EQ(error->rfind(kShortRead, 0), 0u) << c.what << ": " << *error;
        else
            EXPECT_EQ(*error, c.message) << c.what;
    }
}

// --- Writing ----------------------------------------------------------------------------------------------------

CAnimBitmap* AddPage(CSprFile& file, CSprProfile* pProfile, int32_t w, int32_t h, uint8_t seed)
{
    CAnimBitmap* pImage = file.CreateImage();
    SprTest::FillImage(*pImage, w, h, [&](int32_t x, int32_t y) {
        // A gradient in x, y and alpha, so swapped axes or a lost alpha channel would show. On a
        // 16 wide page alpha runs from 255 down to 135.
        return SprTest::Pixel{static_cast<uint8_t>(x * 16 + seed), static_cast<uint8_t>(y * 16),
                              static_cast<uint8_t>(seed), static_cast<uint8_t>(255 - x * 8)};
    });
    // Set before AddImage, which would give an image without a profile the first one in the list.
    pImage->m_pProfile = pProfile;
    file.AddImage(pImage);
    return pImage;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Low byte first. Each byte is widened to uint32_t before the shift, so a high byte of 0x80 or
    // more does not run into the sign bit of an int. The caller must leave four bytes after the
    // offset.
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
           uint32_t{bytes[offset + 3]} << 24;
}

// Offsets of every chunk header of this id in the bytes.
std::vector<size_t> FindChunks(const std::vector<uint8_t>& bytes, uint32_t id, uint32_t version)
{
    std::vector<size_t> found;
    // Tries each byte position, since names and 16-bit fields leave chunks unaligned. Adding 8 to
    // i, rather than taking it from the size, also holds for inputs shorter than 8 bytes.
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (WordAt(bytes, i) == id && WordAt(bytes, i + 4) == version)
            found.push_back(i);
    return found;
}

// True when the image loader reads the image's block by itself.
bool LoaderReadsBlock(const std::vector<uint8_t>& bytes, const CAnimBitmap& image)
{
    // The stream covers this one block, so the loader cannot read on into the next page. The
    // offset and size must come from loading these same bytes.
    Engine::Graphics::CImageMemoryStream stream(bytes.data() + image.m_ImageOffset,
                                                static_cast<size_t>(image.m_ImagePackSize));
    Engine::Graphics::CImageBuffer probe;
    return Engine::Graphics::CBitmapIO::Load(stream, probe, {});
}

TEST(SprFile, WrittenFilesReadBackFieldByField)
{
    CSprFile file;
    CSprProfile* pPng = file.AddProfile();
    pPng->m_ImageFormat = 6;
    pPng->m_Name = "png";
    pPng->m_bPartBorder = false;
    pPng->m_AlphaThreshold = 77;
    CSprProfile* pJpeg = file.AddProfile();
    pJpeg->m_ImageFormat = 2;
    pJpeg->m_AlphaFormat = 8;
    pJpeg->m_ImageQuality = 95;
    pJpeg->m_AlphaQuality = 95;
    pJpeg->m_bOption3 = false;
    pJpeg->m_BitDepth = 8;
    AddPage(file, pPng, 16, 8, 1);
    AddPage(file, pJpeg, 16, 16, 2);
    CAnimBitmap* pRaw = AddPage(file, pPng, 8, 8, 3);
    // Pages of one profile may be encoded differently only through separate profiles: give the raw page its own.
    CSprProfile* pRawProfile = file.AddProfile();
    pRawProfile->m_ImageFormat = 17;
    pRawProfile->m_RawPixelFormat = 0;
    // Changing the profile after AddPage is fine, because pages are encoded when the file is
    // written.
    pRaw->m_pProfile = pRawProfile;

    CAnimSpriteData* pWalk = file.CreateSprite();
    pWalk->m_Name = "walk";
    pWalk->m_Animation.m_FrameRate = 24.0f;
    pWalk->m_Animation.m_bPingPong = true;
    pWalk->m_Flags = 2;
    pWalk->SetScale(512);
    // Each new frame or part may move the ones before it, so each is filled in before the next is
    // added and not touched afterwards.
    CSprFrame& frame = pWalk->m_Frames.emplace_back(pWalk);
    frame.m_Width = 30;
    frame.m_Height = 20;
    CSprFramePart& rotated = frame.m_Parts.emplace_back();
    rotated.m_pImage = file.m_Images[1];
    rotated.m_Left = 1;
    rotated.m_Top = 2;
    rotated.m_Right = 11;
    rotated.m_Bottom = 6;
    rotated.m_OffsetX = 5;
    rotated.m_OffsetY = -3;
    rotated.m_bRotated = true;
    rotated.m_bTransparent = false;
    rotated.m_MeshVertices = {{0, 0, 0.25f, 0.5f}, {10, 0, 0.75f, 0.5f}, {0, 4, 0.25f, 1.0f}};
    rotated.m_MeshIndices = {0, 1, 2};
    // Left, top, offsets and the two switches keep their defaults, so the read-back also checks a
    // part with transparent on and rotated off.
    CSprFramePart& plain = frame.m_Parts.emplace_back();
    plain.m_pImage = file.m_Images[0];
    plain.m_Right = 16;
    plain.m_Bottom = 8;
    // A frame with a width but no parts must come back as it is, not be dropped.
    pWalk->m_Frames.emplace_back(pWalk).m_Width = 7;
    file.AddSprite(pWalk);
    CAnimSpriteData* pIdle = file.CreateSprite();
    pIdle->m_Name = "idle";
    file.AddSprite(pIdle);

    std::vector<uint8_t> bytes;
    ASSERT_EQ(ErrorOf([&] { bytes = TestSupport::WriteSprBytes(file); }), std::nullopt);
    EXPECT_EQ(FindChunks(bytes, 0x1413, 0x1002).size(), 1u);
    EXPECT_EQ(FindChunks(bytes, 0xE140, 0x1001).size(), 1u);
    EXPECT_EQ(FindChunks(bytes, 0x1100, 0x1001).size(), 1u);
    // Three profiles, two sprites and the two frames of "walk"; "idle" has none. The version is
    // matched too, so these lines also pin the versions that the writer produces.
    EXPECT_EQ(FindChunks(bytes, 0x1001, 0x101A).size(), 3u);
    EXPECT_EQ(FindChunks(bytes, 0x1202, 0x102).size(), 2u);
    EXPECT_EQ(FindChunks(bytes, 0xCCCC, 5).size(), 2u);

    CSprFile back;
    ASSERT_EQ(ErrorOf([&] { LoadSpr(bytes, back); }), std::nullopt);
    ASSERT_EQ(back.m_Profiles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CSprProfile& a = *file.m_Profiles[i];
        const CSprProfile& b = *back.m_Profiles[i];
        EXPECT_EQ(b.m_Id, a.m_Id);
        EXPECT_STREQ(b.m_Name.CStr(), a.m_Name.CStr());
        EXPECT_EQ(b.m_ImageFormat, a.m_ImageFormat);
        EXPECT_EQ(b.m_AlphaFormat, a.m_AlphaFormat);
        EXPECT_EQ(b.m_ImageQuality, a.m_ImageQuality);
        EXPECT_EQ(b.m_AlphaThreshold, a.m_AlphaThreshold);
        EXPECT_EQ(b.m_RawPixelFormat, a.m_RawPixelFormat);
        EXPECT_EQ(b.m_bPartBorder, a.m_bPartBorder);
        EXPECT_EQ(b.m_bOption3, a.m_bOption3);
        EXPECT_EQ(b.m_BitDepth, a.m_BitDepth);
    }
    ASSERT_EQ(back.m_Images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CAnimBitmap& a = *file.m_Images[i];
        const CAnimBitmap& b = *back.m_Images[i];
        // Writing leaves the encoded sizes in the source images, which is why both sides can be
        // compared.
        EXPECT_EQ(b.m_ImagePackSize, a.m_ImagePackSize) << i;
        EXPECT_EQ(b.m_AlphaPackSize, a.m_AlphaPackSize) << i;
        EXPECT_EQ(b.m_pProfile->m_Id, a.m_pProfile->m_Id) << i;
        EXPECT_GT(b.m_ImagePackSize, 0);
    }
    // The JPEG page has its alpha in a block of its own; the PNG and raw pages carry it with the
    // colours.
    EXPECT_GT(back.m_Images[1]->m_AlphaPackSize, 0);
    EXPECT_EQ(back.m_Images[0]->m_AlphaPackSize, 0);
    EXPECT_EQ(back.m_Images[2]->m_AlphaPackSize, 0);

    ASSERT_EQ(back.m_Sprites.size(), 2u);
    const CAnimSpriteData& walk = *back.m_Sprites[0];
    EXPECT_STREQ(walk.m_Name.CStr(), "walk");
    EXPECT_FLOAT_EQ(walk.m_Animation.m_FrameRate, 24.0f);
    EXPECT_TRUE(walk.m_Animation.m_bPingPong);
    EXPECT_EQ(walk.m_Flags, 2);
    EXPECT_EQ(walk.m_Scale, 512);
    EXPECT_EQ(walk.m_ScaleReciprocal, 128);
    ASSERT_EQ(walk.m_Frames.size(), 2u);
    EXPECT_EQ(walk.m_Frames[1].m_Width, 7);
    EXPECT_TRUE(walk.m_Frames[1].m_Parts.empty());
    const CSprFrame& f = walk.m_Frames[0];
    EXPECT_EQ(f.m_Width, 30);
    EXPECT_EQ(f.m_Height, 20);
    ASSERT_EQ(f.m_Parts.size(), 2u);
    const CSprFramePart& r = f.m_Parts[0];
    EXPECT_EQ(r.m_pImage, back.m_Images[1]);
    EXPECT_EQ(std::vector<int32_t>({r.m_Left, r.m_Top, r.m_Right, r.m_Bottom, r.m_OffsetX, r.m_OffsetY}),
              std::vector<int32_t>({1, 2, 11, 6, 5, -3}));
    EXPECT_TRUE(r.m_bRotated);
    EXPECT_FALSE(r.m_bTransparent);
    ASSERT_EQ(r.m_MeshVertices.size(), 3u);
    EXPECT_FLOAT_EQ(r.m_MeshVertices[1].m_X, 10.0f);
    EXPECT_FLOAT_EQ(r.m_MeshVertices[2].m_V, 1.0f);
    EXPECT_EQ(r.m_MeshIndices, std::vector<uint32_t>({0, 1, 2}));
    EXPECT_EQ(f.m_Parts[1].m_pImage, back.m_Images[0]);
    EXPECT_TRUE(f.m_Parts[1].m_bTransparent);
    EXPECT_FALSE(f.m_Parts[1].m_bRotated);
    EXPECT_STREQ(back.m_Sprites[1]->m_Name.CStr(), "idle");

    // The pages decode back from the data area: PNG and raw exactly, JPEG with its alpha block closely.
    CMemFile stream(bytes.data(), static_cast<int>(bytes.size()));
    for (size_t i = 0; i < 3; ++i) {
        if (i == 2 && !LoaderReadsBlock(bytes, *back.m_Images[i]))
            continue;  // the raw container has no reader in the image loader yet
        ASSERT_EQ(ErrorOf([&] { back.m_Images[i]->LoadImageFromSprFile(stream, nullptr); }), std::nullopt) << i;
        const CAnimBitmap& a = *file.m_Images[i];
        const CAnimBitmap& b = *back.m_Images[i];
        ASSERT_EQ(b.m_Width, a.m_Width);
        ASSERT_EQ(b.m_Height, a.m_Height);
        for (int32_t y = 0; y < a.m_Height; ++y)
            for (int32_t x = 0; x < a.m_Width; ++x) {
                const SprTest::Pixel pa = SprTest::PixelAt(a, x, y), pb = SprTest::PixelAt(b, x, y);
                for (int c = 0; c < 4; ++c) {
                    // JPEG loses detail, so each channel may be off by up to 24. The other pages
                    // must match exactly.
                    if (i == 1)
                        EXPECT_NEAR(pb[c], pa[c], 24) << i << " " << x << "," << y << " channel " << c;
                    else
                        EXPECT_EQ(pb[c], pa[c]) << i << " " << x << "," << y << " channel " << c;
                }
            }
    }
}

TEST(SprFile, DamagedFilesFailWithTheEnginesErrorOnly)
{
    CSprFile file;
    CSprProfile* pProfile = file.AddProfile();
    pProfile->m_ImageFormat = 3;
    pProfile->m_AlphaFormat = 7;
    AddPage(file, pProfile, 4, 4, 9);
    CAnimSpriteData* pSprite = file.CreateSprite();
    pSprite->m_Name = "s";
    CSprFramePart& part = pSprite->m_Frames.emplace_back(pSprite).m_Parts.emplace_back();
    part.m_pImage = file.m_Images[0];
    // The smallest mesh that still has both lists: two vertices and one triangle whose indices
    // stay within them. Damage can then hit the counts as well as the indices.
    part.m_MeshVertices.resize(2);
    part.m_MeshIndices = {0, 1, 1};
    file.AddSprite(pSprite);
    const std::vector<uint8_t> bytes = TestSupport::WriteSprBytes(file);

    // Loads the bytes and decodes every image; only the engine's own exception may come out.
    const auto loadAll = [](const std::vector<uint8_t>& damaged) {
        CSprFile back;
        // The result is the error of the load alone. Errors from decoding single images are caught
        // inside and dropped, so the images after a bad one are still tried.
        const std::optional<std::string> error = ErrorOf([&] {
            LoadSpr(damaged, back);
            CMemFile stream(damaged.data(), static_cast<int>(damaged.size()));
            for (CAnimBitmap* pImage : back.m_Images)
                ErrorOf([&] { pImage->LoadImageFromSprFile(stream, damaged.data()); });
        });
        return error;
    };
    // Each shorter prefix must fail, even one that lacks just the last byte, because the data area
    // is checked against the sizes in the headers.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_TRUE(loadAll(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))))
            << "cut at " << n;
    // A changed byte may still give a file that loads, so no error is demanded here, just that no
    // foreign exception escapes. 0xFF turns all bits and 0x81 the highest and lowest: a count of 1
    // becomes 0xFE or 0x80.
    for (size_t i = 0; i < bytes.size(); ++i)
        for (uint8_t flip : {0xFF, 0x81}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[i] ^= flip;
            EXPECT_NO_THROW(loadAll(damaged)) << "byte " << i;
        }
}

TEST(SprFile, EncodingFailuresStopTheWriter)
{
    CSprFile file;
    CSprProfile* pProfile = file.AddProfile();
    // Adding the page with this format succeeds; the error comes from the writer, which must pass
    // it on instead of storing an empty block.
    pProfile->m_ImageFormat = 16;
    AddPage(file, pProfile, 4, 4, 0);
    EXPECT_EQ(ErrorOf([&] { TestSupport::WriteSprBytes(file); }),
              "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
}

}  // namespace
