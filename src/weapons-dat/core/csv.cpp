#include "csv.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

// A line of nothing but separators and spaces, as a spreadsheet writes for a
// row it has emptied, is no record.
bool IsBlank(const CsvRecord& record) {
    return std::all_of(record.begin(), record.end(), [](const CsvField& field) {
        return field.problem.empty() && field.text.find_first_not_of(" \t") == std::string::npos;
    });
}

// Reads records one field at a time; `at` is always the next unread byte.
class Reader {
public:
    Reader(std::string_view text, char separator) : text_(text), separator_(separator) {
        stops_ = std::string(1, separator) + "\r\n\"";
        if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
    }

    std::vector<CsvRecord> Records(std::size_t most) {
        std::vector<CsvRecord> records;
        while (!AtEnd() && records.size() < most) {
            if (SkipLineEnd()) continue;
            CsvRecord record;
            do record.push_back(Field());
            while (Take(separator_));
            SkipLineEnd();
            if (!IsBlank(record)) records.push_back(std::move(record));
        }
        return records;
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    bool At(char c) const { return !AtEnd() && text_[at_] == c; }
    bool AtLineEnd() const { return At('\n') || (At('\r') && at_ + 1 < text_.size() && text_[at_ + 1] == '\n'); }

    bool Take(char c) {
        if (!At(c)) return false;
        ++at_;
        return true;
    }

    bool SkipLineEnd() {
        if (!AtLineEnd()) return false;
        at_ += At('\r') ? 2 : 1;
        ++line_;
        return true;
    }

    bool AtFieldEnd() const { return AtEnd() || At(separator_) || AtLineEnd(); }

    // Up to the field's end, for a field without quotes or after its closing
    // one. Such text never holds a line end; it may hold a lone CR.
    void TakeBare(CsvField& field) {
        for (;;) {
            std::size_t stop = std::min(text_.find_first_of(stops_, at_), text_.size());
            field.text.append(text_.substr(at_, stop - at_));
            at_ = stop;
            if (AtFieldEnd()) return;
            if (At('"') && field.problem.empty()) field.problem = "a quote inside a field that isn't quoted";
            field.text += text_[at_++];
        }
    }

    // After the opening quote: up to the closing one, a doubled quote
    // standing for itself.
    void TakeQuoted(CsvField& field) {
        for (;;) {
            std::size_t quote = std::min(text_.find('"', at_), text_.size());
            std::string_view part = text_.substr(at_, quote - at_);
            field.text.append(part);
            line_ += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
            at_ = quote;
            if (!Take('"')) {
                field.problem = "the quote opened here is never closed";
                return;
            }
            if (!Take('"')) return;
            field.text += '"';
        }
    }

    CsvField Field() {
        CsvField field;
        field.line = line_;
        if (!Take('"')) {
            TakeBare(field);
            return field;
        }
        TakeQuoted(field);
        if (field.problem.empty() && !AtFieldEnd()) {
            field.problem = "text after the closing quote";
            TakeBare(field);
        }
        return field;
    }

    std::string_view text_;
    char separator_;
    std::string stops_;  // what ends a field's bare text
    std::size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<CsvRecord> ParseCsv(std::string_view text, char separator, std::size_t most) {
    return Reader(text, separator).Records(most);
}

void AppendCsvField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvLine(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += '\n';
}
