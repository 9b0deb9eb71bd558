/*
 * Checks the still pictures and the logic around them: the layout of the information view per
 * device, the microphone instructions, the reading of the app's name and icons, and the choice and
 * replacement of reader pictures. Most tests run a table of cases against literal expected values.
 * Those that build views first create a fixture, while the choice of a picture kind needs none
 * because it depends on its arguments alone. The app information test works on a temporary bundle
 * folder that it writes and removes itself.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/reader-pictures/KLVAppInformation.h"
#include "payment/reader-pictures/KLVCardReaderAnimationInformationView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationInstructionsView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationJackView.h"
#include "payment/reader-pictures/KLVReaderPictureChoice.h"
#include "payment/reader-pictures/tests/ReaderPictureFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace payment {
namespace {

using platform::ui::DeviceProfile;
using platform::ui::Rect;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(InformationViewsTest, TheInformationViewLaysOutPerDevice) {
    struct Case {
        std::string device;
        DeviceProfile profile;
        bool titledButton;
        Rect picture;
        Rect labels;
    };
    // Every view is 320 by 400, and the picture and labels share the height: 200 + 200, 130 + 270
    // and 260 + 140. With a titled button the labels shrink from 200 to 116 and end at 316; the
    // button takes 336 to 380, leaving 20 pt above and below it.
    const std::vector<Case> cases = {
        {"tall phone", DeviceProfile::phone568(), false, {0, 0, 320, 200}, {20, 200, 280, 200}},
        {"short phone", DeviceProfile::phone480(), false, {0, 0, 320, 130}, {10, 130, 300, 270}},
        {"tablet", DeviceProfile::tablet(), false, {0, 0, 320, 260}, {20, 260, 280, 140}},
        {"tall phone, button",
         DeviceProfile::phone568(),
         true,
         {0, 0, 320, 200},
         {20, 200, 280, 116}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::ReaderPictureFixture fixture(c.profile);
        auto view =
            KLVCardReaderAnimationInformationView::animationInformationViewForUndetectedReader();
        view->setFrame(Rect(0, 0, 320, 400));
        if (c.titledButton) {
            // The button starts out hidden, so it has to be shown as well as given a title before
            // the layout makes room for it.
            view->button()->setHidden(false);
            view->button()->setTitle("Call");
        }
        view->layoutIfNeeded();
        expectRect(view->imageView()->frame(), c.picture);
        expectRect(view->labelContainerView()->frame(), c.labels);
        EXPECT_DOUBLE_EQ(view->titleLabel()->frame().width(), c.labels.width());
        // The title and its spacing take 33 pt of the labels' height: 200 leaves 167 for the
        // message, 116 leaves 83.
        EXPECT_DOUBLE_EQ(view->messageTextView()->frame().height(), c.labels.height() - 33);
        if (c.titledButton) {
            expectRect(view->button()->frame(), {20, 336, 280, 44});
        }
        EXPECT_FALSE(view->readerImageView()) << "no reader picture of the base";
    }
}

TEST(InformationViewsTest, TheUndetectedReaderViewNamesTheSupportNumberAndSurvivesZeroSize) {
    test::ReaderPictureFixture fixture;
    auto view =
        KLVCardReaderAnimationInformationView::animationInformationViewForUndetectedReader();
    // No frame has been set, so this lays out a view of zero size.
    view->layoutIfNeeded();
    EXPECT_EQ(view->titleLabel()->text(), "No card reader detected");
    EXPECT_NE(
        view->messageTextView()->text().find(KLVJSAccountDetails::defaultSupportPhoneNumber()),
        std::string::npos);
    EXPECT_EQ(view->imageView()->image(), kelvoSharedImageNamed("payment-reader-not-detected"));
    EXPECT_TRUE(view->button()->isHidden());
    // The side margins are taken off a width of 0 without clamping, so a negative width is the
    // expected result.
    EXPECT_LT(view->labelContainerView()->bounds().width(), 0);
}

TEST(InformationViewsTest, MicrophoneInstructionsUseTheAppsIconAndName) {
    test::ReaderPictureFixture fixture;
    auto view = KLVInstructionsView::instructionsViewForMicrophoneSettings();
    EXPECT_EQ(view->labelTitle()->text(), "Microphone access needed");
    // The last word is the app's display name, filled into the instruction text.
    EXPECT_EQ(view->labelInstruction(4)->text(), "Switch on Till");
    EXPECT_EQ(view->buttonBottom()->style(), 5u);
    EXPECT_EQ(view->imageViewInstruction(1)->image(),
              kelvoSharedImageNamed("MicSettingsHelp-Settings"));
    // The fourth picture is 29 pt wide; each icon counts by its width over the screen's scale.
    EXPECT_EQ(view->imageViewInstruction(4)->image(),
              kelvoSharedImageNamed("AppIcon-60", &platform::Bundle::mainBundle()));
    EXPECT_EQ(view->imageViewInstruction(4)->layer().cornerRadius(), 7);

    auto host = KLVCardReaderAnimationView::create<KLVCardReaderAnimationInstructionsView>(
        Rect(0, 0, 300, 500));
    host->setInstructionsView(view);
    host->layoutIfNeeded();
    // The host stretches the instructions view over its own bounds; passing null below takes the
    // view out again.
    expectRect(view->frame(), {0, 0, 300, 500});
    host->setInstructionsView(nullptr);
    EXPECT_FALSE(view->superview());
}

TEST(InformationViewsTest, TheAppInformationReadsOnlyWhatIsWellFormed) {
    auto folder =
        std::filesystem::temp_directory_path() / ("app-information-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "en.lproj");
    platform::Bundle bundle(folder, {"en"});
    KLVAppInformation information(bundle);
    // There is no Info.json yet, and a missing file gives no value rather than an empty one.
    EXPECT_FALSE(information.iconFiles());
    EXPECT_FALSE(information.displayName());
    struct Case {
        std::string json;
        std::optional<std::vector<std::string>> icons;
        std::optional<std::string> name;
    };
    // Invalid JSON, a top level that is no object and values of the wrong type all give no value.
    // Inside the icon list only the wrong entry is dropped: "a", 2, "b" becomes "a", "b".
    const std::vector<Case> cases = {
        {"not json", std::nullopt, std::nullopt},
        {"[1, 2]", std::nullopt, std::nullopt},
        {R"({"CFBundleIconFiles": "one", "CFBundleDisplayName": 3})", std::nullopt, std::nullopt},
        {R"({"CFBundleIconFiles": ["a", 2, "b"], "CFBundleDisplayName": "Shop"})",
         std::vector<std::string>{"a", "b"}, "Shop"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read. The same `information` object serves all cases, so it must read the file
        // anew at each call.
        std::ofstream(folder / "Info.json") << c.json;
        EXPECT_EQ(information.iconFiles(), c.icons) << c.json;
        EXPECT_EQ(information.displayName(), c.name) << c.json;
    }
    std::ofstream(folder / "en.lproj" / "InfoPlist.strings")
        << "\"CFBundleDisplayName\" = \"Laden\";\n";
    // A bundle reads each strings table once: a fresh one sees the new file.
    platform::Bundle localized(folder, {"en"});
    // Info.json still says "Shop" from the last case, so this shows that the localized name wins.
    EXPECT_EQ(KLVAppInformation(localized).displayName(), "Laden");
    std::filesystem::remove_all(folder);
}

TEST(InformationViewsTest, TheScreenChoosesThePictureByReaderTypeAndMask) {
    using K = KLVReaderPictureKind;
    struct Case {
        ZUDReaderManagerReaderType type;
        unsigned long mask;
        bool valid;
        K kind;
    };
    // Mask 2 sets neither of the two bits that count, and mask 9 sets both, where Air wins. The
    // audio rows show that `valid` decides and mask 8 does not.
    const std::vector<Case> cases = {
        {ZUDReaderManagerReaderTypeUnknown, 8, true, K::Bluepad},
        {ZUDReaderManagerReaderTypeUnknown, 1, true, K::PinPlus},
        {ZUDReaderManagerReaderTypeUnknown, 2, true, K::Information},
        {ZUDReaderManagerReaderTypeDeviceUnplugged, 9, true, K::Bluepad},
        {ZUDReaderManagerReaderTypeDeviceUnplugged, 0, true, K::Jack},
        {ZUDReaderManagerReaderTypeDeterminingReader, 2, true, K::Jack},
        {ZUDReaderManagerReaderTypeAudioSCR_A, 8, true, K::Datecs},
        {ZUDReaderManagerReaderTypeAudioSCR_B, 0, false, K::Jack},
        {ZUDReaderManagerReaderTypePinPlus, 1, true, K::PinPlus},
        {ZUDReaderManagerReaderTypePinPlus, 2, true, K::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readerPictureKind(c.type, c.mask, c.valid), c.kind)
            << c.type << " mask " << c.mask;
    }
}

TEST(InformationViewsTest, ReplacingAPictureKeepsItsClassAndDissolvesToAnother) {
    test::ReaderPictureFixture fixture;
    auto host = platform::ui::make<platform::ui::View>(Rect(0, 0, 320, 400));
    // A second subview, so that front() really tests that pictures are inserted behind the other
    // content.
    host->addSubview(platform::ui::make<platform::ui::View>(Rect(0, 0, 10, 10)));
    auto jack = replaceReaderPicture(*host, nullptr, KLVReaderPictureKind::Jack);
    ASSERT_TRUE(jack);
    EXPECT_EQ(host->subviews().front(), jack);
    expectRect(jack->frame(), {0, 0, 320, 400});
    EXPECT_EQ(replaceReaderPicture(*host, jack, KLVReaderPictureKind::Jack), jack);
    auto datecs = replaceReaderPicture(*host, jack, KLVReaderPictureKind::Datecs);
    EXPECT_NE(datecs, jack);
    // No time has passed since the call, so the old view leaves the hierarchy at once, not at the
    // end of the dissolve.
    EXPECT_FALSE(jack->superview());
    EXPECT_EQ(host->subviews().front(), datecs);
    auto info = replaceReaderPicture(*host, datecs, KLVReaderPictureKind::Information);
    EXPECT_NE(replaceReaderPicture(*host, info, KLVReaderPictureKind::Information), info)
        << "an information view is made afresh";
    // `info` was already replaced by the call above, whose result was not kept, so removing it
    // changes nothing. The two subviews left are the small view and that newer information view.
    EXPECT_FALSE(replaceReaderPicture(*host, info, KLVReaderPictureKind::None));
    EXPECT_EQ(host->subviews().size(), 2u);
    // Lets the 0.5 s dissolves finish before the fixture goes away.
    fixture.advance(0.6);
}

} // namespace
} // namespace payment
