#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "platform/host/HostWindow.h"

#include <memory>

// The till app: launch, then the web till page in a window of 1024 by 768 points.
int main(int argc, char** argv) {
    platform::WebKitWebViewEngine::install();
    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    std::unique_ptr<platform::HostWindow> host;
    int status = platform::runApplication(argc, argv, "app.till", [&](GtkApplication* app) {
        if (host) {
            host->present();
            return;
        }
        delegate->applicationDidFinishLaunchingWithOptions();
        auto window = std::make_shared<platform::ui::Window>(
            platform::ui::DeviceProfile::window({1024, 768}));
        delegate->setWindow(window);
        host = std::make_unique<platform::HostWindow>(app, "Till", window);
        auto root = MainStoryboard::instantiateInitialViewController(*window);
        window->makeKeyAndVisible();
        host->setWebView(std::dynamic_pointer_cast<platform::WebKitWebViewEngine>(root->webView()));
        host->present();
    });
    host.reset();
    return status;
}
