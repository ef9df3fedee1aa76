#pragma once

#include <QString>

#include <optional>

// The window's command line, read before the window's application object
// exists, so that --help and --version work where no display can be had.
// Qt's own options (-platform, -style...) are accepted and left in argv for
// QApplication. Returns the exit status when the process should end here
// (0 after --help or --version, 2 for a usage error, 1 when no display can
// be had), or nothing when the window may start.
std::optional<int> HandleCommandLine(int argc, char **argv);

// While it lives, a platform that Qt cannot open ends the process with status
// 1 instead of Qt's abort. When the platform was one that needs a display
// (xcb or wayland, named or by default), the only output is one line naming
// the display that could not be reached, as when no display is named at all;
// any other platform gets Qt's own messages, which list the ones there are.
// Hold it around the construction of the application object only: what is
// written to standard error meanwhile is kept back and written when it ends.
class TDisplayOpening {
public:
    TDisplayOpening(int argc, char **argv);
    ~TDisplayOpening();
    TDisplayOpening(const TDisplayOpening &) = delete;
    TDisplayOpening &operator=(const TDisplayOpening &) = delete;
};

