// Which catalogs a translation lookup of ours tries, and in which order, from the variables gettext reads
// and the languages the system's user interface is set to. For the systems without the C library's
// gettext; its rules are kept where both have them, so a user's LANG means the same on every system.
#pragma once

#include <string>
#include <vector>

struct LanguageSources {
    // The environment's values as read (empty when a variable is unset).
    std::string language;   // LANGUAGE: a colon-separated list, best first
    std::string lcAll;      // LC_ALL
    std::string lcMessages; // LC_MESSAGES
    std::string lang;       // LANG
    // The user's interface languages, best first, in the system's spelling ("zh-CN", "zh-Hans-CN", "en-US").
    std::vector<std::string> userInterface;
};

// Catalog names ("zh_CN", then "zh") to look for, best first, without repeats. The first of LC_ALL,
// LC_MESSAGES and LANG that is set decides: "C" or "POSIX" (with any codeset) means English, so nothing;
// otherwise LANGUAGE's list where it is set, else that variable's value. With none of the three set,
// LANGUAGE's list where it is set, else the interface languages. A "C" inside a list ends it (English from
// there on). Each name is tried as language_REGION, then as the language alone; codesets (".UTF-8") and
// modifiers ("@euro") are dropped, and names with anything but ASCII letters and digits are skipped, so a
// name can never reach outside the catalog folder.
std::vector<std::string> CatalogLanguages(const LanguageSources& sources);
