#include "json_values.h"

#include <cmath>
#include <cstring>

#include "cells.h"

namespace {

// Takes nothing, keeps only the first error's message.
struct ErrorOnly : nlohmann::json_sax<Json> {
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        message = error.what();
        return false;
    }
};

// The library's message without its "[json.exception.parse_error.101] ".
std::string WithoutTag(const std::string& message) {
    const std::size_t tag_end = message.find("] ");
    return message[0] == '[' && tag_end != std::string::npos ? message.substr(tag_end + 2) : message;
}

// A whole number of `json`, or false when it holds none.
bool WholeNumber(const Json& json, long long& number) {
    constexpr long long kFar = 1LL << 40;  // past every range, short of overflow
    if (json.is_number_unsigned()) {
        const auto n = json.get<Json::number_unsigned_t>();
        number = n > static_cast<Json::number_unsigned_t>(kFar) ? kFar : static_cast<long long>(n);
        return true;
    }
    if (json.is_number_integer()) {
        const auto n = json.get<Json::number_integer_t>();
        number = n > kFar ? kFar : n < -kFar ? -kFar : n;
        return true;
    }
    if (!json.is_number_float()) return false;
    const double x = json.get<double>();
    if (!std::isfinite(x) || std::floor(x) != x) return false;
    number = x > kFar ? kFar : x < -kFar ? -kFar : static_cast<long long>(x);
    return true;
}

}  // namespace

bool ParseJson(std::string_view text, Json& json, std::string& error, std::string& note) {
    std::string decoded;
    int note_line = 0;
    text = TextInUtf8(text, NameCoding::kRaw, decoded, note_line, note);
    json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_discarded()) return true;
    ErrorOnly sax;
    Json::sax_parse(text.begin(), text.end(), &sax);
    error = sax.message.empty() ? "not JSON" : "not JSON: " + WithoutTag(sax.message);
    return false;
}

std::string JsonShown(const Json& json) {
    if (json.is_array()) return json.empty() ? "[]" : "an array";
    if (json.is_object()) return json.empty() ? "{}" : "an object";
    if (json.is_string()) return Quoted(json.get_ref<const std::string&>());
    return json.dump();
}

std::string ReadJsonCell(const Column& column, const Json& json, NameCoding coding, Value& value) {
    value = Value();
    switch (column.kind) {
    case ColumnKind::kName:
        if (!json.is_string()) return "expected the name as a text, got " + JsonShown(json);
        return ReadCell(column, json.get_ref<const std::string&>(), coding, value);
    case ColumnKind::kNameBytes:
        if (!json.is_string())
            return "expected " + std::to_string(kNameSize) + " bytes in hex as a text, got " + JsonShown(json);
        return ReadCell(column, json.get_ref<const std::string&>(), coding, value);
    default: {
        const Range range = NumberRange(column.kind);
        long long number = 0;
        if (WholeNumber(json, number) && number >= range.min && number <= range.max) {
            value.number = static_cast<int>(number);
            return "";
        }
        std::string why = "expected a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max) +
                          ", got " + JsonShown(json);
        // A number in quotes, as a hand-made file may have it.
        if (json.is_string() && ReadCell(column, json.get_ref<const std::string&>(), coding, value).empty())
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

std::string JsonDocument(const OrderedJson& json) {
    return json.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + '\n';
}
