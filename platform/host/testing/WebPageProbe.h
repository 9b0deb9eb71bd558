#pragma once

#include "platform/host/WebKitWebViewEngine.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/host/testing/PageScript.h"

#include <nlohmann/json.hpp>

#include <webkit/webkit.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::hosttest {

// Looks into a real page shown in a KitWindow: runs a script in it and waits for the answer,
// and tells where its native view is.
class WebPageProbe {
public:
    WebPageProbe(KitWindow& kit, std::shared_ptr<WebView> page)
        : kit_(kit), page_(std::dynamic_pointer_cast<WebKitWebViewEngine>(std::move(page))) {}

    bool real() const { return page_ != nullptr; }
    GtkWidget* widget() const { return page_ ? page_->widget() : nullptr; }

    // The script's answer; none when it failed or the page gave none in half a minute.
    std::optional<nlohmann::json> evaluate(const std::string& script) {
        return evaluateInPage(*page_, script, [this](const std::function<bool()>& done) {
            return kit_.runUntil(done, std::chrono::seconds(30));
        });
    }
    // Waits until the script answers `expected`.
    bool waitFor(const std::string& script, const nlohmann::json& expected) {
        return kit_.runUntil([&] { return evaluate(script) == expected; },
                             std::chrono::seconds(30));
    }

    // The native view's place in the drawn layer's points; empty when it is not in the window.
    ui::Rect bounds() const {
        graphene_rect_t r;
        GtkWidget* overlay = gtk_window_get_child(kit_.host().gtkWindow());
        if (!page_ || !gtk_widget_compute_bounds(widget(), overlay, &r)) {
            return {};
        }
        return {r.origin.x, r.origin.y, r.size.width, r.size.height};
    }
    // Whether the native view covers `r` (window points) to half a point: a turned page's
    // corners land on fractions.
    bool covers(const ui::Rect& r) const {
        ui::Rect b = bounds();
        return std::abs(b.x() - r.x()) < 0.5 && std::abs(b.y() - r.y()) < 0.5 &&
               std::abs(b.width() - r.width()) < 0.5 && std::abs(b.height() - r.height()) < 0.5;
    }
    // Whether the pointer at `p` (window points) reaches the page.
    bool takesPointerAt(ui::Point p) const {
        GtkWidget* overlay = gtk_window_get_child(kit_.host().gtkWindow());
        GtkWidget* hit = gtk_widget_pick(overlay, p.x, p.y, GTK_PICK_DEFAULT);
        return hit && (hit == widget() || gtk_widget_is_ancestor(hit, widget()));
    }
    // Where the element the selector finds is, in window points.
    std::optional<ui::Point> centreOf(const std::string& selector) {
        auto r = evaluate("(() => { const r = document.querySelector('" + selector +
                          "').getBoundingClientRect(); return [r.x + r.width / 2, r.y + "
                          "r.height / 2]; })()");
        if (!r || !r->is_array() || r->size() != 2 || !(*r)[0].is_number()) {
            return std::nullopt;
        }
        ui::Rect b = bounds();
        return ui::Point{b.origin.x + (*r)[0].get<double>(), b.origin.y + (*r)[1].get<double>()};
    }

    // Pixels of the page as the engine last drew it that are dark (text), found without running
    // a script in the page (pages shown with scripts off); none when no picture came.
    std::optional<size_t> darkPixels() {
        // The callback owns its slot (a picture that comes after the wait gave up lands there).
        struct Shot {
            bool done = false;
            GdkTexture* texture = nullptr;
            ~Shot() {
                if (texture) {
                    g_object_unref(texture);
                }
            }
        };
        auto shot = std::make_shared<Shot>();
        webkit_web_view_get_snapshot(
            WEBKIT_WEB_VIEW(widget()), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
            nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Shot>> s(static_cast<std::shared_ptr<Shot>*>(data));
                (*s)->texture =
                    webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                (*s)->done = true;
            },
            new std::shared_ptr<Shot>(shot));
        if (!kit_.runUntil([&] { return shot->done; }, std::chrono::seconds(30)) ||
            !shot->texture) {
            return std::nullopt;
        }
        int w = gdk_texture_get_width(shot->texture);
        int h = gdk_texture_get_height(shot->texture);
        std::vector<guchar> pixels(size_t(w) * size_t(h) * 4);
        gdk_texture_download(shot->texture, pixels.data(), size_t(w) * 4);
        size_t dark = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            dark += pixels[i] < 128 && pixels[i + 1] < 128 && pixels[i + 2] < 128 ? 1 : 0;
        }
        return dark;
    }

private:
    KitWindow& kit_;
    std::shared_ptr<WebKitWebViewEngine> page_;
};

} // namespace platform::hosttest
