/*
 * Keeps a list of payments in memory and mirrors it to a JSON file. The constructor loads the file
 * once; after that the memory copy leads, and each change that finds its entry rewrites the whole
 * file through `save`. Entries are addressed by id, and a change to an id that is gone does
 * nothing. Reading is all or nothing: one bad entry makes the whole file count as unreadable.
 */
#include "app/PaymentJournal.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

using json = nlohmann::json;

namespace {

const char* outcomeName(PaymentJournal::Outcome outcome) {
    return outcome == PaymentJournal::Outcome::approved ? "approved" : "unknown";
}

json toJson(const PaymentJournal::Payment& payment) {
    json entry = {{"id", payment.id},
                  {"reference", payment.reference},
                  {"amount", payment.amount},
                  {"currency", payment.currency},
                  {"outcome", outcomeName(payment.outcome)}};
    // An absent value is left out rather than written as null; `optionalText` reads a missing key
    // back as none.
    if (payment.checkout) {
        entry["checkout"] = *payment.checkout;
    }
    if (payment.transaction) {
        entry["transaction"] = *payment.transaction;
    }
    return entry;
}

std::optional<std::string> optionalText(const json& entry, const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? std::optional(found->get<std::string>())
                                                      : std::nullopt;
}

// None for an entry that is not one of ours: the whole file is then set aside.
std::optional<PaymentJournal::Payment> fromJson(const json& entry) {
    // The object test must come first, since `value` throws on anything else. A missing id becomes
    // null and fails the number test, as do a negative id and a fraction.
    if (!entry.is_object() || !entry.value("id", json()).is_number_unsigned() ||
        !optionalText(entry, "reference")) {
        return std::nullopt;
    }
    PaymentJournal::Payment payment;
    payment.id = entry["id"].get<uint64_t>();
    payment.reference = *optionalText(entry, "reference");
    payment.amount = optionalText(entry, "amount").value_or("");
    payment.currency = optionalText(entry, "currency").value_or("");
    payment.checkout = optionalText(entry, "checkout");
    payment.transaction = optionalText(entry, "transaction");
    // Any text but "approved", or none at all, counts as unknown, so the payment is not taken for
    // approved on a doubtful entry.
    payment.outcome = optionalText(entry, "outcome") == std::optional<std::string>("approved")
                          ? PaymentJournal::Outcome::approved
                          : PaymentJournal::Outcome::unknown;
    return payment;
}

std::optional<std::vector<PaymentJournal::Payment>> parse(const std::string& text) {
    // With exceptions turned off, broken text gives a discarded value, which is not an array and
    // so is refused below. An empty file ends the same way, while "[]" is a valid journal without
    // payments.
    json document = json::parse(text, nullptr, false);
    if (!document.is_array()) {
        return std::nullopt;
    }
    std::vector<PaymentJournal::Payment> payments;
    for (const auto& entry : document) {
        auto payment = fromJson(entry);
        if (!payment) {
            return std::nullopt;
        }
        payments.push_back(*payment);
    }
    return payments;
}

} // namespace

std::filesystem::path PaymentJournal::standardPath() {
    return platform::UserDefaults::standardPath().parent_path() / "payments" / "payments.json";
}

PaymentJournal::PaymentJournal(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void PaymentJournal::load() {
    std::ifstream in(file_, std::ios::binary);
    // At the very first start there is no file: the list stays empty and ids begin at 1.
    if (!in) {
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto payments = parse(text);
    if (!payments) {
        auto aside = file_;
        aside += ".unreadable";
        std::error_code ec;
        std::filesystem::rename(file_, aside, ec);
        platform::log("the record of open card payments cannot be read; it is kept as " +
                      aside.string() + " and the till starts without it");
        return;
    }
    payments_ = std::move(*payments);
    for (const auto& payment : payments_) {
        // Keeps new ids clear of loaded ones: entries 3 and 7 make the next id 8. Within a run the
        // counter never goes back, so a late callback for a removed payment cannot hit a newer
        // one.
        nextId_ = std::max(nextId_, payment.id + 1);
    }
}

void PaymentJournal::save() const {
    json document = json::array();
    for (const auto& payment : payments_) {
        document.push_back(toJson(payment));
    }
    auto written = platform::preparePrivateFolder(file_);
    // The folder must be ready before the file can be written into it; the first step that fails
    // supplies the error logged below.
    if (written) {
        written = platform::writeFileAtomically(file_, document.dump(2) + "\n");
    }
    // A failed write leaves the change in memory, and the next `save` writes the full list again.
    if (!written) {
        platform::log("the record of open card payments cannot be written: " +
                      written.error().description);
    }
}

const PaymentJournal::Payment* PaymentJournal::find(uint64_t id) const {
    // The pointer leads into the vector: `add` and `remove` can make it invalid, while
    // `setCheckout` and `setApproved` change the entry in place and keep it good.
    auto found = std::find_if(payments_.begin(), payments_.end(),
                              [id](const Payment& payment) { return payment.id == id; });
    return found != payments_.end() ? &*found : nullptr;
}

PaymentJournal::Payment* PaymentJournal::findMutable(uint64_t id) {
    // Casting const away is allowed here because this method is not const, so the entries
    // themselves are not either.
    return const_cast<Payment*>(find(id));
}

uint64_t PaymentJournal::add(const std::string& reference, const std::string& amount,
                             const std::string& currency) {
    Payment payment;
    payment.id = nextId_++;
    payment.reference = reference;
    payment.amount = amount;
    payment.currency = currency;
    payments_.push_back(payment);
    save();
    return payment.id;
}

void PaymentJournal::setCheckout(uint64_t id, const std::string& checkout) {
    if (auto* payment = findMutable(id)) {
        payment->checkout = checkout;
        save();
    }
}

void PaymentJournal::setApproved(uint64_t id, const std::optional<std::string>& transaction) {
    if (auto* payment = findMutable(id)) {
        payment->outcome = Outcome::approved;
        payment->transaction = transaction;
        save();
    }
}

void PaymentJournal::remove(uint64_t id) {
    auto kept = std::remove_if(payments_.begin(), payments_.end(),
                               [id](const Payment& payment) { return payment.id == id; });
    // Writes only if something was removed, so a second call for the same id costs no disk access.
    if (kept != payments_.end()) {
        payments_.erase(kept, payments_.end());
        save();
    }
}
