/*
 * Decodes the drawn picture and the stored one, then compares them in stages: both must decode,
 * the sizes must agree, and then each pixel is checked against the tolerance. A missing reference,
 * a size difference or a pixel difference saves the drawn picture before the failure is returned,
 * so that the message can name it. In update mode none of this runs and the new bytes simply
 * replace the reference.
 */
#include "platform/ui/test/ReferenceImage.h"

#include "platform/ui/Image.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform::ui::test {

namespace {

bool writeFile(const std::filesystem::path& path, const Bytes& data) {
    std::error_code ignored;
    // An error here needs no handling of its own: without the directory the file cannot be opened,
    // and the stream state returned below is false.
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

Bytes readFile(const std::filesystem::path& path) {
    // A file that cannot be opened yields empty bytes, and the decoding in matchesReference is
    // left to notice it.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int channelDifference(const Image::Pixel& a, const Image::Pixel& b) {
    // Takes the largest channel difference, not the sum. At a tolerance of 8, a pixel off by 8 in
    // all four channels passes, while one off by 9 in a single channel counts as differing.
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

} // namespace

::testing::AssertionResult matchesReference(const Bytes& png, const std::string& reference,
                                            int tolerance) {
    std::filesystem::path path = std::filesystem::path(TILL_SOURCE_DIR) / reference;
    const char* update = std::getenv("TILL_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        return writeFile(path, png) ? ::testing::AssertionSuccess()
                                    : ::testing::AssertionFailure() << "cannot write " << path;
    }
    std::filesystem::path failed =
        std::filesystem::path(TILL_BINARY_DIR) / "reference-failures" / path.filename();
    auto actual = Image::fromPNG(png);
    auto expected = Image::fromPNG(readFile(path));
    if (!actual.ok()) {
        return ::testing::AssertionFailure() << "the picture drawn is not a PNG";
    }
    if (!expected.ok()) {
        writeFile(failed, png);
        return ::testing::AssertionFailure()
               << "no reference " << path << " (drawn: " << failed << ")";
    }
    const Image& a = *actual.value();
    const Image& e = *expected.value();
    // The loops below use one pair of coordinates for both images, so the sizes must be equal
    // first.
    if (a.pixelWidth() != e.pixelWidth() || a.pixelHeight() != e.pixelHeight()) {
        writeFile(failed, png);
        return ::testing::AssertionFailure()
               << "size " << a.pixelWidth() << "x" << a.pixelHeight() << ", reference "
               << e.pixelWidth() << "x" << e.pixelHeight() << " (drawn: " << failed << ")";
    }
    size_t differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (channelDifference(a.pixelAt(x, y), e.pixelAt(x, y)) > tolerance) {
                // The count is still zero only at the first mismatch, in row order from the top,
                // so the reported position stays there.
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    writeFile(failed, png);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << path << ", the first at (" << firstX << ", "
           << firstY << ") (drawn: " << failed << ")";
}

} // namespace platform::ui::test
