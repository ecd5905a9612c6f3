/*
 * Evaluates parsed edits on one weapon. Like matches a text against a pattern with * and ?.
 * Evaluator starts at an EditExpression's last node and recurses through its operand indexes,
 * computing numbers, texts or truths, and it records the first fault while going on with 0.
 * EditWeapon evaluates the condition, then each assignment, always against the unchanged input
 * values, and rounds, range-checks or clamps each result into a copy. Because of that, no
 * assignment sees another's result: damage=ammo together with ammo=damage swaps the two.
 */
#include <algorithm>
#include <cmath>

#include "edit_language.h"
#include "edit_number.h"
#include "text_coding.h"

namespace {

// Past the character at `at`: a byte and the UTF-8 continuation bytes after it.
std::size_t NextCharacter(std::string_view text, std::size_t at) {
    // Bytes 10xxxxxx are UTF-8 continuation bytes, so ? and a retried * step over whole
    // characters: the two bytes of "é" count as one.
    for (++at; at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;) ++at;
    return at;
}

// `pattern`'s * any run of characters, ? one, \ before a character that
// character itself, anything else itself with ASCII letters in any case. A *
// is retried one character further on a mismatch, so a run of them costs no
// more than one.
bool Like(std::string_view text, std::string_view pattern) {
    // `star` is the pattern place just past the last * seen, or npos before any. `star_text` is
    // where the text that this * has not yet absorbed begins.
    std::size_t t = 0, p = 0;
    std::size_t star = std::string_view::npos, star_text = 0;
    while (t < text.size()) {
        // Only a backslash with a character after it escapes. A lone trailing backslash is
        // compared as itself.
        const bool escaped = p + 1 < pattern.size() && pattern[p] == '\\';
        if (p < pattern.size() && pattern[p] == '*') {
            star = ++p;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t = NextCharacter(text, t);
        } else if (p < pattern.size() && AsciiLower(pattern[p + escaped]) == AsciiLower(text[t])) {
            p += 1 + escaped;
            ++t;
        } else if (star != std::string_view::npos) {
            // On a mismatch after a *, the pattern restarts just past that * and the * absorbs one
            // more character. For "abc" against "*c": 'c' fails on 'a', then on 'b', then matches
            // at t=2, p=2, giving true.
            p = star;
            t = star_text = NextCharacter(text, star_text);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

class Evaluator {
public:
    Evaluator(const EditExpression& expression, const std::vector<EditValue>& values,
              const std::vector<std::vector<EditValue>>& referenced)
        : nodes_(expression.nodes), values_(values), referenced_(referenced) {}

    // The parser appends every node after its operands, so the last node is the root.
    int Root() const { return static_cast<int>(nodes_.size()) - 1; }
    const std::string& Fault() const { return fault_; }

    // Recursion depth is the tree's height, which the parser bounds. An op that yields no number
    // gives 0. A fault also yields 0, and the evaluation goes on, so callers check Fault
    // afterwards.
    double Number(int at) {
        const EditNode& node = nodes_[at];
        const auto operand = [&](std::size_t i) { return Number(node.operands[i]); };
        switch (node.op) {
        case EditOp::kNumber: return node.number;
        case EditOp::kColumn: return ValueOf(node).number;
        case EditOp::kNegate: return -operand(0);
        // Only the four arithmetic operations pass through Checked. Negation, min, max and the
        // roundings return a value they are given, or its rounding, as it is.
        case EditOp::kAdd: return Checked(operand(0) + operand(1));
        case EditOp::kSubtract: return Checked(operand(0) - operand(1));
        case EditOp::kMultiply: return Checked(operand(0) * operand(1));
        case EditOp::kDivide: {
            const double dividend = operand(0), divisor = operand(1);
            // Both operands are evaluated before the zero test. Only the first fault is kept, so a
            // fault inside the dividend is the one reported.
            if (divisor == 0) return Failed("division by zero");
            return Checked(dividend / divisor);
        }
        case EditOp::kMin:
        case EditOp::kMax: {
            double result = operand(0);
            for (std::size_t i = 1; i < node.operands.size(); ++i)
                result = node.op == EditOp::kMin ? std::min(result, operand(i)) : std::max(result, operand(i));
            return result;
        }
        case EditOp::kFloor: return std::floor(operand(0));
        case EditOp::kCeil: return std::ceil(operand(0));
        case EditOp::kRound: return RoundHalfAway(operand(0));
        default: return 0;
        }
    }

    const std::string& Text(int at) {
        const EditNode& node = nodes_[at];
        // A text literal node carries its text. Any other node that isn't a column yields its
        // empty `text`.
        return node.op == EditOp::kColumn ? ValueOf(node).text : node.text;
    }

    bool Truth(int at) {
        const EditNode& node = nodes_[at];
        const int left = node.operands.empty() ? 0 : node.operands[0];
        const int right = node.operands.size() < 2 ? 0 : node.operands[1];
        switch (node.op) {
        case EditOp::kNot: return !Truth(left);
        // && and || short-circuit. In "ammo < 0 and damage/0 > 1", a weapon with ammo of 0 or more
        // never evaluates the division, and so records no fault.
        case EditOp::kAnd: return Truth(left) && Truth(right);
        case EditOp::kOr: return Truth(left) || Truth(right);
        case EditOp::kLike: return Like(Text(left), Text(right));
        case EditOp::kSame: return Text(left) == Text(right);
        case EditOp::kDifferent: return Text(left) != Text(right);
        case EditOp::kEqual: return Number(left) == Number(right);
        case EditOp::kNotEqual: return Number(left) != Number(right);
        case EditOp::kLess: return Number(left) < Number(right);
        case EditOp::kLessOrEqual: return Number(left) <= Number(right);
        case EditOp::kGreater: return Number(left) > Number(right);
        case EditOp::kGreaterOrEqual: return Number(left) >= Number(right);
        default: return false;
        }
    }

private:
    const EditValue& ValueOf(const EditNode& node) const {
        // Source 0 reads the weapon's own values; source k reads reference k-1. The column index
        // is the same in each.
        return (node.source == 0 ? values_ : referenced_[node.source - 1])[node.column];
    }

    // A result to 12 significant digits, or a fault past what a double holds.
    double Checked(double result) {
        // Decimal takes a finite result to 12 significant digits, which makes 10*1.15 exactly
        // 11.5.
        if (std::isfinite(result)) return Decimal(result);
        return Failed("a number too large to compute");
    }

    double Failed(const char* what) {
        // Keeping only the first fault makes the message name the failure that happened first.
        if (fault_.empty()) fault_ = what;
        return 0;
    }

    const std::vector<EditNode>& nodes_;
    const std::vector<EditValue>& values_;
    const std::vector<std::vector<EditValue>>& referenced_;
    std::string fault_;
};

// A column of 0 and 255 shows as "0..255".
std::string RangeText(const EditColumn& column) {
    return std::to_string(column.min) + ".." + std::to_string(column.max);
}

}  // namespace

EditOutcome EditWeapon(const Edit& edit, const std::vector<EditColumn>& columns, const std::vector<EditValue>& values,
                       bool clamp, const std::vector<std::vector<EditValue>>& referenced) {
    EditOutcome outcome;
    outcome.values = values;
    outcome.selected = true;
    // An empty condition selects every weapon.
    if (!edit.condition.nodes.empty()) {
        Evaluator condition(edit.condition, values, referenced);
        outcome.selected = condition.Truth(condition.Root());
        // A condition that faults leaves the weapon unselected, so none of its assignments run.
        if (!condition.Fault().empty()) {
            outcome.selected = false;
            outcome.faults.push_back("--where: " + condition.Fault());
        }
    }
    if (!outcome.selected) return outcome;
    for (const Assignment& assignment : edit.assignments) {
        const EditColumn& column = columns[assignment.column];
        EditValue& value = outcome.values[assignment.column];
        // A text column takes the literal, or the same column's stored text in the named
        // reference, whole and unevaluated.
        if (column.use == EditUse::kText) {
            value.text =
                assignment.source == 0 ? assignment.text : referenced[assignment.source - 1][assignment.column].text;
            continue;
        }
        // The evaluator reads `values`, not outcome.values, so earlier assignments in this edit
        // don't change what later ones read.
        Evaluator evaluator(assignment.value, values, referenced);
        // Halves go away from zero: 11.5 becomes 12, -11.5 becomes -12.
        double whole = RoundHalfAway(evaluator.Number(evaluator.Root()));
        if (!evaluator.Fault().empty()) {
            // A fault skips only this column, which keeps its old value. The later assignments
            // still run.
            outcome.faults.push_back(column.name + ": " + evaluator.Fault());
            continue;
        }
        // Bounded literals and checked operations keep every result finite;
        // should one not be, it reaches neither WholeText nor the conversion.
        if (!std::isfinite(whole)) {
            outcome.faults.push_back(column.name + ": a number too large to compute");
            continue;
        }
        // For a range of 0..255 and a result of 300: without clamp this is the fault "damage would
        // be 300, outside 0..255". With clamp, 255 is stored and `clamped` counts it.
        if (whole < column.min || whole > column.max) {
            if (!clamp) {
                outcome.faults.push_back(column.name + " would be " + WholeText(whole) + ", outside " +
                                         RangeText(column));
                continue;
            }
            whole = whole < column.min ? column.min : column.max;
            ++outcome.clamped;
        }
        // `whole` lies between the column's int bounds here, so the conversion keeps it exactly.
        value.number = static_cast<int>(whole);
    }
    return outcome;
}
