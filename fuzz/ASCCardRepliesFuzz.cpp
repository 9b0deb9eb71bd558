// What the audio smart-card reader answers about cards: any bytes as a card status and card
// reset reply, a masked card reply and a financial card reply; each is read within its bytes
// and gives a record or an error.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCFinancialCardReply.h"
#include "payment/AudioReaderSDK/ASCMaskedCardDictionary.h"
#include "payment/AudioReaderSDK/CardResetResponse.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const platform::Bytes bytes(data, data + size);

    CardResetResponse reset;
    const bool filled = reset.parse(bytes);
    fuzz::require(filled == (size == 0 || size >= 4));
    fuzz::require(reset.atr().has_value() == (size >= 4));
    fuzz::require(!reset.atr() || reset.atr()->size() == size - 4);
    fuzz::require(reset.status() >= 0 && reset.status() <= 0xFFFF);

    if (auto card = ASCFinancialCardInfo::fromMaskedReply(bytes)) {
        fuzz::require(card->expirationMonth() >= -9 && card->expirationMonth() <= 99);
        fuzz::require(card->name().size() + card->number().size() <= 3 * size);
        fuzz::require(maskedCardDictionary(*card).size() >= 2);
    }

    if (auto reply = ASCFinancialCardReply::parse(bytes)) {
        fuzz::require(size >= 17);
        fuzz::require(reply->keyVersion >= 0 && reply->keyVersion <= 0xFFFF);
        auto encrypted = ASCFinancialCardReply::encryptedCardData(
            bytes, platform::Bytes(ASCFinancialCardReply::kRSABlockSize, 0x5A));
        fuzz::require(encrypted.ok() && encrypted->size() == size + 256);
    }
    return 0;
}
