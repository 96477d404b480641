// Interface texts in the user's language through GNU gettext: the English source texts are the catalogs'
// keys (text domain "aquarium"), and the language is chosen as gettext chooses it (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). Trace-log lines and stored values never pass through here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks an English text that is stored and translated later, where it is shown (xgettext's keyword N_).
constexpr const char* N_(const char* text)
{
    return text;
}

// Takes the language from the environment and the catalogs from `catalogFolder` (a folder of
// LANG/LC_MESSAGES/aquarium.mo). May be called again (tests switch languages this way). Until it is
// called every text stays English.
void SetUpTranslations(const std::string& catalogFolder);

// The catalog folder of this copy: share/locale beside the binary's folder (../share/locale from bin/ when
// installed, the build tree's share/locale beside its program folder), or the installed prefix's.
std::string DefaultCatalogFolder();

// `english` in the user's language: the catalog's text (static storage), or `english` itself where no catalog
// has it. Null and empty texts come back unchanged (an empty key would give the catalog's header).
const char* Translate(const char* english);

// `format` with each "%s" replaced by the next of `args` in turn ("%%" gives "%"), for translated texts
// that name files and folders: a catalog's text is never a printf format of ours.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);
