/*
 * Stands in for the reader stack below the walkthrough, without a radio or a reader. State queries
 * answer from public fields that a test may change at any time, and requests are recorded in
 * lists. Scan, connect and redetect do not finish by themselves: the test calls the stored
 * callback when it wants an answer, so it decides the timing and the outcome.
 */
#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughReaderLink.h"

#include <string>
#include <utility>
#include <vector>

namespace payment::test {

// The reader manager and the DEZ+ facade as the walkthrough sees them, scripted by the test:
// it records every request and keeps each callback for the test to answer.
class ScriptedReaderLink final : public KLVWalkthroughReaderLink {
public:
    unsigned long supportedReadersMask() override { return readerMask; }
    bool isBluetoothSupported() override { return supported; }
    bool isBluetoothPoweredOn() override { return supported && poweredOn; }
    bool bluetoothReaderIsConnected() override { return linkUp; }
    platform::NotificationCenter& notifications() override { return centre; }
    void startScanning(unsigned mask, KLVBluetoothManager::ReadersCallback update) override {
        // A second start during a scan is refused through the new callback, with no readers and an
        // error; the first scan's callback and recorded mask stay as they were.
        if (scanning) {
            update({}, platform::Error("com.kelvo.KLVPinPlusReader", 48));
            return;
        }
        scanning = true;
        scanMasks.push_back(mask);
        scanUpdate = std::move(update);
    }
    // The stored callback is kept, so a test can still deliver a report after the scan has
    // stopped.
    void stopScanning() override { scanning = false; }
    bool isScanning() override { return scanning; }
    void connect(Reader reader, KLVBluetoothManager::ConnectCallback update) override {
        // Connecting leaves linkUp alone; a test that plays a successful connection sets it before
        // calling connectUpdate.
        connected.push_back(reader);
        connectUpdate = std::move(update);
    }
    void disconnect() override {
        ++disconnects;
        linkUp = false;
    }
    void beginTrial() override { log.push_back("begin trial"); }
    void useBluetoothLE() override { log.push_back("bluetooth LE"); }
    void redetect(RedetectCompletion completion) override {
        log.push_back("redetect");
        redetectCompletion = std::move(completion);
    }
    void sendDisplayText(const std::string& text, double timeout) override {
        displayed.emplace_back(text, timeout);
    }
    void commitTrial() override { log.push_back("commit"); }
    void endTrial() override { log.push_back("end trial"); }

    // The radio's state changes, as the Bluetooth LE transport posts them.
    void setPoweredOn(bool on) {
        // The flag changes before the post, so an observer that asks isBluetoothPoweredOn() from
        // its handler reads the new state.
        poweredOn = on;
        centre.post(KLVReaderBluetoothNotificationCentralDidUpdateState);
    }

    unsigned long readerMask = 1;
    bool supported = true;
    bool poweredOn = true;
    bool linkUp = false;
    bool scanning = false;
    platform::NotificationCenter centre;
    std::vector<unsigned> scanMasks;
    KLVBluetoothManager::ReadersCallback scanUpdate;
    std::vector<Reader> connected;
    KLVBluetoothManager::ConnectCallback connectUpdate;
    RedetectCompletion redetectCompletion;
    std::vector<std::pair<std::string, double>> displayed;
    // Trial, transport and redetect calls share one log so that their relative order can be
    // checked. Scans, connections and display texts are kept in their own fields.
    std::vector<std::string> log;
    int disconnects = 0;
};

} // namespace payment::test
