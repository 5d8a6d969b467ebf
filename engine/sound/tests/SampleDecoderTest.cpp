/*
 * Builds small WAV and Ogg files in memory and checks what the sound decoders make of them. A test
 * stores bytes under a name through the fixture's Write, gives a decoder that name with SetName,
 * opens it, and then compares format, rate, length, position and data with known values. Other
 * tests go through CSamplePartList, where a sound that cannot be decoded shows up as a false
 * Prepare and a log line rather than as an exception. Lengths, Seek and Tell count frames while
 * Read counts bytes, so expected offsets are multiplied by the frame size.
 */
#include "engine/core/MemFile.h"
#include "engine/sound/SampleDecoderOgg.h"
#include "engine/sound/SampleDecoderWav.h"
#include "engine/sound/SamplePartList.h"
#include "engine/sound/tests/OggTone.h"
#include "engine/sound/tests/SoundFiles.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tools/content/WavWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace {

using Engine::Sound::CSampleDecoderBase;
using Engine::Sound::CSampleDecoderOgg;
using Engine::Sound::CSampleDecoderWav;
using Engine::Sound::CSamplePartList;
using Engine::Sound::CWavImaAdpcmReader;
using TestSupport::ErrorOf;
using Content::SWavFile;

// Reads a source to its end in chunks of the given size.
std::vector<uint8_t> ReadAll(Engine::Sound::CSampleSource& source, int32_t nChunk = 4096) {
    std::vector<uint8_t> data;
    std::vector<uint8_t> chunk(static_cast<size_t>(nChunk));
    for (;;) {
        const int32_t n = source.Read(chunk.data(), nChunk);
        // Zero and negative results both end the loop, so a read that fails midway shows up as
        // missing data in the caller's comparison.
        if (n <= 0)
            break;
        // A read may deliver less than a full chunk, so only the n bytes it reported are kept; the
        // rest of the buffer is left over from earlier reads.
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    return data;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples) { return Bytes(Content::Pcm16(samples)); }

// Builds a sawtooth between -10000 and 9999. With the default scale sample 0 is -10000, sample 540
// is 19980 - 10000 = 9980, and sample 541 wraps (20017 % 20000 = 17) to -9983, so an ADPCM encoder
// gets both smooth slopes and sudden jumps.
std::vector<int16_t> Ramp(size_t nCount, int nScale = 37) {
    std::vector<int16_t> samples(nCount);
    for (size_t i = 0; i < nCount; ++i)
        samples[i] = static_cast<int16_t>(static_cast<int>((i * nScale) % 20000) - 10000);
    return samples;
}

// The first decoder the list got for a name.
CSampleDecoderBase* Find(CSamplePartList& list, const std::string& name) {
    // The returned decoder is the same object the list holds as its part, so callers only look at
    // it and do not delete it.
    return CSampleDecoderBase::OpenSampleFile(list, name.c_str());
}

// The two bytes of prefix put the format mark at offset 2. A detector that read from the start of
// the stream, or that went back to 0 afterwards, would fail here.
TEST(SampleDecoderDetection, TheFirstFourBytesChooseTheDecoderAndTheStreamStaysWhereItWas) {
    const std::string prefix = "xy";
    struct SCase {
        std::string content;
        std::string error;
        bool bWav;
    };
    // "ABCD" is long enough to read but names no format, while "RIF" leaves only three bytes after
    // the prefix, so the two failures carry different messages. The texts are compared letter for
    // letter, including the word "delete".
    const SCase cases[] = {
        {"RIFF....WAVE", "", true},
        {"OggS", "", false},
        {"ABCD", "Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format", false},
        {"RIF", "Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't detect sample format", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string content = prefix + c.content;
        CMemFile stream(content.data(), static_cast<int>(content.size()));
        stream.Seek(2, CStream::SeekBegin);
        std::unique_ptr<CSampleDecoderBase> pDecoder;
        EXPECT_EQ(ErrorOf([&] { pDecoder.reset(CSampleDecoderBase::CreateDecoderByFileFormat(stream)); }), c.error);
        // The position has to be restored on the failing paths too, so this is checked before the
        // error cases leave the loop.
        EXPECT_EQ(stream.Tell(), 2);
        if (!c.error.empty())
            continue;
        ASSERT_NE(pDecoder, nullptr);
        EXPECT_EQ(Engine::DynamicCast<CSampleDecoderWav>(pDecoder.get()) != nullptr, c.bWav);
        EXPECT_EQ(Engine::DynamicCast<CSampleDecoderOgg>(pDecoder.get()) != nullptr, !c.bWav);
        // Detection only picks the class; the decoder comes back without having opened anything.
        EXPECT_FALSE(pDecoder->IsOpened());
    }
}

// An empty subclass gives these tests a suite name of their own while sharing the fixture's
// in-memory files and its record of the names asked for.
class SampleFileNames : public CSoundFilesTest {};

TEST_F(SampleFileNames, NamesAreTriedWithOggThenWavThenAsGiven) {
    struct SCase {
        std::vector<std::string> files;
        std::string name;
        std::vector<std::string> asked;
        std::string opened;
    };
    // Each row lists the files present, the name requested, the names asked for in order, and the
    // name the decoder ends up with. A name with a known extension is tried as given first; if it
    // is missing, the search goes on through the appended extensions and the bare name, which is
    // why "gone.wav" is asked for twice.
    const SCase cases[] = {
        {{"s.ogg", "s.wav"}, "s", {"s.ogg"}, "s.ogg"},
        {{"s.wav"}, "s", {"s.ogg", "s.wav"}, "s.wav"},
        {{"s.wav"}, "s.wav", {"s.wav"}, "s.wav"},
        {{"s.ogg"}, "s.ogg", {"s.ogg"}, "s.ogg"},
        // ".wav" inside the name but not at its end, and a name that occurs twice: the extensions are appended.
        {{"a.wav.x"}, "a.wav.x", {"a.wav.x.ogg", "a.wav.x.wav", "a.wav.x"}, "a.wav.x"},
        {{"a.wav.wav.ogg"}, "a.wav.wav", {"a.wav.wav.ogg"}, "a.wav.wav.ogg"},
        // Letter case counts in the extension test.
        {{"S.WAV"}, "S.WAV", {"S.WAV.ogg", "S.WAV.wav", "S.WAV"}, "S.WAV"},
        {{}, "none", {"none.ogg", "none.wav", "none"}, "none"},
        {{}, "gone.wav", {"gone.wav", "gone.wav.ogg", "gone.wav.wav", "gone.wav"}, "gone.wav"},
    };
    const std::string wav = Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(8, '\0'))).Str();
    const std::string ogg = MakeOggTone(1, 22050, 100);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Files and recorded names live in the fixture and would carry over from the previous row,
        // so both are emptied first.
        m_files.clear();
        m_asked.clear();
        // The content has to suit the name, because the decoder is chosen by the first bytes.
        // "a.wav.wav.ogg" has ".ogg" at 9, which equals 13 - 4, and gets Ogg data; a name without
        // ".ogg" gets WAV data.
        for (const std::string& file : c.files)
            Write(file, file.find(".ogg") == file.size() - 4 ? ogg : wav);
        CSamplePartList list;
        CSampleDecoderBase* pDecoder = Find(list, c.name);
        EXPECT_EQ(m_asked, c.asked);
        ASSERT_EQ(list.GetPartCount(), 1);
        EXPECT_EQ(list.GetPart(0), pDecoder);
        EXPECT_STREQ(pDecoder->GetName().CStr(), c.opened.c_str());
        // Looking a name up leaves no file open, even when one was found; the decoding is tried
        // later, by Prepare.
        EXPECT_FALSE(pDecoder->IsFileOpen());
        // A name found nowhere still gets a WAV decoder, which cannot open.
        EXPECT_EQ(list.Prepare(), !c.files.empty());
    }
}

class WavDecoder : public CSoundFilesTest {};

TEST_F(WavDecoder, PcmFilesGiveTheirFormatRateLengthAndData) {
    struct SCase {
        uint16_t nChannels;
        uint16_t nBits;
        int32_t nFormat;
        uint32_t nFrames;
    };
    // The same 600 bytes are read under four headers, so the frame count is 600 divided by the
    // frame size: 16-bit stereo has 4 bytes a frame and gives 150. The format number goes up by 1
    // for 16 bits and by 2 for stereo.
    const SCase cases[] = {
        {1, 8, 0, 600},
        {1, 16, 1, 300},
        {2, 8, 2, 300},
        {2, 16, 3, 150},
    };
    std::string data(600, '\0');
    // Steps of 7 wrap within a byte and visit all 256 values before repeating, so bytes that are
    // shifted or swapped are noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nFormat);
        Write("a.wav", Content::WriteWav(Content::PcmWav(c.nChannels, c.nBits, 11025, data)));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        ASSERT_TRUE(decoder.Open());
        EXPECT_EQ(decoder.GetFormat(), c.nFormat);
        EXPECT_EQ(decoder.GetSampleRate(), 11025u);
        EXPECT_EQ(decoder.GetLength(), c.nFrames);
        EXPECT_FALSE(decoder.IsImaAdpcm());
        EXPECT_EQ(ReadAll(decoder, 100), Bytes(data));
        EXPECT_EQ(decoder.Tell(), c.nFrames);
        // Half the frames is byte 300 in all four layouts, for example 75 frames of 4 bytes, which
        // is why the tail can be compared with one fixed substring.
        decoder.Seek(c.nFrames / 2);
        EXPECT_EQ(decoder.Tell(), c.nFrames / 2);
        EXPECT_EQ(ReadAll(decoder), Bytes(data.substr(300)));
    }
}

TEST_F(WavDecoder, ChunksAroundTheHeaderAndTheDataSizeAreHandled) {
    const std::string data = "abcdefgh";
    struct SCase {
        const char* name;
        SWavFile file;
        bool bOpens;
        std::string expected;
    };
    // The variants start from one valid 8-bit mono file and each changes a single thing, so a
    // failure to open can be put down to that change.
    SWavFile riffBefore = Content::PcmWav(1, 8, 8000, data);
    riffBefore.before = {{"RIFF", "1234"}, {"WAVE", ""}};
    SWavFile listBefore = Content::PcmWav(1, 8, 8000, data);
    listBefore.before = {{"LIST", "info"}};
    SWavFile listBetween = Content::PcmWav(1, 8, 8000, data);
    listBetween.between = {{"LIST", "info"}, {"fact", "1234"}};
    // The pad byte after a chunk of odd size was read as the next chunk's first byte.
    SWavFile oddBetween = Content::PcmWav(1, 8, 8000, data);
    // The explicit length of 17 keeps the embedded zero bytes, which a plain literal would be cut
    // at. Both chunks have odd sizes, 17 and 1, so a missed pad byte would shift the search for
    // the data chunk.
    oddBetween.between = {{"LIST", std::string("INFOISFT\x05\0\0\0tool\0", 17)}, {"fact", "1"}};
    SWavFile longFormat = Content::PcmWav(1, 8, 8000, data);
    longFormat.formatExtra = "\x00\x00";
    SWavFile shortFormat = Content::PcmWav(1, 8, 8000, data);
    shortFormat.nFormatSize = 14;
    SWavFile rateZero = Content::PcmWav(1, 8, 0, data);
    SWavFile tag2 = Content::PcmWav(1, 16, 8000, data);
    tag2.nTag = 2;
    SWavFile oversized = Content::PcmWav(1, 8, 8000, data);
    // The header claims almost 2 GB while only 8 bytes follow; the length must come out as 8.
    oversized.nDataSize = 0x7FFFFFF0;
    SWavFile emptyData = Content::PcmWav(1, 8, 8000, "");
    const SCase cases[] = {
        {"RIFF and WAVE chunks are skipped", riffBefore, true, data},
        {"any other chunk before fmt fails", listBefore, false, ""},
        {"chunks between fmt and data are skipped", listBetween, true, data},
        {"chunks of odd size are followed by their pad byte", oddBetween, true, data},
        {"a longer fmt chunk is skipped to its end", longFormat, true, data},
        {"a fmt chunk under 16 bytes fails", shortFormat, false, ""},
        {"a sample rate of 0 fails", rateZero, false, ""},
        {"an unknown format tag fails", tag2, false, ""},
        {"a data size past the file's end is cut to the file", oversized, true, data},
        {"an empty data chunk opens with no frames", emptyData, true, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("a.wav", Content::WriteWav(c.file));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        EXPECT_EQ(decoder.Open(), c.bOpens);
        EXPECT_EQ(decoder.IsOpened(), c.bOpens);
        if (!c.bOpens)
            continue;
        // A frame is one byte in the files that open, so the frame count can be compared directly
        // with the number of data bytes.
        EXPECT_EQ(decoder.GetLength(), c.expected.size());
        EXPECT_EQ(ReadAll(decoder), Bytes(c.expected));
    }
}

// A rate no mixer plays was taken as it was: its frames times a bank's delay sized gigabytes of silence.
TEST_F(WavDecoder, RatesTheMixerDoesNotPlayDoNotOpenAndSayWhy) {
    struct SCase {
        // The limits are inclusive: 100 and 200000 open, while 99 and 200001 do not.
        uint32_t nRate;
        bool bOpens;
    } const cases[] = {{0, false},      {99, false},     {100, true},
                       {200000, true},  {200001, false}, {0x7FFFFFFF, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nRate);
        Write("a.wav", Content::WriteWav(Content::PcmWav(1, 16, c.nRate, std::string(8, '\0'))));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        EXPECT_EQ(decoder.Open(), c.bOpens);
        // A successful Open leaves the error text empty, so the text alone tells the two outcomes
        // apart.
        EXPECT_EQ(decoder.GetError().CStr(),
                  c.bOpens ? std::string() : "Sample rate " + std::to_string(c.nRate) + " is outside 100..200000");
    }
}

TEST_F(WavDecoder, AHeaderCutShortThrowsTheArchiveReadError) {
    const std::string file = Content::WriteWav(Content::PcmWav(1, 8, 8000, "abcd")).Str();
    struct SCase {
        size_t nCut;
        const char* error;
    };
    // Each cut falls inside a 4-byte field of the 44-byte header: the fmt chunk's id (12 to 15),
    // its size (16 to 19), the byte rate (28 to 31), the data chunk's id (36 to 39) and its size
    // (40 to 43). Cutting at 14 therefore leaves 2 of the id's 4 bytes, and cutting at 37 leaves
    // 1.
    const SCase cases[] = {
        {14, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {18, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {30, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {37, "Archive serialization error: Cannot read 4 bytes, 1 readed"},
        {42, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nCut);
        Write("a.wav", file.substr(0, c.nCut));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        // Used directly, the decoder lets the read error out of Open instead of returning false;
        // callers that go through CSamplePartList get a log line instead.
        EXPECT_EQ(ErrorOf([&] { decoder.Open(); }), c.error);
    }
}

TEST_F(WavDecoder, ImaAdpcmFollowsTheNibbleRuleWithSaturationAndAClampedIndex) {
    // Index byte 100 starts at the top step; the nibbles drive the predictor into both rails.
    TestSupport::CByteWriter block;
    // The block header holds the first sample, the step index and a reserved byte. The step table
    // ends at index 88, so 100 has to be clamped before it is used.
    block.I16(32000).U8(100).U8(0);
    // Bit 3 of a nibble is its sign, so the 7s push up by the largest amount and the Fs push down.
    // Starting from 32000 at the top step, the first nibbles already reach the upper limit.
    const uint8_t nibbles[] = {0x77, 0x77, 0xFF, 0xFF, 0xFF, 0x0F, 0x80, 0x31, 0x52, 0x00, 0x00, 0x00};
    for (int i = 0; i < 4; ++i)
        block.Bytes(nibbles, sizeof(nibbles));
    ASSERT_EQ(block.Size(), 52u);
    Write("a.wav", Content::WriteWav(Content::ImaAdpcmWav(1, 52, 8000, block.Str())));
    CSampleDecoderWav decoder;
    decoder.SetName("a.wav");
    ASSERT_TRUE(decoder.Open());
    EXPECT_EQ(decoder.GetFormat(), 1);
    // The header's predictor counts as a sample of its own: 48 data bytes hold 96 nibbles, and 96
    // + 1 = 97.
    EXPECT_EQ(decoder.GetLength(), 97u);
    const std::vector<int16_t> expected = Content::DecodeImaAdpcm(block.Str(), 1, 52);
    ASSERT_EQ(expected.size(), 97u);
    // These two checks are about the test data: they make sure that both limits are really
    // reached, since otherwise the comparison below would say nothing about saturation.
    EXPECT_EQ(*std::max_element(expected.begin(), expected.end()), 32767);
    EXPECT_EQ(*std::min_element(expected.begin(), expected.end()), -32768);
    EXPECT_EQ(ReadAll(decoder), Bytes(expected));
}

TEST_F(WavDecoder, ImaAdpcmTableDecodingMatchesThePlainNibbleRuleForEveryIndexAndNibble) {
    // Random nibbles from every header index byte (0 to 255, so also the clamped ones) and from predictors at and
    // near both rails: the decoder's precomputed steps must give what the rule written out step by step gives.
    std::mt19937 random(68);
    for (const uint16_t nChannels : {uint16_t{1}, uint16_t{2}}) {
        // The stereo block is twice the mono one, 8 header bytes and 128 data bytes, so each
        // channel still gets 64 bytes of nibbles.
        const uint16_t nBlockAlign = nChannels == 1 ? 68 : 136;
        std::string data;
        for (int nBlock = 0; nBlock < 256; ++nBlock) {
            TestSupport::CByteWriter block;
            for (uint16_t c = 0; c < nChannels; ++c) {
                const int16_t predictors[] = {32767, -32768, 32000, -32000, 0};
                // Every third block takes its predictor from the list, and the channel number
                // shifts the pick: in block 3 the left channel starts at -32768 and the right at
                // 32000. The other blocks start from random values.
                const int16_t nPredictor = nBlock % 3 == 0 ? predictors[(nBlock / 3 + c) % 5]
                                                           : static_cast<int16_t>(random() & 0xFFFF);
                // The offset of 37 gives the two channels different indices in a block, which
                // would reveal state shared between them. The cast wraps past 255, so the second
                // channel also passes through all 256 values.
                block.I16(nPredictor).U8(static_cast<uint8_t>(nBlock + 37 * c)).U8(0);
            }
            while (block.Size() < nBlockAlign)
                block.U8(static_cast<uint8_t>(random() & 0xFF));
            data += block.Str();
        }
        SCOPED_TRACE(nChannels);
        Write("a.wav", Content::WriteWav(Content::ImaAdpcmWav(nChannels, nBlockAlign, 22050, data)));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        ASSERT_TRUE(decoder.Open());
        EXPECT_EQ(ReadAll(decoder), Bytes(Content::DecodeImaAdpcm(data, nChannels, nBlockAlign)));
    }
}

TEST_F(WavDecoder, ImaAdpcmBlocksDecodeToTheEncodersFrames) {
    struct SCase {
        uint16_t nChannels;
        uint16_t nBlockAlign;
        uint32_t nSamplesPerBlock;
    };
    // Samples per block are the nibbles per channel plus the one in the header. Mono 512 gives
    // (512 - 4) * 2 + 1 = 1017; stereo 24 has 16 bytes after its 8-byte header, 16 nibbles for
    // each channel, and gives 17.
    const SCase cases[] = {{1, 512, 1017}, {2, 2048, 2041}, {1, 37, 67}, {2, 24, 17}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nBlockAlign);
        std::vector<int16_t> decoded;
        const uint32_t nFrames = c.nSamplesPerBlock * 3;
        // The coding loses detail, so the ramp itself cannot be expected back. The encoder also
        // returns the samples that a decoder should arrive at, and those are what the reads are
        // compared with.
        std::string data = Content::EncodeImaAdpcm(Ramp(size_t{nFrames} * c.nChannels), c.nChannels,
                                                       c.nBlockAlign, &decoded);
        // A partial last block is not counted.
        Write("a.wav", Content::WriteWav(
                           Content::ImaAdpcmWav(c.nChannels, c.nBlockAlign, 22050, data + std::string(10, 'x'))));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        ASSERT_TRUE(decoder.Open());
        EXPECT_TRUE(decoder.IsImaAdpcm());
        EXPECT_EQ(decoder.GetFormat(), c.nChannels == 1 ? 1 : 3);
        auto* pReader = Engine::DynamicCast<CWavImaAdpcmReader>(decoder.GetReader());
        ASSERT_NE(pReader, nullptr);
        EXPECT_EQ(pReader->GetSamplesPerBlock(), c.nSamplesPerBlock);
        EXPECT_EQ(decoder.GetLength(), nFrames);
        // Odd chunk sizes cross block boundaries at every offset.
        ASSERT_EQ(Content::DecodeImaAdpcm(data, c.nChannels, c.nBlockAlign), decoded);
        // 1332 bytes are whole frames in mono and stereo alike, but not a whole number of blocks
        // in any of the cases, so reads start and stop inside blocks.
        EXPECT_EQ(ReadAll(decoder, 4 * 333), Bytes(decoded));
        EXPECT_EQ(decoder.Tell(), nFrames);
    }
}

TEST_F(WavDecoder, ImaAdpcmSeekIntoABlockDecodesItOnceAndReadsOnAsAStraightRead) {
    const uint16_t nAlign = 256;
    // With 256-byte stereo blocks this is 248 nibbles per channel plus the header's sample, 249
    // frames; the four blocks hold 996.
    const uint32_t nPerBlock = Content::ImaSamplesPerBlock(2, nAlign);
    std::vector<int16_t> decoded;
    const std::string data = Content::EncodeImaAdpcm(Ramp(size_t{nPerBlock} * 4 * 2, 91), 2, nAlign, &decoded);
    Write("a.wav", Content::WriteWav(Content::ImaAdpcmWav(2, nAlign, 22050, data)));
    const std::vector<uint8_t> all = Bytes(decoded);
    struct SCase {
        uint32_t nFirstRead;
        uint32_t nSeek;
        int64_t nBlocksRead;
    };
    // nBlocksRead is what Seek itself may fetch. Frame 254 lies inside block 1, so that block is
    // read and decoded at once; frame 498 is the start of block 2, so nothing is fetched until the
    // next Read. The last row goes to frame 995, the very last one.
    const SCase cases[] = {
        {0, nPerBlock + 5, 1},
        {0, 2 * nPerBlock, 0},
        // Already inside that block: only the position moves.
        {nPerBlock + 2, nPerBlock + 100, 0},
        // Back to the start of the block being read: the next read takes it from the file again.
        {nPerBlock + 2, nPerBlock, 0},
        {10, 3 * nPerBlock + nPerBlock - 1, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nSeek);
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        ASSERT_TRUE(decoder.Open());
        // Seeking and then reading one 4-byte frame leaves the decoder in the middle of a decoded
        // block, the state the later rows depend on. Zero means a freshly opened decoder.
        if (c.nFirstRead > 0) {
            decoder.Seek(c.nFirstRead);
            std::vector<uint8_t> frame(4);
            ASSERT_EQ(decoder.Read(frame.data(), 4), 4);
        }
        // The fixture's running byte count is taken after opening and the first read, so the
        // difference below belongs to Seek alone.
        const int64_t nBefore = m_nBytesRead;
        decoder.Seek(c.nSeek);
        EXPECT_EQ(m_nBytesRead - nBefore, c.nBlocksRead * nAlign);
        EXPECT_EQ(decoder.Tell(), c.nSeek);
        EXPECT_EQ(ReadAll(decoder, 4 * 50), std::vector<uint8_t>(all.begin() + c.nSeek * 4, all.end()));
    }
}

TEST_F(WavDecoder, ImaAdpcmBlockAlignmentsWithoutRoomForDataFail) {
    struct SCase {
        uint16_t nChannels;
        uint16_t nBlockAlign;
        bool bOpens;
    };
    // The channel headers take 4 bytes each, and stereo data comes in groups of 8 bytes. Mono 4
    // and stereo 8 therefore have no data, and stereo 20 leaves 12 bytes, which is not a whole
    // number of groups. Mono 5 is the smallest that works: 3 samples a block, and 12 whole blocks
    // in 64 bytes.
    const SCase cases[] = {{1, 4, false}, {1, 0, false}, {1, 5, true}, {2, 8, false},
                           {2, 20, false}, {2, 16, true}, {2, 0, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nChannels << " channels, alignment " << c.nBlockAlign);
        SWavFile file = Content::ImaAdpcmWav(c.nChannels, 16, 8000, std::string(64, '\x11'));
        // The file is built with a valid alignment first and only the header field is changed, so
        // the data stays the same in each row.
        file.nBlockAlign = c.nBlockAlign;
        Write("a.wav", Content::WriteWav(file));
        CSampleDecoderWav decoder;
        decoder.SetName("a.wav");
        EXPECT_EQ(decoder.Open(), c.bOpens);
        if (c.bOpens) {
            EXPECT_EQ(ReadAll(decoder).size(), size_t{decoder.GetLength()} * 2 * c.nChannels);
        }
    }
}

class OggDecoder : public CSoundFilesTest {};

TEST_F(OggDecoder, TonesGiveFormatRateAndLengthAndSeekingMatchesAStraightRead) {
    struct SCase {
        int nChannels;
        uint32_t nRate;
        uint32_t nFrames;
    };
    const SCase cases[] = {{1, 22050, 20000}, {2, 44100, 30001}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nChannels);
        Write("tone.ogg", MakeOggTone(c.nChannels, c.nRate, c.nFrames));
        CSampleDecoderOgg decoder;
        decoder.SetName("tone.ogg");
        ASSERT_TRUE(decoder.Open());
        EXPECT_EQ(decoder.GetFormat(), c.nChannels == 1 ? 1 : 3);
        EXPECT_EQ(decoder.GetSampleRate(), c.nRate);
        EXPECT_EQ(decoder.GetLength(), c.nFrames);
        const int32_t nFrameBytes = 2 * c.nChannels;
        const std::vector<uint8_t> all = ReadAll(decoder);
        ASSERT_EQ(all.size(), size_t{c.nFrames} * nFrameBytes);
        // Guards against a decoder that delivers the right number of bytes but only silence, which
        // the comparisons after seeking would not notice.
        EXPECT_NE(std::count(all.begin(), all.end(), 0), static_cast<long>(all.size()));
        // The order makes the decoder go back from the end, then back again almost to the start,
        // then forward to the last 10 frames.
        for (uint32_t nFrame : {c.nFrames / 3, 1u, c.nFrames - 10}) {
            decoder.Seek(nFrame);
            EXPECT_EQ(decoder.Tell(), nFrame);
            EXPECT_EQ(ReadAll(decoder), std::vector<uint8_t>(all.begin() + nFrame * nFrameBytes, all.end()));
        }
    }
}

TEST_F(OggDecoder, AfterTheCopyToMemoryReadingGoesOnAtTheSameFrameWithTheFileClosed) {
    Write("tone.ogg", MakeOggTone(2, 22050, 12000));
    CSampleDecoderOgg decoder;
    decoder.SetName("tone.ogg");
    ASSERT_TRUE(decoder.Open());
    const std::vector<uint8_t> all = ReadAll(decoder);
    decoder.Seek(5000);
    std::vector<uint8_t> first(400);
    int32_t nFirst = 0;
    // An Ogg read may return less than was asked for, so it is repeated until all 400 bytes, 100
    // stereo frames, are there. That puts the position at 5000 + 100 = 5100.
    while (nFirst < 400)
        nFirst += decoder.Read(first.data() + nFirst, 400 - nFirst);
    decoder.CopyFileToMemory();
    EXPECT_TRUE(decoder.IsCopied());
    EXPECT_FALSE(decoder.IsFileOpen());
    // With the file gone from the fixture as well, the reads and seeks below can be served only
    // from the copy.
    m_files.clear();
    EXPECT_EQ(decoder.Tell(), 5100u);
    std::vector<uint8_t> rest = ReadAll(decoder);
    rest.insert(rest.begin(), first.begin(), first.end());
    EXPECT_EQ(rest, std::vector<uint8_t>(all.begin() + 5000 * 4, all.end()));
    decoder.Seek(0);
    EXPECT_EQ(ReadAll(decoder), all);
    // Closing drops the copy: opening again needs the file.
    decoder.Close();
    EXPECT_FALSE(decoder.IsCopied());
    EXPECT_FALSE(decoder.Open());
}

TEST_F(OggDecoder, FilesVorbisCannotReadDoNotOpen) {
    const std::string tone = MakeOggTone(1, 22050, 4000);
    // Three stages of damage: the mark alone, a cut at 60 bytes that comes just after the first
    // page (27 + 1 + 30 = 58 bytes), and the mark followed by bytes that form no page. Each passes
    // detection by its first four bytes, yet Open has to return false and close the file.
    const std::string cases[] = {"OggS", tone.substr(0, 60), "OggS" + std::string(200, 'x')};
    for (const std::string& content : cases) {
        Write("bad.ogg", content);
        CSampleDecoderOgg decoder;
        decoder.SetName("bad.ogg");
        EXPECT_FALSE(decoder.Open());
        EXPECT_FALSE(decoder.IsFileOpen());
    }
}

// The Ogg page checksum: CRC-32 of polynomial 0x04C11DB7, not reflected, over the page with its checksum field 0.
uint32_t OggPageChecksum(const std::string& page) {
    uint32_t nCrc = 0;
    for (const char c : page) {
        // The byte enters at the top of the register because this checksum works from the highest
        // bit down. It starts from 0 and has no final inversion, unlike the common CRC-32.
        nCrc ^= static_cast<uint32_t>(static_cast<uint8_t>(c)) << 24;
        for (int k = 0; k < 8; ++k)
            nCrc = (nCrc & 0x80000000u) ? (nCrc << 1) ^ 0x04C11DB7u : nCrc << 1;
    }
    return nCrc;
}

// The tone with another rate in its identification header (the first page's one packet), checksum made right.
std::string OggToneStating(uint32_t nRate) {
    std::string tone = MakeOggTone(1, 22050, 2000);
    // Byte 26 of a page is the number of entries in its segment table, which follows the 27 fixed
    // bytes. The first page has one entry, so the packet starts at 28, and that entry at byte 27
    // is the packet's size.
    const size_t nPacket = 27 + static_cast<uint8_t>(tone[26]);
    const size_t nPageSize = nPacket + static_cast<uint8_t>(tone[27]);
    for (size_t i = 0; i < 4; ++i) {
        // The rate follows the packet type (1 byte), "vorbis" (6), the version (4) and the channel
        // count (1), which makes offset 12, lowest byte first. The checksum field at 22 to 25 is
        // zeroed in the same loop, as it has to be 0 while the sum is taken.
        tone[nPacket + 12 + i] = static_cast<char>((nRate >> (8 * i)) & 0xFF);
        tone[22 + i] = 0;
    }
    const uint32_t nCrc = OggPageChecksum(tone.substr(0, nPageSize));
    for (size_t i = 0; i < 4; ++i)
        tone[22 + i] = static_cast<char>((nCrc >> (8 * i)) & 0xFF);
    return tone;
}

TEST_F(OggDecoder, RatesTheMixerDoesNotPlayDoNotOpenAndSayWhy) {
    // Writing the original rate back first proves the patched page is accepted. Without this, a
    // wrong checksum would make the cases below fail to open for another reason.
    Write("tone.ogg", OggToneStating(22050));
    CSampleDecoderOgg plain;
    plain.SetName("tone.ogg");
    ASSERT_TRUE(plain.Open()) << "the checksum is made right";
    plain.Close();
    for (const uint32_t nRate : {50u, 200001u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(nRate);
        Write("tone.ogg", OggToneStating(nRate));
        CSampleDecoderOgg decoder;
        decoder.SetName("tone.ogg");
        EXPECT_FALSE(decoder.Open());
        EXPECT_FALSE(decoder.IsFileOpen());
        EXPECT_EQ(decoder.GetError().CStr(), "Sample rate " + std::to_string(nRate) + " is outside 100..200000");
    }
}

// A sound that cannot be decoded stays silent and the game goes on; the log names its file and the reader's reason,
// once however often the sound is asked for.
TEST_F(WavDecoder, ASoundThatCannotBeDecodedIsLoggedOnceWithItsFileAndTheReason) {
    const std::string wav = Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(8, '\0'))).Str();
    std::string rate = wav;
    // Bytes 24 to 27 of the header are the rate, lowest byte first, so FF FF FF 7F reads as
    // 0x7FFFFFFF, the 2147483647 in the expected line.
    rate[24] = rate[25] = rate[26] = '\xFF';
    rate[27] = '\x7F';
    // The rows cover failures at different stages: a cut at 22, just before the channel count, a
    // rate out of range, a LIST chunk where fmt has to come, and content whose first four bytes
    // choose no decoder. All have to reach the log in the same form.
    struct SCase {
        std::string content;
        std::string line;
    } const cases[] = {
        {wav.substr(0, 22), "Can't decode sound file 'fx.wav' : Archive serialization error: Cannot read 2 bytes, "
                            "0 readed"},
        {rate, "Can't decode sound file 'fx.wav' : Sample rate 2147483647 is outside 100..200000"},
        {"RIFF" + std::string(8, 'x') + "LIST" + std::string(30, '\0'),
         "Can't decode sound file 'fx.wav' : No format chunk"},
        // Bytes that name no format stopped the game with the reader's message and no file.
        {"", "Can't decode sound file 'fx.wav' : Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : "
             "FAILED: Can't detect sample format"},
        {"ABCD" + wav.substr(4), "Can't decode sound file 'fx.wav' : Sound::CSampleDecoderBase::"
                                 "CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        Write("fx.wav", c.content);
        // The capture starts before the list is used, so a line written while opening the name is
        // counted as well.
        TestSupport::CLogCapture log;
        CSamplePartList list;
        CSampleDecoderBase::OpenSampleFile(list, "fx.wav");
        // Adding a delay and calling Prepare a second time must neither throw nor log again; the
        // comparison below allows one line for the whole sequence.
        list.AddPostDelay(0.5);
        EXPECT_FALSE(list.Prepare());
        EXPECT_FALSE(list.Prepare());
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
    }
}

// Headers of channel counts and sample widths the mixer does not play were read as 16-bit stereo or mono and played
// as noise; they stay silent now, logged with the file like any other damaged sound.
TEST_F(WavDecoder, UnsupportedChannelCountsAndSampleWidthsAreLoggedAndStaySilent)
{
    // 48 bytes are a whole number of frames for the layouts tried, for example 4 frames of 12
    // bytes with six 16-bit channels, so the data length gives no cause for a refusal.
    const std::string data(48, '\x10');
    SWavFile noAlign = Content::PcmWav(2, 16, 22050, data);
    SWavFile adpcm6 = Content::ImaAdpcmWav(1, 256, 22050, std::string(512, '\x11'));
    // The file is made as valid mono ADPCM and only its channel field is changed, which shows that
    // the channel check covers ADPCM as well as PCM.
    adpcm6.nChannels = 6;
    struct SCase {
        SWavFile file;
        // Zero the block alignment in the written bytes (the writer fills a zero field in from the others).
        bool bZeroAlign;
        const char* reason;
    } const cases[] = {
        {Content::PcmWav(0, 16, 22050, data), false, "Unsupported channel count 0"},
        {Content::PcmWav(6, 16, 22050, data), false, "Unsupported channel count 6"},
        {Content::PcmWav(2, 24, 22050, data), false, "Unsupported sample width of 24 bits"},
        {Content::PcmWav(1, 0, 22050, data), false, "Unsupported sample width of 0 bits"},
        {Content::PcmWav(1, 32, 22050, data), false, "Unsupported sample width of 32 bits"},
        {noAlign, true, "Wrong PCM block alignment 0"},
        {adpcm6, false, "Unsupported channel count 6"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string bytes = Content::WriteWav(c.file).Str();
        // Bytes 32 and 33 of the header are the block alignment; patching them after writing gets
        // round the writer's own filling in.
        if (c.bZeroAlign)
            bytes[32] = bytes[33] = '\0';
        Write("fx.wav", bytes);
        TestSupport::CLogCapture log;
        CSamplePartList list;
        CSampleDecoderBase::OpenSampleFile(list, "fx.wav");
        EXPECT_FALSE(list.Prepare());
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{std::string("Can't decode sound file 'fx.wav' : ") + c.reason}));
    }
    // The widths and counts that are played still open.
    for (const auto& [nChannels, nBits] : {std::pair{1, 8}, {1, 16}, {2, 8}, {2, 16}}) {
        // Guards the other direction: the checks above must not turn away the four layouts that
        // are supported.
        Write("fx.wav", Content::WriteWav(Content::PcmWav(nChannels, nBits, 22050, data)));
        CSamplePartList list;
        CSampleDecoderBase::OpenSampleFile(list, "fx.wav");
        EXPECT_TRUE(list.Prepare()) << nChannels << " " << nBits;
    }
}

TEST_F(OggDecoder, MoreThanTwoChannelsDoNotOpenAndSayWhy)
{
    // One and two channels run through the same steps as six, so the refusal is shown to depend on
    // the count and not on how the tone was made.
    for (const int nChannels : {1, 2, 6}) {
        SCOPED_TRACE(nChannels);
        Write("tone.ogg", MakeOggTone(nChannels, 22050, 2000));
        CSampleDecoderOgg decoder;
        decoder.SetName("tone.ogg");
        EXPECT_EQ(decoder.Open(), nChannels <= 2);
        EXPECT_EQ(decoder.GetError().CStr(),
                  nChannels <= 2 ? std::string() : "Unsupported channel count " + std::to_string(nChannels));
    }
}

TEST_F(WavDecoder, CopyToMemoryGoesOnAtTheSamePlaceAndAShortReadThrows) {
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    Write("a.wav", Content::WriteWav(Content::PcmWav(1, 8, 8000, data)));
    CSampleDecoderWav decoder;
    decoder.SetName("a.wav");
    ASSERT_TRUE(decoder.Open());
    // In 8-bit mono a frame is one byte, so frame 300 is also byte 300 of the data.
    decoder.Seek(300);
    decoder.CopyFileToMemory();
    EXPECT_FALSE(decoder.IsFileOpen());
    EXPECT_EQ(decoder.Tell(), 300u);
    EXPECT_EQ(ReadAll(decoder), Bytes(data.substr(300)));
    // A second copy changes nothing.
    decoder.CopyFileToMemory();
    EXPECT_EQ(decoder.Tell(), 1000u);

    // A file whose size claims more than it delivers.
    class CShortFile : public CMemFile {
    public:
        using CMemFile::CMemFile;
        // The copy goes by the reported size, so 10 bytes too many make its read come up short,
        // while the header and data themselves are complete.
        int GetSize() override { return CMemFile::GetSize() + 10; }
    };
    // COpener keeps only a reference to this text, so it has to outlive the opens made through it.
    const std::string content = m_files["a.wav"];
    struct COpener : CFileManager::IFileOpener {
        explicit COpener(const std::string& text) : m_text(text) {}
        CStream* Open(const Engine::CString&) override {
            return new CShortFile(m_text.data(), static_cast<int>(m_text.size()));
        }
        const std::string& m_text;
    };
    // From here on names are resolved by COpener, which ignores the name and hands out a new
    // stream over the same bytes each time.
    CFileManager::GetInstance().SetOpener(std::make_unique<COpener>(content));
    CSampleDecoderWav shortFile;
    shortFile.SetName("a.wav");
    // Opening still succeeds, so the exception below comes from the copy and not from reading the
    // header.
    ASSERT_TRUE(shortFile.Open());
    EXPECT_EQ(ErrorOf([&] { shortFile.CopyFileToMemory(); }),
              "CopyFileToMemory() : FAILED : Unable to read sample file from disk to memory");
    // After the failed copy the decoder must hold neither the file nor a partial copy.
    EXPECT_FALSE(shortFile.IsFileOpen());
    EXPECT_FALSE(shortFile.IsCopied());
}

}  // namespace
