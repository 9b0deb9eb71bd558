#pragma once

#include "platform/foundation/tests/TempDir.h"
#include "platform/foundation/tests/TiedProcess.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/keychain/tests/PrivateSessionBus.h"

#include <string>
#include <unistd.h>

namespace platform::test {

// A private session bus with the desktop's keyring daemon on it as the Secret Service, its
// keyring in a folder of the test's own. Both processes are started here and ended by their
// own ids.
class PrivateSecretService {
public:
    PrivateSecretService() {
        // A bus that starts no services of its own: with the desktop's service files, a client
        // asking for the Secret Service before our daemon has taken the name would have the bus
        // start another daemon (without our unlocked keyring), and ours would give up.
        busPid_ = startPrivateSessionBus(home_.path(), environment_);
        if (busPid_ < 0) {
            failure = "no private session bus";
        }
        if (failure.empty()) {
            startKeyring();
        }
    }
    // The Secret Service library keeps the service it first reached, and that service's bus
    // connection, for the whole process: the tests of a program that store through it share
    // this one, which lives as long, so that a repeated run still finds it.
    static const PrivateSecretService& forThisProgram() {
        static PrivateSecretService service;
        return service;
    }

    ~PrivateSecretService() {
        stopTiedProcess(keyringPid_);
        stopTiedProcess(busPid_);
    }

    // The Secret Service once the daemon answers on the bus; none when it never does.
    std::shared_ptr<SecretServiceKeychain> connect() const {
        for (int attempt = 0; failure.empty() && attempt < 200; ++attempt) {
            if (auto keychain = SecretServiceKeychain::connect()) {
                return keychain;
            }
            usleep(50000);
        }
        return nullptr;
    }

    std::string failure;

private:
    // In the foreground, so its id is ours; the password it reads unlocks (and so creates) the
    // login keyring without asking anyone.
    void startKeyring() {
        int in[2];
        if (pipe(in) != 0) {
            failure = "no pipe";
            return;
        }
        auto keyring = startTiedProcess({.arguments = {"gnome-keyring-daemon", "--foreground",
                                                       "--unlock", "--components=secrets"},
                                         .input = in[0]});
        close(in[0]);
        const char password[] = "till-test";
        bool written =
            keyring.ok() && write(in[1], password, sizeof password - 1) == sizeof password - 1;
        close(in[1]);
        keyringPid_ = keyring.ok() ? *keyring : -1;
        if (!written) {
            failure = "the keyring daemon did not start";
        }
    }

    platform::test::TempDir home_;
    ScopedEnvironment environment_{{"HOME", home_.path().string()},
                                   {"XDG_DATA_HOME", (home_ / "data").string()},
                                   {"XDG_RUNTIME_DIR", home_.path().string()}};
    pid_t busPid_ = -1;
    pid_t keyringPid_ = -1;
};

} // namespace platform::test
