#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorEvent.h"
#include "payment/model/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace payment {

// The link-quality record of the most recent commands, with totals, for upload to the back end.
class KLVPinPlusReaderQualityIndicatorManager
    : public std::enable_shared_from_this<KLVPinPlusReaderQualityIndicatorManager> {
public:
    using EventPtr = std::shared_ptr<KLVPinPlusReaderQualityIndicatorEvent>;
    static constexpr size_t kMaxEvents = 1000;

    static KLVPinPlusReaderQualityIndicatorManager& sharedManager();

    // Keeps the newest kMaxEvents events; a missing event is ignored.
    void addEvent(EventPtr event);
    // The event of the command in flight (the newest), or none.
    EventPtr currentEvent() const;
    void reset();

    // The dictionary representation of the reader configuration in use (its "transportType"
    // names the connection type).
    void setReaderConfiguration(std::optional<Json> configurationDictionary);
    std::optional<Json> readerConfiguration() const;
    std::vector<EventPtr> events() const;
    void setEvents(std::vector<EventPtr> events);

    // {"reader_configuration", "connection_type", "events" (oldest first), "total"}.
    Json dictionaryRepresentation() const;
    // The dictionary, with the events it holds removed in the same step.
    Json takeDictionaryRepresentation();

private:
    Json dictionaryOf(const std::vector<EventPtr>& events) const;

    mutable std::mutex mutex_;
    std::optional<Json> readerConfiguration_;
    std::vector<EventPtr> events_;
};

} // namespace payment
