#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "platform/host/HostWindow.h"

#include <memory>

int main(int argc, char** argv) {
    platform::WebKitWebViewEngine::install();
    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    std::shared_ptr<ViewController> root;
    std::unique_ptr<platform::HostWindow> window;
    int status = platform::runApplication(argc, argv, "app.till", [&](GtkApplication* app) {
        if (window) {
            window->present();
            return;
        }
        delegate->applicationDidFinishLaunchingWithOptions();
        window = std::make_unique<platform::HostWindow>(app, "Till", 1024, 768);
        root = ViewController::make();
        root->loadView();
        window->setWebView(
            std::dynamic_pointer_cast<platform::WebKitWebViewEngine>(root->webView()));
        root->viewDidLoad();
        window->present();
    });
    return status;
}
