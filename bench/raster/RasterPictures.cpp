// Writes the raster benchmarks' pictures as PNG files into a folder, for the comparison with
// other libraries: text-rgba.png ... photo-grey.png (576 x 2000) and tall-rgba.png, tall-grey.png
// (the text picture 576 x 20000).

#include "bench/raster/Pictures.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool save(const std::string& path, const platform::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    using benchpictures::Layout;
    using benchpictures::Picture;
    if (argc != 2) {
        std::fprintf(stderr, "usage: raster_pictures FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    for (Layout layout : {Layout::Rgba, Layout::Grey}) {
        for (Picture picture : {Picture::Text, Picture::Photo}) {
            if (!save(folder + "/" + benchpictures::name(picture, layout) + ".png",
                      benchpictures::png(picture, layout))) {
                return 1;
            }
        }
        std::string tall = layout == Layout::Rgba ? "/tall-rgba.png" : "/tall-grey.png";
        if (!save(folder + tall,
                  benchpictures::png(Picture::Text, layout, benchpictures::kTallHeight))) {
            return 1;
        }
    }
    return 0;
}
