#include "app/PageRequestRefusal.h"

#include "app/MerchantAlert.h"
#include "platform/foundation/Log.h"

void refusePageRequest(const std::string& name, const std::string& why) {
    platform::log("the page's \"" + name + "\" request is refused: " + why);
    showMerchantAlert("Request refused", "\"" + name + "\": " + why);
}
