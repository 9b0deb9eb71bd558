#include "app/PagePaymentResults.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct PagePaymentResults::State : std::enable_shared_from_this<State> {
    struct Result {
        uint64_t id;
        std::string reference;
        std::function<void()> taken;
        bool onItsWay = false;
        // Which shown page the result was last handed to.
        uint64_t page = 0;
    };

    void deliverWaiting();
    void answered(uint64_t id, bool taken);

    Deliver deliver;
    std::vector<Result> results;
    uint64_t nextId = 0;
    uint64_t page = 0;
    bool pageThere = true;
};

// The page's answers may come at once, so the results are handed over after the walk.
void PagePaymentResults::State::deliverWaiting() {
    std::vector<std::pair<uint64_t, std::string>> handed;
    for (auto& result : results) {
        if (!result.onItsWay) {
            result.onItsWay = true;
            result.page = page;
            handed.emplace_back(result.id, result.reference);
        }
    }
    std::weak_ptr<State> weak = shared_from_this();
    for (const auto& [handedId, reference] : handed) {
        deliver(reference, [weak, id = handedId](bool taken) {
            if (auto state = weak.lock()) {
                state->answered(id, taken);
            }
        });
    }
}

// A refusal from a page that has since been replaced by a shown one is tried there at once;
// otherwise the result waits for the next page.
void PagePaymentResults::State::answered(uint64_t id, bool taken) {
    auto found =
        std::find_if(results.begin(), results.end(), [id](const Result& r) { return r.id == id; });
    if (found == results.end()) {
        return;
    }
    if (taken) {
        auto whenTaken = std::move(found->taken);
        results.erase(found);
        if (whenTaken) {
            whenTaken();
        }
        return;
    }
    found->onItsWay = false;
    if (pageThere && found->page != page) {
        deliverWaiting();
    }
}

PagePaymentResults::PagePaymentResults(Deliver deliver) : state_(std::make_shared<State>()) {
    state_->deliver = std::move(deliver);
}

void PagePaymentResults::add(const std::string& reference, std::function<void()> taken) {
    state_->results.push_back({state_->nextId++, reference, std::move(taken)});
    if (state_->pageThere) {
        state_->deliverWaiting();
    }
}

void PagePaymentResults::pageShown() {
    state_->pageThere = true;
    ++state_->page;
    state_->deliverWaiting();
}

void PagePaymentResults::pageGone() {
    state_->pageThere = false;
}

size_t PagePaymentResults::kept() const {
    return state_->results.size();
}
