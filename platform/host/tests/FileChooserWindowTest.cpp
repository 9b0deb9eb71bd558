// The desktop's picture library through the real file chooser, driven as a person drives it:
// the chooser opens over the window, the path of a picture is pasted into its location entry,
// Return opens it, and the pick answers with that picture. The chooser leaves nothing behind.
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/HostImagePicker.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/host/testing/WeakPointer.h"
#include "platform/ui/Clipboard.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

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

// The chooser's list of places asks a cloud-storage library, which loses a path for every data
// folder without a "cloud-providers" folder in it. So the chooser sees the machine's data
// folders through one folder of links that has one, and a leak check of this program shows only
// what is ours. Set before GTK starts, which reads the variables once for the whole program: the
// folder lives as long, so that a repeated run finds the folders GTK still reads.
void showDataFoldersThroughOne() {
    namespace fs = std::filesystem;
    static test::TempDir shared;
    static bool shown = false;
    if (std::exchange(shown, true)) {
        return;
    }
    const auto& root = shared.path();
    const char* given = std::getenv("XDG_DATA_DIRS");
    std::string folders = given && *given ? given : "/usr/local/share:/usr/share";
    fs::create_directories(root / "data" / "cloud-providers");
    fs::create_directories(root / "home" / "cloud-providers");
    std::error_code unreadable;
    for (size_t start = 0; start <= folders.size();) {
        size_t end = std::min(folders.find(':', start), folders.size());
        for (const auto& entry :
             fs::directory_iterator(folders.substr(start, end - start), unreadable)) {
            auto link = root / "data" / entry.path().filename();
            if (!fs::exists(fs::symlink_status(link))) {
                fs::create_symlink(entry.path(), link);
            }
        }
        start = end + 1;
    }
    setenv("XDG_DATA_DIRS", (root / "data").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
}

TEST(FileChooserWindowTest, ThePathPastedIntoTheChooserIsThePicturePicked) {
    showDataFoldersThroughOne();
    test::TempDir folder;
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
    // The picture filter belongs to the chooser and goes with it.
    hosttest::WeakPointer<GtkFileFilter> filter(
        gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser)));
    ASSERT_NE(filter.get(), nullptr) << "the chooser offers no picture filter";
    hosttest::RealInput person(chooser);
    ASSERT_TRUE(person.focus());
    kit.settle();
    ASSERT_TRUE(person.key("ctrl+l"));
    kit.settle();
    // Pasted, not typed: key by key, the entry would list each folder on the way, and the
    // chooser loses the name of every entry that leaves a folder it lists. The temporary folder
    // it would pass through gains and loses entries all the time under other programs, and a
    // leak check of this program would report those names; the picture's own folder is quiet.
    ui::Clipboard::shared().setText(path.string());
    ASSERT_TRUE(person.key("ctrl+v"));
    kit.settle();
    ASSERT_TRUE(person.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return answer.has_value(); }));

    ASSERT_NE(*answer, nullptr) << "the chooser answered without a picture";
    EXPECT_EQ((*answer)->pixelWidth(), 40);
    EXPECT_EQ((*answer)->pixelHeight(), 24);
    auto pixel = (*answer)->pixelAt(20, 12);
    EXPECT_EQ(std::tuple(pixel.r, pixel.g, pixel.b), std::tuple(0x30, 0xA0, 0x50));
    EXPECT_EQ(shownChooser(), nullptr) << "the chooser stayed open";
    EXPECT_TRUE(kit.runUntil([&] { return filter.get() == nullptr; }))
        << "the picture filter outlived its chooser";
}

} // namespace
} // namespace platform::host
