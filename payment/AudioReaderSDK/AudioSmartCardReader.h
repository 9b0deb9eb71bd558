#pragma once

#include "payment/AudioReaderSDK/ASCCardInfo.h"
#include "payment/AudioReaderSDK/ASCCommandLock.h"
#include "payment/AudioReaderSDK/ASCDeviceInfo.h"
#include "payment/AudioReaderSDK/ASCFirmwareFile.h"
#include "payment/AudioReaderSDK/ASCKeyStore.h"
#include "payment/AudioReaderSDK/ASCMagneticCardSettings.h"
#include "payment/AudioReaderSDK/ASCMaskedCardDictionary.h"
#include "payment/AudioReaderSDK/ASCOwnedThread.h"
#include "payment/AudioReaderSDK/ASCProtectedModeResult.h"
#include "payment/AudioReaderSDK/ASCReceiveParser.h"
#include "payment/AudioReaderSDK/ASCRsaDecryptionKey.h"
#include "payment/AudioReaderSDK/ASCSessionKeyCache.h"
#include "payment/AudioReaderSDK/ASCStreamPort.h"
#include "payment/AudioReaderSDK/ASCTrackParser.h"
#include "payment/AudioReaderSDK/AudioSmartCardReaderDelegate.h"
#include "payment/AudioReaderSDK/CardResetResponse.h"
#include "payment/AudioReaderSDK/CardStatusResponse.h"
#include "payment/AudioReaderSDK/ConfigurationParametersResponse.h"
#include "payment/AudioReaderSDK/DTRFCardInfo.h"
#include "payment/AudioReaderSDK/DeviceKeysInfo.h"
#include "payment/AudioReaderSDK/EMSRDeviceInfo.h"
#include "payment/AudioReaderSDK/EMSRFirmwareInformation.h"
#include "payment/AudioReaderSDK/EMSRKeysInfo.h"
#include "payment/AudioReaderSDK/EMVChecksumResponse.h"
#include "payment/AudioReaderSDK/EMVKernelDelegate.h"
#include "payment/AudioReaderSDK/EmsrConnection.h"
#include "payment/AudioReaderSDK/LoadParametersResponse.h"
#include "payment/AudioReaderSDK/MessageResponse.h"
#include "payment/AudioReaderSDK/ResetParametersResponse.h"
#include "payment/AudioReaderSDK/TransactionResponse.h"
#include "platform/dispatch/ClockSemaphore.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::ui {
class Image;
}

namespace payment {

// The driver of the audio-jack smart-card reader: framed commands over the audio stream, the
// reader's life (plug notifications, wake-up, keep-alive, power-off), its device information
// and its system commands. Blocking forms run on the caller's thread and answer a Result; the
// completion forms run them on the background queue and answer on the main queue with a status
// first (100 for success, else the error's code).
class AudioSmartCardReader : public std::enable_shared_from_this<AudioSmartCardReader> {
public:
    using StatusCompletion = std::function<void(int64_t status)>;
    using DataCompletion = std::function<void(int64_t status, std::optional<platform::Bytes> data)>;

    // The process's one driver, on the audio stream of the headset jack, made on first use.
    static AudioSmartCardReader& sharedDevice();
    // Waits and time-outs run on `clock` (the main queue's clock), so tests move them.
    static std::shared_ptr<AudioSmartCardReader> create(std::shared_ptr<ASCStreamPort> stream,
                                                        std::shared_ptr<platform::Clock> clock,
                                                        std::shared_ptr<ASCKeyStore> keys);
    ~AudioSmartCardReader();
    AudioSmartCardReader(const AudioSmartCardReader&) = delete;
    AudioSmartCardReader& operator=(const AudioSmartCardReader&) = delete;

    // Command transport.
    platform::Result<platform::Bytes> command(int type, int subCommand, const platform::Bytes& data,
                                              double timeout, double ackTimeout, bool forced);
    platform::Result<platform::Bytes> emsrCommand(const platform::Bytes& frame);
    // The result of the last command: 100 or its error code.
    int lastCommandStatus() const { return lastCommandStatus_.load(); }
    // While set, only forced commands go out; the others fail as busy.
    void setUpdateInProgress(bool inProgress) { updateInProgress_ = inProgress; }

    // Identity of the driver.
    int sdkVersion() const { return 225; }
    std::string deviceName() const { return {}; }
    std::string deviceModel() const { return {}; }
    std::string firmwareRevision() const { return {}; }
    std::string hardwareRevision() const { return {}; }
    std::string serialNumber() const { return {}; }

    // Life cycle.
    bool isPoweredOn() const { return initialised_.load(); }
    bool isPluggedIn() const { return false; }
    bool isKeepAliveRunning() const { return keepAliveRunning_.load(); }
    std::shared_ptr<AudioSmartCardReaderDelegate> delegate() const;
    void setDelegate(std::shared_ptr<AudioSmartCardReaderDelegate> delegate);
    void forceReinit();
    platform::Result<void> powerOn();
    void powerOnWithCompletionBlock(StatusCompletion completion);
    void powerOff();
    void powerOffWithCompletionBlock(StatusCompletion completion);

    // Device information.
    platform::Result<ASCDeviceInfo> getDeviceInfo();
    void getIdentifierAndVersionWithCompletionBlock(
        std::function<void(int64_t, std::optional<std::string> ident, int firmwareVersion)>
            completion);
    void getSerialNumberWithCompletionBlock(
        std::function<void(int64_t, std::optional<std::string> serialNumber)> completion);
    void getBatteryInfoWithCompletionBlock(
        std::function<void(int64_t, float batteryCapacity, int batteryChargingState)> completion);
    int batteryVoltage() const { return batteryVoltage_.load(); }
    void setBatteryVoltage(int tenths) { batteryVoltage_ = tenths; }

    // System commands.
    platform::Result<void> setSerialNumberPrivate(const std::string& serialNumber);
    platform::Result<void> test();
    platform::Result<platform::Bytes> getCounters();
    platform::Result<void> resetCounters();
    platform::Result<void> sysPowerOff();
    platform::Result<void> sysSetReaderID(const platform::Bytes& readerID);
    void sysSetReaderID(const platform::Bytes& readerID, StatusCompletion completion);
    platform::Result<void> sysActivateReaderByID(const platform::Bytes& readerID);
    void sysActivateReaderByID(const platform::Bytes& readerID, StatusCompletion completion);
    // At most 128 bytes, zero-padded to 128 in the reader.
    platform::Result<void> sysWriteCustomDataToAddress(int address, const platform::Bytes& data);
    void sysWriteCustomDataToAddress(int address, const platform::Bytes& data,
                                     StatusCompletion completion);
    // The reader answers what it holds at the address; `length` is not sent.
    platform::Result<platform::Bytes> sysReadCustomDataFromAddress(int address, int length);
    void sysReadCustomDataFromAddress(int address, int length, DataCompletion completion);

    // Reader keys.
    platform::Result<platform::Bytes> getKeyVersion();
    void getKeyVersion(DataCompletion completion);
    platform::Result<void> setKey(const platform::Bytes& keyBlock);
    void setKey(const platform::Bytes& keyBlock, StatusCompletion completion);
    // Fetches the reader's RSA block and keeps it with the key version and serial in the key
    // store; a missing serial removes the stored one.
    platform::Result<platform::Bytes> getRSABlock(int keyVersion,
                                                  const std::optional<std::string>& deviceSerial);
    void getRSABlock(int keyVersion, const std::optional<std::string>& deviceSerial,
                     DataCompletion completion);
    const ASCKeyStore& keyStore() const { return *keys_; }

    // Card reading: the smart-card slot and the financial card.
    // Status, the encryption argument unchanged, the encrypted card data and the masked card.
    // The dictionary's texts are wiped once the completion returns: keep a copy if needed.
    using FinancialCardCompletion =
        std::function<void(int64_t status, int encryption, std::optional<platform::Bytes> data,
                           const std::optional<ASCMaskedCardDictionary>& maskedCard)>;
    // Enables the slot, then powers the card on; answers its answer-to-reset.
    platform::Result<platform::Bytes> scPowerOn();
    void scPowerOnWithCompletionBlock(DataCompletion completion);
    platform::Result<void> scPowerOff();
    void scPowerOffWithCompletionBlock(StatusCompletion completion);
    // Answers the card's reply without the reader's two leading bytes.
    platform::Result<platform::Bytes> scEncryptedCAPDU(const platform::Bytes& capdu);
    platform::Result<platform::Bytes> scRandom();
    // The magnetic head's self-test result. The reader always gets 20 s; `timeout` is kept for
    // callers of the old form and not used.
    platform::Result<int> msTest(float timeout);
    // Waits up to `timeout` seconds for a card (whole seconds, low 8 bits, go to the reader) and
    // answers the encrypted card data: reply byte 0, the reader's 256-byte RSA block, then the
    // rest of the reply. `encryption` is not sent to the reader.
    platform::Result<platform::Bytes> getFinancialCardDataUsingEncryption(int encryption,
                                                                          double timeout);
    void getFinancialCardDataUsingEncryption(int encryption, FinancialCardCompletion completion);
    void getFinancialCardDataUsingEncryption(int encryption, double timeout,
                                             FinancialCardCompletion completion);
    platform::Result<ASCFinancialCardInfo> msGetFinancialCardMaskedData();
    // The answer-to-reset of the last successful smart-card power-on.
    std::optional<platform::Bytes> savedATR() const;

    // Key management.
    // Versions of the DUKPT initial key and of the key-encryption key.
    platform::Result<int> kmGetIPEKVersion();
    platform::Result<int> kmGetKEKVersion();
    platform::Result<void> kmLoadIPEK(const platform::Bytes& key);
    platform::Result<void> kmLoadKEK(const platform::Bytes& key);
    // The DUKPT key serial number.
    platform::Result<platform::Bytes> kmGetKSN();
    platform::Result<void> kmSetInitialVector(const platform::Bytes& vector);
    // At least 256 bytes, sent in two commands. The reader's commands carry no key index.
    platform::Result<void> kmLoadRSAKey(const platform::Bytes& key, int index);
    platform::Result<void> kmGenerateRSASymmetricKeyType(int keyType, int rsaKeyIndex);
    // The reader's key list, kept until the next power-on; from the key versions when the reader
    // has no key-list command.
    platform::Result<DeviceKeysInfo> kmGetKeysInfo();

    // Firmware update.
    // Progress of an update, on the main queue: phase 0 before the header, 2 before each body
    // block (progress: body bytes sent / file size), 4 before the end command, 3 last of all,
    // whether the update worked or not. `stop` points to the process's one stop flag, which the
    // driver reads before each block and never resets: write true to stop, false to go on.
    using FirmwareProgress = std::function<void(int phase, float progress, bool* stop)>;
    using FirmwareCompletion =
        std::function<void(int64_t status, int phase, float progress, bool* stop)>;
    // The status of an update stopped through the progress callback ("Firmware update stopped"):
    // no end command went out, so the reader keeps the firmware it had. Outside the reader's
    // statuses and its libraries' error codes.
    static constexpr int kFirmwareUpdateStopped = -30;
    // None for an invalid file (an empty one included).
    std::optional<ASCFirmwareFileInformation>
    getFirmwareFileInformation(const platform::Bytes& file) const;
    // Blocking. Fails with 4 for an invalid file or a header beyond one command's data and with -3
    // when the reader does not identify itself, with nothing sent; otherwise the reader is
    // powered off at the end, and a failing command's error or kFirmwareUpdateStopped is the
    // answer. Other commands are refused as busy meanwhile.
    platform::Result<void> updateFirmware(const platform::Bytes& file,
                                          FirmwareProgress statusUpdate);
    // The update in the background. Each progress call carries the status of the update's last
    // command; phase 3 carries the result of the whole update and marks its end.
    void updateFirmware(const platform::Bytes& file, FirmwareCompletion completion);
    // The app's idle timer, which an update holds off from its first command until the reader is
    // powered off: called with true when the update starts sending, with false when it ends,
    // from the updating thread. Without one the screen may blank mid-update.
    using IdleTimerSwitch = std::function<void(bool hold)>;
    void setIdleTimerSwitch(IdleTimerSwitch idleTimer);

    // EMV message transport and protected mode.
    using MessageCompletion = std::function<void(int64_t status, MessageResponse response)>;
    // Relays one EMV message (encrypted flag, 14-bit length, payload) and answers the reply in
    // the same framing. A malformed message is refused at once, on the calling thread, with 12.
    void processMessage(const std::optional<platform::Bytes>& message, DataCompletion completion);
    platform::Result<platform::Bytes> transmitMessageRaw(const platform::Bytes& payload,
                                                         bool encrypted);
    void transmitEncryptedMessage(const platform::Bytes& payload, DataCompletion completion);
    void transmitMessage(const platform::Bytes& payload, MessageCompletion completion);
    void transmitMessageCID(int cid, const std::optional<platform::Bytes>& data,
                            MessageCompletion completion);
    void transmitMessageCID(int cid, MessageCompletion completion);
    using CardStatusCompletion = std::function<void(int64_t status, CardStatusResponse response)>;
    using CardResetCompletion = std::function<void(int64_t status, CardResetResponse response)>;
    using ChecksumCompletion = std::function<void(int64_t status, EMVChecksumResponse response)>;
    // The CID messages of the reader's core: configuration, card status, card resets, card
    // power-off, the wait for a card and the EMV checksum of a named part.
    void getConfigurationParameters(DataCompletion completion);
    void getCardStatus(CardStatusCompletion completion);
    void performCardEMVReset(CardResetCompletion completion);
    void performCardReset(CardResetCompletion completion);
    void performCardPowerOff(CardStatusCompletion completion);
    void waitForCardAndEMVResetTimeout(float seconds, CardResetCompletion completion);
    void getEMVChecksum(const std::string& name, ChecksumCompletion completion);
    // Serial number, key versions and RSA block for a protected session; the record kept from
    // before (or none) with the error when the reader cannot give them.
    ASCProtectedModeResult emvEnterProtectedMode();
    void enterProtectedMode(DataCompletion completion);

    // EMV session key and encrypted channel.
    // The setting (user defaults) naming the file of the driver's RSA private key, PEM or DER,
    // readable by its owner only; the shared driver loads it when it is made. No key is built in.
    static constexpr const char* kRSADecryptionKeyFileSetting =
        "com.kelvo.AudioSmartCardReader.rsaDecryptionKeyFile";
    // The private exponent and modulus, exactly 256 bytes each, most significant byte first;
    // anything else is refused and the key stays as it was.
    platform::Result<void> emvSetRSADecryptionKey(const platform::Bytes& exponent,
                                                  const platform::Bytes& modulus);
    platform::Result<void> emvLoadRSADecryptionKeyFile(const std::filesystem::path& file);
    // Loads the key file the setting names; without the setting the driver has no key.
    platform::Result<void> emvLoadRSADecryptionKeySetting(const platform::UserDefaults& settings);
    // The reader's session key, unsealed from the RSA block of its protected-mode record.
    platform::Result<platform::Bytes> emvLoadSessionKey();
    // One CID message with its CRC: plain on sub-command 0x21, or encrypted with the reader's
    // session key on 0x20 (empty data: none). Session keys are kept per reader serial and key
    // versions until power-off or unplug.
    platform::Result<MessageResponse> emvTransmitMessageCID(int cid, const platform::Bytes& data,
                                                            bool encrypted);

    // EMV kernel commands.
    // The host's side of a kernel transaction; without one the kernel gets empty answers.
    void setEmvDelegate(std::shared_ptr<EMVKernelDelegate> delegate);
    std::shared_ptr<EMVKernelDelegate> emvDelegate() const;
    // Each tag list with every C9 element copied to a 9F53 element at its end; empty for a list
    // that does not decode.
    static platform::Bytes preprocessTags(const platform::Bytes& tags);
    // The kernel's commands, blocking; a reply too short for its record fails as invalid data.
    platform::Result<ResetParametersResponse> emvResetParameters();
    // Sends the parameters in chunks; answers the reply to the last one. What cannot be sent
    // (see kernelParameterChunks) is refused before the first chunk.
    platform::Result<LoadParametersResponse> emvLoadParameters(const platform::Bytes& parameters,
                                                               int chunkSize);
    platform::Result<ConfigurationParametersResponse> emvGetConfigurationParameters();
    // Runs one transaction, asking the delegate whenever the kernel asks the host, until the
    // kernel ends it; a kernel message of any other CID, or none, fails with -21 "Invalid CID".
    platform::Result<TransactionResponse> emvInitProcessingWithData(const platform::Bytes& data);
    platform::Result<MessageResponse> _responseToCardHolderSelection(const platform::Bytes& answer);
    platform::Result<MessageResponse> _responseToCheckForPAN(const platform::Bytes& answer);
    platform::Result<MessageResponse> _responseToOnlineProcessing(const platform::Bytes& answer);

    // Encrypted magnetic head.
    platform::Result<void> emsrEnable(bool enable);
    platform::Result<void> emsrCheckCardRead();
    platform::Result<bool> emsrIsTampered();
    platform::Result<int> emsrGetKeyVersion(int keyID);
    platform::Result<void> emsrLoadInitialKey(const platform::Bytes& keyBlock);
    platform::Result<void> emsrLoadKey(const platform::Bytes& keyBlock);
    platform::Result<platform::Bytes> emsrGetEncryptedCardData();
    platform::Result<platform::Bytes> emsrGetDUKPTSerial();
    platform::Result<std::string> emsrGetDeviceModel();
    platform::Result<int> emsrGetFirmwareVersion();
    platform::Result<int> emsrGetSecurityVersion();
    platform::Result<platform::Bytes> emsrGetSerialNumber();
    platform::Result<EMSRFirmwareInformation>
    emsrGetFirmwareInformation(const platform::Bytes& file);
    platform::Result<void> emsrUpdateFirmware(const platform::Bytes& file);
    platform::Result<std::vector<int>> emsrGetSupportedEncryptions();
    platform::Result<void> emsrSetEncryption(int encryption, const platform::Bytes& params);
    platform::Result<void> emsrConfigMaskedDataShowExpiration(bool showExpiration,
                                                              int unmaskedDigitsAtStart,
                                                              int unmaskedDigitsAtEnd);
    platform::Result<int> emsrGetTracksRead();
    platform::Result<void> emsrEnterTamperMode();
    platform::Result<EMSRDeviceInfo> emsrGetDeviceInfo();
    platform::Result<EMSRKeysInfo> emsrGetKeysInfo();

    // Card wait and magnetic-card modes.
    // Mode 1 waits for a card and reports it, mode 0 answers the magnetic card read last.
    platform::Result<platform::Bytes> readCardDataMode(int mode, int encryption, double timeout,
                                                       int tracks);
    // The settings are the process's, shared by every reader object.
    void setMagneticCardModeEncryption(int encryption, int track1Mode, int track2Mode,
                                       int track3Mode);
    void setMagneticCardMaskModeShowExpiration(bool showExpiration, int unmaskedDigitsAtStart,
                                               int unmaskedDigitsAtEnd);
    void setRFSupportedCards(int cards);
    // Blocks until a card is swiped, inserted or held to the reader, or `timeout` seconds pass.
    platform::Result<ASCCardInfo> waitForCard(double timeout);
    // From another thread: asks the reader to end a wait in progress.
    void waitForCardCancel();
    platform::Result<platform::Bytes> msGetEncryptedCardData();

    // Magnetic track parser.
    // The fields of clear tracks 1 and 2 (empty: absent); none for malformed tracks. The result
    // holds the full card number: never log or keep it, and wipe it when done.
    std::optional<ASCCardFields> msProcessFinancialCard(const std::string& track1,
                                                        const std::string& track2) const;

    // Barcode engine.
    // The engine's busy answer (5) to the start command is tried this many times in all.
    static constexpr int kBarcodeStartAttempts = 10;
    // Starts the engine and, unless one runs, the scan loop, which reports the next scanned code
    // to the delegate on the main queue and ends.
    platform::Result<void> barStartScan();
    // Ends the scan loop (a poll under way still runs out, and its code is still reported), then
    // stops the engine: the stop command's error when it failed.
    platform::Result<void> barStopScan();
    // Waits for a scanned code and answers the reply as it came; 21 when none was read.
    platform::Result<platform::Bytes> barGetData();
    // The normal name of a barcode type.
    static std::string barcodeType2Text(int type);
    bool isBarcodeScanLoopRunning() const;

    // Contactless cards.
    // Card operations take the slot of their card (0..3) first; the last detected card's slot is
    // the one getLastCardInfo describes. They block while the contactless library talks to the
    // controller, one RF transmit (4/1) per packet; one contactless operation at a time.
    platform::Result<platform::Bytes> rfTransmit(const platform::Bytes& data);
    platform::Result<void> rfWrite(const platform::Bytes& data);
    platform::Result<void> rfInit(int technologies);
    platform::Result<void> rfClose();
    // Fails with -21 while the card just handled is still in the field; call again until it
    // succeeds and full detection resumes.
    platform::Result<void> rfResumeCardDetection(int card);
    void resetLastCard();
    // A copy of the last detected card's record; nothing when no card was detected since the
    // last reset.
    std::optional<DTRFCardInfo> getLastCardInfo();
    void setRfDelegate(std::shared_ptr<void> delegate);
    std::shared_ptr<void> rfDelegate() const;

    platform::Result<void> mfAuthByKey(int card, char type, int address,
                                       const std::optional<platform::Bytes>& key);
    // The first argument is the controller's key index (0..7), not a card.
    platform::Result<void> mfStoreKeyIndex(int keyIndex, char type,
                                           const std::optional<platform::Bytes>& key);
    platform::Result<void> mfAuthByStoredKey(int card, char type, int address, int keyIndex);
    // Reads 16 bytes at a time: from block address + i of a Classic card, from page
    // address + 4 × i of an Ultralight. A failure of any read fails the whole read.
    platform::Result<platform::Bytes> mfRead(int card, int address, int length);
    // The bytes written: all of them. A failure of any chunk fails the write, its text saying
    // how many bytes went onto the card before it.
    platform::Result<int> mfWrite(int card, int address,
                                  const std::optional<platform::Bytes>& data);
    platform::Result<void> mfUlcSetKey(int card, const std::optional<platform::Bytes>& key);
    platform::Result<void> mfUlcAuthByKey(int card, const std::optional<platform::Bytes>& key);
    platform::Result<platform::Bytes> iso15693Read(int card, int startBlock, int length);
    platform::Result<int> iso15693Write(int card, int startBlock,
                                        const std::optional<platform::Bytes>& data);
    platform::Result<platform::Bytes> iso15693GetBlocksSecurityStatus(int card, int startBlock,
                                                                      int nBlocks);
    platform::Result<void> iso15693LockBlock(int card, int block);
    platform::Result<void> iso15693WriteAFI(int card, uint8_t afi);
    platform::Result<void> iso15693LockAFI(int card);
    platform::Result<void> iso15693WriteDSFID(int card, uint8_t dsfid);
    platform::Result<void> iso15693LockDSFID(int card);
    platform::Result<platform::Bytes> iso14GetATS(int card);
    // The response data; the status word goes to `apduResult` when given.
    platform::Result<platform::Bytes> iso14APDU(int card, uint8_t cla, uint8_t ins, uint8_t p1,
                                                uint8_t p2,
                                                const std::optional<platform::Bytes>& data,
                                                uint16_t* apduResult);
    platform::Result<platform::Bytes> iso14BTranscieve(int card,
                                                       const std::optional<platform::Bytes>& data);
    platform::Result<platform::Bytes> stSRIRead(int card, int address, int length);
    platform::Result<int> stSRIWrite(int card, int address,
                                     const std::optional<platform::Bytes>& data);

    platform::Result<void> felicaSetPollingParamsRequestCode(int requestCode, int systemCode);
    platform::Result<platform::Bytes> felicaSendCommand(int card, int command,
                                                        const std::optional<platform::Bytes>& data);
    platform::Result<platform::Bytes> felicaRead(int card, int serviceCode, int startBlock,
                                                 int length);
    platform::Result<int> felicaWrite(int card, int serviceCode, int startBlock,
                                      const std::optional<platform::Bytes>& data);
    platform::Result<void> felicaSmartTagGetBatteryStatus(int card, int* status);
    platform::Result<void> felicaSmartTagClearScreen(int card);
    platform::Result<void>
    felicaSmartTagDrawImage(int card, const std::shared_ptr<const platform::ui::Image>& image,
                            int topLeftX, int topLeftY, int drawMode, int layout);
    platform::Result<void> felicaSmartTagSaveLayout(int card, int layout);
    platform::Result<void> felicaSmartTagDisplayLayout(int card, int layout);
    platform::Result<int> felicaSmartTagWrite(int card, int address,
                                              const std::optional<platform::Bytes>& data);
    platform::Result<platform::Bytes> felicaSmartTagRead(int card, int address, int length);
    platform::Result<void> felicaSmartTagWaitCompletion(int card);

private:
    AudioSmartCardReader(std::shared_ptr<ASCStreamPort> stream,
                         std::shared_ptr<platform::Clock> clock, std::shared_ptr<ASCKeyStore> keys);

    // Transport.
    platform::Result<platform::Bytes> commandLocked(int type, int subCommand,
                                                    const platform::Bytes& data, double timeout,
                                                    double ackTimeout, bool forced);
    bool sendFrame(const platform::Bytes& frame);
    std::optional<ASCResponse> readResponse(double timeout, double ackTimeout);
    void attachListener();
    void streamEvent(ASCStreamPort::Event event);
    void receive();
    long write(std::span<const uint8_t> bytes);
    platform::Result<platform::Bytes> systemCommand(int subCommand, const platform::Bytes& data,
                                                    double timeout, double ackTimeout = 1.5);

    // Life cycle.
    void notifyDelegate();
    platform::Result<void> wake();
    void stopKeepAlive();
    void keepAliveThread();
    bool keepAliveIdle();
    void keepAliveWrite();
    platform::TimePoint now() const { return clock_->now(); }
    void sleepFor(platform::Duration duration);

    // Completion forms: `work` runs on the background queue and answers what to call on the
    // main queue.
    void inBackground(std::function<std::function<void()>()> work);
    // Reads the device information in the background and answers the cached object.
    void answerDeviceInfo(std::function<void(int64_t, const ASCDeviceInfo&)> answer);
    void completeStatus(std::function<platform::Result<void>()> work, StatusCompletion completion);
    void completeData(std::function<platform::Result<platform::Bytes>()> work,
                      DataCompletion completion);

    std::shared_ptr<ASCStreamPort> stream_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<ASCKeyStore> keys_;

    // Link state.
    ASCReceiveParser parser_;
    ASCCommandLock commandLock_;
    // Signalled by every SYN and response the parser finds, so that waits look again.
    platform::ClockSemaphore received_;
    std::atomic<uint8_t> toggle_{0x80};
    std::atomic<bool> initialised_{false};
    std::atomic<bool> updateInProgress_{false};
    std::atomic<int> lastCommandStatus_{100};
    mutable std::mutex timesMutex_;
    std::optional<platform::TimePoint> lastActivity_;
    platform::TimePoint lastCommandTime_;

    // Life cycle state.
    mutable std::mutex stateMutex_;
    std::shared_ptr<AudioSmartCardReaderDelegate> delegate_;
    int plugState_ = -1;
    std::optional<platform::TimePoint> plugInTime_;
    std::optional<ASCDeviceInfo> deviceInfo_;
    std::atomic<int> batteryVoltage_{0};

    std::thread keepAlive_;
    std::atomic<bool> keepAliveRunning_{false};
    std::atomic<bool> keepAliveStop_{false};
    platform::ClockSemaphore keepAliveWake_;

    // State of the card reading: the smart-card slot and the financial card.
    mutable std::mutex cardMutex_;
    std::optional<platform::Bytes> savedATR_;

    // State of the key management.
    // The key list, under stateMutex_; emptied by power-on.
    std::optional<DeviceKeysInfo> keysInfo_;

    // State of the firmware update.
    // One progress step on the updating thread: the status so far, the phase, the progress.
    using FirmwareStep = std::function<void(int status, int phase, float progress)>;
    platform::Result<void> runFirmwareUpdate(const platform::Bytes& file, const FirmwareStep& step);
    platform::Result<void> transferFirmware(const ASCFirmwareFile& file,
                                            const platform::Bytes& header,
                                            const FirmwareStep& step);
    platform::Result<platform::Bytes> firmwareCommand(int subCommand, const platform::Bytes& data);
    void switchIdleTimer(bool hold) const;
    mutable std::mutex idleTimerMutex_;
    IdleTimerSwitch idleTimer_;

    // State of the EMV message transport and protected mode.
    // Runs `work` in the background and answers its own status and value on the main queue; a
    // failed work answers `T{}`.
    template <typename T>
    void completeRecord(std::function<platform::Result<T>()> work,
                        std::function<void(int64_t, T)> completion);
    platform::Result<MessageResponse> exchangeMessage(const platform::Bytes& payload);
    // Sends a CID message of the core and answers the reply's data parsed into `T`.
    template <typename T>
    void completeCid(int cid, const platform::Bytes& data,
                     std::function<void(int64_t, T)> completion);

    // State of the EMV session key and encrypted channel.
    platform::Result<platform::Bytes> sessionKeyForReader();
    platform::Result<platform::Bytes> sessionKeyFrom(const ASCProtectedModeResult& entered);
    ASCRsaDecryptionKey rsaDecryptionKey_;
    ASCSessionKeyCache sessionKeys_;

    // State of the EMV kernel commands.
    std::shared_ptr<EMVKernelDelegate> emvDelegate_;

    // State of the encrypted magnetic head.
    // The head library's transport: one frame as command 2/9 of the driver given as context.
    static int emsrTransportCallback(void* context, const uint8_t* frame, int length,
                                     uint8_t* reply, int limit);
    EmsrConnection emsrConnection_{this, &AudioSmartCardReader::emsrTransportCallback};

    // State of the card wait and magnetic-card modes.
    // A card of the reply, none to go on waiting, or the error that ends the wait.
    platform::Result<std::optional<ASCCardInfo>>
    cardOfReply(const platform::Bytes& reply, const ASCMagneticCardSettings& settings);
    platform::Result<ASCCardInfo> waitByFinancialRead(double timeout);
    platform::Result<platform::Bytes> encryptedCardDataWithRSABlock(platform::Bytes data);

    // State of the magnetic track parser.

    // State of the barcode engine.
    // The loop holds the driver only while it polls, so that the driver can go between polls.
    static void barcodeScanLoop(const std::weak_ptr<AudioSmartCardReader>& weak);
    bool barcodeScanStep();
    bool barcodeScanWanted();
    void endBarcodeScan();
    mutable std::mutex barcodeMutex_;
    // Set while a scan is wanted; cleared by a stop and when the loop ends.
    bool barcodeScanning_ = false;
    bool barcodeLoopRunning_ = false;
    ASCOwnedThread barcodeLoop_;

    // State of the contactless cards.
    // Points the contactless library's hooks at this reader.
    void useForContactless();
    // A card operation without arguments to check: the slot is checked, `call` runs the library.
    platform::Result<void> onCard(int card, const std::function<int()>& call);
    void rememberDetectedCard(int slot) { lastCard_ = slot; }
    std::atomic<int> lastCard_{-1};
    mutable std::mutex contactlessMutex_;
    std::optional<DTRFCardInfo> lastCardRecord_;
    std::shared_ptr<void> rfDelegate_;
};

} // namespace payment
