// Translation on glibc's gettext.
#include "platform/Translation.h"

#include <climits>
#include <clocale>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDomain = "aquarium";

} // namespace

void SetUpTranslations(const std::string& catalogFolder)
{
    // Only the categories that choose and spell the language: numbers keep the C locale's decimal point,
    // which the frame text and the file formats depend on.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    bindtextdomain(kDomain, catalogFolder.c_str());
    // The catalogs and every consumer of the texts (GTK, FreeType, the message boxes) speak UTF-8, whatever
    // the locale's own character set is.
    bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string DefaultCatalogFolder()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string beside(exe, static_cast<std::size_t>(n));
        beside.resize(beside.rfind('/') + 1);
        beside += "../share/locale";
        struct stat info {};
        if (::stat(beside.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            return beside;
        }
    }
    return AQ_INSTALLED_LOCALE_DIR;
}

const char* Translate(const char* english)
{
    if (english == nullptr || *english == '\0') {
        return english;
    }
    return dgettext(kDomain, english);
}
