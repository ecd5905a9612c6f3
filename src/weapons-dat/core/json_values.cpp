#include "json_values.h"

#include <algorithm>

#include "cells.h"

namespace {

using Json = nlohmann::json;

constexpr long long kFar = 1LL << 40;  // past every range, short of overflow
// Longer than any number a program writes for a double (24 characters), so
// that one longer is judged no further.
constexpr std::size_t kLongestNumber = 40;

long long Held(long long n) { return n > kFar ? kFar : n < -kFar ? -kFar : n; }

// Whether the JSON number `text` is exactly a whole number by its decimal
// digits, into `number` (held past every range). False for a fraction and
// for a text too long to judge.
bool WholeByDigits(std::string_view text, long long& number) {
    if (text.size() > kLongestNumber) return false;
    std::size_t at = 0;
    const bool negative = text[0] == '-';
    at += negative;
    // The digits from the first that isn't 0, and the power of ten they are
    // scaled by.
    std::string digits;
    long exponent = 0;
    bool point = false;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        if (text[at] == '.') {
            point = true;
            continue;
        }
        exponent -= point;
        if (!digits.empty() || text[at] != '0') digits += text[at];
    }
    if (at < text.size()) {
        const bool minus = text[++at] == '-';
        at += text[at] == '-' || text[at] == '+';
        long power = 0;
        for (; at < text.size(); ++at) power = std::min(power * 10 + (text[at] - '0'), 100000L);
        exponent += minus ? -power : power;
    }
    for (; !digits.empty() && digits.back() == '0'; digits.pop_back()) ++exponent;
    number = 0;
    if (digits.empty()) return true;
    if (exponent < 0) return false;
    if (static_cast<long>(digits.size()) + exponent > 15) {
        number = negative ? -kFar : kFar;
        return true;
    }
    for (char digit : digits) number = number * 10 + (digit - '0');
    for (long i = 0; i < exponent; ++i) number *= 10;
    number = Held(negative ? -number : number);
    return true;
}

// The end of the first `count` characters of `text`, as Characters counts
// them.
std::size_t CharactersEnd(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    char32_t c = 0;
    for (std::size_t shown = 0; shown < count && at < text.size(); ++shown)
        if (!NextUtf8(text, at, c)) ++at;
    return at;
}

// The library's message without its "[json.exception.parse_error.101] ",
// the token it quotes cut as Quoted cuts a text.
std::string LibraryMessage(const std::string& message, const std::string& token) {
    const std::size_t tag_end = message.find("] ");
    std::string text = message[0] == '[' && tag_end != std::string::npos ? message.substr(tag_end + 2) : message;
    const std::size_t quoted = token.empty() ? std::string::npos : text.find("'" + token + "'");
    if (quoted == std::string::npos || Characters(token) <= kQuotedCharacters) return text;
    return text.substr(0, quoted + 1) + token.substr(0, CharactersEnd(token, kQuotedCharacters)) + "'\u2026 (" +
           std::to_string(Characters(token)) + " characters)" + text.substr(quoted + token.size() + 2);
}

// Where an open array or object is: the top object, a list of items (a
// form's list, or the top-level array), an item of it, or anywhere else (its
// members or items not kept).
enum class Place { kTop, kList, kItem, kOther };

struct Open {
    JsonValue* value;  // where it is kept, or null
    Place place;
    std::set<std::string> keys;  // an object's, so far
    std::string key;             // an object's, of the value that comes next
};

constexpr char kChangeKeys[][7] = {"column", "from", "to"};
// The lists of the documents the tool writes, a table's and a change set's.
constexpr char kTableList[] = "weapons";
constexpr char kChangeSetList[] = "changes";

// The first of a change's own keys among `keys`, or null.
const char* ChangeKey(const std::set<std::string>& keys) {
    for (const char* key : kChangeKeys)
        if (keys.count(key)) return key;
    return nullptr;
}

// What is wrong with a record of `keys`, a change when `change`, where
// `form`'s items belong.
std::string OtherKind(const JsonForm& form, const std::set<std::string>& keys, bool change) {
    return "expected " + form.item + "s, got " +
           (change ? "a change (it has \"" + std::string(ChangeKey(keys)) + "\")"
                   : std::string("a weapon row (it has none of column, from and to)"));
}

// Builds a JsonRead as the library hands it the input, and stops it at the
// first bound passed. Each line of JSON Lines is handed to it alone, its
// value an item.
class Builder : public nlohmann::json_sax<Json> {
public:
    Builder(const std::vector<const JsonForm*>& forms, JsonRead& read) : forms_(forms), read_(read) {}

    void StartLine(int line) {
        lines_ = true;
        line_ = line;
        open_.clear();
    }

    // Whether a value followed the top one: JSON Lines.
    bool More() const { return more_; }

    // The form the items are of; where none decided it, the first.
    int ItemsForm() const { return list_form_ >= 0 ? list_form_ : 0; }

    bool null() override { return Scalar(JsonKind::kNull); }
    bool boolean(bool truth) override { return Scalar(truth ? JsonKind::kTrue : JsonKind::kFalse); }
    bool number_integer(number_integer_t n) override { return Whole(n, std::to_string(n)); }
    bool number_unsigned(number_unsigned_t n) override {
        return Whole(n > static_cast<number_unsigned_t>(kFar) ? kFar : static_cast<long long>(n), std::to_string(n));
    }
    bool number_float(number_float_t, const string_t& written) override {
        Place place;
        JsonValue* value = Slot(place);
        if (!value) return read_.error.empty();
        value->kind = JsonKind::kNumber;
        value->whole = WholeByDigits(written, value->number);
        value->text = Named(written);
        return Done();
    }
    bool string(string_t& text) override {
        Place place;
        JsonValue* value = Slot(place);
        if (!value) return read_.error.empty();
        value->kind = JsonKind::kText;
        value->text = std::move(text);
        return Done();
    }
    bool binary(binary_t&) override { return Scalar(JsonKind::kNull); }
    bool start_object(std::size_t) override { return Start(JsonKind::kObject); }
    bool start_array(std::size_t) override { return Start(JsonKind::kArray); }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }

    bool key(string_t& key) override {
        Open& open = open_.back();
        if (open.keys.count(key)) return Fail("the key " + Quoted(key) + " is given twice");
        if (open.keys.size() == kMostJsonKeys)
            return Fail("an object of more than " + std::to_string(kMostJsonKeys) + " keys");
        if (open.value) open.value->empty = false;
        open.key = key;
        open.keys.insert(std::move(key));
        return true;
    }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
        if (top_done_) {
            // Text after the top value: JSON Lines, or else what is wrong.
            more_ = true;
            read_.error = "not JSON: " + LibraryMessage(error.what(), token);
            return false;
        }
        if (error.id != 406) {
            std::string message = LibraryMessage(error.what(), token);
            // A line is read alone: its column is all it has.
            const std::string first_line = "at line 1, column ";
            const std::size_t at = lines_ ? message.find(first_line) : std::string::npos;
            if (at != std::string::npos) message.replace(at, first_line.size(), "at column ");
            read_.error = "not JSON: " + message;
            read_.error_line = lines_ ? line_ : 0;
            return false;
        }
        // A number past a double's range: kept where a reader looks, so that
        // it says so as of any number it refuses.
        Place place;
        JsonValue* value = open_.empty() || open_.back().place != Place::kItem ? nullptr : Slot(place);
        if (value) {
            value->kind = JsonKind::kNumber;
            value->text = Named(token);
            read_.stopped_item = read_.items.size() - 1;
            read_.stopped_key = open_.back().key;
        }
        const std::string key = open_.empty() || open_.back().key.empty() ? "" : Named(open_.back().key) + ": ";
        return Fail(key + "a number too large to read: " + Named(token));
    }

private:
    // The form whose list `key` is, or -1.
    int ListForm(const std::string& key) const {
        for (std::size_t f = 0; f < forms_.size(); ++f)
            if (forms_[f]->list == key) return static_cast<int>(f);
        return -1;
    }

    // The form whose items are changes, or weapon rows, or -1.
    int KindForm(bool changes) const {
        for (std::size_t f = 0; f < forms_.size(); ++f)
            if (forms_[f]->changes == changes) return static_cast<int>(f);
        return -1;
    }

    // The form bounding the items: the one decided, else the most lenient.
    const JsonForm& Bounding() const {
        if (list_form_ >= 0) return *forms_[list_form_];
        const JsonForm* most = forms_[0];
        for (const JsonForm* form : forms_)
            if (form->most_items > most->most_items) most = form;
        return *most;
    }

    // "weapon 3: " inside an item of an array or a document, else "" (JSON
    // Lines name the line).
    std::string Within() const {
        if (lines_) return "";
        for (const Open& open : open_)
            if (open.place == Place::kItem) {
                const std::string item =
                    list_form_ >= 0 || forms_.size() == 1 ? forms_[ItemsForm()]->item : std::string("record");
                return item + " " + std::to_string(read_.items.size() - 1) + ": ";
            }
        return "";
    }

    bool Fail(const std::string& what) {
        if (read_.error.empty()) {
            read_.error = Within() + what;
            read_.error_line = lines_ ? line_ : 0;
        }
        return false;
    }

    JsonValue* NewItem(Place& place) {
        if (read_.items.size() == Bounding().most_items) {
            Fail(Bounding().too_many);
            return nullptr;
        }
        place = Place::kItem;
        read_.items.emplace_back();
        if (lines_) read_.lines.push_back(line_);
        return &read_.items.back();
    }

    // Where the next value is kept, or null when it isn't; `place` the
    // place it is in as an array or an object.
    JsonValue* Slot(Place& place) {
        place = Place::kOther;
        if (open_.empty()) {
            if (lines_) return NewItem(place);
            place = Place::kTop;
            return &read_.document;
        }
        Open& parent = open_.back();
        if (parent.value) parent.value->empty = false;
        if (!parent.value || parent.place == Place::kOther) return nullptr;
        if (parent.place == Place::kList) return NewItem(place);
        // A member of the top object (a document's list, or as an item's)
        // or of an item.
        if (parent.place == Place::kTop && list_form_ < 0 && ListForm(parent.key) >= 0) place = Place::kList;
        parent.value->members.emplace_back(parent.key, JsonValue());
        return &parent.value->members.back().second;
    }

    // A scalar stored: the top one ends the top value.
    bool Done() {
        top_done_ = open_.empty() && !lines_;
        return true;
    }

    bool Scalar(JsonKind kind) {
        Place place;
        JsonValue* value = Slot(place);
        if (value) value->kind = kind;
        return read_.error.empty() && Done();
    }

    bool Whole(long long n, std::string written) {
        Place place;
        JsonValue* value = Slot(place);
        if (!value) return read_.error.empty();
        value->kind = JsonKind::kNumber;
        value->whole = true;
        value->number = Held(n);
        value->text = std::move(written);
        return Done();
    }

    bool Start(JsonKind kind) {
        if (open_.size() == kMostJsonDepth)
            return Fail("nested more than " + std::to_string(kMostJsonDepth) + " levels deep");
        Place place;
        JsonValue* value = Slot(place);
        if (!read_.error.empty()) return false;
        if (value) value->kind = kind;
        // The top is an object or the array of items, a document's list an
        // array, an item an object; any other is known by its kind alone.
        Place kept = Place::kOther;
        if (value && place == Place::kTop) {
            kept = kind == JsonKind::kObject ? Place::kTop : Place::kList;
            if (kept == Place::kList) read_.shape = JsonShape::kArray;
        } else if (value && place == Place::kList && kind == JsonKind::kArray) {
            kept = Place::kList;
            list_form_ = ListForm(open_.back().key);
            read_.shape = JsonShape::kDocument;
        } else if (value && place == Place::kItem && kind == JsonKind::kObject) {
            kept = Place::kItem;
        }
        open_.push_back({value, kept, {}, ""});
        return true;
    }

    bool End() {
        const Open ended = std::move(open_.back());
        open_.pop_back();
        top_done_ = open_.empty() && !lines_;
        if (ended.place != Place::kItem || read_.shape == JsonShape::kDocument) return true;
        // A record of an array or of JSON Lines: its keys tell its kind, and
        // the first tells the file's.
        const bool change = WhatJsonIs(ended.keys, false) == JsonWhat::kChange;
        if (decided_) {
            if (change == changes_) return true;
            const std::string item =
                lines_ ? "" : forms_[ItemsForm()]->item + " " + std::to_string(read_.items.size() - 1) + ": ";
            return Fail(item +
                        (change ? "a change (it has \"" + std::string(ChangeKey(ended.keys)) + "\") among weapon rows"
                                : "a weapon row (it has none of column, from and to) among changes"));
        }
        decided_ = true;
        changes_ = change;
        list_form_ = KindForm(change);
        if (list_form_ < 0) {
            list_form_ = 0;
            return Fail(OtherKind(*forms_[0], ended.keys, change));
        }
        if (read_.items.size() > Bounding().most_items) return Fail(Bounding().too_many);
        return true;
    }

    const std::vector<const JsonForm*>& forms_;
    JsonRead& read_;
    std::vector<Open> open_;
    int list_form_ = -1;                      // the form of the items, once known
    bool decided_ = false, changes_ = false;  // the records' kind, once the first is read
    bool lines_ = false, top_done_ = false, more_ = false;
    int line_ = 0;
};

// The line `at` is on, from 1.
int LineOf(std::string_view text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(at, text.size()), '\n'));
}

// The keys of an object's members.
std::set<std::string> KeysOf(const JsonValue& object) {
    std::set<std::string> keys;
    for (const auto& member : object.members) keys.insert(member.first);
    return keys;
}

// `read`, its one value read whole, as what it is: a form's document, a
// top-level array of items, or an object alone, a record as one line of
// JSON Lines.
void Settle(JsonRead& read, const Builder& builder, const std::vector<const JsonForm*>& forms, std::string_view text) {
    if (read.shape == JsonShape::kArray || read.shape == JsonShape::kDocument) {
        read.form = builder.ItemsForm();
        return;
    }
    if (read.document.kind != JsonKind::kObject || !read.error.empty()) return;
    const std::set<std::string> keys = KeysOf(read.document);
    const JsonWhat what = WhatJsonIs(keys, true);
    if (what == JsonWhat::kTable || what == JsonWhat::kChangeSet) {
        // A document, of a form the reader takes or of another reader's (a
        // change set given to load).
        read.shape = JsonShape::kDocument;
        const std::string list = what == JsonWhat::kTable ? kTableList : kChangeSetList;
        for (std::size_t f = 0; f < forms.size() && read.form < 0; ++f)
            if (forms[f]->list == list) read.form = static_cast<int>(f);
        return;
    }
    const bool change = what == JsonWhat::kChange;
    for (std::size_t f = 0; f < forms.size() && read.form < 0; ++f)
        if (forms[f]->changes == change) read.form = static_cast<int>(f);
    read.shape = JsonShape::kLines;
    read.items.push_back(std::move(read.document));
    read.document = JsonValue();
    read.lines.push_back(LineOf(text, text.find_first_not_of(" \t\r\n")));
    if (read.form >= 0) return;
    read.form = 0;
    read.error_line = read.lines[0];
    read.error = OtherKind(*forms[0], keys, change);
}

// A document of another schema_version than this tool's stops the read: its
// keys may mean something else. One without it is of this version.
void CheckVersion(JsonRead& read) {
    if (!read.error.empty() || read.shape != JsonShape::kDocument) return;
    const JsonValue* version = JsonMember(read.document, kSchemaVersionKey);
    if (!version || (version->kind == JsonKind::kNumber && version->whole && version->number == kSchemaVersion)) return;
    read.error = std::string(kSchemaVersionKey) + " " + JsonShown(*version) + ": this weapons-dat reads version " +
                 std::to_string(kSchemaVersion) + " (or a document without one)";
}

}  // namespace

JsonWhat WhatJsonIs(const std::set<std::string>& keys, bool top) {
    if (top && keys.count(kTableList)) return JsonWhat::kTable;
    if (top && keys.count(kChangeSetList)) return JsonWhat::kChangeSet;
    return ChangeKey(keys) ? JsonWhat::kChange : JsonWhat::kWeaponRow;
}

const JsonValue* JsonMember(const JsonValue& object, std::string_view key) {
    for (const auto& [name, value] : object.members)
        if (name == key) return &value;
    return nullptr;
}

JsonRead ReadJson(std::string_view text, const std::vector<const JsonForm*>& forms) {
    JsonRead read;
    std::string decoded;
    int note_line = 0;
    text = PastByteOrderMark(TextInUtf8(text, NameCoding::kRaw, decoded, note_line, read.note));
    bool more = false;
    {
        Builder builder(forms, read);
        if (!Json::sax_parse(text.begin(), text.end(), &builder) && read.error.empty()) read.error = "not JSON";
        // An object that is no document and stopped the read may be the
        // first line of JSON Lines, which names its line.
        const bool record_stopped =
            !read.error.empty() && read.document.kind == JsonKind::kObject && read.shape == JsonShape::kNone;
        more = builder.More();
        if (!more && !record_stopped) {
            Settle(read, builder, forms, text);
            CheckVersion(read);
            return read;
        }
    }
    // More than one top-level value: JSON Lines, each line one.
    JsonRead lines;
    lines.note = read.note;
    lines.shape = JsonShape::kLines;
    Builder builder(forms, lines);
    int line = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view one = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (one.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        builder.StartLine(line);
        const bool first = lines.items.empty();
        if (Json::sax_parse(one.begin(), one.end(), &builder)) continue;
        if (lines.error.empty()) lines.error = "not JSON";
        // The first value goes on past its line: not JSON Lines, but text
        // after one value, or a value that stopped the read.
        if (first && !Json::accept(one.begin(), one.end())) {
            if (more && read.document.kind == JsonKind::kObject && read.shape == JsonShape::kNone)
                read.error += " (JSON Lines hold one object a line, as jq -c writes them)";
            return read;
        }
        break;
    }
    lines.form = builder.ItemsForm();
    return lines;
}

void UnknownKeys(const JsonRead& read, const JsonForm& form, std::set<std::string>& top, std::set<std::string>& item) {
    const auto known = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    if (read.shape == JsonShape::kDocument)
        for (const auto& member : read.document.members)
            if (member.first != kSchemaVersionKey && !known(form.top_keys, member.first)) top.insert(member.first);
    for (const JsonValue& one : read.items)
        for (const auto& member : one.members)
            if (!known(form.item_keys, member.first)) item.insert(member.first);
}

std::string JsonItemName(const JsonRead& read, const JsonForm& form, std::size_t at) {
    if (read.shape == JsonShape::kLines) return "line " + std::to_string(read.lines[at]);
    return form.item + " " + std::to_string(at);
}

void AddForJsonItem(CsvProblems& problems, const JsonRead& read, const JsonForm& form, std::size_t at,
                    const std::string& what) {
    if (read.shape == JsonShape::kLines)
        problems.Add(read.lines[at], what);
    else
        problems.AddForFile(JsonItemName(read, form, at) + ": " + what);
}

void NoteForJsonItem(CsvProblems& problems, const JsonRead& read, const JsonForm& form, std::size_t at,
                     const std::string& what) {
    if (read.shape == JsonShape::kLines)
        problems.Note(read.lines[at], what);
    else
        problems.NoteForFile(JsonItemName(read, form, at) + ": " + what);
}

void AddJsonStop(CsvProblems& problems, const JsonRead& read, const std::string& what) {
    if (read.error_line > 0)
        problems.Add(read.error_line, what);
    else
        problems.AddForFile(what);
}

std::string JsonShown(const JsonValue& json) {
    switch (json.kind) {
    case JsonKind::kNull: return "null";
    case JsonKind::kTrue: return "true";
    case JsonKind::kFalse: return "false";
    case JsonKind::kNumber: return json.text;
    case JsonKind::kText: return Quoted(json.text);
    case JsonKind::kArray: return json.empty ? "[]" : "an array";
    default: return json.empty ? "{}" : "an object";
    }
}

std::string ReadJsonCell(const Column& column, const JsonValue& json, NameCoding coding, Value& value) {
    value = Value();
    switch (column.kind) {
    case ColumnKind::kName:
        if (json.kind != JsonKind::kText) return "expected the name as a text, got " + JsonShown(json);
        return ReadCell(column, json.text, coding, value);
    case ColumnKind::kNameBytes:
        if (json.kind != JsonKind::kText)
            return "expected " + std::to_string(kNameSize) + " bytes in hex as a text, got " + JsonShown(json);
        return ReadCell(column, json.text, coding, value);
    default: {
        const Range range = NumberRange(column.kind);
        if (json.kind == JsonKind::kNumber && json.whole && json.number >= range.min && json.number <= range.max) {
            value.number = static_cast<int>(json.number);
            return "";
        }
        // A number as a text, as a program that writes every value so
        // (Miller's --infer-none) has it: as a CSV's cell.
        if (json.kind == JsonKind::kText) return ReadCell(column, json.text, coding, value);
        return "expected a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max) + ", got " +
               JsonShown(json);
    }
    }
}

OrderedJson JsonCell(const Column& column, const Value& value) {
    switch (column.kind) {
    case ColumnKind::kName: return NameText(value.name, NameCoding::kWindows1252);
    case ColumnKind::kNameBytes: return HexBytes(value.name);
    default: return value.number;
    }
}

std::string JsonDocument(const OrderedJson& json) {
    OrderedJson document = json;
    if (json.is_object() && !json.contains(kSchemaVersionKey)) {
        document = OrderedJson::object();
        document[kSchemaVersionKey] = kSchemaVersion;
        for (const auto& [key, value] : json.items()) document[key] = value;
    }
    return document.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + '\n';
}
