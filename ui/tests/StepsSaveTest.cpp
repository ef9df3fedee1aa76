// The step window's report: its tables as the report writes them, saved in
// each format, the format from the filter or the extension, an unwritable
// file, and the clipboard.
#include "ExpressionTree.h"
#include "FormFixture.h"
#include "MarkedLine.h"
#include "ReportFile.h"
#include "StepIcons.h"
#include "StepsModel.h"
#include "StepsWindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

using namespace FormFixture;

// Checks that the step window's report is the same wherever it comes out: in the window's table
// models, in the saved files and on the clipboard. The tests go through the real main window: an
// expression is built there, the step window opens on it, and its Snapshot() is passed to Report
// for the expected text. Format and file name are tested apart from saving, as ReportFileFor works
// on strings alone. The failure cases compare the folder before and after a refused save.
// TReportFormat is declared a metatype here so that it can be a column of the test data tables.
Q_DECLARE_METATYPE(TReportFormat)
Q_DECLARE_METATYPE(TStepSign)

class StepsSaveTest : public QObject, public TStepsFixture {
    Q_OBJECT

private slots:
    void initTestCase() { PinCLocale(); }
    // Qt Test calls init and cleanup around each data row too, so every row starts with a new
    // form.
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    // The window and the report show the same columns, and the same cells but
    // the value stack, which each medium joins its own way.
    void stepTablesAsTheReportWritesThem()
    {
        // In postfix order this is 1 3 / a +, which fixes the evaluation rows checked below: row 2
        // is the division and row 3 the operand a.
        Build("1/3+a");
        TypeIntoCell(form->StringGrid2, 1, 1, "2");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();

        // Markdown: «| heading | heading |» under each table's title.
        const QString markdown = QString::fromStdString(Report(TReportFormat::Markdown, steps->Snapshot()));
        // Takes the first line that starts with a bar after the title and cuts two characters from
        // each end: "| A | B |" has 9 characters, mid(2, 5) leaves "A | B", and the split gives A
        // and B. A missing title gives an empty list, which then fails the comparison with the
        // model's headings.
        const auto mdHeadings = [&](const QString &title) {
            const qsizetype at = markdown.indexOf(QStringLiteral("### ") + title + QStringLiteral("\n\n"));
            if (at < 0)
                return QStringList();
            const qsizetype from = markdown.indexOf(QLatin1Char('|'), at);
            const QString line = markdown.mid(from, markdown.indexOf(QLatin1Char('\n'), from) - from);
            return line.mid(2, line.size() - 4).split(QStringLiteral(" | "));
        };
        const auto headings = [](const QAbstractItemModel *model) {
            QStringList list;
            for (int c = 0; c < model->columnCount(); ++c)
                list << model->headerData(c, Qt::Horizontal).toString();
            return list;
        };
        const QAbstractItemModel *translation = steps->TranslationView->model();
        const QAbstractItemModel *evaluation = steps->EvaluationView->model();
        QCOMPARE(headings(translation), mdHeadings(QStringLiteral("Трансляция")));
        QCOMPARE(headings(evaluation), mdHeadings(QStringLiteral("Вычисление")));
        // Ties the column constant to its heading: the two heading lists could agree even if the
        // columns had been reordered, and the checks by column below would then read the wrong
        // cells.
        QCOMPARE(headings(evaluation).at(TEvaluationModel::EntryColumn), QStringLiteral("Элемент"));

        // CSV: the step tables are the last two; no cell here holds a comma or a quote.
        const QStringList tables =
            QString::fromStdString(Report(TReportFormat::Csv, steps->Snapshot())).split(QStringLiteral("\r\n\r\n"));
        // Tables are separated by a blank line, so the count must hold before tables 5 and 6 can
        // be taken as translation and evaluation.
        QCOMPARE(tables.size(), 7);
        const auto csvRows = [&](int table) {
            QList<QStringList> rows;
            // Skipping empty parts drops the line end after the last row. The split at commas
            // below keeps empty cells, so later cells stay in their columns.
            for (const QString &line : tables.at(table).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                rows << line.split(QLatin1Char(','));
            return rows;
        };
        // CSV writes text that begins as a formula does, as + does, after an apostrophe.
        const auto shown = [](const QString &cell) {
            return cell.startsWith(QLatin1Char('\'')) ? cell.mid(1) : cell;
        };
        // Row 0 of the CSV is the heading, hence the + 1 in the count and in the row index. A
        // failed QCOMPARE returns from the lambda, so a size mismatch stops before csv.at(r + 1)
        // could run past the end. Passing -1 as skipped compares every column, since c starts at
        // 0.
        const auto compareRows = [&](const QAbstractItemModel *model, const QList<QStringList> &csv, int skipped) {
            QCOMPARE(csv.size(), model->rowCount() + 1);
            QCOMPARE(csv.at(0).mid(1), headings(model).mid(1)); // CSV names the table in its first heading
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    if (c != skipped)
                        QCOMPARE(model->data(model->index(r, c)).toString(), shown(csv.at(r + 1).at(c)));
        };
        compareRows(translation, csvRows(5), -1);
        compareRows(evaluation, csvRows(6), TEvaluationModel::StackColumn);
        // Operand rows carry bits too, and a rounded row its mark.
        QCOMPARE(Row(evaluation, 3, {TEvaluationModel::EntryColumn, TEvaluationModel::RoundedColumn,
                                     TEvaluationModel::BitsColumn}),
                 (QStringList{"a", "", "40000000"}));
        // 1/3 has no finite binary fraction, so the division is marked as rounded; 3EAAAAAB is the
        // nearest single-precision value. The 2 in a is exact, so its mark stays empty.
        QCOMPARE(Row(evaluation, 2, {TEvaluationModel::EntryColumn, TEvaluationModel::RoundedColumn,
                                     TEvaluationModel::BitsColumn}),
                 (QStringList{"/", "да", "3EAAAAAB"}));
    }

    // The marker is a piece of text known in advance. The byte comparison takes its expected value
    // from Report itself and would not notice a report with the wrong contents.
    void saveWritesEachFormat_data()
    {
        QTest::addColumn<TReportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("marker");
        QTest::newRow("Markdown") << TReportFormat::Markdown << "разбор.md" << "3 + 8 = 11";
        QTest::newRow("HTML") << TReportFormat::Html << "разбор.html" << "<html";
        QTest::newRow("CSV") << TReportFormat::Csv << "разбор.csv" << "a = 3 → в стек";
        QTest::newRow("JSON") << TReportFormat::Json << "разбор.json" << "3 + 8 = 11";
    }
    void saveWritesEachFormat()
    {
        QFETCH(TReportFormat, format);
        QFETCH(QString, name);
        QFETCH(QString, marker);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        QFile::remove(path);
        QList<Box> boxes;
        bool saved = false;
        boxes = CloseBoxes([&] { saved = steps->SaveTo(path, format); });
        QVERIFY(saved);
        QVERIFY(boxes.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The file is read without text mode, so a changed line end or an added byte order mark
        // would show as a difference.
        QCOMPARE(written, QByteArray::fromStdString(Report(format, steps->Snapshot())));
        QVERIFY(QString::fromUtf8(written).contains(marker));
        // fromJson returns a null document when parsing fails.
        if (format == TReportFormat::Json)
            QVERIFY(!QJsonDocument::fromJson(written).isNull());
        // Saved again over it: replaced whole.
        QVERIFY(steps->SaveTo(path, format));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    void formatFromTheFilterOrTheExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<TReportFormat>("format");
        const QString md = "Markdown (*.md)", html = "HTML (*.html *.htm)", csv = "CSV (*.csv)", json = "JSON (*.json)";
        QTest::newRow("extension and filter agree") << "/t/r.csv" << csv << "/t/r.csv" << TReportFormat::Csv;
        QTest::newRow("extension wins") << "/t/r.json" << md << "/t/r.json" << TReportFormat::Json;
        QTest::newRow("upper-case extension") << "/t/r.HTML" << json << "/t/r.HTML" << TReportFormat::Html;
        QTest::newRow("htm") << "/t/r.htm" << csv << "/t/r.htm" << TReportFormat::Html;
        QTest::newRow("no extension: the filter's") << "/t/r" << csv << "/t/r.csv" << TReportFormat::Csv;
        QTest::newRow("unknown extension kept") << "/t/r.txt" << json << "/t/r.txt" << TReportFormat::Json;
        QTest::newRow("no filter") << "/t/разбор" << "" << "/t/разбор.md" << TReportFormat::Markdown;
    }
    // A known extension decides the format in either case of letters, even against the filter.
    // Otherwise the filter decides: "/t/r" with the CSV filter becomes "/t/r.csv", while
    // "/t/r.txt" keeps its name and takes the filter's format. With neither, the result is
    // Markdown and ".md" is added.
    void formatFromTheFilterOrTheExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, fileName);
        QFETCH(TReportFormat, format);
        const TReportFile file = ReportFileFor(chosen, filter);
        QCOMPARE(file.FileName, fileName);
        QCOMPARE(file.Format, format);
        // The filters in the data must match entries of the dialog's list exactly, or the rows
        // would test strings the user can't choose. The empty filter is exempt.
        QVERIFY(filter.isEmpty() || ReportFilters().split(";;").contains(filter));
    }

    // None of these paths depends on permission bits, which an administrator account would bypass,
    // so the save fails whoever runs the test.
    void unwritableFileGivesAnErrorBox_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("folder that is a file") << "plain.txt/разбор.md";
        QTest::newRow("name of a folder") << "folder.md";
        QTest::newRow("missing folder") << "missing/разбор.md";
    }
    void unwritableFileGivesAnErrorBox()
    {
        QFETCH(QString, where);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            // The inner block closes the file, so it is on disk before the folder is listed.
            QFile plain(dir.filePath("plain.txt"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("folder.md"));
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString path = dir.filePath(where);

        // Starts as true so that only a false result from SaveTo can pass the check below.
        bool saved = true;
        const auto boxes = CloseBoxes([&] { saved = steps->SaveTo(path, TReportFormat::Markdown); });
        QVERIFY(!saved);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        // Plain text shows a path with markup characters in it literally.
        QCOMPARE(boxes.first().format, Qt::PlainText);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Не удалось сохранить «%1»: ").arg(path)),
                 qPrintable(boxes.first().text));
        QVERIFY(!boxes.first().text.endsWith(QStringLiteral(": "))); // the reason is there
        // Nothing left behind, not even a temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        // The listing above doesn't look inside folder.md, so a file left in there needs its own
        // check.
        QVERIFY(QDir(dir.filePath("folder.md")).isEmpty());
    }

    void copyPutsTheMarkdownOnTheClipboard()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        // Cleared first, so that the text read back can only come from this click.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(steps->ButtonCopy, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, QString::fromStdString(Report(TReportFormat::Markdown, steps->Snapshot())));
        QVERIFY(copied.contains(QStringLiteral("3 + 8 = 11")));
        QVERIFY(steps->CopyStatus->isVisible());
        QCOMPARE(steps->CopyStatus->text(), QStringLiteral("Отчёт скопирован"));
        QCOMPARE(steps->CopyStatus->textFormat(), Qt::PlainText);
        // A new command makes another report: the note goes.
        QApplication::setActiveWindow(form.get());
        // The step window stays open while the main window builds another expression, and the note
        // must be gone without anything being done in the step window.
        Build("a-b");
        QCOMPARE(steps->CopyStatus->text(), QString());
    }
};

// The class is declared in this .cpp file, so the moc output has to be included at its end for
// Q_OBJECT to link.
QTEST_MAIN(StepsSaveTest)
#include "StepsSaveTest.moc"
