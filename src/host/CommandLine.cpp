// The command-line rules.
#include "host/CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// Turns the saver's raw command line into a SaverCommandLine in one left-to-right scan.
// ParseSaverCommandLine skips the program name, then jumps from one slash or dash to the next and
// asks ProtocolOptionAt whether a protocol option starts there; if not, the first such character
// becomes the mode switch. Numbers and bubble modes go through small parsers that answer 0, -1 or
// nullopt for bad input, and that answer sends the option to the ignored list. After the scan, a
// switch outranks the window id, -root and the environment window.
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the program name ends: past its closing quote, or past the first space.
std::size_t SkipProgramName(std::string_view text)
{
    std::size_t p = 0;
    if (!text.empty() && text[0] == '"') {
        // An unclosed quote makes the whole text the program name, so the scan finds nothing and
        // the mode stays Configure.
        p = text.find('"', 1);
        return p == std::string_view::npos ? text.size() : p + 1;
    }
    p = text.find(' ');
    return p == std::string_view::npos ? text.size() : p + 1;
}

std::size_t TokenEnd(std::string_view text, std::size_t p)
{
    while (p < text.size() && !IsSpace(text[p])) {
        ++p;
    }
    return p;
}

// The options of the XScreenSaver hack protocol, as the daemon, its settings program and the hack's own
// toolkit pass them, and the saver's own -max-fps, -scene, -fish and -bubbles. Any other dash token is a
// switch, so that "-screen" or "-preview 77" keep their Windows meaning.
struct ProtocolOption {
    std::string_view name;
    bool takesValue;
};

constexpr ProtocolOption kProtocolOptions[] = {
    {"root", false},   {"window", false}, {"window-id", true}, {"fps", false},
    {"no-fps", false}, {"mono", false},   {"install", false},  {"noinstall", false},
    {"visual", true},  {"pair", false},   {"display", true},   {"geometry", true},
    {"max-fps", true}, {"scene", true},   {"fish", true},      {"bubbles", true},
};

// The protocol option whose token (one or two dashes, then its name) starts at p, or null.
const ProtocolOption* ProtocolOptionAt(std::string_view text, std::size_t p)
{
    // A slash never starts a protocol option, nor does a dash inside a token: in "a-root" the dash
    // follows a letter, so it is left to the switch rule.
    if (text[p] != '-' || (p > 0 && !IsSpace(text[p - 1]))) {
        return nullptr;
    }
    // text[p] is a dash here, so TokenEnd is at least p + 1 and the length cannot wrap below zero.
    std::string_view name = text.substr(p + 1, TokenEnd(text, p) - p - 1);
    if (!name.empty() && name[0] == '-') {
        // Only one extra dash is dropped. The comparison below is exact and case-sensitive, so
        // "---root" and "-Root" both count as switches.
        name.remove_prefix(1);
    }
    for (const ProtocolOption& option : kProtocolOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The first run of decimal digits from p on (the rest of the text), or 0.
std::uintptr_t NumberAfter(std::string_view text, std::size_t p)
{
    while (p < text.size() && !IsDigit(text[p])) {
        ++p;
    }
    std::uintptr_t value = 0;
    while (p < text.size() && IsDigit(text[p])) {
        value = value * 10 + static_cast<std::uintptr_t>(text[p] - '0');
        ++p;
    }
    return value;
}

SaverMode ModeOfLetter(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A':
        return SaverMode::ChangePassword;
    case 'C':
        return SaverMode::Configure;
    case 'P':
        return SaverMode::Preview;
    case 'T':
        return SaverMode::WindowedTest;
    default:
        return SaverMode::FullScreen;
    }
}

// A whole decimal token from 0 to kMaxFrameRateCap, or -1.
int ParseFrameRateCap(std::string_view text)
{
    // Four digits at most keep value far from int overflow. Leading zeros count towards the
    // length: "0060" gives 60, "00060" gives -1.
    if (text.empty() || text.size() > 4) {
        return -1;
    }
    int value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value <= kMaxFrameRateCap ? value : -1;
}

// A count of fish from 0 to 999.
std::optional<int> ParseFishCount(std::string_view value)
{
    if (value.empty() || value.size() > 3) {
        return std::nullopt;
    }
    int n = 0;
    for (const char c : value) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

// The bubble modes by their number in the configuration or by the layout of their streams.
std::optional<int> ParseBubbleMode(std::string_view value)
{
    constexpr std::array<std::array<const char*, 2>, 3> kModes{
        {{"0", "scattered"}, {"1", "curtain"}, {"2", "column"}}};
    const auto sameLetters = [value](std::string_view name) {
        // The four-iterator form of std::equal also compares lengths, so "col" does not match
        // "column" and an empty value matches no name.
        return std::equal(value.begin(), value.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (std::size_t mode = 0; mode < kModes.size(); ++mode) {
        for (const char* name : kModes[mode]) {
            if (sameLetters(name)) {
                return static_cast<int>(mode);
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::uintptr_t ParseWindowId(std::string_view text)
{
    // The length limit leaves room for the longest 64-bit value, 20 decimal digits or 18
    // characters with 0x.
    if (text.empty() || text.size() > 24) {
        return 0;
    }
    const std::string s(text);
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    for (std::size_t i = hex ? 2 : 0; i < s.size(); ++i) {
        // Each character is checked first because strtoull by itself would accept leading spaces,
        // a sign or trailing text.
        if (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) == 0 : !IsDigit(s[i])) {
            return 0;
        }
    }
    // strtoull reports overflow only through errno, which it leaves alone on success, so it must
    // be cleared first. The UINTPTR_MAX test matters where pointers are narrower than unsigned
    // long long.
    errno = 0;
    const unsigned long long value = std::strtoull(s.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || value > UINTPTR_MAX) {
        return 0;
    }
    return static_cast<std::uintptr_t>(value);
}

SaverCommandLine ParseSaverCommandLine(std::string_view text, const char* xscreensaverWindow)
{
    SaverCommandLine result;
    bool switchFound = false;
    bool root = false;
    std::uintptr_t windowId = 0;
    std::size_t p = SkipProgramName(text);
    while (p < text.size()) {
        const std::size_t q = text.find_first_of("/-", p);
        if (q == std::string_view::npos) {
            break;
        }
        if (const ProtocolOption* option = ProtocolOptionAt(text, q); option != nullptr) {
            p = TokenEnd(text, q);
            std::string_view value;
            if (option->takesValue) {
                std::size_t a = p;
                while (a < text.size() && IsSpace(text[a])) {
                    ++a;
                }
                // The next token is taken as the value even when it begins with a dash, so it is
                // not scanned again as an option. At the end of the text the value is empty.
                p = TokenEnd(text, a);
                value = text.substr(a, p - a);
            }
            // At most one of these four results can be set, as each is tied to its own option
            // name. A bad value leaves its marker, falls through the chain below and ends in
            // ignored: "-max-fps 2000" gives -1 and is listed there whole.
            const std::uintptr_t id = option->name == "window-id" ? ParseWindowId(value) : 0;
            const int cap = option->name == "max-fps" ? ParseFrameRateCap(value) : -1;
            const std::optional<int> fish = option->name == "fish" ? ParseFishCount(value) : std::nullopt;
            const std::optional<int> bubbles =
                option->name == "bubbles" ? ParseBubbleMode(value) : std::nullopt;
            if (option->name == "root") {
                root = true;
            } else if (option->name == "fps") {
                result.showFrameRate = true;
            } else if (id != 0) {
                windowId = id;
            } else if (cap >= 0) {
                // Zero is a valid cap meaning none, hence the test for cap >= 0 while a window id
                // must differ from 0.
                result.maxFramesPerSecond = cap;
            } else if (option->name == "scene" && !value.empty() && value[0] != '-') {
                result.run.scene = std::string(value);
            } else if (fish) {
                result.run.fishCount = fish;
            } else if (bubbles) {
                result.run.bubbleMode = bubbles;
            } else {
                result.ignored.emplace_back(text.substr(q, p - q));
            }
            continue;
        }
        if (switchFound) {
            // After the switch only protocol options are looked for.
            p = TokenEnd(text, q);
            continue;
        }
        switchFound = true;
        const char letter = q + 1 < text.size() ? text[q + 1] : '\0';
        result.mode = ModeOfLetter(letter);
        if (result.mode == SaverMode::ChangePassword || result.mode == SaverMode::Configure ||
            result.mode == SaverMode::Preview) {
            // When the slash or dash is the last character, q + 2 lies one past the end, so it is
            // clamped to the size.
            result.parent = NumberAfter(text, q + 2 <= text.size() ? q + 2 : text.size());
        }
        // Only the switch token is skipped. A parent number after a space, as in "/p 1234", holds
        // no slash or dash, so the next search passes over it.
        p = TokenEnd(text, q);
    }
    // A switch settles the mode and parent. The frame rate, scene, fish and bubble options
    // gathered in the scan still apply.
    if (switchFound) {
        return result;
    }
    const std::uintptr_t environmentWindow =
        xscreensaverWindow != nullptr ? ParseWindowId(xscreensaverWindow) : 0;
    // An explicit window id is tested first, so it wins over both -root and the environment
    // window.
    if (windowId != 0) {
        result.mode = SaverMode::Preview;
        result.parent = windowId;
        result.hackProtocol = true;
    } else if (root || environmentWindow != 0) {
        result.mode = SaverMode::FullScreen;
        // This stays 0 for -root without a usable environment value, and the saver then makes its
        // own windows.
        result.rootWindow = environmentWindow;
        result.hackProtocol = true;
    }
    return result;
}
