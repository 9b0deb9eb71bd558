#include "payment/model/JsonAccess.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"

namespace payment {

using platform::Error;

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
    auto fail = [&](const Error& error) {
        completion(std::nullopt, error);
    };
    if (!loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    addApps(parameters);
    addLanguagePair(parameters);
    parameters[kKeyDetailsSettings] = Value(settings);
    std::weak_ptr<bool> alive = alive_;
    requestWithTarget(kTargetUser, kMethodUpdateDetails, std::move(parameters),
                      JSONRPCCallOptions{},
                      [=, this](const JSONRPCMethodCall&, const Value& result,
                                const std::optional<Error>& error) {
                          const Json* answer = error ? nullptr : dictionaryOf(result);
                          std::optional<Json> held;
                          if (answer && !alive.expired()) {
                              takeDetailsAnswer(*answer);
                              if (const Json* given = dictionaryForKey(*answer, "settings")) {
                                  held = *given;
                              }
                          }
                          onMainQueue([=] { completion(held, error); });
                      });
}

void NRVCashierWebService::takeDetailsAnswer(const Json& answer) {
    if (auto renewed = NRVCashierUserDefaults::initWithJson(&answer, settingsWriter_)) {
        userDefaults_ = std::move(renewed);
    }
    const Json* data = dictionaryForKey(answer, "data");
    accountDetails_ = data ? KLVJSAccountDetails::initWithJson(data) : nullptr;
}

} // namespace payment
