#pragma once

#include <string>

namespace payment {

// Results of the audio reader's commands. Negative values are made on this side, positive ones
// are the reader's own status byte; 100 is success.
enum ASCStatus : int {
    ASCStatus_STATUS_AUDIO_ERROR = -5,
    ASCStatus_STATUS_BUSY = -4,
    ASCStatus_STATUS_COMMUNICATION_ERROR = -3,
    ASCStatus_NO_DEVICE_PLUGGED_IN = -2,
    ASCStatus_STATUS_TIMEOUT = -1,
    ASCStatus_STATUS_GENERAL_ERROR = 1,
    ASCStatus_STATUS_INVALID_COMMAND_TYPE = 2,
    ASCStatus_STATUS_INVALID_COMMAND_NUMBER = 3,
    ASCStatus_STATUS_INVALID_COMMAND_DATA = 4,
    ASCStatus_STATUS_CARD_NOT_ENABLED = 5,
    ASCStatus_STATUS_CARD_NOT_POWERED = 6,
    ASCStatus_STATUS_CARD_NOT_PRESENT = 7,
    ASCStatus_STATUS_CARD_INTERNAL_ERROR = 8,
    ASCStatus_STATUS_INVALID_COMMAND_SEQUENCE = 9,
    ASCStatus_STATUS_INVALID_LENGTH = 10,
    ASCStatus_STATUS_INVALID_NAME = 11,
    ASCStatus_STATUS_INVALID_FORMAT = 12,
    ASCStatus_STATUS_INVALID_ADDRESS = 13,
    ASCStatus_STATUS_ENCRYPTION_ERROR = 14,
    ASCStatus_STATUS_SIGNATURE_ERROR = 15,
    ASCStatus_STATUS_BATTERY_LOW = 16,
    ASCStatus_STATUS_TAMPERED = 17,
    ASCStatus_STATUS_NO_DATA = 21,
    ASCStatus_STATUS_MODULE_TIMEOUT = 22,
    ASCStatus_IN_PROGRESS = 90,
    ASCStatus_STATUS_OK = 100,
};

// "ASCStatus_" and the value's name; "ASCStatus_UNKNOWN" for values without one.
std::string NSStringFromASCStatus(int status);

} // namespace payment
