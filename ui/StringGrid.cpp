#include "StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// Cell editors take texts of any length.
class TCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(TStringGrid::NoLengthLimit);
        // A screen reader names the open cell by its column, and a value by its operand too.
        QString name = index.model()->headerData(index.column(), Qt::Horizontal).toString();
        if (name.isEmpty())
            if (const auto *grid = qobject_cast<const QWidget *>(this->parent()))
                name = grid->accessibleName();
        const QString operand = index.siblingAtColumn(0).data().toString();
        if (index.column() > 0 && !operand.isEmpty())
            name += QLatin1Char(' ') + operand;
        editor->setAccessibleName(name);
        return editor;
    }

protected:
    // A cell shows the start of its text, elided at its edge: the style lays
    // out all the text it is given on every paint, so it is given only what a
    // cell can show (the cell and its editor keep the whole text).
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        constexpr qsizetype Shown = 1000;
        if (option->text.size() > Shown) {
            const qsizetype cut = option->text.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown;
            option->text = option->text.left(cut) + QChar(0x2026);
        }
    }
};

// Qt's raster engine hands a fill of more than about a hundred rows to its
// thread pool, and the first such fill starts the pool's threads: a scroll
// bar's groove was that fill in the window's first frame. The bar is drawn
// whole into bands of fewer rows, each first filled with the window colour it
// is drawn over, then copied: each band comes out as it would on the window,
// and no thread is started. (A clip in bands will not do: the style draws
// parts of the bar past its painter's clip.) A bar that fades in and out is
// drawn over whatever the view shows, and is left to the style.
class TBandedScrollBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override
    {
        constexpr int BandRows = 64;
        const QRect bar = option->rect;
        if (control != CC_ScrollBar || bar.height() <= BandRows || painter->opacity() < 1.0 ||
            painter->worldTransform().type() > QTransform::TxTranslate ||
            proxy()->styleHint(SH_ScrollBar_Transient, option, widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The format of what is painted on, for the same arithmetic as on it.
        QImage::Format format = QImage::Format_RGB32;
        if (const QPaintDevice *target = painter->paintEngine()->paintDevice();
            target && target->devType() == QInternal::Image)
            format = static_cast<const QImage *>(target)->format();
        const qreal ratio = painter->device()->devicePixelRatio();
        for (int top = bar.top(); top <= bar.bottom(); top += BandRows) {
            const int rows = std::min(BandRows, bar.bottom() + 1 - top);
            QImage band(QSize(bar.width(), rows) * ratio, format);
            band.setDevicePixelRatio(ratio);
            band.fill(option->palette.color(QPalette::Window));
            {
                QPainter bandPainter(&band);
                bandPainter.translate(-bar.left(), -top);
                QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
            }
            painter->drawImage(QPoint(bar.left(), top), band);
        }
    }
};

class TFlatHeaderStyle : public QProxyStyle {
public:
    TFlatHeaderStyle(QStyle *base, const QColor &background, const QColor &text, const QColor &line)
        : QProxyStyle(base), Background(background), Text(text), Line(line)
    {
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override
    {
        const auto *header = qstyleoption_cast<const QStyleOptionHeaderV2 *>(option);
        if (element != CE_Header || !header) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect section = header->rect;
        painter->fillRect(section, Background);
        painter->fillRect(QRect(section.right(), section.top(), 1, section.height()), Line);
        painter->fillRect(QRect(section.left(), section.bottom(), section.width(), 1), Line);
        QStyleOptionHeaderV2 label = *header;
        label.rect = section.adjusted(0, 0, -1, -1); // inside the lines
        label.palette.setColor(QPalette::ButtonText, Text);
        QProxyStyle::drawControl(CE_HeaderLabel, &label, painter, widget);
    }

    QColor BackgroundColour() const { return Background; }

private:
    QColor Background, Text, Line;
};

double Luminance(const QColor &colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const auto [dark, light] = std::minmax({Luminance(a), Luminance(b)}); // by value, not bound to temporaries
    return (light + 0.05) / (dark + 0.05);
}

// The toolkit's colour, made lighter (under dark text) or darker (under light
// text) in small steps until the text on it reads at 4.5:1.
QColor Readable(QColor background, const QColor &text)
{
    const bool lighten = Luminance(text) < 0.18;
    for (int step = 0; step < 100 && Contrast(background, text) < 4.5; ++step) {
        const float h = background.hsvHueF(), s = background.hsvSaturationF(), v = background.valueF();
        if (lighten)
            background = v < 1.0f ? QColor::fromHsvF(h, s, std::min(1.0f, v + 0.01f))
                                  : QColor::fromHsvF(h, std::max(0.0f, s - 0.01f), v);
        else
            background = QColor::fromHsvF(h, s, std::max(0.0f, v - 0.01f));
    }
    return background.toRgb();
}

} // namespace

double TStringGrid::ContrastRatio(const QColor &a, const QColor &b) { return Contrast(a, b); }

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget *parent)
    : QTableWidget(parent)
{
    // The headers are set up before the grid has rows and columns: given at
    // construction, each would be sized and laid out first with Qt's defaults.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight + GridLineWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(DefaultRowHeight + GridLineWidth);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setColumnCount(colCount);
    setRowCount(rowCount - 1);
    setWordWrap(false);
    setItemDelegate(new TCellDelegate(this));
    // Fusion, the style the window is drawn with where the desktop names none, is
    // the one whose bars come out the same in bands; another style draws its own.
    if (const QString style = QApplication::style()->name(); style.compare(u"fusion", Qt::CaseInsensitive) == 0) {
        auto *barStyle = new TBandedScrollBarStyle(QStyleFactory::create(style));
        barStyle->setParent(this);
        verticalScrollBar()->setStyle(barStyle);
        horizontalScrollBar()->setStyle(barStyle);
    }
    // Without items of their own the header cells would show column numbers.
    for (int col = 0; col < colCount; ++col)
        setHorizontalHeaderItem(col, new QTableWidgetItem());
}

void TStringGrid::SetFlatHeader(const QColor &background, const QColor &text, const QColor &line)
{
    auto *style = new TFlatHeaderStyle(QStyleFactory::create(QApplication::style()->name()),
                                       Readable(background, text), text, line);
    style->setParent(this);
    horizontalHeader()->setStyle(style);
}

QColor TStringGrid::HeaderBackground() const
{
    const auto *flat = dynamic_cast<const TFlatHeaderStyle *>(horizontalHeader()->style());
    return flat ? flat->BackgroundColour() : horizontalHeader()->palette().color(QPalette::Button);
}

QString TStringGrid::Cell(int col, int row) const
{
    const QTableWidgetItem *cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCell(int col, int row, const QString &text)
{
    if (row == 0) {
        horizontalHeaderItem(col)->setText(text);
        return;
    }
    if (QTableWidgetItem *cell = item(row - 1, col))
        cell->setText(text);
    else
        setItem(row - 1, col, new QTableWidgetItem(text));
}

void TStringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    if (!next && !previous) {
        QTableWidget::closeEditor(editor, hint);
        SayCurrentCell();
        return;
    }
    // The delegate has committed the text already.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(next);
}

bool TStringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Qt waits out the double-click interval here too, but refuses every key typed
    // meanwhile: a digit typed right after the click was lost. This wait gives way to them.
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
        if (state() == EditingState) // the release that ends a double click
            return true;
        ClickedCell = index;
        ClickEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    ClickEdit.stop();
    return QTableWidget::edit(index, trigger, event);
}

void TStringGrid::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != ClickEdit.timerId()) {
        QTableWidget::timerEvent(event);
        return;
    }
    ClickEdit.stop();
    if (ClickedCell.isValid() && ClickedCell == currentIndex() && state() != EditingState)
        QAbstractItemView::edit(ClickedCell);
}

// Back from an editor the focus is on the grid, and a screen reader would read
// the grid again: it is told that the focus is on the cell, with its new text.
void TStringGrid::SayCurrentCell()
{
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid())
        return;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = grid ? grid->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(currentIndex().row(), currentIndex().column()) : nullptr;
    if (!cell)
        return;
    const int child = grid->indexOfChild(cell);
    // The name first: a reader may hold the cell's text from before the edit.
    QAccessibleEvent name(this, QAccessible::NameChanged);
    name.setChild(child);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(child);
    QAccessible::updateAccessibility(&focus);
}
