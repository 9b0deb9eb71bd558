#pragma once

#include "app/MainStoryboard.h"
#include "app/QuitQuestion.h"
#include "app/ViewController.h"
#include "platform/host/HostWindow.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/PageScript.h"
#include "platform/host/testing/RealInput.h"
#include "platform/ui/Window.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace apptest {

// The till's main screen in a real 1024 x 768 window on the test till page, with the desktop's
// web engine and real input through the X server.
struct TillPageWindow {
    // Opens the window and waits for the page; false when it did not load or got no focus.
    bool openWindowOnPage() {
        uiWindow = std::make_shared<platform::ui::Window>(
            platform::ui::DeviceProfile::window({1024, 768}));
        window = std::make_unique<platform::HostWindow>(nullptr, "Till", uiWindow);
        // As the program does: the window's close asks first while a payment is under way.
        quitQuestion = std::make_unique<QuitQuestion>(*uiWindow, [this] {
            window->closeWithoutAsking();
            closedByQuit = true;
        });
        window->setCloseRequestHandler([this] { return quitQuestion->mayClose(); });
        till = MainStoryboard::instantiateInitialViewController(*uiWindow);
        uiWindow->makeKeyAndVisible();
        engine = std::dynamic_pointer_cast<platform::WebKitWebViewEngine>(till->webView());
        if (!engine) {
            return false;
        }
        window->setWebView(engine);
        window->present();
        input = std::make_unique<platform::hosttest::RealInput>(window->gtkWindow());
        return platform::hosttest::runUntil([&] {
                   return evaluate("!!window.tillTest && document.readyState === 'complete' && "
                                   "window.tillTest.redHeaderCalls > 0") == true;
               }) &&
               input->focus();
    }

    // The script's value in the page; null when it failed.
    nlohmann::json evaluate(const std::string& script) {
        return platform::hosttest::evaluateInPage(*engine, script,
                                                  [](const std::function<bool()>& done) {
                                                      return platform::hosttest::runUntil(done);
                                                  })
            .value_or(nlohmann::json());
    }

    void closeWindow() {
        input.reset();
        window.reset();
        quitQuestion.reset();
        uiWindow.reset();
    }

    std::shared_ptr<platform::ui::Window> uiWindow;
    std::unique_ptr<platform::HostWindow> window;
    std::shared_ptr<ViewController> till;
    std::shared_ptr<platform::WebKitWebViewEngine> engine;
    std::unique_ptr<platform::hosttest::RealInput> input;
    std::unique_ptr<QuitQuestion> quitQuestion;
    // The window was closed by the close button or Ctrl+Q, after any question.
    bool closedByQuit = false;
};

} // namespace apptest
