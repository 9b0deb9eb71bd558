/*
 * Tests the card reader state machine on two levels. A scripted subclass of the abstract base
 * records the handler and entry hooks; with it a table checks which moves are accepted, and single
 * tests check handler errors, queue order and the loss of the last owner. The concrete machine
 * then runs with reader manager, payment manager and web service against a back-end double, while
 * recording doubles stand for the screens. Work hops between the machine's own queue and the main
 * queue, so tests usually settle or run the loop before they read what was recorded.
 */
#include "payment/checkout/KLVEMVReaderAbstractStateMachine.h"
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/tests/RecordingEMVDelegate.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <future>
#include <utility>
#include <vector>

namespace payment {
namespace {

using test::RecordingEMVDelegate;
using test::RecordingStepController;

// The base with hooks that record what they see; a handler fails for the transition the test
// names, as a handler that runs the error path does.
class ScriptedMachine final : public KLVEMVReaderAbstractStateMachine {
public:
    // start() is a separate step after construction because it leads to the first enteredState()
    // call, and a call made from the base constructor would not reach the override here.
    static std::shared_ptr<ScriptedMachine> create(std::atomic<bool>* destroyed = nullptr) {
        std::shared_ptr<ScriptedMachine> machine(new ScriptedMachine(destroyed));
        machine->start();
        return machine;
    }
    ~ScriptedMachine() override {
        if (destroyed_) {
            *destroyed_ = true;
        }
    }

    // Runs everything queued so far.
    void settle() {
        // An empty block run synchronously returns only after the blocks queued before it. That
        // also makes it safe for the test thread to read the recorded vectors, which the hooks
        // fill on the queue without a lock.
        dispatchQueue().sync([] {});
    }
    // Queues the whole sequence before waiting once, so each step is checked against the state the
    // steps before it left behind. A refused step does not stop the later ones from being tried.
    void walk(std::initializer_list<std::pair<KLVEMVReaderTransition, KLVEMVReaderState>> steps) {
        for (const auto& [transition, state] : steps) {
            performTransition(transition, state, std::nullopt);
        }
        settle();
    }

    // Includes the entry into the first state made by create(), so tests that count entries clear
    // this after they have brought the machine into position.
    std::vector<std::pair<KLVEMVReaderState, KLVEMVReaderTransition>> entered;
    std::vector<KLVEMVReaderTransition> handled;
    std::optional<KLVEMVReaderTransition> failingTransition;
    std::function<void()> duringHandler;

protected:
    void handleTransition(KLVEMVReaderTransition transition, KLVEMVReaderState,
                          std::optional<Json>& dictionary) override {
        handled.push_back(transition);
        if (duringHandler) {
            // The hook is taken out of the member before it is called, so it runs for one
            // transition only, and whatever it captured is released as soon as that call is over.
            std::exchange(duringHandler, nullptr)();
        }
        // An empty optional never equals a transition, so without a name set here no handler
        // fails. The failing handler still goes on to replace the dictionary.
        if (failingTransition == transition) {
            setErrorOccured(true);
        }
        dictionary = Json{{"handled", static_cast<int>(transition)}};
    }
    void enteredState(KLVEMVReaderState state, KLVEMVReaderTransition transition,
                      const std::optional<Json>&) override {
        entered.emplace_back(state, transition);
    }

private:
    // Private so that create() is the way in and a shared_ptr owns the machine from the start.
    // This is also why create() uses plain new: std::make_shared could not reach this constructor.
    explicit ScriptedMachine(std::atomic<bool>* destroyed)
        : KLVEMVReaderAbstractStateMachine({}, {}, "app", "id"), destroyed_(destroyed) {}
    // May be null. It is atomic because the destructor can run on the machine's queue while the
    // test thread polls the flag.
    std::atomic<bool>* destroyed_;
};

using T = KLVEMVReaderTransition;
using S = KLVEMVReaderState;

// How a machine reaches each state through transitions every state allows or that follow.
std::shared_ptr<ScriptedMachine> machineIn(S state) {
    // Reporting an error is allowed from the first state to both prepare states, which gives short
    // routes that skip protected mode. For polling a card the walk is prepare server, server
    // request, polling: three transitions after the initial entry.
    auto machine = ScriptedMachine::create();
    const std::pair<T, S> toPrepareServer{KLVEMVReaderTransitionReportError,
                                          KLVEMVReaderStatePrepareServerRequest};
    const std::pair<T, S> toServer{KLVEMVReaderTransitionSendToServer,
                                   KLVEMVReaderStateServerRequest};
    const std::pair<T, S> toPrepareReader{KLVEMVReaderTransitionReportError,
                                          KLVEMVReaderStatePrepareReaderRequest};
    switch (state) {
    case KLVEMVReaderStateReaderPluggedIn:
        break;
    case KLVEMVReaderStateProtectedMode:
        machine->walk({{KLVEMVReaderTransitionEnterProtectedMode, state}});
        break;
    case KLVEMVReaderStatePrepareServerRequest:
        machine->walk({toPrepareServer});
        break;
    case KLVEMVReaderStateServerRequest:
        machine->walk({toPrepareServer, toServer});
        break;
    case KLVEMVReaderStatePrepareReaderRequest:
        machine->walk({toPrepareReader});
        break;
    case KLVEMVReaderStateReaderRequest:
        machine->walk({toPrepareReader, {KLVEMVReaderTransitionSendToReader, state}});
        break;
    case KLVEMVReaderStatePollingCard:
        machine->walk({toPrepareServer, toServer, {KLVEMVReaderTransitionInsertCard, state}});
        break;
    case KLVEMVReaderStateShowingScreens:
        machine->walk({toPrepareServer, toServer, {KLVEMVReaderTransitionShowScreens, state}});
        break;
    case KLVEMVReaderStateReaderUnplugged:
        machine->walk({{KLVEMVReaderTransitionReaderUnplugged, state}});
        break;
    case KLVEMVReaderStateFinished:
        machine->walk({{KLVEMVReaderTransitionUserExit, state}});
        break;
    case KLVEMVReaderStatePinPlusStart:
        machine->walk({{KLVEMVReaderTransitionStart, state}});
        break;
    }
    // Catches a route that was refused on the way; otherwise a test would go on from the wrong
    // state and its result would mean nothing.
    EXPECT_EQ(machine->state(), state);
    return machine;
}

// The answer depends on all three values together. The same transition can lead to different
// targets: from s4, t10 may go to s5 or to s11, and from s8, t14 may go to s10 but not to s8
// again.
struct TransitionCase {
    S current;
    T transition;
    S target;
    bool allowed;
};

// googletest builds a new fixture for each row, so no row sees the loop or the machine of another.
class AllowedTransitionTest : public ::testing::TestWithParam<TransitionCase> {
protected:
    platform::HeadlessLoop loop;
};

TEST_P(AllowedTransitionTest, IsAnsweredAndPerformedAsTheTableSays) {
    const auto& c = GetParam();
    auto machine = machineIn(c.current);
    machine->entered.clear();
    machine->handled.clear();
    // The question is asked directly first and then again through the queue by
    // performTransition(), and both must agree with the row. For a refused row the handler must
    // not even be called, since a handler may already have side effects.
    EXPECT_EQ(machine->isTransitionAllowed(c.transition, c.target), c.allowed);
    machine->performTransition(c.transition, c.target, std::nullopt);
    machine->settle();
    if (c.allowed) {
        EXPECT_EQ(machine->state(), c.target);
        ASSERT_EQ(machine->entered.size(), 1u);
        EXPECT_EQ(machine->entered[0], std::make_pair(c.target, c.transition));
    } else {
        EXPECT_EQ(machine->state(), c.current);
        EXPECT_TRUE(machine->entered.empty());
        EXPECT_TRUE(machine->handled.empty());
    }
}

// Short names that keep the table readable. Bare numbers in the comments of the tests below mean
// these states: "in 4" is s4, the server request, and "finds 9" is s9, the unplugged reader.
constexpr S s1 = KLVEMVReaderStateReaderPluggedIn, s2 = KLVEMVReaderStateProtectedMode,
            s3 = KLVEMVReaderStatePrepareServerRequest, s4 = KLVEMVReaderStateServerRequest,
            s5 = KLVEMVReaderStatePrepareReaderRequest, s6 = KLVEMVReaderStateReaderRequest,
            s7 = KLVEMVReaderStatePollingCard, s8 = KLVEMVReaderStateShowingScreens,
            s9 = KLVEMVReaderStateReaderUnplugged, s10 = KLVEMVReaderStateFinished,
            s11 = KLVEMVReaderStatePinPlusStart;
// The numbering has gaps: no alias is defined for t7 or t15, and the table does not use those
// transitions.
constexpr T t2 = KLVEMVReaderTransitionEnterProtectedMode, t3 = KLVEMVReaderTransitionStart,
            t4 = KLVEMVReaderTransitionInsertCard, t5 = KLVEMVReaderTransitionSendPayload,
            t6 = KLVEMVReaderTransitionSendToServer, t8 = KLVEMVReaderTransitionNextReaderRequest,
            t9 = KLVEMVReaderTransitionSendToReader, t10 = KLVEMVReaderTransitionReaderRequests,
            t11 = KLVEMVReaderTransitionReportError, t12 = KLVEMVReaderTransitionCardInserted,
            t13 = KLVEMVReaderTransitionReaderUnplugged, t14 = KLVEMVReaderTransitionShowScreens,
            t16 = KLVEMVReaderTransitionErrorExit, t17 = KLVEMVReaderTransitionUserExit,
            t1 = KLVEMVReaderTransitionInitial;

// Rows come in groups by target state, mixing allowed moves with near misses. A new row needs a
// combination of state, transition and target not yet listed, because the three numbers form the
// test's name and googletest requires names to be unique within a suite.
INSTANTIATE_TEST_SUITE_P(
    Table, AllowedTransitionTest,
    ::testing::Values(
        // Nothing goes back to the start.
        TransitionCase{s1, t1, s1, false}, TransitionCase{s8, t1, s1, false},
        // Protected mode only from the start.
        TransitionCase{s1, t2, s2, true}, TransitionCase{s3, t2, s2, false},
        // The server request is prepared after protected mode, reader answers, a card, the
        // user or an unplug; a report and an unplug come from anywhere, also the end.
        TransitionCase{s2, t3, s3, true}, TransitionCase{s6, t5, s3, true},
        TransitionCase{s7, t12, s3, true}, TransitionCase{s8, t5, s3, true},
        TransitionCase{s9, t11, s3, true}, TransitionCase{s1, t3, s3, false},
        TransitionCase{s4, t5, s3, false}, TransitionCase{s11, t12, s3, false},
        TransitionCase{s10, t5, s3, false}, TransitionCase{s1, t11, s3, true},
        TransitionCase{s10, t11, s3, true}, TransitionCase{s4, t13, s3, true},
        // The server is asked only once prepared.
        TransitionCase{s3, t6, s4, true}, TransitionCase{s5, t6, s4, false},
        // Reader commands after an answer, another command or the DEZ+ start; a report
        // from anywhere.
        TransitionCase{s4, t10, s5, true}, TransitionCase{s6, t8, s5, true},
        TransitionCase{s11, t10, s5, true}, TransitionCase{s3, t10, s5, false},
        TransitionCase{s8, t8, s5, false}, TransitionCase{s10, t11, s5, true},
        TransitionCase{s5, t9, s6, true}, TransitionCase{s4, t9, s6, false},
        // Polling and screens only from an answer.
        TransitionCase{s4, t4, s7, true}, TransitionCase{s3, t4, s7, false},
        TransitionCase{s4, t14, s8, true}, TransitionCase{s8, t14, s8, false},
        // Unplugged and finished from anywhere.
        TransitionCase{s1, t13, s9, true}, TransitionCase{s10, t13, s9, true},
        TransitionCase{s6, t16, s10, true}, TransitionCase{s1, t17, s10, true},
        TransitionCase{s8, t14, s10, true},
        // The DEZ+ start from the start or an answer.
        TransitionCase{s1, t3, s11, true}, TransitionCase{s4, t10, s11, true},
        TransitionCase{s3, t3, s11, false}, TransitionCase{s10, t3, s11, false}),
    [](const auto& info) {
        // The enumerators convert to their integer values here, which keeps the name to letters
        // and digits as googletest demands.
        return "From" + std::to_string(info.param.current) + "By" +
               std::to_string(info.param.transition) + "To" + std::to_string(info.param.target);
    });

class AbstractStateMachineTest : public ::testing::Test {
protected:
    platform::HeadlessLoop loop;
};

// The handler runs before the state changes, so an error it raises can still hold the move back:
// the machine stays in s3, no entry is reported, and the flag is down again for the next attempt.
TEST_F(AbstractStateMachineTest, AHandlerErrorKeepsTheStateAndClearsTheFlag) {
    auto machine = machineIn(s3);
    machine->entered.clear();
    machine->failingTransition = t6;
    machine->walk({{t6, s4}});
    EXPECT_EQ(machine->state(), s3);
    EXPECT_TRUE(machine->entered.empty());
    EXPECT_FALSE(machine->errorOccured());
    // The next try goes through, with the dictionary the handler replaced.
    machine->failingTransition.reset();
    machine->walk({{t6, s4}});
    EXPECT_EQ(machine->state(), s4);
}

// A handler has failed only if the flag goes up while it runs. Here it is already up, so setting
// it again changes nothing the machine can notice: the move to s4 goes through and the older error
// stays on record.
TEST_F(AbstractStateMachineTest, AFlagSetBeforeTheHandlerNeitherStopsNorIsCleared) {
    auto machine = machineIn(s3);
    machine->setErrorOccured(true);
    machine->failingTransition = t6;
    machine->walk({{t6, s4}});
    EXPECT_EQ(machine->state(), s4);
    EXPECT_TRUE(machine->errorOccured());
}

TEST_F(AbstractStateMachineTest, StateOneIsEnteredOnTheCallersThreadWithoutTheQueue) {
    auto machine = ScriptedMachine::create();
    // There is deliberately no settle() before this check: the entry must already be recorded when
    // create() returns. No handler runs for it either, as the next check but one shows.
    ASSERT_EQ(machine->entered.size(), 1u);
    EXPECT_EQ(machine->entered[0], std::make_pair(s1, t1));
    EXPECT_TRUE(machine->handled.empty());
}

// Two callers ask for transitions that exclude each other while the machine is in 4: the
// unplug goes first, so the screens' transition finds 9 and must not run.
TEST_F(AbstractStateMachineTest, TheCheckRunsAgainstTheStateTheQueueFinds) {
    auto machine = machineIn(s4);
    machine->entered.clear();
    std::promise<void> release;
    // A shared future can be copied into the block, which a plain std::future does not allow.
    auto held = release.get_future().share();
    machine->dispatchQueue().async([held] { held.wait(); });
    // Both moves are allowed from s4, so checking at the time of the call would accept both. The
    // blocked queue makes sure that neither has run when the second is asked for; after the
    // release the first leads to s9, and the second is then judged from there and dropped.
    machine->performTransition(t13, s9, std::nullopt);
    machine->performTransition(t14, s8, std::nullopt);
    release.set_value();
    machine->settle();
    EXPECT_EQ(machine->state(), s9);
    ASSERT_EQ(machine->entered.size(), 1u);
    EXPECT_EQ(machine->entered[0].first, s9);
}

TEST_F(AbstractStateMachineTest, TheFinalStateIsEnteredOnce) {
    auto machine = machineIn(s8);
    machine->entered.clear();
    machine->handled.clear();
    // The table allows t16 and t17 from other states into s10, but once there the machine drops
    // further moves to s10 before their handler. Only the first, t16, leaves a trace, so exit
    // actions tied to the entry cannot run twice.
    machine->walk({{t16, s10}, {t17, s10}, {t14, s10}});
    EXPECT_EQ(machine->state(), s10);
    ASSERT_EQ(machine->entered.size(), 1u);
    EXPECT_EQ(machine->entered[0], std::make_pair(s10, t16));
    EXPECT_EQ(machine->handled, std::vector<T>{t16});
}

// The owner lets go while a transition runs: the transition's hold is the last one, so the
// machine dies on its own queue, which must not be destroyed there.
TEST_F(AbstractStateMachineTest, TheLastHoldDroppingOnTheQueueDoesNotDestroyItThere) {
    std::atomic<bool> destroyed{false};
    auto machine = ScriptedMachine::create(&destroyed);
    std::promise<void> running;
    std::promise<void> released;
    auto releasedFuture = released.get_future().share();
    // Holds the transition open inside its handler. The test waits for the first promise before it
    // lets go, so the queue is certain to be in the middle of the transition when the test's
    // reference disappears.
    machine->duringHandler = [&running, releasedFuture] {
        running.set_value();
        releasedFuture.wait();
    };
    machine->performTransition(t2, s2, std::nullopt);
    running.get_future().wait();
    // From here on only the running transition keeps the machine alive, so the order of reset and
    // release matters: the other way round, the transition could finish first and the machine
    // would die on the test thread instead.
    machine.reset();
    released.set_value();
    ASSERT_TRUE(loop.runUntil([&] { return destroyed.load(); }));
    // Lets the main queue run dry, so that nothing posted during the teardown is left over when
    // the loop goes away.
    loop.runUntil([] { return !platform::mainQueue().core().hasPosted(); });
}

// The concrete machine against the real reader and payment managers and the web service on
// the back-end double, with the screens and the card reader screen recorded.
class EMVStateMachineTest : public test::CashierFixture {
protected:
    // The base class comes first because it provides the web service that the payment manager is
    // given below.
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
        ZUDReaderManager::Environment readers;
        readers.defaults = &defaults;
        readers.notifications = &centre;
        readerManager = ZUDReaderManager::create(readers);
        // A PIN device merchant: the end leaves the reader on and only drops its callback.
        readerManager->setSupportedReadersMask(1);
        paymentManager =
            ZUDPaymentManager::create({readerManager.get(), webService.get(), nullptr});
    }
    // Takes things down in the reverse order of their use. The machine goes first since it was
    // handed plain pointers to both managers, then the payment manager, which was handed one to
    // the reader manager, and the base class with the web service comes last.
    void TearDown() override {
        release();
        paymentManager.reset();
        readerManager.reset();
        CashierFixture::TearDown();
    }

    // The reader type has to be set before the machine is created, because its start already
    // depends on it: with an unusable type it goes straight to the end.
    void make(ZUDReaderManagerReaderType type) {
        readerManager->setReaderType(type);
        machine = KLVEMVReaderStateMachine::create(
            controller, delegate, "app-1", "checkout-1",
            {readerManager.get(), paymentManager.get(), webService.get(), &centre});
        // A second owner besides the fixture, in the role of the card reader screen. Both have to
        // let go before the machine can be destroyed.
        delegate->machineHeld = machine;
    }
    // A DEZ+ start whose first command no reader answers: the machine waits in 6 and makes no
    // call of its own.
    bool makeWaitingForTheReader() {
        make(ZUDReaderManagerReaderTypePinPlus);
        const bool waiting =
            loop.runUntil([&] { return machine->state() == KLVEMVReaderStateReaderRequest; });
        // The state may only have been passed through when the loop saw it. Letting both queues
        // run out and checking again proves that the machine really stays there.
        settle();
        return waiting && machine->state() == KLVEMVReaderStateReaderRequest;
    }
    // A gateway answer with one screen.
    static Json screensAnswer(const std::string& action, const std::string& ref) {
        return Json{{"tx_id", "TX-1"},
                    {"action", action},
                    {"screens", Json::array({Json{{"type", "info"}, {"ref", ref}}})},
                    {"show_screen", ref}};
    }
    // The parameters of the gateway calls of `method` so far.
    std::vector<Json> gatewayCalls(const std::string& method) const {
        std::vector<Json> params;
        for (const auto& call : calls()) {
            if (call.value("method", "") == method) {
                // A call without parameters still counts, as an empty object, so the size of the
                // result equals the number of calls made.
                params.push_back(call.value("params", Json::object()));
            }
        }
        return params;
    }
    // The owners let go; the machine is gone once it has told the payment manager.
    void release() {
        // Watches the machine without keeping it alive. If the test has already released it, the
        // pointer is empty and counts as expired, so TearDown() can call this again without harm.
        std::weak_ptr<KLVEMVReaderStateMachine> watched = machine;
        machine.reset();
        delegate->machineHeld.reset();
        EXPECT_TRUE(loop.runUntil(
            [&] { return watched.expired() && !paymentManager->stateMachineIsRunning(); }));
    }
    // Runs the machine's queue and the main queue until neither has work left.
    void settle() {
        // Work on either queue can post to the other, so one pass is not enough; each round
        // carries a chain one step further. This does not wait for gateway answers, for which the
        // tests use runUntil() with a condition.
        for (int round = 0; round < 6; ++round) {
            if (machine) {
                machine->dispatchQueue().sync([] {});
            }
            loop.runPending();
        }
    }
    std::vector<Json> failedScreens() const {
        std::vector<Json> screens;
        for (const auto& insertion : controller->insertions) {
            if (insertion.firstScreenKey == "failed_transaction_screen") {
                screens.push_back(insertion.screens);
            }
        }
        return screens;
    }
    static std::string imageOf(const Json& screens) {
        return screens.at(0).at("supp_info").at("bundled_image_name").get<std::string>();
    }

    // Declaration order matters from here: the defaults file lies in the scratch directory, and
    // both it and the notification centre are passed by pointer to the reader manager, so they are
    // declared before it and destroyed after it.
    platform::test::TempDir scratch;
    platform::UserDefaults defaults{scratch.path() / "defaults.json"};
    platform::NotificationCenter centre;
    std::shared_ptr<ZUDReaderManager> readerManager;
    std::shared_ptr<ZUDPaymentManager> paymentManager;
    std::shared_ptr<RecordingStepController> controller =
        std::make_shared<RecordingStepController>();
    std::shared_ptr<RecordingEMVDelegate> delegate = std::make_shared<RecordingEMVDelegate>();
    std::shared_ptr<KLVEMVReaderStateMachine> machine;
};

TEST_F(EMVStateMachineTest, WithoutAUsableReaderTheWarningScreenEndsTheMachine) {
    for (const auto type :
         {ZUDReaderManagerReaderTypeUnknown, ZUDReaderManagerReaderTypeAudioSCR_A,
          ZUDReaderManagerReaderTypeDeterminingReader, ZUDReaderManagerReaderTypeDeviceUnplugged}) {
        SCOPED_TRACE(type);
        // The controller and the delegate are shared by all rounds, so their records are emptied
        // for each type. Without that the counts of one would add up over the four.
        controller->insertions.clear();
        delegate->calls.clear();
        make(type);
        settle();
        EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
        EXPECT_EQ(machine->errorCount(), 1);
        const auto failed = failedScreens();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(imageOf(failed[0]), "payment-warning");
        EXPECT_EQ(delegate->count("readerStateMachineDidExit"), 1u);
        EXPECT_EQ(delegate->exitedState, KLVEMVReaderStateFinished);
        release();
    }
    // No transaction exists at this point, so the gateway must not have been asked to cancel one.
    EXPECT_TRUE(calls().empty());
}

TEST_F(EMVStateMachineTest, ThreeErrorsAreReportedThenTheUnknownOutcomeScreenEnds) {
    answer({backenddouble::BackendDouble::resultRule("cancel", screensAnswer("show", "c"))});
    ASSERT_TRUE(makeWaitingForTheReader());
    machine->setTxId("TX-1");
    // The first and third reports carry no reason of their own, and a payload alone does not
    // provide one, so both must reach the gateway as "unknown". Only the second brings its own
    // text, "timeout".
    const std::optional<Json> reports[] = {
        std::nullopt, Json{{"reason", "timeout"}},
        Json{{"methodName", "send_signature"}, {"payload", {{"signature", "abc"}}}}};
    size_t shown = 0;
    for (const auto& report : reports) {
        machine->handleErrorWithLatestPayloadDictionary(report, std::nullopt);
        ++shown;
        // The gateway's answer to the cancel is shown, and the machine waits for the user.
        ASSERT_TRUE(loop.runUntil([&] {
            // The count is needed as well as the state: from the second report on, the machine is
            // already showing screens when the report is made, so the state alone would be
            // satisfied at once.
            return controller->insertions.size() == shown &&
                   machine->state() == KLVEMVReaderStateShowingScreens;
        }));
    }
    const auto cancels = gatewayCalls("cancel");
    ASSERT_EQ(cancels.size(), 3u);
    const char* reasons[] = {"unknown", "timeout", "unknown"};
    for (size_t i = 0; i < cancels.size(); ++i) {
        EXPECT_EQ(cancels[i].value("reason", ""), reasons[i]);
        EXPECT_EQ(cancels[i].value("tx_id", ""), "TX-1");
    }
    EXPECT_TRUE(failedScreens().empty());
    EXPECT_EQ(delegate->count("readerStateMachineDidExit"), 0u);

    // The fourth error goes over the limit: the count becomes 4, the cancels stay at 3, and the
    // machine ends on the failed screen. As a transaction id is set, the image says that the
    // outcome is unknown.
    machine->handleErrorWithLatestPayloadDictionary(Json{{"reason", "timeout"}}, std::nullopt);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->count("readerStateMachineDidExit") == 1; }));
    settle();
    EXPECT_EQ(machine->errorCount(), 4);
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    const auto failed = failedScreens();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(imageOf(failed[0]), "payment-unknown");
    EXPECT_EQ(gatewayCalls("cancel").size(), 3u);
}

// An error object skips the cancel round trip even on the first error, so the count is just 1 at
// the end. The transaction id picks the image: with "TX-1" the payment may have gone through, with
// an empty id a plain warning is enough.
TEST_F(EMVStateMachineTest, AnErrorObjectGoesStraightToTheFailedScreen) {
    struct Case {
        const char* txId;
        const char* image;
    };
    for (const auto& c : {Case{"TX-1", "payment-unknown"}, Case{"", "payment-warning"}}) {
        SCOPED_TRACE(c.txId);
        controller->insertions.clear();
        make(ZUDReaderManagerReaderTypePinPlus);
        machine->setTxId(c.txId);
        machine->handleErrorWithLatestPayloadDictionary(
            Json{{"reason", "x"}}, platform::Error(kKLVEMVReaderStateMachineErrorDomain,
                                                   kKLVEMVReaderStateMachineErrorEmptyAnswer));
        settle();
        EXPECT_EQ(machine->errorCount(), 1);
        EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
        const auto failed = failedScreens();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(imageOf(failed[0]), c.image);
        release();
    }
}

// The same report as in the test of three errors, but with no transaction id set there is nothing
// to cancel, so the first error already ends the machine.
TEST_F(EMVStateMachineTest, WithoutATransactionTheFirstErrorShowsTheWarningScreen) {
    make(ZUDReaderManagerReaderTypePinPlus);
    machine->handleErrorWithLatestPayloadDictionary(Json{{"reason", "timeout"}}, std::nullopt);
    settle();
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    const auto failed = failedScreens();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(imageOf(failed[0]), "payment-warning");
}

// An empty optional leaves the key out of the notification altogether, while a filled one may hold
// a value of the wrong type, such as the number 5. The two are different cases for the receiver.
struct UnplugCase {
    const char* name;
    std::optional<std::any> to;
    std::optional<std::any> from;
    bool moves;
};

// The new state must be the unplugged text and the old state must be present and not the unknown
// one. The old state need not be a name the machine recognises: "x" is enough.
TEST_F(EMVStateMachineTest, OnlyAnUnplugFromAKnownStateMovesTheMachine) {
    answer({backenddouble::BackendDouble::resultRule("cancel", screensAnswer("show", "c"))});
    const std::string unplugged = "ZUDReaderManagerReaderStateUnplugged";
    const std::string pluggedIn = "ZUDReaderManagerReaderStatePluggedIn";
    const std::string unknown = "ZUDReaderManagerReaderStateUnknown";
    const UnplugCase cases[] = {
        {"from plugged in", std::any(unplugged), std::any(pluggedIn), true},
        {"from reading", std::any(unplugged), std::any(std::string("x")), true},
        {"from unknown", std::any(unplugged), std::any(unknown), false},
        {"plugged in", std::any(pluggedIn), std::any(unplugged), false},
        {"no old state", std::any(unplugged), std::nullopt, false},
        {"not a text", std::any(5), std::any(pluggedIn), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(makeWaitingForTheReader());
        // Calls add up over the rounds, so each one compares with its own starting point: the
        // first case goes from 0 to 1, the second from 1 to 2, and the four that do not move leave
        // it at 2.
        const size_t before = gatewayCalls("cancel").size();
        platform::Notification notification{
            kZUDReaderManagerNotificationNameReaderChange, nullptr, {}};
        if (c.to) {
            notification.userInfo[kZUDReaderManagerNotificationKeyReaderStateTo] = *c.to;
        }
        if (c.from) {
            notification.userInfo[kZUDReaderManagerNotificationKeyReaderStateFrom] = *c.from;
        }
        centre.post(notification);
        if (c.moves) {
            ASSERT_TRUE(
                loop.runUntil([&] { return machine->state() == KLVEMVReaderStateShowingScreens; }));
            const auto cancels = gatewayCalls("cancel");
            ASSERT_EQ(cancels.size(), before + 1);
            EXPECT_EQ(cancels.back().value("reason", ""), "reader_unplugged");
        } else {
            settle();
            EXPECT_EQ(machine->state(), KLVEMVReaderStateReaderRequest);
            EXPECT_EQ(gatewayCalls("cancel").size(), before);
        }
        release();
    }
}

TEST_F(EMVStateMachineTest, TheReaderManagersUnplugReachesTheMachineButNotAfterTheEnd) {
    answer({backenddouble::BackendDouble::resultRule("cancel", screensAnswer("show", "c"))});
    ASSERT_TRUE(makeWaitingForTheReader());
    machine->presentScreens(Json::array({Json{{"type", "info"}, {"ref", "s1"}}}), "s1");
    ASSERT_TRUE(controller->direct(true));
    settle();
    ASSERT_EQ(machine->state(), KLVEMVReaderStateFinished);
    // The transition table alone would let an unplug leave the finished state, so this checks that
    // a finished machine no longer acts on the reader manager's news: no cancel is sent and the
    // state stays.
    readerManager->setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    settle();
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    EXPECT_TRUE(calls().empty());

    release();
    // The second half repeats the unplug with a new machine that is still waiting, which shows
    // that the silence above came from the end and not from a notification that was never
    // delivered.
    readerManager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
    ASSERT_TRUE(makeWaitingForTheReader());
    readerManager->setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    ASSERT_TRUE(loop.runUntil([&] { return machine->state() == KLVEMVReaderStateShowingScreens; }));
    const auto cancels = gatewayCalls("cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].value("reason", ""), "reader_unplugged");
}

TEST_F(EMVStateMachineTest, ScreensGoToTheStepControllerAndTheUserDecides) {
    answer({backenddouble::BackendDouble::resultRule("send_signature",
                                                     screensAnswer("stop", "done"))});
    ASSERT_TRUE(makeWaitingForTheReader());
    delegate->calls.clear();
    const Json screens = Json::array({Json{{"type", "signature"}, {"ref", "sign"}}});
    machine->presentScreens(screens, "sign");
    settle();
    ASSERT_EQ(controller->insertions.size(), 1u);
    EXPECT_EQ(controller->insertions[0].screens, screens);
    EXPECT_EQ(controller->insertions[0].firstScreenKey, "sign");
    EXPECT_EQ(delegate->count("presentTransactionProgressScreen:-"), 1u);
    EXPECT_GE(delegate->count("stopActivityIndicator"), 1u);

    delegate->calls.clear();
    // Plays the user's answer: not leaving, with parameters and the gateway method to call. The
    // activity indicator must start before this call returns, as no queue is run before the check
    // below.
    ASSERT_TRUE(controller->direct(false, Json{{"tx", {{"signature", "abc"}}}}, "send_signature"));
    ASSERT_FALSE(delegate->calls.empty());
    EXPECT_EQ(delegate->calls[0], "startActivityIndicator");
    // The decision goes to the gateway as its method with its parameters; its "stop" with a
    // screen ends the machine on that screen.
    ASSERT_TRUE(loop.runUntil([&] { return delegate->count("readerStateMachineDidExit") == 1; }));
    const auto sent = gatewayCalls("send_signature");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["tx"], (Json{{"signature", "abc"}}));
    EXPECT_EQ(controller->firstScreenKeys(), (std::vector<std::string>{"sign", "done"}));
    EXPECT_EQ(delegate->exitedState, KLVEMVReaderStateFinished);

    // Nothing to show: neither the controller nor the error path hears of it.
    machine->presentScreens(Json::array(), "sign");
    machine->presentScreens(screens, "");
    settle();
    EXPECT_EQ(controller->insertions.size(), 2u);
    EXPECT_EQ(machine->errorCount(), 0);
}

// The user leaves twice while something else still holds the machine: its exit actions run
// once, and the card reader screen's release ends it.
TEST_F(EMVStateMachineTest, LeavingTheScreensEndsTheMachineOnce) {
    make(ZUDReaderManagerReaderTypePinPlus);
    settle();
    machine->presentScreens(Json::array({Json{{"type", "info"}, {"ref", "s1"}}}), "s1");
    settle();
    delegate->calls.clear();
    ASSERT_TRUE(controller->direct(true));
    // The second exit finds the machine finished already, so it must add neither a second exit
    // message nor another indicator stop to the list below.
    ASSERT_TRUE(controller->direct(true));
    settle();
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"readerStateMachineDidExit", "stopActivityIndicator"}));
    EXPECT_EQ(delegate->exitedState, KLVEMVReaderStateFinished);
    // The delegate has dropped its reference on the exit, but the test still holds one, so the
    // payment manager keeps reporting a running machine until release() gives up the last.
    EXPECT_EQ(delegate->machineHeld, nullptr);
    EXPECT_TRUE(paymentManager->stateMachineIsRunning());
    release();
    EXPECT_FALSE(paymentManager->stateMachineIsRunning());
}

TEST_F(EMVStateMachineTest, ScreensTheControllerRefusesRunTheErrorPathOnce) {
    payment::testing::CapturedLog log;
    // The controller refuses the failed screen as well as the first one. The second refusal must
    // only be logged: if it ran the error path again, the count would go beyond 1 and the machine
    // could loop on a screen it cannot show.
    controller->acceptsScreens = false;
    make(ZUDReaderManagerReaderTypePinPlus);
    settle();
    machine->presentScreens(Json::array({Json{{"type", "info"}, {"ref", "s1"}}}), "s1");
    settle();
    EXPECT_EQ(machine->errorCount(), 1);
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    EXPECT_EQ(controller->firstScreenKeys(),
              (std::vector<std::string>{"s1", "failed_transaction_screen"}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "KLVEMVReaderStateMachine: the failed screen could not be shown"});
}

TEST_F(EMVStateMachineTest, ThePaymentManagerKnowsWhileTheMachineLives) {
    make(ZUDReaderManagerReaderTypePinPlus);
    // Checked before any queue is run, so the machine must have announced itself by the time
    // create() returns.
    EXPECT_TRUE(paymentManager->stateMachineIsRunning());
    settle();
    release();
    EXPECT_FALSE(paymentManager->stateMachineIsRunning());
}

} // namespace
} // namespace payment
