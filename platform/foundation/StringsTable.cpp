/*
 * Parses entries of the form "key" = "value"; with comments allowed between the tokens, into a
 * lookup table. Reader walks the text with a single position, and parseSalvaging takes entries
 * from it, noting the first broken line and resuming below each broken one. The other two entry
 * points build on that: parse turns a noted line into an Error, while loadSalvaging reads a file,
 * keeps the good entries and reports the problem beside them.
 */
#include "platform/foundation/StringsTable.h"

#include "platform/foundation/Bytes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Splits the code point into six-bit groups behind a lead byte that tells the length: U+20AC
// becomes E2 82 AC. Surrogates are not rejected here, so the caller must replace them first.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Holds only a view, so the text must outlive the reader. pos_ must never pass the end of the
// text, because substr throws beyond it.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipSpaceAndComments();
        return pos_ >= text_.size();
    }
    bool expect(char c) {
        skipSpaceAndComments();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Gives the unescaped content, line breaks included. On a missing quote or a bad escape the
    // position stays wherever reading stopped, so the caller has to reposition with skipLineFrom.
    std::optional<std::string> quoted() {
        if (!expect('"')) {
            return std::nullopt;
        }
        std::string out;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out += c;
            } else if (!escape(out)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    size_t position() const { return pos_; }
    // Resumes reading at the line after the one holding `start`: what a broken entry spoils
    // ends there, and the entries below still count.
    void skipLineFrom(size_t start) {
        size_t end = text_.find('\n', start);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    }
    // Counts the line breaks before `pos`, so the first line is 1.
    size_t lineAt(size_t pos) const {
        auto end = text_.begin() + static_cast<std::ptrdiff_t>(pos);
        return static_cast<size_t>(std::count(text_.begin(), end, '\n')) + 1;
    }

private:
    bool escape(std::string& out) {
        if (pos_ >= text_.size()) {
            return false;
        }
        char c = text_[pos_++];
        switch (c) {
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
        case 'U':
            return unicode(out);
        default:
            // Other escaped characters stand for themselves, which covers \" and \\.
            out += c;
            return true;
        }
    }
    // A pair of escaped UTF-16 surrogates makes one character; a surrogate without its partner
    // has no UTF-8 form and stands as U+FFFD, so every value is valid UTF-8.
    bool unicode(std::string& out) {
        auto unit = hex4();
        if (!unit) {
            return false;
        }
        uint32_t cp = *unit;
        if (cp >= 0xD800 && cp < 0xDC00 && lowSurrogateFollows()) {
            // Steps over the backslash and the u. The hex4 below cannot come back empty, as
            // lowSurrogateFollows has already read the same four digits.
            pos_ += 2;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*hex4() - 0xDC00);
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
        return true;
    }
    bool lowSurrogateFollows() const {
        // Six characters are needed: the backslash, the u and four hex digits.
        if (pos_ + 6 > text_.size() || text_[pos_] != '\\' ||
            (text_[pos_ + 1] != 'u' && text_[pos_ + 1] != 'U')) {
            return false;
        }
        // Probes with a separate reader, so pos_ stays put and an escape that is no low surrogate
        // is later read as a character of its own.
        auto unit = Reader(text_.substr(pos_ + 2, 4)).hex4();
        return unit && *unit >= 0xDC00 && *unit < 0xE000;
    }
    std::optional<uint32_t> hex4() {
        if (pos_ + 4 > text_.size()) {
            return std::nullopt;
        }
        uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexDigitValue(text_[pos_++]);
            if (digit < 0) {
                return std::nullopt;
            }
            unit = unit * 16 + static_cast<uint32_t>(digit);
        }
        return unit;
    }
    void skipSpaceAndComments() {
        for (;;) {
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                ++pos_;
            }
            // Loops because a comment may be followed by more space or another comment. A line
            // comment stops at its line break, which the space loop then takes; an unclosed block
            // comment runs to the end of the text.
            if (text_.substr(pos_, 2) == "//") {
                size_t end = text_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? text_.size() : end;
            } else if (text_.substr(pos_, 2) == "/*") {
                size_t end = text_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? text_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<std::string> readTextFile(const std::filesystem::path& file);

} // namespace

StringsTable StringsTable::parseSalvaging(std::string_view text,
                                          std::optional<size_t>* firstBadLine) {
    StringsTable table;
    Reader reader(text);
    while (!reader.atEnd()) {
        // atEnd has already skipped space and comments, so this is where the entry itself begins
        // and the reported line is the entry's own.
        size_t start = reader.position();
        auto key = reader.quoted();
        bool assigned = key && reader.expect('=');
        auto value = assigned ? reader.quoted() : std::nullopt;
        if (value && reader.expect(';')) {
            // A key that appears twice keeps its last value.
            table.entries_[*key] = *value;
            continue;
        }
        if (firstBadLine && !*firstBadLine) {
            *firstBadLine = reader.lineAt(start);
        }
        // Goes back to the entry's start, because a missing closing quote may have carried the
        // reader through several good lines below.
        reader.skipLineFrom(start);
    }
    return table;
}

Result<StringsTable> StringsTable::parse(std::string_view text) {
    std::optional<size_t> badLine;
    StringsTable table = parseSalvaging(text, &badLine);
    if (badLine) {
        return Error("StringsTable", 1,
                     "strings table syntax error at line " + std::to_string(*badLine));
    }
    return table;
}

namespace {

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

StringsTable StringsTable::loadSalvaging(const std::filesystem::path& file,
                                         std::optional<Error>* problem) {
    auto text = readTextFile(file);
    if (!text) {
        // A file that cannot be opened gives an empty table and leaves `problem` untouched.
        return StringsTable();
    }
    std::optional<size_t> badLine;
    StringsTable table = parseSalvaging(*text, &badLine);
    if (badLine && problem) {
        *problem = Error("StringsTable", 1,
                         file.string() + ": strings table syntax error at line " +
                             std::to_string(*badLine));
    }
    return table;
}

std::optional<std::string> StringsTable::find(const std::string& key) const {
    if (auto it = entries_.find(key); it != entries_.end()) {
        return it->second;
    }
    return std::nullopt;
}

} // namespace platform
