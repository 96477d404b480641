// The catalog names of a language setting: gettext's precedence of the variables, then the system's
// interface languages; POSIX locale names and the system's language tags spelled as catalog folders.
#include "platform/catalog/CatalogLanguages.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The name is cut at the first '.' or '@', so "C.UTF-8" counts as "C". The comparison is
// case-sensitive, and "en_US" does not match: it goes on as an ordinary catalog name.
bool IsEnglishLocale(std::string_view name)
{
    const std::string_view base = name.substr(0, name.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

// An empty part fails, which refuses "zh__CN". The 0x80 test comes first because isalnum may
// accept higher bytes under some C locales.
bool IsAlnum(std::string_view part)
{
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && std::isalnum(static_cast<unsigned char>(c));
    });
}

// The result has at least one part, even for empty text, so callers may use front(). The parts are
// views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A repeat keeps its first place: "zh_CN:zh_TW" ends as zh_CN, zh, zh_TW.
void Add(std::vector<std::string>& names, std::string name)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

// "zh_CN.UTF-8@mod", "zh-CN" or "zh-Hans-CN" as catalog names: "zh_CN", then "zh". A script subtag without a
// region names the region whose catalog is written in it (Simplified Chinese is zh_CN).
void AddSpellings(std::vector<std::string>& names, std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    const std::vector<std::string_view> parts =
        Split(name, name.find('-') != std::string_view::npos ? '-' : '_');
    // An empty list entry, as in "de::fr", also ends here.
    if (!std::all_of(parts.begin(), parts.end(), IsAlnum)) {
        return;
    }
    const std::string language(parts.front());
    std::string region;
    std::string script;
    // Length tells the subtags apart, and the first of each kind wins: "zh-Hans-CN" gives script
    // "Hans" and region "CN". Other lengths are ignored.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 4 && script.empty()) {
            script = parts[i];
        } else if ((parts[i].size() == 2 || parts[i].size() == 3) && region.empty()) {
            region = parts[i];
        }
    }
    // "zh-Hant" becomes zh_TW, while a bare "zh" keeps an empty region and adds only "zh".
    if (region.empty() && language == "zh") {
        region = script == "Hant" ? "TW" : script == "Hans" ? "CN" : "";
    }
    if (!region.empty()) {
        std::transform(region.begin(), region.end(), region.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        Add(names, language + "_" + region);
    }
    Add(names, language);
}

} // namespace

std::vector<std::string> CatalogLanguages(const LanguageSources& sources)
{
    const std::string* locale = nullptr;
    for (const std::string* v : {&sources.lcAll, &sources.lcMessages, &sources.lang}) {
        if (!v->empty()) {
            locale = v;
            break;
        }
    }
    // Tested before LANGUAGE is looked at, so LC_ALL=C with LANGUAGE=de still yields no names.
    if (locale != nullptr && IsEnglishLocale(*locale)) {
        return {};
    }
    std::vector<std::string_view> list;
    if (!sources.language.empty()) {
        list = Split(sources.language, ':');
    } else if (locale != nullptr) {
        list.push_back(*locale);
    } else {
        list.assign(sources.userInterface.begin(), sources.userInterface.end());
    }
    std::vector<std::string> names;
    for (std::string_view entry : list) {
        if (IsEnglishLocale(entry)) {
            // Later entries are dropped, not just this one: "de:C:fr" gives only "de".
            break;
        }
        AddSpellings(names, entry);
    }
    return names;
}
