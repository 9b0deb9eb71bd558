# The merchant's settings as the back end sent them at login, and the writes back.
set(MERCHANT_SETTINGS_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/MerchantLocale.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/NRVCashierUserDefaults.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/NRVCashierUserDefaultsSync.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/NRVCurrencyFormatter.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/NRVFeature.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SettingsValue.cpp)
till_library(payment_merchant_settings
    SOURCES ${MERCHANT_SETTINGS_SOURCES}
    DEPS payment_model platform_dispatch platform_foundation)

till_tests(payment_merchant_settings_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/MerchantSettingsTest.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/SettingsWriteTest.cpp
    DEPS payment_merchant_settings)
