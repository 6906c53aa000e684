#include "core/model/errors.h"
#include "core/kits/catalogue.h"
#include "core/model/project.h"
#include "support/resultwells.h"
#include "support/gridedits.h"
#include "support/summarytext.h"

#include <QSignalSpy>
#include <QTest>

using namespace pleq;

class TestProject : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void kitChange_data();
    void kitChange();
    void resets();
    void toInt_data();
    void toInt();
};

void TestProject::initialState()
{
    const Project p;
    QCOMPARE(p.kitRow(), kitRows().at(0));
    QCOMPARE(p.caption(), QStringLiteral("Проект [01 - Набор «Зорвал-SR»]"));
    QCOMPARE(p.plateName(), QStringLiteral("Новый"));
    QVERIFY(!p.horizontal());
    QCOMPARE(p.material(), Material::Serum);
    QCOMPARE(p.plateLayout().cell(5, 5), QStringLiteral(" - "));
    QVERIFY(p.densityTable().cell(5, 5).isEmpty());
    QVERIFY(p.resultTable().cell(3, 3).isEmpty());
    QCOMPARE(p.sampleTable().count(), 1);
    QCOMPARE(p.sampleTable().sample(1), (SampleRow{"1", "Проба №1", "1"}));
    for (int slot = 1; slot <= 10; ++slot)
        QCOMPARE(p.summary().at(slot), SummaryValue({"", "-", "", SummaryColor::Default, true, slot}));
}

void TestProject::kitChange_data()
{
    // clang-format off
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("material");
    QTest::addColumn<bool>("horizontalOffered");
    QTest::newRow("01") << 0 << 1 << false << true;
    QTest::newRow("02") << 1 << 2 << false << true;
    QTest::newRow("03") << 2 << 3 << false << true;
    QTest::newRow("04") << 3 << 4 << true << true;
    QTest::newRow("05") << 4 << 5 << true << false;
    // clang-format on
}

void TestProject::kitChange()
{
    QFETCH(int, index);
    Project p;
    p.setHorizontal(true);
    p.setMaterial(Material::Milk);
    QSignalSpy kitSpy(&p, &Project::kitChanged);
    p.selectKit(Kit(index));
    QCOMPARE(kitSpy.count(), 1);
    QTEST(p.kitCode(), "code");
    QTEST(p.materialOffered(), "material");
    QTEST(p.horizontalOffered(), "horizontalOffered");
    QVERIFY(!p.horizontal());               // every kit change checks the vertical orientation
    QCOMPARE(p.material(), Material::Milk); // and keeps the material's item
    QCOMPARE(p.caption(), QStringLiteral("Проект [") + kitRows().at(index) + QStringLiteral("]"));
}

void TestProject::resets()
{
    Project p;
    test::setLayoutWell(p, 1, 1, QStringLiteral("S+"));
    test::setDensity(p, 1, 1, QStringLiteral("0,5"));
    test::setResult(p, 1, 1, 0.5, Verdict::Positive);
    p.setSummaryValue({"ratio", "(C-)/(C+) = ", "2", SummaryColor::Red, false, 7});
    p.resetSummary();
    // Colours and visibility stay.
    QCOMPARE(p.summary().at(7), SummaryValue({"", "-", "", SummaryColor::Red, false, 7}));
    QVERIFY(p.resultWells().at(1, 1).value);
    p.fillEmptyLayout();
    p.fillEmptyDensities();
    p.fillEmptyResults();
    QCOMPARE(p.plateLayout().cell(1, 1), QStringLiteral(" - "));
    QVERIFY(p.densityTable().cell(1, 1).isEmpty());
    QVERIFY(p.resultTable().cell(1, 1).isEmpty());
    QVERIFY(!p.resultWells().at(1, 1).value);
}

void TestProject::toInt_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1 = conversion error
    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("leading zero") << "01" << 1;
    QTest::newRow("sign") << "-3" << -3;
    QTest::newRow("plus") << "+4" << 4;
    QTest::newRow("leading blank") << " 7" << 7;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("trailing blank") << "7 " << -1;
    QTest::newRow("decimal") << "1.5" << -1;
    QTest::newRow("sign only") << "-" << -1;
    QTest::newRow("max") << "2147483647" << 2147483647;
    QTest::newRow("overflow") << "2147483648" << -1;
    QTest::newRow("huge") << "99999999999999999999" << -1;
    // clang-format on
}

void TestProject::toInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    if (value == -1) {
        try {
            pleq::toInt(text);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    } else {
        QCOMPARE(pleq::toInt(text), value);
    }
}

QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
