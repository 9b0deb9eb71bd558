// The signature as data: the record the back end receives, the point limit, the fixed vertex
// store, and the legal text the signature stands for.
#include "payment/screens/ZUDSignatureLegalText.h"
#include "payment/screens/ZUDSignatureRecording.h"
#include "payment/screens/ZUDSignatureVertexBuffer.h"
#include "platform/host/testing/FakeWebView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace payment {
namespace {

using platform::TimePoint;
using Event = ZUDSignatureRecording::Event;

// Times are offsets from one fixed start; the tests rely on the differences between them.
TimePoint at(double seconds) {
    return TimePoint{} + platform::seconds(seconds);
}

// A stroke becomes one flat list of x, y and milliseconds since the first stroke began. Fractions
// are cut towards zero: 12.9 gives 12, -3.7 gives -3 and not -4, and 250.5 ms gives 250.
TEST(SignatureRecord, StrokesBecomeFlatTimedIntegersWithoutEmptyStrokes) {
    ZUDSignatureRecording r;
    EXPECT_EQ(r.startStroke(at(10)), Event::firstStroke);
    r.append({12.9, 7.2}, at(10));
    r.append({-3.7, 40.5}, at(10.2505));
    r.append({0, 0}, at(10.3)); // counted, not recorded
    r.append({30, 41}, at(10.5));
    r.markStrokeEnded(at(10.6));
    // Only the first stroke of a try is reported as such; this one is the second.
    EXPECT_EQ(r.startStroke(at(11)), Event::none);
    r.markStrokeEnded(at(14.9)); // an empty stroke ending 4.9 s after the first began

    // The empty stroke leaves no list in the gesture, yet its end still sets the total time. The
    // 4.9 seconds are cut to whole seconds and written as 4000 milliseconds.
    EXPECT_EQ(r.record(), Json::parse(R"({"gesture": [[12, 7, 0, -3, 40, 250, 30, 41, 500]],
                                          "tries": 1, "time": 4000, "stroke_width": 4.0,
                                          "version": 2})"));
}

TEST(SignatureRecord, MoreThanFiveHundredPointsTurnInvalidOnceAndStopRecording) {
    ZUDSignatureRecording r;
    r.startStroke(at(0));
    // Collects every index that reports the change, which proves both where it happens and that it
    // happens once.
    std::vector<size_t> invalidAt;
    for (size_t i = 1; i <= 520; ++i) {
        if (r.append({double(i), 5}, at(0)) == Event::turnedInvalid) {
            invalidAt.push_back(i);
        }
    }
    EXPECT_EQ(invalidAt, std::vector<size_t>{501});
    EXPECT_TRUE(r.isTooLong());
    // The 501st point is still stored and is the one that turns the signature invalid. Points 502
    // to 520 are dropped, so the count stays at 501.
    EXPECT_EQ(r.touchSegments().front().size(), 501u);

    // Clearing empties the gesture, lifts the limit and counts as a further try, so the number
    // goes from 1 to 2.
    r.clear();
    EXPECT_FALSE(r.isTooLong());
    EXPECT_EQ(r.numberOfTries(), 2u);
    EXPECT_EQ(r.record()["gesture"], Json::array());
    // The next try starts its own clock.
    EXPECT_EQ(r.startStroke(at(30)), Event::firstStroke);
    r.append({1, 1}, at(30.75));
    EXPECT_EQ(r.record()["gesture"], Json::parse("[[1, 1, 750]]"));
}

TEST(SignatureRecord, AFullVertexStoreDropsFurtherVerticesInPlace) {
    ZUDSignatureVertexBuffer buffer;
    const uint8_t* before = buffer.bytes();
    // Runs capacity + 1 times, one append more than fits. Each vertex carries its index as x, so
    // the check on the last slot shows that the extra one did not overwrite it.
    for (size_t i = 0; i <= ZUDSignatureVertexBuffer::capacity; ++i) {
        buffer.append({{float(i), 0, 0}, {1, 1, 1}});
    }
    EXPECT_EQ(buffer.length(), ZUDSignatureVertexBuffer::capacity);
    // The same address as before shows that filling the store did not move it.
    EXPECT_EQ(buffer.bytes(), before);
    EXPECT_EQ(buffer.data()[ZUDSignatureVertexBuffer::capacity - 1].vertex[0],
              float(ZUDSignatureVertexBuffer::capacity - 1));
    buffer.clear();
    buffer.append({{7, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(buffer.length(), 1u);
    EXPECT_EQ(buffer.data()[0].vertex[0], 7.0f);
}

class MandateText : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the bundle is made while its folder
    // does not exist yet. It must therefore look for the text when asked, not when built.
    MandateText() { std::filesystem::create_directories(folder); }
    ~MandateText() override { std::filesystem::remove_all(folder); }
    void write(const std::string& html) {
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(folder / "ELV_Text.html", std::ios::binary) << html;
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mandate-" + std::to_string(::getpid()));
    platform::Bundle bundle{folder};
};

TEST_F(MandateText, TheMerchantAddressIsEscapedIntoEveryMark) {
    write("<p>DYNAMIC_NAME_ADDRESS_OF_MERCHANT</p><p>An: DYNAMIC_NAME_ADDRESS_OF_MERCHANT</p>");
    struct Case {
        std::optional<std::string> address;
        std::string html;
    };
    // An address that is itself the mark is put in once and not replaced again. No address leaves
    // the marks empty instead of leaving them visible in the text.
    const std::vector<Case> cases = {
        {"Müller & Söhne, \"Am Markt\" 1", "<p>Müller &amp; Söhne, &quot;Am Markt&quot; 1</p>"
                                           "<p>An: Müller &amp; Söhne, &quot;Am Markt&quot; 1</p>"},
        {"<script>alert('x')</script>",
         "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</p>"
         "<p>An: &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</p>"},
        {"DYNAMIC_NAME_ADDRESS_OF_MERCHANT", "<p>DYNAMIC_NAME_ADDRESS_OF_MERCHANT</p>"
                                             "<p>An: DYNAMIC_NAME_ADDRESS_OF_MERCHANT</p>"},
        {std::nullopt, "<p></p><p>An: </p>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(builtInMandateHTML(&bundle, c.address), c.html);
    }
}

// A missing file and a null bundle both give no value, which callers can tell apart from an empty
// text.
TEST_F(MandateText, AMissingTextGivesNone) {
    EXPECT_EQ(builtInMandateHTML(&bundle, "Shop"), std::nullopt);
    EXPECT_EQ(builtInMandateHTML(nullptr, "Shop"), std::nullopt);
}

TEST(LegalTextPolicy, OnlyTheTextsOwnPageIsShown) {
    // Must come before make(), so that the page created next is the fake one that latest() hands
    // back.
    platform::FakeWebView::install();
    auto page = platform::WebView::make({});
    auto policy = std::make_shared<ZUDSignatureLegalTextPolicy>();
    page->setNavigationDelegate(policy);
    auto fake = platform::FakeWebView::latest();
    // A page loaded from a string without a base URL has the address about:blank, so that one has
    // to pass. Web, script and file addresses are cancelled.
    for (const auto& [url, policyWanted] :
         std::vector<std::pair<std::string, platform::NavigationActionPolicy>>{
             {"about:blank", platform::NavigationActionPolicy::allow},
             {"https://elsewhere.example/", platform::NavigationActionPolicy::cancel},
             {"javascript:alert(1)", platform::NavigationActionPolicy::cancel},
             {"file:///etc/passwd", platform::NavigationActionPolicy::cancel}}) {
        EXPECT_EQ(fake->navigate(url), policyWanted) << url;
    }
}

} // namespace
} // namespace payment
