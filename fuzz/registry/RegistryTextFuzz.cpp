// Fuzz target of the REGEDIT4 parser: parsing never crashes; the text written from what was read parses back
// completely with the same keys; and reading stays linear in the text's size. For that, a text is grown
// sixteenfold in two ways and its read-write-read round must not take much more than sixteen times as long
// (quadratic work would take 256 times): the input with its last line repeated, and one of the shapes that
// were once quadratic (a deep key path, a long continued hex list, many values in one key, a deleted big
// subtree) built from the input's own bytes.
#include "platform/posix/RegistryText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace {

// CPU time of this thread, so that a busy machine (fuzzers run at the lowest priority) does not count.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double RoundTripSeconds(const std::string& text)
{
    const double start = ThreadSeconds();
    RegistryParseResult first = ParseRegistryText(text);
    const std::string written = FormatRegistryText(first.tree);
    const RegistryParseResult second = ParseRegistryText(written);
    if (!second.complete || second.tree.KeyCount() != first.tree.KeyCount()) {
        std::abort();
    }
    return ThreadSeconds() - start;
}

// Aborts when the text made of 16 n units takes far longer than 16 times the text of n units, three times
// running (one slow run may be a page fault or a cache).
void CheckLinear(const std::function<std::string(int)>& build, int n)
{
    const std::string small = build(n);
    const std::string large = build(16 * n);
    double base = RoundTripSeconds(small);
    for (int i = 0; i < 2; ++i) {
        base = std::min(base, RoundTripSeconds(small));
    }
    for (int i = 0; i < 3; ++i) {
        if (RoundTripSeconds(large) <= 48.0 * base + 0.02) {
            return;
        }
    }
    std::abort();
}

// A short name made of the input's letters and digits (never empty).
std::string NameFrom(std::string_view input)
{
    std::string name;
    for (const char c : input.substr(0, 8)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name.push_back(c);
        }
    }
    return name.empty() ? std::string("k") : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    RoundTripSeconds(std::string(input));

    const std::size_t lastLine = input.find_last_of('\n', input.size() > 1 ? input.size() - 2 : 0);
    const std::string head(input.substr(0, lastLine == std::string_view::npos ? 0 : lastLine + 1));
    std::string tail(input.substr(head.size()));
    if (!tail.empty() && tail.back() != '\n') {
        tail.push_back('\n');
    }
    CheckLinear(
        [&](int n) {
            std::string text = head;
            for (int i = 0; i < n; ++i) {
                text += tail;
            }
            return text;
        },
        8);

    const std::string name = NameFrom(input.substr(size > 0 ? 1 : 0));
    const std::string header = "REGEDIT4\n[HKEY_CURRENT_USER\\" + name + "]\n";
    switch (size % 4) {
    case 0:
        CheckLinear(
            [&](int n) {
                std::string text = "REGEDIT4\n[HKEY_CURRENT_USER";
                for (int i = 0; i < n; ++i) {
                    text += "\\" + name;
                }
                return text + "]\n\"v\"=dword:00000001\n";
            },
            24);
        break;
    case 1:
        CheckLinear(
            [&](int n) {
                std::string text = header + "\"" + name + "\"=hex:00";
                for (int i = 0; i < n; ++i) {
                    text +=
                        ",\\\n  " + std::string("0a,0B,0c,0D,0e,0F,10,11,12,13,14,15,16,17,18,19,1a,1b,1c");
                }
                return text + "\n";
            },
            256);
        break;
    case 2:
        CheckLinear(
            [&](int n) {
                std::string text = header;
                for (int i = 0; i < n; ++i) {
                    text += "\"" + name + std::to_string(i) + "\"=dword:00000001\n";
                }
                for (int i = 0; i < n; i += 2) {
                    text += "\"" + name + std::to_string(i) + "\"=-\n";
                }
                return text;
            },
            512);
        break;
    default:
        CheckLinear(
            [&](int n) {
                std::string text = header;
                for (int i = 0; i < n; ++i) {
                    text += "[HKEY_CURRENT_USER\\" + name + "\\" + std::to_string(i) + "]\n\"x\"=\"y\"\n";
                }
                for (int i = 0; i < 4; ++i) {
                    text += "[-HKEY_CURRENT_USER\\" + name + "]\n[HKEY_CURRENT_USER\\" + name + "\\1]\n";
                }
                return text;
            },
            256);
        break;
    }
    return 0;
}
