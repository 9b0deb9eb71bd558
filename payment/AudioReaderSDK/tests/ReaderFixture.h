#pragma once

#include "ScriptedReaderStream.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/keychain/FileKeychain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <unistd.h>

namespace payment::test {

// A driver on a scripted reader, its waits on the loop's virtual clock, its keys in a keychain
// file of its own.
class ReaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        keyFolder = std::filesystem::temp_directory_path() /
                    ("asc-keys-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(keyFolder);
        keychain = std::make_shared<platform::FileKeychain>(keyFolder / "keys.json");
        stream->open();
        reader =
            AudioSmartCardReader::create(stream, clock, std::make_shared<ASCKeyStore>(keychain));
    }
    void TearDown() override {
        platform::globalQueue().sync([] {});
        loop.runPending();
        reader.reset();
        std::filesystem::remove_all(keyFolder);
    }

    // The reader answers every command frame with `status` and `data`; keep-alive bytes get no
    // answer.
    void answerAll(uint8_t status, const platform::Bytes& data = {}) {
        stream->onWrite = [status, data](const platform::Bytes& written) {
            return isFrame(written) ? std::optional(buildResponseFrame(status, data))
                                    : std::nullopt;
        };
    }
    // Answers per sub-command of type 1.
    void answerSystem(std::map<int, platform::Bytes> replies) {
        stream->onWrite =
            [replies](const platform::Bytes& written) -> std::optional<platform::Bytes> {
            if (!isFrame(written) || !replies.count(written[3])) {
                return std::nullopt;
            }
            return buildResponseFrame(0, replies.at(written[3]));
        };
    }
    static bool isFrame(const platform::Bytes& written) { return written.size() >= 8; }
    static platform::Bytes dataOf(const platform::Bytes& frame) {
        return platform::Bytes(frame.begin() + 6, frame.end() - 2);
    }

    template <typename F> auto inThread(F work) { return std::async(std::launch::async, work); }
    // Moves the clock once the code under test waits on it.
    void advanceWhenWaiting(double secondsToMove) {
        ASSERT_TRUE(clock->waitForWaiters(1, std::chrono::seconds(10)));
        clock->set(clock->now() + platform::seconds(secondsToMove));
    }

    platform::HeadlessLoop loop;
    std::shared_ptr<platform::VirtualClock> clock = loop.virtualClock();
    std::shared_ptr<ScriptedReaderStream> stream = std::make_shared<ScriptedReaderStream>(clock);
    std::filesystem::path keyFolder;
    std::shared_ptr<platform::FileKeychain> keychain;
    std::shared_ptr<AudioSmartCardReader> reader;
};

} // namespace payment::test
