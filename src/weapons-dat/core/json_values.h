// What the JSON forms of the table and of change sets share: the parse, one
// value of a column both ways, and a value as messages show it. Inside the
// core alone, the one place nlohmann/json is seen from.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "table.h"
#include "text_coding.h"

// Written in the order the keys are made, as dump's columns are.
using OrderedJson = nlohmann::ordered_json;
// Read into a map, so that an object of many keys costs no more than sorting
// them.
using Json = nlohmann::json;

// `text` parsed into `json`: UTF-16 with its byte-order mark converted (what
// PowerShell's Out-File writes), then strict JSON in UTF-8. False with what
// is wrong in `error`; a conversion said in `note`.
bool ParseJson(std::string_view text, Json& json, std::string& error, std::string& note);

// `json` as written, cut as Quoted cuts a text; an array or an object by its
// kind alone, however deep.
std::string JsonShown(const Json& json);

// `json` read as a value of `column`: a number column's whole number in its
// range, a name's text (in `coding`), name_bytes's 16 bytes in hex, into
// `value` as ReadCell stores a cell. Returns what is wrong, or "".
std::string ReadJsonCell(const Column& column, const Json& json, NameCoding coding, Value& value);

// `value` as `column` shows it in JSON: a number, or a name's text (the bytes
// up to its NUL, as Windows-1252 characters) or its 16 bytes in hex.
OrderedJson JsonCell(const Column& column, const Value& value);

// One document, two spaces a level, LF at its end, the same bytes on every
// system; a text that isn't UTF-8 (a file name) gets U+FFFD, never a failure.
std::string JsonDocument(const OrderedJson& json);
