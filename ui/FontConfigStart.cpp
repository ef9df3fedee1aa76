#include "FontConfigStart.h"

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>

std::jthread StartFontConfig()
{
    // What QApplication changes in the process while the thread reads it is
    // done first, so that it changes nothing under the thread's feet. The
    // locale (fontconfig reads numbers by it) is set as Qt will set it.
    std::setlocale(LC_ALL, "");
    // The platforms take their start-up token out of the environment; moved
    // to its end, taken out it shifts no variable the thread may be reading.
    for (const char *token : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        if (const char *value = std::getenv(token)) {
            const std::string kept = value;
            ::unsetenv(token);
            ::setenv(token, kept.c_str(), 1);
        }
    }
    try {
        return std::jthread([] { FcInit(); });
    } catch (const std::system_error &) {
        return {};
    }
}
