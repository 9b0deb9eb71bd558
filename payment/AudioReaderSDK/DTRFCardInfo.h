#pragma once

#include "platform/foundation/Bytes.h"

#include <mutex>
#include <string>

namespace payment {

// One detected contactless card. The reader replaces its record of the last card from its
// detection thread while callers read theirs, so every accessor, the copy and the assignment
// take the record's lock: a reader never sees a half-written field.
class DTRFCardInfo {
public:
    DTRFCardInfo() = default;
    DTRFCardInfo(const DTRFCardInfo& other);
    DTRFCardInfo& operator=(const DTRFCardInfo& other);

    // The card type code of the contactless library, 0 for an unknown card.
    int type() const;
    void setType(int type);
    std::string typeStr() const;
    void setTypeStr(std::string typeStr);
    // The identifier as the controller reported it; empty when none was set.
    platform::Bytes UID() const;
    void setUID(platform::Bytes uid);
    // ISO 14443 A: the two ATQA bytes as received, the first as the high byte.
    int ATQA() const;
    void setATQA(int atqa);
    int SAK() const;
    void setSAK(int sak);
    // ISO 15693: application family and data storage format identifiers.
    int AFI() const;
    void setAFI(int afi);
    int DSFID() const;
    void setDSFID(int dsfid);
    int blockSize() const;
    void setBlockSize(int blockSize);
    int nBlocks() const;
    void setNBlocks(int nBlocks);

private:
    struct Fields {
        int type = 0;
        std::string typeStr;
        platform::Bytes uid;
        int atqa = 0;
        int sak = 0;
        int afi = 0;
        int dsfid = 0;
        int blockSize = 0;
        int nBlocks = 0;
    };

    Fields fields() const;
    template <typename T> T get(T Fields::*field) const;
    template <typename T> void set(T Fields::*field, T value);

    mutable std::mutex mutex_;
    Fields fields_;
};

} // namespace payment
