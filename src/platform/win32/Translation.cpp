// Translation on Windows, which has no gettext: the same compiled catalogs as on Linux (locale/LANG/
// LC_MESSAGES/aquarium.mo beside aquarium.scr), read by our own reader. The language is the first of
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set, as gettext takes them (set under Wine, or by a user
// who wants another language than the system's), else the user's interface language.
#include "platform/Translation.h"

#include "platform/catalog/CatalogLanguages.h"
#include "platform/catalog/MoCatalog.h"
#include "platform/win32/Win32Api.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The catalog texts are handed out as static storage: a catalog replaced by a later SetUpTranslations
// stays loaded, as the texts it gave may still be shown.
std::mutex catalogsLock;
std::vector<std::unique_ptr<const MoCatalog>> loadedCatalogs;
std::atomic<const MoCatalog*> activeCatalog{nullptr};

std::unique_ptr<const MoCatalog> ReadCatalog(const std::string& path)
{
    std::FILE* file = win32::OpenStream(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    std::string bytes;
    char buffer[16384];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= MoCatalog::kMaxBytes) {
        bytes.append(buffer, n);
    }
    std::fclose(file);
    return MoCatalog::Parse(bytes);
}

bool IsFolder(const std::string& path)
{
    const std::uint32_t attributes = win32::Attributes(path);
    return attributes != win32::kNoAttributes && (attributes & win32::kAttributeDirectory) != 0;
}

} // namespace

void SetUpTranslations(const std::string& catalogFolder)
{
    LanguageSources sources;
    sources.language = win32::EnvironmentValue("LANGUAGE");
    sources.lcAll = win32::EnvironmentValue("LC_ALL");
    sources.lcMessages = win32::EnvironmentValue("LC_MESSAGES");
    sources.lang = win32::EnvironmentValue("LANG");
    sources.userInterface = win32::UserInterfaceLanguages();
    std::unique_ptr<const MoCatalog> found;
    for (const std::string& language : CatalogLanguages(sources)) {
        // A damaged catalog is passed over like a missing one: the next language, or English.
        found = ReadCatalog(catalogFolder + "/" + language + "/LC_MESSAGES/aquarium.mo");
        if (found != nullptr) {
            break;
        }
    }
    const std::lock_guard<std::mutex> lock(catalogsLock);
    activeCatalog.store(found.get());
    if (found != nullptr) {
        loadedCatalogs.push_back(std::move(found));
    }
}

std::string DefaultCatalogFolder()
{
    std::string folder = win32::ExecutablePath();
    folder.resize(folder.rfind('/') + 1);
    // Installed, and in the build tree's program folder: locale beside aquarium.scr; the build tree's other
    // programs (in bin/) find the program folder's.
    for (const char* beside : {"locale", "../aquarium/locale"}) {
        if (IsFolder(folder + beside)) {
            return folder + beside;
        }
    }
    return folder + "locale";
}

const char* Translate(const char* english)
{
    if (english == nullptr || *english == '\0') {
        return english;
    }
    const MoCatalog* catalog = activeCatalog.load();
    const char* translated = catalog != nullptr ? catalog->Find(english) : nullptr;
    return translated != nullptr ? translated : english;
}
