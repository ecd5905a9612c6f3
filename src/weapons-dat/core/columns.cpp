/*
 * Builds the table's column list once, and the field list derived from it, and looks columns up by
 * kind, name or field. Columns() holds row, id, name, the stats, the byte values and name_bytes;
 * Fields() is a filtered copy without row and name_bytes, so an index in one is not an index in
 * the other. Both lists are function-local statics, built on first use.
 */
#include "columns.h"

#include <algorithm>

#include "text_coding.h"
#include "weapons_dat.h"

namespace {

std::vector<Column> MakeColumns() {
    std::vector<Column> columns = {
        {"row", ColumnKind::kRow, 0}, {id_column_name, ColumnKind::kId, 0}, {"name", ColumnKind::kName, 0}};
    for (int k = 0; k < kStatCount; ++k) columns.push_back({stat_column_names[k], ColumnKind::kStat, k});
    for (int j = 0; j < kByteCount; ++j) columns.push_back({byte_column_names[j], ColumnKind::kByte, j});
    columns.push_back({"name_bytes", ColumnKind::kNameBytes, 0});
    return columns;
}

std::vector<Column> MakeFields() {
    std::vector<Column> fields;
    for (const Column& column : Columns())
        if (column.kind != ColumnKind::kRow && column.kind != ColumnKind::kNameBytes) fields.push_back(column);
    return fields;
}

}  // namespace

const std::vector<Column>& Columns() {
    static const std::vector<Column> columns = MakeColumns();
    return columns;
}

std::vector<int> AllRows() {
    std::vector<int> rows(kWeaponCount);
    for (int row = 0; row < kWeaponCount; ++row) rows[row] = row;
    return rows;
}

std::vector<std::size_t> AllColumns() {
    std::vector<std::size_t> columns(Columns().size());
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = c;
    return columns;
}

const Column& ColumnOfKind(ColumnKind kind) {
    for (const Column& column : Columns())
        if (column.kind == kind) return column;
    return Columns().back();
}

Range NumberRange(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::kRow: return {0, kWeaponCount - 1};
    case ColumnKind::kId: return {kIdMin, kIdMax};
    case ColumnKind::kStat: return {0, kStatMax};
    case ColumnKind::kByte: return {0, kByteMax};
    // Name and name_bytes hold no number, so they get {0, 0}.
    default: return {0, 0};
    }
}

bool SameName(std::string_view a, std::string_view b) {
    // Both sides are trimmed before the case-blind compare, so " Row" matches "row".
    a = Trimmed(a), b = Trimmed(b);
    return SameButCase(a, b);
}

int ColumnNamed(std::string_view name) {
    const std::vector<Column>& columns = Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (SameName(name, columns[c].name)) return static_cast<int>(c);
    return -1;
}

std::string ColumnCaption(const Column& column) {
    return column.kind == ColumnKind::kStat ? stat_column_captions[column.index] : "";
}

std::vector<Candidate> ColumnCandidates() {
    std::vector<Candidate> candidates;
    for (const Column& column : Columns()) candidates.emplace_back(column.name, ColumnCaption(column));
    return candidates;
}

const std::vector<Column>& Fields() {
    static const std::vector<Column> fields = MakeFields();
    return fields;
}

std::size_t NameField() {
    for (std::size_t i = 0; i < Fields().size(); ++i)
        if (Fields()[i].kind == ColumnKind::kName) return i;
    return 0;
}

std::size_t FieldOf(const Column& column) {
    // name_bytes is not in Fields(), so it maps to the name's field.
    if (column.kind == ColumnKind::kNameBytes) return NameField();
    for (std::size_t i = 0; i < Fields().size(); ++i)
        if (Fields()[i].name == column.name) return i;
    return 0;
}
