#include "table_csv.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "csv.h"
#include "weapons_dat.h"

namespace {

std::vector<Column> MakeColumns() {
    std::vector<Column> columns = {{"id", ColumnKind::kId, 0}, {"name", ColumnKind::kName, 0}};
    for (int k = 0; k < kStatCount; ++k) columns.push_back({stat_column_names[k], ColumnKind::kStat, k});
    for (int j = 0; j < kByteCount; ++j) columns.push_back({"val" + std::to_string(j), ColumnKind::kByte, j});
    columns.push_back({"name_bytes", ColumnKind::kNameBytes, 0});
    return columns;
}

}  // namespace

int& NumberCell(const Column& column, int row) {
    if (column.kind == ColumnKind::kStat) return stat_columns[column.index][row];
    if (column.kind == ColumnKind::kByte) return WeaponByte(row, column.index);
    return val_id[row];
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Two hex digits a byte, spaces between bytes: a spreadsheet takes it for
// text, never for a number.
std::string HexBytes(const char (&bytes)[kNameSize]) {
    std::string text;
    for (unsigned char b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", b);
        text += pair;
    }
    return text;
}

namespace {

// Spaces anywhere are ignored; empty is all zeros.
bool ParseHexBytes(std::string_view text, char (&bytes)[kNameSize]) {
    std::memset(bytes, 0, kNameSize);
    int digits = 0;
    for (char c : text) {
        if (c == ' ') continue;
        int d = HexDigit(c);
        if (d < 0 || digits == 2 * kNameSize) return false;
        bytes[digits / 2] = static_cast<char>(bytes[digits / 2] << 4 | d);
        ++digits;
    }
    return digits == 0 || digits == 2 * kNameSize;
}

// An optional sign and decimal digits. Values far past any range are held
// at a bound that is still out of range, so they can't overflow.
bool ParseWhole(std::string_view text, long long& value) {
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) negative = text[at++] == '-';
    if (at == text.size()) return false;
    value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        if (value < INT_MAX) value = value * 10 + (text[at] - '0');
    }
    if (negative) value = -value;
    return true;
}

class Problems {
public:
    explicit Problems(const std::string& file) : file_(file) {}

    void Add(int line, const std::string& what) { list_.push_back(file_ + ":" + std::to_string(line) + ": " + what); }
    void AddInColumn(int line, std::size_t field, const std::string& what) {
        const std::vector<Column>& columns = Columns();
        std::string name = field < columns.size() ? columns[field].name : "#" + std::to_string(field + 1);
        Add(line, "column " + name + ": " + what);
    }
    void AddForFile(const std::string& what) { list_.push_back(file_ + ": " + what); }

    // Reports each malformed field of the record and a wrong count of
    // `fields`; true when there was neither.
    bool WholeRecord(const CsvRecord& record, const char* fields) {
        bool whole = true;
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (record[i].problem.empty()) continue;
            AddInColumn(record[i].line, i, record[i].problem);
            whole = false;
        }
        if (whole && record.size() != Columns().size()) {
            Add(record[0].line, "expected " + std::to_string(Columns().size()) + " " + fields + ", got " +
                                    std::to_string(record.size()));
            whole = false;
        }
        return whole;
    }

    std::vector<std::string> List() && { return std::move(list_); }

private:
    const std::string& file_;
    std::vector<std::string> list_;
};

void CheckHeader(const CsvRecord& header, Problems& problems) {
    const std::vector<Column>& columns = Columns();
    if (!problems.WholeRecord(header, "columns in the header")) return;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (header[i].text != columns[i].name)
            problems.AddInColumn(header[i].line, i, "expected the header " + Quoted(columns[i].name) + ", got " +
                                                        Quoted(header[i].text));
}

// Checks every cell of a weapon line and stores the good ones in `row`.
void LoadRow(const CsvRecord& record, int row, Problems& problems) {
    const std::vector<Column>& columns = Columns();
    if (!problems.WholeRecord(record, "fields")) return;
    char name[kNameSize];
    bool name_read = false, stored_bytes_read = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        int number = 0;
        char bytes[kNameSize];
        const std::string problem = ReadCell(column, record[i].text, number, bytes);
        if (!problem.empty()) {
            problems.AddInColumn(record[i].line, i, problem);
        } else if (column.kind == ColumnKind::kName) {
            std::memcpy(name, bytes, kNameSize);
            name_read = true;
        } else if (column.kind == ColumnKind::kNameBytes) {
            std::memcpy(val_name[row], bytes, kNameSize);
            stored_bytes_read = true;
        } else {
            NumberCell(column, row) = number;
        }
    }
    // As the editor's grid read: the text and its NUL over the stored bytes,
    // save that a name of all 16 bytes keeps them all.
    if (name_read && stored_bytes_read) {
        const std::size_t length = strnlen(name, kNameSize);
        std::memcpy(val_name[row], name, length);
        if (length < kNameSize) val_name[row][length] = '\0';
    }
}

}  // namespace

const std::vector<Column>& Columns() {
    static const std::vector<Column> columns = MakeColumns();
    return columns;
}

Range NumberRange(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::kId:
        return {SCHAR_MIN, SCHAR_MAX};  // the ID's low byte, signed
    case ColumnKind::kStat:
        return {0, (1 << (CHAR_BIT * kStatSize)) - 1};
    case ColumnKind::kByte:
        return {0, UCHAR_MAX};
    default:
        return {0, 0};
    }
}

std::string NameText(const char (&name)[kNameSize]) { return std::string(name, strnlen(name, kNameSize)); }

std::string ReadCell(const Column& column, std::string_view text, int& number, char (&bytes)[kNameSize]) {
    switch (column.kind) {
    case ColumnKind::kName:
        if (text.size() > kNameSize)
            return "a name has at most " + std::to_string(kNameSize) + " bytes, got " + std::to_string(text.size()) +
                   ": " + Quoted(text);
        if (text.find('\0') != std::string_view::npos) return "a name can't hold a NUL byte: " + Quoted(text);
        std::memset(bytes, 0, kNameSize);
        std::memcpy(bytes, text.data(), text.size());
        return "";
    case ColumnKind::kNameBytes:
        if (ParseHexBytes(text, bytes)) return "";
        return "expected " + std::to_string(kNameSize) + " bytes in hex or nothing, got " + Quoted(text);
    default: {
        Range range = NumberRange(column.kind);
        long long value = 0;
        if (ParseWhole(text, value) && value >= range.min && value <= range.max) {
            number = static_cast<int>(value);
            return "";
        }
        return "expected a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max) +
               ", got " + Quoted(text);
    }
    }
}

std::string CellText(const Column& column, int row) {
    switch (column.kind) {
    case ColumnKind::kName:
        return NameText(val_name[row]);
    case ColumnKind::kNameBytes:
        return HexBytes(val_name[row]);
    default:
        return std::to_string(NumberCell(column, row));
    }
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string CsvHeaderLine() {
    std::string line;
    for (const Column& column : Columns()) {
        if (!line.empty()) line += ',';
        AppendCsvField(line, column.name);
    }
    return line;
}

std::string DumpTableCsv() {
    const std::vector<Column>& columns = Columns();
    std::string csv = CsvHeaderLine() + '\n';
    for (int row = 0; row < kWeaponCount; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) csv += ',';
            AppendCsvField(csv, CellText(columns[i], row));
        }
        csv += '\n';
    }
    return csv;
}

std::vector<std::string> LoadTableCsv(std::string_view text, const std::string& file) {
    Problems problems(file);
    std::vector<CsvRecord> records = ParseCsv(text);
    if (records.empty()) {
        problems.AddForFile("no header line: the file is empty");
        return std::move(problems).List();
    }
    CheckHeader(records[0], problems);
    int rows = 0;
    for (std::size_t r = 1; r < records.size(); ++r, ++rows) {
        if (rows == kWeaponCount) {
            problems.Add(records[r][0].line, "more than " + std::to_string(kWeaponCount) + " weapon lines");
            break;
        }
        LoadRow(records[r], rows, problems);
    }
    if (rows < kWeaponCount)
        problems.AddForFile("expected " + std::to_string(kWeaponCount) + " weapon lines, got " + std::to_string(rows));
    return std::move(problems).List();
}
