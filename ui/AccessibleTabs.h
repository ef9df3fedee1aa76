#pragma once

// Tab bars as AT-SPI readers expect them: each tab a page tab that says
// whether it is the selected one (Qt 6.4 leaves that state out), and can be
// pressed. Installed once for the process; later calls do nothing.
void InstallAccessibleTabs();
