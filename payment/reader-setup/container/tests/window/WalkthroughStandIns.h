#pragma once

#include "payment/reader-setup/container/KLVTerminalSetupWalkthroughs.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace payment::test {

// A walkthrough in place of the real ones: a plain coloured screen that remembers whom it
// reports to, so the test can play its ends and detections.
class WalkthroughStandIn : public platform::ui::ViewController {
public:
    WalkthroughStandIn(KLVTerminalSetupWalkthroughKind kind,
                       std::weak_ptr<KLVTerminalSetupWalkthroughDelegate> delegate)
        : kind(kind), delegate(std::move(delegate)) {}

    void loadView() override {
        auto view = std::make_shared<platform::ui::View>();
        view->setBackgroundColor(kind == KLVTerminalSetupWalkthroughKind::AudioCable
                                     ? platform::ui::Color{0, 0, 1, 1}
                                     : platform::ui::Color{1, 0, 0, 1});
        setView(view);
    }

    KLVTerminalSetupWalkthroughKind kind;
    std::weak_ptr<KLVTerminalSetupWalkthroughDelegate> delegate;
};

// Registers stand-ins for every kind and keeps those made, in order.
struct WalkthroughStandIns {
    std::shared_ptr<std::vector<std::shared_ptr<WalkthroughStandIn>>> made =
        std::make_shared<std::vector<std::shared_ptr<WalkthroughStandIn>>>();

    WalkthroughStandIns() {
        for (auto kind :
             {KLVTerminalSetupWalkthroughKind::BluetoothLE, KLVTerminalSetupWalkthroughKind::Adyen,
              KLVTerminalSetupWalkthroughKind::AudioCable}) {
            auto list = made;
            setTerminalSetupWalkthroughFactory(kind, [kind, list](auto delegate) {
                auto screen = std::make_shared<WalkthroughStandIn>(kind, delegate);
                list->push_back(screen);
                return screen;
            });
        }
    }
    std::shared_ptr<WalkthroughStandIn> last() const {
        return made->empty() ? nullptr : made->back();
    }
};

} // namespace payment::test
