#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every PortAudio stream of these tests goes through ALSA with the test set-up, made before the
// first test so that ALSA reads no other.
class AlsaTestConfig : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("ALSA_CONFIG_PATH", TILL_SOURCE_DIR "/platform/audio/tests/alsa-test.conf", 1);
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new AlsaTestConfig);

} // namespace
