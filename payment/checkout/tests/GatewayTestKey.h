#pragma once

#include "platform/foundation/Bytes.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace payment::test {

// A key pair in the gateway's place, made at test time (never a key kept in the repository):
// RSA of a given size, or an elliptic-curve key standing for a key of the wrong kind.
class GatewayTestKey {
public:
    enum class Kind { Rsa, EllipticCurve };

    // One of each kind and size per test program: making an RSA key takes a moment.
    static const GatewayTestKey& rsa(unsigned bits) {
        switch (bits) {
        case 1024: {
            static const GatewayTestKey key(Kind::Rsa, 1024);
            return key;
        }
        case 3072: {
            static const GatewayTestKey key(Kind::Rsa, 3072);
            return key;
        }
        default: {
            static const GatewayTestKey key(Kind::Rsa, 2048);
            return key;
        }
        }
    }
    static const GatewayTestKey& ellipticCurve() {
        static const GatewayTestKey key(Kind::EllipticCurve, 256);
        return key;
    }

    GatewayTestKey(Kind kind, unsigned bits) {
        mbedtls_entropy_init(&entropy_);
        mbedtls_ctr_drbg_init(&drbg_);
        mbedtls_pk_init(&pk_);
        bool made = mbedtls_ctr_drbg_seed(&drbg_, mbedtls_entropy_func, &entropy_, nullptr, 0) == 0;
        if (kind == Kind::Rsa) {
            made = made && mbedtls_pk_setup(&pk_, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) == 0 &&
                   mbedtls_rsa_gen_key(mbedtls_pk_rsa(pk_), mbedtls_ctr_drbg_random, &drbg_, bits,
                                       65537) == 0;
        } else {
            made = made &&
                   mbedtls_pk_setup(&pk_, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) == 0 &&
                   mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(pk_),
                                       mbedtls_ctr_drbg_random, &drbg_) == 0;
        }
        EXPECT_TRUE(made) << "test key";
    }
    ~GatewayTestKey() {
        mbedtls_pk_free(&pk_);
        mbedtls_ctr_drbg_free(&drbg_);
        mbedtls_entropy_free(&entropy_);
    }
    GatewayTestKey(const GatewayTestKey&) = delete;
    GatewayTestKey& operator=(const GatewayTestKey&) = delete;

    std::string publicPem() const {
        std::string pem(4096, '\0');
        EXPECT_EQ(mbedtls_pk_write_pubkey_pem(&pk_, reinterpret_cast<unsigned char*>(pem.data()),
                                              pem.size()),
                  0);
        pem.resize(pem.find('\0'));
        return pem;
    }
    // The DER form, held in a text as the key text of the gateway's answer would be.
    std::string publicDer() const {
        unsigned char buffer[2048];
        const int length = mbedtls_pk_write_pubkey_der(&pk_, buffer, sizeof buffer);
        EXPECT_GT(length, 0);
        // The writer fills the buffer from its end.
        return std::string(reinterpret_cast<const char*>(buffer + sizeof buffer - length),
                           static_cast<size_t>(length));
    }

    // The plain text of a PKCS#1 v1.5 block, none when it does not decrypt.
    std::optional<std::string> decrypt(const platform::Bytes& block) const {
        std::string plain(block.size(), '\0');
        size_t length = 0;
        if (mbedtls_rsa_pkcs1_decrypt(
                mbedtls_pk_rsa(pk_), mbedtls_ctr_drbg_random, &drbg_, MBEDTLS_RSA_PRIVATE, &length,
                block.data(), reinterpret_cast<unsigned char*>(plain.data()), plain.size()) != 0) {
            return std::nullopt;
        }
        plain.resize(length);
        return plain;
    }

private:
    mutable mbedtls_entropy_context entropy_;
    mutable mbedtls_ctr_drbg_context drbg_;
    mutable mbedtls_pk_context pk_;
};

} // namespace payment::test
