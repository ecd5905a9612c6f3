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

#include "csv_problems.h"
#include "table.h"
#include "text_coding.h"

// Written in the order the keys are made, as dump's columns are.
using OrderedJson = nlohmann::ordered_json;

// How deep arrays and objects may nest, and how many keys an object may
// have: far past the documents the tool writes (3 levels, 27 keys), and small
// enough that a hostile file costs no more than a real one.
constexpr std::size_t kMostJsonDepth = 8;
constexpr std::size_t kMostJsonKeys = 64;

// The version of the shapes of the documents the tool writes, the first key
// of each (docs/schemas/ describes them). A reader takes a document of this
// version, or of none, as the tool wrote before it had one.
constexpr int kSchemaVersion = 1;
constexpr char kSchemaVersionKey[] = "schema_version";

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

// One kind of document a reader takes: an object whose key `list` holds an
// array of at most `most_items` objects, `item` one of them in messages
// ("weapon 3"); or those objects alone, in a top-level array or one a line.
struct JsonForm {
    std::string list;
    std::size_t most_items;
    std::string item;
    std::string too_many;                // what is wrong past most_items
    std::vector<std::string> top_keys;   // the top object's keys it knows, list among them
    std::vector<std::string> item_keys;  // an item's keys it knows
    bool changes = false;                // its items are changes, else weapon rows
};

// How the input holds its items: a document (the object of a form's list),
// a top-level array of them, or JSON Lines (each line one item, or one
// object alone, as a file of one line).
enum class JsonShape { kNone, kDocument, kArray, kLines };

// What a JSON value is, by the one rule that tells the shapes apart, said
// once: more than one top-level value is JSON Lines (ReadJson reads each
// line as a record); at the top (`top`), an object with weapons is a table
// (a patch sheet for apply), one with changes a change set, any other a
// record, as JSON Lines of one line; a record (alone, an object of a
// top-level array or a line of JSON Lines) with column, from or to is a
// change and any other a weapon row, as a CSV's header tells a change set
// from a table. An object is known by its `keys`.
enum class JsonWhat { kTable, kChangeSet, kWeaponRow, kChange };
JsonWhat WhatJsonIs(const std::set<std::string>& keys, bool top);

struct JsonRead {
    JsonShape shape = JsonShape::kNone;
    // The form of those the reader takes that the input is, or -1: the top
    // value is no form's document, or its records are of a kind it doesn't
    // take (said in `error`).
    int form = -1;
    // The top value; a document's list and an array's items are in `items`
    // alone.
    JsonValue document;
    std::vector<JsonValue> items;
    std::vector<int> lines;  // JSON Lines: each item's line, from 1
    // What stopped the read, "" when there was nothing: text that isn't JSON,
    // a bound passed, a key given twice in one object, records of two kinds.
    // In JSON Lines, error_line is its line.
    std::string error;
    int error_line = 0;
    // A number too large for a double stops the read: when it was the value
    // of an item's key, that item and key; the item keeps the number there,
    // not whole.
    std::size_t stopped_item = static_cast<std::size_t>(-1);
    std::string stopped_key;
    std::string note;  // a conversion from UTF-16
};

// `text` read as a document of one of `forms`, or its items alone: UTF-16
// with its byte-order mark converted (what PowerShell's Out-File writes),
// then strict JSON in UTF-8 (a UTF-8 byte-order mark, CRLF and blank lines
// between lines taken), through nlohmann/json's SAX interface, so that a
// bound is met before any more is read or kept. Fails, in `error`, on text
// that isn't JSON, on nesting past kMostJsonDepth, an object past
// kMostJsonKeys, items past the form's most_items (JSON Lines by its lines),
// a key given twice in an object at any level, records of two kinds, and a
// document whose schema_version is another than kSchemaVersion; each is said
// with the item it is in ("weapon 3: the key "damage" is given twice", or its
// line).
JsonRead ReadJson(std::string_view text, const std::vector<const JsonForm*>& forms);

// The keys of `read` that `form` doesn't know, of the top object (of a
// document; schema_version is every document's) and of its items; their
// values are not used.
void UnknownKeys(const JsonRead& read, const JsonForm& form, std::set<std::string>& top, std::set<std::string>& item);

// Item `at` of `read` in messages: "weapon 3" (form's item), or in JSON
// Lines "line 4".
std::string JsonItemName(const JsonRead& read, const JsonForm& form, std::size_t at);

// `what` of item `at` to `problems`: "FILE: weapon 3: what", or in JSON Lines
// "FILE:4: what"; as a problem or a note.
void AddForJsonItem(CsvProblems& problems, const JsonRead& read, const JsonForm& form, std::size_t at,
                    const std::string& what);
void NoteForJsonItem(CsvProblems& problems, const JsonRead& read, const JsonForm& form, std::size_t at,
                     const std::string& what);

// What stopped `read`, `what` (its error, or said otherwise), to `problems`
// at its line.
void AddJsonStop(CsvProblems& problems, const JsonRead& read, const std::string& what);

// `json` as written, cut as Quoted cuts a text; an array or an object by its
// kind alone.
std::string JsonShown(const JsonValue& json);

// `json` read as a value of `column`: a number column's whole number in its
// range, or a text read as ReadCell reads a cell (as a CSV's number comes
// from a program that writes every value as a text); a name's text (in
// `coding`), name_bytes's 16 bytes in hex, into `value` as ReadCell stores a
// cell. Returns what is wrong, or "".
std::string ReadJsonCell(const Column& column, const JsonValue& json, NameCoding coding, Value& value);

// `value` as `column` shows it in JSON: a number, or a name's text (the bytes
// up to its NUL, as Windows-1252 characters) or its 16 bytes in hex.
OrderedJson JsonCell(const Column& column, const Value& value);

// One document, schema_version first (unless `json` has it) and then `json`'s
// members, two spaces a level, LF at its end, the same bytes on every system;
// a text that isn't UTF-8 (a file name) gets U+FFFD, never a failure.
std::string JsonDocument(const OrderedJson& json);
