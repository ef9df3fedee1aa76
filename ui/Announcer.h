#pragma once

#include <QString>
#include <QWidget>

// What a screen reader should say of a command's outcome, without moving the
// focus or touching the control that shows it: a notification object of the
// window's own, of no size, that shows itself anew with each text (Orca and
// other AT-SPI readers speak a notification as it appears).
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget *window);

    // Says the text; an empty one says nothing.
    void Say(const QString &text);
    // The last text said.
    QString Said() const { return accessibleName(); }

    // The window's announcer, made on first use.
    static TAnnouncer *Of(QWidget *window);

signals:
    void Spoken(const QString &text); // each time a text is said
};

// Says the text through the announcer of the control's window.
void Announce(QWidget *control, const QString &text);
