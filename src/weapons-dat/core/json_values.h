// What the JSON forms of the table and of change sets share: the read of a
// document, bounded as it is read, one value of a column both ways, and a
// value as messages show it. Inside the core alone, the one place
// nlohmann/json is seen from.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table.h"
#include "text_coding.h"

// Written in the order the keys are made, as dump's columns are.
using OrderedJson = nlohmann::ordered_json;

// How deep arrays and objects may nest, and how many keys an object may
// have: far past the documents the tool writes (3 levels, 27 keys), and small
// enough that a hostile file costs no more than a real one.
constexpr std::size_t kMostJsonDepth = 8;
constexpr std::size_t kMostJsonKeys = 64;

enum class JsonKind { kNull, kTrue, kFalse, kNumber, kText, kArray, kObject };

// One value of a document as the readers keep it. Members and items are kept
// only where a reader looks (the top object, its list, the list's objects);
// elsewhere an array or an object is known by its kind alone.
struct JsonValue {
    JsonKind kind = JsonKind::kNull;
    // A number: whether its decimal text is exactly a whole number, and
    // which, held at 2^40 either side (past every range).
    bool whole = false;
    long long number = 0;
    // A text's characters; a number as messages show it: as written, cut as
    // Named cuts.
    std::string text;
    bool empty = true;  // an array or an object that holds nothing
    std::vector<std::pair<std::string, JsonValue>> members;
    std::vector<JsonValue> items;
};

// The member `key` of `object`, or null when it has none.
const JsonValue* JsonMember(const JsonValue& object, std::string_view key);

// The form a reader takes: an object whose key `list` holds an array of at
// most `most_items` objects, `item` one of them in messages ("weapon 3").
struct JsonForm {
    std::string list;
    std::size_t most_items;
    std::string item;
    std::string too_many;                // what is wrong past most_items
    std::vector<std::string> top_keys;   // the top object's keys it knows, list among them
    std::vector<std::string> item_keys;  // an item's keys it knows
};

struct JsonRead {
    JsonValue document;
    // Keys met that the form doesn't know, of the top object and of items;
    // their values are not kept.
    std::set<std::string> unknown_top, unknown_item;
    // What stopped the read, "" when there was nothing: text that isn't JSON,
    // a bound passed, a key given twice in one object.
    std::string error;
    // A number too large for a double stops the read: when it was the value
    // of an item's key the form knows, that item and key; the item keeps the
    // number there, not whole.
    std::size_t stopped_item = static_cast<std::size_t>(-1);
    std::string stopped_key;
    std::string note;  // a conversion from UTF-16
};

// `text` read as a document of `form`: UTF-16 with its byte-order mark
// converted (what PowerShell's Out-File writes), then strict JSON in UTF-8,
// through nlohmann/json's SAX interface, so that a bound is met before any
// more is read or kept. Fails, in `error`, on text that isn't JSON, on
// nesting past kMostJsonDepth, an object past kMostJsonKeys, the list past
// form.most_items, and a key given twice in an object at any level; each is
// said with the item it is in ("weapon 3: the key "damage" is given twice").
JsonRead ReadJson(std::string_view text, const JsonForm& form);

// `json` as written, cut as Quoted cuts a text; an array or an object by its
// kind alone.
std::string JsonShown(const JsonValue& json);

// `json` read as a value of `column`: a number column's whole number in its
// range, a name's text (in `coding`), name_bytes's 16 bytes in hex, into
// `value` as ReadCell stores a cell. Returns what is wrong, or "".
std::string ReadJsonCell(const Column& column, const JsonValue& json, NameCoding coding, Value& value);

// `value` as `column` shows it in JSON: a number, or a name's text (the bytes
// up to its NUL, as Windows-1252 characters) or its 16 bytes in hex.
OrderedJson JsonCell(const Column& column, const Value& value);

// One document, two spaces a level, LF at its end, the same bytes on every
// system; a text that isn't UTF-8 (a file name) gets U+FFFD, never a failure.
std::string JsonDocument(const OrderedJson& json);

// JSON Lines `text`, one object a line, as the document {"KEY": [...]} of
// them, line for line: a problem's line is the line of `text` it is on
// (past the first line's start, its column too). Blank lines are skipped.
std::string JsonLinesAsDocument(std::string_view text, std::string_view key);
