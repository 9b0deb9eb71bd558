/*
 * Keeps one card's properties in a single struct guarded by one mutex. The public getters and
 * setters go through the templates get and set, which pick the field by member pointer and hold
 * the lock just for that access. Copying takes a snapshot of the other record through fields()
 * first, so copying never holds two records' locks together. Two getter calls in a row can see
 * values from before and after a change; a copy of the record gives values from one moment.
 */
#include "payment/AudioReaderSDK/DTRFCardInfo.h"

#include <utility>

namespace payment {

DTRFCardInfo::DTRFCardInfo(const DTRFCardInfo& other) : fields_(other.fields()) {}

DTRFCardInfo& DTRFCardInfo::operator=(const DTRFCardInfo& other) {
    if (this != &other) {
        // The snapshot is complete and the other record's lock released before this one is taken.
        // Holding both could deadlock when two threads assign two records to each other.
        Fields copy = other.fields();
        std::lock_guard lock(mutex_);
        fields_ = std::move(copy);
    }
    return *this;
}

DTRFCardInfo::Fields DTRFCardInfo::fields() const {
    std::lock_guard lock(mutex_);
    return fields_;
}

template <typename T> T DTRFCardInfo::get(T Fields::*field) const {
    std::lock_guard lock(mutex_);
    return fields_.*field;
}

template <typename T> void DTRFCardInfo::set(T Fields::*field, T value) {
    std::lock_guard lock(mutex_);
    fields_.*field = std::move(value);
}

int DTRFCardInfo::type() const {
    return get(&Fields::type);
}
void DTRFCardInfo::setType(int type) {
    set(&Fields::type, type);
}
std::string DTRFCardInfo::typeStr() const {
    return get(&Fields::typeStr);
}
void DTRFCardInfo::setTypeStr(std::string typeStr) {
    set(&Fields::typeStr, std::move(typeStr));
}
platform::Bytes DTRFCardInfo::UID() const {
    return get(&Fields::uid);
}
void DTRFCardInfo::setUID(platform::Bytes uid) {
    set(&Fields::uid, std::move(uid));
}
int DTRFCardInfo::ATQA() const {
    return get(&Fields::atqa);
}
void DTRFCardInfo::setATQA(int atqa) {
    set(&Fields::atqa, atqa);
}
int DTRFCardInfo::SAK() const {
    return get(&Fields::sak);
}
void DTRFCardInfo::setSAK(int sak) {
    set(&Fields::sak, sak);
}
int DTRFCardInfo::AFI() const {
    return get(&Fields::afi);
}
void DTRFCardInfo::setAFI(int afi) {
    set(&Fields::afi, afi);
}
int DTRFCardInfo::DSFID() const {
    return get(&Fields::dsfid);
}
void DTRFCardInfo::setDSFID(int dsfid) {
    set(&Fields::dsfid, dsfid);
}
int DTRFCardInfo::blockSize() const {
    return get(&Fields::blockSize);
}
void DTRFCardInfo::setBlockSize(int blockSize) {
    set(&Fields::blockSize, blockSize);
}
int DTRFCardInfo::nBlocks() const {
    return get(&Fields::nBlocks);
}
void DTRFCardInfo::setNBlocks(int nBlocks) {
    set(&Fields::nBlocks, nBlocks);
}

} // namespace payment
