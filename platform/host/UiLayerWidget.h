#pragma once

#include <gtk/gtk.h>

namespace platform {

class HostWindow;

// A GTK widget that draws the UI layer's tree and claims only the points where a native view
// is hit, so that everywhere else input falls through to the web view below it.
GtkWidget* uiLayerWidgetNew(HostWindow* host);

} // namespace platform
