/*
 * Parses JSON through nlohmann's event interface and keeps the top-level members completed before
 * a fault. Containers being built sit on a stack; one that closes goes through value() into its
 * parent or, at the top, into the result. A callback returning false ends the parse, and what was
 * stored by then stays.
 */
#include "platform/foundation/JsonSalvage.h"

#include <vector>

namespace platform {

namespace {

using json = nlohmann::json;

// Builds values like a DOM parser but hands each finished top-level member to the result as
// soon as it is complete, so a later fault cannot take it away.
class SalvagingSax : public json::json_sax_t {
public:
    explicit SalvagingSax(json& out) : out_(out) {}

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(v); }
    bool binary(binary_t& v) override { return value(json::binary(v)); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        // With just the top object open, the key names a member of the result; deeper keys belong
        // to the innermost container.
        if (stack_.size() == 1) {
            topKey_ = k;
        } else {
            keys_.back() = k;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool sawTopObject() const { return sawTop_; }

private:
    bool open(json container) {
        if (stack_.empty()) {
            // Only an object has named members to keep, so a top-level array ends the parse.
            if (!container.is_object()) {
                return false;
            }
            sawTop_ = true;
            // This entry stays empty and merely marks the depth, as its members go straight to
            // out_.
            stack_.push_back(std::move(container));
            keys_.emplace_back();
            return true;
        }
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        if (stack_.size() == 1) {
            stack_.pop_back();
            keys_.pop_back();
            return true;
        }
        // Popped first, so that value() sees the parent on top. In {"a":[1,2]} the closing array
        // becomes out_["a"]; cut off after the 2, it never closes and is not stored.
        json done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return value(std::move(done));
    }

    bool value(json v) {
        if (stack_.empty()) {
            return false;
        }
        if (stack_.size() == 1) {
            out_[topKey_] = std::move(v);
            return true;
        }
        json& parent = stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
        } else {
            parent[keys_.back()] = std::move(v);
        }
        return true;
    }

    json& out_;
    std::vector<json> stack_;
    // Has one entry for each in stack_; an array's stays unused.
    std::vector<std::string> keys_;
    std::string topKey_;
    bool sawTop_ = false;
};

} // namespace

SalvagedObject salvageJsonObject(std::string_view text) {
    SalvagedObject result;
    SalvagingSax sax(result.members);
    bool ok = json::sax_parse(text, &sax);
    // Text after the closing brace makes this false, though the members are all there.
    result.intact = ok && sax.sawTopObject();
    return result;
}

} // namespace platform
