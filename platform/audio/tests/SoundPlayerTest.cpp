/*
 * Plays generated sound files through SoundPlayer into one end of a loopback and compares them
 * with what a reader on the other end heard. The reader runs from clock 0, so positions in `heard`
 * are clock positions. Sound moves when the loopback advances, but the end of a play is reported
 * on the main queue; runUntil drives both. Other tests cover conversion to the stream format,
 * stopping, and the refusal of broken files.
 */
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/tests/TempDir.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::audio;

namespace {

// Static, so that the sink can reach it without a capture; the fixture empties it for each test.
std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// `format` joins a container and a sample encoding. The write call counts single samples, not
// frames, so the interleaved vector's size is passed as it is.
void writeSound(const std::filesystem::path& path, int format, int rate, int channels,
                const std::vector<int16_t>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_write_short(file, interleaved.data(), sf_count_t(interleaved.size()));
    sf_close(file);
}

// The lowest `bytes` bytes of the value, least significant first, as WAV fields need them: 44100
// is 0xAC44 and becomes 44 AC 00 00.
std::string le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

// A PCM WAV header with the given fields and `dataBytes` announced in the data chunk.
std::string wavHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
    // Bytes in one frame: 2 for 16-bit mono, 18 for nine channels.
    uint16_t align = uint16_t(channels * bits / 8);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk's head make 36, plus the data. The whole header is 44 bytes long.
    return "RIFF" + le(36 + dataBytes, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
           le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2) +
           "data" + le(dataBytes, 4);
}

std::vector<int16_t> pattern(std::size_t count) {
    // Starts -32768, -24849, -16930. The factor is odd, so no value repeats within 65536 samples,
    // and a lost, doubled or shifted sample breaks the comparison.
    std::vector<int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = int16_t((int(i) * 7919) % 65536 - 32768);
    return samples;
}

struct SoundPlayerTest : ::testing::Test {
    test::TempDir dir;
    UserDefaults defaults{dir / "defaults.json"};
    HeadlessLoop loop;
    SampleLoopback loopback;
    AudioSession session{loopback.hostEnd(), std::make_shared<TestRouteSource>(), defaults};
    std::vector<int16_t> heard;
    // Declared last and so destroyed first: its callback writes to `heard`.
    std::unique_ptr<DuplexStream> reader;

    SoundPlayerTest() {
        logged().clear();
        setLogSink([](std::string_view line) { logged().emplace_back(line); });
        StreamCallbacks callbacks;
        callbacks.input = [this](ConstAudioBlock block) {
            heard.insert(heard.end(), block.int16().begin(), block.int16().end());
        };
        // Started before a test can advance the clock, so nothing played is missed.
        reader = std::move(
            *loopback.deviceEnd()->openStream(StreamFormat::int16Mono(), std::move(callbacks)));
        EXPECT_TRUE(reader->start().ok());
    }
    ~SoundPlayerTest() override { setLogSink(nullptr); }

    // Runs the loopback and the main queue together until `done` holds.
    bool runUntil(const std::function<bool()>& done) {
        // The queue is emptied before each look at `done`, since a play's end arrives there and
        // would otherwise never be seen. It gives up after five seconds of sound, 220500 frames.
        return loopback.advanceUntil(
            [&] {
                loop.runPending();
                return done();
            },
            44100 * 5);
    }
};

} // namespace

TEST_F(SoundPlayerTest, PlaysTheFileOnceAndTheFarEndHearsEverySample) {
    auto samples = pattern(3000);
    writeSound(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples);
    auto player = SoundPlayer::create(dir / "tone.wav", session);
    ASSERT_TRUE(player.ok());
    std::vector<bool> finished;

    ASSERT_TRUE((*player)->play([&](bool ok) { finished.push_back(ok); }).ok());
    EXPECT_TRUE((*player)->isPlaying());
    ASSERT_TRUE(runUntil([&] { return !finished.empty(); }));
    // The end is reported once the last sample went out; the far end has heard it by the
    // end of that block.
    loopback.advance(441 * 2);
    loop.runPending();

    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_FALSE((*player)->isPlaying());
    ASSERT_GE(heard.size(), samples.size());
    // The sound is played before the clock first moves, so its first sample is the first one
    // heard. The way to float and back keeps 16-bit values exact.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + long(samples.size()), heard.end(),
                            [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(logged().empty());

    // Once more from the start.
    heard.clear();
    ASSERT_TRUE((*player)->play([&](bool ok) { finished.push_back(ok); }).ok());
    // The player has to work again after a finished play; the second report makes the count two.
    ASSERT_TRUE(runUntil([&] { return finished.size() == 2; }));
    loopback.advance(441 * 2);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin()));
}

TEST_F(SoundPlayerTest, StereoAndOtherRatesAreConvertedToTheStreamFormat) {
    // Left and right differ; the mono far end hears the left channel.
    std::vector<int16_t> stereo;
    for (int16_t s : pattern(400)) {
        stereo.push_back(s);
        // The right channel is minus half the left. The negation is done in int, so -32768 does
        // not overflow and gives 16384.
        stereo.push_back(int16_t(-s / 2));
    }
    writeSound(dir / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, stereo);
    auto sound = SoundFile::readWav(dir / "stereo.wav");
    ASSERT_TRUE(sound.ok());
    // Half the rate: twice the frames, the originals on the even ones.
    ASSERT_EQ(sound->frames(), 799u);
    for (std::size_t i = 0; i < 400; ++i) {
        // Original frame i lies at frame 2i of the result, and with two channels at samples 4i and
        // 4i + 1: frame 3 is found at 12 and 13. The 799 frames are the 400 originals and the 399
        // between them.
        ASSERT_EQ(sound->samples()[4 * i], float(stereo[2 * i]) / 32768.0f);
        ASSERT_EQ(sound->samples()[4 * i + 1], float(stereo[2 * i + 1]) / 32768.0f);
    }
}

TEST_F(SoundPlayerTest, StoppedOrRefusedPlaysReportNoEnd) {
    writeSound(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, pattern(2000));
    auto samples = pattern(2000);
    auto player = *SoundPlayer::create(dir / "tone.wav", session);
    int finished = 0;
    ASSERT_TRUE(player->play([&](bool) { ++finished; }).ok());
    // Shares the counter with the first play, so a report from the refused one would show up too.
    auto again = player->play([&](bool) { ++finished; });
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().is(AudioError::domain, AudioError::AlreadyRunning));

    loopback.advance(441);
    player->stop();
    // 2000 samples fill less than five blocks, so ten more give a play that had not really stopped
    // time to finish and report.
    loopback.advance(441 * 10);
    loop.runPending();

    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(player->isPlaying());
    // Only the two blocks rendered before the stop went out.
    ASSERT_EQ(heard.size(), 441u * 11);
    // 882 is two blocks of 441, well short of the 2000 samples, so the stop cuts the sound in the
    // middle.
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 882, heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + 882, heard.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SoundPlayerTest, MalformedFilesAreRefusedWithOneLogLine) {
    std::vector<int16_t> one(1, 100);
    // `make` puts the bad file at the path it is given, or nothing at all for the missing one.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"missing",
         [](const auto&) {
         }},
        {"folder",
         [](const auto& p) {
             std::filesystem::create_directory(p);
         }},
        {"empty",
         [](const auto& p) {
             writeFile(p, "");
         }},
        {"text",
         [](const auto& p) {
             writeFile(p, "hello, this is no sound at all");
         }},
        {"riff without chunks",
         [](const auto& p) {
             // The size of 4 covers just the word "WAVE": a consistent RIFF file with no format
             // and no data.
             writeFile(p, "RIFF" + le(4, 4) + "WAVE");
         }},
        {"cut in the header",
         [](const auto& p) {
             // 30 of the 44 header bytes, which ends inside the fmt chunk.
             writeFile(p, wavHeader(1, 44100, 16, 2).substr(0, 30));
         }},
        {"no channels",
         [](const auto& p) {
             // The two announced bytes are there, so the channel count is what is wrong.
             writeFile(p, wavHeader(0, 44100, 16, 2) + "ab");
         }},
        {"no samples",
         [](const auto& p) {
             writeFile(p, wavHeader(1, 44100, 16, 0));
         }},
        {"nine channels",
         [](const auto& p) {
             // 18 bytes are one full frame of nine 16-bit channels, so the data itself is
             // complete.
             writeFile(p, wavHeader(9, 44100, 16, 18) + std::string(18, 'x'));
         }},
        {"data claimed but absent",
         [](const auto& p) {
             // Announces almost 2 GiB, but the file ends after its header.
             writeFile(p, wavHeader(1, 44100, 16, 0x7FFFFFF0));
         }},
        {"not a WAV",
         [&](const auto& p) {
             // Sound that is valid in itself, stored under a .wav name: the content decides, not
             // the extension.
             writeSound(p, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, one);
         }},
        {"too long",
         [](const auto& p) {
             // 61 seconds at 8000 Hz and one byte a sample: a well-formed file of less than half a
             // megabyte, refused for its length.
             writeSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1,
                        std::vector<int16_t>(61 * 8000, 0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir / (std::string(c.name) + ".wav");
        c.make(path);
        // Cleared after the file is made, so that the single line expected comes from create.
        logged().clear();
        auto player = SoundPlayer::create(path, session);
        ASSERT_FALSE(player.ok());
        EXPECT_TRUE(player.error().is(AudioError::domain, AudioError::BadSoundFile));
        // An ASSERT, because the next check reads the first line.
        ASSERT_EQ(logged().size(), 1u);
        EXPECT_NE(logged()[0].find(path.string()), std::string::npos);
    }
}
