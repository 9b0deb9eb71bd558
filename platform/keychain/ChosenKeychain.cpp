/*
 * Keeps a copy in memory of a keychain that may be slow to open, so that callers on the main queue
 * need not wait for it. A background thread runs the chooser, fills the copy from the store and
 * then writes queued changes one by one in the order they were made. Reads are answered from the
 * copy; off the main queue they first wait for the choice to finish. A change enters the copy and
 * the queue under one lock. Callers off the main queue then wait for the store's result, while
 * those on it get success at once and a later failure is logged.
 */
#include "platform/keychain/ChosenKeychain.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/keychain/HeldSecrets.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace platform {

struct ChosenKeychain::Change {
    std::string service;
    std::string account;
    // None removes the account.
    std::optional<std::string> secret;
    // Selects setPassword over setSecret in the store, and keeps the password out of the copy when
    // the store holds secrets in the clear.
    bool isPassword = false;
};

// Shared by the ChosenKeychain and its thread, so it lives until both are done with it. The mutex
// guards the copy, the queue and the flags. `keychain` is set once, in adopt, on the thread that
// later uses it without the lock.
struct ChosenKeychain::State {
    using Outcome = std::shared_ptr<std::promise<Result<void>>>;

    mutable std::mutex mutex;
    std::condition_variable changed;
    // Becomes true when adopt ends, also when no keychain could be opened, and does not go back.
    bool ready = false;
    bool closing = false;
    std::shared_ptr<Keychain> keychain;
    HeldSecrets held;
    // Each change with the promise of its caller, none where the caller went on.
    std::deque<std::pair<Change, Outcome>> pending;
    std::set<std::string> saidNotStored;

    // Called with the mutex held.
    void hold(const Change& change) {
        if (!change.secret) {
            held.remove(change.service, change.account);
            return;
        }
        // An empty string stands in for such a password, so the account is still listed while its
        // secret reads as empty. Until the choice is made the kind of store is unknown and the
        // password itself is held; adopt calls this again once it is known.
        bool clear = change.isPassword && keychain && keychain->keepsSecretsInTheClear();
        held.set(change.service, change.account, clear ? std::string() : *change.secret);
    }

    // The caller holds the lock; waiting releases it so that adopt can take it. The main queue
    // goes on at once and may see only the changes made so far.
    void waitUnlessMainQueue(std::unique_lock<std::mutex>& lock) {
        if (!mainQueue().isCurrent()) {
            changed.wait(lock, [this] { return ready; });
        }
    }

    void adopt(std::shared_ptr<Keychain> chosen) {
        // The store is read before the mutex is taken, so a slow one does not hold up readers on
        // the main queue.
        auto entries = chosen ? chosen->entries() : std::vector<Entry>{};
        std::lock_guard lock(mutex);
        keychain = std::move(chosen);
        // Changes made early are wiped here too, but they are still queued, since the thread takes
        // none off before adopt returns. If the store has "1" for an account that was set to "2"
        // meanwhile, the copy gets "1" and then "2" from the loop over the queue.
        held.clear();
        for (const auto& e : entries) {
            held.set(e.service, e.account, e.secret);
        }
        // What was changed while the choice ran stands over what the store held.
        for (const auto& [change, outcome] : pending) {
            hold(change);
        }
        ready = true;
        changed.notify_all();
    }

    // Runs on the keychain's thread without the mutex. Without a keychain every change fails here,
    // though the copy keeps it.
    Result<void> store(const Change& change) {
        if (!keychain) {
            return Error("app.till.keychain", 2, "no keychain could be opened");
        }
        if (!change.secret) {
            return keychain->removeSecret(change.service, change.account);
        }
        return change.isPassword
                   ? keychain->setPassword(change.service, change.account, *change.secret)
                   : keychain->setSecret(change.service, change.account, *change.secret);
    }

    // Said once for each service: repeating it on every change would drown the console.
    void sayNotStored(const std::string& service, const Error& error) {
        {
            // The lock covers only the set, and is released before the keychain is asked for its
            // description and the line is logged.
            std::lock_guard lock(mutex);
            if (!saidNotStored.insert(service).second) {
                return;
            }
        }
        log("keychain: a change to " + service + " could not be kept in " +
            (keychain ? keychain->description() : "any keychain") + " (" + error.description +
            "); it holds only until the app ends");
    }

    // Runs on the keychain's own thread until the keychain is gone and its changes are stored.
    static void run(const std::shared_ptr<State>& state, const Chooser& choose) {
        state->adopt(choose());
        for (;;) {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->closing || !state->pending.empty(); });
            // Closing alone does not end the thread: with three changes still queued it stores
            // those three and returns when it finds the queue empty.
            if (state->pending.empty()) {
                return;
            }
            // The change is moved out and the lock released before the store is called, so reads
            // and new changes go on during a slow write. One thread doing the writing keeps them
            // in order.
            auto [change, outcome] = std::move(state->pending.front());
            state->pending.pop_front();
            lock.unlock();
            auto stored = state->store(change);
            // A caller that waits gets the error itself, so only changes whose caller went on are
            // logged.
            if (outcome) {
                outcome->set_value(stored);
            } else if (!stored) {
                state->sayNotStored(change.service, stored.error());
            }
        }
    }
};

ChosenKeychain::ChosenKeychain(Chooser choose) : state_(std::make_shared<State>()) {
    // The thread holds the state, not this object: a keychain dropped while the bus is slow
    // leaves the thread to finish on its own.
    std::thread([state = state_, choose = std::move(choose)] {
        State::run(state, choose);
    }).detach();
}

// Wakes the thread and returns without waiting for it; the queue is still worked off.
ChosenKeychain::~ChosenKeychain() {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
}

// May be null: on the main queue while the choice still runs, and anywhere when the chooser gave
// no keychain.
std::shared_ptr<Keychain> ChosenKeychain::chosen() const {
    std::unique_lock lock(state_->mutex);
    state_->waitUnlessMainQueue(lock);
    return state_->keychain;
}

Result<void> ChosenKeychain::change(Change change) {
    State::Outcome outcome;
    std::future<Result<void>> stored;
    // Only a caller off the main queue gets a promise; waiting on the main queue would freeze it
    // for as long as the store takes.
    if (!mainQueue().isCurrent()) {
        outcome = std::make_shared<std::promise<Result<void>>>();
        stored = outcome->get_future();
    }
    {
        std::lock_guard lock(state_->mutex);
        // Both steps share one lock, so the copy and the queue see changes in the same order and
        // adopt finds a change in both or in neither. The copy comes first because queueing moves
        // the change away.
        state_->hold(change);
        state_->pending.emplace_back(std::move(change), outcome);
        state_->changed.notify_all();
    }
    // Waits with the mutex released, as the thread needs it to take the change off the queue. When
    // the store fails, the copy still has the new value.
    return outcome ? stored.get() : Result<void>();
}

Result<void> ChosenKeychain::setSecret(const std::string& service, const std::string& account,
                                       const std::string& secret) {
    return change({service, account, secret, false});
}

Result<void> ChosenKeychain::setPassword(const std::string& service, const std::string& account,
                                         const std::string& password) {
    return change({service, account, password, true});
}

Result<void> ChosenKeychain::removeSecret(const std::string& service, const std::string& account) {
    return change({service, account, std::nullopt, false});
}

std::optional<std::string> ChosenKeychain::secret(const std::string& service,
                                                  const std::string& account) {
    std::unique_lock lock(state_->mutex);
    state_->waitUnlessMainQueue(lock);
    return state_->held.find(service, account);
}

std::vector<std::string> ChosenKeychain::accounts(const std::string& service) {
    std::unique_lock lock(state_->mutex);
    state_->waitUnlessMainQueue(lock);
    return state_->held.accounts(service);
}

std::vector<Keychain::Entry> ChosenKeychain::entries() {
    std::unique_lock lock(state_->mutex);
    state_->waitUnlessMainQueue(lock);
    return state_->held.entries();
}

std::string ChosenKeychain::description() const {
    std::lock_guard lock(state_->mutex);
    return state_->keychain ? state_->keychain->description() : "a keychain still being opened";
}

// Does not wait, so the answer is also false while the keychain is still being opened.
bool ChosenKeychain::keepsSecretsInTheClear() const {
    std::lock_guard lock(state_->mutex);
    return state_->keychain && state_->keychain->keepsSecretsInTheClear();
}

} // namespace platform
