/*
 * Converts the weapon table to and from CSV text. Columns() is the one ordered column list; dump
 * walks every row and column through CellText, while LoadTableCsv decodes the text to UTF-8, picks
 * the separator from the header, maps header fields to columns in a Layout with ReadHeader, then
 * LoadLines places each record and LoadRow writes its cells straight into the program's table
 * arrays through ReadCell and NumberCell. Problems gathers messages and notes, each prefixed with
 * file and line, into the CsvLoad that is returned. Records are written as they pass their checks,
 * so a load with problems can leave the table partly changed.
 */
#include "table_csv.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "csv.h"
#include "weapons_dat.h"
#include "windows1252.h"

namespace {

// Row, id and name come first, then one column per stat and per byte value, with name_bytes last;
// this order is the header CsvHeaderLine writes and the field order dump writes.
std::vector<Column> MakeColumns() {
    std::vector<Column> columns = {
        {"row", ColumnKind::kRow, 0}, {id_column_name, ColumnKind::kId, 0}, {"name", ColumnKind::kName, 0}};
    for (int k = 0; k < kStatCount; ++k) columns.push_back({stat_column_names[k], ColumnKind::kStat, k});
    for (int j = 0; j < kByteCount; ++j) columns.push_back({byte_column_names[j], ColumnKind::kByte, j});
    columns.push_back({"name_bytes", ColumnKind::kNameBytes, 0});
    return columns;
}

}  // namespace

// Any kind other than stat or byte falls through to val_id, so callers pass only id, stat or byte
// columns; row and the name kinds are handled before this is reached.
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
        // `pair` holds a space, two digits and the NUL; the first byte gets no leading space, so
        // 0x41 then 0x00 begins "41 00".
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
        // A 33rd digit fails here, before anything is written past the 16th byte.
        if (d < 0 || digits == 2 * kNameSize) return false;
        // Each digit shifts into its byte's low four bits: "4" then "1" makes 0x04, then 0x41. A
        // space may even fall between the two digits of one byte.
        bytes[digits / 2] = static_cast<char>(bytes[digits / 2] << 4 | d);
        ++digits;
    }
    // A partial count such as 3 digits fails; only no digits or exactly 32 are accepted.
    return digits == 0 || digits == 2 * kNameSize;
}

// An optional sign and decimal digits. Values far past any range are held
// at a bound that is still out of range, so they can't overflow.
bool ParseWhole(std::string_view text, long long& value) {
    std::size_t at = 0;
    bool negative = false;
    // `at` steps past a sign, so a lone "-" or "+" is rejected by the check that follows.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) negative = text[at++] == '-';
    if (at == text.size()) return false;
    value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        // Once the value reaches INT_MAX it stops growing, so "99999999999" ends just past INT_MAX
        // instead of growing without bound.
        if (value < INT_MAX) value = value * 10 + (text[at] - '0');
    }
    if (negative) value = -value;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // A last non-blank character always exists once a first one was found, so the length is never
    // negative.
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Stores a number cell's value, spaces around it ignored; otherwise says why
// it isn't one.
std::string ReadNumber(std::string_view cell, ColumnKind kind, int& value) {
    const Range range = NumberRange(kind);
    const std::string expected = "a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max);
    const std::string_view text = Trimmed(cell);
    if (text.empty()) return "the cell is empty, expected " + expected;
    long long number = 0;
    if (!ParseWhole(text, number) || number < range.min || number > range.max)
        return "expected " + expected + ", got " + Quoted(cell);
    value = static_cast<int>(number);
    return "";
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded; bytes above 127 must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The column of Columns() called `name` in any case, or -1.
int ColumnNamed(std::string_view name) {
    const std::vector<Column>& columns = Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (SameName(name, columns[c].name)) return static_cast<int>(c);
    return -1;
}

namespace {

// The header line's names are known, so the separator is the one of ',', ';'
// and tab that splits it into the most of them; ',' when none does.
char SeparatorOf(std::string_view text) {
    char best = ',';
    int most = 0;
    // Each candidate parses only the header record. The comparison is strict, so a tie keeps the
    // earlier separator; "row;id;name" gives one unknown field with ',' but three known ones with
    // ';', so ';' wins.
    for (char separator : {',', ';', '\t'}) {
        const std::vector<CsvRecord> header = ParseCsv(text, separator, 1);
        int known = 0;
        if (!header.empty())
            for (const CsvField& field : header[0]) known += ColumnNamed(field.text) >= 0;
        if (known > most) {
            most = known;
            best = separator;
        }
    }
    return best;
}

std::string CodePoint(char32_t c) {
    char text[12];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// A name cell's stored bytes, or why it has none.
std::string NameBytes(const std::string& cell, NameCoding coding, std::string& bytes) {
    const std::string limit = "a name has at most " + std::to_string(kNameSize);
    if (coding == NameCoding::kRaw) {
        bytes = cell;
    } else {
        bytes.clear();
        char32_t c = 0;
        for (std::size_t at = 0; NextUtf8(cell, at, c);) {
            const int b = Windows1252Byte(c);
            // U+FFFD is tested before the Windows-1252 lookup's result, so it gets its own message
            // whatever that lookup returns.
            if (c == 0xFFFD)
                return Quoted(cell) + " holds U+FFFD, the mark a program leaves where it couldn't read a " +
                       "character: type the name again";
            if (b < 0)
                return CodePoint(c) + " " + Quoted(Utf8(c)) +
                       " is not in Windows-1252, the names' encoding: " + Quoted(cell);
            bytes += static_cast<char>(b);
        }
        // Each Windows-1252 character is one byte, so the byte count is also the character count
        // here.
        if (bytes.size() > kNameSize)
            return limit + " characters, got " + std::to_string(bytes.size()) + ": " + Quoted(cell);
    }
    // Only raw names can reach this branch, as Windows-1252 names that are too long have already
    // returned.
    if (bytes.size() > kNameSize) {
        std::string why = limit + " bytes, got " + std::to_string(bytes.size());
        std::string as_characters;
        // The nested call uses the Windows-1252 path, which returns before this branch, so it goes
        // no deeper. Ten "é" make 20 UTF-8 bytes but 10 Windows-1252 bytes, so the message points
        // away from --raw-names.
        if (Utf8ErrorAt(cell) == std::string::npos && NameBytes(cell, NameCoding::kWindows1252, as_characters).empty())
            why += " in UTF-8 for its " + std::to_string(as_characters.size()) +
                   " characters, which fit without --raw-names";
        return why + ": " + Quoted(cell);
    }
    // NameText stops at the first NUL, so a NUL inside a name would cut it short when read back.
    if (bytes.find('\0') != std::string::npos) return "a name can't hold a NUL byte: " + Quoted(cell);
    return "";
}

// Where each column is in the file's lines.
struct Layout {
    std::vector<int> field;          // for each of Columns(), its field, or -1
    std::vector<std::string> names;  // for each field, what messages call it
    // Returns the field of the first column of that kind; it is used for the row column, the only
    // column of its kind.
    int Of(ColumnKind kind) const {
        for (std::size_t c = 0; c < field.size(); ++c)
            if (Columns()[c].kind == kind) return field[c];
        return -1;
    }
};

// Messages count fields from 1, so index 0 becomes "#1".
std::string FieldNumber(std::size_t field) { return "#" + std::to_string(field + 1); }

// Collects a load's problems and notes, each prefixed with the file and, where known, the line,
// until Result moves them out.
class Problems {
public:
    explicit Problems(const std::string& file) : file_(file) {}

    void Add(int line, const std::string& what) { load_.problems.push_back(At(line) + what); }
    // A cell's problem; `row` is -1 while the line's row isn't known.
    void AddInCell(int line, int row, const std::string& column, const std::string& what) {
        Add(line, (row < 0 ? "" : "row " + std::to_string(row) + ": ") + "column " + column + ": " + what);
    }
    void AddForFile(const std::string& what) { load_.problems.push_back(file_ + ": " + what); }
    void Note(int line, const std::string& what) { load_.notes.push_back(At(line) + what); }

    // Reports each malformed field of the record and a count of fields other
    // than the header's; true when there was neither.
    bool WholeRecord(const CsvRecord& record, const Layout& layout, int row) {
        bool whole = true;
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (record[i].problem.empty()) continue;
            // A field past the header's count has no name, so it is called by its number.
            AddInCell(record[i].line, row, i < layout.names.size() ? layout.names[i] : FieldNumber(i),
                      record[i].problem);
            whole = false;
        }
        // The field count is checked only when every field parsed, so a broken field doesn't also
        // bring a count message; a header of 20 fields and a record of 19 gives "expected 20
        // fields, as in the header, got 19".
        if (whole && record.size() != layout.names.size()) {
            Add(record[0].line, (row < 0 ? "" : "row " + std::to_string(row) + ": ") + "expected " +
                                    std::to_string(layout.names.size()) + " fields, as in the header, got " +
                                    std::to_string(record.size()));
            whole = false;
        }
        return whole;
    }

    // Callable only on an rvalue, as std::move(problems).Result(), so the collected load is moved
    // out once.
    CsvLoad Result() && { return std::move(load_); }

private:
    std::string At(int line) const { return file_ + ":" + std::to_string(line) + ": "; }

    // Only a reference is held, so the file name passed in must outlive this object.
    const std::string& file_;
    CsvLoad load_;
};

// Finds each column's field by its name. False when a column is missing or
// the header is malformed, as then no line can be read.
bool ReadHeader(const CsvRecord& header, Layout& layout, Problems& problems) {
    const std::vector<Column>& columns = Columns();
    const int line = header[0].line;
    layout.field.assign(columns.size(), -1);
    std::vector<std::size_t> unknown;
    bool good = true;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const CsvField& field = header[i];
        const int c = field.problem.empty() ? ColumnNamed(field.text) : -1;
        // A known column is called by its own spelling, an unknown one by its text, and an empty
        // one by its number.
        layout.names.push_back(c >= 0 ? columns[c].name : field.text.empty() ? FieldNumber(i) : field.text);
        if (!field.problem.empty()) {
            problems.AddInCell(field.line, -1, FieldNumber(i), field.problem);
            good = false;
        } else if (c < 0) {
            unknown.push_back(i);
        } else if (layout.field[c] >= 0) {
            problems.Add(line, "column " + columns[c].name + " is there twice: " + FieldNumber(layout.field[c]) +
                                   " and " + FieldNumber(i));
            good = false;
        } else {
            layout.field[c] = static_cast<int>(i);
        }
    }
    // When no field is known the load stops here, and the unknown-column notes are not added.
    if (unknown.size() == header.size()) {
        problems.Add(line, "the header line names no column of the weapon table (" + CsvHeaderLine() +
                               "), separated by ',', ';' or tab");
        return false;
    }
    for (std::size_t i : unknown)
        problems.Note(line, "column " + FieldNumber(i) + " " + Quoted(header[i].text) +
                                " is not one of the weapon table's: ignored");
    // Only the row column may be absent; lines are then placed in file order.
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (layout.field[c] < 0 && columns[c].kind != ColumnKind::kRow) {
            problems.Add(line, "the column " + columns[c].name + " is missing");
            good = false;
        }
    return good;
}

// Checks every cell of a weapon line and stores the good ones in `row`.
void LoadRow(const CsvRecord& record, int row, const Layout& layout, NameCoding coding, Problems& problems) {
    const std::vector<Column>& columns = Columns();
    char name[kNameSize];
    bool name_read = false, stored_bytes_read = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (column.kind == ColumnKind::kRow) continue;
        // Every non-row column has a field, as ReadHeader required them, and WholeRecord has
        // already matched the record's field count to the header's, so this index is in the
        // record.
        const CsvField& cell = record[layout.field[c]];
        int number = 0;
        char bytes[kNameSize];
        // Cells are stored one by one, so a bad cell leaves its table element unchanged while the
        // line's good cells are still written.
        const std::string problem = ReadCell(column, cell.text, coding, number, bytes);
        if (!problem.empty()) {
            problems.AddInCell(cell.line, row, column.name, problem);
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

// The row a line's row cell names, once no other line has named it; -1
// once the reason it can't be placed is reported.
int KeyedRow(const CsvField& cell, int line, std::vector<int>& line_of_row, Problems& problems) {
    int row = 0;
    const std::string why = ReadNumber(cell.text, ColumnKind::kRow, row);
    if (!why.empty()) {
        problems.AddInCell(cell.line, -1, "row", why);
        return -1;
    }
    // An entry of 0 means no line has claimed the row yet, which relies on line numbers being
    // above zero.
    if (line_of_row[row] > 0) {
        problems.Add(line,
                     "row " + std::to_string(row) + " again: line " + std::to_string(line_of_row[row]) + " has it too");
        return -1;
    }
    line_of_row[row] = line;
    return row;
}

// Each weapon line into the row it names, or in line order without a row
// column.
void LoadLines(const std::vector<CsvRecord>& records, const Layout& layout, NameCoding coding, Problems& problems) {
    const int row_field = layout.Of(ColumnKind::kRow);
    // ReadNumber holds a row to 0..kWeaponCount-1, so every row taken from a row cell indexes this
    // vector.
    std::vector<int> line_of_row(kWeaponCount, 0);
    int lines = 0;
    // `lines` grows for every record after the header, skipped ones included, so without a row
    // column a bad line still uses up its slot.
    for (std::size_t r = 1; r < records.size(); ++r, ++lines) {
        const CsvRecord& record = records[r];
        int row = lines;
        if (row_field >= 0) {
            const std::size_t at = static_cast<std::size_t>(row_field);
            // With the row cell missing or malformed, the line can't be placed; its other problems
            // are still reported, without a row.
            if (at >= record.size() || !record[at].problem.empty()) {
                problems.WholeRecord(record, layout, -1);
                continue;
            }
            row = KeyedRow(record[at], record[0].line, line_of_row, problems);
        } else if (lines == kWeaponCount) {
            problems.Add(record[0].line, "more than " + std::to_string(kWeaponCount) + " weapon lines");
            break;
        }
        if (row >= 0 && problems.WholeRecord(record, layout, row)) LoadRow(record, row, layout, coding, problems);
    }
    // With a row column, rows that no line named are reported instead of a line count.
    if (row_field < 0 && lines < kWeaponCount)
        problems.AddForFile("expected " + std::to_string(kWeaponCount) + " weapon lines, got " + std::to_string(lines));
    for (int row = 0; row_field >= 0 && row < kWeaponCount; ++row)
        if (line_of_row[row] == 0) problems.AddForFile("no line for row " + std::to_string(row));
}

}  // namespace

const std::vector<Column>& Columns() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<Column> columns = MakeColumns();
    return columns;
}

Range NumberRange(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::kRow: return {0, kWeaponCount - 1};
    case ColumnKind::kId: return {kIdMin, kIdMax};
    case ColumnKind::kStat: return {0, kStatMax};
    case ColumnKind::kByte: return {0, kByteMax};
    // The name kinds have no number range and get {0, 0}.
    default: return {0, 0};
    }
}

std::string NameText(const char (&name)[kNameSize], NameCoding coding) {
    // With no NUL, strnlen stops at 16, so all 16 bytes are kept.
    const std::string bytes(name, strnlen(name, kNameSize));
    return coding == NameCoding::kRaw ? bytes : Windows1252ToUtf8(bytes);
}

std::string ReadCell(const Column& column, std::string_view text, NameCoding coding, int& number,
                     char (&bytes)[kNameSize]) {
    switch (column.kind) {
    case ColumnKind::kName: {
        std::string name;
        const std::string why = NameBytes(std::string(text), coding, name);
        if (!why.empty()) return why;
        std::memset(bytes, 0, kNameSize);
        std::memcpy(bytes, name.data(), name.size());
        return "";
    }
    case ColumnKind::kNameBytes:
        // Empty text is accepted and gives 16 zero bytes.
        if (ParseHexBytes(text, bytes)) return "";
        return "expected " + std::to_string(kNameSize) + " bytes in hex or nothing, got " + Quoted(text);
    default: return ReadNumber(text, column.kind, number);
    }
}

std::string CellText(const Column& column, int row, NameCoding coding) {
    switch (column.kind) {
    case ColumnKind::kName: return NameText(val_name[row], coding);
    case ColumnKind::kNameBytes: return HexBytes(val_name[row]);
    case ColumnKind::kRow: return std::to_string(row);
    default: return std::to_string(NumberCell(column, row));
    }
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        char32_t c = 0;
        char escape[12] = "";
        // A byte that doesn't start valid UTF-8 is escaped alone, and `at` steps past just that
        // byte.
        if (!NextUtf8(text, at, c))
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[at++]));
        else if (c < 0x20 || c == 0x7F)
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
        else if (c >= 0x80 && c < 0xA0)
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        else if (c == '"' || c == '\\')
            std::snprintf(escape, sizeof escape, "\\%c", static_cast<char>(c));
        if (*escape)
            out += escape;
        else
            out.append(text.substr(start, at - start));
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

std::string DumpTableCsv(NameCoding coding) {
    const std::vector<Column>& columns = Columns();
    std::string csv = CsvHeaderLine() + '\n';
    // Every slot from 0 to kWeaponCount-1 is written, with fields in Columns() order.
    for (int row = 0; row < kWeaponCount; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) csv += ',';
            AppendCsvField(csv, CellText(columns[i], row, coding));
        }
        csv += '\n';
    }
    return csv;
}

std::string_view CsvTextInUtf8(std::string_view text, NameCoding coding, std::string& decoded, int& note_line,
                               std::string& note) {
    // Raw coding returns the text untouched, byte-order mark and all.
    if (coding != NameCoding::kWindows1252) return text;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    const std::size_t bad = Utf8ErrorAt(text);
    if (bad == std::string_view::npos) return text;
    note_line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bad, '\n'));
    note = "not UTF-8, so the file is read as Windows-1252";
    // The whole text is decoded, including the valid lines before the bad byte, with the
    // byte-order mark already dropped.
    decoded = Windows1252ToUtf8(text);
    return decoded;
}

CsvLoad LoadTableCsv(std::string_view text, const std::string& file, NameCoding coding) {
    Problems problems(file);
    std::string decoded, note;
    int note_line = 0;
    text = CsvTextInUtf8(text, coding, decoded, note_line, note);
    // note_line stays 0 unless the text was decoded, so no note is added for UTF-8 input.
    if (note_line > 0) problems.Note(note_line, note);
    const std::vector<CsvRecord> records = ParseCsv(text, SeparatorOf(text));
    Layout layout;
    // No record at all means the text held nothing to read, not even a header.
    if (records.empty())
        problems.AddForFile("no header line: the file is empty");
    else if (ReadHeader(records[0], layout, problems))
        LoadLines(records, layout, coding, problems);
    return std::move(problems).Result();
}
