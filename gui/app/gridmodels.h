#pragma once

#include "core/model/grids.h"

#include <QAbstractTableModel>

namespace pleq {

class Project;

// The project's grids on screen: read-only models over its values that add
// the fixed header cells. Only the wells can be selected, and only in an
// editable grid can they be typed into. A view never writes the project: the
// models refuse setData, and a typed cell goes to the window's edit
// (GridDelegate::setCellCommit), a command over a core operation, which the
// plate lock refuses while the reader fills the plate. A change of the value
// reaches the view cell by cell, so that it keeps its current cell; a project
// file opened resets the model.

// A plate grid of 13 x 9 cells: the corner, "1".."12" in row 0, "A".."H" in
// column 0 and the wells at (row 1..8, column 1..12).
class PlateGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Grid = const PlateGrid& (Project::*)() const;
    using Changed = void (Project::*)();

    PlateGridModel(const Project& project, Grid grid, Changed changed, const QString& corner, bool editable,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void update();
    void reset();

    const Project& m_project;
    Grid m_grid;
    QString m_corner;
    bool m_editable;
    PlateGrid m_shown; // the value the view shows
};

// The sample list: the header row "№", "Проба ", "Кол-во", then one row per
// sample (its number, name and quantity); the number column is fixed.
class SampleTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SampleTableModel(const Project& project, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void update();
    void reset();

    const Project& m_project;
    SampleTable m_shown;
};

// The models of the four grids.
PlateGridModel* plateLayoutModel(const Project& project, QObject* parent);
PlateGridModel* densityTableModel(const Project& project, QObject* parent);
PlateGridModel* resultTableModel(const Project& project, QObject* parent);

} // namespace pleq
