#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <string>

namespace payment {

// What the host reads of the reader's financial card reply: the reader's serial number and the
// version of the RSA key the card record is encrypted with. The rest of the reply is the
// reader's encrypted record, passed on unread.
struct ASCFinancialCardReply {
    // The reader's RSA block is exactly this long.
    static constexpr size_t kRSABlockSize = 256;

    std::string serialNumber;
    int keyVersion = 0;

    // A reply shorter than 17 bytes cannot hold both fields and is refused with
    // STATUS_INVALID_LENGTH.
    static platform::Result<ASCFinancialCardReply> parse(const platform::Bytes& reply);
    // The encrypted card data: reply byte 0, the RSA block, then reply bytes 1 onward. An RSA
    // block of any other length than 256 bytes is refused with STATUS_INVALID_LENGTH, since
    // the receiving side finds the reply at a fixed offset.
    static platform::Result<platform::Bytes> encryptedCardData(const platform::Bytes& reply,
                                                               const platform::Bytes& rsaBlock);
};

} // namespace payment
