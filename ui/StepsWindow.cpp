#include "StepsWindow.h"

#include "Commands.h"
#include "ErrorSelection.h"
#include "ExpressionTree.h"
#include "MarkedLine.h"
#include "Messages.h"
#include "PolizCheck.h"
#include "ReportFile.h"
#include "StackChange.h"
#include "StackView.h"
#include "StepsModel.h"
#include "StepIcons.h"
#include "SysUtils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A message as a status line shows it: a pasted name in it cut to a few hundred characters.
QString Status(std::string_view utf8) { return Text(Messages::ElidedQuotes(utf8)); }

// A label whose text changes, even to "" and back, asks its window for a
// new layout, which then paints all of it again: only a change is set.
void SetLabel(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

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
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Every row is one line: a fixed height spares measuring each row's cells.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(0);
    const int line = std::max({view->fontMetrics().height(), BoldMetrics(view->font()).height(),
                               QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).height()});
    view->verticalHeader()->setDefaultSectionSize(line + 2 * CellMargin(view) + (view->showGrid() ? 1 : 0));
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

QLabel *MakeStatus(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Each column as wide as its widest text, heading included, but no wider than
// maxWidth: a longer name is elided in its cell and whole in the tooltip.
// Measured from the texts, not by the delegate cell by cell, which made a
// refresh of a long expression slow.
void FitColumns(QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    QHeaderView *header = view->horizontalHeader();
    const int maxWidth = view->fontMetrics().averageCharWidth() * 24; // the stacks and the tree stand beside
    const int padding = 2 * CellMargin(view) + (view->showGrid() ? 1 : 0);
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
        if (header->sectionResizeMode(column) != QHeaderView::Interactive ||
            (header->stretchLastSection() && column == model->columnCount() - 1))
            continue;
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < rows && width < maxWidth; ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (!text.isEmpty())
                width = std::max(width, advance(index.data(Qt::FontRole), text) + padding);
        }
        header->resizeSection(column, std::min(width, std::max(maxWidth, header->sectionSizeHint(column))));
    }
}

// The POLIZ grows at its end: a cell too narrow for it keeps the newest entries.
class TLeftElided : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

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

QString Refusal(const TReportEntry &state) { return QStringLiteral("Полиз не построен: ") + Status(state.Error); }

void ShowError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, parent->windowTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

TStepsWindow::TStepsWindow(const TCommands &commands, QWidget *owner)
    : QWidget(owner, Qt::Window), Commands(commands), SaveFolder(QDir::homePath())
{
    setObjectName(QStringLiteral("StepsWindow"));
    setWindowTitle(QStringLiteral("Пошаговый разбор"));
    setAttribute(Qt::WA_QuitOnClose, false); // closing the main window ends the program
    setMinimumSize(640, 480);
    resize(1120, 700); // the stacks and the tree beside the tables

    TranslationModel = new TTranslationModel(this);
    EvaluationModel = new TEvaluationModel(this);

    QLayout *lines = MakeLines();
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    MakeTranslationTab();
    MakeEvaluationTab();
    MakeTreeTab();
    QLayout *stepBar = MakeStepBar();
    QWidget *practice = MakePracticePanel();
    QWidget *check = MakePolizCheck();
    Split = new QSplitter(Qt::Horizontal, this);
    Split->setObjectName(QStringLiteral("Split"));
    Split->setChildrenCollapsible(false);
    Split->addWidget(Tabs);
    Split->addWidget(MakeSidePanel());
    Split->setStretchFactor(0, 1);
    // The tables take what the stacks and the small tree leave, whatever a long name asks for.
    Split->setSizes({820, 300});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lines);
    layout->addWidget(Split, 1);
    layout->addWidget(practice);
    layout->addLayout(stepBar);
    layout->addWidget(check);

    SetTabOrder();
    ConnectControls();
    ConnectKeys();

    Refresh();
    TranslationView->setFocus(); // the keys step from the first moment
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
    TranslationView->setItemDelegateForColumn(TTranslationModel::PolizColumn, new TLeftElided(TranslationView));
    auto *translationLayout = new QVBoxLayout(translation);
    translationLayout->setContentsMargins({});
    translationLayout->addWidget(TranslationStatus);
    translationLayout->addWidget(TranslationView, 1);
    RuleLine = MakeStatus("RuleLine", translation);
    translationLayout->addWidget(RuleLine);
    Tabs->addTab(translation, QStringLiteral("Трансляция"));
}

void TStepsWindow::MakeEvaluationTab()
{
    auto *evaluation = new QWidget(Tabs);
    EvaluationStatus = MakeStatus("EvaluationStatus", evaluation);
    EvaluationView = MakeView(EvaluationModel, "EvaluationView", QStringLiteral("Шаги вычисления"), evaluation);
    ShowBits = new QCheckBox(QStringLiteral("Показать биты"), evaluation);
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
    Tabs->addTab(evaluation, QStringLiteral("Вычисление"));
    EvaluationView->setColumnHidden(TEvaluationModel::BitsColumn, true);
    // The numbers stay beside each other; the stack takes the room that is left.
    EvaluationView->horizontalHeader()->setStretchLastSection(false);
    EvaluationView->horizontalHeader()->setSectionResizeMode(TEvaluationModel::StackColumn, QHeaderView::Stretch);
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
    Tabs->addTab(treePage, QStringLiteral("Дерево"));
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
    auto *speedCaption = new QLabel(QStringLiteral("Скорость:"), this);
    speedCaption->setBuddy(PlaySpeed);
    PracticeMode = new QCheckBox(QStringLiteral("Тренировка"), this);
    PracticeMode->setObjectName(QStringLiteral("PracticeMode"));
    PracticeMode->setToolTip(QStringLiteral("Сначала предскажите шаг, потом он откроется (Ctrl+T)"));
    PracticeMode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    StepLabel = new QLabel(this);
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    StepLabel->setTextFormat(Qt::PlainText);
    ButtonSave = MakeButton(QStringLiteral("Сохранить…"), "ButtonSave",
                            QStringLiteral("Записать разбор в файл: Markdown, HTML, CSV или JSON"), this);
    ButtonCopy = MakeButton(QStringLiteral("Копировать"), "ButtonCopy",
                            QStringLiteral("Положить разбор в буфер обмена (Markdown)"), this);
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
    auto *check = new QGroupBox(QStringLiteral("Проверить мой Полиз"), this);
    StudentPoliz = new QLineEdit(check);
    StudentPoliz->setObjectName(QStringLiteral("StudentPoliz"));
    StudentPoliz->setMaxLength(std::numeric_limits<int>::max()); // a pasted POLIZ is never cut
    StudentPoliz->setPlaceholderText(QStringLiteral("Ваш Полиз: через пробел (a b 2 * +) или слитно (ab2*+)"));
    StudentPoliz->setClearButtonEnabled(true);
    ButtonCheck = MakeButton(QStringLiteral("Проверить"), "ButtonCheck",
                             QStringLiteral("Сравнить с Полизом, построенным по выражению"), check);
    CheckResult = new QLabel(check);
    CheckResult->setObjectName(QStringLiteral("CheckResult"));
    CheckResult->setTextFormat(Qt::PlainText);
    CheckResult->setWordWrap(true);
    CheckResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ButtonAnswer = MakeButton(QStringLiteral("Показать ответ"), "ButtonAnswer",
                              QStringLiteral("Показать запись, которая должна стоять на этом месте"), check);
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
    order += {PracticeValue, ButtonReply, ButtonShow, ExerciseLevel, ButtonExercise, ButtonPrevious, ButtonNext,
              ButtonPlay, PlaySpeed, PracticeMode, ButtonSave, ButtonCopy, StudentPoliz, ButtonCheck};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TStepsWindow::ConnectControls()
{
    connect(ButtonPrevious, &QPushButton::clicked, this, [this] { MoveStep(-1); });
    connect(ButtonNext, &QPushButton::clicked, this, [this] { MoveStep(1); });
    connect(ButtonPlay, &QPushButton::clicked, this, [this] { Play(!Playing()); });
    connect(PlaySpeed, &QComboBox::currentIndexChanged, this,
            [this] { PlayTimer->setInterval(PlaySpeed->currentData().toInt()); });
    connect(PlayTimer, &QTimer::timeout, this, &TStepsWindow::PlayNext);
    connect(ButtonSave, &QPushButton::clicked, this, &TStepsWindow::Save);
    connect(ButtonCopy, &QPushButton::clicked, this, &TStepsWindow::Copy);
    connect(ButtonCheck, &QPushButton::clicked, this, &TStepsWindow::CheckStudentPoliz);
    connect(ButtonAnswer, &QPushButton::clicked, this, [this] {
        CheckResult->setText(CheckResult->text() + QStringLiteral("\nОтвет: ") + Status(Answer));
        ButtonAnswer->setEnabled(false);
    });
    connect(StudentPoliz, &QLineEdit::textChanged, this, [this] { ButtonAnswer->setEnabled(false); });
    connect(StudentPoliz, &QLineEdit::returnPressed, this, &TStepsWindow::CheckStudentPoliz);
    connect(ShowBits, &QCheckBox::toggled, this,
            [this](bool on) { EvaluationView->setColumnHidden(TEvaluationModel::BitsColumn, !on); });
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        if (Practising())
            ShowPractice();
        UpdateMarks();
    });
    for (QTableView *view : {TranslationView, EvaluationView}) {
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateMarks(); });
        view->viewport()->installEventFilter(this);
    }
}

void TStepsWindow::ConnectKeys()
{
    // A line edit keeps these keys for its cursor; everywhere else they step.
    const std::pair<Qt::Key, void (TStepsWindow::*)()> keys[] = {
        {Qt::Key_Left, nullptr}, {Qt::Key_Right, nullptr}, {Qt::Key_Home, &TStepsWindow::FirstStep},
        {Qt::Key_End, &TStepsWindow::LastStep}};
    for (const auto &[key, action] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        const int delta = key == Qt::Key_Left ? -1 : 1;
        connect(shortcut, &QShortcut::activated, this, [this, action, delta] {
            if (action)
                (this->*action)();
            else
                MoveStep(delta);
        });
    }
    // The tabs turn from anywhere in the window, not only from inside them:
    // from the practice's choices, say.
    for (const auto &[turnKeys, delta] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                      std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                      std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                      std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *turn = new QShortcut(turnKeys, this);
        connect(turn, &QShortcut::activated, this, [this, delta = delta] {
            Tabs->setCurrentIndex((Tabs->currentIndex() + delta + Tabs->count()) % Tabs->count());
        });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // On the focused tab bar the arrows turn the tabs, as Qt has them, not the steps.
    Tabs->tabBar()->installEventFilter(this);
}

bool TStepsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Tabs->tabBar() && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && key->modifiers() == Qt::NoModifier)
            event->accept();
        return false;
    }
    // A resize can push the current row out of view; it comes back once the view has laid out.
    if (event->type() == QEvent::Resize)
        for (QTableView *view : {TranslationView, EvaluationView})
            if (watched == view->viewport())
                QTimer::singleShot(0, view, [view] {
                    if (view->currentIndex().isValid())
                        view->scrollTo(view->currentIndex());
                });
    return QWidget::eventFilter(watched, event);
}

void TStepsWindow::hideEvent(QHideEvent *event)
{
    Play(false); // nobody watches a closed window
    QWidget::hideEvent(event);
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

void TStepsWindow::Open()
{
    Refresh();
    FitScreen();
    if (isMinimized())
        showNormal();
    else
        show();
    FitScreen();
    raise();
    activateWindow();
}

void TStepsWindow::Refresh()
{
    State = Commands.Report();
    DrawnTranslation = DrawnEvaluation = DrawnTab = -2;

    if (TranslationModel->SetRows(State.Translation, State.Poliz)) {
        FitColumns(TranslationView);
        SelectStep(TranslationView, 0);
        if (Practising())
            StartPractice(TPracticePhase::Translation);
    }
    if (EvaluationModel->SetRows(State.Evaluation)) {
        FitColumns(EvaluationView);
        // After a failure the row that names it is the one to read first.
        const bool failed = State.Status == TReportStatus::Failed && !State.Evaluation.empty();
        SelectStep(EvaluationView, failed ? static_cast<int>(State.Evaluation.size()) - 1 : 0);
        if (Practising())
            StartPractice(TPracticePhase::Evaluation);
    }

    UpdateTreeText();
    SetLabel(CopyStatus, QString()); // what was copied is not what is shown now
    UpdateStatus();
    UpdateMarks();
}

void TStepsWindow::UpdateTreeText()
{
    const bool refused = State.Status == TReportStatus::Refused;
    const QString refusal = Refusal(State);
    Tree->SetEmptyText(refused ? refusal : QStringLiteral("Полиз пуст: нажмите «Создать Полиз»"));
    const TExpressionForest forest = BuildForest(State.Poliz);
    if (forest.Nodes.empty()) {
        TreeStatus->setText(refused ? refusal
                                    : QStringLiteral("Полиз пуст: введите выражение и нажмите «Создать Полиз»."));
    } else if (forest.IsTree()) {
        if (State.Evaluation.empty())
            TreeStatus->setText(QStringLiteral("Дерево выражения. Значения узлов появятся после «ВЫЧИСЛИТЬ!!!»."));
        else if (State.Status == TReportStatus::Failed)
            TreeStatus->setText(QStringLiteral("Дерево выражения; вычисление остановилось: ") + Status(State.Error));
        else
            TreeStatus->setText(QStringLiteral("Дерево выражения; значение узла появляется на шаге вычисления, "
                                               "который его вычислил."));
    } else {
        QStringList problems;
        for (const std::string &problem : forest.Problems)
            problems << Status(problem);
        TreeStatus->setText(QStringLiteral("Полиз не образует одного дерева, построено что можно: ") +
                            problems.join(QStringLiteral("; ")) + QLatin1Char('.'));
    }
    // The values in the nodes are the ones the evaluation read.
    if (const std::string_view note = OperandsNote(State); !note.empty())
        TreeStatus->setText(TreeStatus->text() + QLatin1Char('\n') + Text(std::string(note)));
}

void TStepsWindow::UpdateStatus()
{
    QString status;
    switch (State.Status) {
    case TReportStatus::Built:
        status = State.Poliz.empty() ? QStringLiteral("Полиз пуст.")
                                     : QStringLiteral("Вычисления ещё не было: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.");
        break;
    case TReportStatus::Refused: status = Refusal(State); break;
    case TReportStatus::Value:
        status = QStringLiteral("Значение выражения: ") + Text(FloatToStr(State.Value));
        break;
    case TReportStatus::Failed: status = Status(State.Error); break;
    }
    if (const std::string_view note = OperandsNote(State); !note.empty())
        status += QLatin1Char('\n') + Text(std::string(note));
    EvaluationStatus->setText(status);
    const bool refused = State.Status == TReportStatus::Refused;
    TranslationStatus->setText(refused ? Refusal(State) : Status(TranslationSummary(State)));
    TranslationStatus->setVisible(!TranslationStatus->text().isEmpty());
    QPalette palette = EvaluationStatus->palette();
    palette.setColor(QPalette::WindowText, State.Status == TReportStatus::Failed ? QColor(176, 0, 32)
                                                                                 : this->palette().color(QPalette::WindowText));
    EvaluationStatus->setPalette(palette);
}

QTableView *TStepsWindow::CurrentView() const
{
    return Tabs->currentIndex() == TranslationTab ? TranslationView : EvaluationView;
}

int TStepsWindow::Rows(const QTableView *view) const { return view->model()->rowCount(); }

int TStepsWindow::CurrentStep() const
{
    const QModelIndex current = CurrentView()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TStepsWindow::SelectStep(QTableView *view, int row)
{
    if (Rows(view) == 0 || Practising()) // in practice the answers move the step
        return;
    row = std::clamp(row, 0, Rows(view) - 1);
    view->selectRow(row);
    view->scrollTo(view->model()->index(row, 0));
}

void TStepsWindow::MoveStep(int delta) { SelectStep(CurrentView(), std::max(0, CurrentStep()) + delta); }

void TStepsWindow::FirstStep() { SelectStep(CurrentView(), 0); }

void TStepsWindow::LastStep() { SelectStep(CurrentView(), Rows(CurrentView()) - 1); }

int TStepsWindow::ShownRow(const QTableView *view) const
{
    const bool translation = view == TranslationView;
    if (Practising()) {
        const TPractice &practice = translation ? TranslationPractice : EvaluationPractice;
        return practice.Active() ? practice.Revealed() - 1 : -1;
    }
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TStepsWindow::UpdateMarks()
{
    const bool building = Tabs->currentIndex() == TranslationTab;
    const int translationRow = ShownRow(TranslationView);
    const int evaluationRow = ShownRow(EvaluationView);
    const auto &translationRows = TranslationModel->Rows();
    const auto &evaluationRows = EvaluationModel->Rows();
    // In practice the token or entry asked about is marked, not the last one revealed.
    const TPractice &practice = CurrentPractice();
    const int asked = Practising() && practice.Active() && !practice.Done() ? practice.Revealed() : -1;

    int token = -1;
    int entry = -1;
    int reached = static_cast<int>(State.Poliz.size());
    QString rule;
    if (building) {
        reached = 0;
        if (translationRow >= 0) {
            const TTranslationRow &row = translationRows[static_cast<std::size_t>(translationRow)];
            token = row.Token;
            entry = row.PolizEntry;
            reached = row.PolizCount;
            rule = QStringLiteral("Шаг %1: ").arg(row.Number) + Status(TranslationRule(row));
            const QString remark = TranslationModel->index(translationRow, TTranslationModel::RemarkColumn).data().toString();
            if (!remark.isEmpty())
                rule += QStringLiteral("\n") + Status(remark.toStdString());
        } else if (!Practising()) {
            reached = static_cast<int>(State.Poliz.size());
        }
        if (asked >= 0) {
            token = translationRows[static_cast<std::size_t>(asked)].Token;
            entry = -1;
        }
    } else {
        const int row = asked >= 0 ? asked : evaluationRow;
        if (row >= 0) {
            entry = evaluationRows[static_cast<std::size_t>(row)].Entry;
            if (entry >= 0 && entry < static_cast<int>(State.Poliz.size())) {
                token = State.Poliz[static_cast<std::size_t>(entry)].Token;
                reached = entry + 1;
            }
        }
    }

    SetLabel(RuleLine, rule);
    UpdatePictures(translationRow, evaluationRow);

    const QString expression = Text(State.Expression);
    if (token >= 0 && token < static_cast<int>(State.Tokens.size()) && State.Tokens[token].Offset >= 0) {
        const TReportToken &t = State.Tokens[static_cast<std::size_t>(token)];
        const int start = Utf16Position(State.Expression, t.Offset);
        const int end = Utf16Position(State.Expression, t.Offset + t.Length);
        ExpressionLine->SetPieces({{expression.left(start)}, {expression.mid(start, end - start), true},
                                   {expression.mid(end)}},
                                  QString());
    } else if (expression.isEmpty()) {
        ExpressionLine->SetPieces({}, QString(), QStringLiteral("(выражение пусто)"));
    } else {
        ExpressionLine->SetPieces({{expression}}, QString());
    }

    // While the translation builds it, the POLIZ to come is not shown: it
    // would give away what a student is asked to find. The evaluation reads all of it.
    QList<TMarkedLine::Piece> pieces;
    for (int i = 0; i < static_cast<int>(State.Poliz.size()); ++i) {
        if (building && i >= reached) {
            pieces.append({QStringLiteral("…"), false, true});
            break;
        }
        pieces.append({Text(State.Poliz[static_cast<std::size_t>(i)].Text), i == entry, i >= reached});
    }
    PolizLine->SetPieces(pieces, QStringLiteral(" "),
                         State.Status == TReportStatus::Refused ? QStringLiteral("(Полиз не построен)")
                                                                : QStringLiteral("(Полиз пуст)"));
    for (auto [area, line] : {std::pair{ExpressionArea, ExpressionLine}, std::pair{PolizArea, PolizLine}})
        if (const QRect mark = line->MarkRect(); !mark.isEmpty())
            area->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + 12, 0);
    // A tree too big for the tab scrolls to the marked node; the tree lays out before it can tell.
    QTimer::singleShot(0, this, [this] {
        if (const QRect mark = Tree->MarkRect(); !mark.isEmpty())
            TreeArea->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + 12,
                                    mark.height() / 2 + 12);
    });

    const int rows = Rows(CurrentView());
    const int step = CurrentStep();
    if (Practising())
        StepLabel->setText(practice.Active() ? QStringLiteral("Шаг %1 из %2")
                                                   .arg(std::min(practice.Revealed() + 1, practice.Questions()))
                                                   .arg(practice.Questions())
                                             : QString());
    else if (rows == 0 && State.Status == TReportStatus::Refused)
        StepLabel->setText(QStringLiteral("Шагов нет: Полиз не построен"));
    else if (rows == 0)
        StepLabel->setText(Tabs->currentIndex() == TranslationTab
                               ? QStringLiteral("Шагов нет: нажмите «Создать Полиз» в главном окне")
                               : QStringLiteral("Шагов нет: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне"));
    else
        StepLabel->setText(QStringLiteral("Шаг %1 из %2").arg(step + 1).arg(rows));
    ButtonPrevious->setEnabled(!Practising() && rows > 0 && step > 0);
    ButtonNext->setEnabled(!Practising() && rows > 0 && step < rows - 1);
    ButtonPlay->setEnabled(!Practising() && rows > 1);
}

// The stacks as the shown steps leave them, and the trees as far as those steps have come.
void TStepsWindow::UpdatePictures(int translationRow, int evaluationRow)
{
    const auto &translationRows = TranslationModel->Rows();
    const auto &evaluationRows = EvaluationModel->Rows();
    const bool animate = Animate;
    Animate = false;
    const int tab = Tabs->currentIndex();
    // Only what the step changed is drawn anew: a second drawing of the
    // same stack would also cut its animation short.
    const bool translationMoved = translationRow != DrawnTranslation;
    const bool evaluationMoved = evaluationRow != DrawnEvaluation;
    if (!translationMoved && !evaluationMoved && tab == DrawnTab)
        return;
    const int previousTab = DrawnTab;
    DrawnTranslation = translationRow;
    DrawnEvaluation = evaluationRow;
    DrawnTab = tab;
    if (translationMoved)
        OperationStack->SetChange(translationRow >= 0 ? TranslationStackChange(translationRows,
                                                                               static_cast<std::size_t>(translationRow))
                                                      : TStackChange{},
                                  animate);

    // Before an evaluation the whole tree stands, without values; after it, a
    // value appears when the step that computed it is reached.
    const bool evaluated = !evaluationRows.empty();
    const bool failedHere = evaluationRow >= 0 && evaluationRows[static_cast<std::size_t>(evaluationRow)].IsError;
    const int evaluatedEntry = evaluationRow >= 0 ? evaluationRows[static_cast<std::size_t>(evaluationRow)].Entry : -1;
    if (evaluationMoved) {
        ValueStack->SetChange(evaluationRow >= 0
                                  ? EvaluationStackChange(evaluationRows, static_cast<std::size_t>(evaluationRow))
                                  : TStackChange{},
                              animate);
        const std::span<const TEvaluationRow> computed =
            evaluated ? std::span(evaluationRows).first(static_cast<std::size_t>(evaluationRow + 1))
                      : std::span<const TEvaluationRow>();
        Tree->SetForest(BuildForest(State.Poliz, computed));
        Tree->SetMarkedEntry(evaluatedEntry, failedHere);
    }

    OperationStack->setVisible(tab == TranslationTab);
    ValueStack->setVisible(tab != TranslationTab);
    const bool growing = tab != TreeTab;
    GrowingTreeArea->setVisible(growing);
    GrowingTreeCaption->setVisible(growing);
    if (tab == TranslationTab && (translationMoved || tab != previousTab)) {
        const int built = translationRow >= 0
                              ? translationRows[static_cast<std::size_t>(translationRow)].PolizCount
                              : (Practising() ? 0 : static_cast<int>(State.Poliz.size()));
        GrowingTree->SetEmptyText(QStringLiteral("Полиз пока пуст"));
        GrowingTree->SetForest(BuildForest(State.Poliz, {}, static_cast<std::size_t>(built)));
        GrowingTree->SetMarkedEntry(
            translationRow >= 0 ? translationRows[static_cast<std::size_t>(translationRow)].PolizEntry : -1, false);
        SetLabel(GrowingTreeCaption, QStringLiteral("Построено к этому шагу: записей Полиза %1 из %2")
                                         .arg(built)
                                         .arg(State.Poliz.size()));
    } else if (tab == EvaluationTab && (evaluationMoved || tab != previousTab)) {
        GrowingTree->SetEmptyText(QStringLiteral("Полиз пуст"));
        GrowingTree->SetForest(Tree->Forest());
        GrowingTree->SetMarkedEntry(evaluatedEntry, failedHere);
        SetLabel(GrowingTreeCaption, evaluated ? QStringLiteral("Вычислено к этому шагу")
                                               : QStringLiteral("Вычисления ещё не было"));
    }
}

bool TStepsWindow::Playing() const { return PlayTimer->isActive(); }

void TStepsWindow::Play(bool on)
{
    if (on && CurrentStep() >= Rows(CurrentView()) - 1)
        FirstStep();
    if (on)
        PlayTimer->start();
    else
        PlayTimer->stop();
    ButtonPlay->setIcon(StepIcon(on ? TStepSign::Pause : TStepSign::Play));
    ButtonPlay->setAccessibleName(on ? QStringLiteral("Пауза") : QStringLiteral("Воспроизвести"));
    ButtonPlay->setToolTip(on ? QStringLiteral("Остановить показ шагов")
                              : QStringLiteral("Показать шаги по одному; ещё раз — остановить"));
}

void TStepsWindow::PlayNext()
{
    if (CurrentStep() < Rows(CurrentView()) - 1) {
        Animate = true; // the stacks move as the step plays
        MoveStep(1);
    }
    if (CurrentStep() >= Rows(CurrentView()) - 1)
        Play(false);
}

void TStepsWindow::CheckStudentPoliz()
{
    std::vector<std::string> expected;
    for (const TReportPolizEntry &entry : State.Poliz)
        expected.push_back(entry.Text.str());
    const TPolizCheck check = CheckPoliz(StudentPoliz->text().toStdString(), expected);
    Answer = check.Answer;
    ButtonAnswer->setEnabled(!Answer.empty());
    CheckResult->setText(Status(check.Message));
    QPalette palette = CheckResult->palette();
    palette.setColor(QPalette::WindowText,
                     check.Verdict == TPolizVerdict::Correct ? QColor(27, 122, 43) : QColor(176, 0, 32));
    CheckResult->setPalette(palette);
    if (check.Entry < 0)
        return;

    // The step whose rule put the right entry there; past the end, the last one.
    const auto &rows = TranslationModel->Rows();
    int step = static_cast<int>(rows.size()) - 1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].PolizEntry == check.Entry) {
            step = static_cast<int>(i);
            break;
        }
    if (step >= 0 && check.Verdict != TPolizVerdict::TooLong)
        CheckResult->setText(CheckResult->text() + QStringLiteral("\nЭту запись ставит шаг %1: ").arg(step + 1) +
                             Status(TranslationRule(rows[static_cast<std::size_t>(step)])));
    Tabs->setCurrentIndex(TranslationTab);
    SelectStep(TranslationView, step);
}

bool TStepsWindow::SaveTo(const QString &fileName, TReportFormat format)
{
    const std::string report = Report(format, State);
    const QString reason = WriteWholeFile(fileName, QByteArray::fromStdString(report));
    if (reason.isEmpty())
        return true;
    ShowError(this, QStringLiteral("Не удалось сохранить «%1»: %2").arg(QDir::toNativeSeparators(fileName), reason));
    return false;
}

void TStepsWindow::Save()
{
    const QString title = QStringLiteral("Сохранить разбор");
    QFileDialog dialog(this, title, QDir(SaveFolder).filePath(QStringLiteral("разбор.md")), ReportFilters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog would ask about the name as typed; the question comes once the
    // extension is on it, and a «Нет» goes back to the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectNameFilter(DefaultReportFilter());
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const TReportFile file = ReportFileFor(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
        const QString question = ReplaceQuestion(file.FileName);
        if (question.isEmpty() || AskYesNo(this, title, question)) {
            SaveFolder = QFileInfo(file.FileName).absolutePath();
            SaveTo(file.FileName, file.Format);
            return;
        }
        dialog.selectFile(file.FileName);
    }
}

void TStepsWindow::Copy()
{
    QGuiApplication::clipboard()->setText(Text(Report(TReportFormat::Markdown, State)));
    CopyStatus->setText(QStringLiteral("Отчёт скопирован"));
}
