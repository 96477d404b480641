// The message-box handler of loader messages, for the windowed modes.
#include "platform/MessageBox.h"
#include "platform/Translation.h"
#include "scene/LoaderMessages.h"

#include <cstring>

namespace {

// The loaders report with the captions their trace-log lines keep in every language; the box shows the
// caption's English text in the user's language.
struct CaptionText {
    const char* logged;
    const char* english;
};

constexpr CaptionText kCaptions[] = {
    {"Nie moge znaleść pliku", N_("Cannot find the file")},
    {"Wersja pliku nie obsługiwana w tym imporcie- zbyt wysoka",
     N_("This file version is too new to import")},
    {"Wersja pliku nie obsługiwana w tym imporcie- zbyt niksa", N_("This file version is too old to import")},
    {"Zbyt wysoka wersja pliku", N_("The file version is too new")},
    {"Cant find file.", N_("Cannot find the file.")},
    {"Invalide file format.", N_("The file format is not valid.")},
    {"Invalide version.", N_("The file version is not valid.")},
};

const char* ShownCaption(const char* caption)
{
    for (const CaptionText& c : kCaptions) {
        if (std::strcmp(c.logged, caption) == 0) {
            return Translate(c.english);
        }
    }
    return caption;
}

} // namespace

void ShowLoaderMessageBox(const char* text, const char* caption)
{
    LogLoaderMessage(text, caption);
    MessageBox(nullptr, text, ShownCaption(caption), MB_OK);
}
