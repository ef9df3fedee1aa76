#include "Unit1.h"

#include "Announcer.h"
#include "Application.h"
#include "ErrorSelection.h"
#include "MainNoteLine.h"
#include "Report.h"
#include "Spoken.h"
#include "SysUtils.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

// Commands is constructed over this object, so after a command its fields hold what the handlers
// display.
TArith Arith;
TForm1 *Form1 = nullptr;

namespace {

const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
// The default inactive-caption colour of the platform the layout was drawn for.
const QColor InactiveCaption(191, 205, 219);

// Sizes are in pixels because the layout is, so screen resolution does not change how text fits.
// The palette starts as a copy of the control's own, which leaves roles other than the three text
// ones as they were.
void SetFont(QWidget *control, int pixelSize, bool bold, const QColor &colour)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    control->setFont(font);
    QPalette palette = control->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colour);
    control->setPalette(palette);
}

// Labels size themselves to their caption, as the layout's sizes assume.
QLabel *MakeLabel(QWidget *form, const char *name, const QString &text, QPoint position, int pixelSize, bool bold,
                  const QColor &colour)
{
    auto *label = new QLabel(text, form);
    label->setObjectName(QString::fromLatin1(name));
    SetFont(label, pixelSize, bold, colour);
    label->move(position);
    // The size depends on the font, so this has to follow SetFont.
    label->adjustSize();
    return label;
}

QLineEdit *MakeEdit(QWidget *form, const char *name, const QString &text, QRect geometry)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(TStringGrid::NoLengthLimit); // a long name's tokens and errors are shown whole
    edit->setGeometry(geometry);
    SetFont(edit, 16, false, Black);
    edit->setText(text); // laid out once, in its own font
    return edit;
}

QPushButton *MakeButton(QWidget *form, const char *name, const QString &text, QRect geometry, bool bold)
{
    auto *button = new QPushButton(text, form);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    SetFont(button, 15, bold, Black);
    return button;
}

TStringGrid *MakeGrid(QWidget *form, const char *name, int rows, QRect geometry, int width0, int width1)
{
    auto *grid = new TStringGrid(2, rows, form);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(geometry);
    grid->SetColWidth(0, width0);
    grid->SetColWidth(1, width1);
    grid->setCursor(Qt::PointingHandCursor);
    grid->setTabKeyNavigation(false); // Tab leaves the grid, as in the other controls
    // The grids' font is the window's, navy text included, and they inherit it: set
    // again, it would be handed down once more to each of a grid's nineteen widgets.
    return grid;
}

// Passes the length explicitly, since a string_view need not end in a null character. It is the
// inverse of toStdString, which also uses UTF-8.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

} // namespace

TForm1::TForm1(QWidget *owner) : QWidget(owner), Commands(Arith)
{
    setWindowTitle(QStringLiteral("Трансляция Арифметических Выражений"));
    setFixedSize(775, 506);
    move(326, 163);
    SetFont(this, 13, false, Navy);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Арифметическое выражение"), {16, 16}, 16, true, Navy);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Массив"), {16, 128}, 16, true, Navy);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Полиз"), {16, 192}, 16, true, Navy);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Таблица Операций"), {16, 256}, 16, true, Navy);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("Таблица Операндов и их Значений"), {480, 24}, 16,
                       true, Navy);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Значение Выражения"), {256, 360}, 16, true, Red);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("Полиз, 2026"), {696, 488}, 13, false, Black);

    Edit1 = MakeEdit(this, "Edit1", QStringLiteral("Введите Выражение"), {16, 48, 433, 27});
    Button1 = MakeButton(this, "Button1", QStringLiteral("Создать Полиз"), {16, 88, 121, 33}, false);
    Edit2 = MakeEdit(this, "Edit2", QString(), {16, 152, 433, 27});
    Edit3 = MakeEdit(this, "Edit3", QString(), {16, 216, 433, 27});

    StringGrid1 = MakeGrid(this, "StringGrid1", 6, {16, 280, 137, 149}, 67, 69);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setFrameShape(QFrame::NoFrame);
    {
        QPalette palette = StringGrid1->palette();
        palette.setColor(QPalette::Base, InactiveCaption);
        StringGrid1->setPalette(palette);
        StringGrid1->SetFlatHeader(palette.color(QPalette::Highlight), Navy, palette.color(QPalette::Mid));
    }

    StringGrid2 = MakeGrid(this, "StringGrid2", 20, {480, 48, 249, 201}, 94, 91);
    // Typing, F2 or a click on the current cell edits it; moving onto a cell does not.
    StringGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    StringGrid2->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);

    Edit4 = MakeEdit(this, "Edit4", QStringLiteral("Для вычисления нажмите кнопку \"Вычислить\""),
                     {256, 384, 481, 27});
    Button3 = MakeButton(this, "Button3", QStringLiteral("ВЫЧИСЛИТЬ!!!"), {376, 432, 177, 41}, true);
    Button4 = MakeButton(this, "Button4", QStringLiteral("Изменить Таблицу"), {568, 264, 161, 33}, false);
    Button5 = MakeButton(this, "Button5", QStringLiteral("Обнулить Таблицу"), {568, 304, 161, 33}, false);
    ButtonSteps = MakeButton(this, "ButtonSteps", QStringLiteral("Пошагово…"), {16, 440, 121, 33}, false);
    // A full table is emptied here by Button5: the refusal says so by its caption.
    Commands.TableFullAdvice = "Нажмите «" + Button5->text().toStdString() + "».";

    // A screen reader names each box and grid by the caption above it; the
    // caption labels its control as a relation only (no mnemonic is added).
    for (const auto &[control, caption] : {std::pair<QWidget *, QLabel *>{Edit1, Label1}, {Edit2, Label2},
                                           {Edit3, Label3}, {StringGrid1, Label4}, {StringGrid2, Label5},
                                           {Edit4, Label6}}) {
        control->setAccessibleName(caption->text());
        caption->setBuddy(control);
    }

    QWidget *tabOrder[] = {Edit1, Button1, Edit2, Edit3, StringGrid1, StringGrid2, Edit4, Button3, Button4, Button5,
                           ButtonSteps};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    Edit1->setFocus();
    Edit1->selectAll(); // the first keys typed replace the prompt

    // Every command runs through the guard: an exception never crosses a Qt frame.
    auto bind = [this](QPushButton *button, void (TForm1::*handler)(QObject *)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] {
                    if (Application.Guard([&] { (this->*handler)(button); }))
                        AnnounceOutcome(button);
                    if (StepsWindow)
                        StepsWindow->Refresh(); // it follows every command, a failed one too
                });
    };
    bind(Button1, &TForm1::Button1Click);
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);
    bind(Button5, &TForm1::Button5Click);
    // Opening the step window refreshes it; it needs no second refresh.
    connect(ButtonSteps, &QPushButton::clicked, this,
            [this] { Application.Guard([this] { ButtonStepsClick(ButtonSteps); }); });
    AddNoteLine();

    FormCreate(this);
}

// The note follows each command, after its handler: listeners of its own,
// connected after the handlers', so that the handlers stay as they are.
void TForm1::AddNoteLine()
{
    NoteLine = new TMainNoteLine(Commands, StringGrid2, this);
    NoteLine->setGeometry(176, 280, 376, 76); // beside the operation table, above «Значение Выражения»
    for (QPushButton *button : {Button1, Button3, Button4, Button5})
        connect(button, &QPushButton::clicked, NoteLine, &TMainNoteLine::Refresh);
}

void TForm1::FormCreate(QObject *)
{
    Arith.FillOpTable();
    StringGrid1->SetCell(0, 0, QStringLiteral("Операция"));
    StringGrid1->SetCell(1, 0, QStringLiteral("Приоритет"));
    // The grid decides how many operations are read: rows 1 to 5 show items 0 to 4, so the table
    // must hold at least that many.
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        const TElement<int> &e = Arith.OpTable.Items[r - 1];
        StringGrid1->SetCell(0, r, Text(e.GetName()));
        StringGrid1->SetCell(1, r, QString::number(e.GetValue()));
    }
}

void TForm1::Button1Click(QObject *)
{
    const TBuildOutcome built = Commands.Build(Edit1->text().toStdString());
    if (!built.Built) {
        Edit2->clear();
        Edit3->clear();
        QMessageBox box(QMessageBox::Warning, windowTitle(), Text(Arith.Error), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }

    const TReportEntry lines = MakeReportEntry(Arith, false);
    Edit2->setText(Text(FramedTokens(lines)));
    Edit3->setText(Text(PolizText(lines)));

    StringGrid2->SetCell(0, 0, QStringLiteral("Операнд"));
    StringGrid2->SetCell(1, 0, QStringLiteral("Значение"));
    int n = 0;
    for (const AnsiString &name : built.Variables.Names())
        if (++n < StringGrid2->RowCount())
            StringGrid2->SetCell(0, n, Text(name));
}

void TForm1::Button4Click(QObject *)
{
    // Operand i is read from row i + 1. A row beyond the grid counts as empty, and an empty value
    // is skipped, so nothing is sent for it.
    for (int i = 0; i < Arith.OperandTable.GetCount(); ++i) {
        const int r = i + 1;
        const QString value = r < StringGrid2->RowCount() ? StringGrid2->Cell(1, r) : QString();
        if (!value.isEmpty())
            Commands.SetValueText(StringGrid2->Cell(0, r).toStdString(), value.toStdString());
    }
}

void TForm1::Button3Click(QObject *)
{
    if (Commands.Evaluate()) {
        Edit4->setText(Text(FloatToStr(Arith.Result)));
        return;
    }
    Edit4->setText(Text(Arith.Error));
    // Mark where it failed, if Edit1 still holds the expression that was built.
    int start = 0, length = 0;
    // The marked range counts characters of the built expression, so it would fall on the wrong
    // ones in an edited text. Otherwise an earlier mark is removed.
    if (ErrorSelection(Arith, Commands.ErrorToken(), start, length) && Edit1->text() == Text(Arith.Expression))
        Edit1->setSelection(start, length);
    else
        Edit1->deselect();
}

void TForm1::Button5Click(QObject *)
{
    Commands.Reset();
    // Starts below the header, so the column captions stay.
    for (int r = 1; r < StringGrid2->RowCount(); ++r) {
        StringGrid2->SetCell(0, r, QString());
        StringGrid2->SetCell(1, r, QString());
    }
}

void TForm1::ButtonStepsClick(QObject *)
{
    if (!StepsWindow) {
        StepsWindow = new TStepsWindow(Commands, this);
        connect(StepsWindow, &TStepsWindow::ExpressionWanted, this, &TForm1::TakeExpression);
    }
    StepsWindow->Open();
}

void TForm1::TakeExpression(const QString &expression)
{
    Edit1->setText(expression);
    activateWindow();
    raise();
    Edit1->setFocus();
}

// What a screen reader says after a command a user gave, the focus left where
// it is; a refusal or an error says itself from its message box.
void TForm1::AnnounceOutcome(const QObject *sender)
{
    if (!isActiveWindow())
        return; // only what the user asked of this window is said
    if (sender == Button1 && !Edit3->text().isEmpty()) {
        Announce(this, Text(Spoken::Poliz(Arith)));
    } else if (sender == Button3) {
        Announce(this, Label6->text() + QStringLiteral(": ") + Edit4->text());
    } else if (sender == Button4) {
        std::vector<std::string> names;
        for (int r = 1; r < StringGrid2->RowCount(); ++r)
            if (!StringGrid2->Cell(1, r).isEmpty())
                names.push_back(StringGrid2->Cell(0, r).toStdString());
        Announce(this, Text(Spoken::Values(Arith, names)));
    }
}
