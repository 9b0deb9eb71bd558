/*
 * Registers a GtkWidget subclass whose drawing, hit testing and size changes are passed on to a
 * HostWindow. The class callbacks find that window through a pointer in the instance, which is
 * null from layerInit until uiLayerWidgetNew sets it, so each callback tests it first. The pointer
 * is borrowed: the host must outlive the widget's callbacks.
 */
#include "platform/host/UiLayerWidget.h"

#include "platform/host/HostWindow.h"

namespace {

// GObject casts between the instance and its base, so the GtkWidget must stay the first member.
struct TillUiLayer {
    GtkWidget parent;
    platform::HostWindow* host;
};

struct TillUiLayerClass {
    GtkWidgetClass parent;
};

GType tillUiLayerType();

TillUiLayer* layerOf(GtkWidget* widget) {
    return reinterpret_cast<TillUiLayer*>(
        g_type_check_instance_cast(reinterpret_cast<GTypeInstance*>(widget), tillUiLayerType()));
}

void layerSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* layer = layerOf(widget);
    if (!layer->host) {
        return;
    }
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                       static_cast<float>(gtk_widget_get_height(widget)));
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &bounds);
    layer->host->uiWindow().render(cr, 1.0);
    // Ending the cairo context completes the recorded drawing; the snapshot keeps the node.
    cairo_destroy(cr);
}

gboolean layerContains(GtkWidget* widget, double x, double y) {
    auto* layer = layerOf(widget);
    return layer->host && layer->host->uiWindow().capturesPointAt({x, y});
}

void layerSizeAllocate(GtkWidget* widget, int width, int height, int) {
    if (auto* host = layerOf(widget)->host) {
        host->layerResized(width, height);
    }
}

void layerClassInit(gpointer klass, gpointer) {
    auto* widgetClass = static_cast<GtkWidgetClass*>(klass);
    widgetClass->snapshot = layerSnapshot;
    widgetClass->contains = layerContains;
    widgetClass->size_allocate = layerSizeAllocate;
}

void layerInit(GTypeInstance* instance, gpointer) {
    reinterpret_cast<TillUiLayer*>(instance)->host = nullptr;
}

// GLib accepts a type name once per process; the static keeps the first registration's result for
// later calls.
GType tillUiLayerType() {
    static GType type = g_type_register_static_simple(
        GTK_TYPE_WIDGET, "TillUiLayer", sizeof(TillUiLayerClass), layerClassInit,
        sizeof(TillUiLayer), layerInit, GTypeFlags(0));
    return type;
}

} // namespace

namespace platform {

GtkWidget* uiLayerWidgetNew(HostWindow* host) {
    auto* widget = static_cast<GtkWidget*>(g_object_new(tillUiLayerType(), nullptr));
    layerOf(widget)->host = host;
    gtk_widget_set_hexpand(widget, TRUE);
    gtk_widget_set_vexpand(widget, TRUE);
    return widget;
}

} // namespace platform
