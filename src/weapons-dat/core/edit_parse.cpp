#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "edit_language.h"
#include "edit_number.h"
#include "text_coding.h"

namespace {

// Far past any edit a person types, and shallow enough for the stack: the
// nesting of parentheses, calls, minus and not, and the operations on the
// way from the root to a leaf.
constexpr int kMaxNesting = 64;
constexpr int kMaxHeight = 256;

const char kOperandExpected[] = "expected a number, a column or \"(\"";
const char kUnclosed[] = "\"(\" without its \")\"";

enum class Type { kNumber, kText, kTruth };

struct Operand {
    int node;
    Type type;
    std::size_t at;  // where it begins
};

struct Function {
    const char* name;
    EditOp op;
    bool one_operand;
};

const Function kFunctions[] = {{"min", EditOp::kMin, false},
                               {"max", EditOp::kMax, false},
                               {"floor", EditOp::kFloor, true},
                               {"ceil", EditOp::kCeil, true},
                               {"round", EditOp::kRound, true}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordPart(char c) { return IsWordStart(c) || IsDigit(c); }
bool IsKeyword(std::string_view word) {
    for (const char* keyword : {"not", "and", "or", "like"})
        if (SameWord(word, keyword)) return true;
    return false;
}

EditNode Node(EditOp op) {
    EditNode node;
    node.op = op;
    return node;
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

class Parser {
public:
    Parser(std::string_view text, const std::vector<EditColumn>& columns, EditSyntaxError& error)
        : text_(text), columns_(columns), error_(error) {}

    bool AssignmentOf(Assignment& assignment) {
        SkipSpaces();
        const std::size_t at = pos_;
        const std::string_view word = Word();
        if (word.empty()) return Fail(at, "expected a column");
        const int column = Column(word, at);
        if (column < 0) return false;
        if (columns_[column].use == EditUse::kReadOnly)
            return Fail(at, columns_[column].name + " can be read but not assigned");
        SkipSpaces();
        const std::size_t op_at = pos_;
        EditOp op = EditOp::kColumn;  // none: plain =
        const char first = Peek();
        if (first == '+' || first == '-' || first == '*' || first == '/') {
            op = first == '+'   ? EditOp::kAdd
                 : first == '-' ? EditOp::kSubtract
                 : first == '*' ? EditOp::kMultiply
                                : EditOp::kDivide;
            ++pos_;
        }
        if (Peek() != '=' || Peek(1) == '=') return Fail(op_at, "expected =, +=, -=, *= or /=");
        ++pos_;
        assignment.column = column;
        if (columns_[column].use == EditUse::kText) {
            if (op != EditOp::kColumn)
                return Fail(op_at,
                            columns_[column].name + " takes only = and a text: " + columns_[column].name + "='Laser'");
            SkipSpaces();
            if (Peek() != '\'' && Peek() != '"')
                return Fail(pos_, "expected a text in quotes: " + columns_[column].name + "='Laser'");
            Operand text;
            if (!Text(text) || !AtEnd()) return false;
            assignment.text = nodes_[text.node].text;
            return true;
        }
        Operand value;
        if (!Or(value) || !Want(value, Type::kNumber) || !AtEnd()) return false;
        if (op != EditOp::kColumn) {
            Operand old;
            if (!Leaf(ColumnNode(column), Type::kNumber, at, old) || !Make(op, {old, value}, Type::kNumber, at, value))
                return false;
        }
        assignment.value.nodes = std::move(nodes_);
        return true;
    }

    bool ConditionOf(EditExpression& condition) {
        Operand root;
        if (!Or(root) || !Want(root, Type::kTruth) || !AtEnd()) return false;
        condition.nodes = std::move(nodes_);
        return true;
    }

private:
    char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    bool AtText() const { return pos_ < text_.size(); }

    void SkipSpaces() {
        while (AtText() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    // The word at the current place, consumed; "" when there is none.
    std::string_view Word() {
        const std::size_t start = pos_;
        if (AtText() && IsWordStart(text_[pos_]))
            while (AtText() && IsWordPart(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Consumes `keyword` when it is the next word.
    bool Keyword(const char* keyword) {
        SkipSpaces();
        const std::size_t start = pos_;
        if (SameWord(Word(), keyword)) return true;
        pos_ = start;
        return false;
    }

    bool Fail(std::size_t at, std::string what, std::string note = "") {
        error_ = {at, std::move(what), std::move(note)};
        return false;
    }

    std::string ColumnList() const {
        std::string list = "columns:";
        for (const EditColumn& column : columns_)
            if (column.use != EditUse::kNone) list += (list.back() == ':' ? " " : ", ") + column.name;
        return list;
    }

    // The column called `word`, or -1 once that is said.
    int Column(std::string_view word, std::size_t at) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (!SameWord(word, columns_[c].name)) continue;
            if (columns_[c].use == EditUse::kNone) {
                Fail(at, columns_[c].name + " can't be read or assigned by edit");
                return -1;
            }
            return static_cast<int>(c);
        }
        Fail(at, "no column named " + Named(word), ColumnList());
        return -1;
    }

    EditNode ColumnNode(int column) {
        EditNode node = Node(EditOp::kColumn);
        node.column = column;
        return node;
    }

    bool Leaf(EditNode node, Type type, std::size_t at, Operand& out) {
        nodes_.push_back(std::move(node));
        heights_.push_back(1);
        out = {static_cast<int>(nodes_.size()) - 1, type, at};
        return true;
    }

    bool Make(EditOp op, std::vector<Operand> operands, Type type, std::size_t at, Operand& out) {
        EditNode node = Node(op);
        int height = 0;
        for (const Operand& operand : operands) {
            node.operands.push_back(operand.node);
            height = std::max(height, heights_[operand.node]);
        }
        if (height + 1 > kMaxHeight) return Fail(at, "too long an expression");
        nodes_.push_back(std::move(node));
        heights_.push_back(height + 1);
        out = {static_cast<int>(nodes_.size()) - 1, type, at};
        return true;
    }

    // An operation on `left` and `right` at `at`, beginning where `left` does.
    bool Binary(EditOp op, Operand left, Operand right, Type type, std::size_t at, Operand& out) {
        if (!Make(op, {left, right}, type, at, out)) return false;
        out.at = left.at;
        return true;
    }

    bool Want(const Operand& operand, Type type) {
        if (operand.type == type) return true;
        if (type == Type::kTruth) return Fail(operand.at, "expected a comparison");
        const char* what = operand.type == Type::kTruth  ? "a condition"
                           : operand.type == Type::kText ? "a text"
                                                         : "a number";
        return Fail(operand.at,
                    std::string(what) + (type == Type::kText ? " where a text belongs" : " where a number belongs"));
    }

    // What follows a whole expression, when it isn't the end.
    bool AtEnd() {
        SkipSpaces();
        if (!AtText()) return true;
        if (Peek() == ')') return Fail(pos_, "\")\" without its \"(\"");
        // Outside a call a comma is most often a decimal comma, 1,2 for 1.2:
        // a number is wanted where it is.
        if (Peek() == ',') return Fail(pos_, kOperandExpected);
        return Fail(pos_, "expected an operator or the end");
    }

    // Consumes the ")" closing the "(" at `open`.
    bool Close(std::size_t open, const char* expected) {
        SkipSpaces();
        if (!AtText()) return Fail(open, kUnclosed);
        if (Peek() != ')') return Fail(pos_, expected);
        ++pos_;
        return true;
    }

    // One level deeper, or false once that is too deep.
    bool Deeper(std::size_t at) {
        if (++nesting_ <= kMaxNesting) return true;
        return Fail(at, "nested too deep");
    }

    using Level = bool (Parser::*)(Operand&);

    // Operands of `next`, joined left to right by the operators `joined`
    // consumes at the current place, each giving its operation in `op`.
    template <typename Joined>
    bool Chain(Operand& out, Level next, Type type, Joined joined) {
        if (!(this->*next)(out)) return false;
        for (EditOp op;;) {
            SkipSpaces();
            const std::size_t at = pos_;
            if (!joined(op)) return true;
            Operand right;
            if (!Want(out, type) || !(this->*next)(right) || !Want(right, type) ||
                !Binary(op, out, right, type, at, out))
                return false;
        }
    }

    // Consumes `a` or `b`, the operator of `a_op` or `b_op`.
    bool Symbol(char a, EditOp a_op, char b, EditOp b_op, EditOp& op) {
        if (Peek() != a && Peek() != b) return false;
        op = text_[pos_++] == a ? a_op : b_op;
        return true;
    }

    bool Or(Operand& out) {
        return Chain(out, &Parser::And, Type::kTruth, [&](EditOp& op) { return op = EditOp::kOr, Keyword("or"); });
    }

    bool And(Operand& out) {
        return Chain(out, &Parser::Not, Type::kTruth, [&](EditOp& op) { return op = EditOp::kAnd, Keyword("and"); });
    }

    bool Not(Operand& out) {
        SkipSpaces();
        const std::size_t at = pos_;
        if (!Keyword("not")) return Comparison(out);
        Operand inner;
        const bool ok =
            Deeper(at) && Not(inner) && Want(inner, Type::kTruth) && Make(EditOp::kNot, {inner}, Type::kTruth, at, out);
        --nesting_;
        return ok;
    }

    bool Comparison(Operand& out) {
        if (!Sum(out)) return false;
        SkipSpaces();
        const std::size_t at = pos_;
        static const std::pair<const char*, EditOp> kComparisons[] = {
            {"==", EditOp::kEqual},          {"!=", EditOp::kNotEqual}, {"<=", EditOp::kLessOrEqual},
            {">=", EditOp::kGreaterOrEqual}, {"<", EditOp::kLess},      {">", EditOp::kGreater}};
        EditOp op = EditOp::kLike;
        if (!Keyword("like")) {
            const auto found = std::find_if(std::begin(kComparisons), std::end(kComparisons), [&](const auto& c) {
                return text_.substr(pos_, std::char_traits<char>::length(c.first)) == c.first;
            });
            if (found == std::end(kComparisons)) {
                if (Peek() == '=') return Fail(at, "\"=\" assigns; compare with \"==\"");
                return true;
            }
            op = found->second;
            pos_ += std::char_traits<char>::length(found->first);
        }
        Operand right;
        if (!Sum(right)) return false;
        const bool texts =
            op == EditOp::kLike || ((op == EditOp::kEqual || op == EditOp::kNotEqual) && out.type == Type::kText);
        if (op == EditOp::kLike && out.type != Type::kText)
            return Fail(out.at, "like matches a text, such as name like 'Gun*'");
        const Type type = texts ? Type::kText : Type::kNumber;
        if (texts && op != EditOp::kLike) op = op == EditOp::kEqual ? EditOp::kSame : EditOp::kDifferent;
        return Want(out, type) && Want(right, type) && Binary(op, out, right, Type::kTruth, at, out);
    }

    bool Sum(Operand& out) {
        return Chain(out, &Parser::Product, Type::kNumber,
                     [&](EditOp& op) { return Symbol('+', EditOp::kAdd, '-', EditOp::kSubtract, op); });
    }

    bool Product(Operand& out) {
        return Chain(out, &Parser::Unary, Type::kNumber,
                     [&](EditOp& op) { return Symbol('*', EditOp::kMultiply, '/', EditOp::kDivide, op); });
    }

    bool Unary(Operand& out) {
        SkipSpaces();
        const std::size_t at = pos_;
        if (Peek() != '-') return Primary(out);
        ++pos_;
        Operand inner;
        const bool ok = Deeper(at) && Unary(inner) && Want(inner, Type::kNumber) &&
                        Make(EditOp::kNegate, {inner}, Type::kNumber, at, out);
        --nesting_;
        return ok;
    }

    bool Primary(Operand& out) {
        SkipSpaces();
        const std::size_t at = pos_;
        const char c = Peek();
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) return Number(out);
        if (c == '\'' || c == '"') return Text(out);
        if (c == '(') {
            ++pos_;
            const bool ok = Deeper(at) && Or(out) && Close(at, "expected an operator or \")\"");
            --nesting_;
            out.at = at;
            return ok;
        }
        const std::string_view word = Word();
        if (word.empty() || IsKeyword(word)) return Fail(at, kOperandExpected);
        SkipSpaces();
        if (Peek() == '(') return Call(word, at, out);
        const int column = Column(word, at);
        if (column < 0) return false;
        return Leaf(ColumnNode(column), columns_[column].use == EditUse::kText ? Type::kText : Type::kNumber, at, out);
    }

    bool Call(std::string_view word, std::size_t at, Operand& out) {
        const Function* function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                                [&](const Function& f) { return SameWord(word, f.name); });
        if (function == std::end(kFunctions))
            return Fail(at, "no function named " + Named(word), "functions: min, max, floor, ceil, round");
        const std::size_t open = pos_++;
        std::vector<Operand> operands;
        bool ok = Deeper(open);
        while (ok) {
            Operand operand;
            ok = Or(operand) && Want(operand, Type::kNumber);
            if (!ok) break;
            operands.push_back(operand);
            SkipSpaces();
            if (Peek() != ',') {
                ok = Close(open, "expected an operator, \",\" or \")\"");
                break;
            }
            ++pos_;
        }
        --nesting_;
        if (!ok) return false;
        if (function->one_operand && operands.size() != 1)
            return Fail(at, std::string(function->name) + " takes one number");
        return Make(function->op, operands, Type::kNumber, at, out);
    }

    bool Number(Operand& out) {
        const std::size_t at = pos_;
        double value = 0;
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            pos_ += 2;
            if (HexValue(Peek()) < 0) return Fail(pos_, "expected hex digits after 0x");
            for (int digit; (digit = HexValue(Peek())) >= 0; ++pos_) value = value * 16 + digit;
        } else {
            // All the digits as one whole number over a power of ten: the
            // quotient of two exact numbers is the double nearest the decimal.
            constexpr int kExactDigits = 15;
            int digits = 0;
            double power = 1;
            bool point = false;
            for (;; ++pos_) {
                if (Peek() == '.' && !point && IsDigit(Peek(1))) {
                    point = true;
                    continue;
                }
                if (!IsDigit(Peek())) break;
                if (digits >= kExactDigits && point) continue;  // decimals past what a result keeps
                if (value > 0 || Peek() != '0') ++digits;
                value = value * 10 + (Peek() - '0');
                if (point) power *= 10;
            }
            value /= power;
        }
        if (!std::isfinite(value)) return Fail(at, "too large a number");
        EditNode node = Node(EditOp::kNumber);
        node.number = Decimal(value);
        return Leaf(std::move(node), Type::kNumber, at, out);
    }

    bool Text(Operand& out) {
        const std::size_t at = pos_;
        const std::size_t end = text_.find(text_[at], at + 1);
        if (end == std::string_view::npos) return Fail(at, "a text without its closing quote");
        EditNode node = Node(EditOp::kText);
        node.text = std::string(text_.substr(at + 1, end - at - 1));
        pos_ = end + 1;
        return Leaf(std::move(node), Type::kText, at, out);
    }

    std::string_view text_;
    const std::vector<EditColumn>& columns_;
    EditSyntaxError& error_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    std::vector<EditNode> nodes_;
    std::vector<int> heights_;
};

}  // namespace

bool ParseAssignment(std::string_view argument, const std::vector<EditColumn>& columns, Assignment& assignment,
                     EditSyntaxError& error) {
    return Parser(argument, columns, error).AssignmentOf(assignment);
}

bool ParseCondition(std::string_view argument, const std::vector<EditColumn>& columns, EditExpression& condition,
                    EditSyntaxError& error) {
    return Parser(argument, columns, error).ConditionOf(condition);
}

bool ParseEdit(const std::vector<std::string>& assignments, const std::string* condition,
               const std::vector<EditColumn>& columns, Edit& edit, std::size_t& wrong, EditSyntaxError& error) {
    edit = {};
    for (wrong = 0; wrong < assignments.size(); ++wrong) {
        Assignment assignment;
        if (!ParseAssignment(assignments[wrong], columns, assignment, error)) return false;
        for (const Assignment& earlier : edit.assignments)
            if (earlier.column == assignment.column) {
                error = {assignments[wrong].find_first_not_of(" \t"),
                         columns[assignment.column].name + " is assigned twice", ""};
                return false;
            }
        edit.assignments.push_back(std::move(assignment));
    }
    return !condition || ParseCondition(*condition, columns, edit.condition, error);
}
