#pragma once

#include <thread>

// Fontconfig reads its configuration and maps its font caches when the first
// font is asked for, by the window's first label: about 7 ms of the start.
// This reads them on a thread of its own while Qt connects to the display;
// join it before the first widget. Start it where standard error is held
// (TDisplayOpening), so that a warning of a broken font configuration is
// held with Qt's own messages. No thread to be had: Qt reads them itself.
std::jthread StartFontConfig();
