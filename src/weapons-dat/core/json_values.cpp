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

// Where an open array or object is: the top object, the form's list, an
// item of it, or anywhere else (its members or items not kept).
enum class Place { kTop, kList, kItem, kOther };

struct Open {
    JsonValue* value;  // where it is kept, or null
    Place place;
    std::set<std::string> keys;  // an object's, so far
    std::string key;             // an object's, of the value that comes next
};

// Builds a JsonRead as the library hands it the document, and stops it at
// the first bound passed.
class Builder : public nlohmann::json_sax<Json> {
public:
    Builder(const JsonForm& form, JsonRead& read) : form_(form), read_(read) {}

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
        return true;
    }
    bool string(string_t& text) override {
        Place place;
        JsonValue* value = Slot(place);
        if (!value) return read_.error.empty();
        value->kind = JsonKind::kText;
        value->text = std::move(text);
        return true;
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
        const auto known = [&](const std::vector<std::string>& keys) {
            return std::find(keys.begin(), keys.end(), key) != keys.end();
        };
        if (open.place == Place::kTop && !known(form_.top_keys)) read_.unknown_top.insert(key);
        if (open.place == Place::kItem && !known(form_.item_keys)) read_.unknown_item.insert(key);
        open.key = key;
        open.keys.insert(std::move(key));
        return true;
    }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
        if (error.id != 406) {
            read_.error = "not JSON: " + LibraryMessage(error.what(), token);
            return false;
        }
        // A number past a double's range: kept where a reader looks, so that
        // it says so as of any number it refuses.
        Place place;
        JsonValue* value = open_.empty() || open_.back().place != Place::kItem ? nullptr : Slot(place);
        if (value) {
            value->kind = JsonKind::kNumber;
            value->text = Named(token);
            read_.stopped_item = items_ - 1;
            read_.stopped_key = open_.back().key;
        }
        const std::string key = open_.empty() || open_.back().key.empty() ? "" : Named(open_.back().key) + ": ";
        return Fail(key + "a number too large to read: " + Named(token));
    }

private:
    // "weapon 3: " inside the list's fourth item, else "".
    std::string Within() const {
        for (const Open& open : open_)
            if (open.place == Place::kItem) return form_.item + " " + std::to_string(items_ - 1) + ": ";
        return "";
    }

    bool Fail(const std::string& what) {
        if (read_.error.empty()) read_.error = Within() + what;
        return false;
    }

    // Where the next value is kept, or null when it isn't; `place` the
    // place it is in as an array or an object.
    JsonValue* Slot(Place& place) {
        place = Place::kOther;
        if (open_.empty()) {
            place = Place::kTop;
            return &read_.document;
        }
        Open& parent = open_.back();
        if (parent.value) parent.value->empty = false;
        if (!parent.value || parent.place == Place::kOther) return nullptr;
        const auto member = [&] {
            parent.value->members.emplace_back(parent.key, JsonValue());
            return &parent.value->members.back().second;
        };
        switch (parent.place) {
        case Place::kTop:
            if (parent.key != form_.list) return nullptr;
            place = Place::kList;
            return member();
        case Place::kList:
            if (++items_ > form_.most_items) {
                Fail(form_.too_many);
                return nullptr;
            }
            place = Place::kItem;
            parent.value->items.emplace_back();
            return &parent.value->items.back();
        case Place::kItem:
            if (std::find(form_.item_keys.begin(), form_.item_keys.end(), parent.key) == form_.item_keys.end())
                return nullptr;
            return member();
        default: return nullptr;
        }
    }

    bool Scalar(JsonKind kind) {
        Place place;
        JsonValue* value = Slot(place);
        if (value) value->kind = kind;
        return read_.error.empty();
    }

    bool Whole(long long n, std::string written) {
        Place place;
        JsonValue* value = Slot(place);
        if (!value) return read_.error.empty();
        value->kind = JsonKind::kNumber;
        value->whole = true;
        value->number = Held(n);
        value->text = std::move(written);
        return true;
    }

    bool Start(JsonKind kind) {
        if (open_.size() == kMostJsonDepth)
            return Fail("nested more than " + std::to_string(kMostJsonDepth) + " levels deep");
        Place place;
        JsonValue* value = Slot(place);
        if (!read_.error.empty()) return false;
        if (value) value->kind = kind;
        // The top is an object, the list an array, an item an object; any
        // other is known by its kind alone.
        const bool kept = value && (place == Place::kList ? kind == JsonKind::kArray : kind == JsonKind::kObject);
        open_.push_back({value, kept ? place : Place::kOther, {}, ""});
        return true;
    }

    bool End() {
        open_.pop_back();
        return true;
    }

    const JsonForm& form_;
    JsonRead& read_;
    std::vector<Open> open_;
    std::size_t items_ = 0;  // of the list, so far
};

}  // namespace

const JsonValue* JsonMember(const JsonValue& object, std::string_view key) {
    for (const auto& [name, value] : object.members)
        if (name == key) return &value;
    return nullptr;
}

JsonRead ReadJson(std::string_view text, const JsonForm& form) {
    JsonRead read;
    std::string decoded;
    int note_line = 0;
    text = TextInUtf8(text, NameCoding::kRaw, decoded, note_line, read.note);
    Builder builder(form, read);
    if (!Json::sax_parse(text.begin(), text.end(), &builder) && read.error.empty()) read.error = "not JSON";
    return read;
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
        std::string why = "expected a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max) +
                          ", got " + JsonShown(json);
        // A number in quotes, as a hand-made file may have it.
        if (json.kind == JsonKind::kText && ReadCell(column, json.text, coding, value).empty())
            why += " (a text: write the number without quotes)";
        value = Value();
        return why;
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

std::string JsonLinesAsDocument(std::string_view text, std::string_view key) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    std::string document = "{\"" + std::string(key) + "\": [";
    std::size_t after_object = std::string::npos;  // where the last object ends
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
            if (after_object != std::string::npos) document.insert(after_object, ",");
            document += line;
            after_object = document.size();
        }
        document += '\n';
        at = end + 1;
    }
    return document + "]}";
}

std::string JsonDocument(const OrderedJson& json) {
    return json.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + '\n';
}
