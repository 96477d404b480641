// REGEDIT4 text: "[HKEY_CURRENT_USER\path]" lines open keys; "name"=value lines follow, with
// "string" values, dword:xxxxxxxx, hex:bb,bb,... (REG_BINARY) and hex(n):... for other types; long hex
// lists continue on the next line after a trailing "\".
#include "platform/posix/RegistryText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted string at the start of `s` (after the opening quote is checked); advances s past the
// closing quote. False when the string is not closed or has a bad escape.
bool ReadQuoted(std::string_view& s, std::string& out)
{
    if (s.empty() || s.front() != '"') {
        return false;
    }
    s.remove_prefix(1);
    out.clear();
    while (!s.empty()) {
        const char c = s.front();
        s.remove_prefix(1);
        if (c == '"') {
            return true;
        }
        if (c == '\\') {
            if (s.empty() || (s.front() != '\\' && s.front() != '"')) {
                return false;
            }
            out.push_back(s.front());
            s.remove_prefix(1);
            continue;
        }
        out.push_back(c);
    }
    return false;
}

bool ParseHexList(std::string_view s, std::vector<BYTE>& out)
{
    out.clear();
    s = Trim(s);
    if (s.empty()) {
        return true;
    }
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        if (i + 2 > s.size()) {
            return false;
        }
        const int hi = HexDigit(s[i]);
        const int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
        i += 2;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        if (i == s.size()) {
            return true;
        }
        if (s[i] != ',') {
            return false;
        }
        ++i;
        if (i == s.size()) {
            return true; // a trailing comma is what a continued line leaves behind
        }
    }
}

bool ParseValue(std::string_view text, RegistryValue& value)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '"') {
        std::string s;
        if (!ReadQuoted(text, s) || !Trim(text).empty()) {
            return false;
        }
        value.type = kRegSz;
        value.data.assign(s.begin(), s.end());
        value.data.push_back(0);
        return true;
    }
    if (text.size() >= 6 && EqualNoCase(text.substr(0, 6), "dword:")) {
        const std::string_view digits = Trim(text.substr(6));
        if (digits.empty() || digits.size() > 8) {
            return false;
        }
        DWORD v = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) {
                return false;
            }
            v = v * 16 + static_cast<DWORD>(d);
        }
        value.type = kRegDword;
        value.data = {static_cast<BYTE>(v & 0xFF), static_cast<BYTE>((v >> 8) & 0xFF),
                      static_cast<BYTE>((v >> 16) & 0xFF), static_cast<BYTE>((v >> 24) & 0xFF)};
        return true;
    }
    if (text.size() >= 4 && EqualNoCase(text.substr(0, 4), "hex:")) {
        value.type = kRegBinary;
        return ParseHexList(text.substr(4), value.data);
    }
    if (text.size() >= 5 && EqualNoCase(text.substr(0, 4), "hex(")) {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos || close == 4 || close > 12 || close + 1 >= text.size() ||
            text[close + 1] != ':') {
            return false;
        }
        DWORD type = 0;
        for (char c : text.substr(4, close - 4)) {
            const int d = HexDigit(c);
            if (d < 0) {
                return false;
            }
            type = type * 16 + static_cast<DWORD>(d);
        }
        value.type = type;
        return ParseHexList(text.substr(close + 2), value.data);
    }
    return false;
}

void AppendHex(std::string& out, const std::vector<BYTE>& data)
{
    static const char* digits = "0123456789abcdef";
    std::size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
            ++column;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0xF]);
        column += 2;
    }
}

// A REG_SZ can be written as "text" when it is one terminated string without line breaks.
bool PlainString(const RegistryValue& v)
{
    if (v.type != kRegSz || v.data.empty() || v.data.back() != 0) {
        return false;
    }
    return std::none_of(v.data.begin(), v.data.end() - 1,
                        [](BYTE b) { return b == 0 || b == '\n' || b == '\r'; });
}

void AppendQuoted(std::string& out, std::string_view s)
{
    out.push_back('"');
    for (char c : s) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

} // namespace

std::string RegistryTree::Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string RegistryTree::NormalizePath(std::string_view path)
{
    std::string out;
    for (char c : path) {
        if (c == '\\') {
            if (!out.empty() && out.back() != '\\') {
                out.push_back('\\');
            }
            continue;
        }
        out.push_back(c);
    }
    if (!out.empty() && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

RegistryKey* RegistryTree::Find(std::string_view path)
{
    auto it = keys_.find(Lower(NormalizePath(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryTree::Ensure(std::string_view path)
{
    const std::string norm = NormalizePath(path);
    bool created = false;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t slash = norm.find('\\', pos);
        const std::string prefix = norm.substr(0, slash);
        const std::string key = Lower(prefix);
        if (keys_.find(key) == keys_.end()) {
            keys_.emplace(key, RegistryKey{prefix, {}});
            created = slash == std::string::npos;
        }
        if (slash == std::string::npos) {
            break;
        }
        pos = slash + 1;
    }
    if (keys_.find("") == keys_.end()) {
        keys_.emplace("", RegistryKey{"", {}});
    }
    return created;
}

RegistryKey& RegistryTree::EnsureKey(std::string_view path)
{
    Ensure(path);
    return *Find(path);
}

bool RegistryTree::HasSubkeys(std::string_view path) const
{
    return !Subkeys(path).empty();
}

std::vector<std::string> RegistryTree::Subkeys(std::string_view path) const
{
    const std::string prefix = Lower(NormalizePath(path));
    std::vector<std::string> names;
    for (const auto& [lower, key] : keys_) {
        if (lower.empty() || lower == prefix) {
            continue;
        }
        std::string_view rest = lower;
        if (!prefix.empty()) {
            if (lower.size() <= prefix.size() + 1 || lower.compare(0, prefix.size(), prefix) != 0 ||
                lower[prefix.size()] != '\\') {
                continue;
            }
            rest.remove_prefix(prefix.size() + 1);
        }
        if (rest.find('\\') == std::string_view::npos) {
            names.push_back(key.path.substr(key.path.size() - rest.size()));
        }
    }
    return names;
}

void RegistryTree::Remove(std::string_view path)
{
    keys_.erase(Lower(NormalizePath(path)));
}

RegistryValue* RegistryTree::FindValue(RegistryKey& key, std::string_view name)
{
    for (RegistryValue& v : key.values) {
        if (EqualNoCase(v.name, name)) {
            return &v;
        }
    }
    return nullptr;
}

void RegistryTree::SetValue(RegistryKey& key, RegistryValue value)
{
    if (RegistryValue* existing = FindValue(key, value.name)) {
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    key.values.push_back(std::move(value));
}

bool RegistryTree::RemoveValue(RegistryKey& key, std::string_view name)
{
    const auto before = key.values.size();
    std::erase_if(key.values, [name](const RegistryValue& v) { return EqualNoCase(v.name, name); });
    return key.values.size() != before;
}

RegistryParseResult ParseRegistryText(std::string_view text)
{
    RegistryParseResult result;
    // A UTF-8 byte order mark may precede the header.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text.remove_prefix(3);
    }
    bool headerSeen = false;
    RegistryKey* current = nullptr;
    bool skippingForeignKey = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string line(Trim(text.substr(pos, end - pos)));
        pos = end + 1;
        // Continued lines (hex lists) end with a backslash.
        while (!line.empty() && line.back() == '\\' && pos < text.size() &&
               RegistryTree::Lower(line).find("=hex") != std::string::npos) {
            line.pop_back();
            std::size_t next = text.find('\n', pos);
            if (next == std::string_view::npos) {
                next = text.size();
            }
            line += Trim(text.substr(pos, next - pos));
            pos = next + 1;
        }
        if (line.empty() || line[0] == ';') {
            ++result.validLines;
            continue;
        }
        if (!headerSeen) {
            if (line != kHeader) {
                result.complete = false;
                return result;
            }
            headerSeen = true;
            ++result.validLines;
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) {
                result.complete = false;
                return result;
            }
            std::string_view path = std::string_view(line).substr(1, line.size() - 2);
            const bool removal = !path.empty() && path[0] == '-';
            if (removal) {
                path.remove_prefix(1);
            }
            const std::size_t slash = path.find('\\');
            const std::string_view root = path.substr(0, slash);
            if (!EqualNoCase(root, kRoot) && !EqualNoCase(root, "HKCU")) {
                skippingForeignKey = true;
                current = nullptr;
                ++result.validLines;
                continue;
            }
            skippingForeignKey = false;
            const std::string_view sub =
                slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            if (removal) {
                result.tree.Remove(sub);
                current = nullptr;
            } else {
                current = &result.tree.EnsureKey(sub);
            }
            ++result.validLines;
            continue;
        }
        if (skippingForeignKey) {
            ++result.validLines;
            continue;
        }
        if (current == nullptr) {
            result.complete = false;
            return result;
        }
        RegistryValue value;
        std::string_view rest = line;
        if (rest[0] == '@') {
            rest.remove_prefix(1);
        } else if (!ReadQuoted(rest, value.name)) {
            result.complete = false;
            return result;
        }
        rest = Trim(rest);
        if (rest.empty() || rest[0] != '=') {
            result.complete = false;
            return result;
        }
        rest.remove_prefix(1);
        if (Trim(rest) == "-") {
            RegistryTree::RemoveValue(*current, value.name);
        } else {
            if (!ParseValue(rest, value)) {
                result.complete = false;
                return result;
            }
            RegistryTree::SetValue(*current, std::move(value));
        }
        ++result.validLines;
    }
    if (!headerSeen) {
        result.complete = text.empty();
    }
    return result;
}

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += "\n";
    for (const auto& [lower, key] : tree.Keys()) {
        if (key.path.empty() && key.values.empty()) {
            continue;
        }
        out += "\n[";
        out += kRoot;
        if (!key.path.empty()) {
            out += "\\";
            out += key.path;
        }
        out += "]\n";
        for (const RegistryValue& v : key.values) {
            if (v.name.empty()) {
                out += "@";
            } else {
                AppendQuoted(out, v.name);
            }
            out += "=";
            if (PlainString(v)) {
                AppendQuoted(
                    out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
            } else if (v.type == kRegDword && v.data.size() == 4) {
                char buffer[16];
                const DWORD d = static_cast<DWORD>(v.data[0]) | (static_cast<DWORD>(v.data[1]) << 8) |
                                (static_cast<DWORD>(v.data[2]) << 16) | (static_cast<DWORD>(v.data[3]) << 24);
                std::snprintf(buffer, sizeof buffer, "dword:%08x", d);
                out += buffer;
            } else {
                if (v.type == kRegBinary) {
                    out += "hex:";
                } else {
                    char buffer[24];
                    std::snprintf(buffer, sizeof buffer, "hex(%x):", v.type);
                    out += buffer;
                }
                AppendHex(out, v.data);
            }
            out += "\n";
        }
    }
    return out;
}
