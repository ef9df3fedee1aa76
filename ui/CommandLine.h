#pragma once

#include <optional>

// The window's command line, read before the window's application object
// exists, so that --help and --version work where no display can be had.
// Qt's own options (-platform, -style...) are accepted and left in argv for
// QApplication. Returns the exit status when the process should end here
// (0 after --help or --version, 2 for a usage error, 1 when no display can
// be had), or nothing when the window may start.
std::optional<int> HandleCommandLine(int argc, char **argv);
