#include "StepsWindow.h"

#include "AccessibleTabs.h"
#include "Announcer.h"
#include "Commands.h"
#include "ExpressionTree.h"
#include "MarkedLine.h"
#include "ReportFile.h"
#include "Spoken.h"
#include "StackView.h"
#include "StepsModel.h"
#include "StepIcons.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A label whose text changes, even to "" and back, asks its window for a
// new layout, which then paints all of it again: only a change is set.
void SetLabel(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A piece of the expression is cut from the whole in QString positions, so
// that a broken UTF-8 sequence reads as it does in the whole.
void Paint(TMarkedLine *line, const TStepLine &step, std::string_view expression)
{
    // Only the expression's own line needs it: the POLIZ's pieces stand alone.
    const bool ofExpression = std::any_of(step.Pieces.begin(), step.Pieces.end(),
                                        [](const TLinePiece &piece) { return piece.Offset >= 0; });
    const QString whole = ofExpression ? Text(expression) : QString();
    QList<TMarkedLine::Piece> pieces;
    for (const TLinePiece &piece : step.Pieces) {
        QString text = Text(piece.Text);
        if (piece.Offset >= 0) {
            const int start = utf8::Utf16Position(expression, piece.Offset);
            text = whole.mid(start, utf8::Utf16Position(expression, piece.Offset + static_cast<int>(piece.Text.size())) - start);
        }
        pieces.append({text, piece.Marked, piece.Dimmed});
    }
    line->SetPieces(pieces, Text(step.Separator), Text(step.Empty));
}

void Paint(TExpressionTree *tree, const TStepTree &step)
{
    tree->SetForest(step.Forest);
    tree->SetMarkedEntry(step.MarkedEntry, step.Failed);
}

// The box is built by hand, not with QMessageBox::critical, so that its format can be set to plain
// text: a file name with markup signs is shown as it is. The call returns when the user has closed
// the box.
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
    InstallAccessibleTabs(); // before the tab bar is first asked about
    setWindowTitle(QStringLiteral("Пошаговый разбор"));
    setAttribute(Qt::WA_QuitOnClose, false); // closing the main window ends the program
    setMinimumSize(640, 480);
    resize(1120, 700); // the stacks and the tree beside the tables

    TranslationModel = new TTranslationModel(View, this);
    EvaluationModel = new TEvaluationModel(View, this);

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
        CheckResult->setText(CheckResult->text() + QLatin1Char('\n') + Text(Answer));
        Announce(this, Text(Answer));
        ButtonAnswer->setEnabled(false);
        // The answer is given: the trace may show it now, at the step that puts it.
        const TStepCheck asked = View.CheckAnswer();
        Blind(false);
        if (asked.PointsAtStep) {
            Tabs->setCurrentIndex(TranslationTab);
            SelectStep(TranslationView, asked.Step);
        }
    });
    connect(StudentPoliz, &QLineEdit::textChanged, this, [this] { ButtonAnswer->setEnabled(false); });
    // The check is blind from the first key: the trace would show the POLIZ typed against.
    connect(StudentPoliz, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty())
            Blind(true);
    });
    StudentPoliz->installEventFilter(this);
    connect(StudentPoliz, &QLineEdit::returnPressed, this, &TStepsWindow::CheckStudentPoliz);
    connect(ShowBits, &QCheckBox::toggled, this,
            [this](bool on) { EvaluationView->setColumnHidden(TEvaluationModel::BitsColumn, !on); });
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        if (Practising())
            ShowPractice();
        UpdateMarks();
        // An evaluation question is answered by typing: the keys go to its box.
        if (Practising() && CurrentPhase() == TPracticePhase::Evaluation && Synced().PracticePanel().Asking)
            PracticeValue->setFocus();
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
            // The focus goes with the page, so that a reader says where it is.
            (Tabs->currentIndex() == TreeTab ? static_cast<QWidget *>(Tree) : CurrentView())
                ->setFocus(Qt::TabFocusReason);
        });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // On the focused tab bar the arrows turn the tabs, as Qt has them, not the steps.
    Tabs->tabBar()->installEventFilter(this);
}

bool TStepsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Coming to the check hides the trace; leaving it with nothing typed shows it again.
    if (watched == StudentPoliz && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool in = event->type() == QEvent::FocusIn;
        if (in) {
            Blind(true);
        } else if (View.CheckPending() && StudentPoliz->text().isEmpty() && CheckResult->text().isEmpty()) {
            View.EndCheck();
            Blind(false);
        }
        return false;
    }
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

// Refreshes before showing, so the window does not appear with the steps of an earlier expression.
// It also serves a window that is already open: that one is refreshed and brought to the front.
void TStepsWindow::Open()
{
    Refresh();
    FitScreen();
    // A plain show would leave a minimized window minimized.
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
    // An exercise is the step window's own: the main window's commands leave it.
    if (!View.FollowsMain())
        return;
    View.SetEntry(Commands.Report());
    Reload();
}

void TStepsWindow::Reload()
{
    DrawnTranslation = DrawnEvaluation = DrawnTab = -2;

    if (TranslationModel->SetRows(View.Entry().Translation, View.Entry().Poliz)) {
        ClearCheck(); // a new build: the check was of another POLIZ
        FitColumns(TranslationView);
        SelectStep(TranslationView, View.OpeningRow(TPracticePhase::Translation));
        if (Practising())
            StartPractice(TPracticePhase::Translation);
    }
    if (EvaluationModel->SetRows(View.Entry().Evaluation)) {
        FitColumns(EvaluationView);
        SelectStep(EvaluationView, View.OpeningRow(TPracticePhase::Evaluation));
        if (Practising())
            StartPractice(TPracticePhase::Evaluation);
    }

    SetLabel(CopyStatus, QString()); // what was copied is not what is shown now
    ShowPractice();
    UpdateMarks();
}

void TStepsWindow::ClearCheck()
{
    View.EndCheck();
    CheckFrom = {-1, -1};
    StudentPoliz->clear();
    CheckResult->clear();
    Answer.clear();
    ButtonAnswer->setEnabled(false);
}

void TStepsWindow::Redraw()
{
    DrawnTranslation = DrawnEvaluation = DrawnTab = -2;
    Synced();
    ShowVisibleRows();
    if (Practising())
        ShowPractice();
    UpdateMarks();
}

void TStepsWindow::UpdateStatus()
{
    const TStepStatus status = View.Status();
    SetLabel(EvaluationStatus, Text(status.Evaluation));
    SetLabel(TranslationStatus, Text(status.Translation));
    TranslationStatus->setVisible(!TranslationStatus->text().isEmpty());
    QPalette palette = EvaluationStatus->palette();
    palette.setColor(QPalette::WindowText,
                     status.Failed ? QColor(176, 0, 32) : this->palette().color(QPalette::WindowText));
    EvaluationStatus->setPalette(palette);
    SetLabel(TreeStatus, Text(status.Tree));
}

TStepView &TStepsWindow::Synced()
{
    const int tab = Tabs->currentIndex();
    View.SetTab(tab == TranslationTab ? TStepTab::Translation : tab == EvaluationTab ? TStepTab::Evaluation : TStepTab::Tree);
    View.SetPractising(Practising());
    for (auto [phase, view] : {std::pair{TPracticePhase::Translation, TranslationView},
                               std::pair{TPracticePhase::Evaluation, EvaluationView}}) {
        const QModelIndex current = view->currentIndex();
        View.Select(phase, current.isValid() ? current.row() : -1);
    }
    return View;
}

void TStepsWindow::UpdateStepBar()
{
    const TStepBar bar = Synced().Bar();
    StepLabel->setText(Text(bar.Label));
    ButtonPrevious->setEnabled(bar.Previous);
    ButtonNext->setEnabled(bar.Next);
    ButtonPlay->setEnabled(bar.Play);
}

// The tree tab has no table of its own and steps through the evaluation, so buttons and keys
// pressed there move the row of EvaluationView.
QTableView *TStepsWindow::CurrentView() const
{
    return Tabs->currentIndex() == TranslationTab ? TranslationView : EvaluationView;
}

int TStepsWindow::Rows(const QTableView *view) const { return view->model()->rowCount(); }

// The row in the current tab's table, counted from 0, or -1 when no row is current.
int TStepsWindow::CurrentStep() const
{
    const QModelIndex current = CurrentView()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The common way to move a step. Callers may pass a row outside the table: with 10 rows, 10
// becomes 9 and -1 becomes 0. An empty table is ruled out first, since the clamp would have no
// valid range.
void TStepsWindow::SelectStep(QTableView *view, int row)
{
    if (Rows(view) == 0 || Practising()) // in practice the answers move the step
        return;
    row = std::clamp(row, 0, Rows(view) - 1);
    // This also makes the row current, and if the row differs from the last one, the signal runs
    // UpdateMarks before the call returns.
    view->selectRow(row);
    view->scrollTo(view->model()->index(row, 0));
}

// Without a current row the move counts from row 0. Going past either end is caught by the clamp
// in SelectStep.
void TStepsWindow::MoveStep(int delta) { SelectStep(CurrentView(), std::max(0, CurrentStep()) + delta); }

void TStepsWindow::FirstStep() { SelectStep(CurrentView(), 0); }

// For an empty table this passes -1, which SelectStep drops before using it.
void TStepsWindow::LastStep() { SelectStep(CurrentView(), Rows(CurrentView()) - 1); }

void TStepsWindow::UpdateMarks()
{
    const TStepView &view = Synced();
    UpdateStatus();
    // A report holds every answer: not while they are kept from the screen.
    ButtonSave->setEnabled(!view.Hiding());
    ButtonCopy->setEnabled(!view.Hiding());
    SetLabel(RuleLine, Text(view.RuleLine()));
    // A step moved to is said with its rule; in practice the verdict says it.
    if (isActiveWindow() && !Practising())
        if (const QString step = Text(Spoken::Step(view)); step != TAnnouncer::Of(this)->Said())
            Announce(this, step);
    UpdatePictures(view.ShownRow(TPracticePhase::Translation), view.ShownRow(TPracticePhase::Evaluation));

    Paint(ExpressionLine, view.ExpressionLine(), view.Entry().Expression);
    Paint(PolizLine, view.PolizLine(), view.Entry().Expression);
    for (auto [area, line] : {std::pair{ExpressionArea, ExpressionLine}, std::pair{PolizArea, PolizLine}})
        if (const QRect mark = line->MarkRect(); !mark.isEmpty())
            area->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + 12, 0);
    // A tree too big for the tab scrolls to the marked node; the tree lays out before it can tell.
    QTimer::singleShot(0, this, [this] {
        if (const QRect mark = Tree->MarkRect(); !mark.isEmpty())
            TreeArea->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + 12,
                                    mark.height() / 2 + 12);
    });

    UpdateStepBar();
}

// The stacks as the shown steps leave them, and the trees as far as those steps have come.
void TStepsWindow::UpdatePictures(int translationRow, int evaluationRow)
{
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
        OperationStack->SetChange(View.Stack(TPracticePhase::Translation), animate);
    if (evaluationMoved) {
        ValueStack->SetChange(View.Stack(TPracticePhase::Evaluation), animate);
        const TStepTree whole = View.WholeTree();
        Tree->SetEmptyText(Text(whole.EmptyText));
        Paint(Tree, whole);
    }

    OperationStack->setVisible(tab == TranslationTab);
    ValueStack->setVisible(tab != TranslationTab);
    const bool growing = tab != TreeTab;
    GrowingTreeArea->setVisible(growing);
    GrowingTreeCaption->setVisible(growing);
    if ((tab == TranslationTab && (translationMoved || tab != previousTab)) ||
        (tab == EvaluationTab && (evaluationMoved || tab != previousTab))) {
        const TStepTree tree = View.GrowingTree();
        GrowingTree->SetEmptyText(Text(tree.EmptyText));
        Paint(GrowingTree, tree);
        SetLabel(GrowingTreeCaption, Text(tree.Caption));
    }
}

// The timer itself is the record of whether the steps are playing; there is no second flag to keep
// in step with it.
bool TStepsWindow::Playing() const { return PlayTimer->isActive(); }

void TStepsWindow::Play(bool on)
{
    if (on && Synced().AtEnd())
        FirstStep();
    if (on)
        PlayTimer->start();
    else
        PlayTimer->stop();
    ButtonPlay->setIcon(StepIcon(on ? TStepSign::Pause : TStepSign::Play));
    const TStepPlay button = TStepView::PlayButton(on);
    ButtonPlay->setAccessibleName(Text(button.Name));
    ButtonPlay->setToolTip(Text(button.Tip));
}

void TStepsWindow::PlayNext()
{
    if (!Synced().AtEnd()) {
        Animate = true; // the stacks move as the step plays
        MoveStep(1);
    }
    if (Synced().AtEnd())
        Play(false);
}

void TStepsWindow::CheckStudentPoliz()
{
    const TStepCheck check = View.Check(StudentPoliz->text().toStdString());
    Answer = check.Answer;
    ButtonAnswer->setEnabled(!Answer.empty());
    CheckResult->setText(Text(check.Text));
    Announce(this, CheckResult->text());
    QPalette palette = CheckResult->palette();
    palette.setColor(QPalette::WindowText, check.Correct ? QColor(27, 122, 43) : QColor(176, 0, 32));
    CheckResult->setPalette(palette);
    // Right, the trace opens; wrong, it stays hidden: no step shows the entry before it is asked for.
    if (View.CheckPending())
        Redraw();
    else
        Blind(false);
}

void TStepsWindow::Blind(bool on)
{
    if (on) {
        if (View.CheckPending() || View.Entry().Poliz.empty())
            return;
        CheckFrom = {TranslationView->currentIndex().row(), EvaluationView->currentIndex().row()};
        View.BeginCheck();
        Redraw();
        return;
    }
    Redraw();
    // Back at the steps the trace showed before the check.
    SelectStep(TranslationView, CheckFrom[0]);
    SelectStep(EvaluationView, CheckFrom[1]);
    CheckFrom = {-1, -1};
}

bool TStepsWindow::SaveTo(const QString &fileName, TReportFormat format)
{
    const std::string report = Report(format, View.Entry());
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
    QGuiApplication::clipboard()->setText(Text(Report(TReportFormat::Markdown, View.Entry())));
    CopyStatus->setText(QStringLiteral("Отчёт скопирован"));
}
