// Arbitrary bytes as an argument of weapons-dat edit, read both as an
// assignment and as a --where condition, with the tool's own columns, and
// each edit that parses made on a whole table of values at their ends.
// Whatever the input, nothing crashes, reads past it or hangs; a rejection
// always says what is wrong at a place inside the argument or just past it;
// an edit either faults or leaves every weapon it doesn't select as it was
// and every number in its range, and --clamp takes an end once for each
// result that is otherwise a fault. A literal that is read is within the
// bounds (below 10^37), and a message is a few lines however long the
// argument.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit_table.h"
#include "text_coding.h"

namespace {

// The caret is left out only where the quote of a long argument is cut
// before the place; its number is always said.
void Rejected(const std::string& argument, const EditSyntaxError& error) {
    if (error.what.empty() || error.at > argument.size()) std::abort();
    const std::string message = EditSyntaxMessage("weapons-dat: edit: ", argument, error);
    const bool shown =
        Characters(argument.substr(0, error.at)) < kQuotedCharacters || Characters(argument) <= kQuotedCharacters;
    if (message.find(error.what) == std::string::npos ||
        message.find(" at character " + std::to_string(Characters(argument.substr(0, error.at)) + 1)) ==
            std::string::npos ||
        (shown && message.find("^\n") == std::string::npos) || message.size() > 1000)
        std::abort();
}

void Bounded(const EditExpression& expression) {
    for (const EditNode& node : expression.nodes)
        if (node.op == EditOp::kNumber && !(std::fabs(node.number) < 1e37)) std::abort();
}

// Each weapon's numbers at the low or the high end of their ranges, or in
// the middle, so that results run past both ends.
Table EdgeTable() {
    Table table{};
    for (int row = 0; row < kWeaponCount; ++row) {
        for (const Column& column : Columns()) {
            if (column.kind != ColumnKind::kId && column.kind != ColumnKind::kStat && column.kind != ColumnKind::kByte)
                continue;
            const Range range = NumberRange(column.kind);
            const int end = (row + column.index) % 3;
            NumberCell(table, row, column) = end == 0   ? range.min
                                             : end == 1 ? range.max
                                                        : range.min + (range.max - range.min) / 2;
        }
        table.name[row][0] = static_cast<char>('A' + row);
    }
    return table;
}

void Evaluated(const Edit& edit) {
    static const Table table = EdgeTable();
    std::vector<std::string> names;
    std::size_t wrong = 0;
    if (!AssignedNames(edit, NameCoding::kWindows1252, names, wrong).empty()) return;
    const EditedTable refused = EditTable(table, edit, names, NameCoding::kWindows1252, false);
    const EditedTable clamped = EditTable(table, edit, names, NameCoding::kWindows1252, true);
    if (refused.matched != clamped.matched || clamped.faults.size() > refused.faults.size()) std::abort();
    if (!clamped.faults.empty()) return;
    std::size_t next = 0;
    for (int row = 0; row < kWeaponCount; ++row) {
        const bool selected = next < clamped.matched.size() && clamped.matched[next] == row;
        next += selected;
        const Weapon before = RowOf(table, row), after = RowOf(clamped.table, row);
        if (!selected && std::memcmp(&before, &after, sizeof(Weapon)) != 0) std::abort();
        for (const Column& column : Columns()) {
            if (column.kind != ColumnKind::kId && column.kind != ColumnKind::kStat && column.kind != ColumnKind::kByte)
                continue;
            const Range range = NumberRange(column.kind);
            const int value = NumberCell(clamped.table, row, column);
            if (value < range.min || value > range.max) std::abort();
        }
    }
    if (next != clamped.matched.size()) std::abort();
    // Each result out of its range is one fault, or one end taken.
    if (refused.faults.size() != static_cast<std::size_t>(clamped.clamped)) std::abort();
    if (refused.faults.empty() && !(refused.table == clamped.table)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<EditColumn> columns = EditColumns();
    const std::string argument(reinterpret_cast<const char*>(data), size);
    Edit edit;
    EditSyntaxError error;
    Assignment assignment;
    if (ParseAssignment(argument, columns, assignment, error)) {
        Bounded(assignment.value);
        edit.assignments.push_back(assignment);
        Evaluated(edit);
    } else {
        Rejected(argument, error);
    }
    edit.assignments.assign(1, {});
    if (!ParseAssignment("damage*=1.2", columns, edit.assignments[0], error)) std::abort();
    if (ParseCondition(argument, columns, edit.condition, error)) {
        Bounded(edit.condition);
        Evaluated(edit);
    } else {
        Rejected(argument, error);
    }
    return 0;
}
