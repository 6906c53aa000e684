#include "gui/app/gridmodels.h"

#include "core/model/project.h"

#include <algorithm>

namespace pleq {

namespace {

constexpr int HeaderCells = 1; // row 0 and column 0

bool isHeader(const QModelIndex& index)
{
    return index.row() < HeaderCells || index.column() < HeaderCells;
}

Qt::ItemFlags cellFlags(const QModelIndex& index, bool editable)
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isHeader(index))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool shown(const QModelIndex& index, int role)
{
    return index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole);
}

} // namespace

PlateGridModel::PlateGridModel(const Project& project, Grid grid, Changed changed, const QString& corner, bool editable,
                               QObject* parent)
    : QAbstractTableModel(parent)
    , m_project(project)
    , m_grid(grid)
    , m_corner(corner)
    , m_editable(editable)
    , m_shown((project.*grid)())
{
    connect(&project, changed, this, &PlateGridModel::update);
    connect(&project, &Project::gridsReplaced, this, &PlateGridModel::reset);
}

int PlateGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PlateGrid::Rows + HeaderCells;
}

int PlateGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PlateGrid::Columns + HeaderCells;
}

QVariant PlateGridModel::data(const QModelIndex& index, int role) const
{
    if (!shown(index, role))
        return {};
    const int row = index.row();
    const int col = index.column();
    if (row == 0 && col == 0)
        return m_corner;
    if (row == 0)
        return QString::number(col);
    if (col == 0)
        return PlateGrid::rowLetter(row);
    return m_shown.cell(col, row);
}

Qt::ItemFlags PlateGridModel::flags(const QModelIndex& index) const
{
    return cellFlags(index, m_editable);
}

void PlateGridModel::update()
{
    const PlateGrid before = m_shown;
    m_shown = (m_project.*m_grid)();
    for (int col = 1; col <= PlateGrid::Columns; ++col) {
        for (int row = 1; row <= PlateGrid::Rows; ++row) {
            const QString& was = before.cell(col, row);
            const QString& is = m_shown.cell(col, row);
            if (was != is || was.isNull() != is.isNull()) {
                const QModelIndex i = index(row, col);
                Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
            }
        }
    }
}

void PlateGridModel::reset()
{
    beginResetModel();
    m_shown = (m_project.*m_grid)();
    endResetModel();
}

SampleTableModel::SampleTableModel(const Project& project, QObject* parent)
    : QAbstractTableModel(parent)
    , m_project(project)
    , m_shown(project.sampleTable())
{
    connect(&project, &Project::sampleTableChanged, this, &SampleTableModel::update);
    connect(&project, &Project::gridsReplaced, this, &SampleTableModel::reset);
}

int SampleTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown.count() + HeaderCells;
}

int SampleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : SampleTable::Columns;
}

QVariant SampleTableModel::data(const QModelIndex& index, int role) const
{
    if (!shown(index, role))
        return {};
    if (index.row() == 0)
        return SampleTable::headerText(index.column());
    return m_shown.cell(index.column(), index.row());
}

Qt::ItemFlags SampleTableModel::flags(const QModelIndex& index) const
{
    return cellFlags(index, true);
}

void SampleTableModel::update()
{
    const SampleTable before = m_shown;
    const SampleTable& now = m_project.sampleTable();
    const int was = before.count();
    const int is = now.count();
    if (is > was) {
        beginInsertRows({}, was + HeaderCells, is);
        m_shown = now;
        endInsertRows();
    } else if (is < was) {
        beginRemoveRows({}, is + HeaderCells, was);
        m_shown = now;
        endRemoveRows();
    } else {
        m_shown = now;
    }
    for (int row = 1; row <= std::min(was, is); ++row) {
        for (int col = 0; col < SampleTable::Columns; ++col) {
            if (before.cell(col, row) != now.cell(col, row)) {
                const QModelIndex i = index(row, col);
                Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
            }
        }
    }
}

void SampleTableModel::reset()
{
    beginResetModel();
    m_shown = m_project.sampleTable();
    endResetModel();
}

PlateGridModel* plateLayoutModel(const Project& project, QObject* parent)
{
    return new PlateGridModel(project, &Project::plateLayout, &Project::plateLayoutChanged, Project::EmptyWell, false,
                              parent);
}

PlateGridModel* densityTableModel(const Project& project, QObject* parent)
{
    return new PlateGridModel(project, &Project::densityTable, &Project::densityTableChanged, QString(), true, parent);
}

PlateGridModel* resultTableModel(const Project& project, QObject* parent)
{
    return new PlateGridModel(project, &Project::resultTable, &Project::resultTableChanged, QString(), false, parent);
}

} // namespace pleq
