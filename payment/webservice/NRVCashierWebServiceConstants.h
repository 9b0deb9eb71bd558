/*
 * Holds the fixed strings a back-end call is put together from: a target that completes the URL, a
 * method name, and the keys its parameters are filed under. The texts are the contract with the
 * back end, so renaming a constant only touches this program while changing its text changes what
 * is sent. Every constant has the same type, const char*, so the compiler accepts a key where a
 * method or target belongs. Comparing two of them with == compares addresses; compare through
 * std::string or std::string_view to compare the text.
 */
#pragma once

#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/KLVJSCheckoutTransaction.h"

namespace payment {

// Where back-end calls go, relative to the JSON-RPC base URL.
inline constexpr const char* kTargetAuth = "0.1/auth";
// A target is a version, a slash and a service name, with no slash in front. Whatever joins it to
// the base URL has to supply the separator: "0.1/user" put directly after a base ending in "rpc"
// would read "rpc0.1/user".
inline constexpr const char* kTargetUser = "0.1/user";
inline constexpr const char* kTargetCommon = "0.1/common";
inline constexpr const char* kTargetUpload = "0.1/upload";
// The version is part of each target, so services can move on separately: this one is at 1.0 while
// the other targets here are at 0.1.
inline constexpr const char* kTargetSignup = "1.0/signup";
inline constexpr const char* kTargetPayment = "0.1/payment";
inline constexpr const char* kTargetShelf = "0.1/shelf";
inline constexpr const char* kTargetProduct = "0.1/product";
inline constexpr const char* kTargetTransactions = "0.1/transactions";

// Back-end methods with a name of their own; the others are written at their calls.
inline constexpr const char* kMethodLogin = "login";
inline constexpr const char* kMethodLogout = "logout";
inline constexpr const char* kMethodGetNextStep = "getNextStep";
inline constexpr const char* kMethodUploadIdImage = "uploadIdImage";
inline constexpr const char* kMethodGetDetails = "getDetails";
// Also carries changed merchant settings, as NRVSettingsWriter describes, and its answer brings
// back the settings the back end then holds.
inline constexpr const char* kMethodUpdateDetails = "updateDetails";
inline constexpr const char* kMethodReceiptRequest = "requestReceipt";
inline constexpr const char* kMethodGetShelfDetails = "getShelfDetails";
// The text differs from the constant's name: shelves, products, prices and VATs share the verb
// "create" on the wire, so a search of back-end logs needs "createShelf".
inline constexpr const char* kMethodAddShelf = "createShelf";
inline constexpr const char* kMethodDeleteShelf = "deleteShelf";
inline constexpr const char* kMethodUpdateShelf = "updateShelf";
inline constexpr const char* kMethodCreateProduct = "createProduct";
inline constexpr const char* kMethodDeleteProduct = "deleteProduct";
inline constexpr const char* kMethodUpdateProduct = "updateProduct";
inline constexpr const char* kMethodCreatePrice = "createPrice";
inline constexpr const char* kMethodDeletePrice = "deletePrice";
inline constexpr const char* kMethodUpdatePrice = "updatePrice";
inline constexpr const char* kMethodAddPicture = "addProductPicture";
inline constexpr const char* kMethodGetVats = "getVats";
inline constexpr const char* kMethodCreateVat = "createVat";
inline constexpr const char* kMethodUpdateVat = "updateVat";
inline constexpr const char* kMethodDeleteVat = "deleteVat";
inline constexpr const char* kMethodRefundRequest = "refund";
// Written in snake case, unlike the camel-case method names above; the spelling has to stay as it
// is, because the name is sent as text.
inline constexpr const char* kMethodGetFirmwareUpdate = "get_firmware_update";

// Parameter keys of the calls ("transaction_id", "transaction" and "tx_id" come with the
// records).
inline constexpr const char* kKLVKeyAccessToken = "accesstoken";
inline constexpr const char* kKeyUsername = "username";
inline constexpr const char* kKeyPassword = "password";
inline constexpr const char* kKeyHashed = "hashed";
inline constexpr const char* kKeyLocale = "locale";
inline constexpr const char* kKeyLanguage = "language";
// A separate key from "country_iso_code" below, so the two can stand in one parameter object
// without one replacing the other.
inline constexpr const char* kKeyCountryId = "country";
inline constexpr const char* kKeyCountryIsoCode = "country_iso_code";
inline constexpr const char* kKeyApplicationDict = "app";
inline constexpr const char* kKeyDeviceDictionary = "device";
inline constexpr const char* kKeyLocationDictionary = "location";
inline constexpr const char* kKeyAPIKey = "sdk_key";
inline constexpr const char* kKeyHostApp = "host_app";
inline constexpr const char* kKeyPaymentOptions = "payment_options";
inline constexpr const char* kKeyGetNextStepSignupForm = "signup_form";
inline constexpr const char* kKeyGetNextStepSessionID = "session_id";
inline constexpr const char* kKeyUploadIdImageFieldRef = "field_ref";
inline constexpr const char* kTransactionValueKey = "transaction_value";
inline constexpr const char* kKeyTransactionReceiptEmail = "email";
inline constexpr const char* kKeyTransactionReceiptPhone = "phone";
inline constexpr const char* kKeyTransactionReceiptURLDefault = "default";
inline constexpr const char* kKeyTransactionVatAmount = "vat_amount";
inline constexpr const char* kKeyTransactionTipAmount = "tip_amount";
inline constexpr const char* kKeyTransactionPaymentType = "payment_type";
inline constexpr const char* kKeyName = "name";
inline constexpr const char* kKeyId = "id";
// Plural, next to the singular "id" above: one letter separates the two keys, and mixing them up
// still compiles.
inline constexpr const char* kKeyShelfIds = "ids";
inline constexpr const char* kKeyShelf = "shelf";
inline constexpr const char* kKeyProduct = "product";
inline constexpr const char* kKeyProductShelfId = "shelf_id";
inline constexpr const char* kKeyProductId = "product_id";
inline constexpr const char* kKeyProductPrice = "price";
inline constexpr const char* kKeyImageFileData = "file_data";
inline constexpr const char* kKeyImageMimeType = "mime_type";
// A value, not a key: it is the text that goes under "mime_type" for a JPEG image, beside the
// image itself under "file_data".
inline constexpr const char* kImageMimeTypeJpeg = "image/jpeg";
inline constexpr const char* kKeyVat = "vat";
inline constexpr const char* kKeyCard = "card";
inline constexpr const char* kKeyPaymentPriceItems = "price_items";
inline constexpr const char* kKeyPaymentCustomItems = "custom_items";
// The plain word "amount" is the total here, while the VAT and tip shares have the longer keys
// "vat_amount" and "tip_amount".
inline constexpr const char* kKeyPaymentTotalAmount = "amount";
inline constexpr const char* kKeyPaymentClientUniqueId = "client_transaction_id";
inline constexpr const char* kKeyCheckoutTimezone = "tz";
inline constexpr const char* kKeySignCardAuthSignature = "signature";
inline constexpr const char* kKeyCheckoutCustomerPhone = "customer_mobile_phone";
inline constexpr const char* kKeyAffiliate = "affiliate";
inline constexpr const char* kKeyTransactionRefundAuthentication = "authentication";
inline constexpr const char* kKeyTransactionRefundReference = "reference";
inline constexpr const char* kKeyReader = "reader";
inline constexpr const char* kKeyDetailsUser = "user";
inline constexpr const char* kKeyDetailsBusiness = "business";
inline constexpr const char* kKeyDetailsBank = "bank";
inline constexpr const char* kKeyDetailsSettings = "settings";

} // namespace payment
