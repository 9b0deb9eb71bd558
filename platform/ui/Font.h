#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace platform::ui {

enum class FontWeight { Regular, Medium, Semibold, Bold, Light, UltraLight, Black };

enum class TextAlignment { Left, Center, Right };

// A font by description; Pango resolves it through fontconfig, so a family that is not installed
// falls back to the machine's default sans face.
class Font {
public:
    Font() = default;
    Font(std::string family, double size, FontWeight weight = FontWeight::Regular)
        : family_(std::move(family)), size_(size), weight_(weight) {}

    static Font system(double size, FontWeight weight = FontWeight::Regular) {
        return {"Sans", size, weight};
    }
    static Font bold(double size) { return system(size, FontWeight::Bold); }
    static Font named(const std::string& name, double size) { return {name, size}; }

    const std::string& family() const { return family_; }
    double size() const { return size_; }
    FontWeight weight() const { return weight_; }
    Font withSize(double size) const { return Font(family_, size, weight_).withItalic(italic_); }
    bool isItalic() const { return italic_; }
    Font withItalic(bool italic) const {
        Font f = *this;
        f.italic_ = italic;
        return f;
    }

    // Pango's description text, e.g. "Sans Bold 17px".
    std::string description() const;
    // The size the text takes, wrapped at `maxWidth` when it is positive.
    Size measureText(const std::string& text, double maxWidth = 0) const;
    double lineHeight() const;

    bool operator==(const Font&) const = default;

private:
    std::string family_ = "Sans";
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
};

} // namespace platform::ui
