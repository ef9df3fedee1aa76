// The step window's widgets and their layout.

#include "StepsWindow.h"

#include "ExpressionTree.h"
#include "MarkedLine.h"
#include "StackView.h"
#include "StepsModel.h"
#include "StepIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

QPushButton *MakeButton(const QString &text, const char *name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    // Enter on the focused button presses it, as Space does.
    button->setAutoDefault(true);
    return button;
}

QFontMetrics BoldMetrics(QFont font)
{
    font.setBold(true);
    return QFontMetrics(font);
}

// The room a cell's text has on each side, as the style draws it.
int CellMargin(const QWidget *view) { return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1; }

QLabel *MakeStatus(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A cell's text broken into the lines it takes at this width: at word
// boundaries, and inside a word longer than the width (a pasted name).
QStringList WrappedLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// A row grows to this many lines; a longer text (a pasted name) is cut
// there, and its tooltip holds it whole.
constexpr int MaxLines = 12;
// Past this many characters a text takes MaxLines unmeasured: laying out a pasted megabyte is dear.
constexpr int MeasuredChars = 2000;

int LineCount(const QString &text, const QFont &font, int width)
{
    if (text.isEmpty())
        return 1;
    if (text.size() > MeasuredChars || width <= 0)
        return MaxLines;
    return std::clamp(static_cast<int>(WrappedLines(text, font, width).size()), 1, MaxLines);
}

// Paints a cell's text in the lines WrappedLines gives: the style's own
// wrap keeps a word longer than the cell on one line and cuts it.
class TWrappedText : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int width = option->rect.width() - 2 * CellMargin(option->widget);
        if (width <= 0 || option->text.size() > MeasuredChars || !option->features.testFlag(QStyleOptionViewItem::WrapText))
            return;
        QStringList lines = WrappedLines(option->text, option->font, width);
        if (lines.size() < 2)
            return;
        for (QString &line : lines)
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        option->text = lines.join(QChar::LineSeparator);
    }
};

// The height of one line of a cell in any of the tables' fonts.
int LineHeight(const QTableView *view)
{
    return std::max({view->fontMetrics().height(), BoldMetrics(view->font()).height(),
                     QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).height()});
}

// Each row as tall as its most wrapped cell, within MaxLines.
void FitRows(QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    QHeaderView *rows = view->verticalHeader();
    const int line = LineHeight(view);
    const int one = rows->defaultSectionSize();
    // As the delegate has it: the cell's rect leaves out the grid's line.
    const int margin = 2 * CellMargin(view) + (view->showGrid() ? 1 : 0);
    struct Column {
        int Index, Width;
        QHash<QString, int> Lines; // the rows repeat their texts
    };
    std::vector<Column> columns;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!view->isColumnHidden(column))
            columns.push_back({column, view->columnWidth(column) - margin, {}});
    for (int row = 0; row < model->rowCount(); ++row) {
        int lines = 1;
        for (Column &column : columns) {
            const QModelIndex index = model->index(row, column.Index);
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            const QVariant font = index.data(Qt::FontRole);
            int count;
            if (font.isValid()) {
                count = LineCount(text, qvariant_cast<QFont>(font).resolve(view->font()), column.Width);
            } else {
                auto known = column.Lines.constFind(text);
                if (known == column.Lines.cend())
                    known = column.Lines.insert(text, LineCount(text, view->font(), column.Width));
                count = *known;
            }
            lines = std::max(lines, count);
        }
        const int height = one + (lines - 1) * line;
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
    }
}

QTableView *MakeView(QAbstractItemModel *model, const char *name, const QString &spoken, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setAccessibleName(spoken);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking its cells, which moved the step.
    view->setTabKeyNavigation(false);
    // A selected row looks the same with and without the focus: the frame tells.
    view->setStyleSheet(QStringLiteral("QTableView { border: 1px solid palette(mid); padding: 1px; }"
                                       "QTableView:focus { border: 2px solid palette(highlight); padding: 0; }"));
    view->setAlternatingRowColors(true);
    // Every cell whole: a long text wraps and its row grows (FitRows), measured
    // from the texts rather than by the delegate cell by cell.
    view->setWordWrap(true);
    view->setItemDelegate(new TWrappedText(view));
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setDefaultSectionSize(LineHeight(view) + 2 * CellMargin(view) + (view->showGrid() ? 1 : 0));
    QHeaderView *header = view->horizontalHeader();
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // The rules and actions share the spare width; the other columns fit their texts (FitColumns).
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal, TTranslationModel::FitRole).toInt() ==
            static_cast<int>(TColumnFit::Spare))
            header->setSectionResizeMode(column, QHeaderView::Stretch);
    // The rows follow the widths and the rows shown, once the changes of a moment are done.
    auto *fitRows = new QTimer(view);
    fitRows->setObjectName(QStringLiteral("FitRows"));
    fitRows->setSingleShot(true);
    fitRows->setInterval(0);
    QObject::connect(fitRows, &QTimer::timeout, view, [view] { FitRows(view); });
    const auto later = [fitRows] { fitRows->start(); };
    QObject::connect(header, &QHeaderView::sectionResized, fitRows, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, fitRows, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fitRows, later);
    return view;
}

QScrollArea *MakeLineArea(TMarkedLine *line, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidget(line);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::StyledPanel);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    area->setBackgroundRole(QPalette::Base);
    area->setFocusPolicy(Qt::NoFocus); // it follows the mark; a focus there would be invisible
    // Room for the line and for a scroll bar under a long expression.
    area->setFixedHeight(line->sizeHint().height() + area->horizontalScrollBar()->sizeHint().height() +
                         2 * area->frameWidth());
    return area;
}

} // namespace

// Each column that fits its texts as wide as its widest, heading included,
// but no wider than maxWidth: a longer text wraps. «Замечание» is as wide as
// its heading until a row has a remark. Measured from the texts, not by the
// delegate cell by cell, which made a refresh of a long expression slow.
void TStepsWindow::FitColumns(QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    QHeaderView *header = view->horizontalHeader();
    const int chars = view->fontMetrics().averageCharWidth();
    // The cell's margins and grid line, and a pixel or two the layout's
    // fractional advances may take past the rounded one measured here.
    const int padding = 2 * CellMargin(view) + (view->showGrid() ? 1 : 0) + 2;
    // Shaping a text is the cost, and the rows repeat theirs (actions, rules, stacks).
    struct Measured {
        QFont Font;
        QFontMetrics Metrics;
        QHash<QString, int> Widths;
    };
    std::vector<Measured> fonts;
    fonts.push_back({view->font(), view->fontMetrics(), {}});
    auto advance = [&](const QVariant &font, const QString &text) {
        Measured *m = &fonts.front();
        if (font.isValid()) {
            const QFont f = qvariant_cast<QFont>(font).resolve(view->font());
            auto known = std::find_if(fonts.begin(), fonts.end(), [&f](const Measured &k) { return k.Font == f; });
            m = known != fonts.end() ? &*known : &fonts.emplace_back(Measured{f, QFontMetrics(f), {}});
        }
        auto width = m->Widths.constFind(text);
        if (width == m->Widths.cend())
            width = m->Widths.insert(text, m->Metrics.horizontalAdvance(text));
        return *width;
    };
    const int rows = model->rowCount();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue;
        const bool remark = model->headerData(column, Qt::Horizontal, TTranslationModel::FitRole).toInt() ==
                            static_cast<int>(TColumnFit::Remark);
        // The stacks and the tree stand beside; a remark is a sentence.
        const int maxWidth = chars * (remark ? 32 : 24);
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < rows && width < maxWidth; ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (!text.isEmpty())
                width = std::max(width, advance(index.data(Qt::FontRole), text) + padding);
        }
        header->resizeSection(column, std::min(width, std::max(maxWidth, header->sectionSizeHint(column))));
    }
    // The rows now, for the widths just set: the pass these changes asked for is done.
    FitRows(view);
    if (auto *later = view->findChild<QTimer *>(QStringLiteral("FitRows"), Qt::FindDirectChildrenOnly))
        later->stop();
}

// The expression and the POLIZ, with the current step's token and entry marked.
QLayout *TStepsWindow::MakeLines()
{
    ExpressionLine = new TMarkedLine(this);
    ExpressionLine->setObjectName(QStringLiteral("ExpressionLine"));
    ExpressionLine->SetCaption(QStringLiteral("Выражение"));
    PolizLine = new TMarkedLine(this);
    PolizLine->setObjectName(QStringLiteral("PolizLine"));
    PolizLine->SetCaption(QStringLiteral("Полиз"));
    ExpressionArea = MakeLineArea(ExpressionLine, this);
    PolizArea = MakeLineArea(PolizLine, this);
    auto *top = new QGridLayout;
    auto *expressionCaption = new QLabel(QStringLiteral("Выражение:"), this);
    auto *polizCaption = new QLabel(QStringLiteral("Полиз:"), this);
    top->addWidget(expressionCaption, 0, 0);
    top->addWidget(ExpressionArea, 0, 1);
    top->addWidget(polizCaption, 1, 0);
    top->addWidget(PolizArea, 1, 1);
    top->setColumnStretch(1, 1);
    return top;
}

void TStepsWindow::MakeTranslationTab()
{
    auto *translation = new QWidget(Tabs);
    TranslationStatus = MakeStatus("TranslationStatus", translation);
    TranslationStatus->hide(); // until a build has something to say
    TranslationView = MakeView(TranslationModel, "TranslationView", QStringLiteral("Шаги трансляции"), translation);
    auto *translationLayout = new QVBoxLayout(translation);
    translationLayout->setContentsMargins({});
    translationLayout->addWidget(TranslationStatus);
    translationLayout->addWidget(TranslationView, 1);
    RuleLine = MakeStatus("RuleLine", translation);
    translationLayout->addWidget(RuleLine);
    Tabs->addTab(translation, QStringLiteral("Тр&ансляция"));
}

void TStepsWindow::MakeEvaluationTab()
{
    auto *evaluation = new QWidget(Tabs);
    EvaluationStatus = MakeStatus("EvaluationStatus", evaluation);
    EvaluationView = MakeView(EvaluationModel, "EvaluationView", QStringLiteral("Шаги вычисления"), evaluation);
    ShowBits = new QCheckBox(QStringLiteral("Показать &биты"), evaluation);
    ShowBits->setObjectName(QStringLiteral("ShowBits"));
    ShowBits->setToolTip(QStringLiteral("Столбец с 32 битами каждого значения одинарной точности"));
    auto *legend = new QLabel(QStringLiteral("Цветом отмечены результаты, которые одинарная точность округлила"),
                              evaluation);
    legend->setTextFormat(Qt::PlainText);
    legend->setStyleSheet(QStringLiteral("QLabel { background-color: #ffecb3; padding: 2px 6px; }"));
    auto *evaluationBar = new QHBoxLayout;
    evaluationBar->addWidget(ShowBits);
    evaluationBar->addStretch(1);
    evaluationBar->addWidget(legend);
    auto *evaluationLayout = new QVBoxLayout(evaluation);
    evaluationLayout->addWidget(EvaluationStatus);
    evaluationLayout->addWidget(EvaluationView, 1);
    evaluationLayout->addLayout(evaluationBar);
    Tabs->addTab(evaluation, QStringLiteral("&Вычисление"));
    EvaluationView->setColumnHidden(TEvaluationModel::BitsColumn, true);
}

void TStepsWindow::MakeTreeTab()
{
    auto *treePage = new QWidget(Tabs);
    TreeStatus = MakeStatus("TreeStatus", treePage);
    Tree = new TExpressionTree;
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setAccessibleName(QStringLiteral("Дерево выражения"));
    // Reached by Tab, so a screen reader reads the tree in words; the arrows step there too.
    Tree->setFocusPolicy(Qt::StrongFocus);
    TreeArea = new QScrollArea(treePage);
    TreeArea->setWidget(Tree);
    TreeArea->setWidgetResizable(true);
    TreeArea->setAlignment(Qt::AlignCenter);
    TreeArea->setFocusPolicy(Qt::NoFocus); // it follows the marked node
    auto *treeLayout = new QVBoxLayout(treePage);
    treeLayout->addWidget(TreeStatus);
    treeLayout->addWidget(TreeArea, 1);
    Tabs->addTab(treePage, QStringLiteral("&Дерево"));
}

// The state the current step leaves: its stack drawn, and the tree as far as it has come.
QWidget *TStepsWindow::MakeSidePanel()
{
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("SidePanel"));
    OperationStack = new TStackView(QStringLiteral("Стек операций"), side);
    OperationStack->setObjectName(QStringLiteral("OperationStack"));
    ValueStack = new TStackView(QStringLiteral("Стек значений"), side);
    ValueStack->setObjectName(QStringLiteral("ValueStack"));
    GrowingTreeCaption = new QLabel(side);
    GrowingTreeCaption->setObjectName(QStringLiteral("GrowingTreeCaption"));
    GrowingTreeCaption->setTextFormat(Qt::PlainText);
    GrowingTreeCaption->setWordWrap(true);
    GrowingTree = new TExpressionTree;
    GrowingTree->setObjectName(QStringLiteral("GrowingTree"));
    GrowingTree->setAccessibleName(QStringLiteral("Дерево до этого шага"));
    GrowingTree->setFocusPolicy(Qt::StrongFocus);
    GrowingTreeCaption->setBuddy(GrowingTree);
    GrowingTreeArea = new QScrollArea(side);
    GrowingTreeArea->setObjectName(QStringLiteral("GrowingTreeArea"));
    GrowingTreeArea->setWidget(GrowingTree);
    GrowingTreeArea->setWidgetResizable(true);
    GrowingTreeArea->setAlignment(Qt::AlignCenter);
    GrowingTreeArea->setFocusPolicy(Qt::NoFocus);
    GrowingTreeArea->setMinimumSize(180, 140);
    auto *stacks = new QHBoxLayout;
    stacks->addWidget(OperationStack);
    stacks->addWidget(ValueStack);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addLayout(stacks, 1);
    layout->addWidget(GrowingTreeCaption);
    layout->addWidget(GrowingTreeArea, 2);
    return side;
}

// Stepping, and the report.
QLayout *TStepsWindow::MakeStepBar()
{
    // Icons, not signs of a font: one that lacks ◀ or ▶ would show empty boxes.
    ButtonPrevious = MakeButton(QString(), "ButtonPrevious", QStringLiteral("Шаг назад (←)"), this);
    ButtonPrevious->setIcon(StepIcon(TStepSign::Previous));
    ButtonPrevious->setAccessibleName(QStringLiteral("Назад"));
    ButtonNext = MakeButton(QString(), "ButtonNext", QStringLiteral("Шаг вперёд (→)"), this);
    ButtonNext->setIcon(StepIcon(TStepSign::Next));
    ButtonNext->setAccessibleName(QStringLiteral("Вперёд"));
    // A plain button whose sign and name say what a press does: a reader calls a checkable one a check box.
    ButtonPlay = MakeButton(QString(), "ButtonPlay", QString(), this);
    PlaySpeed = new QComboBox(this);
    PlaySpeed->setObjectName(QStringLiteral("PlaySpeed"));
    PlaySpeed->setAccessibleName(QStringLiteral("Скорость"));
    PlaySpeed->setToolTip(QStringLiteral("Сколько секунд показывать каждый шаг"));
    PlaySpeed->addItem(QStringLiteral("0,5 с/шаг"), 500);
    PlaySpeed->addItem(QStringLiteral("1 с/шаг"), 1000);
    PlaySpeed->addItem(QStringLiteral("2 с/шаг"), 2000);
    PlaySpeed->setCurrentIndex(1);
    // Some screen readers name a combo box by its text and find its name in the label it is the buddy of.
    auto *speedCaption = new QLabel(QStringLiteral("Ско&рость:"), this);
    speedCaption->setBuddy(PlaySpeed);
    PracticeMode = new QCheckBox(QStringLiteral("Тренировка"), this);
    PracticeMode->setObjectName(QStringLiteral("PracticeMode"));
    PracticeMode->setToolTip(QStringLiteral("Сначала предскажите шаг, потом он откроется (Ctrl+T)"));
    PracticeMode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    StepLabel = new QLabel(this);
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    StepLabel->setTextFormat(Qt::PlainText);
    ButtonSave = MakeButton(QStringLiteral("&Сохранить…"), "ButtonSave",
                            QStringLiteral("Записать разбор в файл: Markdown, HTML, CSV или JSON"), this);
    ButtonCopy = MakeButton(QStringLiteral("&Копировать"), "ButtonCopy",
                            QStringLiteral("Скопировать разбор в буфер обмена (Markdown)"), this);
    CopyStatus = new QLabel(this);
    CopyStatus->setObjectName(QStringLiteral("CopyStatus"));
    CopyStatus->setTextFormat(Qt::PlainText);
    auto *steps = new QHBoxLayout;
    steps->addWidget(ButtonPrevious);
    steps->addWidget(ButtonNext);
    steps->addWidget(ButtonPlay);
    steps->addSpacing(8);
    steps->addWidget(speedCaption);
    steps->addWidget(PlaySpeed);
    steps->addSpacing(8);
    steps->addWidget(PracticeMode);
    steps->addSpacing(8);
    steps->addWidget(StepLabel, 1);
    steps->addWidget(CopyStatus);
    steps->addWidget(ButtonSave);
    steps->addWidget(ButtonCopy);
    for (QPushButton *button : {ButtonPrevious, ButtonNext, ButtonPlay})
        button->setMinimumWidth(48);

    PlayTimer = new QTimer(this);
    PlayTimer->setObjectName(QStringLiteral("PlayTimer"));
    PlayTimer->setInterval(PlaySpeed->currentData().toInt());
    Play(false);
    return steps;
}

// The student's own POLIZ.
QWidget *TStepsWindow::MakePolizCheck()
{
    auto *check = new QGroupBox(QStringLiteral("Проверить &мой Полиз"), this);
    StudentPoliz = new QLineEdit(check);
    StudentPoliz->setObjectName(QStringLiteral("StudentPoliz"));
    StudentPoliz->setMaxLength(std::numeric_limits<int>::max()); // a pasted POLIZ is never cut
    StudentPoliz->setPlaceholderText(QStringLiteral("Ваш Полиз: через пробел (a b 2 * +) или слитно (ab2*+)"));
    StudentPoliz->setClearButtonEnabled(true);
    ButtonCheck = MakeButton(QStringLiteral("&Проверить"), "ButtonCheck",
                             QStringLiteral("Сравнить с Полизом, построенным по выражению"), check);
    CheckResult = new QLabel(check);
    CheckResult->setObjectName(QStringLiteral("CheckResult"));
    CheckResult->setTextFormat(Qt::PlainText);
    CheckResult->setWordWrap(true);
    CheckResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    CheckResult->setFocusPolicy(Qt::StrongFocus); // Tab reaches the answer to read it again
    ButtonAnswer = MakeButton(QStringLiteral("Показать о&твет"), "ButtonAnswer",
                              QStringLiteral("Показать элемент, который должен стоять на этом месте"), check);
    ButtonAnswer->setEnabled(false);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(StudentPoliz, 1);
    checkRow->addWidget(ButtonCheck);
    checkRow->addWidget(ButtonAnswer);
    auto *checkLayout = new QVBoxLayout(check);
    checkLayout->addLayout(checkRow);
    checkLayout->addWidget(CheckResult);
    return check;
}

void TStepsWindow::SetTabOrder()
{
    QList<QWidget *> order = {Tabs, TranslationView, EvaluationView, ShowBits, Tree, OperationStack, ValueStack,
                              GrowingTree};
    order += QList<QWidget *>(Choices.begin(), Choices.end());
    order += {PracticeValue, ButtonReply, ButtonShow, PracticeFeedback, ExerciseLevel, ButtonExercise, ButtonToMain,
              ButtonPrevious, ButtonNext, ButtonPlay, PlaySpeed, PracticeMode, ButtonSave, ButtonCopy, StudentPoliz,
              ButtonCheck, ButtonAnswer, CheckResult};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Within the screen's free area at any scale: the frame is known only once
// shown, so it is fitted before and again after.
void TStepsWindow::FitScreen()
{
    const QRect room = screen()->availableGeometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QSize most = room.size().shrunkBy(frame);
    setMinimumSize(minimumSize().boundedTo(most));
    resize(size().boundedTo(most));
    const QSize whole = size().grownBy(frame);
    const int x = std::clamp(outer.x(), room.left(), std::max(room.left(), room.right() + 1 - whole.width()));
    const int y = std::clamp(outer.y(), room.top(), std::max(room.top(), room.bottom() + 1 - whole.height()));
    if (QPoint(x, y) != outer.topLeft())
        move(x, y);
}
