#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The card payments whose outcome the page has not taken yet, kept on disk from the moment each
// starts: a quit, a crash or a kill leaves the next start to finish their bookkeeping. The file
// is private (0600 in a 0700 folder) and replaced as one step on every change. Main thread only.
class PaymentJournal {
public:
    enum class Outcome { unknown, approved };

    struct Payment {
        uint64_t id = 0;
        std::string reference;
        std::string amount;
        std::string currency;
        // The client identifier the back end's status call takes; none until the checkout
        // made one.
        std::optional<std::string> checkout;
        Outcome outcome = Outcome::unknown;
        std::optional<std::string> transaction;
    };

    // The app's journal: "payments/payments.json" beside the settings file.
    static std::filesystem::path standardPath();

    // Reads the file now. A file that cannot be read is moved aside (".unreadable" added) and
    // said so on the console, so that nothing it held is overwritten.
    explicit PaymentJournal(std::filesystem::path file);

    const std::vector<Payment>& payments() const { return payments_; }
    const Payment* find(uint64_t id) const;

    // Each change is on disk before it returns; a failed write is said on the console.
    uint64_t add(const std::string& reference, const std::string& amount,
                 const std::string& currency);
    void setCheckout(uint64_t id, const std::string& checkout);
    void setApproved(uint64_t id, const std::optional<std::string>& transaction);
    void remove(uint64_t id);

    const std::filesystem::path& path() const { return file_; }

private:
    void load();
    void save() const;
    Payment* findMutable(uint64_t id);

    std::filesystem::path file_;
    std::vector<Payment> payments_;
    uint64_t nextId_ = 1;
};
