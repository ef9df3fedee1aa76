#include "Application.h"
#include "CommandLine.h"
#include "FirstPaint.h"
#include "FontConfigStart.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    // --help, --version, a usage error and a missing display end here,
    // before the window's application object would need a display.
    if (const auto status = HandleCommandLine(argc, argv))
        return *status;

    // Wayland finds the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.poliz.Arith"));
    const bool ok = Application.Guard([&] {
        {
            // A display that is named but cannot be reached ends here too.
            const TDisplayOpening opening(argc, argv);
            const std::jthread fonts = StartFontConfig(); // joined at the block's end, in the hold
            Application.Initialize(argc, argv);
        }
        WatchFirstPaint();
        Application.CreateForm(Form1);
        Application.Run();
    });
    Application.Shutdown();
    // A failure that was shown must not look like success to the caller.
    return ok ? 0 : 1;
}
