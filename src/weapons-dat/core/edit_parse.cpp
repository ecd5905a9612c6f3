/*
 * Parses edit arguments by recursive descent into EditExpression node lists. The levels run Or,
 * And, Not, Comparison, Sum, Product, Unary, Primary, each giving an Operand typed as number, text
 * or truth, and Want checks the types where operands join. Nodes are appended after their
 * operands, so the root is last, which is where the evaluator starts. heights_, parallel to
 * nodes_, bounds the tree's height, and nesting_ bounds the parser's own recursion. Every refusal
 * goes through Fail, which fills the caller's EditSyntaxError with a byte place and returns false,
 * so a parse stops at its first error.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "edit_language.h"
#include "edit_number.h"
#include "hints.h"
#include "text_coding.h"

namespace {

// Far past any edit a person types, and shallow enough for the stack: the
// nesting of parentheses, calls, minus and not, and the operations on the
// way from the root to a leaf.
constexpr int kMaxNesting = 64;
// Chain builds a left-to-right run such as 1+1+…+1 in a loop, so it adds no nesting but does add
// height. The evaluator recurses once per level of height, and this bound limits that recursion.
constexpr int kMaxHeight = 256;

// What a decimal literal may have to be used exactly as written:
// kHeldDigits significant digits are a whole number below 2^53, and powers of
// ten up to 10^22 are exact in a double.
constexpr std::size_t kExactDigits = kHeldDigits;
// Ten to the power 22 is the largest power of ten a double holds exactly.
constexpr int kExactPower = 22;
// 13 hex digits are below 2^52, exact in a double.
constexpr std::size_t kExactHexDigits = 13;
// Longer than any number the bounds above take, but for zeros that change
// nothing (000012, 1.5000).
constexpr std::size_t kLongestLiteral = 40;

// These messages are built once, when the program starts, from the bounds above.
const std::string kTooManyDigits =
    "more digits than a number keeps: at most " + std::to_string(kExactDigits) + " significant digits";
const std::string kTooManyDecimals = "more decimals than a number keeps: at most " + std::to_string(kExactPower);
const std::string kTooManyHexDigits =
    "more digits than a number keeps: at most " + std::to_string(kExactHexDigits) + " significant hex digits";
const std::string kTooLong =
    "more digits than a number keeps: at most " + std::to_string(kLongestLiteral) + " characters";

const char kOperandExpected[] = "expected a number, a column or \"(\"";
const char kUnclosed[] = "\"(\" without its \")\"";
const char kForeignOperators[] = "write and, or, not, !=";

// kTruth is what a comparison, not, and, or like yields, the only type a condition may have.
enum class Type { kNumber, kText, kTruth };

struct Operand {
    int node;
    Type type;
    // Binary moves this to the start of the left operand, so a type error about a whole operation
    // points where the operation begins.
    std::size_t at;  // where it begins
};

struct Function {
    const char* name;
    EditOp op;
    // One-operand functions take exactly one argument. min and max take one or more, because Call
    // refuses an empty list.
    bool one_operand;
};

const Function kFunctions[] = {{"min", EditOp::kMin, false},
                               {"max", EditOp::kMax, false},
                               {"floor", EditOp::kFloor, true},
                               {"ceil", EditOp::kCeil, true},
                               {"round", EditOp::kRound, true}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordPart(char c) { return IsWordStart(c) || IsDigit(c); }
// Matched in any case. They can't be column names where an operand is read, and
// ReferenceNameProblem refuses them as --ref names.
bool IsKeyword(std::string_view word) {
    for (const char* keyword : {"not", "and", "or", "like"})
        if (SameButCase(word, keyword)) return true;
    return false;
}

EditNode Node(EditOp op) {
    EditNode node;
    node.op = op;
    return node;
}

// A non-hex character gives -1, which ends the digit loop in Number.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A number as typed with an exponent, "12e3" or "1.5E-3", written out
// ("12000", "0.0015"); "" when it would be too long to type.
std::string WrittenOut(std::string_view mantissa, long exponent) {
    // For a mantissa of "1.5" and an exponent of -3: digits "15" and a point at 1-3 = -2 give "0."
    // + "00" + "15" = "0.0015". For "12" and 3: the point at 5 is past both digits, giving
    // "12000".
    const std::size_t point = mantissa.find('.');
    std::string digits(mantissa.substr(0, point));
    if (point != std::string_view::npos) digits += mantissa.substr(point + 1);
    const long at = static_cast<long>(point == std::string_view::npos ? mantissa.size() : point) + exponent;
    // A point more than 40 places away would make the written-out number too long to offer as a
    // hint.
    if (at > 40 || at < -40) return "";
    std::string text;
    if (at <= 0)
        text = "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    else if (static_cast<std::size_t>(at) >= digits.size())
        text = digits + std::string(static_cast<std::size_t>(at) - digits.size(), '0');
    else
        text = digits.substr(0, static_cast<std::size_t>(at)) + "." + digits.substr(static_cast<std::size_t>(at));
    // Trailing zeros are dropped only after a decimal point; a whole number's zeros are part of
    // its value.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    // When the first non-zero character is the point, one zero stays before it: "00.5" becomes
    // "0.5".
    return text.substr(text[first] == '.' ? first - 1 : first);
}

// A Parser reads one argument once: its nodes are moved out at the end.
class Parser {
public:
    Parser(std::string_view text, const std::vector<EditColumn>& columns, const std::vector<std::string>& references,
           EditSyntaxError& error)
        : text_(text), columns_(columns), references_(references), error_(error) {}

    bool AssignmentOf(Assignment& assignment) {
        SkipSpaces();
        const std::size_t at = pos_;
        const std::string_view word = Word();
        if (word.empty()) return Fail(at, "expected a column");
        // A reference name followed by '.' on the left gets its own message in place of "no column
        // named".
        if (Reference(word) >= 0 && Peek() == '.') return Fail(at, "another file's values can be read, not assigned");
        const int column = Column(word, at);
        if (column < 0) return false;
        if (columns_[column].use == EditUse::kReadOnly)
            return Fail(at, columns_[column].name + " can be read but not assigned");
        SkipSpaces();
        const std::size_t op_at = pos_;
        // kColumn here stands for plain =. A compound operator is later rewritten as COLUMN op
        // VALUE.
        EditOp op = EditOp::kColumn;  // none: plain =
        const char first = Peek();
        if (first == '+' || first == '-' || first == '*' || first == '/') {
            op = first == '+'   ? EditOp::kAdd
                 : first == '-' ? EditOp::kSubtract
                 : first == '*' ? EditOp::kMultiply
                                : EditOp::kDivide;
            ++pos_;
        }
        // The second '=' test refuses "damage==5" and "damage+==5", so == is never read as an
        // assignment.
        if (Peek() != '=' || Peek(1) == '=') return Fail(op_at, "expected =, +=, -=, *= or /=");
        ++pos_;
        assignment.column = column;
        if (columns_[column].use == EditUse::kText) {
            if (op != EditOp::kColumn)
                return Fail(op_at,
                            columns_[column].name + " takes only = and a text: " + columns_[column].name + "='Laser'");
            SkipSpaces();
            // An unquoted right side of a text column can only be REFERENCE.name.
            if (Peek() != '\'' && Peek() != '"') return ReferencedText(assignment);
            Operand text;
            if (!Text(text) || !AtEnd()) return false;
            assignment.text = nodes_[text.node].text;
            return true;
        }
        Operand value;
        if (!Or(value) || !Want(value, Type::kNumber) || !AtEnd()) return false;
        if (op != EditOp::kColumn) {
            Operand old;
            // damage*=1.2 becomes the node for 1.2, a damage column node, then a multiply of the
            // two as the root. The root is still last, and each operand still comes before the
            // node that uses it.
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
    // '\0' stands for the end of the text, and no test matches it.
    char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    bool AtText() const { return pos_ < text_.size(); }

    void SkipSpaces() {
        while (AtText() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    // The word at the current place, consumed; "" when there is none.
    std::string_view Word() {
        const std::size_t start = pos_;
        // A word starts with an ASCII letter or _, then takes digits too. Any other character,
        // non-ASCII ones included, gives "".
        if (AtText() && IsWordStart(text_[pos_]))
            while (AtText() && IsWordPart(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Consumes `keyword` when it is the next word.
    bool Keyword(const char* keyword) {
        SkipSpaces();
        const std::size_t start = pos_;
        // The whole word is compared, so "order" isn't read as "or" and "notice" isn't read as
        // "not".
        if (SameButCase(Word(), keyword)) return true;
        pos_ = start;
        return false;
    }

    // Another language's operator at `at` (&&, ||, ! as not, <>) is given
    // the words of this one.
    bool Fail(std::size_t at, std::string what, std::string note = "", std::string hint = "") {
        // `at` is clamped to the text's end. A lone '!' counts as foreign, but "!=" doesn't:
        // "!ammo" gets the hint "write and, or, not, !=". A hint the caller gives wins.
        const std::string_view rest = text_.substr(std::min(at, text_.size()));
        const bool foreign = rest.substr(0, 1) == "&" || rest.substr(0, 1) == "|" || rest.substr(0, 2) == "<>" ||
                             (rest.substr(0, 1) == "!" && rest.substr(0, 2) != "!=");
        if (hint.empty() && foreign) hint = kForeignOperators;
        error_ = {at, std::move(what), std::move(note), std::move(hint)};
        return false;
    }

    std::string ColumnList() const {
        std::string list = "columns:";
        // Lists only the columns an edit can use, for example "columns: id, damage".
        for (const EditColumn& column : columns_)
            if (column.use != EditUse::kNone) list += (list.back() == ':' ? " " : ", ") + column.name;
        return list;
    }

    // The column called `word`, or -1 once that is said.
    int Column(std::string_view word, std::size_t at) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (!SameButCase(word, columns_[c].name)) continue;
            // A name that matches a kNone column is refused by name, not reported as unknown.
            if (columns_[c].use == EditUse::kNone) {
                Fail(at, columns_[c].name + " can't be read or assigned by edit");
                return -1;
            }
            return static_cast<int>(c);
        }
        std::vector<Candidate> names;
        for (const EditColumn& column : columns_)
            if (column.use != EditUse::kNone) names.emplace_back(column.name, column.caption);
        // The one meant, where it can be told, in place of the long list.
        const std::string hint = NameHint(word, names);
        Fail(at, "no column named " + Named(word), hint.empty() ? ColumnList() : "", hint);
        return -1;
    }

    // Which of the references `word` names, or -1.
    int Reference(std::string_view word) const {
        for (std::size_t r = 0; r < references_.size(); ++r)
            if (SameButCase(word, references_[r])) return static_cast<int>(r);
        return -1;
    }

    // REFERENCE.column, the word before the dot at `at` read.
    bool Referenced(std::string_view word, std::size_t at, Operand& out) {
        const int reference = Reference(word);
        if (reference < 0) {
            std::string list;
            for (const std::string& name : references_) list += (list.empty() ? "files by --ref: " : ", ") + name;
            return Fail(at, "no file named " + Named(word) + " by --ref", list,
                        NameHint(word, {references_.begin(), references_.end()}));
        }
        ++pos_;
        const std::size_t column_at = pos_;
        const std::string_view name = Word();
        if (name.empty()) return Fail(column_at, "expected a column after \"" + std::string(word) + ".\"");
        const int column = Column(name, column_at);
        if (column < 0) return false;
        EditNode node = ColumnNode(column);
        node.source = reference + 1;
        return Leaf(std::move(node), columns_[column].use == EditUse::kText ? Type::kText : Type::kNumber, at, out);
    }

    // The right side of name= that isn't a text in quotes: REFERENCE.name,
    // the other file's name as it is stored.
    bool ReferencedText(Assignment& assignment) {
        const std::size_t at = pos_;
        const std::string& name = columns_[assignment.column].name;
        const std::string_view word = Word();
        // Here the right side is neither a word followed by a dot nor a bare reference name. The
        // suggestion uses the first reference, for example "expected a text in quotes or
        // vanilla.name: name='Laser'".
        if (word.empty() || (Peek() != '.' && Reference(word) < 0)) {
            const std::string other = references_.empty() ? "" : " or " + references_[0] + "." + name;
            return Fail(at, "expected a text in quotes" + other + ": " + name + "='Laser'");
        }
        // Read as any operand, so that what is wrong past it is said as elsewhere.
        pos_ = at;
        Operand value;
        if (!Or(value) || !Want(value, Type::kText) || !AtEnd()) return false;
        // Only the source is kept. EditWeapon reads the assigned column in that reference.
        assignment.source = nodes_[value.node].source;
        return true;
    }

    EditNode ColumnNode(int column) {
        EditNode node = Node(EditOp::kColumn);
        node.column = column;
        return node;
    }

    // A leaf has height 1. heights_ gains an entry with each node, so the two vectors share
    // indexes.
    bool Leaf(EditNode node, Type type, std::size_t at, Operand& out) {
        nodes_.push_back(std::move(node));
        heights_.push_back(1);
        out = {static_cast<int>(nodes_.size()) - 1, type, at};
        return true;
    }

    // The height is one more than the highest operand's, and past kMaxHeight it is refused before
    // the node is added.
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
        // Where a truth is wanted, any other type reads as a missing comparison. Otherwise the
        // message names what was found, such as "a text where a number belongs".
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
        // A ')' with no open '(' is reported at that ')'.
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
        // nesting_ grows even when this fails. Each caller decrements it afterwards, which keeps
        // the count balanced.
        if (++nesting_ <= kMaxNesting) return true;
        return Fail(at, "nested too deep");
    }

    using Level = bool (Parser::*)(Operand&);

    // Operands of `next`, joined left to right by the operators `joined`
    // consumes at the current place, each giving its operation in `op`.
    template <typename Joined>
    bool Chain(Operand& out, Level next, Type type, Joined joined) {
        // Runs are left-associative: a-b-c is (a-b)-c. Types are checked only once an operator
        // follows, so a lone operand of another type passes up: a text passes through Sum and
        // Product to Comparison.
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
        // The comma expression sets `op` first, then returns whether the keyword was there.
        return Chain(out, &Parser::And, Type::kTruth, [&](EditOp& op) { return op = EditOp::kOr, Keyword("or"); });
    }

    bool And(Operand& out) {
        return Chain(out, &Parser::Not, Type::kTruth, [&](EditOp& op) { return op = EditOp::kAnd, Keyword("and"); });
    }

    bool Not(Operand& out) {
        SkipSpaces();
        const std::size_t at = pos_;
        // "not not x" recurses through Not, with each level counted by Deeper.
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
        // find_if takes the first entry that matches, so two-character operators come before
        // one-character ones: "<=" must be tried before "<".
        static const std::pair<const char*, EditOp> kComparisons[] = {
            {"==", EditOp::kEqual},          {"!=", EditOp::kNotEqual}, {"<=", EditOp::kLessOrEqual},
            {">=", EditOp::kGreaterOrEqual}, {"<", EditOp::kLess},      {">", EditOp::kGreater}};
        EditOp op = EditOp::kLike;
        // Checked before the table, where "<" would match the first character of "<>".
        if (text_.substr(pos_, 2) == "<>") return Fail(at, "\"<>\" is not an operator");
        if (!Keyword("like")) {
            const auto found = std::find_if(std::begin(kComparisons), std::end(kComparisons), [&](const auto& c) {
                return text_.substr(pos_, std::char_traits<char>::length(c.first)) == c.first;
            });
            if (found == std::end(kComparisons)) {
                // "==" would have matched in the table, so this is a lone '=', the most likely
                // slip in a condition.
                if (Peek() == '=') return Fail(at, "\"=\" assigns; compare with \"==\"");
                // No comparison follows: the Sum goes up unchanged and may be a number or a text.
                return true;
            }
            op = found->second;
            pos_ += std::char_traits<char>::length(found->first);
        }
        Operand right;
        if (!Sum(right)) return false;
        // like always works on texts, and == and != do when the left side is a text. name ==
        // 'Laser' becomes kSame, damage == 5 stays kEqual, and name == 5 fails on the 5 as a
        // number where a text belongs.
        const bool texts =
            op == EditOp::kLike || ((op == EditOp::kEqual || op == EditOp::kNotEqual) && out.type == Type::kText);
        if (op == EditOp::kLike && out.type != Type::kText)
            return Fail(out.at, "like matches a text, such as name like 'Gun*'");
        // Only a literal pattern is checked. A column's text used as a pattern is matched as it
        // is.
        if (op == EditOp::kLike && nodes_[right.node].op == EditOp::kText &&
            !Pattern(nodes_[right.node].text, right.at))
            return false;
        const Type type = texts ? Type::kText : Type::kNumber;
        if (texts && op != EditOp::kLike) op = op == EditOp::kEqual ? EditOp::kSame : EditOp::kDifferent;
        return Want(out, type) && Want(right, type) && Binary(op, out, right, Type::kTruth, at, out);
    }

    // A like pattern's "\" stands before the character it makes plain.
    bool Pattern(const std::string& pattern, std::size_t at) {
        // 'Gun\*' and 'a\\b' pass. 'a\b' and a pattern ending in one backslash are refused.
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] != '\\') continue;
            const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
            if (next != '*' && next != '?' && next != '\\')
                return Fail(at, "in like, \"\\\" goes before *, ? or \\ to match that character: \\\\ for a \"\\\"");
            ++i;
        }
        return true;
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
        // A '-' recurses, so "--5" is negation twice, with each level counted by Deeper.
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
        // ".5" starts a number; a '.' with no digit after it doesn't.
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) return Number(out);
        if (c == '\'' || c == '"') return Text(out);
        if (c == '(') {
            ++pos_;
            const bool ok = Deeper(at) && Or(out) && Close(at, "expected an operator or \")\"");
            --nesting_;
            // The parenthesized operand begins at its '(', not at its first inner operand.
            out.at = at;
            return ok;
        }
        const std::string_view word = Word();
        // A keyword where an operand belongs, as in "and" at the start, is refused like any
        // missing operand.
        if (word.empty() || IsKeyword(word)) return Fail(at, kOperandExpected);
        // The dot must follow the word directly: "vanilla .damage" isn't read as a reference.
        if (Peek() == '.') return Referenced(word, at, out);
        SkipSpaces();
        // Spaces may come between a function's name and its '(': "min (1, 2)" is a call.
        if (Peek() == '(') return Call(word, at, out);
        if (Reference(word) >= 0)
            return Fail(
                pos_, "expected \".\" and a column after " + std::string(word) + ": " + std::string(word) + ".COLUMN");
        const int column = Column(word, at);
        if (column < 0) return false;
        return Leaf(ColumnNode(column), columns_[column].use == EditUse::kText ? Type::kText : Type::kNumber, at, out);
    }

    bool Call(std::string_view word, std::size_t at, Operand& out) {
        const Function* function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                                [&](const Function& f) { return SameButCase(word, f.name); });
        if (function == std::end(kFunctions)) {
            std::vector<Candidate> names;
            for (const Function& f : kFunctions) names.emplace_back(f.name);
            return Fail(at, "no function named " + Named(word), "functions: min, max, floor, ceil, round",
                        NameHint(word, names));
        }
        // `open` is the place of the '('. The loop reads comma-separated operands until a ')'
        // closes the list, and an empty list fails when Or finds no operand.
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
        // "floor(1, 2)" fails with "floor takes one number".
        if (function->one_operand && operands.size() != 1)
            return Fail(at, std::string(function->name) + " takes one number");
        return Make(function->op, operands, Type::kNumber, at, out);
    }

    // Reads a literal and refuses it at the first character past a bound,
    // so that no literal, however long, is read further or held inexact.
    bool Number(Operand& out) {
        const std::size_t at = pos_;
        const auto too_long = [&] { return pos_ - at >= kLongestLiteral; };
        double value = 0;
        // Hex digits: leading zeros are skipped and at most 13 significant digits kept, so 0xFF is
        // 255. "0x" not followed by a hex digit fails just past the x.
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            pos_ += 2;
            if (HexValue(Peek()) < 0) return Fail(pos_, "expected hex digits after 0x");
            std::size_t significant = 0;
            for (int digit; (digit = HexValue(Peek())) >= 0; ++pos_) {
                if (too_long()) return Fail(at, kTooLong);
                if (digit == 0 && significant == 0) continue;
                if (++significant > kExactHexDigits) return Fail(at, kTooManyHexDigits);
                value = value * 16 + digit;
            }
        } else {
            // The digits from the first to the last that isn't 0, and the
            // power of ten they are scaled by.
            std::string digits;
            int exponent = 0;
            bool point = false;
            for (;; ++pos_) {
                // A '.' is taken only once and only before a digit, so "1." ends the number before
                // its point.
                if (Peek() == '.' && !point && IsDigit(Peek(1))) {
                    point = true;
                    continue;
                }
                if (!IsDigit(Peek())) break;
                if (too_long()) return Fail(at, kTooLong);
                // Each digit after the point lowers the exponent: "1.25" gives the digits "125"
                // and an exponent of -2.
                if (point) --exponent;
                // Leading zeros, those after the point included, add no digits: "0.05" gives "5"
                // and -2.
                if (digits.empty() && Peek() == '0') continue;
                digits += Peek();
                // A digit that isn't 0 this far from the first is one past
                // the bounds whatever follows it.
                if (Peek() != '0' && digits.size() > kExactDigits) return Fail(at, kTooManyDigits);
                if (Peek() != '0' && exponent < -kExactPower) return Fail(at, kTooManyDecimals);
                // A whole part of more than 15 + 22 digits can't become 15 digits times an exact
                // power of ten, so it is refused while it is read.
                if (!point && digits.size() > kExactDigits + kExactPower) return Fail(at, "too large a number");
            }
            const std::size_t end = pos_;
            // The exponent is read only to suggest the number written out: "12e3" fails with
            // "write 12000". Reading stops once the power reaches 1000.
            if (AsciiLower(Peek()) == 'e' &&
                (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
                std::size_t i = pos_ + 1;
                const bool negative = text_[i] == '-';
                if (!IsDigit(text_[i])) ++i;
                long power = 0;
                for (; i < text_.size() && IsDigit(text_[i]) && power < 1000; ++i)
                    power = power * 10 + (text_[i] - '0');
                const std::string written = WrittenOut(text_.substr(at, end - at), negative ? -power : power);
                return Fail(at, "exponents aren't read", "", "write " + (written.empty() ? "the number out" : written));
            }
            // Trailing zeros move into the exponent: "1200" becomes "12" and 2, "1.50" becomes
            // "15" and -1.
            for (; !digits.empty() && digits.back() == '0'; digits.pop_back()) ++exponent;
            // As written: a whole number below 2^53 and a power of ten up to
            // 10^22 are exact, so one multiplication or division rounds once,
            // to the double nearest the decimal.
            if (digits.size() > kExactDigits) return Fail(at, kTooManyDigits);
            if (exponent > kExactPower) return Fail(at, "too large a number");
            if (exponent < -kExactPower) return Fail(at, kTooManyDecimals);
            double whole = 0;
            for (char digit : digits) whole = whole * 10 + (digit - '0');
            double power = 1;
            for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) power *= 10;
            // For "1.15", 115 / 100 is rounded once, to the double nearest 1.15.
            value = exponent < 0 ? whole / power : whole * power;
        }
        EditNode node = Node(EditOp::kNumber);
        node.number = value;
        return Leaf(std::move(node), Type::kNumber, at, out);
    }

    // A text in quotes, its quote doubled inside it: 'O''Brien'.
    bool Text(Operand& out) {
        // Either quote opens a text and only the same one closes it. A doubled quote stands for
        // one: 'O''Brien' gives O'Brien. An unclosed text is reported at its opening quote, and
        // bytes are copied as they are.
        const std::size_t at = pos_;
        const char quote = text_[at];
        EditNode node = Node(EditOp::kText);
        for (std::size_t i = at + 1;; ++i) {
            if (i >= text_.size()) return Fail(at, "a text without its closing quote");
            if (text_[i] != quote) {
                node.text += text_[i];
            } else if (i + 1 < text_.size() && text_[i + 1] == quote) {
                node.text += quote;
                ++i;
            } else {
                pos_ = i + 1;
                break;
            }
        }
        return Leaf(std::move(node), Type::kText, at, out);
    }

    std::string_view text_;
    const std::vector<EditColumn>& columns_;
    const std::vector<std::string>& references_;
    EditSyntaxError& error_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    std::vector<EditNode> nodes_;
    std::vector<int> heights_;
};

}  // namespace

bool ParseAssignment(std::string_view argument, const std::vector<EditColumn>& columns, Assignment& assignment,
                     EditSyntaxError& error, const std::vector<std::string>& references) {
    return Parser(argument, columns, references, error).AssignmentOf(assignment);
}

bool ParseCondition(std::string_view argument, const std::vector<EditColumn>& columns, EditExpression& condition,
                    EditSyntaxError& error, const std::vector<std::string>& references) {
    return Parser(argument, columns, references, error).ConditionOf(condition);
}

bool ParseEdit(const std::vector<std::string>& assignments, const std::string* condition,
               const std::vector<EditColumn>& columns, Edit& edit, std::size_t& wrong, EditSyntaxError& error,
               const std::vector<std::string>& references) {
    // `wrong` ends at the index of the assignment that failed, or at assignments.size() for the
    // condition and on success.
    edit = {};
    for (wrong = 0; wrong < assignments.size(); ++wrong) {
        Assignment assignment;
        if (!ParseAssignment(assignments[wrong], columns, assignment, error, references)) return false;
        for (const Assignment& earlier : edit.assignments)
            if (earlier.column == assignment.column) {
                // The duplicate is reported at the argument's first non-space character, where its
                // column name starts.
                error = {assignments[wrong].find_first_not_of(" \t"),
                         columns[assignment.column].name + " is assigned twice", ""};
                return false;
            }
        edit.assignments.push_back(std::move(assignment));
    }
    // A null condition leaves edit.condition empty, which EditWeapon reads as every weapon
    // selected.
    return !condition || ParseCondition(*condition, columns, edit.condition, error, references);
}

std::string ReferenceNameProblem(std::string_view name, const std::vector<EditColumn>& columns) {
    const std::string shown = Named(name);
    // The name must be one word as Word reads it, so that NAME.column parses. A column's, a
    // function's or a keyword's name would read as that instead, and the checks below refuse
    // those: "damage" is a column's.
    if (name.empty() || !IsWordStart(name[0]) || !std::all_of(name.begin(), name.end(), IsWordPart))
        return "a --ref name is a word of letters, digits and _, such as vanilla; got " + Quoted(name);
    for (const EditColumn& column : columns)
        if (SameButCase(name, column.name)) return "the --ref name " + shown + " is a column's";
    for (const Function& function : kFunctions)
        if (SameButCase(name, function.name)) return "the --ref name " + shown + " is a function's";
    if (IsKeyword(name)) return "the --ref name " + shown + " is a word of conditions";
    return "";
}
