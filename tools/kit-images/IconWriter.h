#pragma once

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kitimages {

using Paint = std::function<void(cairo_t*)>;

// Writes `name`.png and `name`@2x.png of `size` points into `folder`, painted by `paint` in
// points; false (with a line on stderr) when a file cannot be written.
inline bool writeIcon(const std::filesystem::path& folder, const std::string& name,
                      platform::ui::Size size, const Paint& paint) {
    for (int scale : {1, 2}) {
        auto image = platform::ui::Image::render(
            size, scale, [&](platform::ui::GraphicsContext& ctx) { paint(ctx.cairo()); });
        std::string file = name + (scale == 2 ? "@2x.png" : ".png");
        auto png = image->pngData();
        std::ofstream out(folder / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
        if (!out) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

// The programs' shared entry: checks the one argument (the output folder) and runs `draw`.
inline int runIconProgram(int argc, char** argv,
                          const std::function<bool(const std::filesystem::path&)>& draw) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    return draw(argv[1]) ? 0 : 1;
}

} // namespace kitimages
