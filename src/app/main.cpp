// The aquarium screensaver program.
#include "app/PlainSaver.h"
#include "host/SaverEntry.h"

int main()
{
    return RunSaverProgram(nullptr, [] { return std::make_unique<PlainSaver>(); });
}
