/*
 * Checks how changed cashier settings travel to the back end and what the local copy holds before
 * and after the reply. A test builds defaults from the login fixture, calls a setter, looks at
 * what reached the scripted writer and then plays the back end itself. The result of a write
 * arrives in two steps: answer() hands the reply to the defaults, and loop.runPending() runs the
 * queued completion, so final checks come after both. Requests that need no write, such as an
 * unchanged alias name, are answered during the call, without either step.
 */
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/tests/SettingsFixture.h"

#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <deque>

namespace payment {
namespace {

using testing::decimal;
using testing::settingsFixture;

// The back end of the tests: records each write and answers when the test says.
class ScriptedWriter : public NRVSettingsWriter {
public:
    void updateSettings(const Json& settings, Completion completion) override {
        sent.push_back(settings);
        pending.push_back(std::move(completion));
    }
    // Answers the oldest open write first. At least one must be pending, since front() on an empty
    // deque is undefined. The completion leaves the queue before it runs, so one that starts
    // another write finds the deque in order.
    void answer(std::optional<Json> settings, std::optional<platform::Error> error = {}) {
        Completion next = std::move(pending.front());
        pending.pop_front();
        next(std::move(settings), std::move(error));
    }

    std::vector<Json> sent;
    std::deque<Completion> pending;
};

// What a completion delivered; `called` tells a failure that was reported from a completion that
// has not run yet, as both leave `success` false.
struct Answered {
    bool called = false;
    std::optional<Json> value;
    bool success = false;
};

class SettingsWriteTest : public ::testing::Test {
protected:
    // The patch goes into the "settings" member of the login answer, so a test names just the
    // settings it depends on and takes the rest from the fixture.
    std::shared_ptr<NRVCashierUserDefaults> make(const Json& settingsPatch = Json::object()) {
        const Json answer = settingsFixture("login.json", {{"settings", settingsPatch}});
        return NRVCashierUserDefaults::initWithJson(&answer, writer);
    }
    // The completion keeps a reference, so `answered` has to live until the loop has run it.
    NRVCashierUserDefaults::ValueCompletion recordInto(Answered& answered) {
        return [&answered](std::optional<Json> value, bool success) {
            answered = {true, std::move(value), success};
        };
    }

    platform::HeadlessLoop loop;
    std::shared_ptr<ScriptedWriter> writer = std::make_shared<ScriptedWriter>();
};

struct WriteCase {
    const char* name;
    bool enforcing;
    // None: the call fails.
    std::optional<Json> replySettings;
    // Without enforcing, the new value shows as soon as it is sent; with enforcing, the old one
    // stays until the back end accepts.
    Json localWhilePending;
    Json localAfter;
    // On refusal the two modes differ: an enforced write answers with the value still in force,
    // the other with whatever the reply held for the key, or none.
    std::optional<Json> answered;
    bool success;
};

TEST_F(SettingsWriteTest, RefusedWritesNeverLeaveTheLocalValueDifferent) {
    const Json previous = "Serif";
    const Json sent = "Courier";
    const Json other = "Mono";
    // The extra "tipping" entry shows that a reply may carry more settings than were sent;
    // acceptance hangs on the key that was written.
    const Json echo = {{"font_name", sent}, {"tipping", "ON"}};
    const Json kept = {{"font_name", other}};
    const Json nullKept = {{"font_name", nullptr}};
    // Example: "Courier" is sent over "Serif" and the reply keeps "Mono". Without enforcing, the
    // local value goes Serif, Courier, Serif and the completion gets Mono; with enforcing it stays
    // Serif throughout and the completion gets Serif. In neither mode is Mono stored locally.
    const WriteCase cases[] = {
        {"shown at once, accepted", false, echo, sent, sent, sent, true},
        {"shown at once, failed call", false, std::nullopt, sent, previous, std::nullopt, false},
        {"shown at once, other value kept", false, kept, sent, previous, other, false},
        {"shown at once, no settings", false, Json::array(), sent, previous, std::nullopt, false},
        {"shown at once, null kept", false, nullKept, sent, previous, std::nullopt, false},
        {"enforced, accepted", true, echo, previous, sent, sent, true},
        {"enforced, failed call", true, std::nullopt, previous, previous, previous, false},
        {"enforced, other value kept", true, kept, previous, previous, previous, false},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults are new for each case, while the writer is shared by the whole test.
        const auto defaults = make({{"font_name", previous}});
        Answered answered;
        defaults->updateValue(sent, "font_name", c.enforcing, recordInto(answered));
        ASSERT_EQ(writer->sent.size(), 1u);
        EXPECT_EQ(writer->sent[0], Json({{"font_name", sent}}));
        EXPECT_EQ(defaults->objectForKey("font_name"), c.localWhilePending);

        if (c.replySettings) {
            writer->answer(c.replySettings);
        } else {
            writer->answer(std::nullopt, platform::Error("JSONRPCServerError", 5));
        }
        EXPECT_FALSE(answered.called) << "the completion runs later, on the main queue";
        loop.runPending();
        EXPECT_TRUE(answered.called);
        EXPECT_EQ(answered.value, c.answered);
        EXPECT_EQ(answered.success, c.success);
        EXPECT_EQ(defaults->objectForKey("font_name"), c.localAfter);
        // Without this the next case would find two writes and stop at the size check; `pending`
        // is already empty because its one entry was answered.
        writer->sent.clear();
    }
}

// The fixture has no "receipt_copies", so going back means the key is absent again, not that it
// holds null. This holds in both modes.
TEST_F(SettingsWriteTest, ARefusedWriteOfANewKeyRemovesItAgain) {
    for (const bool enforcing : {false, true}) {
        SCOPED_TRACE(enforcing);
        const auto defaults = make();
        Answered answered;
        defaults->updateValue(Json(4), "receipt_copies", enforcing, recordInto(answered));
        writer->answer(std::nullopt, platform::Error("JSONRPCServerError", 5));
        loop.runPending();
        EXPECT_FALSE(answered.success);
        EXPECT_EQ(defaults->objectForKey("receipt_copies"), std::nullopt);
    }
}

// The rollback applies only while the local value is still the one that was sent. Here Courier has
// been replaced by Mono before the refusal arrives, and restoring the value from before Courier
// would lose that newer change.
TEST_F(SettingsWriteTest, ARefusalDoesNotUndoALaterLocalChange) {
    const auto defaults = make();
    defaults->updateValue(Json("Courier"), "font_name", false, nullptr);
    defaults->setObject(Json("Mono"), "font_name");
    writer->answer(std::nullopt, platform::Error("JSONRPCServerError", 5));
    loop.runPending();
    EXPECT_EQ(defaults->objectForKey("font_name"), Json("Mono"));
}

TEST_F(SettingsWriteTest, WithoutValueKeyOrWriterNothingIsSent) {
    const auto defaults = make();
    Answered answered;
    defaults->updateValue(std::nullopt, "font_name", false, recordInto(answered));
    // The loop has not run yet, so the answer must have come from within updateValue.
    EXPECT_TRUE(answered.called) << "answered at once";
    EXPECT_FALSE(answered.success);
    // Reset, or the second call could pass on the result of the first.
    answered = {};
    defaults->updateValue(Json("x"), "", false, recordInto(answered));
    EXPECT_TRUE(answered.called);
    EXPECT_FALSE(answered.success);
    EXPECT_TRUE(writer->sent.empty());

    const Json answer = settingsFixture("login.json");
    const auto offline = NRVCashierUserDefaults::initWithJson(&answer);
    answered = {};
    offline->updateValue(Json("Courier"), "font_name", false, recordInto(answered));
    // Run before the checks, so that an answer put on the queue would be seen as well.
    loop.runPending();
    EXPECT_FALSE(answered.success);
    // The fixture's font is still in place: a change that cannot be sent does not stay in the
    // local copy.
    EXPECT_EQ(offline->userAliasFontName(), "HoeflerText-Italic");
}

TEST_F(SettingsWriteTest, BooleansGoOutAsJsonBooleans) {
    const auto defaults = make({{"include_vat", false}});
    bool value = false;
    bool success = false;
    defaults->setDisplayPricesIncludingVAT(true, [&](bool v, bool s) {
        value = v;
        success = s;
    });
    EXPECT_EQ(writer->sent.at(0), Json({{"include_vat", true}}));
    EXPECT_TRUE(defaults->displayPricesIncludingVAT());
    // The reply spells the flag as the number 1, which has to count as the `true` that was sent; a
    // strict comparison of JSON types would take it for a refusal.
    writer->answer(Json{{"include_vat", 1}});
    loop.runPending();
    EXPECT_TRUE(value);
    EXPECT_TRUE(success);
}

struct StateCase {
    const char* current;
    NRVFeatureState wanted;
    std::optional<Json> sent;
    // Read only for cases with nothing in `sent`.
    bool immediateAnswer;
};

TEST_F(SettingsWriteTest, OnlyOnAndOffAreRequested) {
    // Asking for the state already held succeeds without a write, whereas leaving ENFORCED or
    // UNAVAILABLE, or asking for ENFORCED, fails without one. The lower-case "on" is read like
    // "ON", so switching it off does send "OFF".
    const StateCase cases[] = {
        {"ENFORCED", NRVFeatureStateOff, std::nullopt, false},
        {"ON", NRVFeatureStateOn, std::nullopt, true},
        {"UNAVAILABLE", NRVFeatureStateOn, std::nullopt, false},
        {"ON", NRVFeatureStateEnforced, std::nullopt, false},
        {"on", NRVFeatureStateOff, Json({{"tipping", "OFF"}}), false},
        {"OFF", NRVFeatureStateOn, Json({{"tipping", "ON"}}), false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " to " + std::to_string(c.wanted));
        const auto defaults = make({{"tipping", c.current}});
        std::optional<bool> success;
        defaults->setState(c.wanted, NRVFeatureTypeTipping, [&](bool s) { success = s; });
        if (!c.sent) {
            EXPECT_TRUE(writer->sent.empty());
            // An empty optional equals neither true nor false, so this also proves that the
            // completion ran, and ran without the loop.
            EXPECT_EQ(success, c.immediateAnswer);
            continue;
        }
        ASSERT_EQ(writer->sent.size(), 1u);
        EXPECT_EQ(writer->sent[0], *c.sent);
        writer->answer(*c.sent);
        loop.runPending();
        EXPECT_EQ(success, true);
        EXPECT_EQ(defaults->stateForFeatureType(NRVFeatureTypeTipping), c.wanted);
        writer->sent.clear();
    }
}

TEST_F(SettingsWriteTest, TheSameAliasNameAnswersAtOnce) {
    const auto defaults = make();
    Answered answered;
    // This is the name the fixture already holds, hence success with no write.
    defaults->setUserAliasName("Kaffee Rösterei", recordInto(answered));
    EXPECT_TRUE(answered.called);
    EXPECT_TRUE(answered.success);
    EXPECT_TRUE(writer->sent.empty());

    defaults->setUserAliasName("Rösterei am Markt", nullptr);
    EXPECT_EQ(writer->sent.at(0), Json({{"ZUDDerivedDefaultsUserAliasName", "Rösterei am Markt"}}));
}

TEST_F(SettingsWriteTest, SelectingAPreferenceIsEnforced) {
    const auto defaults = make();
    const auto card = defaults->privateCheckoutPreferences().at(0);
    std::shared_ptr<KLVCheckoutPreference> selected;
    bool success = false;
    const auto record = [&](std::shared_ptr<KLVCheckoutPreference> p, bool s) {
        selected = std::move(p);
        success = s;
    };

    // A preference that is not among the fixture's is refused at once, and the completion gets the
    // selection that remains in force.
    defaults->setSelectedCheckoutPreference(std::make_shared<KLVCheckoutPreference>(), record);
    EXPECT_TRUE(writer->sent.empty());
    EXPECT_EQ(selected->title(), "PIN reader");
    EXPECT_FALSE(success);

    defaults->setSelectedCheckoutPreference(card, record);
    EXPECT_EQ(writer->sent.at(0), Json({{"checkout_preference_id", 1}}));
    // Read before the reply, so this is the selection that holds while the write is pending.
    EXPECT_EQ(defaults->selectedCheckoutPreference()->title(), "PIN reader");
    writer->answer(Json{{"checkout_preference_id", 1}});
    loop.runPending();
    // Compares pointers: the completion hands back the very object that was selected, not an equal
    // copy.
    EXPECT_EQ(selected, card);
    EXPECT_TRUE(success);
}

TEST_F(SettingsWriteTest, TipRatesGoOutWithAFractionPart) {
    const auto defaults = make();
    std::optional<bool> success;
    // These are the rates the fixture holds, so the call succeeds at once and sends nothing.
    defaults->setTippingPreferenceRates({decimal("0.05"), decimal("0.1")},
                                        [&](bool s) { success = s; });
    EXPECT_EQ(success, true);
    EXPECT_TRUE(writer->sent.empty());

    success.reset();
    defaults->setTippingPreferenceRates({decimal("0.15"), Decimal::fromInteger(1)},
                                        [&](bool s) { success = s; });
    ASSERT_EQ(writer->sent.size(), 1u);
    // Compares the text, because the whole rate 1 has to go out as 1.0, a difference that
    // comparing JSON values could miss.
    EXPECT_EQ(writer->sent[0].dump(), R"({"tip_rates":[0.15,1.0]})");
    writer->answer(writer->sent[0]);
    loop.runPending();
    EXPECT_EQ(success, true);
    EXPECT_EQ(defaults->tippingPreferenceRates(),
              (std::vector{decimal("0.15"), Decimal::fromInteger(1)}));
}

} // namespace
} // namespace payment
