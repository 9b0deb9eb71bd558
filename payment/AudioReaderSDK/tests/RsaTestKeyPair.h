#pragma once

#include "platform/foundation/Bytes.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace payment::test {

// A 2048-bit RSA key pair made at test time, once per test binary (making one takes a moment);
// never a key kept in the repository.
class RsaTestKeyPair {
public:
    static const RsaTestKeyPair& shared() {
        static const RsaTestKeyPair pair;
        return pair;
    }

    RsaTestKeyPair() {
        mbedtls_entropy_init(&entropy_);
        mbedtls_ctr_drbg_init(&drbg_);
        mbedtls_pk_init(&pk_);
        const bool made =
            mbedtls_ctr_drbg_seed(&drbg_, mbedtls_entropy_func, &entropy_, nullptr, 0) == 0 &&
            mbedtls_pk_setup(&pk_, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) == 0 &&
            mbedtls_rsa_gen_key(rsa(), mbedtls_ctr_drbg_random, &drbg_, 2048, 65537) == 0;
        EXPECT_TRUE(made) << "test RSA key pair";
        EXPECT_EQ(mbedtls_rsa_export_raw(rsa(), modulus_.data(), modulus_.size(), nullptr, 0,
                                         nullptr, 0, exponent_.data(), exponent_.size(), nullptr,
                                         0),
                  0);
    }
    ~RsaTestKeyPair() {
        mbedtls_pk_free(&pk_);
        mbedtls_ctr_drbg_free(&drbg_);
        mbedtls_entropy_free(&entropy_);
    }
    RsaTestKeyPair(const RsaTestKeyPair&) = delete;
    RsaTestKeyPair& operator=(const RsaTestKeyPair&) = delete;

    // Private exponent and modulus, 256 bytes each, most significant byte first.
    const platform::Bytes& exponent() const { return exponent_; }
    const platform::Bytes& modulus() const { return modulus_; }

    // PKCS#1 v1.5 encryption under the public key, as a reader seals its session key.
    platform::Bytes seal(const platform::Bytes& message) const {
        platform::Bytes block(256);
        EXPECT_EQ(mbedtls_rsa_pkcs1_encrypt(rsa(), mbedtls_ctr_drbg_random, &drbg_,
                                            MBEDTLS_RSA_PUBLIC, message.size(), message.data(),
                                            block.data()),
                  0);
        return block;
    }

    // The private key as a PEM file with the given permissions.
    void writePem(const std::filesystem::path& file, mode_t mode) const {
        std::string pem(16000, '\0');
        EXPECT_EQ(mbedtls_pk_write_key_pem(&pk_, reinterpret_cast<unsigned char*>(pem.data()),
                                           pem.size()),
                  0);
        pem.resize(pem.find('\0'));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << pem;
        ::chmod(file.c_str(), mode);
    }

private:
    mbedtls_rsa_context* rsa() const { return mbedtls_pk_rsa(pk_); }

    platform::Bytes exponent_ = platform::Bytes(256);
    platform::Bytes modulus_ = platform::Bytes(256);
    mutable mbedtls_entropy_context entropy_;
    mutable mbedtls_ctr_drbg_context drbg_;
    mutable mbedtls_pk_context pk_;
};

} // namespace payment::test
