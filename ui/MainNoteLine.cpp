/*
 * Builds a note from the grid's rows and drops words from its end, measuring each attempt against
 * the label's current size, until it fits or no word can go.
 */
#include "MainNoteLine.h"

#include "MainNotes.h"
#include "StringGrid.h"

#include <QFontMetrics>

#include <climits>

namespace {

bool Fits(const QLabel *label, const QString &text)
{
    // The height is left open, so only the width limits the wrapping.
    const QRect room(0, 0, label->width(), INT_MAX);
    return label->fontMetrics().boundingRect(room, Qt::TextWordWrap, text).height() <= label->height();
}

} // namespace

// Both the translator and the grid are kept unowned and must outlive the label.
TMainNoteLine::TMainNoteLine(const TCommands &commands, const TStringGrid *grid, QWidget *parent)
    : QLabel(parent), Commands(commands), Grid(grid)
{
    setObjectName(QStringLiteral("MainNote"));
    setTextFormat(Qt::PlainText); // a name may hold < or &
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void TMainNoteLine::Refresh()
{
    std::vector<TTypedValue> typed;
    for (int r = 1; r < Grid->RowCount(); ++r)
        typed.push_back({Grid->Cell(0, r).toStdString(), Grid->Cell(1, r).toStdString()});
    const std::string note = MainNote(Commands, typed);
    const QString whole = QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size()));

    // Cut word by word from the end until the room holds it.
    QString shown = whole;
    while (!Fits(this, shown)) {
        // The search skips an ellipsis already added: "a b c" becomes "a b…", then "a…", where the
        // loop stops even if that is too tall.
        const qsizetype space = shown.lastIndexOf(u' ', shown.endsWith(u'…') ? shown.size() - 2 : -1);
        if (space <= 0)
            break;
        shown = shown.left(space) + u'…';
    }
    setText(shown);
    setToolTip(shown == whole ? QString() : whole);
}
