/*
 * Collects the events of recent commands in order of arrival and turns them into one JSON report
 * with the reader configuration and totals. Events are shared with the code that still updates
 * them, so the list's mutex guards only the list and the configuration, while each event guards
 * its own figures. A report is built in two steps: the list is copied or taken under the lock,
 * then dictionaryOf() works on that private list with the lock released.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVQualityDictionary.h"

namespace payment {

namespace {

// Adds up the counters, lengths and durations. Ids, random values and error codes are left out
// because their sums would mean nothing. Each figures() call copies one event's values under that
// event's lock, so they belong together. A sum of 0 leaves its key out, so an empty list gives an
// empty object.
Json totalOf(const std::vector<KLVPinPlusReaderQualityIndicatorManager::EventPtr>& events) {
    KLVQualityIndicatorFigures sum;
    for (const auto& event : events) {
        auto f = event->figures();
        sum.duration += f.duration;
        sum.commandLength += f.commandLength;
        sum.responseLength += f.responseLength;
        sum.ackReceived += f.ackReceived;
        sum.errorRecv += f.errorRecv;
        sum.nackSent += f.nackSent;
        sum.nackRecv += f.nackRecv;
        sum.resend += f.resend;
        sum.sendTimeout += f.sendTimeout;
        sum.recvTimeout += f.recvTimeout;
    }
    using qualitydictionary::safeSetAutoboxedNSUInteger;
    Json total = Json::object();
    safeSetAutoboxedNSUInteger(total, sum.duration, "duration_ms");
    safeSetAutoboxedNSUInteger(total, sum.commandLength, "cmd_length");
    safeSetAutoboxedNSUInteger(total, sum.responseLength, "rsp_length");
    safeSetAutoboxedNSUInteger(total, sum.ackReceived, "ack_recv");
    safeSetAutoboxedNSUInteger(total, sum.errorRecv, "error_recv");
    safeSetAutoboxedNSUInteger(total, sum.nackSent, "nack_sent");
    safeSetAutoboxedNSUInteger(total, sum.nackRecv, "nack_recv");
    safeSetAutoboxedNSUInteger(total, sum.resend, "resend");
    safeSetAutoboxedNSUInteger(total, sum.sendTimeout, "send_timeouts");
    safeSetAutoboxedNSUInteger(total, sum.recvTimeout, "recv_timeouts");
    return total;
}

} // namespace

KLVPinPlusReaderQualityIndicatorManager& KLVPinPlusReaderQualityIndicatorManager::sharedManager() {
    // Allocated once and never deleted, so the reference stays valid even while other static
    // objects are being destroyed at exit.
    static auto* manager = new KLVPinPlusReaderQualityIndicatorManager();
    return *manager;
}

void KLVPinPlusReaderQualityIndicatorManager::addEvent(EventPtr event) {
    if (!event) {
        return;
    }
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    // The check follows the insertion, so a list that was full at 1000 reaches 1001 for a moment
    // and loses its oldest event, the one at the front.
    if (events_.size() > kMaxEvents) {
        events_.erase(events_.begin());
    }
}

KLVPinPlusReaderQualityIndicatorManager::EventPtr
KLVPinPlusReaderQualityIndicatorManager::currentEvent() const {
    std::lock_guard lock(mutex_);
    return events_.empty() ? nullptr : events_.back();
}

// Drops the events only; the reader configuration stays for later reports.
void KLVPinPlusReaderQualityIndicatorManager::reset() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

void KLVPinPlusReaderQualityIndicatorManager::setReaderConfiguration(
    std::optional<Json> configurationDictionary) {
    std::lock_guard lock(mutex_);
    readerConfiguration_ = std::move(configurationDictionary);
}

std::optional<Json> KLVPinPlusReaderQualityIndicatorManager::readerConfiguration() const {
    std::lock_guard lock(mutex_);
    return readerConfiguration_;
}

std::vector<KLVPinPlusReaderQualityIndicatorManager::EventPtr>
KLVPinPlusReaderQualityIndicatorManager::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void KLVPinPlusReaderQualityIndicatorManager::setEvents(std::vector<EventPtr> events) {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
}

Json KLVPinPlusReaderQualityIndicatorManager::dictionaryRepresentation() const {
    // events() returns a copy and releases the mutex before dictionaryOf() starts. Holding it here
    // would deadlock, because dictionaryOf() locks it again through readerConfiguration().
    return dictionaryOf(events());
}

Json KLVPinPlusReaderQualityIndicatorManager::takeDictionaryRepresentation() {
    std::vector<EventPtr> taken;
    {
        std::lock_guard lock(mutex_);
        // Copying and clearing in one locked step means an event added meanwhile lands either in
        // this report or in the next, never in both and never in neither.
        taken.swap(events_);
    }
    return dictionaryOf(taken);
}

Json KLVPinPlusReaderQualityIndicatorManager::dictionaryOf(
    const std::vector<EventPtr>& events) const {
    Json dictionary = Json::object();
    if (auto configuration = readerConfiguration()) {
        dictionary["reader_configuration"] = *configuration;
        if (configuration->is_object()) {
            // The configuration may be any JSON value, so the key is looked up only in an object.
            // Without it, "connection_type" is simply absent.
            auto type = configuration->find("transportType");
            if (type != configuration->end()) {
                dictionary["connection_type"] = *type;
            }
        }
    }
    Json list = Json::array();
    for (const auto& event : events) {
        list.push_back(event->dictionaryRepresentation());
    }
    dictionary["events"] = std::move(list);
    dictionary["total"] = totalOf(events);
    return dictionary;
}

} // namespace payment
