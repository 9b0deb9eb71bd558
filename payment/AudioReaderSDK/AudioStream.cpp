/*
 * Runs the headset jack as a byte stream. open() starts a duplex audio unit through audioInit();
 * its callbacks feed microphone blocks to the demodulator and fill output blocks from output_.
 * Route changes, device errors and the two app notifications all end in setStreamStatus(), which
 * tells the delegate. write() queues samples and sleeps until renderOutput() has taken them or
 * audioClose() aborts them. cmdLock_ guards the unit and sendLock_ the output queue; where both
 * are held, cmdLock_ is taken first.
 */
#include "payment/AudioReaderSDK/AudioStream.h"

#include "platform/dispatch/ClockSemaphore.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace payment {

using platform::audio::AudioBlock;
using platform::audio::ConstAudioBlock;
using platform::audio::RouteChange;
using platform::audio::SessionCategory;
using platform::audio::StreamCallbacks;
using platform::audio::StreamFormat;

namespace {

constexpr int openAttempts = 3;
constexpr auto openRetryPause = std::chrono::seconds(1);
constexpr auto volumeSettlePause = std::chrono::milliseconds(100);
constexpr const char* headsetRouteName = "HeadsetInOut";

} // namespace

AudioStream::AudioStream(platform::audio::AudioSession& session,
                         std::shared_ptr<platform::Clock> clock)
    : session_(session), clock_(std::move(clock)), alive_(std::make_shared<char>()) {
    demodulator_.setDelivery([this] { deliverReceived(); });
    auto& center = platform::NotificationCenter::defaultCenter();
    appObservers_.push_back(center.addObserver(
        didBecomeActiveNotification, [this](const auto&) { applicationDidBecomeActive(); }));
    appObservers_.push_back(center.addObserver(
        willResignActiveNotification, [this](const auto&) { applicationWillResignActive(); }));
}

AudioStream::~AudioStream() {
    for (const auto id : appObservers_)
        platform::NotificationCenter::defaultCenter().removeObserver(id);
    // Tasks on the main queue hold only a weak pointer to alive_, so those that run after this
    // reset skip their work.
    alive_.reset();
    audioClose();
}

void AudioStream::open() {
    const auto status = streamStatus();
    if (status == StreamStatus::Opening || status == StreamStatus::Open)
        return;
    setStreamStatus(StreamStatus::Opening);
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        if (audioInit()) {
            // Means that the audio unit started, not that a headset is in: routeCheck() may
            // already have set the status to Closed.
            connected_ = true;
            return;
        }
        // The pause follows the last failure too, so three failed attempts take three seconds of
        // clock_ time before Error is set.
        platform::sleepOn(clock_, openRetryPause);
    }
    platform::log("AudioStream: the audio stream could not be started");
    setStreamStatus(StreamStatus::Error);
}

void AudioStream::close() {
    if (streamStatus() == StreamStatus::Closed)
        return;
    setStreamStatus(StreamStatus::Closed);
    audioClose();
    notify(StreamEvent::EndEncountered);
    connected_ = false;
}

void AudioStream::setStreamStatus(StreamStatus status) {
    // The exchange lets one caller see the change when two threads set the same status, so the
    // delegate hears of it once.
    if (status_.exchange(status) == status)
        return;
    switch (status) {
    case StreamStatus::Open:
        inputEnabled_ = true;
        notify(StreamEvent::OpenCompleted);
        break;
    case StreamStatus::Closed:
        notify(StreamEvent::EndEncountered);
        // Nothing is decoded while no headset is present.
        inputEnabled_ = false;
        break;
    case StreamStatus::Error:
        notify(StreamEvent::ErrorOccurred);
        // Also wakes a write() that is still waiting, which then returns -1.
        audioClose();
        break;
    default:
        break;
    }
}

std::shared_ptr<AudioStreamDelegate> AudioStream::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_;
}

void AudioStream::setDelegate(std::shared_ptr<AudioStreamDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void AudioStream::notify(StreamEvent event) {
    // The copy keeps the delegate alive during the call, and delegateMutex_ is free again by then,
    // so the delegate may call setDelegate() itself.
    if (const auto target = delegate())
        target->stream(*this, event);
}

std::size_t AudioStream::read(std::span<uint8_t> out) {
    return demodulator_.receiveBuffer().read(out);
}

std::vector<uint8_t> AudioStream::getBuffer() const {
    return demodulator_.receiveBuffer().contents();
}

bool AudioStream::hasBytesAvailable() const {
    return demodulator_.receiveBuffer().count() > 0;
}

void AudioStream::clear() {
    demodulator_.receiveBuffer().clear();
}

long AudioStream::write(std::span<const uint8_t> bytes) {
    if (!isHeadsetPluggedIn())
        return -1;
    if (bytes.size() > maxWriteBytes) {
        platform::log("AudioStream: a write of " + std::to_string(bytes.size()) +
                      " bytes is refused, at most " + std::to_string(maxWriteBytes) + " fit");
        return -1;
    }
    // Done before sendLock_ is taken, because the pause would otherwise hold up renderOutput(),
    // which needs that lock for every block.
    settleVolume();
    std::unique_lock lock(sendLock_);
    if (!outputRunning_)
        return -1;
    outputStart_ = 0;
    // The size check above guarantees a fit: 512 bytes of 176 samples are 90112, exactly
    // outputCapacity. Empty input queues nothing, so the wait ends at once and 0 is returned.
    outputCount_ = modulator_.encode(bytes, output_);
    outputAborted_ = false;
    // Waiting releases sendLock_ so that renderOutput() can drain the queue. A caller on the
    // thread that runs renderOutput() would block its own progress.
    outputDrained_.wait(lock, [this] { return outputCount_ == 0; });
    return outputAborted_ ? -1 : static_cast<long>(bytes.size());
}

long AudioStream::write(const std::string& text) {
    return write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

platform::Result<void> AudioStream::sendRawData(std::span<const int16_t> samples) {
    // Keeps the copy below inside the fixed output_ array.
    if (samples.size() > outputCapacity)
        return platform::Error(errorDomain, TooMuchData,
                               "at most " + std::to_string(outputCapacity) +
                                   " samples can be queued, not " + std::to_string(samples.size()));
    settleVolume();
    std::lock_guard lock(sendLock_);
    std::copy(samples.begin(), samples.end(), output_.begin());
    outputStart_ = 0;
    outputCount_ = samples.size();
    outputAborted_ = false;
    return {};
}

void AudioStream::applicationWillResignActive() {
    enabled_ = false;
    close();
}

void AudioStream::applicationDidBecomeActive() {
    enabled_ = true;
    open();
}

bool AudioStream::audioInit() {
    // Unplugging sets Closed while the unit keeps running, so a later open() can find an old unit
    // here. It and its route observer must go before new ones take their place.
    audioClose();
    session_.setCategory(SessionCategory::PlayAndRecord);
    if (!session_.setActive(true))
        return false;
    std::weak_ptr<char> alive = alive_;
    StreamCallbacks callbacks{
        [this](ConstAudioBlock block) { renderInput(block); },
        [this](AudioBlock block) { renderOutput(block); },
        [this, alive](const platform::Error&) { deviceFailed(alive); },
    };
    std::lock_guard lock(cmdLock_);
    auto unit = session_.openStream(StreamFormat::int16Mono(), std::move(callbacks));
    if (!unit || !(*unit)->start())
        return false;
    unit_ = std::move(*unit);
    {
        std::lock_guard sendLock(sendLock_);
        outputRunning_ = true;
    }
    inputEnabled_ = true;
    routeObserver_ =
        session_.addRouteObserver(platform::mainQueue(), [this, alive](const RouteChange&) {
            if (!alive.expired())
                routeCheck();
        });
    // The status reflects the route at once, so a new delegate hears whether a reader is in.
    routeCheck();
    return true;
}

void AudioStream::audioClose() {
    std::lock_guard lock(cmdLock_);
    if (!unit_)
        return;
    session_.removeRouteObserver(routeObserver_);
    // Stopped before sendLock_ is taken, since a renderOutput() call in progress needs that lock
    // to finish.
    unit_->stop();
    unit_.reset();
    std::lock_guard sendLock(sendLock_);
    outputRunning_ = false;
    // Only a write with samples left counts as aborted: with 100 still queued it returns -1, with
    // none it keeps its success. Zeroing the count then satisfies the condition write() waits on.
    outputAborted_ = outputCount_ > 0;
    outputCount_ = 0;
    outputDrained_.notify_all();
}

void AudioStream::routeCheck() {
    const bool plugged = session_.currentRoute().name().find(headsetRouteName) != std::string::npos;
    if (!plugged)
        thresholdResetPending_ = true;
    setStreamStatus(plugged ? StreamStatus::Open : StreamStatus::Closed);
}

void AudioStream::deviceFailed(const std::weak_ptr<char>& alive) {
    // Error leads to audioClose(), which stops and destroys the unit making this callback, so the
    // change is posted instead of made here.
    platform::mainQueue().async([this, alive] {
        if (!alive.expired())
            setStreamStatus(StreamStatus::Error);
    });
}

void AudioStream::settleVolume() {
    auto& volume = session_.outputVolume();
    // Only an actual change costs the pause; writes that find the volume already full go straight
    // on.
    if (volume.volume() == 1.0f)
        return;
    volume.setVolume(1.0f);
    platform::sleepOn(clock_, volumeSettlePause);
}

void AudioStream::renderInput(ConstAudioBlock block) {
    // A block dropped here leaves a pending threshold reset untouched, so it is applied to the
    // first block decoded after a headset returns.
    if (!inputEnabled_)
        return;
    // The route thread only asks for the reset; the demodulator belongs to this thread.
    if (thresholdResetPending_.exchange(false))
        demodulator_.resetThreshold();
    demodulator_.process(block.int16());
}

void AudioStream::renderOutput(AudioBlock block) {
    const auto out = block.int16();
    // Silence first, so whatever the queue cannot fill stays quiet. One byte in a 441-sample block
    // gives k = 176, leaves 265 zeros, empties the queue and wakes the writer.
    std::fill(out.begin(), out.end(), int16_t{0});
    std::lock_guard lock(sendLock_);
    const std::size_t k = std::min(outputCount_, out.size());
    if (k == 0)
        return;
    const auto from = output_.begin() + static_cast<std::ptrdiff_t>(outputStart_);
    std::copy_n(from, k, out.begin());
    outputStart_ += k;
    outputCount_ -= k;
    if (outputCount_ == 0)
        outputDrained_.notify_all();
}

void AudioStream::deliverReceived() {
    // Runs inside demodulator_.process() on the input thread. Bytes finished without a headset are
    // dropped, so they cannot be mixed with those of the next reader.
    if (isHeadsetPluggedIn())
        notify(StreamEvent::HasBytesAvailable);
    else
        demodulator_.receiveBuffer().clear();
}

} // namespace payment
