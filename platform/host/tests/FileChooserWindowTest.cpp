// The desktop's picture library through the real file chooser, driven as a person drives it:
// the chooser opens over the window, the path of a picture is typed into its location entry,
// Return opens it, and the pick answers with that picture.
#include "platform/host/HostImagePicker.h"
#include "platform/host/testing/KitWindow.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace platform::host {
namespace {

// The chooser's own window, once it is on screen.
GtkWindow* shownChooser() {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
        g_object_unref(window);
        if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
            return window;
        }
    }
    return nullptr;
}

TEST(FileChooserWindowTest, ThePathTypedIntoTheChooserIsThePicturePicked) {
    auto folder =
        std::filesystem::temp_directory_path() / ("host-chooser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto path = folder / "receipt.png";
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 24);
    gdk_pixbuf_fill(pixbuf, 0x30A050FF);
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);

    hosttest::KitWindow kit({400, 300});
    HostImagePicker picker;
    ASSERT_TRUE(picker.isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary));
    std::optional<ui::Image::Ptr> answer;
    picker.pick(ui::ImagePickerSourceType::PhotoLibrary,
                [&](ui::Image::Ptr image) { answer = std::move(image); });
    GtkWindow* chooser = nullptr;
    ASSERT_TRUE(kit.runUntil([&] { return (chooser = shownChooser()) != nullptr; }));
    hosttest::RealInput person(chooser);
    ASSERT_TRUE(person.focus());
    kit.settle();
    ASSERT_TRUE(person.key("ctrl+l"));
    kit.settle();
    ASSERT_TRUE(person.type(path.string()));
    kit.settle();
    ASSERT_TRUE(person.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return answer.has_value(); }));

    ASSERT_NE(*answer, nullptr) << "the chooser answered without a picture";
    EXPECT_EQ((*answer)->pixelWidth(), 40);
    EXPECT_EQ((*answer)->pixelHeight(), 24);
    auto pixel = (*answer)->pixelAt(20, 12);
    EXPECT_EQ(std::tuple(pixel.r, pixel.g, pixel.b), std::tuple(0x30, 0xA0, 0x50));
    EXPECT_EQ(shownChooser(), nullptr) << "the chooser stayed open";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace platform::host
