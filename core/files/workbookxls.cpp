#include "core/files/workbook.h"

#include "core/model/errors.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryFile>

#include <freexl.h>

#include <cmath>

namespace pleq::files::workbook {

namespace {

// A workbook of reader results holds a few thousand cells; a sheet past this
// is no export (FreeXL itself refuses a sheet past 256 MiB of cells).
const double MaxCells = 4.0 * 1024 * 1024;

// FreeXL's handle, closed on every way out.
class XlsHandle
{
public:
    XlsHandle() = default;
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

[[noreturn]] void unreadable(const QString& fileName)
{
    throw Error(QStringLiteral("Файл «%1» — книга Excel в формате .xls, но прочитать её не удалось: она повреждена "
                               "или неполна; откройте её в программе электронных таблиц и сохраните лист с "
                               "оптическими плотностями как .xlsx или текст (CSV, TXT)")
                    .arg(fileName));
}

// The shortest text that reads back as the same double, in plain decimals
// for the magnitudes a plate holds: the text an .xlsx holds for that value.
QString numberText(double value)
{
    const double magnitude = std::fabs(value);
    if (value == 0 || (magnitude >= 1e-4 && magnitude < 1e16))
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'e', QLocale::FloatingPointShortest);
}

QString cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default: return {};
    }
}

} // namespace

bool isXls(const QByteArray& bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

QList<Sheet> readXls(const QByteArray& bytes, const QString& fileName)
{
    // FreeXL reads a file by its path: the bytes go to a file of our own.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QStringLiteral("Книгу Excel «%1» не удалось прочитать: нет места для временного файла (%2)")
                        .arg(fileName, file.errorString()));
    file.close();
    const QByteArray path = QFile::encodeName(file.fileName());

    XlsHandle book;
    if (freexl_open(path.constData(), book.out()) != FREEXL_OK)
        unreadable(fileName);
    unsigned int password = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK)
        unreadable(fileName);
    if (password != FREEXL_BIFF_PLAIN)
        throw Error(QStringLiteral("Файл «%1» — книга Excel в формате .xls, защищённая паролем: прочитать её нельзя; "
                                   "откройте её в программе электронных таблиц, снимите пароль или сохраните лист с "
                                   "оптическими плотностями как .xlsx или текст (CSV, TXT)")
                        .arg(fileName));
    unsigned int count = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        unreadable(fileName);

    QList<Sheet> sheets;
    for (unsigned short s = 0; s < count; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(book.get(), s, &name) != FREEXL_OK
            || freexl_select_active_worksheet(book.get(), s) != FREEXL_OK
            || freexl_worksheet_dimensions(book.get(), &rows, &columns) != FREEXL_OK)
            unreadable(fileName);
        if (double(rows) * double(columns) > MaxCells)
            throw Error(QStringLiteral("Файл «%1» — книга Excel в формате .xls, лист «%2» в %3 × %4 ячеек: это не "
                                       "экспорт ридера")
                            .arg(fileName, QString::fromUtf8(name), QString::number(rows), QString::number(columns)));
        SheetCells cells;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(book.get(), r, c, &cell) != FREEXL_OK)
                    unreadable(fileName);
                const QString text = cellText(cell);
                if (!text.isEmpty())
                    cells[int(r) + 1][c] = text;
            }
        }
        sheets.append({name ? QString::fromUtf8(name) : QString(), sheetText(cells)});
    }
    return sheets;
}

} // namespace pleq::files::workbook
