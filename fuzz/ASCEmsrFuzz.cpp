// What the encrypted magnetic head answers: any bytes as the reply to each function of its
// library, which must refuse what does not fit and never read past the reply.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/EMSRDeviceInfo.h"
#include "payment/AudioReaderSDK/EMSRKeysInfo.h"
#include "payment/AudioReaderSDK/EmsrProtocol.h"

#include <algorithm>

using namespace payment;

namespace {

// Feeds one input to the reply parser directly, then to the library's calls through a registered
// transport that ignores the request and gives the same bytes each time. The address of the local
// reply serves both as the device handle and as the transport's context, so it must stay in place
// until the callbacks are removed.
struct Reply {
    const uint8_t* data;
    int size;
};

int transport(void* context, const uint8_t*, int, uint8_t* reply, int limit) {
    const auto* r = static_cast<const Reply*>(context);
    // A reply longer than the buffer is not copied, yet its full size is still returned, so
    // callers also meet a length above their limit.
    if (r->size <= limit) {
        std::copy(r->data, r->data + r->size, reply);
    }
    return r->size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    // The cap keeps the size within int; the firmware header below still gets the whole input.
    Reply reply{data, static_cast<int>(std::min<size_t>(size, 4096))};
    platform::Bytes bytes;
    const int parsed = emsrParseReply(data, reply.size, bytes);
    fuzz::require(parsed < 0 || static_cast<size_t>(parsed) == bytes.size());

    emsrSetCallbacks(&reply, &transport);
    int number = 0;
    bool flag = false;
    std::string text;
    std::vector<int> numbers;
    EmsrKeyList keys;
    EmsrDeviceInformation info;
    (void)emsrGetTracksRead(&reply, number);
    (void)emsrIsTampered(&reply, flag);
    (void)emsrGetKeyVersion(&reply, 1, number);
    if (emsrGetKeyInfo(&reply, keys) >= 0) {
        fuzz::require(keys.keys.size() <= EmsrKeyList::kMaxEntries);
        (void)EMSRKeysInfo(keys).getKeyVersion(1);
    }
    if (emsrGetSupportedEncryptions(&reply, numbers) >= 0) {
        fuzz::require(numbers.size() <= 32);
    }
    if (emsrGetDUKPTSerial(&reply, bytes) >= 0) {
        fuzz::require(bytes.size() <= 16);
    }
    if (emsrGetSerialNumber(&reply, bytes) >= 0) {
        fuzz::require(bytes.size() <= 32);
    }
    (void)emsrGetEncryptedCardData(&reply, bytes);
    (void)emsrGetDeviceModel(&reply, text);
    (void)emsrGetFirmwareVersion(&reply, number);
    (void)emsrGetSecurityVersion(&reply, number);
    if (emsrGetInfo(&reply, info) >= 0) {
        fuzz::require(EMSRDeviceInfo(info).serialNumberString().size() == 32);
    }
    EmsrFirmwareHeader header;
    (void)emsrGetFirmwareInformation(platform::Bytes(data, data + size), header);
    // The registration points at a local variable, so it has to go before this function returns.
    emsrRemoveCallbacks(&reply);
    return 0;
}
