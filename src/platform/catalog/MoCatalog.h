// A GNU message catalog (a .mo file as msgfmt writes it), read as outside input: for the systems whose
// translation lookup is ours rather than the C library's gettext. Every offset and length of the file is
// checked before it is used, and a damaged file is refused whole, so its language falls back to English.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class MoCatalog {
public:
    // The largest file Parse reads (the zh_CN catalog is about 20 KB).
    static constexpr std::size_t kMaxBytes = 16u << 20;

    // A catalog of a copy of `bytes`; null when they are no catalog we can use: a wrong magic number or
    // major revision, a table or string outside the file, a string without its terminating NUL, a header
    // naming a character set other than UTF-8, a text that is not UTF-8, or more than kMaxBytes.
    static std::unique_ptr<const MoCatalog> Parse(std::string_view bytes);

    // The translation of `english` (the first form of a plural entry), owned by the catalog and valid while
    // it lives; null where the catalog has none. The header (the empty key) is never an answer.
    const char* Find(std::string_view english) const;

    // The number of texts the catalog translates.
    std::size_t Size() const { return texts_.size(); }

private:
    MoCatalog() = default;

    std::vector<char> bytes_;
    std::unordered_map<std::string_view, const char*> texts_;
};
