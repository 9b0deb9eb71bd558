/*
 * Replaces the till's requests with overrides that append to one list, in the order they arrive. A
 * test creates the object through its factory, feeds it page messages and compares the list, with
 * no printer, sound or camera involved.
 */
#pragma once

#include "app/ViewController.h"

#include <string>
#include <vector>

// The web till view controller with every request replaced by a note of its call, so a test
// sees which request a page message reached and with what.
class RecordingViewController final : public ViewController {
public:
    struct Call {
        std::string request;
        std::string argument;
        // Stays at the default time point for requests that carry no deadline; only the two print
        // requests that take one fill it in.
        platform::TimePoint deadline{};
    };

    static std::shared_ptr<RecordingViewController> make() {
        // The constructor is private, so make_shared could not reach it and the object is created
        // with new here.
        return std::shared_ptr<RecordingViewController>(new RecordingViewController());
    }

    std::vector<Call> calls;

    void mpopImagePrintWithImgData(const std::string& a) override {
        note("mpopImagePrintWithImgData", a);
    }
    void mpopDisplayWithTexte(const std::string& a) override { note("mpopDisplayWithTexte", a); }
    void mpopConnect() override { note("mpopConnect", ""); }
    void mpopCashopen() override { note("mpopCashopen", ""); }
    void iRateApp() override { note("iRateApp", ""); }
    void playSound() override { note("playSound", ""); }
    void printImageKKMoon(const std::string& a, platform::TimePoint d) override {
        note("printImageKKMoon", a, d);
    }
    void printHandler(const std::string& a, platform::TimePoint d) override {
        note("printHandler", a, d);
    }
    void printSelect(const std::string& a) override { note("printSelect", a); }
    void kelvopay(const std::string& a) override { note("kelvopay", a); }
    // The body is kept as its JSON text, so a string body such as scan is noted with its quotes.
    void barcoderead(const nlohmann::json& body) override { note("barcoderead", body.dump()); }

private:
    RecordingViewController() = default;
    void note(const char* request, const std::string& argument, platform::TimePoint d = {}) {
        calls.push_back({request, argument, d});
    }
};
