// The language of weapons-dat edit: assignments such as damage*=1.2 and
// conditions such as "ammo >= 10 and name like 'Gun*'", parsed, then
// evaluated on one weapon's values at a time. It knows the columns only as
// the caller describes them, and does no I/O. Other files' values are read
// by the names the caller gives them, as vanilla.damage: the same columns
// of the same weapon there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How an edit may use a column.
enum class EditUse {
    kNumber,    // read and assigned: the ID, a stat, a byte
    kReadOnly,  // a number read but never assigned: the row
    kText,      // compared with == != like, assigned a text: the name
    kNone,      // neither: the name's raw bytes
};

struct EditColumn {
    std::string name;  // matched in any case
    EditUse use;
    int min;  // a number's range in the file
    int max;
    std::string caption = "";  // the editor's grid's over it, a hint for who types it; "" for none
};

// One of a weapon's values: a number column's in `number`, the text column's
// (as dump writes it) in `text`.
struct EditValue {
    int number = 0;
    std::string text;
};

enum class EditOp {
    kNumber,
    kText,
    kColumn,
    kNegate,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kMin,
    kMax,
    kFloor,
    kCeil,
    kRound,
    kEqual,
    kNotEqual,
    kSame,       // texts' ==
    kDifferent,  // texts' !=
    kLess,
    kLessOrEqual,
    kGreater,
    kGreaterOrEqual,
    kLike,
    kNot,
    kAnd,
    kOr,
};

struct EditNode {
    EditOp op = EditOp::kNumber;
    double number = 0;          // kNumber
    std::string text;           // kText
    int column = -1;            // kColumn
    int source = 0;             // kColumn: 0 the weapon's own value, else that of reference source - 1
    std::vector<int> operands;  // indexes of earlier nodes
};

// A parsed expression or condition, its root the last node; none for a
// condition that every weapon meets.
struct EditExpression {
    std::vector<EditNode> nodes;
};

struct Assignment {
    int column;
    EditExpression value;  // a number column's
    std::string text;      // the text column's
    int source = 0;        // the text column's from REFERENCE.name: that reference + 1, its stored name whole
};

struct Edit {
    std::vector<Assignment> assignments;
    EditExpression condition;
};

// What is wrong with an argument: `what` at byte `at` of it, what to type
// instead or "" (`hint`: "did you mean damage?", "write 12000"), and a line
// of help after it (the columns, the functions) or "".
struct EditSyntaxError {
    std::size_t at = 0;
    std::string what;
    std::string note;
    std::string hint = "";
};

// Parses one argument of the form COLUMN=EXPRESSION (or += -= *= /=), or
// name='text' or name=REFERENCE.name, or a condition; false with `error` when it isn't one.
// `references` are the names other files are read by, matched in any case.
bool ParseAssignment(std::string_view argument, const std::vector<EditColumn>& columns, Assignment& assignment,
                     EditSyntaxError& error, const std::vector<std::string>& references = {});
bool ParseCondition(std::string_view argument, const std::vector<EditColumn>& columns, EditExpression& condition,
                    EditSyntaxError& error, const std::vector<std::string>& references = {});

// One call's assignments and condition (null for none); false with the
// argument that is wrong (an index of `assignments`, or its size for the
// condition) and what is wrong, a column assigned twice included.
bool ParseEdit(const std::vector<std::string>& assignments, const std::string* condition,
               const std::vector<EditColumn>& columns, Edit& edit, std::size_t& wrong, EditSyntaxError& error,
               const std::vector<std::string>& references = {});

// Why `name` can't name another file's values, or "": it is a word, and
// neither a column, a function nor a word of the language, so that
// NAME.column reads as nothing else.
std::string ReferenceNameProblem(std::string_view name, const std::vector<EditColumn>& columns);

// `prefix` and the quoted argument, what is wrong and at which character
// (counted from 1) and the hint, then a line with a caret under it (none
// when the quote is cut before it), then the note:
//   weapons-dat: edit: "damage*=1,2": expected a number, a column or "(" at character 10
//                               ^
std::string EditSyntaxMessage(std::string_view prefix, std::string_view argument, const EditSyntaxError& error);

// What an edit makes of one weapon.
struct EditOutcome {
    bool selected = false;
    std::vector<EditValue> values;  // every column's, assigned ones new
    int clamped = 0;                // results stored as the nearest end of their range
    // What keeps a result from being stored, each as "damage: ..." or
    // "--where: ...", the weapon not named.
    std::vector<std::string> faults;
};

// Evaluates the condition and then every assignment on `values`, as they are
// before any is stored, and `referenced`, the same weapon's values in each
// reference. A result is rounded to a whole number; outside its column's
// range it is a fault, or with `clamp` the nearest end.
EditOutcome EditWeapon(const Edit& edit, const std::vector<EditColumn>& columns, const std::vector<EditValue>& values,
                       bool clamp, const std::vector<std::vector<EditValue>>& referenced = {});
