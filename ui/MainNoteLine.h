#pragma once

#include <QLabel>

class TCommands;
class TStringGrid;

// The note beside the main window's controls (MainNote of the core): it is
// made anew after each command, from the translator and the grid as they
// stand, and takes no focus. Wrapped in its room; what does not fit is cut,
// and the whole line is its tool tip.
class TMainNoteLine : public QLabel {
    Q_OBJECT

public:
    TMainNoteLine(const TCommands &commands, const TStringGrid *grid, QWidget *parent);

    void Refresh();

private:
    const TCommands &Commands;
    const TStringGrid *Grid;
};
