/*
 * Exercises a picture cache that keeps images in memory over files in a folder, filled by direct
 * writes, product pictures or downloads. The plain fixture puts a manager over a temporary folder;
 * the download fixture adds a loopback HTTPS server and a client that trusts it. Downloads and
 * some disk writes finish in the background, so tests turn the headless loop until a file appears
 * or a completion runs before they check the outcome. The manager is made on first use and then
 * kept, so whatever should shape it must be ready before the first call of manager().
 */
#include "payment/checkout/ZUDImageDecoding.h"
#include "payment/checkout/ZUDImageMemoryCache.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/JpegEncoding.h"
#include "payment/webservice/tests/JpegProbe.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/foundation/tests/TempDir.h"
#include "tools/https-double/HttpsDouble.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

using namespace payment;
using nlohmann::json;
using platform::ui::Image;
namespace fs = std::filesystem;

namespace {

// 3 x 2 pixels of distinct opaque colours, so any reordering or rescaling of the bitmap shows.
Image::Ptr picture(uint8_t shade = 0) {
    // Pixels are written straight into the surface. Alpha is 0xff throughout, so the premultiplied
    // ARGB32 format leaves the colour values as they are.
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    auto* data = cairo_image_surface_get_data(surface);
    // Rows are addressed through the stride, because cairo decides the row length and may pad it
    // beyond the 12 bytes that 3 pixels take.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Red carries the shade, so pictures of different shades can be told apart by pixel
            // (0, 0) alone. With shade 90, pixel (2, 1) gets red 170, green 100 and blue 100. A
            // shade above 175 would push red past 255 and into the alpha byte.
            uint32_t argb = 0xff000000u | uint32_t(40 * x + shade) << 16 | uint32_t(100 * y) << 8 |
                            uint32_t(200 - 50 * x);
            std::memcpy(data + y * stride + x * 4, &argb, 4);
        }
    }
    // Cairo has to be told about pixels changed behind its back, or it may go on using what it
    // knew of the surface before.
    cairo_surface_mark_dirty(surface);
    return std::make_shared<Image>(surface, 1.0);
}

// The size checks are fatal so that pixelAt is not asked for a pixel one image lacks. They end
// this helper but not the calling test, which carries on with its next line.
void expectSamePixels(const Image& a, const Image& b) {
    ASSERT_EQ(a.pixelWidth(), b.pixelWidth());
    ASSERT_EQ(a.pixelHeight(), b.pixelHeight());
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            auto p = a.pixelAt(x, y), q = b.pixelAt(x, y);
            EXPECT_EQ(std::tie(p.r, p.g, p.b, p.a), std::tie(q.r, q.g, q.b, q.a)) << x << "," << y;
        }
    }
}

// A file that cannot be opened yields empty bytes, not an exception, so a missing file shows up as
// a failed comparison in the caller.
platform::Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Smallest product the manager can work on: it holds nothing but the URL, which lets a test see
// what the manager stored there.
class TestProduct : public ZUDImageCacheProduct {
public:
    explicit TestProduct(std::optional<std::string> url = std::nullopt) : url_(std::move(url)) {}
    std::optional<std::string> imageUrl() const override { return url_; }
    void setImageUrl(const std::optional<std::string>& url) override { url_ = url; }

private:
    std::optional<std::string> url_;
};

// How long a test waits for the background queue or the server before it calls it a failure.
constexpr auto patience = std::chrono::seconds(30);

class ResourceManagerTest : public ::testing::Test {
protected:
    // The loader counts on the first call alone; later calls return the existing manager and drop
    // their argument. A test that needs a special client or a prepared folder must therefore do
    // that first.
    ZUDResourceManager& manager(platform::HttpsClient loader = platform::HttpsClient()) {
        if (!manager_)
            manager_.emplace(dir / "caches" / "ZUDResources", std::move(loader));
        return *manager_;
    }
    fs::path folder() const { return dir / "caches" / "ZUDResources"; }
    // Disk writes run on the global queue; waits for the file to appear.
    bool waitForFile(const std::string& url) {
        // Polls the manager's own existence check while the loop runs, and gives false once the
        // patience is used up, so callers assert the result.
        return loop.runUntil([&] { return manager().cachedImageExistsForURLString(url); },
                             patience);
    }
    // The iterator gives entries in no fixed order, so compare the result with a list of at most
    // one file, or sort it first. It throws if the folder does not exist.
    std::vector<fs::path> filesOnDisk() const {
        std::vector<fs::path> names;
        for (auto& entry : fs::directory_iterator(folder()))
            names.push_back(entry.path());
        return names;
    }

    // Members go in reverse order: the manager first, then the temporary folder, then the loop, so
    // the manager does not outlive the folder it works in.
    platform::HeadlessLoop loop;
    platform::test::TempDir dir;
    std::optional<ZUDResourceManager> manager_;
};

// Downloads from a loopback HTTPS server whose self-signed certificate is the only one trusted.
class ResourceDownloadTest : public ResourceManagerTest {
protected:
    // The server must be running before the manager is made, since the client needs its
    // certificate file. This first call of manager() fixes the client for the whole test.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        manager(platform::HttpsClient(platform::HttpsTrust{server.certificateFile(), {}, {}}));
    }
    // Runs before the server member is destroyed, so transfers still under way can end while there
    // is a server to talk to. The counter is static and thus not tied to this test's manager.
    void TearDown() override {
        loop.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
    }
    std::string url(const std::string& path) const { return server.origin() + path; }
    void serve(const std::string& path, const platform::Bytes& bytes) {
        server.setRules(json::array({{{"path", path}, {"base64", platform::base64Encode(bytes)}}}));
    }
    // Loads and runs the main queue until the completion came; what it was given.
    Image::Ptr load(const std::string& url, bool skip = false) {
        // The flag is needed beside the result, because a null image is a valid answer: it tells a
        // failed download from a completion that never came.
        bool done = false;
        Image::Ptr result;
        // Expects the URL to be accepted, so refused URLs have to be tested on the manager
        // directly. The checks are non-fatal because fatal ones do not compile in a function that
        // returns a value.
        EXPECT_TRUE(manager().loadImageForURLString(url, skip, [&](Image::Ptr image) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            result = image;
            done = true;
        }));
        EXPECT_TRUE(loop.runUntil([&] { return done; }, patience));
        return result;
    }

    httpsdouble::HttpsDouble server;
};

} // namespace

TEST_F(ResourceManagerTest, FilesAreNamedAfterTheMd5OfTheUrlOrTheTemporaryName) {
    const std::string base = folder().string() + "/";
    // The digests are fixed text, so a change in the hashing or in the bytes fed to it shows here;
    // such a change would also leave files cached earlier unfound. A temporary name is taken from
    // the last path component, with a trailing slash ignored, and an empty or absent URL has no
    // path.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {"https://cdn.example.com/schemes/visa@2x.png", "a883a12a059136857eb04bbf43320a53"},
        {"https://example.com/img?a=1&b=\xc3\xbc", "7a39834c7f7f89f4984161e50333eea4"},
        {"/var/caches/ZUDResources/TEMPORARYIMAGE-AB12.jpeg", "TEMPORARYIMAGE-AB12.jpeg"},
        {"https://example.com/TEMPORARYIMAGE-x/", "TEMPORARYIMAGE-x"},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [url, name] : cases) {
        auto path = manager().filePathForCachedImageWithUrlString(url);
        EXPECT_EQ(path, name ? std::optional(base + *name) : std::nullopt) << url.value_or("none");
    }
    EXPECT_TRUE(ZUDResourceManager::isTemporaryUrlString("TEMPORARYIMAGE-1.jpeg"));
    // The prefix counts in the last component, not in a folder above it, and its case matters.
    EXPECT_FALSE(ZUDResourceManager::isTemporaryUrlString("https://x/TEMPORARYIMAGE-1/a.png"));
    EXPECT_FALSE(ZUDResourceManager::isTemporaryUrlString("https://x/temporaryimage-1.jpeg"));
}

TEST_F(ResourceManagerTest, AFileWhereTheFolderShouldBeIsLoggedAndTheCacheGoesOn) {
    // Creates just the parent, then puts a plain file where the manager wants its folder. The log
    // capture has to exist before manager() is called, as the message comes from the constructor.
    fs::create_directories(folder().parent_path());
    std::ofstream(folder()) << "not a folder";
    payment::testing::CapturedLog log;
    manager();
    ASSERT_EQ(payment::testing::CapturedLog::lines().size(), 1u);
    EXPECT_EQ(payment::testing::CapturedLog::lines()[0],
              "ZUDResourceManager: File exists at path " + folder().string() +
                  " which is not a directory. ZUDResourceManager will not work correctly!!!");
    // With no usable folder, storing gives no URL and a lookup gives null; neither may throw.
    EXPECT_FALSE(manager().urlStringByCachingImage(picture()));
    EXPECT_EQ(manager().cachedImageForImageURLString("https://x/a.png"), nullptr);
}

TEST_F(ResourceManagerTest, AScaleOneImageAskedForAtScaleTwoKeepsItsPixels) {
    const std::string url = "https://cdn.example.com/a.png";
    manager().writeImageWithData(picture()->pngData(), url);
    ASSERT_TRUE(waitForFile(url));
    // The stored bytes are the ones handed in, not a fresh encoding of the decoded picture.
    EXPECT_EQ(manager().savedImageDataForUrlString(url), picture()->pngData());

    // Scale changes the size in points, not the bitmap: 3 pixels at scale 2 are 1.5 points wide.
    auto fromDisk = manager().cachedImageForImageURLString(url, true, 2.0);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->scale(), 2.0);
    EXPECT_DOUBLE_EQ(fromDisk->size().width, 1.5);
    expectSamePixels(*fromDisk, *picture());

    // The memory cache now answers, even with the disk file gone and the memory flag off.
    fs::remove(*manager().filePathForCachedImageWithUrlString(url));
    // The entry came into memory through a request at scale 2, yet a request at scale 1 gets scale
    // 1, so the scale belongs to the request and not to the cached entry.
    auto fromMemory = manager().cachedImageForImageURLString(url, false, 1.0);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->scale(), 1.0);
    expectSamePixels(*fromMemory, *picture());
}

TEST_F(ResourceManagerTest, WithoutTheMemoryFlagADiskImageIsNotKeptInMemory) {
    const std::string url = "https://cdn.example.com/b.png";
    manager().writeImageWithData(picture()->pngData(), url);
    ASSERT_TRUE(waitForFile(url));
    // Reads the file with the memory flag off. Once the file is removed nothing can answer, which
    // also shows that writeImageWithData itself put nothing in memory.
    ASSERT_TRUE(manager().cachedImageForImageURLString(url, false));
    fs::remove(*manager().filePathForCachedImageWithUrlString(url));
    EXPECT_EQ(manager().cachedImageForImageURLString(url), nullptr);
    EXPECT_EQ(manager().savedImageDataForUrlString(url), std::nullopt);
}

TEST_F(ResourceManagerTest, AMovedImageTakesTheServerNameAndCanBeRemoved) {
    // The temporary URL is a plain file path, which is why it can go straight to fs::exists below.
    // The move follows without waiting for a background write.
    auto temporary = manager().urlStringByCachingImage(picture());
    ASSERT_TRUE(temporary);
    ASSERT_TRUE(manager().cachedImageForImageURLString(*temporary));
    const std::string server = "https://cdn.example.com/products/7.jpeg";

    EXPECT_TRUE(manager().moveCachedImage(*temporary, server));
    EXPECT_FALSE(fs::exists(*temporary));
    // Memory and disk can both answer a lookup, so null here means the old name is gone from both.
    EXPECT_EQ(manager().cachedImageForImageURLString(*temporary), nullptr);
    EXPECT_EQ(filesOnDisk(),
              std::vector<fs::path>{*manager().filePathForCachedImageWithUrlString(server)});
    // Source and target are the same file here, so clearing the target before the move would
    // destroy the picture.
    EXPECT_TRUE(manager().moveCachedImage(server, server)) << "a move onto itself lost the file";
    EXPECT_TRUE(manager().cachedImageExistsForURLString(server));
    // The source is gone by now. The move has to find that out before it touches the target, which
    // must survive.
    EXPECT_FALSE(manager().moveCachedImage(*temporary, server));
    EXPECT_TRUE(manager().cachedImageExistsForURLString(server)) << "a failed move lost the target";
    EXPECT_FALSE(manager().moveCachedImage("", server));

    // The answer tells whether there was a file to remove, so the second call for the same URL
    // gives false.
    EXPECT_TRUE(manager().removeCachedImageForUrlString(server));
    EXPECT_FALSE(manager().removeCachedImageForUrlString(server));
    EXPECT_FALSE(manager().removeCachedImageForUrlString(""));
    EXPECT_TRUE(filesOnDisk().empty());
}

TEST_F(ResourceManagerTest, ReplacingATemporaryProductPictureDeletesTheOldFile) {
    auto product = std::make_shared<TestProduct>();
    ASSERT_TRUE(manager().setImage(picture(), product));
    const auto first = product->imageUrl().value_or("");
    // The name ends in 36 characters of upper-case hexadecimal digits and dashes, so two pictures
    // set on one product get different files.
    EXPECT_TRUE(std::regex_match(
        first, std::regex(folder().string() + "/TEMPORARYIMAGE-[0-9A-F-]{36}\\.jpeg")))
        << first;
    // The file is read at once, so setImage must have finished writing when it returns. In the
    // usual JPEG scaling, quality 50 keeps the standard luminance table, whose first entry is 16;
    // quality 75 would halve it to 8.
    auto facts = payment::test::probeJpeg(fileBytes(first));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->luminanceTable[0], 16u) << "not written at quality 0.5";
    EXPECT_EQ(manager().cachedImageForProduct(product)->pixelWidth(), 3);

    // The manager needs the product's old URL to delete the old file, so it must take it before
    // storing the new one. The different shade keeps the two pictures apart.
    ASSERT_TRUE(manager().setImage(picture(90), product));
    EXPECT_NE(product->imageUrl(), first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(filesOnDisk(), std::vector<fs::path>{*product->imageUrl()});

    EXPECT_TRUE(manager().removeTemporaryImageForProduct(product));
    EXPECT_TRUE(filesOnDisk().empty());
    // The file is already gone, so clearing the picture has to succeed with nothing left to
    // delete, and has to leave the product without a URL.
    EXPECT_TRUE(manager().setImage(nullptr, product));
    EXPECT_EQ(product->imageUrl(), std::nullopt);
    EXPECT_FALSE(manager().imageExistsForProduct(product));
    EXPECT_FALSE(manager().setImage(picture(), nullptr));
}

TEST_F(ResourceManagerTest, AServerPictureOfAProductIsLeftByTheTemporaryRemoval) {
    const std::string url = "https://cdn.example.com/p.png";
    manager().writeImageWithData(picture()->pngData(), url);
    ASSERT_TRUE(waitForFile(url));
    auto product = std::make_shared<TestProduct>(url);
    // Success here means that no temporary picture is left, not that something was deleted: a
    // server URL gives true and keeps its file.
    EXPECT_TRUE(manager().removeTemporaryImageForProduct(product));
    EXPECT_TRUE(manager().cachedImageExistsForURLString(url));

    // The product now points at a temporary file, while the server's file stays. The removal below
    // acts on the product's current URL, and a product without one gives false.
    ASSERT_TRUE(manager().setImage(picture(), product));
    EXPECT_TRUE(manager().cachedImageExistsForURLString(url));
    EXPECT_TRUE(manager().removeCachedImageForProduct(product));
    EXPECT_FALSE(manager().removeCachedImageForProduct(std::make_shared<TestProduct>()));
}

TEST_F(ResourceManagerTest, RefusedUrlsAnswerNoneOnTheMainQueueAndReturnNo) {
    for (const std::string url : {"", "no scheme here", "http://127.0.0.1:9/a.png",
                                  "ftp://example.com/a.png", "file:///etc/passwd", "https://"}) {
        int calls = 0;
        // Starts as a real picture, so null afterwards proves that the completion was given null
        // and did not merely leave the variable alone.
        Image::Ptr given = picture();
        EXPECT_FALSE(manager().loadImageForURLString(url, [&](Image::Ptr image) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            given = image;
            ++calls;
        })) << url;
        // Even an immediate refusal is answered through the queue, so a caller can count on its
        // completion not running inside the call.
        EXPECT_EQ(calls, 0) << "answered before returning: " << url;
        loop.runPending();
        EXPECT_EQ(calls, 1) << url;
        EXPECT_EQ(given, nullptr) << url;
    }
    // A missing completion must not be called. A product without a URL differs from a refused URL:
    // it returns false and its completion does not run at all, which the last turn of the loop
    // would reveal.
    EXPECT_FALSE(manager().loadImageForURLString("", true, nullptr));
    EXPECT_FALSE(manager().loadImageForProduct(std::make_shared<TestProduct>(),
                                               [](Image::Ptr) { ADD_FAILURE(); }));
    loop.runPending();
}

TEST(ImageDecodingTest, OnlyReadablePicturesWithinThePixelLimitDecode) {
    auto png = picture()->pngData();
    auto hugePng = png;
    // A PNG has its width in bytes 16 to 19 and its height in bytes 20 to 23, highest byte first,
    // so these two writes change the top byte of each.
    hugePng[16] = hugePng[20] = 0x7f; // a header claiming 2^30 x 2^30 pixels
    auto widestPng = png;             // 2^32 - 1 pixels each way: the count overflows
    // Squaring 2^32 - 1 in 32 bits wraps round to 1, so a limit checked on such a product would
    // let this header through.
    std::fill(widestPng.begin() + 16, widestPng.begin() + 24, 0xff);
    auto truncatedJpeg = *jpegRepresentation(*picture(), 0.5);
    // Twenty bytes keep the start of a JPEG but cannot hold even one 64-entry quantisation table,
    // let alone a picture.
    truncatedJpeg.resize(20);
    // The PNG cut at 30 bytes still has its full size header, which ends at byte 29, but no pixel
    // data: a plausible size alone must not count as a picture.
    const std::vector<std::pair<platform::Bytes, bool>> cases = {
        {png, true},
        {*jpegRepresentation(*picture(), 0.5), true},
        {hugePng, false},
        {widestPng, false},
        {platform::Bytes(png.begin(), png.begin() + 30), false},
        {truncatedJpeg, false},
        {platform::Bytes{'h', 'e', 'l', 'l', 'o'}, false},
        {{}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto image = decodeImage(cases[i].first);
        EXPECT_EQ(image != nullptr, cases[i].second) << i;
        if (image) {
            EXPECT_EQ(image->scale(), 1.0);
            EXPECT_EQ(image->pixelWidth(), 3);
            EXPECT_EQ(image->pixelHeight(), 2);
        }
    }
}

TEST_F(ResourceDownloadTest, ADownloadedImageIsCachedInMemoryAndOnDisk) {
    serve("/icons/visa.png", picture()->pngData());
    const auto image = load(url("/icons/visa.png"));
    ASSERT_TRUE(image);
    expectSamePixels(*image, *picture());
    // The completion may come before the disk write is done, hence the wait. The file then holds
    // the bytes the server sent, not a new encoding.
    ASSERT_TRUE(waitForFile(url("/icons/visa.png")));
    EXPECT_EQ(fileBytes(*manager().filePathForCachedImageWithUrlString(url("/icons/visa.png"))),
              picture()->pngData());
    // Compares pointers: the memory cache hands out the very image the completion received.
    EXPECT_EQ(manager().cachedImageForImageURLString(url("/icons/visa.png")), image);
    EXPECT_EQ(server.requests().size(), 1u);

    // Without the skip flag every load downloads again.
    ASSERT_TRUE(load(url("/icons/visa.png")));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ResourceDownloadTest, TheSkipFlagAnswersFromTheCacheOnlyWhenACompletionIsGiven) {
    const std::string cached = url("/cached.png");
    // The cached picture has shade 0 and the server offers shade 90, so the pixels tell where an
    // answer came from.
    manager().addImage(picture(), cached);
    serve("/cached.png", picture(90)->pngData());

    EXPECT_EQ(load(cached, true), manager().cachedImageForImageURLString(cached));
    EXPECT_TRUE(server.requests().empty());

    // With no completion there is nobody to answer from the cache, so the flag is passed over and
    // the download refreshes the entry. The file is the sign that it ended, and the last check
    // shows the old memory entry was replaced.
    EXPECT_TRUE(manager().loadImageForURLString(cached, true, nullptr));
    ASSERT_TRUE(waitForFile(cached));
    EXPECT_EQ(server.requests().size(), 1u);
    expectSamePixels(*manager().cachedImageForImageURLString(cached), *picture(90));
}

TEST_F(ResourceDownloadTest, AFailedDownloadGivesNoneAndCachesNothing) {
    const auto png = picture()->pngData();
    // A readable picture whose reply runs past the size cap: only the cap refuses it.
    auto oversized = png;
    // Zero bytes after the end of the PNG do not disturb the decoder. One byte over the cap is the
    // smallest reply that must be refused.
    oversized.resize(platform::HttpsClient::maxReplyBytes + 1);
    // The 500 reply carries a valid picture, so the status alone must refuse it; the text and
    // empty replies come through normally and fail in decoding.
    server.setRules(json::array({
        {{"path", "/missing.png"}, {"status", 404}, {"base64", ""}},
        {{"path", "/error.png"}, {"status", 500}, {"base64", platform::base64Encode(png)}},
        {{"path", "/text.png"}, {"body", "not a picture"}},
        {{"path", "/empty.png"}, {"base64", ""}},
        {{"path", "/huge.png"}, {"base64", platform::base64Encode(oversized)}},
    }));
    ASSERT_TRUE(decodeImage(oversized)) << "the oversized reply must be a readable picture";
    for (const std::string path :
         {"/missing.png", "/error.png", "/text.png", "/empty.png", "/huge.png"}) {
        EXPECT_EQ(load(url(path)), nullptr) << path;
        EXPECT_EQ(manager().cachedImageForImageURLString(url(path)), nullptr) << path;
    }
    // A late disk write would show up here: every main-queue ending has run by now.
    loop.runPending();
    EXPECT_TRUE(filesOnDisk().empty());
    // Five paths and five requests: each failure was tried once, without a retry.
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST_F(ResourceDownloadTest, AServerWithAnotherCertificateIsNotTrusted) {
    httpsdouble::HttpsDouble other;
    ASSERT_TRUE(other.start());
    other.setRules(json::array(
        {{{"path", "/a.png"}, {"base64", platform::base64Encode(picture()->pngData())}}}));
    // The URL is accepted and the connection then fails, so the completion gets null. No request
    // is recorded, because the certificate is refused in the TLS handshake, before any HTTP is
    // sent.
    EXPECT_EQ(load(other.origin() + "/a.png"), nullptr);
    EXPECT_TRUE(other.requests().empty());
}

TEST(ImageMemoryCacheTest, PastItsBudgetTheLeastRecentlyUsedImagesGo) {
    // Cost is counted in bitmap bytes: 24 for one picture, so the budget of 48 holds two.
    const size_t onePicture = 3 * 2 * 4;
    ZUDImageMemoryCache cache(2 * onePicture);
    cache.setObject(picture(1), "a");
    cache.setObject(picture(2), "a"); // a replaced entry is counted once
    cache.setObject(picture(3), "b");
    // This read makes "a" more recent than "b", so adding "c" (72 bytes against 48) drops "b". Had
    // the replaced "a" been counted twice, adding "b" would already have passed the budget.
    ASSERT_TRUE(cache.objectForKey("a"));
    cache.setObject(picture(4), "c");
    EXPECT_EQ(cache.objectForKey("a")->pixelAt(0, 0).r, 2);
    EXPECT_EQ(cache.objectForKey("b"), nullptr);
    EXPECT_TRUE(cache.objectForKey("c"));

    // A picture larger than the whole budget still stays after being added, so a caller can read
    // back what it just stored.
    ZUDImageMemoryCache tiny(1);
    tiny.setObject(picture(), "big");
    EXPECT_TRUE(tiny.objectForKey("big")) << "the image just added was evicted";
    tiny.removeObjectForKey("big");
    EXPECT_EQ(tiny.objectForKey("big"), nullptr);
}

TEST(ResourceFolderTest, TheCachesFolderFollowsTheBaseDirectoryVariables) {
    // An unset, empty or relative XDG_CACHE_HOME falls back to .cache under HOME. The first row
    // shows that the folder till is added by the manager and does not come from HOME.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"/srv/cache", "/srv/cache/till/ZUDResources"},
        {std::nullopt, "/home/till/.cache/till/ZUDResources"},
        {"", "/home/till/.cache/till/ZUDResources"},
        {"relative/cache", "/home/till/.cache/till/ZUDResources"},
    };
    platform::test::ScopedEnvironment environment{{"HOME", "/home/till"}};
    for (const auto& [variable, folder] : cases) {
        environment.set("XDG_CACHE_HOME", variable);
        EXPECT_EQ(ZUDResourceManager::defaultFolder(), folder) << variable.value_or("unset");
    }
}

TEST_F(ResourceDownloadTest, ASlowServerDoesNotHoldTheMainQueue) {
    server.setRules(json::array({{{"path", "/slow.png"},
                                  {"delay", 3},
                                  {"base64", platform::base64Encode(picture()->pngData())}}}));
    bool done = false, mainQueueRan = false;
    ASSERT_TRUE(manager().loadImageForURLString(url("/slow.png"), [&](Image::Ptr image) {
        EXPECT_TRUE(image);
        done = true;
    }));
    // Queued after the load, so it would have to wait if the download held the main queue. One
    // turn of the loop must run it while the delayed reply is still outstanding.
    platform::mainQueue().async([&] { mainQueueRan = true; });
    loop.runPending();
    EXPECT_TRUE(mainQueueRan);
    EXPECT_FALSE(done) << "the download ran on the main queue";
    EXPECT_TRUE(loop.runUntil([&] { return done; }, patience));
    // Lets the disk write finish before the temporary folder is taken down.
    EXPECT_TRUE(waitForFile(url("/slow.png")));
}
