#include "core/model/operations.h"
#include "core/model/project.h"
#include "gui/app/gridmodels.h"
#include "support/gridedits.h"

#include <QSignalSpy>
#include <QTest>

using namespace pleq;

// The grids on screen: the models over the project's values add the header
// cells, follow the project cell by cell and never write it.
class TestGridModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headers();
    void viewsCannotWrite_data();
    void viewsCannotWrite();
    void followCellByCell();
    void sampleRowsFollow();
};

namespace {

// A model's texts column by column, the header cells included.
QStringList columnMajorTexts(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int col = 0; col < model.columnCount(); ++col)
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, col).data().toString();
    return texts;
}

} // namespace

// The headers of the three plate grids; the corners keep their blank form.
void TestGridModels::headers()
{
    Project p;
    PlateGridModel* layout = plateLayoutModel(p, &p);
    PlateGridModel* densities = densityTableModel(p, &p);
    const QList<QAbstractItemModel*> grids{layout, densities, resultTableModel(p, &p)};
    for (QAbstractItemModel* g : grids) {
        QCOMPARE(g->rowCount(), 9);
        QCOMPARE(g->columnCount(), 13);
        QCOMPARE(g->index(0, 12).data().toString(), QStringLiteral("12"));
        QCOMPARE(g->index(8, 0).data().toString(), QStringLiteral("H"));
        QCOMPARE(g->flags(g->index(0, 3)), Qt::ItemIsEnabled); // a header cannot be chosen
        QCOMPARE(g->flags(g->index(4, 0)), Qt::ItemIsEnabled);
    }
    QCOMPARE(layout->index(0, 0).data().toString(), QStringLiteral(" - "));
    QCOMPARE(layout->index(5, 5).data().toString(), QStringLiteral(" - "));
    QVERIFY(densities->index(0, 0).data().toString().isEmpty());
    QCOMPARE(columnMajorTexts(SampleTableModel(p)), QStringList({"№", "1", "Проба ", "Проба №1", "Кол-во", "1"}));
    QCOMPARE(columnMajorTexts(*layout).mid(0, 10), QStringList({" - ", "A", "B", "C", "D", "E", "F", "G", "H", "1"}));
}

void TestGridModels::viewsCannotWrite_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("unlocked") << false;
    QTest::newRow("locked") << true;
}

// A view's typing reaches the project only as a window's command: the grid
// models refuse a write, locked or not.
void TestGridModels::viewsCannotWrite()
{
    QFETCH(bool, locked);
    Project p;
    p.setPlateLocked(locked);
    SampleTableModel samples(p);
    PlateGridModel* densities = densityTableModel(p, &p);
    for (QAbstractItemModel* g : QList<QAbstractItemModel*>{&samples, densities}) {
        QVERIFY(g->flags(g->index(1, 2)) & Qt::ItemIsEditable);
        QVERIFY(!g->setData(g->index(1, 2), QStringLiteral("0,7")));
    }
    QVERIFY(!(samples.flags(samples.index(1, 0)) & Qt::ItemIsEditable)); // the number column
    QVERIFY(!(plateLayoutModel(p, &p)->flags(plateLayoutModel(p, &p)->index(1, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(resultTableModel(p, &p)->flags(resultTableModel(p, &p)->index(1, 1)) & Qt::ItemIsEditable));
    QCOMPARE(p.sampleTable().cell(2, 1), QStringLiteral("1"));
    QCOMPARE(p.densityTable().cell(2, 1), QString());
}

// Only the wells that changed are told, so a view keeps its current cell; a
// project file's grids reset the model.
void TestGridModels::followCellByCell()
{
    Project p;
    PlateGridModel* densities = densityTableModel(p, &p);
    QSignalSpy changed(densities, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(densities, &QAbstractItemModel::modelReset);
    changeDensityCell(p, 3, 2, QStringLiteral("0,5")); // B3
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), densities->index(2, 3));
    QCOMPARE(densities->index(2, 3).data().toString(), QStringLiteral("0,5"));
    changeDensityCell(p, 3, 2, QStringLiteral("0,5"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reset.size(), 0);

    p.replaceGrids(p.plateLayout(), p.sampleTable(), PlateGrid());
    QCOMPARE(reset.size(), 1);
    QVERIFY(densities->index(2, 3).data().toString().isEmpty());
}

// Rows come and go at the end of the list; the cells that changed are told.
void TestGridModels::sampleRowsFollow()
{
    Project p;
    SampleTableModel samples(p);
    QSignalSpy inserted(&samples, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&samples, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&samples, &QAbstractItemModel::dataChanged);
    addSampleRow(p);
    addSampleRow(p);
    QCOMPARE(samples.rowCount(), 4);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 3);
    QCOMPARE(samples.index(3, 1).data().toString(), QStringLiteral("Проба №3"));
    deleteSampleRow(p, 1);
    QCOMPARE(samples.rowCount(), 3);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 3);
    QCOMPARE(samples.index(1, 1).data().toString(), QStringLiteral("Проба №2"));
    QCOMPARE(samples.index(2, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(changed.size(), 2); // the names of rows 1 and 2
}

QTEST_MAIN(TestGridModels)
#include "tst_gridmodels.moc"
