// REGEDIT4 text: "[HKEY_CURRENT_USER\path]" lines open keys; "name"=value lines follow, with
// "string" values, dword:xxxxxxxx, hex:bb,bb,... (REG_BINARY) and hex(n):... for other types; long hex
// lists continue on the next line after a trailing "\".
#include "platform/posix/RegistryText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

// ASCII letter case only, without the C library's locale lookup on every character (names are compared
// millions of times in a big file).
inline int LowerAscii(unsigned char c)
{
    // Bytes outside A to Z pass unchanged, so accented letters in UTF-8 match only in the same
    // case.
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Compared exactly by the parser, unlike root names and type tags, which may be in either case.
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
// These numbers decide the text form of a value, and other types carry theirs in hex(n):, so
// changing one would alter how existing files are read.
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(static_cast<unsigned char>(a[i])) !=
            LowerAscii(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Also drops a CR at the end, but not one at the front.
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

// Returns -1 for anything that is not a hex digit; callers must check for it before combining
// digits, or a bad character would turn into a wrong byte.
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

// Reads byte pairs separated by commas, with blanks allowed around them: "01, ff" gives 1 and 255.
// An empty list is valid and means a value without data. On failure `out` may hold the bytes read
// so far.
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
        // Each byte needs two digits; a single one at the end, as in "01,2", fails here before s[i
        // + 1] is read.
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

// The first characters choose the form: a quote, dword:, hex: or hex(n):. On false `value` may be
// partly filled, and the caller drops it.
bool ParseValue(std::string_view text, RegistryValue& value)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '"') {
        std::string s;
        // Anything but blanks after the closing quote makes the value invalid.
        if (!ReadQuoted(text, s) || !Trim(text).empty()) {
            return false;
        }
        value.type = kRegSz;
        value.data.assign(s.begin(), s.end());
        // The text form leaves out the terminator, so it is added back: "ab" becomes 3 bytes, as
        // RegSetValueEx stores it.
        value.data.push_back(0);
        return true;
    }
    if (text.size() >= 6 && EqualNoCase(text.substr(0, 6), "dword:")) {
        const std::string_view digits = Trim(text.substr(6));
        // Eight hex digits fill 32 bits, so the limit keeps the sum below from overflowing. Fewer
        // are accepted: "dword:1f" is 31.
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
        // Low byte first whatever the machine, so 0x1f is stored as 1f 00 00 00. AppendKey puts
        // the bytes together in the same order.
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
        // The digits start at index 4, so `close` from 5 to 12 allows one to eight of them. In
        // "hex(2):61,00" it is 5, the type is 2 and the list starts at index 7.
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

// Writes the list that ParseHexList reads, breaking long ones into lines joined by a backslash.
void AppendHex(std::string& out, const std::vector<BYTE>& data)
{
    static const char* digits = "0123456789abcdef";
    // The column counts from the last line break in `out`, so the value name and the hex tag
    // already written take part in the line length.
    std::size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
            ++column;
            // Checked only when another byte follows, so the output never ends in a continuation.
            // After `"a"=hex:`, 8 columns wide, the first line takes 23 bytes, since 8 + 23 * 3 =
            // 77; later lines start at column 2 and take 25.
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
    // A zero inside would end the string early for most readers, and a line break would split the
    // line in the file; such values are written as hex(1): and keep every byte.
    return std::none_of(v.data.begin(), v.data.end() - 1,
                        [](BYTE b) { return b == 0 || b == '\n' || b == '\r'; });
}

// The inverse of ReadQuoted: C:\a is written as "C:\\a".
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

RegistryKey::~RegistryKey()
{
    // A path may be thousands of keys deep: the subtree is taken apart with a work list rather than by
    // recursive destructors, which would run out of stack.
    std::vector<std::unique_ptr<RegistryKey>> pending;
    for (auto& [name, child] : subkeys) {
        pending.push_back(std::move(child));
    }
    subkeys.clear();
    while (!pending.empty()) {
        std::unique_ptr<RegistryKey> key = std::move(pending.back());
        pending.pop_back();
        for (auto& [name, child] : key->subkeys) {
            pending.push_back(std::move(child));
        }
        // The children have been moved to the list, so when `key` is destroyed at the end of this
        // pass its own destructor finds nothing to descend into.
        key->subkeys.clear();
    }
}

RegistryTree::RegistryTree() : root_(std::make_unique<RegistryKey>()) {}

std::string RegistryTree::Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
    }
    return out;
}

// Drops leading, trailing and repeated backslashes, so "\A\\B\" becomes "A\B". Letter case is
// kept, since it is what gets shown and saved.
std::string RegistryTree::NormalizePath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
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

namespace {

// Calls `visit(component)` for each non-empty component of a "\"-separated path; stops when it returns false.
template <typename Visit> void ForEachComponent(std::string_view path, Visit visit)
{
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start && !visit(path.substr(start, end - start))) {
            return;
        }
        start = end + 1;
    }
}

} // namespace

// Walks down from the root one component at a time and stops at the first that is missing. An
// empty path gives the root, which is how HKEY_CURRENT_USER itself is reached. The pointer holds
// only until the key is removed or the tree replaced.
RegistryKey* RegistryTree::Find(std::string_view path)
{
    RegistryKey* key = root_.get();
    ForEachComponent(path, [&key](std::string_view part) {
        const auto it = key->subkeys.find(part);
        key = it == key->subkeys.end() ? nullptr : it->second.get();
        return key != nullptr;
    });
    return key;
}

int RegistryTree::Depth(std::string_view path)
{
    int depth = 0;
    ForEachComponent(path, [&depth](std::string_view) {
        ++depth;
        return true;
    });
    return depth;
}

RegistryKey* RegistryTree::EnsureKey(std::string_view path, bool* created)
{
    // Checked before anything is added, so a path that is too deep leaves no half-made chain of
    // parents. `created` is not written in this case.
    if (Depth(path) > kMaxDepth) {
        return nullptr;
    }
    RegistryKey* key = root_.get();
    bool inserted = false;
    ForEachComponent(path, [&](std::string_view part) {
        auto it = key->subkeys.find(part);
        // Overwritten for each component, so in the end it tells about the last one alone: with A
        // present, "A\B" reports true because B was new.
        inserted = it == key->subkeys.end();
        if (inserted) {
            auto child = std::make_unique<RegistryKey>();
            child->name = std::string(part);
            std::string name = child->name;
            it = key->subkeys.emplace(std::move(name), std::move(child)).first;
            ++keyCount_;
        }
        key = it->second.get();
        return true;
    });
    if (created != nullptr) {
        *created = inserted;
    }
    return key;
}

bool RegistryTree::Ensure(std::string_view path)
{
    // Must start as false, because EnsureKey returns early without setting it when the path is too
    // deep.
    bool created = false;
    EnsureKey(path, &created);
    return created;
}

bool RegistryTree::HasSubkeys(std::string_view path)
{
    const RegistryKey* key = Find(path);
    return key != nullptr && !key->subkeys.empty();
}

std::vector<std::string> RegistryTree::Subkeys(std::string_view path)
{
    std::vector<std::string> names;
    if (const RegistryKey* key = Find(path)) {
        for (const auto& [lower, child] : key->subkeys) {
            // The name is taken from the key itself, in the spelling used when it was created.
            names.push_back(child->name);
        }
    }
    return names;
}

// Removes a key with its whole subtree and does nothing when the path is absent. Callers that must
// not lose subkeys, such as Apply, check HasSubkeys first.
void RegistryTree::Remove(std::string_view path)
{
    const std::string norm = NormalizePath(path);
    const std::size_t slash = norm.rfind('\\');
    RegistryKey* parent = slash == std::string::npos ? root_.get() : Find(norm.substr(0, slash));
    if (parent == nullptr) {
        return;
    }
    if (norm.empty()) {
        // The root can be emptied but not absent, so a new one takes its place and is the single
        // key counted.
        root_ = std::make_unique<RegistryKey>();
        keyCount_ = 1;
        return;
    }
    const std::string_view last =
        slash == std::string::npos ? std::string_view(norm) : std::string_view(norm).substr(slash + 1);
    const auto it = parent->subkeys.find(last);
    if (it == parent->subkeys.end()) {
        return;
    }
    // Count what goes, without recursion.
    std::size_t removed = 0;
    std::vector<const RegistryKey*> work{it->second.get()};
    while (!work.empty()) {
        const RegistryKey* key = work.back();
        work.pop_back();
        ++removed;
        for (const auto& [name, child] : key->subkeys) {
            work.push_back(child.get());
        }
    }
    // `removed` includes the key itself: dropping A with children B and C takes 3 off. Counting
    // has to come before the erase, which frees these nodes.
    keyCount_ -= removed;
    parent->subkeys.erase(it);
}

// Orders names without regard to ASCII case. When one is a prefix of the other the shorter comes
// first, so "Ab" sorts before "abc".
bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = LowerAscii(static_cast<unsigned char>(a[i]));
        const int cb = LowerAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

// Folds case the same way as RegistryNameEqual. Names that compare equal must hash equal, or a
// lookup of "SPEED" would miss "Speed".
std::size_t RegistryNameHash::operator()(std::string_view name) const
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : name) {
        h = (h ^ static_cast<std::uint64_t>(LowerAscii(static_cast<unsigned char>(c)))) * 0x100000001b3ull;
    }
    return static_cast<std::size_t>(h);
}

bool RegistryNameEqual::operator()(std::string_view a, std::string_view b) const
{
    return EqualNoCase(a, b);
}

RegistryValue* RegistryTree::FindValue(RegistryKey& key, std::string_view name)
{
    const auto it = key.valueIndex.find(name);
    return it == key.valueIndex.end() ? nullptr : &*it->second;
}

// Replaces a value of the same name in place, keeping its position and first spelling; a new one
// goes to the end. Setting "speed" when "Speed" exists changes only type and data.
void RegistryTree::SetValue(RegistryKey& key, RegistryValue value)
{
    if (const auto it = key.valueIndex.find(std::string_view(value.name)); it != key.valueIndex.end()) {
        it->second->type = value.type;
        it->second->data = std::move(value.data);
        return;
    }
    key.values.push_back(std::move(value));
    // The index holds iterators into `values`, so that container must keep them valid while other
    // values are added and removed.
    key.valueIndex.emplace(key.values.back().name, std::prev(key.values.end()));
}

bool RegistryTree::RemoveValue(RegistryKey& key, std::string_view name)
{
    const auto it = key.valueIndex.find(name);
    if (it == key.valueIndex.end()) {
        return false;
    }
    key.values.erase(it->second);
    key.valueIndex.erase(it);
    return true;
}

namespace {

// The lines of a text ended by LF, CR LF or a CR alone (the last may have no end).
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line)
    {
        // Blank lines come back as empty views; only the end of the text gives false, so callers
        // can tell the two apart.
        if (pos_ >= text_.size()) {
            return false;
        }
        const std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        // CR LF counts as one end, so "a\r\nb" gives two lines and no empty one between them.
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') {
            ++pos_;
        }
        return true;
    }

private:
    // Lines are views into this text, which must outlive them.
    std::string_view text_;
    std::size_t pos_ = 0;
};

// True when a value line's data is a hex list ("name"=hex:... or hex(n):...), the only data that continues
// on the next line after a trailing backslash. A string that ends in a backslash does not.
bool IsHexValueLine(std::string_view line)
{
    std::string name;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else if (!ReadQuoted(line, name)) {
        return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') {
        return false;
    }
    line = Trim(line.substr(1));
    // The length check comes first so that line[3] exists. Both spellings, hex: and hex(n):,
    // qualify.
    return line.size() >= 4 && EqualNoCase(line.substr(0, 3), "hex") && (line[3] == ':' || line[3] == '(');
}

} // namespace

RegistryParseResult ParseRegistryText(std::string_view text)
{
    // Filled line by line. When a line is not valid the function returns at once with `complete`
    // false, and the tree keeps what came before it, which a save can still carry over.
    RegistryParseResult result;
    // A UTF-8 byte order mark may precede the header.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text.remove_prefix(3);
    }
    bool headerSeen = false;
    RegistryKey* current = nullptr;
    // Tells a key under another root, whose value lines are passed over, from having no key at
    // all, where a value line is an error. `current` is null in both cases.
    bool skippingForeignKey = false;
    LineReader lines(text);
    std::string_view physical;
    std::string line;
    while (lines.Next(physical)) {
        line.assign(Trim(physical));
        // Continued lines (hex lists) end with a backslash.
        if (!line.empty() && line.back() == '\\' && IsHexValueLine(line)) {
            std::string_view next;
            // Joins physical lines until one does not end in a backslash: `hex:01,\` and `02`
            // become `hex:01,02`. If the text ends first, the backslash stays and ParseHexList
            // refuses the value, so a cut-off file is noticed.
            while (!line.empty() && line.back() == '\\' && lines.Next(next)) {
                line.pop_back();
                line += Trim(next);
            }
        }
        // Blank lines and comments are allowed even before the header. A joined hex list counts as
        // one line.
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
            // A header such as [-HKEY_CURRENT_USER\A] deletes the key and all below it instead of
            // opening it.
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
                // The key that was open may have been inside the removed subtree, so the pointer
                // cannot be kept. A value line straight after a removal is an error.
                current = nullptr;
            } else if ((current = result.tree.EnsureKey(sub)) == nullptr) {
                result.complete = false; // deeper than a registry key may be
                return result;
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
        // Tested before ParseValue, which knows no such form: `"a"=-` deletes the value.
        if (Trim(rest) == "-") {
            RegistryTree::RemoveValue(*current, value.name);
        } else {
            if (!ParseValue(rest, value)) {
                result.complete = false;
                return result;
            }
            // When a name occurs twice under a key, the later line wins.
            RegistryTree::SetValue(*current, std::move(value));
        }
        ++result.validLines;
    }
    if (!headerSeen) {
        // Text without a header is whole only when it is empty; a file with nothing but comments
        // or blank lines counts as not understood.
        result.complete = text.empty();
    }
    return result;
}

namespace {

// Writes one key's header and values in a form that ParseRegistryText reads back to the same types
// and bytes. A value with an empty name is written as @.
void AppendKey(std::string& out, const std::string& path, const RegistryKey& key)
{
    out += "\n[";
    out += kRoot;
    if (!path.empty()) {
        out += "\\";
        out += path;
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
            AppendQuoted(out,
                         std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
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

} // namespace

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += "\n";
    // Depth first, in order of the lower-case names, without recursion (paths may be very deep). The path of
    // the key being visited is kept in one string that grows and shrinks with the walk.
    struct Frame {
        const RegistryKey* key;
        std::map<std::string, std::unique_ptr<RegistryKey>>::const_iterator next;
        std::size_t pathLength;
    };
    std::string path;
    const RegistryKey& root = tree.Root();
    // The root exists without being listed, so its header is needed only to carry values.
    if (!root.values.empty()) {
        AppendKey(out, path, root);
    }
    // Each frame stores the length of the path before its key was added, which is 0 for the root.
    std::vector<Frame> stack{{&root, root.subkeys.begin(), 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.key->subkeys.end()) {
            // All children are done, so the key's own name is cut off and `path` is the parent's
            // again: after A\Fish it returns to length 1.
            path.resize(frame.pathLength);
            stack.pop_back();
            continue;
        }
        // Advanced before the push below, which may move the stack's storage and leave `frame`
        // dangling. `frame` is not used after it.
        const RegistryKey* child = (frame.next++)->second.get();
        const std::size_t parentLength = path.size();
        if (!path.empty()) {
            path += '\\';
        }
        path += child->name;
        // A key with subkeys but no values needs no header, since reading [HKEY_CURRENT_USER\A\B]
        // creates A as well. An empty key without subkeys must be written, or it would vanish on
        // the next load.
        if (!child->values.empty() || child->subkeys.empty()) {
            AppendKey(out, path, *child);
        }
        stack.push_back({child, child->subkeys.begin(), parentLength});
    }
    return out;
}
