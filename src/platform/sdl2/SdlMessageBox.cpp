// Message boxes with SDL's own X11 box (no toolkit). Without a display, or when AQUARIUM_MESSAGEBOX=stderr
// asks for it (unattended runs), the box is written to standard error instead.
#include "platform/sdl2/SdlBackends.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class SdlMessageBoxPresenter final : public MessageBoxPresenter {
public:
    void Show(const std::string& text, const std::string& caption, MessageBoxIcon icon) override
    {
        const char* mode = std::getenv("AQUARIUM_MESSAGEBOX");
        const bool toStderr = mode != nullptr && std::strcmp(mode, "stderr") == 0;
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if (icon == MessageBoxIcon::Error) {
            flags = SDL_MESSAGEBOX_ERROR;
        } else if (icon == MessageBoxIcon::Warning) {
            flags = SDL_MESSAGEBOX_WARNING;
        }
        if (toStderr || SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0) {
            std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        }
    }
};

} // namespace

std::unique_ptr<MessageBoxPresenter> CreateSdlMessageBoxPresenter()
{
    return std::make_unique<SdlMessageBoxPresenter>();
}
