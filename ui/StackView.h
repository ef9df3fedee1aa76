#pragma once

#include "StackChange.h"

#include <QString>
#include <QWidget>

class QVariantAnimation;

// Whether the system asks for no motion: ARITH_REDUCED_MOTION set to
// anything, the effects turned off on KDE, animations turned off in GNOME's
// settings (asked of gsettings once, where it is installed).
bool ReducedMotion();

// Draws one step's stack as boxes standing on a floor, the top at the top,
// under a title. What came on has a thick frame and an arrow in; what left
// floats above as dashed boxes under a label saying where it went, so the
// change reads without colour too.
class TStackView : public QWidget {
    Q_OBJECT

public:
    explicit TStackView(const QString &title = QString(), QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    QString Title() const { return TitleText; }

    // With animate (and motion allowed) the new entries slide in and the gone
    // ones lift out; a change made while one runs ends that one at once.
    void SetChange(const TStackChange &change, bool animate);
    const TStackChange &Change() const { return Shown; }
    bool Animating() const;

    // The band the title takes at the top; nothing else is drawn in it.
    QRect TitleArea() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Metrics {
        int Margin, Box, Spacing, Arrow;
    };
    Metrics Measure() const;
    int TitleHeight(int width) const;
    int ContentHeight(int boxes, int ghosts) const; // the room for this many boxes and ghosts above them

    TStackChange Shown;
    QString TitleText;
    QVariantAnimation *Animation;
    double Progress = 1; // 0 at the start of an animation, 1 when the change stands
};
