#pragma once

#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpsClient.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// One back-end environment: where the JSON-RPC API, the package's web pages, the transaction
// gateway and the merchant dashboard live, whom the client trusts there (pinned chain
// fingerprints, an authority file when not the system's), and the public web domain of each
// country. Hosts, pins and domains are deployment settings, never built into the program.
class KLVCashierWebServiceConfiguration {
public:
    // None unless all five texts are non-empty.
    static std::optional<KLVCashierWebServiceConfiguration>
    webServiceConfigurationWithName(const std::string& name, const std::string& triangleURLString,
                                    const std::string& webURLString,
                                    const std::string& txgURLString,
                                    const std::string& dashboardURLString, long configurationIndex);
    // "Production", index 0: placeholder hosts and no pins (so nothing is trusted) unless the
    // settings store's "paymentEnvironment" dictionary names them: "triangle", "web", "txg",
    // "dashboard" (URL texts), "pins" (fingerprint texts), "authorityFile", "domains" (country
    // code to web domain) and "defaultDomain".
    static KLVCashierWebServiceConfiguration webServiceConfigurationForProductionEnv(
        const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults());

    const std::string& name() const { return name_; }
    const std::string& triangleURL() const { return triangleURL_; }
    const std::string& webURL() const { return webURL_; }
    const std::string& txgURL() const { return txgURL_; }
    const std::string& dashboardURL() const { return dashboardURL_; }
    long configurationIndex() const { return configurationIndex_; }

    const std::vector<std::string>& pinnedFingerprints() const { return pinnedFingerprints_; }
    void setPinnedFingerprints(std::vector<std::string> pins) {
        pinnedFingerprints_ = std::move(pins);
    }
    const std::string& authorityFile() const { return authorityFile_; }
    void setAuthorityFile(std::string file) { authorityFile_ = std::move(file); }
    platform::HttpsTrust trust() const { return {authorityFile_, {}, pinnedFingerprints_}; }

    // The package's two fixed credentials: the client secret of the one-time token without a
    // login, and the merchant key of the e-commerce checkout. Deployment settings
    // ("otpClientSecret", "ecommerceMerchantKey"), empty placeholders otherwise; never described.
    const std::string& otpClientSecret() const { return otpClientSecret_; }
    void setOtpClientSecret(std::string secret) { otpClientSecret_ = std::move(secret); }
    const std::string& ecommerceMerchantKey() const { return ecommerceMerchantKey_; }
    void setEcommerceMerchantKey(std::string key) { ecommerceMerchantKey_ = std::move(key); }

    // The public web domain of a country (ISO code, any case); the default domain for any
    // other country or none.
    std::string kelvoDomainForCountryCode(const std::optional<std::string>& isoCode) const;
    void setCountryDomains(std::map<std::string, std::string> domains, std::string defaultDomain);

    std::string dashboardURLForCountryCode(const std::optional<std::string>& countryCode,
                                           const std::optional<std::string>& route,
                                           const std::vector<std::string>& queryStrings) const;
    std::string dashboardURLForCountryCode(const std::optional<std::string>& countryCode,
                                           const std::optional<std::string>& token) const;
    std::string dashboardURLForSignupWithLatitude(double latitude, double longitude) const;
    std::string dashboardURLForEmployeeManagement() const;
    std::string dashboardURLForReferralType(long type) const;
    // "c=<token>", the token percent-escaped, or "c=KLV_OTP" without one.
    static std::string queryForToken(const std::optional<std::string>& token);
    static std::string queryForInApp() { return "in_app"; }
    std::string urlForResetPassword() const;

    std::string urlForSupportForCountryCode(const std::optional<std::string>& isoCode) const;
    static std::string queryParamStringLanguageLocale();
    std::string urlForFeeCalculator() const;

    std::string description() const;

private:
    std::string name_;
    std::string triangleURL_;
    std::string webURL_;
    std::string txgURL_;
    std::string dashboardURL_;
    long configurationIndex_ = 0;
    std::vector<std::string> pinnedFingerprints_;
    std::string authorityFile_;
    std::string otpClientSecret_;
    std::string ecommerceMerchantKey_;
    std::map<std::string, std::string> countryDomains_;
    std::string defaultDomain_;
};

} // namespace payment
