// What the reader's encrypted channel gives once decrypted: any bytes. A reply the check takes
// is exactly its header and the data its length field counts.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCSessionCrypto.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const platform::Bytes plaintext(data, data + size);
    auto reply = ASCSessionCrypto::checkReply(plaintext);
    if (reply) {
        fuzz::require(reply->size() >= 4 && reply->size() + 2 <= size);
        fuzz::require(reply->size() == 4 + (size_t{plaintext[2]} << 8 | plaintext[3]));
    }
    (void)ASCSessionCrypto::aesCryptMessage(plaintext, false, platform::Bytes(16, 0x2B));
    return 0;
}
