/*
 * Runs a duplex audio stream through the signal graph and turns what the graph decodes into
 * observer calls. Outgoing bytes pass through sendData, which starts the audio if needed, to the
 * graph as digits; decoded digits and posted lines come back through receiveSymbol and
 * receivePrint, which sort them into events. One mutex guards the stream and the observer list,
 * and events go out without it held. Observers are held weakly, so subscribing does not keep one
 * alive.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/Sonavex.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/Converter.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <regex>

namespace payment {

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Lines our signal objects post about their own trouble: they are logged, and never mistaken
// for the line of a message sent (which only needs a hexadecimal digit somewhere).
bool isObjectDiagnostic(const std::string& line) {
    return startsWith(line, "WARNING:") || startsWith(line, "need dsp on") ||
           startsWith(line, "yousend~:") || startsWith(line, "youreceive~:");
}

} // namespace

std::shared_ptr<Sonavex>
Sonavex::getInstanceWithObserver(const std::shared_ptr<SonavexObserver>& observer) {
    // Held across creation and subscription, so two first callers cannot each build an instance.
    static std::mutex classLock;
    static std::shared_ptr<Sonavex> instance;
    std::lock_guard lock(classLock);
    if (!instance) {
        instance = create(platform::audio::AudioSession::sharedInstance());
    }
    if (observer) {
        instance->subscribe(observer);
    }
    return instance;
}

std::shared_ptr<Sonavex> Sonavex::create(platform::audio::AudioSession& session) {
    return std::make_shared<Sonavex>(session);
}

Sonavex::Sonavex(platform::audio::AudioSession& session)
    : session_(session), format_(platform::audio::StreamFormat::float32Stereo()) {
    session_.setMode(platform::audio::SessionMode::Measurement);
}

Sonavex::~Sonavex() {
    // The stream's callbacks capture a bare this, so the stream has to stop before the members go.
    stopAudio();
}

void Sonavex::subscribe(const std::shared_ptr<SonavexObserver>& observer) {
    std::lock_guard lock(mutex_);
    for (const auto& known : observers_) {
        if (known.lock() == observer) {
            return;
        }
    }
    observers_.push_back(observer);
}

void Sonavex::unsubscribe(const std::shared_ptr<SonavexObserver>& observer) {
    std::lock_guard lock(mutex_);
    // Observers that have expired are swept out in the same pass.
    std::erase_if(observers_, [&](const auto& known) {
        auto alive = known.lock();
        return !alive || alive == observer;
    });
}

// The mutex is not recursive: calling observers from a strong copy, after it is released, lets one
// subscribe or unsubscribe from inside an event.
std::vector<std::shared_ptr<SonavexObserver>> Sonavex::currentObservers() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<SonavexObserver>> alive;
    for (const auto& observer : observers_) {
        if (auto strong = observer.lock()) {
            alive.push_back(std::move(strong));
        }
    }
    return alive;
}

void Sonavex::notify(const std::function<void(SonavexObserver&)>& event) {
    auto observers = currentObservers();
    for (const auto& observer : observers) {
        event(*observer);
    }
    // An observer let go here could take this library with it, and the graph's delivery thread,
    // on which this runs, cannot join itself.
    platform::globalQueue().async([observers = std::move(observers)] {});
}

platform::Result<void> Sonavex::startAudio() {
    std::lock_guard lock(mutex_);
    if (!stream_) {
        // The graph is set up before the stream exists, since the callbacks use it once the stream
        // starts. If this or the opening fails, stream_ stays empty and the next call begins
        // again.
        if (auto graph = graph_.dsp(static_cast<float>(format_.sampleRate), format_.framesPerBlock);
            !graph) {
            return graph.error();
        }
        platform::audio::StreamCallbacks callbacks;
        callbacks.input = [this](platform::audio::ConstAudioBlock block) {
            graph_.process(block.float32());
        };
        callbacks.output = [this](platform::audio::AudioBlock block) {
            graph_.render(block.float32());
        };
        auto stream = session_.openStream(format_, std::move(callbacks));
        if (!stream) {
            return stream.error();
        }
        stream_ = std::move(*stream);
    }
    // A stream stopped by stopAudio is kept, so a restart only starts it again, without a new
    // set-up of the graph.
    if (!stream_->isRunning()) {
        if (auto started = stream_->start(); !started) {
            return started.error();
        }
    }
    session_.outputVolume().setVolume(100.0f);
    return {};
}

void Sonavex::stopAudio() {
    std::lock_guard lock(mutex_);
    if (stream_) {
        stream_->stop();
        // No callback runs once stop has returned.
        graph_.discardOutput();
    }
}

bool Sonavex::isAudioRunning() const {
    std::lock_guard lock(mutex_);
    return stream_ && stream_->isRunning();
}

void Sonavex::setVolume(float volume) {
    session_.outputVolume().setVolume(volume);
}

platform::Result<void> Sonavex::sendData(const platform::Bytes& data) {
    // isAudioRunning releases the mutex before startAudio takes it; one lock held over both would
    // deadlock.
    if (!isAudioRunning()) {
        if (auto started = startAudio(); !started) {
            return started.error();
        }
    }
    return graph_.messageToEncode(Converter::bytesToInv3Hex(data));
}

void Sonavex::receiveSymbol(const std::string& symbol) {
    static const std::regex digits("[0-7]+");
    // The search is not anchored: one digit from 0 to 7 anywhere lets the text through to the
    // converter, whose failure then reaches observers as onError.
    if (startsWith(symbol, "msg") || !std::regex_search(symbol, digits)) {
        return;
    }
    auto bytes = Converter::Inv4HexToBytes(symbol);
    notify([&](SonavexObserver& observer) {
        if (bytes) {
            observer.onReceive(*bytes);
        } else {
            observer.onError(bytes.error());
        }
    });
}

void Sonavex::receivePrint(const std::string& line) {
    static const std::regex ignored("set_message|sent|msg");
    static const std::regex hexadecimal("[0-9a-f]+");
    if (std::regex_search(line, ignored)) {
        return;
    }
    // Order matters from here on: the last test accepts any line with a digit or a letter from a
    // to f, and "drop message" has several, so the known lines must be caught first. "message
    // done" matches none of the earlier tests, contains a d, and so is reported as sent.
    if (startsWith(line, "ready")) {
        notify([](SonavexObserver& observer) { observer.onLibReady(); });
    } else if (line == signalPostText(SignalPost::DropMessage, 0)) {
        reportError(kDroppedMessage, line, KLVReaderErrorAudioSpeedOrDecoding);
    } else if (line == signalPostText(SignalPost::EmptyMessage, 0)) {
        reportError(kEmptyMessage, line, KLVReaderErrorAudioSpeedOrDecoding);
    } else if (isObjectDiagnostic(line)) {
        platform::log("Sonavex: " + line);
    } else if (std::regex_search(line, hexadecimal)) {
        notify([&](SonavexObserver& observer) { observer.onMessageSent(line); });
    }
}

void Sonavex::reportError(const std::string& name, const std::string& reason, long code) {
    platform::Error error(kKLVReaderDomainIdentifier, code, reason);
    error.userInfo["name"] = name;
    error.userInfo["reason"] = reason;
    notify([&](SonavexObserver& observer) { observer.onError(error); });
}

} // namespace payment
