// The step window's practice: the steps asked one at a time, and new exercises.

#include "StepsWindow.h"

#include "Exercise.h"
#include "Messages.h"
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

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A practice text as the window shows it: a pasted name in it cut to a few hundred characters.
QString Status(std::string_view utf8) { return Text(Messages::ElidedQuotes(utf8)); }

constexpr int MaxChoices = 9; // keys 1..9

} // namespace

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
        button->hide();
        choiceRow->addWidget(button);
        Choices.append(button);
        connect(button, &QPushButton::clicked, this, [this, i] {
            const std::vector<TPracticeChoice> choices = CurrentPractice().Choices();
            if (static_cast<std::size_t>(i) < choices.size())
                Answered(PracticeOf(CurrentPhase()).Choose(choices[static_cast<std::size_t>(i)]));
        });
    }
    PracticeValue = new QLineEdit(PracticePanel);
    PracticeValue->setObjectName(QStringLiteral("PracticeValue"));
    PracticeValue->setAccessibleName(QStringLiteral("Вершина стека после шага"));
    PracticeValue->setPlaceholderText(QStringLiteral("Вершина стека после шага: число (0,5 или 0.5) или «ошибка»"));
    ButtonReply = new QPushButton(QStringLiteral("Ответить"), PracticePanel);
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
    PracticeFeedback->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PracticeScore = new QLabel(PracticePanel);
    PracticeScore->setObjectName(QStringLiteral("PracticeScore"));
    PracticeScore->setTextFormat(Qt::PlainText);

    ExerciseLevel = new QComboBox(PracticePanel);
    ExerciseLevel->setObjectName(QStringLiteral("ExerciseLevel"));
    ExerciseLevel->setAccessibleName(QStringLiteral("Уровень"));
    ExerciseLevel->addItem(QStringLiteral("1: две операции"), 1);
    ExerciseLevel->addItem(QStringLiteral("2: скобки, равные приоритеты"), 2);
    ExerciseLevel->addItem(QStringLiteral("3: ^, непарные скобки, имена-«числа»"), 3);
    auto *levelCaption = new QLabel(QStringLiteral("Уровень:"), PracticePanel);
    levelCaption->setBuddy(ExerciseLevel);
    ButtonExercise = new QPushButton(QStringLiteral("Новое упражнение"), PracticePanel);
    ButtonExercise->setObjectName(QStringLiteral("ButtonExercise"));
    ButtonExercise->setToolTip(QStringLiteral("Случайное выражение этого уровня со значениями переменных: "
                                              "в главное окно, как набранное, и сразу «Создать Полиз»"));
    auto *footer = new QHBoxLayout;
    footer->addWidget(PracticeScore, 1);
    footer->addWidget(levelCaption);
    footer->addWidget(ExerciseLevel);
    footer->addWidget(ButtonExercise);

    auto *layout = new QVBoxLayout(PracticePanel);
    layout->addWidget(PracticeQuestion);
    layout->addLayout(choiceRow);
    layout->addWidget(PracticeFeedback);
    layout->addLayout(footer);
    PracticePanel->hide();

    connect(ButtonReply, &QPushButton::clicked, this,
            [this] { Answered(PracticeOf(CurrentPhase()).Type(PracticeValue->text().toStdString())); });
    connect(PracticeValue, &QLineEdit::returnPressed, ButtonReply, &QPushButton::click);
    connect(ButtonShow, &QPushButton::clicked, this, [this] { Answered(PracticeOf(CurrentPhase()).Show()); });
    connect(ButtonExercise, &QPushButton::clicked, this, &TStepsWindow::NewExercise);
    connect(PracticeMode, &QCheckBox::toggled, this, &TStepsWindow::SetPractice);
    return PracticePanel;
}

void TStepsWindow::ShowRows(TPracticePhase phase, int count)
{
    if (phase == TPracticePhase::Translation)
        TranslationModel->ShowRows(count);
    else
        EvaluationModel->ShowRows(count);
}

bool TStepsWindow::Practising() const { return PracticeMode->isChecked(); }

TPracticePhase TStepsWindow::CurrentPhase() const
{
    return Tabs->currentIndex() == TranslationTab ? TPracticePhase::Translation : TPracticePhase::Evaluation;
}

TPractice &TStepsWindow::PracticeOf(TPracticePhase phase)
{
    return phase == TPracticePhase::Translation ? TranslationPractice : EvaluationPractice;
}

const TPractice &TStepsWindow::CurrentPractice() const
{
    return CurrentPhase() == TPracticePhase::Translation ? TranslationPractice : EvaluationPractice;
}

void TStepsWindow::SetPractice(bool on)
{
    Play(false);
    PracticePanel->setVisible(on);
    if (on) {
        StartPractice(TPracticePhase::Translation);
        StartPractice(TPracticePhase::Evaluation);
        return;
    }
    // Back to watching: every row, at the step the practice had reached.
    for (TPracticePhase phase : {TPracticePhase::Translation, TPracticePhase::Evaluation}) {
        TPractice &practice = PracticeOf(phase);
        QTableView *view = phase == TPracticePhase::Translation ? TranslationView : EvaluationView;
        ShowRows(phase, -1);
        const int reached = practice.Active() ? practice.Revealed() - 1 : 0;
        practice.Stop();
        SelectStep(view, std::max(0, reached));
    }
    UpdateMarks();
}

void TStepsWindow::StartPractice(TPracticePhase phase)
{
    TPractice &practice = PracticeOf(phase);
    practice.Start(State, phase);
    QTableView *view = phase == TPracticePhase::Translation ? TranslationView : EvaluationView;
    // The rows to come are what the student is asked to find.
    ShowRows(phase, 0);
    view->setCurrentIndex({});
    view->clearSelection();
    PracticeFeedback->clear();
    ShowPractice();
    UpdateMarks();
}

// The question, its choices and the score, for the shown table's phase.
void TStepsWindow::ShowPractice()
{
    const TPractice &practice = CurrentPractice();
    const bool translation = CurrentPhase() == TPracticePhase::Translation;
    const std::vector<TPracticeChoice> choices = practice.Active() ? practice.Choices() : std::vector<TPracticeChoice>();
    QString question;
    if (!practice.Active())
        question = State.Status == TReportStatus::Refused
                       ? QStringLiteral("Полиз не построен: решать нечего.")
                   : translation ? QStringLiteral("Решать нечего: введите выражение и нажмите «Создать Полиз».")
                                 : QStringLiteral("Решать нечего: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.");
    else if (practice.Done())
        question = QStringLiteral("Все шаги открыты.");
    else
        question = Status(practice.Question());
    PracticeQuestion->setText(question);
    for (int i = 0; i < Choices.size(); ++i) {
        QPushButton *button = Choices[i];
        const bool used = static_cast<std::size_t>(i) < choices.size();
        button->setVisible(used);
        if (!used)
            continue;
        const QString label = Text(choices[static_cast<std::size_t>(i)].Label);
        button->setText(QStringLiteral("%1  %2").arg(i + 1).arg(label));
        button->setShortcut(QKeySequence(Qt::Key_1 + i)); // after the text, which sets a mnemonic or none
        button->setAccessibleName(label);
        button->setAccessibleDescription(QStringLiteral("клавиша %1").arg(i + 1));
    }
    const bool asking = practice.Active() && !practice.Done();
    PracticeValue->setVisible(!translation);
    ButtonReply->setVisible(!translation);
    PracticeValue->setEnabled(asking);
    ButtonReply->setEnabled(asking);
    ButtonShow->setEnabled(asking);
    PracticeScore->setText(practice.Done() ? Text(practice.Score())
                           : practice.Active()
                               ? QStringLiteral("Открыто шагов: %1 из %2").arg(practice.Revealed()).arg(practice.Questions())
                               : QString());
}

void TStepsWindow::Answered(const TPracticeAnswer &answer)
{
    const TPracticePhase phase = CurrentPhase();
    const TPractice &practice = PracticeOf(phase);
    QString text;
    QColor colour(176, 0, 32);
    switch (answer.Verdict) {
    case TPracticeVerdict::Right:
        text = QStringLiteral("Верно. ");
        colour = QColor(27, 122, 43);
        break;
    case TPracticeVerdict::Wrong: text = QStringLiteral("Неверно. "); break;
    case TPracticeVerdict::Shown:
        text = QStringLiteral("Показано. ");
        colour = palette().color(QPalette::WindowText);
        break;
    }
    QString message = Status(answer.Message);
    if (!message.isEmpty())
        message[0] = message[0].toUpper(); // it follows a sentence's full stop
    text += message;
    if (practice.Done())
        text += QStringLiteral("\n") + Text(practice.Score());
    PracticeFeedback->setText(text);
    QPalette feedbackPalette = PracticeFeedback->palette();
    feedbackPalette.setColor(QPalette::WindowText, colour);
    PracticeFeedback->setPalette(feedbackPalette);

    if (answer.Verdict != TPracticeVerdict::Wrong && practice.Revealed() > 0) {
        QTableView *view = phase == TPracticePhase::Translation ? TranslationView : EvaluationView;
        const int row = practice.Revealed() - 1;
        ShowRows(phase, practice.Revealed());
        Animate = true; // the revealed step moves the stack
        view->selectRow(row);
        view->scrollTo(view->model()->index(row, 0));
        PracticeValue->clear();
    }
    ShowPractice();
    UpdateMarks();
    if (phase == TPracticePhase::Evaluation && !practice.Done())
        PracticeValue->setFocus();
}

void TStepsWindow::NewExercise()
{
    const int level = ExerciseLevel->currentData().toInt();
    // A number short enough to write down: the same exercise comes again from it.
    const auto seed = static_cast<std::uint64_t>(QRandomGenerator::global()->bounded(1, 1000000));
    const TExercise exercise = MakeExercise(level, seed);
    QList<QPair<QString, QString>> values;
    for (const TExerciseValue &value : exercise.Values)
        values.append({Text(value.Name), Text(value.Value)});
    emit ExerciseWanted(Text(exercise.Expression), values);
    // The main window has built it, and the practice has started over.
    PracticeFeedback->setPalette(palette());
    PracticeFeedback->setText(QStringLiteral("Упражнение уровня %1, номер %2; то же упражнение даёт "
                                             "arith-trace --exercises 1 --level %1 --seed %2")
                                  .arg(level)
                                  .arg(seed));
}
