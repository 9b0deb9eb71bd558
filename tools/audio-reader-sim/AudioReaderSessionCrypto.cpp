#include "tools/audio-reader-sim/AudioReaderSessionCrypto.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

Answer answerEncryptedMessage(AudioReaderContents&, const platform::Bytes&) {
    return refused(payment::ASCStatus_STATUS_ENCRYPTION_ERROR);
}

} // namespace ascsim
