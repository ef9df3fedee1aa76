#include "Application.h"
#include "CommandLine.h"
#include "FirstPaint.h"
#include "Unit1.h"

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char *argv[])
{
    // --help, --version, a usage error and a missing display end here,
    // before the window's application object would need a display.
    if (const auto status = HandleCommandLine(argc, argv))
        return *status;

    // Wayland finds the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.poliz.Arith"));
    // Fontconfig reads its configuration and font caches when the first font
    // is asked for, by the window's first label: about 7 ms of the start. Read
    // on a thread of their own while Qt connects to the display, they are
    // ready by then (fontconfig's start is safe to race with Qt's own).
    std::jthread fonts([] { FcInit(); });
    const bool ok = Application.Guard([&] {
        {
            // A display that is named but cannot be reached ends here too.
            const TDisplayOpening opening(argc, argv);
            Application.Initialize(argc, argv);
        }
        fonts.join();
        WatchFirstPaint();
        Application.CreateForm(Form1);
        Application.Run();
    });
    Application.Shutdown();
    // A failure that was shown must not look like success to the caller.
    return ok ? 0 : 1;
}
