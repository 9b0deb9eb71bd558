// The printer commands that print a receipt address as a QR code, with the service's
// information image above it and a caption of the retailer and the time below.
#include "printer-extension/cloud/Identification.h"
#include "printer-extension/cloud/SMCSAllReceipts.h"

#include "platform/foundation/Bundle.h"
#include "printer-extension/PortavoExt.h"

#include <pango/pangocairo.h>
#include <qrencode.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr int64_t centre = 1;
constexpr uint64_t qrModel2 = 1;
constexpr uint64_t qrLevelL = 0;
// Dots per QR module. The raster layout multiplies by a literal 4 when it works out the code's
// width, so the two must change together.
constexpr int64_t qrCell = 4;
constexpr int captionBoxWidth = 320;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Answers a null surface when the picture cannot be loaded; callers then leave out both the image
// and the feed after it, and the rest still prints.
Surface infoImage() {
    auto path = platform::Bundle::mainBundle().resourcePath() / "SMCloudServicesResources.bundle" /
                "AllReceiptsInfo_320.png";
    Surface image(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    // Cairo reports a failed load through the status of a non-null surface, so a pointer test
    // alone would miss it.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return Surface(nullptr, cairo_surface_destroy);
    }
    return image;
}

// Puts the retailer name on the first line and local time on the second. The fixed month table
// keeps the text independent of the locale: tm_mon 2 and tm_mday 5 begin the stamp with "Mar/05/".
// With no stored name, the first line is empty.
std::string captionText() {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%s/%02d/%04d %02d:%02d", months[local.tm_mon],
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
    return Identification::getRetailerName() + "\n" + stamp;
}

// The caption laid out in its 320-point box, in the 20-point system font.
struct Caption {
    // Releases the layout through GObject, which makes Caption movable but not copyable.
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout{nullptr, g_object_unref};
    int width = 0;
    int height = 0;
};

// Lays out and measures the text without drawing it. The 1 by 1 surface exists only to obtain a
// Pango layout, which stays valid after the cairo context is destroyed.
Caption layCaption(const std::string& text, bool centred) {
    Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1), cairo_surface_destroy);
    cairo_t* cr = cairo_create(scratch.get());
    Caption caption;
    caption.layout.reset(pango_cairo_create_layout(cr));
    cairo_destroy(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    // An absolute size is in device units, so the 20 does not vary with the font map's resolution.
    pango_font_description_set_absolute_size(font, 20 * PANGO_SCALE);
    pango_layout_set_font_description(caption.layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_width(caption.layout.get(), captionBoxWidth * PANGO_SCALE);
    pango_layout_set_wrap(caption.layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(caption.layout.get(),
                               centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    pango_layout_set_text(caption.layout.get(), text.c_str(), int(text.size()));
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(caption.layout.get(), &ink, &logical);
    // The logical x offset counts towards the width. Text 200 wide measures 200 when left-aligned,
    // but 260 when centred in the 320 box, because 60 of space lies before it.
    caption.width = std::min(captionBoxWidth, logical.x + logical.width);
    caption.height = logical.y + logical.height;
    return caption;
}

Surface captionImage(const Caption& caption) {
    // The box is one point wider than the measured text, as the white fill is.
    Surface image(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, caption.width + 1, caption.height + 1),
        cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    // A new ARGB32 surface is fully transparent, so the white ground has to be painted before the
    // black text.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Alignment works within the layout width, so it is changed from the measuring box to the
    // image's own width. This alters the caller's layout even though the Caption is const.
    pango_layout_set_width(caption.layout.get(), (caption.width + 1) * PANGO_SCALE);
    pango_cairo_show_layout(cr, caption.layout.get());
    cairo_destroy(cr);
    return image;
}

// The width of the address's QR code image with its one-module quiet zone on each side.
int64_t qrImageWidth(const std::string& url) {
    // Version 0 lets the library pick the smallest symbol that fits, at the same error correction
    // level L the printer is asked for. The result is in modules, not dots.
    QRcode* code = QRcode_encodeString8bit(url.c_str(), 0, QR_ECLEVEL_L);
    if (!code) {
        // With no code the width counts as 0, and the caller still gets a usable position.
        return 0;
    }
    int64_t width = code->width + 2;
    QRcode_free(code);
    return width;
}

// The raster language is given absolute positions, so centring is computed here from the paper
// width in dots.
void appendOnyxGraphic(ISCBBuilder& builder, const std::string& url, bool info, bool qrCode,
                       int64_t width) {
    if (info) {
        if (auto image = infoImage()) {
            int64_t imageWidth = cairo_image_surface_get_width(image.get());
            builder.appendBitmapWithAbsolutePosition(
                image.get(), false, std::max<int64_t>(0, (width - imageWidth) / 2));
            builder.appendUnitFeed(32);
        }
    }
    if (!qrCode) {
        return;
    }
    platform::Bytes data(url.begin(), url.end());
    // A 25-module code measures 27 with its quiet zone, or 108 dots; on 576-dot paper it starts at
    // (576 - 108) / 2 = 234.
    builder.appendQrCodeDataWithAbsolutePosition(
        data, qrModel2, qrLevelL, qrCell,
        std::max<int64_t>(0, (width - 4 * qrImageWidth(url)) / 2));
    std::string text = captionText();
    // The left-aligned pass yields the text's own width, from which the position is derived before
    // a layout is chosen.
    Caption measured = layCaption(text, false);
    int64_t position = (width - (measured.width + 1)) / 2;
    // The text is laid out again, centred, only if it leaves a margin; otherwise the first layout
    // is moved out, and measured must not be used afterwards.
    Caption caption = position >= 1 ? layCaption(text, true) : std::move(measured);
    builder.appendUnitFeed(16);
    builder.appendBitmapWithAbsolutePosition(captionImage(caption).get(), false,
                                             std::max<int64_t>(0, position));
    builder.appendUnitFeed(32);
}

// Here the printer does the centring, so no paper width is needed. The order of parts and the
// feeds match the raster path.
void appendAligned(ISCBBuilder& builder, const std::string& url, int64_t emulation, bool info,
                   bool qrCode) {
    if (info) {
        if (auto image = infoImage()) {
            builder.appendBitmapWithAlignment(image.get(), false, centre);
            builder.appendUnitFeed(32);
        }
    }
    if (!qrCode) {
        return;
    }
    builder.appendQrCodeDataWithAlignment(platform::Bytes(url.begin(), url.end()), qrModel2,
                                          qrLevelL, qrCell, centre);
    // The mobile emulation gets left-aligned caption lines; the image as a whole is still centred.
    Caption caption = layCaption(captionText(), emulation != PortavoExtEmulationEscPosMobile);
    builder.appendUnitFeed(16);
    builder.appendBitmapWithAlignment(captionImage(caption).get(), false, centre);
    builder.appendUnitFeed(32);
}

} // namespace

platform::Bytes SMCSAllReceipts::generateAllReceipts(const std::string& url, int64_t emulation,
                                                     bool info, bool qrCode) {
    // A width of 0 makes each raster position clamp to 0, so that output starts at the left edge;
    // other emulations ignore the width.
    return generateAllReceipts(url, emulation, info, qrCode, 0);
}

platform::Bytes SMCSAllReceipts::generateAllReceipts(const std::string& url, int64_t emulation,
                                                     bool info, bool qrCode, int64_t width) {
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulation(emulation));
    // The leading feed is added only when something is to be printed, so with both flags off no
    // feed, image or code is appended.
    if (info || qrCode) {
        builder->appendUnitFeed(32);
    }
    if (emulation == PortavoExtEmulationOnyxGraphic) {
        appendOnyxGraphic(*builder, url, info, qrCode, width);
    } else {
        appendAligned(*builder, url, emulation, info, qrCode);
    }
    return builder->commands();
}
