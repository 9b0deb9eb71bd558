#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexGraph.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexObserver.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace payment {

// The Sonavex modem library: frame bytes go out as octal digits through the signal graph, and
// the reader's base-4 digits come back as bytes to the observers.
class Sonavex final : private SonavexGraph::Receiver {
public:
    static constexpr const char* kVersion = "1.3.3";
    // Exception names of the errors reported to observers (under "name" in the user info).
    static constexpr const char* kDroppedMessage = "SonavexDroppedMessageException";
    static constexpr const char* kEmptyMessage = "SonavexEmptyMessageException";

    // The process's instance on the shared audio session, made at the first call; later calls
    // subscribe the observer.
    static std::shared_ptr<Sonavex>
    getInstanceWithObserver(const std::shared_ptr<SonavexObserver>& observer);
    // An instance of its own (tests, tools).
    static std::shared_ptr<Sonavex> create(platform::audio::AudioSession& session);
    explicit Sonavex(platform::audio::AudioSession& session);
    ~Sonavex() override;

    static std::string getVersion() { return kVersion; }

    void subscribe(const std::shared_ptr<SonavexObserver>& observer);
    void unsubscribe(const std::shared_ptr<SonavexObserver>& observer);

    platform::Result<void> startAudio();
    void stopAudio();
    bool isAudioRunning() const;
    void setVolume(float volume);
    // Refused, and nothing transmitted, when the audio cannot start or the message does not
    // fit the transmitter.
    platform::Result<void> sendData(const platform::Bytes& data);

    // The graph's engine callbacks; public so that tests can feed them.
    void receiveSymbol(const std::string& symbol) override;
    void receivePrint(const std::string& line) override;

    SonavexGraph& graph() { return graph_; }

private:
    std::vector<std::shared_ptr<SonavexObserver>> currentObservers();
    void notify(const std::function<void(SonavexObserver&)>& event);
    void reportError(const std::string& name, const std::string& reason, long code);

    platform::audio::AudioSession& session_;
    const platform::audio::StreamFormat format_;

    mutable std::mutex mutex_;
    std::unique_ptr<platform::audio::DuplexStream> stream_;
    std::vector<std::weak_ptr<SonavexObserver>> observers_;
    // Last, so that its delivery thread ends before anything it calls into.
    SonavexGraph graph_{*this};
};

} // namespace payment
