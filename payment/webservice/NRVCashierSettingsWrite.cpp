/*
 * Lets the merchant settings send their changes to the back end without holding the web service
 * itself. The adapter made by newSettingsWriter passes each change to the service's
 * updateSettings, which runs it through the general updateDetails call.
 */
#include "payment/webservice/NRVCashierWebService.h"

namespace payment {

// The merchant settings hold their writer weakly; the service owns it and outlives it.
class NRVCashierWebService::SettingsWriter : public NRVSettingsWriter {
public:
    explicit SettingsWriter(NRVCashierWebService& service) : service_(service) {}
    void updateSettings(const Json& settings, Completion completion) override {
        service_.updateSettings(settings, std::move(completion));
    }

private:
    NRVCashierWebService& service_;
};

std::shared_ptr<NRVSettingsWriter>
NRVCashierWebService::newSettingsWriter(NRVCashierWebService& service) {
    return std::make_shared<SettingsWriter>(service);
}

void NRVCashierWebService::updateSettings(const Json& settings,
                                          NRVSettingsWriter::Completion completion) {
    // Only the settings argument is filled, and of the results only the settings held afterwards
    // and the error are passed on. The completion is called without a check, so it must not be
    // empty.
    updateDetails(nullptr, nullptr, nullptr, std::nullopt, settings,
                  [completion](auto&&, auto&&, auto&&, auto&&, std::optional<Json> held,
                               ErrorRef error) { completion(std::move(held), error); });
}

} // namespace payment
