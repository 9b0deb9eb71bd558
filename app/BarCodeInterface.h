#pragma once

#include <string>

// Hears the code the camera scanner read.
class BarCodeInterface {
public:
    virtual ~BarCodeInterface() = default;
    virtual void doneBarcodeWithSender(const std::string& code) = 0;
};
