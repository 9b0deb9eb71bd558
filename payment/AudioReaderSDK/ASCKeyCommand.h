#pragma once

namespace payment {

// Sub-commands of key management: the first six are of command type 3, the RSA and key-list
// ones of type 1.
enum ASCKeyCommand : int {
    ASCKeyCommand_IPEKVersion = 0x01,
    ASCKeyCommand_KEKVersion = 0x02,
    ASCKeyCommand_LoadIPEK = 0x03,
    ASCKeyCommand_LoadKEK = 0x04,
    ASCKeyCommand_KSN = 0x05,
    ASCKeyCommand_InitialVector = 0x06,
    ASCKeyCommand_RSAKeyRest = 0x0C,
    ASCKeyCommand_RSAKeyFirst = 0x0D,
    ASCKeyCommand_GenerateSymmetricKey = 0x0E,
    ASCKeyCommand_KeyList = 0x0F,
};

} // namespace payment
