#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/PaymentBookkeeping.h"
#include "app/PaymentPackage.h"
#include "app/QuitQuestion.h"
#include "platform/host/HostImagePicker.h"
#include "platform/host/HostWindow.h"
#include "platform/keychain/Keychain.h"

#ifdef TILL_SIMULATED_READER
#include "tools/payment-demo/PaymentDemo.h"
#endif

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// The smallest window in which every screen still works: the phone screens' width, and a height
// below which the forms would scroll more than they show.
constexpr platform::ui::Size minimumWindowSize{320, 400};

constexpr const char* helpText =
    "Environment:\n"
    "  TILL_FULLSCREEN=1     start full screen, like --fullscreen\n"
    "  TILL_STRINGS          a strings file whose keys replace the bundle's (the till page's\n"
    "                        host and protocol)\n"
    "  TILL_USER_DEFAULTS    the settings file (default $XDG_CONFIG_HOME/till/UserDefaults.json)\n"
    "  TILL_RESOURCES_DIR    the resources folder (default: the one beside the program)\n"
    "  TILL_CAMERA_IMAGE     a picture that stands in for the camera\n"
    "  TILL_KEYCHAIN_FILE    keep secrets in this file (mode 0600) rather than the desktop's\n"
    "                        Secret Service\n"
    "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG   the language of texts and of the till page\n"
    "\n"
    "Card payments (keys of the settings file):\n"
    "  paymentAPIKey         the card-payment package's API key\n"
    "  paymentEnvironment    its back end: \"triangle\", \"web\", \"txg\", \"dashboard\" (URLs),\n"
    "                        \"pins\" (certificate fingerprints), \"authorityFile\"\n"
    "\n"
    "Ctrl+Q quits (while a card payment is under way it asks first). Starting the program\n"
    "again brings the running window to the front.";

// The session ends the till without a question: the console says what the next start finishes,
// and the application ends as a quit does.
gboolean sessionEnds(gpointer app) {
    PaymentBookkeeping::shared().quitting();
    g_application_quit(G_APPLICATION(app));
    return G_SOURCE_REMOVE;
}

bool fullscreenFromEnvironment() {
    const char* value = std::getenv("TILL_FULLSCREEN");
    return value && *value && std::string_view(value) != "0";
}

} // namespace

// The till app: launch, then the web till page in a window of 1024 by 768 points.
int main(int argc, char** argv) {
    platform::WebKitWebViewEngine::install();
    platform::ui::ImagePicker::setShared(std::make_shared<platform::host::HostImagePicker>());
#ifdef TILL_SIMULATED_READER
    // Before any Bluetooth LE central is made: the reader manager's then uses the simulated radio.
    paymentdemo::SimulatedDezReader simulatedReader;
    simulatedReader.saveAsMerchantReader(platform::UserDefaults::standardUserDefaults());
    paymentdemo::useDemoLocation();
#endif
    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    installPaymentPackage(*delegate);
    // The keychain's store is chosen while the window comes up, not when the login needs it.
    (void)platform::Keychain::system();
    std::unique_ptr<platform::HostWindow> host;
    std::unique_ptr<QuitQuestion> quitQuestion;
    int status = platform::runApplication(
        argc, argv, "app.till", helpText,
        [&](GtkApplication* app, const platform::LaunchOptions& options) {
            if (host) {
                host->present();
                return;
            }
            delegate->applicationDidFinishLaunchingWithOptions();
            auto window = std::make_shared<platform::ui::Window>(
                platform::ui::DeviceProfile::window({1024, 768}));
            delegate->setWindow(window);
            host = std::make_unique<platform::HostWindow>(app, "Till", window);
            host->setMinimumSize(minimumWindowSize);
            quitQuestion =
                std::make_unique<QuitQuestion>(*window, [&] { host->closeWithoutAsking(); });
            host->setCloseRequestHandler([&] { return quitQuestion->mayClose(); });
            g_unix_signal_add(SIGTERM, sessionEnds, app);
            auto root = MainStoryboard::instantiateInitialViewController(*window);
            window->makeKeyAndVisible();
            host->setWebView(
                std::dynamic_pointer_cast<platform::WebKitWebViewEngine>(root->webView()));
            host->setFullscreen(options.fullscreen || fullscreenFromEnvironment());
            host->present();
        });
    host.reset();
    quitQuestion.reset();
    return status;
}
