#include "archivefixture.h"

#include "archive/location.h"
#include "core/files/projectfile.h"
#include "core/model/operations.h"
#include "gui/app/mainwindow.h"
#include "support/appsession.h"
#include "archive/archivesession.h"
#include "archive/archivewriter.h"
#include "gui/archive/journalmodel.h"
#include "gui/archive/journalwindow.h"
#include "gui/archive/runwindow.h"
#include "gui/calc/calculationwindow.h"
#include "support/recordingdialogs.h"
#include "support/texts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

using namespace pleq;
using namespace pleq::test;

namespace {

const QString ProtocolFixture = QStringLiteral(PLEQ_FILES_FIXTURES "/protocol/uncalculated");
const QString NotArchived = QStringLiteral("Протокол записан, но планшет не сохранен в архив. ");

// The seqs the journal lists, top down.
QList<qint64> listed(const JournalModel& model)
{
    QList<qint64> seqs;
    for (int row = 0; row < model.rowCount(); ++row)
        seqs << model.seq(row);
    return seqs;
}

} // namespace

// The archive in the windows: "Протокол" and "В архив" store the plate, a
// broken archive never costs the protocol, the journal lists, filters and
// sorts the runs in the database and opens one read-only.
class TestJournal : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<Session> m_session;
    Project* m_project = nullptr;
    std::unique_ptr<MainWindow> m_window;
    QString m_previousDir;

    QString archivePath() const { return m_dir->filePath(QStringLiteral("archive.sqlite")); }
    void start(const QString& archive)
    {
        qputenv("PLEQ_ARCHIVE", archive.toUtf8());
        m_session = test::makeSession();
        m_project = &m_session->project();
        m_window = std::make_unique<MainWindow>(*m_session);
    }
    void trigger(const char* name) { m_window->findChild<QAction*>(QLatin1String(name))->trigger(); }
    // "Журнал планшетов" opened, its first read told (the journal reads on a worker).
    JournalWindow* openJournal()
    {
        trigger("menu.archive.journal");
        const QPointer<JournalWindow> journal = m_window->journal();
        (void)QTest::qWaitFor([&] { return !journal || !journal->loading(); }, 10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // a journal whose read failed closed
        return journal;
    }
    // Waits for the reads a change of the journal gave.
    static bool settled(JournalWindow* journal)
    {
        return QTest::qWaitFor([journal] { return !journal->loading(); }, 10000);
    }
    void pressProtocolButton()
    {
        m_window->calculationWindow()->findChild<QPushButton*>(QStringLiteral("calc.protocol"))->click();
    }

    // Four runs of two workstations' executors, kits, days and samples.
    void fillArchive()
    {
        Archive archive(ArchiveLocation::parse(archivePath()));
        RunRecord r1 = plateRun(QStringLiteral("Утро"), 0);       // kit 02, Иванова, Корова 17/18, 1 Dec
        RunRecord r2 = plateRun(QStringLiteral("Овцы"), 24 * 60); // 2 Dec
        r2.kit = Kit::K03;
        r2.executor = QStringLiteral("Петров");
        r2.samples = {{QStringLiteral("1"), QStringLiteral("Овца 5"), QStringLiteral("2")}};
        r2.messages = {QStringLiteral("Не верное значение коэффициента (C+).")};
        RunRecord r3 = plateRun(QStringLiteral("Вечер"), 4 * 24 * 60 + 600); // 5 Dec 20:00 +03
        r3.executor = QStringLiteral("Петров");
        r3.samples = {{QStringLiteral("1"), QStringLiteral("Корова 99"), QStringLiteral("2")}};
        RunRecord r4 = plateRun(QStringLiteral("Козы"), 9 * 24 * 60); // 10 Dec
        r4.kit = Kit::K05;
        r4.samples = {{QStringLiteral("1"), QStringLiteral("Коза 1 (100%)"), QStringLiteral("2")}};
        for (RunRecord* r : {&r1, &r2, &r3, &r4})
            archive.append(*r);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<RecordingDialogs>();
        m_previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path())); // "Протокол" writes result.txt here
    }
    void cleanup()
    {
        m_window.reset();
        m_session.reset();
        m_project = nullptr;
        m_dialogs.reset();
        QDir::setCurrent(m_previousDir);
        qunsetenv("PLEQ_ARCHIVE");
        setArchiveLocationSetting({});
        m_dir.reset();
    }

    // "Протокол" writes result.txt as it always did and stores the run; a
    // broken archive leaves result.txt byte for byte the same and says which
    // archive failed and why.
    void protocolArchives_data()
    {
        QTest::addColumn<QString>("archive");    // in the temporary folder
        QTest::addColumn<QByteArray>("content"); // what stands there before; "dir": a folder
        QTest::addColumn<QString>("reason");     // empty: archived

        QTest::newRow("new archive") << "archive.sqlite" << QByteArray() << "";
        QTest::newRow("a folder") << "folder.sqlite" << QByteArray("dir") << "это папка, а не файл архива";
        QTest::newRow("not a database") << "notes.sqlite"
                                        << QByteArray("Журнал за декабрь, не база данных.\n").repeated(200)
                                        << "файл не является архивом (не база данных SQLite или поврежден)";
        QTest::newRow("a place with a password")
            << "postgresql://lab:secret@server/pleq" << QByteArray() << "пароль в адресе не хранится";
    }
    void protocolArchives()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const bool server = archive.startsWith(QLatin1String("postgresql:"));
        const QString path = server ? archive : m_dir->filePath(archive);
        if (content == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        start(path);
        m_window->openFile(ProtocolFixture + QStringLiteral("/project.plq"));
        QCOMPARE(m_dialogs->errors.join(QLatin1Char('\n')), QString()); // as one text, so that a failure shows it

        pressProtocolButton();
        const QByteArray golden = fileBytes(ProtocolFixture + QStringLiteral("/result.txt"));
        QVERIFY(!golden.isEmpty());
        QCOMPARE(fileBytes(m_dir->filePath(QStringLiteral("result.txt"))), golden);
        QCOMPARE(m_dialogs->openedFiles, QStringList{"result.txt"});
        QTRY_COMPARE(m_window->archive().writer().pending(), 0); // the archive writes off the window's thread
        if (reason.isEmpty()) {
            QCOMPARE(m_dialogs->errors, QStringList());
            Archive stored(ArchiveLocation::parse(path));
            QCOMPARE(stored.runCount(), 1);
            QCOMPARE(stored.run(1)->record.protocol, golden);
            QCOMPARE(stored.run(1)->record.plateName, m_project->plateName());
            return;
        }
        QCOMPARE(m_dialogs->errors.size(), 1);
        const QString message = m_dialogs->errors.first();
        QVERIFY2(message.startsWith(NotArchived), qPrintable(message));
        QVERIFY2(
            message.contains(server ? QStringLiteral("postgresql://lab@server/pleq") : QDir::toNativeSeparators(path)),
            qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("secret")), qPrintable(message));
        // Nothing of the broken file was replaced.
        if (!server && content != "dir")
            QCOMPARE(fileBytes(path), content);
    }

    // "В архив": the plate as it stands, without result.txt; the message
    // names the plate, the archive and the run's number.
    void archiveRunCommand()
    {
        start(archivePath());
        layKit02Plate(*m_project, QStringLiteral("Стадо 4"), QStringLiteral("0,1"));
        m_window->calculationWindow()->calculate();
        trigger("menu.archive.store");
        trigger("menu.archive.store");
        QTRY_COMPARE(m_window->archive().writer().pending(), 0); // the archive writes off the window's thread
        QCOMPARE(m_dialogs->errors, QStringList());
        QCOMPARE(m_dialogs->messages, QStringList({"Планшет «Стадо 4» записан в архив "
                                                       + QDir::toNativeSeparators(archivePath()) + " под номером 1.",
                                                   "Планшет «Стадо 4» записан в архив "
                                                       + QDir::toNativeSeparators(archivePath()) + " под номером 2."}));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("result.txt"))));
        Archive stored(ArchiveLocation::parse(archivePath()));
        QCOMPARE(stored.runCount(), 2);
        QCOMPARE(stored.run(2)->record.executor, QStringLiteral("Иванова А. П."));
        QCOMPARE(stored.verify().message, QStringLiteral("Все 2 записи архива целы."));

        // The menu "Архив" comes after the menus before it; "Правка" came later.
        const QList<QAction*> menus = m_window->menuBar()->actions();
        QCOMPARE(menus.at(3)->text(), QStringLiteral("Архив"));
        QCOMPARE(menus.at(3)->menu()->objectName(), QStringLiteral("menu.archive"));
    }

    // "В архив" stores the plate with the last "Расчет" that matches it: its
    // messages, or the error that stopped it; a plate changed since, or never
    // calculated, is stored as not checked. None of these reads as valid
    // save the first.
    void archivedRunCarriesItsCalculation_data()
    {
        QTest::addColumn<QString>("positive"); // the density of A1 (C+)
        QTest::addColumn<bool>("calculate");
        QTest::addColumn<QString>("editAfter"); // a density typed into H1 after "Расчет"; empty: none
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("calculated") << "0,1" << true << "" << QStringList{};
        QTest::newRow("stopped by an error")
            << "abc" << true << "" << QStringList{"'abc' is not a valid floating point value"};
        QTest::newRow("edited after the run")
            << "0,1" << true << "0,09"
            << QStringList{"Расчет не выполнен для планшета в этом виде: результаты не проверены."};
        QTest::newRow("never calculated")
            << "0,1" << false << ""
            << QStringList{"Расчет не выполнен для планшета в этом виде: результаты не проверены."};
    }
    void archivedRunCarriesItsCalculation()
    {
        QFETCH(QString, positive);
        QFETCH(bool, calculate);
        QFETCH(QString, editAfter);
        QFETCH(QStringList, messages);

        start(archivePath());
        layKit02Plate(*m_project, QStringLiteral("Стадо 5"), positive);
        if (calculate)
            m_window->calculationWindow()->calculate();
        if (!editAfter.isEmpty())
            changeDensityCell(*m_project, 1, 8, editAfter);
        m_dialogs->errors.clear();
        trigger("menu.archive.store");
        QTRY_COMPARE(m_window->archive().writer().pending(), 0);
        QCOMPARE(m_dialogs->errors, QStringList());
        Archive stored(ArchiveLocation::parse(archivePath()));
        QCOMPARE(stored.runCount(), 1);
        QCOMPARE(stored.run(1)->record.messages, messages);
    }

    // "Место архива ...": the text typed becomes the setting; a text that
    // names no archive is refused and the place stays.
    void archiveLocation()
    {
        qunsetenv("PLEQ_ARCHIVE");
        m_session = test::makeSession();
        m_project = &m_session->project();
        m_window = std::make_unique<MainWindow>(*m_session);
        const QString moved = m_dir->filePath(QStringLiteral("lab/archive.sqlite"));

        m_dialogs->nextTexts = QStringList{moved};
        trigger("menu.archive.location");
        QCOMPARE(m_dialogs->inputs.size(), 1);
        QVERIFY2(m_dialogs->inputs.first().endsWith(QLatin1String("|")), qPrintable(m_dialogs->inputs.first()));
        QCOMPARE(archiveLocationSetting(), moved);
        QCOMPARE(m_dialogs->messages, QStringList{"Архив: " + QDir::toNativeSeparators(moved)});
        trigger("menu.archive.store");
        QTRY_COMPARE(m_window->archive().writer().pending(), 0); // the archive writes off the window's thread
        QCOMPARE(m_dialogs->errors, QStringList());
        QVERIFY(QFile::exists(moved));

        m_dialogs->clear();
        m_dialogs->nextTexts = QStringList{"postgresql://lab:secret@server/pleq"};
        trigger("menu.archive.location");
        QCOMPARE(m_dialogs->inputs, QStringList{"Архив сейчас: " + QDir::toNativeSeparators(moved)
                                                + "\nФайл SQLite или адрес postgresql://пользователь@сервер/база "
                                                  "(пусто — место по умолчанию):|"
                                                + moved});
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY2(m_dialogs->errors.first().contains(QLatin1String("postgresql://lab@server/pleq")),
                 qPrintable(m_dialogs->errors.first()));
        QVERIFY(!m_dialogs->errors.first().contains(QLatin1String("secret")));
        QCOMPARE(archiveLocationSetting(), moved);

        m_dialogs->clear(); // cancelled: nothing changes
        trigger("menu.archive.location");
        QCOMPARE(archiveLocationSetting(), moved);
        QCOMPARE(m_dialogs->messages, QStringList());
    }

    // The journal lists what the database filters, in the order it sorts.
    void journalFilters_data()
    {
        QTest::addColumn<int>("kit");          // the kit box row; 0: all
        QTest::addColumn<QString>("executor"); // empty: all
        QTest::addColumn<QString>("search");
        QTest::addColumn<QDate>("from"); // invalid: open
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<qint64>>("seqs");

        const QDate none;
        QTest::newRow("all, newest first") << 0 << ""
                                           << "" << none << none << QList<qint64>{4, 3, 2, 1};
        QTest::newRow("kit 02") << 2 << ""
                                << "" << none << none << QList<qint64>{3, 1};
        QTest::newRow("executor") << 0 << "Петров"
                                  << "" << none << none << QList<qint64>{3, 2};
        QTest::newRow("kit and executor") << 2 << "Петров"
                                          << "" << none << none << QList<qint64>{3};
        QTest::newRow("sample name part") << 0 << ""
                                          << "Коров" << none << none << QList<qint64>{3, 1};
        QTest::newRow("case as typed") << 0 << ""
                                       << "коров" << none << none << QList<qint64>{};
        QTest::newRow("percent is a character") << 0 << ""
                                                << "100%" << none << none << QList<qint64>{4};
        QTest::newRow("underscore is a character") << 0 << ""
                                                   << "Коза_1" << none << none << QList<qint64>{};
        QTest::newRow("quote is a character") << 0 << ""
                                              << "x' OR '1'='1" << none << none << QList<qint64>{};
        QTest::newRow("2 to 5 December") << 0 << ""
                                         << "" << QDate(2026, 12, 2) << QDate(2026, 12, 5) << QList<qint64>{3, 2};
        QTest::newRow("from 6 December") << 0 << ""
                                         << "" << QDate(2026, 12, 6) << none << QList<qint64>{4};
        QTest::newRow("up to 1 December") << 0 << ""
                                          << "" << none << QDate(2026, 12, 1) << QList<qint64>{1};
    }
    void journalFilters()
    {
        QFETCH(int, kit);
        QFETCH(QString, executor);
        QFETCH(QString, search);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<qint64>, seqs);

        // The days are the machine's; the runs are at 10:00 and 20:00 UTC+3.
        qputenv("TZ", "Europe/Moscow");
        fillArchive();
        start(archivePath());
        JournalWindow* journal = openJournal();
        QVERIFY(journal);
        QCOMPARE(journal->objectName(), QStringLiteral("journalWindow"));
        QCOMPARE(m_dialogs->errors, QStringList());
        auto* executors = journal->findChild<QComboBox*>(QStringLiteral("journal.executor"));
        QCOMPARE(executors->count(), 3);
        QCOMPARE(executors->itemText(1), QStringLiteral("Иванова А. П."));

        journal->findChild<QComboBox*>(QStringLiteral("journal.kit"))->setCurrentIndex(kit);
        if (!executor.isEmpty())
            executors->setCurrentText(executor);
        journal->findChild<QLineEdit*>(QStringLiteral("journal.search"))->setText(search);
        if (from.isValid()) {
            journal->findChild<QDateEdit*>(QStringLiteral("journal.from"))->setDate(from);
            journal->findChild<QCheckBox*>(QStringLiteral("journal.fromOn"))->setChecked(true);
        }
        if (to.isValid()) {
            journal->findChild<QDateEdit*>(QStringLiteral("journal.to"))->setDate(to);
            journal->findChild<QCheckBox*>(QStringLiteral("journal.toOn"))->setChecked(true);
        }
        QVERIFY(settled(journal));
        QCOMPARE(m_dialogs->errors, QStringList());
        QCOMPARE(listed(*journal->model()), seqs);
        qunsetenv("TZ");
    }

    // A click on a column sorts in the database; "Обновить" shows what
    // another workstation stored meanwhile; the quality flags fill their column.
    void journalSortsAndRefreshes()
    {
        fillArchive();
        start(archivePath());
        JournalWindow* journal = openJournal();
        QVERIFY(journal);
        JournalModel& model = *journal->model();
        QCOMPARE(model.data(model.index(0, 1)).toString().size(), 16); // "10.12.2026 10:00" in local time
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("05"));
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("Козы"));
        QCOMPARE(model.data(model.index(0, 9)).toString(), QStringLiteral("да"));
        QCOMPARE(model.data(model.index(2, 9)).toString(), QStringLiteral("нет")); // run 2: a check failed
        QCOMPARE(model.data(model.index(2, 9), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));

        QHeaderView* header = journal->table()->horizontalHeader();
        header->setSortIndicator(int(JournalColumn::PlateName), Qt::AscendingOrder);
        QVERIFY(settled(journal));
        QCOMPARE(listed(model), (QList<qint64>{3, 4, 2, 1})); // Вечер, Козы, Овцы, Утро
        header->setSortIndicator(int(JournalColumn::Kit), Qt::DescendingOrder);
        QVERIFY(settled(journal));
        QCOMPARE(listed(model), (QList<qint64>{4, 2, 3, 1})); // 05, 03, then kit 02 newest first

        {
            Archive other(ArchiveLocation::parse(archivePath())); // another workstation
            RunRecord run = plateRun(QStringLiteral("Сосед"), 20);
            run.executor = QStringLiteral("Сидорова");
            other.append(run);
        }
        QCOMPARE(model.rowCount(), 4);
        journal->findChild<QPushButton*>(QStringLiteral("journal.refresh"))->click();
        QCOMPARE(journal->findChild<QLabel*>(QStringLiteral("journal.status"))->text(), QStringLiteral("Загрузка ..."));
        QVERIFY(settled(journal));
        QCOMPARE(journal->findChild<QLabel*>(QStringLiteral("journal.status"))->text(), QString());
        QCOMPARE(listed(model), (QList<qint64>{4, 2, 3, 5, 1}));
        // The chain's head under the table, saved as an anchor to a file.
        const QString head = journal->findChild<QLabel*>(QStringLiteral("journal.head"))->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^Голова цепочки \\(якорь: храните его вне архива\\): "
                                                   "5 2026-12-01T07:20:00\\.000Z [0-9a-f]{64}$"))
                     .match(head)
                     .hasMatch(),
                 qPrintable(head));
        const QString anchors = m_dir->filePath(QStringLiteral("anchors.txt"));
        m_dialogs->nextFileNames = QStringList{anchors};
        journal->findChild<QPushButton*>(QStringLiteral("journal.saveAnchor"))->click();
        const QString line = head.section(QStringLiteral("): "), 1);
        QCOMPARE(fileBytes(anchors), (line + QLatin1Char('\n')).toUtf8());
        QCOMPARE(m_dialogs->messages,
                 QStringList{"Якорь добавлен в " + QDir::toNativeSeparators(anchors) + ": " + line});
        QCOMPARE(journal->findChild<QComboBox*>(QStringLiteral("journal.executor"))->itemText(3),
                 QStringLiteral("Сидорова"));

        journal->setQcFlags({{2, {QStringLiteral("1-3s C+"), QStringLiteral("2-2s C-")}}});
        QCOMPARE(model.headerData(JournalModel::QcColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Контроль качества"));
        QCOMPARE(model.data(model.index(1, JournalModel::QcColumn)).toString(), QStringLiteral("1-3s C+, 2-2s C-"));
        QCOMPARE(model.data(model.index(0, JournalModel::QcColumn)).toString(), QString());
        QCOMPARE(m_dialogs->errors, QStringList());

        // A chain changed since it was shown: verified first, it gets no anchor.
        {
            PlainSql plain(archivePath());
            QCOMPARE(plain.run({"UPDATE run_wells SET density = '1,9' WHERE seq = 1 AND col = 1 AND row = 1"}),
                     QString());
        }
        m_dialogs->nextFileNames = QStringList{anchors};
        journal->findChild<QPushButton*>(QStringLiteral("journal.saveAnchor"))->click();
        QCOMPARE(m_dialogs->errors, QStringList{"Архив " + QDir::toNativeSeparators(archivePath())
                                                + ": якорь не записан, цепочка не цела: Запись 1 (планшет «Утро», "
                                                  "2026-12-01 10:00): содержимое изменено."});
        QCOMPARE(fileBytes(anchors), (line + QLatin1Char('\n')).toUtf8());
    }

    // The table reads the runs as it scrolls, a batch at a time, and opening
    // a run meanwhile does not end the reading.
    void journalReadsAsItScrolls()
    {
        {
            std::vector<RunRecord> runs;
            for (int i = 0; i < 600; ++i)
                runs.push_back(plateRun(QStringLiteral("Планшет %1").arg(i + 1), i));
            Archive(ArchiveLocation::parse(archivePath())).append(runs);
        }
        start(archivePath());
        JournalWindow* journal = openJournal();
        QVERIFY(journal);
        JournalModel& model = *journal->model();
        QCOMPARE(model.rowCount(), 256);
        QVERIFY(model.canFetchMore({}));
        QCOMPARE(model.seq(0), 600);

        journal->table()->selectRow(255);
        journal->openSelected();
        QTRY_VERIFY(journal->findChild<RunWindow*>());
        QCOMPARE(journal->findChild<RunWindow*>()->run().seq, 345);
        for (int batch = 0; batch < 2 && model.canFetchMore({}); ++batch) { // the view may have read one already
            model.fetchMore({});
            QVERIFY(settled(journal));
        }
        QCOMPARE(model.rowCount(), 600);
        QVERIFY(!model.canFetchMore({}));
        for (int row = 0; row < 600; row += 37)
            QCOMPARE(model.seq(row), 600 - row);
        QCOMPARE(model.seq(599), 1);
        QCOMPARE(m_dialogs->errors, QStringList());
    }

    // Enter opens the selected run: its plate, coloured results, protocol;
    // its project saved as stored, its results exported, its protocol printed.
    void runWindow()
    {
        const RunRecord record = plateRun(QStringLiteral("Утро"));
        Archive(ArchiveLocation::parse(archivePath())).append(record);
        start(archivePath());
        JournalWindow* journal = openJournal();
        QVERIFY(journal);
        journal->table()->setFocus();
        journal->table()->selectRow(0);
        QTest::keyClick(journal->table(), Qt::Key_Return);
        QTRY_VERIFY(journal->findChild<RunWindow*>(QStringLiteral("runWindow")));
        auto* run = journal->findChild<RunWindow*>(QStringLiteral("runWindow"));
        QCOMPARE(m_dialogs->errors, QStringList());
        QVERIFY2(run->findChild<QLabel*>(QStringLiteral("run.info"))->text().contains(QStringLiteral("Иванова А. П.")),
                 qPrintable(run->findChild<QLabel*>(QStringLiteral("run.info"))->text()));

        auto* layout = run->findChild<QTableWidget*>(QStringLiteral("run.layout"));
        QCOMPARE(layout->item(0, 0)->text(), QStringLiteral("C+"));
        QCOMPARE(layout->item(4, 0)->text(), QStringLiteral("1.1"));
        QCOMPARE(run->findChild<QTableWidget*>(QStringLiteral("run.densities"))->item(0, 0)->text(),
                 QStringLiteral("0,1"));
        // The result grid's colours: black for a control, red for a negative
        // sample, maroon for a doubtful one, green for a positive one.
        auto* results = run->findChild<QTableWidget*>(QStringLiteral("run.results"));
        const QList<std::tuple<int, QString, QColor>> cells = {
            {0, "0.1", QColor(0, 0, 0)},
            {4, "0.9 ", QColor(255, 0, 0)},
            {5, "(0.8)", QColor(128, 0, 0)},
            {6, "0.05", QColor(0, 128, 0)},
        }; // rows of column 1; the C locale's decimal point
        for (const auto& [row, text, colour] : cells) {
            QCOMPARE(results->item(row, 0)->text(), text);
            QCOMPARE(results->item(row, 0)->foreground().color(), colour);
        }
        const QString protocol = run->findChild<QPlainTextEdit*>(QStringLiteral("run.protocol"))->toPlainText();
        QVERIFY(protocol.contains(QStringLiteral("Корова 17")));

        // The project file as stored, byte for byte.
        const QString saved = m_dir->filePath(QStringLiteral("утро"));
        m_dialogs->nextFileNames = QStringList{saved};
        run->findChild<QPushButton*>(QStringLiteral("run.saveProject"))->click();
        QCOMPARE(m_dialogs->errors, QStringList());
        QCOMPARE(fileBytes(saved + QStringLiteral(".plq")), record.projectFile);

        // The results as the run stored them, in the form chosen.
        m_dialogs->nextFileNames = QStringList{m_dir->filePath(QStringLiteral("утро.csv"))};
        m_dialogs->nextFileTypes = QList<int>{1};
        run->findChild<QPushButton*>(QStringLiteral("run.export"))->click();
        QCOMPARE(m_dialogs->errors, QStringList());
        const QByteArray bytes = fileBytes(m_dir->filePath(QStringLiteral("утро.csv")));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "plate;exported;executor;kit;"));
        const QStringList csv = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(csv.size(), 10); // the header, eight wells, the end of the last line
        QCOMPARE(csv.at(5).section(QLatin1Char(';'), 2, 14),
                 QStringLiteral("Иванова А. П.;02;Набор «Зорвал-К»;;E1;1.1;sample;1;Корова 17;0,9;0,9;negative;yes"));

        run->findChild<QPushButton*>(QStringLiteral("run.print"))->click();
        QCOMPARE(m_dialogs->errors, QStringList());
        QCOMPARE(m_dialogs->printed.size(), 1);
    }

    // A journal of an archive that cannot open: the error box names it, no window.
    void journalOfBrokenArchive()
    {
        const QString path = m_dir->filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(path));
        start(path);
        QVERIFY(!openJournal());
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY2(m_dialogs->errors.first().contains(QDir::toNativeSeparators(path)),
                 qPrintable(m_dialogs->errors.first()));
    }
};

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
