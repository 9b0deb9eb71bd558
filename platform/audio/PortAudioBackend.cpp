/*
 * Opens duplex streams on the default input and output devices through PortAudio. PortAudioBackend
 * checks the format, has a new stream open the devices, and hands it out stopped, or remembers
 * that there is no device. While a stream runs, PortAudio calls process on its audio thread for
 * each block, and `finished` when the stream ends. Two atomic flags join the threads: `running_`
 * separates a stop that was asked for from a device failure, and `stopRequested_` carries a stop
 * made inside a callback.
 */
#include "platform/audio/PortAudioBackend.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/QuietAudioLibraries.h"
#include "platform/foundation/Log.h"

#include <portaudio.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace platform::audio {

namespace {

// PortAudio's set-up calls are not thread-safe; its start, stop and callbacks are.
std::mutex& setupMutex() {
    static std::mutex mutex;
    return mutex;
}

Error portAudioError(AudioError::Code code, const std::string& step, PaError error) {
    return AudioError::make(code, step + ": " + Pa_GetErrorText(error));
}

// A missing device, with what ALSA said first while PortAudio looked for one.
Error noDevice(std::string description) {
    std::string complaint = takeFirstAlsaComplaint();
    if (!complaint.empty()) {
        description += " (ALSA: " + complaint + ")";
    }
    return AudioError::make(AudioError::NoDevice, std::move(description));
}

class PortAudioStream;
// The stream whose process call is running on this thread, else null; stop compares against it to
// learn that it was called from inside its own callback.
thread_local PortAudioStream* callbackStream = nullptr;

class PortAudioStream final : public DuplexStream {
public:
    PortAudioStream(const StreamFormat& format, StreamCallbacks callbacks)
        : format_(format), callbacks_(std::move(callbacks)) {}

    // Clearing `running_` first keeps `finished` from reporting this stop as a device failure. A
    // successful Pa_Initialize needs its own Pa_Terminate, made after the stream is closed; a
    // stream whose open failed partway undoes just the steps it reached.
    ~PortAudioStream() override {
        running_.store(false);
        std::lock_guard lock(setupMutex());
        if (stream_) {
            Pa_StopStream(stream_);
            Pa_CloseStream(stream_);
        }
        if (initialised_)
            Pa_Terminate();
    }

    Result<void> open() {
        std::lock_guard lock(setupMutex());
        quietAudioLibraries();
        // The result is dropped so that an older ALSA complaint is not blamed on this probe.
        takeFirstAlsaComplaint();
        PaError error = Pa_Initialize();
        if (error != paNoError)
            return noDevice(std::string("audio system: ") + Pa_GetErrorText(error));
        initialised_ = true;
        PaDeviceIndex input = Pa_GetDefaultInputDevice();
        PaDeviceIndex output = Pa_GetDefaultOutputDevice();
        if (input == paNoDevice || output == paNoDevice)
            return noDevice("no sound device with both input and output");
        auto in = parameters(input, true);
        auto out = parameters(output, false);
        error = Pa_OpenStream(&stream_, &in, &out, format_.sampleRate, format_.framesPerBlock,
                              paNoFlag, &PortAudioStream::process, this);
        if (error != paNoError) {
            // Null keeps the destructor from closing a stream that was never opened.
            stream_ = nullptr;
            return portAudioError(AudioError::DeviceFailed, "opening the sound device", error);
        }
        Pa_SetStreamFinishedCallback(stream_, &PortAudioStream::finished);
        return {};
    }

    const StreamFormat& format() const override { return format_; }

    Result<void> start() override {
        if (running_.load())
            return AudioError::make(AudioError::AlreadyRunning, "the stream is running");
        // A stream that ended itself from a callback must be stopped before it starts again.
        if (Pa_IsStreamStopped(stream_) == 0)
            Pa_StopStream(stream_);
        // Cleared before the start, since a request left by a stop inside a callback would make
        // the first block return paComplete.
        stopRequested_.store(false);
        PaError error = Pa_StartStream(stream_);
        if (error != paNoError)
            return portAudioError(AudioError::DeviceFailed, "starting the sound device", error);
        running_.store(true);
        return {};
    }

    void stop() override {
        // The exchange lets one caller do the stopping and tells `finished` that the end was asked
        // for.
        if (!running_.exchange(false))
            return;
        // Pa_StopStream waits for the callback to end, so calling it from there would wait for
        // itself. Instead, the flag makes process skip any callback left in this block and return
        // paComplete.
        if (callbackStream == this) {
            stopRequested_.store(true);
            return;
        }
        Pa_StopStream(stream_);
    }

    bool isRunning() const override { return running_.load(); }

private:
    PaStreamParameters parameters(PaDeviceIndex device, bool input) const {
        PaStreamParameters parameters{};
        parameters.device = device;
        parameters.channelCount = static_cast<int>(format_.channels());
        parameters.sampleFormat =
            format_.sampleFormat == SampleFormat::Int16Mono ? paInt16 : paFloat32;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        // Without device info the suggested latency stays 0 from the zeroed struct.
        if (info)
            parameters.suggestedLatency =
                input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
        return parameters;
    }

    static int process(const void* input, void* output, unsigned long frames,
                       const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
        auto* self = static_cast<PortAudioStream*>(user);
        callbackStream = self;
        std::size_t bytes = frames * bytesPerFrame(self->format_.sampleFormat);
        // Silence comes first, so a missing output callback, or a stop made by the input callback,
        // leaves the block silent.
        std::memset(output, 0, bytes);
        if (input && self->callbacks_.input && !self->stopRequested_.load())
            self->callbacks_.input(ConstAudioBlock(self->format_.sampleFormat,
                                                   static_cast<const std::byte*>(input), frames));
        if (self->callbacks_.output && !self->stopRequested_.load())
            self->callbacks_.output(
                AudioBlock(self->format_.sampleFormat, static_cast<std::byte*>(output), frames));
        callbackStream = nullptr;
        return self->stopRequested_.load() ? paComplete : paContinue;
    }

    // PortAudio ends a stream by itself only when the device fails; a stop of ours has cleared
    // `running_` first.
    static void finished(void* user) {
        auto* self = static_cast<PortAudioStream*>(user);
        if (!self->running_.exchange(false) || !self->callbacks_.failed)
            return;
        self->callbacks_.failed(
            AudioError::make(AudioError::DeviceFailed, "the sound device stopped"));
    }

    StreamFormat format_;
    StreamCallbacks callbacks_;
    PaStream* stream_ = nullptr;
    bool initialised_ = false;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
};

} // namespace

Result<std::unique_ptr<DuplexStream>> PortAudioBackend::openStream(const StreamFormat& format,
                                                                   StreamCallbacks callbacks) {
    // Checked before the stored error, so a bad format is reported as such even on a machine
    // without a device.
    if (format.framesPerBlock == 0 || format.sampleRate <= 0)
        return AudioError::make(AudioError::BadFormat, "empty blocks or no sample rate");
    // Held through the probe: callers that arrive meanwhile wait and, if the device is missing,
    // get the stored error instead of probing too.
    std::lock_guard lock(missingMutex_);
    if (missing_)
        return *missing_;
    auto stream = std::make_unique<PortAudioStream>(format, std::move(callbacks));
    auto opened = stream->open();
    if (opened)
        return std::unique_ptr<DuplexStream>(std::move(stream));
    // Just NoDevice is remembered; after DeviceFailed the next call tries the device again.
    if (opened.error().is(AudioError::domain, AudioError::NoDevice)) {
        missing_ = opened.error();
        log("the till has no sound: " + missing_->description +
            "; it stays silent until it restarts");
    }
    return opened.error();
}

} // namespace platform::audio
