#pragma once

namespace canary {

// Shows a page in the app's web view that posts a message; a handler reads the posted value as
// JSON text from the JavaScript engine, as the page bridge does, and loses the text. False when
// no message came from the page.
bool leakThroughScriptMessage();

} // namespace canary
