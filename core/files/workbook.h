#pragma once

// The sheets of a spreadsheet workbook (.xlsx, or the older .xls) as text:
// each sheet's rows as lines of tab-separated cells, so that a reader export
// saved as a workbook is read by the same shapes as its text export. Internal
// to the import.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace pleq::files::workbook {

struct Sheet {
    QString name;
    QStringList lines; // row 1 first; a cell's text as the sheet shows its value ("0.101", "A", "Masked")
};

// A zip file (its first bytes "PK\3\4") holding a workbook's part xl/workbook.xml.
bool isXlsx(const QByteArray& bytes);

// The sheets of an .xlsx in the workbook's order. Throws Error naming
// `fileName` when the archive or its parts cannot be read.
QList<Sheet> readXlsx(const QByteArray& bytes, const QString& fileName);

// An OLE2 compound file (its first bytes D0 CF 11 E0 A1 B1 1A E1): an .xls.
bool isXls(const QByteArray& bytes);

// The sheets of an .xls (BIFF) in the workbook's order, read by FreeXL; a
// number cell as the shortest text that reads back as the same value, as an
// .xlsx holds it ("0.102"). Throws Error naming `fileName` when the workbook
// cannot be read (damaged, not a workbook) or is protected by a password.
QList<Sheet> readXls(const QByteArray& bytes, const QString& fileName);

// Cells by row and column (1-based rows, 0-based columns) as a sheet's lines.
using SheetCells = std::map<int, std::map<int, QString>>;
QStringList sheetText(const SheetCells& cells);

} // namespace pleq::files::workbook
