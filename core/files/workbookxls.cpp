#include "core/files/workbook.h"

#include "core/model/errors.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryFile>

#include <freexl.h>

#include <cmath>
#include <optional>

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

quint32 le32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// The compound file's directory as FreeXL 1.0.6 reads it without checks: its
// sector size, its FAT sectors listed in the header, and the directory chain,
// whose every entry's name must fit the entry's 64 bytes (FreeXL converts as
// many bytes as the entry says, past the entry). False for a file that does
// not hold to this: refused as damaged before FreeXL sees it.
bool directorySound(const QByteArray& bytes)
{
    if (bytes.size() < 512)
        return false;
    const quint16 shift = le16(bytes, 30);
    if (shift != 9 && shift != 12)
        return false;
    const qsizetype sector = qsizetype(1) << shift;
    const auto offset = [&](quint32 n) { return qsizetype(n + 1) * sector; };
    const quint32 fatSectors = le32(bytes, 44);
    if (fatSectors > 109 || le32(bytes, 72) != 0) // no DIFAT sectors in an export's workbook
        return false;
    const auto next = [&](quint32 n) -> std::optional<quint32> {
        const qsizetype perSector = sector / 4;
        const qsizetype fatIndex = qsizetype(n) / perSector;
        if (fatIndex >= qsizetype(fatSectors))
            return std::nullopt;
        const quint32 fat = le32(bytes, 76 + fatIndex * 4);
        const qsizetype at = offset(fat) + (qsizetype(n) % perSector) * 4;
        if (fat >= 0xFFFFFFFA || at + 4 > bytes.size())
            return std::nullopt;
        return le32(bytes, at);
    };
    quint32 dir = le32(bytes, 48);
    for (int count = 0; dir != 0xFFFFFFFE; ++count) {
        if (count > 4096 || dir >= 0xFFFFFFFA || offset(dir) + sector > bytes.size())
            return false;
        for (qsizetype e = offset(dir); e < offset(dir) + sector; e += 128) {
            if (le16(bytes, e + 64) > 64)
                return false;
        }
        const auto n = next(dir);
        if (!n)
            return false;
        dir = *n;
    }
    return true;
}

} // namespace

bool isXls(const QByteArray& bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

QList<Sheet> readXls(const QByteArray& bytes, const QString& fileName)
{
    if (!directorySound(bytes))
        unreadable(fileName);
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
