// The .mo reader: header, the two string tables, then each string checked and indexed by its English text.
#include "platform/catalog/MoCatalog.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kMagic = 0x950412deu;
constexpr std::size_t kHeaderBytes = 28;

// A 32-bit word at `at` in the file's byte order; the caller has checked that four bytes are there.
std::uint32_t Word(const char* data, std::size_t at, bool swapped)
{
    std::uint32_t w = 0;
    std::memcpy(&w, data + at, sizeof w);
    if (swapped) {
        w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
    return w;
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i <= more) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past Unicode's range are no characters.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

// The header's "charset=" value, lower case; empty when it names none.
std::string HeaderCharset(std::string_view header)
{
    const std::size_t at = header.find("charset=");
    if (at == std::string_view::npos) {
        return {};
    }
    std::string charset;
    for (std::size_t i = at + 8;
         i < header.size() && header[i] != '\n' && header[i] != ';' && header[i] != ' '; ++i) {
        charset += static_cast<char>(std::tolower(static_cast<unsigned char>(header[i])));
    }
    return charset;
}

} // namespace

std::unique_ptr<const MoCatalog> MoCatalog::Parse(std::string_view bytes)
{
    if (bytes.size() < kHeaderBytes || bytes.size() > kMaxBytes) {
        return nullptr;
    }
    const char* data = bytes.data();
    const std::uint32_t magic = Word(data, 0, false);
    const bool swapped = magic != kMagic;
    if (swapped && Word(data, 0, true) != kMagic) {
        return nullptr;
    }
    // Major revisions 0 and 1 share the layout read here; minor revisions only add what this reader skips.
    if ((Word(data, 4, swapped) >> 16) > 1) {
        return nullptr;
    }
    const std::uint64_t count = Word(data, 8, swapped);
    const std::uint64_t originals = Word(data, 12, swapped);
    const std::uint64_t translations = Word(data, 16, swapped);
    const std::uint64_t size = bytes.size();
    if (originals + count * 8 > size || translations + count * 8 > size) {
        return nullptr;
    }

    std::unique_ptr<MoCatalog> catalog(new MoCatalog);
    catalog->bytes_.assign(bytes.begin(), bytes.end());
    const char* own = catalog->bytes_.data();
    // The string of a table entry up to its first NUL (a plural entry's first form), or false when the
    // entry points outside the file or its terminator is missing.
    auto stringAt = [&](std::uint64_t entry, std::string_view& out) {
        const std::uint64_t length = Word(own, static_cast<std::size_t>(entry), swapped);
        const std::uint64_t offset = Word(own, static_cast<std::size_t>(entry + 4), swapped);
        if (offset + length >= size || own[offset + length] != '\0') {
            return false;
        }
        out = std::string_view(own + offset, std::strlen(own + offset));
        return true;
    };
    catalog->texts_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view english;
        std::string_view translated;
        if (!stringAt(originals + i * 8, english) || !stringAt(translations + i * 8, translated) ||
            !IsUtf8(english) || !IsUtf8(translated)) {
            return nullptr;
        }
        if (english.empty()) {
            const std::string charset = HeaderCharset(translated);
            if (!charset.empty() && charset != "utf-8" && charset != "utf8") {
                return nullptr;
            }
            continue;
        }
        // An empty translation is an untranslated text, as gettext takes it.
        if (!translated.empty()) {
            catalog->texts_.emplace(english, translated.data());
        }
    }
    return catalog;
}

const char* MoCatalog::Find(std::string_view english) const
{
    if (english.empty()) {
        return nullptr;
    }
    const auto it = texts_.find(english);
    return it != texts_.end() ? it->second : nullptr;
}
