#pragma once

#include <gtk/gtk.h>

namespace platform {

class HostWindow;

// Feeds the GTK window's real input to the drawn UI layer: keys (through an input method for
// text), pointer presses, drags and moves, and the scroll wheel. What the layer does not take
// goes on to the web view.
void connectHostInput(HostWindow& host, GtkWidget* layer);

} // namespace platform
