// The step window's practice: the steps asked one at a time, and new exercises.

#include "StepsWindow.h"

#include "Announcer.h"
#include "StepsModel.h"

#include <algorithm>

#include <QComboBox>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The length is passed along because a string_view need not end in a zero byte; the result is a
// copy that owns its characters, and an empty view gives an empty string.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Both the shortcut and the key character are counted up from 1, so index 8 gives '9'; a tenth
// button would give ':' and no digit key.
constexpr int MaxChoices = 9; // keys 1..9

} // namespace

// Builds the panel hidden and returns it for the constructor to place. PracticeMode must exist
// before this runs, since the last connection below listens to it.
QWidget *TStepsWindow::MakePracticePanel()
{
    PracticePanel = new QGroupBox(QStringLiteral("Тренировка"), this);
    PracticePanel->setObjectName(QStringLiteral("PracticePanel"));
    PracticeQuestion = new QLabel(PracticePanel);
    PracticeQuestion->setObjectName(QStringLiteral("PracticeQuestion"));
    PracticeQuestion->setTextFormat(Qt::PlainText);
    PracticeQuestion->setWordWrap(true);
    QFont bold = PracticeQuestion->font();
    bold.setBold(true);
    PracticeQuestion->setFont(bold);

    auto *choiceRow = new QHBoxLayout;
    for (int i = 0; i < MaxChoices; ++i) {
        auto *button = new QPushButton(PracticePanel);
        button->setObjectName(QStringLiteral("Choice%1").arg(i + 1));
        // Hidden until ShowPractice finds a choice with this button's key.
        button->hide();
        choiceRow->addWidget(button);
        // The position in Choices is the key's digit less one; ShowPractice relies on that to
        // match buttons with choices.
        Choices.append(button);
        // The button of a key is the same from step to step, as its move is.
        button->setShortcut(QKeySequence(Qt::Key_1 + i));
        // The index is captured by value, so each button keeps its own: i = 2 sends '3'. ChooseKey
        // may return nothing, and then the click changes nothing on the screen.
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (const std::optional<TStepFeedback> feedback = Synced().ChooseKey(static_cast<char>('1' + i)))
                Answered(*feedback);
        });
    }
    PracticeValue = new QLineEdit(PracticePanel);
    PracticeValue->setObjectName(QStringLiteral("PracticeValue"));
    PracticeValue->setAccessibleName(QStringLiteral("Вершина стека после шага"));
    PracticeValue->setPlaceholderText(QStringLiteral("Вершина стека после шага: число (0,5 или 0.5) или «ошибка»"));
    ButtonReply = new QPushButton(QStringLiteral("&Ответить"), PracticePanel);
    ButtonReply->setObjectName(QStringLiteral("ButtonReply"));
    ButtonReply->setToolTip(QStringLiteral("Проверить ответ (Enter)"));
    choiceRow->addWidget(PracticeValue, 1);
    choiceRow->addWidget(ButtonReply);
    choiceRow->addStretch(0);
    ButtonShow = new QPushButton(QStringLiteral("Показать"), PracticePanel);
    ButtonShow->setObjectName(QStringLiteral("ButtonShow"));
    ButtonShow->setToolTip(QStringLiteral("Открыть шаг без зачёта (F2)"));
    ButtonShow->setShortcut(QKeySequence(Qt::Key_F2));
    choiceRow->addWidget(ButtonShow);

    PracticeFeedback = new QLabel(PracticePanel);
    PracticeFeedback->setObjectName(QStringLiteral("PracticeFeedback"));
    PracticeFeedback->setTextFormat(Qt::PlainText);
    PracticeFeedback->setWordWrap(true);
    PracticeFeedback->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    PracticeFeedback->setFocusPolicy(Qt::StrongFocus); // Tab reaches the verdict to read it again
    PracticeScore = new QLabel(PracticePanel);
    PracticeScore->setObjectName(QStringLiteral("PracticeScore"));
    PracticeScore->setTextFormat(Qt::PlainText);
    PracticeOperands = new QLabel(PracticePanel);
    PracticeOperands->setObjectName(QStringLiteral("PracticeOperands"));
    PracticeOperands->setTextFormat(Qt::PlainText);
    PracticeOperands->setWordWrap(true);
    PracticeOperands->hide();
    PracticeTally = new QLabel(PracticePanel);
    PracticeTally->setObjectName(QStringLiteral("PracticeTally"));
    PracticeTally->setTextFormat(Qt::PlainText);
    PracticeTally->setWordWrap(true);
    PracticeTally->hide();

    ExerciseLevel = new QComboBox(PracticePanel);
    ExerciseLevel->setObjectName(QStringLiteral("ExerciseLevel"));
    ExerciseLevel->setAccessibleName(QStringLiteral("Уровень"));
    // The level travels as the item's data, which NewExercise reads back, so the wording and the
    // order of the items can change without changing the level asked for.
    ExerciseLevel->addItem(QStringLiteral("1: две операции"), 1);
    ExerciseLevel->addItem(QStringLiteral("2: скобки, равные приоритеты"), 2);
    ExerciseLevel->addItem(QStringLiteral("3: ^, непарные скобки, имена-«числа»"), 3);
    auto *levelCaption = new QLabel(QStringLiteral("&Уровень:"), PracticePanel);
    levelCaption->setBuddy(ExerciseLevel);
    ButtonExercise = new QPushButton(QStringLiteral("&Новое упражнение"), PracticePanel);
    ButtonExercise->setObjectName(QStringLiteral("ButtonExercise"));
    ButtonExercise->setToolTip(QStringLiteral("Случайное выражение этого уровня со значениями переменных; "
                                              "главное окно остаётся как есть"));
    ButtonToMain = new QPushButton(QStringLiteral("В главное окно"), PracticePanel);
    ButtonToMain->setObjectName(QStringLiteral("ButtonToMain"));
    ButtonToMain->setToolTip(QStringLiteral("Выражение упражнения — в поле «Выражение» главного окна; "
                                            "там нажмите «Создать Полиз»"));
    ButtonToMain->hide();
    auto *footer = new QHBoxLayout;
    footer->addWidget(PracticeScore, 1);
    footer->addWidget(levelCaption);
    footer->addWidget(ExerciseLevel);
    footer->addWidget(ButtonExercise);
    footer->addWidget(ButtonToMain);

    auto *layout = new QVBoxLayout(PracticePanel);
    layout->addWidget(PracticeQuestion);
    layout->addWidget(PracticeOperands);
    layout->addLayout(choiceRow);
    layout->addWidget(PracticeFeedback);
    layout->addWidget(PracticeTally);
    layout->addLayout(footer);
    PracticePanel->hide();

    connect(ButtonReply, &QPushButton::clicked, this,
            [this] { Answered(Synced().Type(PracticeValue->text().toStdString())); });
    // Enter goes through the button, not straight to the check: click() does nothing on a disabled
    // button, so Enter is ignored too when no question is open.
    connect(PracticeValue, &QLineEdit::returnPressed, ButtonReply, &QPushButton::click);
    connect(ButtonShow, &QPushButton::clicked, this, [this] { Answered(Synced().Reveal()); });
    connect(ButtonExercise, &QPushButton::clicked, this, &TStepsWindow::NewExercise);
    connect(ButtonToMain, &QPushButton::clicked, this, &TStepsWindow::ToMain);
    connect(PracticeMode, &QCheckBox::toggled, this, &TStepsWindow::SetPractice);
    return PracticePanel;
}

// Gives both tables their row limits together, because an answer in one phase can change what the
// other may show. It has to run before a row is selected, as a row the model does not yet show
// cannot be selected.
void TStepsWindow::ShowVisibleRows()
{
    // All rows are -1: the model follows the rows it is given.
    const bool hiding = View.Hiding();
    TranslationModel->ShowRows(hiding ? View.VisibleRows(TPracticePhase::Translation) : -1);
    EvaluationModel->ShowRows(hiding ? View.VisibleRows(TPracticePhase::Evaluation) : -1);
}

bool TStepsWindow::Practising() const { return PracticeMode->isChecked(); }

TPracticePhase TStepsWindow::CurrentPhase() const
{
    // The tree tab counts as evaluation, as it does in CurrentView.
    return Tabs->currentIndex() == TranslationTab ? TPracticePhase::Translation : TPracticePhase::Evaluation;
}

const TPractice &TStepsWindow::CurrentPractice() const
{
    return View.Practice(CurrentPhase());
}

// Turning practice on starts both phases, whichever tab is open. Turning it off brings each table
// back to the step its practice had reached.
void TStepsWindow::SetPractice(bool on)
{
    // A running playback would go on calling MoveStep while the mode changes.
    Play(false);
    PracticePanel->setVisible(on);
    if (on) {
        StartPractice(TPracticePhase::Translation);
        StartPractice(TPracticePhase::Evaluation);
        return;
    }
    // Back to watching: every row, at the step the practice had reached.
    Synced();
    // The checkbox is already off when toggled arrives, so Practising() is false and SelectStep,
    // which refuses to move in practice, works here.
    for (TPracticePhase phase : {TPracticePhase::Translation, TPracticePhase::Evaluation}) {
        QTableView *view = phase == TPracticePhase::Translation ? TranslationView : EvaluationView;
        const int reached = View.StopPractice(phase);
        // Before SelectStep, which clamps to the model's row count: with 3 rows still showing, a
        // reached row 5 would end up as row 2.
        ShowVisibleRows();
        SelectStep(view, reached);
    }
    Redraw();
}

void TStepsWindow::StartPractice(TPracticePhase phase)
{
    View.StartPractice(phase);
    QTableView *view = phase == TPracticePhase::Translation ? TranslationView : EvaluationView;
    // The rows to come are what the student is asked to find.
    Synced();
    ShowVisibleRows();
    // With no current index Synced reports row -1 for this phase. SelectStep could not do this: it
    // clamps to row 0 and returns early in practice.
    view->setCurrentIndex({});
    view->clearSelection();
    // The two phases share this label, so starting either one wipes the verdict of the other.
    PracticeFeedback->clear();
    ShowPractice();
    Redraw();
}

// The question, its choices and the score, for the shown table's phase.
void TStepsWindow::ShowPractice()
{
    // Synced first passes on the open tab and the current rows, so the panel describes the table
    // now in front.
    const TStepPractice practice = Synced().PracticePanel();
    PracticeQuestion->setText(Text(practice.Question));
    for (int i = 0; i < Choices.size(); ++i) {
        QPushButton *button = Choices[i];
        // Matched by key, not by place in the list: choices with keys '1' and '3' show the first
        // and third buttons and leave the second hidden.
        const auto choice = std::find_if(practice.Choices.begin(), practice.Choices.end(),
                                         [i](const TStepChoice &c) { return c.Key == '1' + i; });
        button->setVisible(choice != practice.Choices.end());
        if (choice == practice.Choices.end())
            continue;
        button->setText(Text(choice->Button));
        button->setShortcut(QKeySequence(Qt::Key_1 + i)); // after the text, which sets a mnemonic or none
        button->setAccessibleName(Text(choice->Label));
        button->setAccessibleDescription(Text(choice->KeyName));
    }
    // The kind of question decides whether the box is visible, an open question whether it is
    // enabled; a typed question already closed leaves the box in view but greyed.
    PracticeValue->setVisible(practice.Typed);
    ButtonReply->setVisible(practice.Typed);
    PracticeValue->setEnabled(practice.Asking);
    ButtonReply->setEnabled(practice.Asking);
    ButtonShow->setEnabled(practice.Asking);
    PracticeScore->setText(Text(practice.Score));
    PracticeOperands->setText(Text(practice.Operands));
    PracticeOperands->setVisible(!practice.Operands.empty());
    PracticeTally->setText(Text(practice.Tally));
    PracticeTally->setVisible(!practice.Tally.empty());
    ButtonToMain->setVisible(practice.ToMain);
}

// The common end of a chosen, a typed and a revealed answer: shows the verdict, opens the row if
// there is one, then brings the panel and the pictures up to date.
void TStepsWindow::Answered(const TStepFeedback &feedback)
{
    // Taken before the tab can turn below, because feedback.Row belongs to the table that was
    // asked about.
    const TPracticePhase phase = CurrentPhase();
    PracticeFeedback->setText(Text(feedback.Text));
    Announce(this, PracticeFeedback->text());
    QPalette feedbackPalette = PracticeFeedback->palette();
    // The third tone takes the window's own colour, so that green or red from the answer before
    // does not stay.
    feedbackPalette.setColor(QPalette::WindowText, feedback.Tone == TStepTone::Right   ? QColor(27, 122, 43)
                                                   : feedback.Tone == TStepTone::Wrong ? QColor(176, 0, 32)
                                                                                       : palette().color(QPalette::WindowText));
    PracticeFeedback->setPalette(feedbackPalette);

    // A negative row opens nothing, and the typed text then stays in the box.
    if (feedback.Row >= 0) {
        QTableView *view = phase == TPracticePhase::Translation ? TranslationView : EvaluationView;
        ShowVisibleRows();
        // Set before selectRow, whose currentRowChanged signal runs UpdateMarks and so
        // UpdatePictures, which reads the flag once and clears it.
        Animate = true; // the revealed step moves the stack
        // Selected directly, since SelectStep does nothing in practice.
        view->selectRow(feedback.Row);
        view->scrollTo(view->model()->index(feedback.Row, 0));
        PracticeValue->clear();
    }
    // The evaluation's rows and its tree may open now that the translation is done.
    ShowVisibleRows();
    // No row index equals -2, and -1 already means no row, so UpdatePictures takes the evaluation
    // as moved and draws its stack and tree again even if its row is the same.
    DrawnEvaluation = -2;
    // Turning the tab runs the currentChanged handler at once. The calls below are still needed
    // when the tab stays where it is.
    if (feedback.ToEvaluation)
        Tabs->setCurrentIndex(EvaluationTab);
    ShowPractice();
    UpdateMarks();
    // The phase is asked for again because the tab may just have turned to the evaluation.
    if (CurrentPhase() == TPracticePhase::Evaluation && Synced().PracticePanel().Asking)
        PracticeValue->setFocus();
}

void TStepsWindow::NewExercise()
{
    // The combo box's data holds 1, 2 or 3, not the item's index.
    const int level = ExerciseLevel->currentData().toInt();
    // A number short enough to write down: the same exercise comes again from it.
    const auto seed = static_cast<std::uint64_t>(QRandomGenerator::global()->bounded(1, 1000000));
    // Built by the step view's own translator: the main window stays as the student left it.
    const TStepExercise exercise = View.NewExercise(level, seed);
    // Reload reads the entry View now holds; Refresh would return early or fetch the main window's
    // report instead.
    Reload();
    // Reload restarts a phase only if its model reports new rows; here both start over whatever it
    // reported.
    if (Practising()) {
        StartPractice(TPracticePhase::Translation);
        StartPractice(TPracticePhase::Evaluation);
    }
    // Note and colour come after StartPractice, which clears the label but leaves the last
    // verdict's colour.
    PracticeFeedback->setPalette(palette());
    PracticeFeedback->setText(Text(exercise.Note));
    Announce(this, PracticeFeedback->text());
}

void TStepsWindow::ToMain()
{
    // Text copies the expression, so the signal below carries its own string whatever View does
    // meanwhile.
    const QString expression = Text(View.HandOver());
    ShowPractice();
    PracticeFeedback->setPalette(palette());
    PracticeFeedback->setText(Text(View.HandOverNote()));
    // Sent last: a directly connected slot runs inside the emit and finds this window already
    // showing its note.
    emit ExpressionWanted(expression);
}
