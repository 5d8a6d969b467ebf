/*
 * Tests that join sound files and silences into one list and read it back as a single run of
 * frames, first at the source rate, then through a fixed-point resampler. Small WAV files with
 * known frames are written through the fixture, Build turns strings into parts, and Prepare
 * settles their lengths before they are read. A read goes on where the last one ended, so a second
 * pass needs a seek to the start. Resampled reads also carry a rate state: a step in 256ths of a
 * source frame and the fraction left over.
 */
#include "engine/sound/SampleDecoder.h"
#include "engine/sound/SamplePartList.h"
#include "engine/sound/tests/SoundFiles.h"
#include "tools/content/WavWriter.h"

#include <cstring>

namespace {

using Engine::Sound::CSampleDecoderBase;
using Engine::Sound::CSamplePartList;
using Engine::Sound::CSampleRateState;

// 8-bit frames counting up from a start value, so every frame tells where it came from.
std::string Frames8(uint32_t nCount, uint8_t nStart = 1) {
    std::string data(nCount, '\0');
    // 0x80 is the silence byte of 8-bit sound, so a frame that would hold it gets 0x81 and can't
    // pass for padding. With a start of 1 that is frame 127.
    for (uint32_t i = 0; i < nCount; ++i)
        data[i] = static_cast<char>(static_cast<uint8_t>(nStart + i) == 0x80 ? 0x81 : nStart + i);
    return data;
}

// 16-bit stereo frames numbered by their index in both channels.
std::string Frames16Stereo(uint32_t nCount) {
    TestSupport::CByteWriter out;
    // The right channel is the bitwise complement of the left, so frame 5 holds 5 and 65530 and
    // swapped channels show up.
    for (uint32_t i = 0; i < nCount; ++i)
        out.U16(static_cast<uint16_t>(i)).U16(static_cast<uint16_t>(i ^ 0xFFFF));
    return out.Str();
}

class SamplePartList : public CSoundFilesTest {
protected:
    // A WAV file part of the list; "delay:S" and "post:S" add silences instead.
    void Build(CSamplePartList& list, const std::vector<std::string>& parts) {
        // The result of opening a file is not looked at here. A missing file shows up later, when
        // Prepare returns false.
        for (const std::string& part : parts) {
            // rfind from position 0 can match only at the very start, which makes this a prefix
            // test. stod also accepts "nan" and "-1", which the length test relies on.
            if (part.rfind("delay:", 0) == 0)
                list.AddDelay(std::stod(part.substr(6)));
            else if (part.rfind("post:", 0) == 0)
                list.AddPostDelay(std::stod(part.substr(5)));
            else
                CSampleDecoderBase::OpenSampleFile(list, part.c_str());
        }
    }
    void WriteWav8(const std::string& name, const std::string& data, uint32_t nRate = 22050) {
        Write(name, Content::WriteWav(Content::PcmWav(1, 8, nRate, data)));
    }
    std::string ReadBytes(CSamplePartList& list, int32_t nBytes, bool bLoop, int32_t* pCount = nullptr) {
        // Bytes that Read leaves alone stay question marks and stand out in a comparison. n goes
        // in as the bytes asked for and comes back as the bytes of sound delivered, while the
        // whole buffer is returned with any silence behind them.
        std::string out(static_cast<size_t>(nBytes), '?');
        int32_t n = nBytes;
        EXPECT_TRUE(list.Read(out.data(), n, bLoop));
        if (pCount)
            *pCount = n;
        return out;
    }
};

TEST_F(SamplePartList, SilencesTakeTheirLengthsFromTheFileAndTheTotal) {
    WriteWav8("two.wav", std::string(44100, 'a'));
    WriteWav8("long.wav", std::string(77175, 'a'));
    struct SCase {
        std::vector<std::string> parts;
        bool bPrepared;
        std::vector<uint32_t> lengths;
    };
    // At 22050 Hz two.wav lasts 2 s and long.wav 3.5 s. A delay of 0.5 s is 11025 frames. A post
    // delay names the total to reach, not its own length: 0.5 s and 2 s padded to 3 s need 66150 -
    // 55125 = 11025 frames. long.wav is already past 3 s, so its padding has length 0 but remains
    // a part.
    const SCase cases[] = {
        {{"delay:0.5", "two.wav"}, true, {11025, 44100}},
        {{"delay:0.5", "two.wav", "post:3"}, true, {11025, 44100, 11025}},
        {{"long.wav", "post:3"}, true, {77175, 0}},
        // Padding short by less than 0.01 s adds nothing.
        {{"two.wav", "post:2.009"}, true, {44100, 0}},
        {{"two.wav", "post:2.5"}, true, {44100, 11025}},
        {{"delay:0.5"}, false, {}},
        {{"post:1"}, false, {}},
        {{"missing.wav", "delay:1"}, false, {}},
        // A delay that is no length at all is none.
        {{"delay:nan", "two.wav"}, true, {0, 44100}},
        {{"delay:-1", "two.wav"}, true, {0, 44100}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.parts.front());
        CSamplePartList list;
        Build(list, c.parts);
        // Silences take their rate and format from a file, so lists in which no file was opened
        // fail here and have no lengths to check.
        ASSERT_EQ(list.Prepare(), c.bPrepared);
        if (!c.bPrepared)
            continue;
        uint32_t nTotal = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(list.GetPart(static_cast<int32_t>(i))->GetLength(), c.lengths[i]) << "part " << i;
            EXPECT_EQ(list.GetPart(static_cast<int32_t>(i))->GetSampleRate(), 22050u);
            EXPECT_EQ(list.GetPart(static_cast<int32_t>(i))->GetFormat(), 0);
            nTotal += c.lengths[i];
        }
        EXPECT_EQ(list.GetTotalLength(), nTotal);
        EXPECT_EQ(list.GetLength(CSampleRateState{}), nTotal);
        EXPECT_EQ(list.GetSampleRate(44100), 44100u);
    }
}

TEST_F(SamplePartList, ReadingCrossesThePartsAndEndsWithUncountedSilence) {
    WriteWav8("a.wav", Frames8(100), 1000);
    // 40 bytes of 16-bit mono are 20 frames, or 0.02 s at 1000 Hz. Padding to 0.04 s adds 20
    // frames, which makes 80 bytes in all.
    Write("b.wav", Content::WriteWav(Content::PcmWav(1, 16, 1000, std::string(40, '\x11'))));
    struct SCase {
        std::vector<std::string> parts;
        int32_t nAsk;
        int32_t nRead;
        std::string expected;
    };
    // In the first case 10 frames of delay and 100 of sound answer an ask for 115 bytes with a
    // count of 110, and the last 5 bytes are silence. The filler depends on the format: 0x80 for
    // 8-bit sound, 0 for 16-bit.
    const SCase cases[] = {
        {{"delay:0.01", "a.wav"}, 115, 110, std::string(10, '\x80') + Frames8(100) + std::string(5, '\x80')},
        {{"a.wav"}, 150, 100, Frames8(100) + std::string(50, '\x80')},
        {{"b.wav", "post:0.04"}, 120, 80, std::string(40, '\x11') + std::string(80, '\0')},
    };
    for (const SCase& c : cases) {
        CSamplePartList list;
        Build(list, c.parts);
        ASSERT_TRUE(list.Prepare());
        int32_t nRead = 0;
        EXPECT_EQ(ReadBytes(list, c.nAsk, false, &nRead), c.expected);
        EXPECT_EQ(nRead, c.nRead);
        // At the end every later read delivers nothing and silence only.
        EXPECT_EQ(ReadBytes(list, 4, false, &nRead), std::string(4, c.expected.back()));
        EXPECT_EQ(nRead, 0);
    }
}

TEST_F(SamplePartList, LoopingReadsWrapCountTheWrapsAndReachPastTheTotal) {
    WriteWav8("a.wav", Frames8(10), 1000);
    CSamplePartList list;
    Build(list, {"delay:0.005", "a.wav"});
    ASSERT_TRUE(list.Prepare());
    // 0.005 s at 1000 Hz is 5 frames, so a lap is 15 bytes and the delay is heard again after a
    // wrap.
    const std::string lap = std::string(5, '\x80') + Frames8(10);
    int32_t nRead = 0;
    EXPECT_EQ(ReadBytes(list, 40, true, &nRead), lap + lap + lap.substr(0, 10));
    EXPECT_EQ(nRead, 40);
    EXPECT_EQ(list.GetLoopCount(), 2);
    // 40 frames are two laps of 15 and 10 more. The plain position is the place within the lap;
    // the looped one adds the laps, 2 * 15 + 10.
    EXPECT_EQ(list.GetPosition(false), 10u);
    EXPECT_EQ(list.GetPosition(true), 40u);
    // Seeking starts the count again.
    list.Seek(3);
    EXPECT_EQ(list.GetLoopCount(), 0);
    EXPECT_EQ(list.GetPosition(true), 3u);
}

TEST_F(SamplePartList, SeekFindsThePartAndAFramePastTheEndLandsOnTheLastFrame) {
    WriteWav8("a.wav", Frames8(100), 1000);
    CSamplePartList list;
    Build(list, {"delay:0.02", "a.wav"});
    ASSERT_TRUE(list.Prepare());
    struct SCase {
        uint32_t nFrame;
        int32_t nPart;
        uint64_t nPosition;
        char first;
    };
    // The delay fills frames 0 to 19 and the file frames 20 to 119, so frame 70 is frame 50 of the
    // file, with the value 51.
    const SCase cases[] = {{0, 0, 0, '\x80'}, {19, 0, 19, '\x80'}, {20, 1, 20, 1}, {70, 1, 70, 51},
                           {119, 1, 119, 100}, {120, 1, 119, 100}, {1000000, 1, 119, 100}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nFrame);
        list.Seek(c.nFrame);
        EXPECT_EQ(list.GetCurrentPart(), c.nPart);
        EXPECT_EQ(list.GetPosition(false), c.nPosition);
        // The read comes last because it moves the position checked above.
        EXPECT_EQ(ReadBytes(list, 1, false)[0], c.first);
    }
}

TEST_F(SamplePartList, ListsThatHoldNoFramesReadNothingAndLoopingReadsStillReturn) {
    WriteWav8("empty.wav", "");
    CSamplePartList none;
    int32_t n = 8;
    char buffer[8];
    // Looping is the hard case: without frames a wrap makes no progress, so a read that wrapped
    // until the ask was filled would never return.
    EXPECT_TRUE(none.Read(buffer, n, true));
    EXPECT_EQ(n, 0);
    none.Seek(5);
    EXPECT_EQ(none.GetPosition(true), 0u);
    EXPECT_EQ(none.GetLength(CSampleRateState{}), 0u);
    EXPECT_EQ(none.GetSampleRate(44100), 0u);

    for (const std::vector<std::string>& parts :
         {std::vector<std::string>{"empty.wav"}, std::vector<std::string>{"empty.wav", "post:0"}}) {
        CSamplePartList list;
        Build(list, parts);
        // A file without frames still supplies a format. Prepare therefore succeeds and reads fill
        // the buffer with 8-bit silence, although the count is 0.
        ASSERT_TRUE(list.Prepare());
        EXPECT_EQ(list.GetSampleRate(44100), 0u);
        int32_t nRead = 0;
        EXPECT_EQ(ReadBytes(list, 8, true, &nRead), std::string(8, '\x80'));
        EXPECT_EQ(nRead, 0);
        CSampleRateState rate{128, 0};
        // The last read left 0 here, and the variable is also the size of the next ask.
        nRead = 8;
        EXPECT_TRUE(list.ReadResampled(rate, buffer, nRead, true));
        EXPECT_EQ(nRead, 0);
    }
}

TEST(SampleResampling, FramesAreTakenAtTheFixedPointStep) {
    struct SCase {
        std::string source;
        uint32_t nStep;
        uint32_t nStart;
        uint32_t nCount;
        std::string expected;
    };
    // Output frame k is source frame (start + k * step) / 256, rounded down. Step 384 from 128
    // gives 128, 512 and 896, which are frames 0, 2 and 3, or ACD.
    const SCase cases[] = {
        {"ABC", 128, 0, 6, "AABBCC"},
        {"ABC", 128, 64, 6, "AABBCC"},
        {"ABC", 128, 0, 5, "AABBC"},
        {"ABC", 128, 128, 4, "ABBC"},
        {"ABCDE", 512, 0, 3, "ACE"},
        {"ABCDE", 256, 0, 5, "ABCDE"},
        {"ABCDE", 384, 128, 3, "ACD"},
        {"ABCDE", 1, 255, 3, "ABB"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.expected);
        // Every frame width copies whole frames: widen each letter into a frame of that many bytes.
        for (int nWidth : {1, 2, 4}) {
            std::string source, expected;
            for (char ch : c.source)
                source.append(static_cast<size_t>(nWidth), ch);
            for (char ch : c.expected)
                expected.append(static_cast<size_t>(nWidth), ch);
            // The three spare bytes must keep their dashes, or the resampler wrote past nCount
            // frames.
            std::string out(expected.size() + 3, '-');
            auto resample = nWidth == 1   ? &Engine::Sound::ResampleFrames1
                            : nWidth == 2 ? &Engine::Sound::ResampleFrames2
                                          : &Engine::Sound::ResampleFrames4;
            resample(c.nCount, source.data(), c.nStep, out.data(), c.nStart);
            EXPECT_EQ(out, expected + "---") << nWidth << "-byte frames";
        }
    }
}

TEST(SampleResampling, StepsComeFromTheRatesAndNeverReachZero) {
    // The step is source rate * 256 / output rate, rounded down: 32000 * 256 / 44100 is 185.76, so
    // 185. At 100 Hz that would be 0, which never moves on, so the result is 1. At 4000000000 Hz
    // the product needs more than 32 bits, though the step fits.
    EXPECT_EQ(CSampleRateState::ComputeStep(22050, 44100), 128u);
    EXPECT_EQ(CSampleRateState::ComputeStep(44100, 22050), 512u);
    EXPECT_EQ(CSampleRateState::ComputeStep(44100, 44100), 256u);
    EXPECT_EQ(CSampleRateState::ComputeStep(32000, 44100), 185u);
    EXPECT_EQ(CSampleRateState::ComputeStep(100, 44100), 1u);
    EXPECT_EQ(CSampleRateState::ComputeStep(4000000000u, 1000), 1024000000u);
}

TEST_F(SamplePartList, ResampledLengthSeekAndReadsFollowTheStep) {
    Write("a.wav", Content::WriteWav(Content::PcmWav(1, 8, 22050, Frames8(22050))));
    CSamplePartList list;
    Build(list, {"a.wav"});
    ASSERT_TRUE(list.Prepare());
    CSampleRateState rate{CSampleRateState::ComputeStep(22050, 44100), 0};
    EXPECT_EQ(list.GetLength(rate), 44100u);
    // Output frame 2001 at step 128 lies at 256128, which is 1000 whole source frames and a
    // fraction of 128.
    list.SeekResampled(rate, 2001);
    EXPECT_EQ(list.GetPosition(false), 1000u);
    EXPECT_EQ(rate.m_nFraction, 128u);
    // A step of 0 reads as the smallest step.
    EXPECT_EQ(list.GetLength(CSampleRateState{0, 0}), 22050u * 256);

    Write("e.wav", Content::WriteWav(Content::PcmWav(1, 8, 22050, "ABCDE")));
    CSamplePartList letters;
    Build(letters, {"e.wav"});
    ASSERT_TRUE(letters.Prepare());
    CSampleRateState half{512, 0};
    std::string out(3, '-');
    int32_t n = 3;
    ASSERT_TRUE(letters.ReadResampled(half, out.data(), n, false));
    EXPECT_EQ(out.substr(0, static_cast<size_t>(n)), "ACE");
}

TEST_F(SamplePartList, ChunkedResampledReadsMatchTheWholeDecodeAndNeverExceedTheAsk) {
    const uint32_t nFrames = 6000;
    Write("s.wav", Content::WriteWav(Content::PcmWav(2, 16, 22050, Frames16Stereo(nFrames))));
    for (uint32_t nStep : {128u, 160u, 384u, 512u, 1u, 256u}) {
        SCOPED_TRACE(nStep);
        CSamplePartList list;
        Build(list, {"s.wav"});
        ASSERT_TRUE(list.Prepare());
        std::vector<uint8_t> whole;
        ASSERT_TRUE(list.DecodeAllResampled(CSampleRateState{nStep, 0}, whole));
        // GetLength counts output frames, and a 16-bit stereo frame takes 4 bytes. Step 160 gives
        // 6000 * 256 / 160 = 9600 frames, or 38400 bytes.
        EXPECT_EQ(whole.size(), size_t{list.GetLength(CSampleRateState{nStep, 0})} * 4);
        list.Seek(0);
        // One rate state serves the whole chunked pass, so the fraction left by one read is where
        // the next begins. At step 384 a chunk with an odd number of frames ends halfway into a
        // source frame.
        CSampleRateState rate{nStep, 0};
        std::vector<uint8_t> chunked;
        // Asks grow from 1 to 997 frames and then start over, so chunk borders keep shifting. A
        // count of 0 ends the loop; the bound only stops a read that would go on for ever.
        for (int nChunk = 0; nChunk < 100000; ++nChunk) {
            const int32_t nAsk = 4 * (1 + nChunk % 997);
            std::vector<uint8_t> buffer(static_cast<size_t>(nAsk));
            int32_t n = nAsk;
            ASSERT_TRUE(list.ReadResampled(rate, buffer.data(), n, false));
            ASSERT_LE(n, nAsk);
            if (n == 0)
                break;
            chunked.insert(chunked.end(), buffer.begin(), buffer.begin() + n);
        }
        EXPECT_EQ(chunked, whole);
    }
}

TEST_F(SamplePartList, LoopingResampledReadsRepeatTheSoundAndCountWholeLaps) {
    // 600 * 256 is evenly divisible by the steps 128, 384 and 512. A lap is then a whole 1200, 400
    // or 300 output frames, and the modulo below can compare later laps with the first.
    const uint32_t nFrames = 600;
    Write("s.wav", Content::WriteWav(Content::PcmWav(2, 16, 22050, Frames16Stereo(nFrames))));
    struct SCase {
        uint32_t nStep;
        int32_t nChunk;
    };
    // A chunk of exactly one lap at step 512 ends each read on the lap's last frame: the wrap is consumed without
    // the read crossing it.
    const SCase cases[] = {{128, 700}, {512, 700}, {512, 1200}, {384, 4 * 400}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.nStep << ", chunk " << c.nChunk);
        CSamplePartList list;
        Build(list, {"s.wav"});
        ASSERT_TRUE(list.Prepare());
        std::vector<uint8_t> lap;
        ASSERT_TRUE(list.DecodeAllResampled(CSampleRateState{c.nStep, 0}, lap));
        list.Seek(0);
        CSampleRateState rate{c.nStep, 0};
        std::vector<uint8_t> looped;
        while (looped.size() < lap.size() * 3) {
            std::vector<uint8_t> buffer(static_cast<size_t>(c.nChunk));
            int32_t n = c.nChunk;
            ASSERT_TRUE(list.ReadResampled(rate, buffer.data(), n, true));
            ASSERT_EQ(n, c.nChunk);
            looped.insert(looped.end(), buffer.begin(), buffer.end());
        }
        for (size_t i = 0; i < looped.size(); i += 4)
            ASSERT_EQ(std::memcmp(&looped[i], &lap[i % lap.size()], 4), 0) << "frame " << i / 4;
        // Multiplying before dividing loses no half frames early. At step 128, 21 chunks of 700
        // bytes are 3675 output frames, and 3675 * 128 / 256 is 1837 source frames: 3 laps and 37
        // frames.
        const uint64_t nConsumed = looped.size() / 4 * c.nStep / 256;
        EXPECT_EQ(list.GetLoopCount(), static_cast<int32_t>(nConsumed / nFrames));
        EXPECT_EQ(list.GetPosition(true), nConsumed);
    }
}

}  // namespace
