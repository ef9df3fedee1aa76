// A student with real keys and a real mouse (xdotool, through the X server)
// in the real windows on Xvfb, through a level-3 exercise and through
// «Проверить мой Полиз»: at every question no widget of either window holds
// the answer to it or to a later one. Every text a widget shows is read: the
// boxes, labels and buttons, every cell of the tables and the grids, the
// lines, the drawn stacks and the trees, on every tab.
#include "ExpressionTree.h"
#include "FormFixture.h"
#include "MarkedLine.h"
#include "StackView.h"
#include "SysUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace FormFixture;

namespace {

// Real input, as the X server delivers it to whichever window has the focus.
void X(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
    QTest::qWait(40);
}

void XKey(const QString &keys) { X({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

void XType(const QString &text)
{
    X({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), text});
}

void XClick(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    X({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
       QStringLiteral("click"), QStringLiteral("1")});
}

// Shown, or on a tab page the student can turn to.
bool OnScreen(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    return widget->window()->isVisible();
}

QString Texts(QWidget *window)
{
    QStringList texts;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!OnScreen(w))
            continue;
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            texts << combo->currentText();
        else if (auto *line = qobject_cast<TMarkedLine *>(w))
            texts << line->Text();
        else if (auto *stack = qobject_cast<TStackView *>(w))
            for (const std::string &item : stack->Change().Items)
                texts << QString::fromStdString(item);
        else if (auto *tree = qobject_cast<TExpressionTree *>(w))
            texts << tree->TextForm();
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < bar->count(); ++i)
                texts << bar->tabText(i);
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            const QAbstractItemModel *model = view->model();
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
                        texts << model->index(r, c).data(role).toString();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// Each POLIZ longer than the one shown, as the steps from `from` on build it:
// spaced, and joined where an operation keeps it from reading as a name.
QStringList PolizAnswers(const TReportEntry &entry, int from)
{
    const QString expression = QString::fromStdString(entry.Expression.str());
    QStringList answers;
    const int shown = from > 0 ? entry.Translation[static_cast<std::size_t>(from - 1)].PolizCount : 0;
    for (int k = std::max(shown + 1, 2); k <= static_cast<int>(entry.Poliz.size()); ++k) {
        QStringList entries;
        bool operation = false;
        for (int i = 0; i < k; ++i) {
            const QString text = QString::fromStdString(entry.Poliz[static_cast<std::size_t>(i)].Text.str());
            entries << text;
            operation = operation || (text.size() == 1 && QStringLiteral("+-*/^").contains(text));
        }
        // Written together, a POLIZ may read as a piece of the expression: «)003» of «)003*2».
        for (const QString &poliz : {entries.join(QLatin1Char(' ')), operation ? entries.join(QString()) : QString()})
            if (!poliz.isEmpty() && !expression.contains(poliz))
                answers << poliz;
    }
    return answers;
}

// The values the operations from `from` on put on the stack, where they read
// as nothing given or shown already (single precision may leave a value as it was).
QStringList ValueAnswers(const TReportEntry &entry, int from, const QString &given)
{
    QStringList answers, before;
    // A whole number up to the count of rows reads as a row's or a step's number.
    const auto counter = [&](const QString &value) {
        bool whole = false;
        const int n = value.toInt(&whole);
        return whole && n > 0 && n <= static_cast<int>(entry.Translation.size() + entry.Evaluation.size());
    };
    for (std::size_t r = 0; r < entry.Evaluation.size(); ++r) {
        const TEvaluationRow &row = entry.Evaluation[r];
        const QString value = row.Pushed() ? QString::fromStdString(FloatToStr(*row.Pushed())) : QString();
        if (static_cast<int>(r) < from)
            before << value;
        else if (row.IsOperation && !row.IsError && value.size() >= 2 && !counter(value) && !given.contains(value) &&
                 !before.contains(value))
            answers << value;
    }
    if (entry.Status == TReportStatus::Value)
        answers << QStringLiteral("Значение выражения: ");
    if (entry.Status == TReportStatus::Failed) // where it stops is the answer «ошибка»
        answers << QStringLiteral("остановится");
    return answers;
}

} // namespace

class PracticeOnScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    TStepsWindow *steps = nullptr;

    void ExpectNone(const QStringList &answers, const QString &when)
    {
        const QString shown = Texts(form.get()) + QLatin1Char('\n') + Texts(steps);
        for (const QString &answer : answers)
            QVERIFY2(!shown.contains(answer), qPrintable(when + QStringLiteral(": «") + answer + QStringLiteral("» on screen")));
    }

    // The student's own expression first; then the step window, a level-3 exercise.
    // Opened tells whether every step of it went through (a failure is reported in it).
    void OpenExercise(bool practice)
    {
        XClick(form->Edit1);
        XKey(QStringLiteral("ctrl+a"));
        XType(QStringLiteral("x+y"));
        XClick(form->Button1);
        QTRY_COMPARE(form->Edit3->text(), QStringLiteral("xy+"));
        XClick(form->ButtonSteps);
        QTRY_VERIFY(form->StepsWindow && form->StepsWindow->isVisible());
        steps = form->StepsWindow;
        // Beside the main window, so that a click lands on the window meant.
        steps->move(form->frameGeometry().right() + 20, 0);
        QTRY_VERIFY(QApplication::activeWindow() == steps);
        // «Новое упражнение» is on the practice's panel.
        XKey(QStringLiteral("ctrl+t"));
        QTRY_VERIFY(steps->PracticeMode->isChecked());
        XClick(steps->ExerciseLevel);
        QTRY_VERIFY(QApplication::activePopupWidget());
        XKey(QStringLiteral("End"));
        XKey(QStringLiteral("Return"));
        QTRY_COMPARE(steps->ExerciseLevel->currentData().toInt(), 3);
        XClick(steps->ButtonExercise);
        QTRY_VERIFY(!steps->StepView().FollowsMain());
        QTRY_VERIFY(QApplication::activeWindow() == steps);
        if (!practice) { // back to watching: the whole trace of the exercise
            XKey(QStringLiteral("ctrl+t"));
            QTRY_VERIFY(!steps->PracticeMode->isChecked());
        }
        Opened = true;
    }
    bool Opened = false;

private slots:
    void initTestCase()
    {
        PinCLocale();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("real keys need the X server: run with -platform xcb on Xvfb");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
    }
    void init()
    {
        form = OpenForm();
        form->move(0, 0);
    }
    void cleanup()
    {
        Opened = false;
        form.reset();
        steps = nullptr;
    }

    void practiceGivesNothingAway()
    {
        OpenExercise(true);
        QVERIFY(Opened);
        const TReportEntry entry = steps->StepView().Entry();
        const QString expression = QString::fromStdString(entry.Expression.str());
        // The exercise's number, said as it opens, is given too: it may read as a value to come.
        const QString given = expression + QLatin1Char(' ') + steps->PracticeOperands->text() + QLatin1Char(' ') +
                              steps->PracticeFeedback->text();
        QCOMPARE(form->Edit1->text(), QStringLiteral("x+y"));
        QCOMPARE(form->Edit3->text(), QStringLiteral("xy+"));

        const TPractice &translation = steps->StepView().Practice(TPracticePhase::Translation);
        while (!translation.Done()) {
            const int shown = translation.Revealed();
            const QStringList answers = PolizAnswers(entry, shown) + ValueAnswers(entry, 0, given);
            const QString step = QStringLiteral("translation step %1 of %2").arg(shown + 1).arg(expression);
            ExpectNone(answers, step);
            QStringList keys;
            for (QPushButton *choice : steps->Choices)
                if (choice->isVisible())
                    keys << choice->shortcut().toString();
            QVERIFY2(keys.size() >= 2, "a step with one possible move is not asked");
            // The keys in turn: a wrong one gets a hint that keeps the answer back.
            for (const QString &key : keys) {
                steps->PracticeFeedback->clear();
                XKey(key);
                QTRY_VERIFY(!steps->PracticeFeedback->text().isEmpty());
                if (translation.Revealed() > shown)
                    break;
                ExpectNone(answers, step + QStringLiteral(", after key ") + key);
            }
            QVERIFY(translation.Revealed() > shown);
        }

        // The evaluation's question comes on its tab, with the focus in its box.
        QTRY_COMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        const TPractice &evaluation = steps->StepView().Practice(TPracticePhase::Evaluation);
        while (!evaluation.Done()) {
            const int shown = evaluation.Revealed();
            ExpectNone(ValueAnswers(entry, shown, given), QStringLiteral("evaluation step %1 of %2").arg(shown + 1).arg(expression));
            QCOMPARE(QApplication::focusWidget(), steps->PracticeValue);
            const TEvaluationRow &row = entry.Evaluation[static_cast<std::size_t>(shown)];
            // Xvfb's keyboard has no Cyrillic letters to type «ошибка» with: a step that stops is shown by F2.
            const QString typed = row.Pushed() ? QString::fromStdString(FloatToStr(*row.Pushed())) : QString();
            if (typed.isEmpty()) {
                XKey(QStringLiteral("F2"));
            } else {
                XType(typed);
                QTRY_COMPARE(steps->PracticeValue->text(), typed);
                XKey(QStringLiteral("Return"));
            }
            QTRY_VERIFY2(evaluation.Revealed() > shown, qPrintable(typed + QStringLiteral(": ") + steps->PracticeFeedback->text()));
        }
        QVERIFY(steps->PracticeScore->text().contains(QStringLiteral("с первой попытки")));
        QVERIFY(steps->PracticeTally->text().contains(QStringLiteral("пройдено выражений 1")));
        // Nothing of it went to the main window; asked for, the expression does.
        QCOMPARE(form->Edit3->text(), QStringLiteral("xy+"));
        XClick(steps->ButtonToMain);
        QTRY_COMPARE(form->Edit1->text(), expression);
        QCOMPARE(form->Edit3->text(), QStringLiteral("xy+"));
    }

    void blindCheckGivesNothingAway()
    {
        OpenExercise(false);
        QVERIFY(Opened);
        const TReportEntry entry = steps->StepView().Entry();
        const QStringList answers = PolizAnswers(entry, 0);
        QString poliz;
        for (const TReportPolizEntry &p : entry.Poliz)
            poliz += (poliz.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(p.Text.str());
        QVERIFY2(Texts(steps).contains(poliz), "watching shows the trace");
        XClick(steps->StudentPoliz);
        QTRY_VERIFY(steps->StudentPoliz->hasFocus());
        ExpectNone(answers, QStringLiteral("the check begun"));
        XType(QStringLiteral("q w e"));
        XKey(QStringLiteral("Return"));
        QTRY_VERIFY(steps->CheckResult->text().startsWith(QStringLiteral("Элемент 1")));
        ExpectNone(answers, QStringLiteral("after a wrong check"));
        XKey(QStringLiteral("ctrl+a"));
        XType(poliz);
        XKey(QStringLiteral("Return"));
        QTRY_COMPARE(steps->CheckResult->text(), QStringLiteral("Верно"));
        QVERIFY2(Texts(steps).contains(poliz), "checked, the trace shows again");
    }
};

QTEST_MAIN(PracticeOnScreenTest)
#include "PracticeOnScreenTest.moc"
