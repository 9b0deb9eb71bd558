#pragma once

namespace payment {

class AudioSmartCardReader;

// Hears whether the reader hangs on the jack. Both calls arrive on the main queue.
class AudioSmartCardReaderDelegate {
public:
    virtual ~AudioSmartCardReaderDelegate() = default;
    virtual void readerDidPlugIn(AudioSmartCardReader&) {}
    virtual void readerDidUnplug(AudioSmartCardReader&) {}
};

} // namespace payment
