/*
 * Reads CSV text into records of fields, each field carrying the line it starts on and a problem
 * instead of stopping the read, and writes fields and lines with quoting. Reader skips a
 * byte-order mark and a leading "sep=X" line that sets the separator, drops blank lines and keeps
 * at most kMostCsvFields fields a line. ForEachCsvRecord drives a Reader; FirstCsvRecord and
 * KnownFields look at the first record so that SeparatorOf can choose among comma, semicolon and
 * tab.
 */
#include "csv.h"

#include <algorithm>

#include "text_coding.h"

namespace {

// All three separators are quoted, not just the one in use, along with quotes and line ends.
bool NeedsQuotes(std::string_view field) { return field.find_first_of(",;\t\"\r\n") != std::string_view::npos; }

bool IsBlank(const CsvField& field) {
    // A field with a problem is never blank, so a broken line is not dropped unseen.
    return field.problem.empty() && field.text.find_first_not_of(" \t") == std::string::npos;
}

// A line of nothing but separators and spaces, as a spreadsheet writes for a
// row it has emptied, is no record.
bool IsBlank(const CsvRecord& record) {
    return std::all_of(record.begin(), record.end(), [](const CsvField& field) { return IsBlank(field); });
}

// Line ends in `text`: LF, CRLF and a lone CR each one.
int LineEnds(std::string_view text) {
    int ends = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        ends += text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
    return ends;
}

// Reads records one field at a time; `at` is always the next unread byte.
class Reader {
public:
    Reader(std::string_view text, char separator) : text_(text), separator_(separator) {
        // Starts past the byte-order mark, if there is one.
        at_ = text_.size() - PastByteOrderMark(text_).size();
        constexpr std::string_view kSep = "sep=";
        // `after` is just past "sep=X", X being at after - 1.
        const std::size_t after = at_ + kSep.size() + 1;
        if (text_.substr(at_, kSep.size()) == kSep && after <= text_.size() &&
            std::string_view("\r\n\"").find(text_[after - 1]) == std::string_view::npos) {
            const std::size_t was = at_;
            at_ = after;
            if (AtEnd() || AtLineEnd()) {
                separator_ = text_[after - 1];
                SkipLineEnd();
            } else {
                at_ = was;
            }
        }
        // Built only once the separator is final.
        stops_ = std::string(1, separator_) + "\r\n\"";
    }

    bool Next(CsvRecord& record) {
        while (!AtEnd()) {
            // Empty lines are skipped and make no record.
            if (SkipLineEnd()) continue;
            record.clear();
            bool rest_blank = true;  // the fields past those kept
            std::size_t count = 0;
            do {
                CsvField field = Field();
                // Fields past the limit are only checked for blankness; the problem goes on the
                // last kept field.
                if (++count <= kMostCsvFields)
                    record.push_back(std::move(field));
                else
                    rest_blank = rest_blank && IsBlank(field);
            } while (Take(separator_));
            SkipLineEnd();
            const bool blank = IsBlank(record) && rest_blank;
            if (count > kMostCsvFields && !blank)
                record.back().problem =
                    "more than " + std::to_string(kMostCsvFields) + " fields in one line: the rest are not read";
            // A blank record is dropped and the loop reads on.
            if (!blank) return true;
        }
        return false;
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    bool At(char c) const { return !AtEnd() && text_[at_] == c; }
    bool AtLineEnd() const { return At('\n') || At('\r'); }

    bool Take(char c) {
        if (!At(c)) return false;
        ++at_;
        return true;
    }

    bool SkipLineEnd() {
        if (!AtLineEnd()) return false;
        // CRLF is one line end, so line_ rises once for it.
        at_ += At('\r') && at_ + 1 < text_.size() && text_[at_ + 1] == '\n' ? 2 : 1;
        ++line_;
        return true;
    }

    bool AtFieldEnd() const { return AtEnd() || At(separator_) || AtLineEnd(); }

    // Up to the field's end, for a field without quotes or after its closing
    // one. Such text never holds a line end.
    void TakeBare(CsvField& field) {
        for (;;) {
            std::size_t stop = std::min(text_.find_first_of(stops_, at_), text_.size());
            field.text.append(text_.substr(at_, stop - at_));
            at_ = stop;
            if (AtFieldEnd()) return;
            // A quote in bare text is kept as text; only the first problem is recorded.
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
            // A quoted part may span lines, so line_ follows it and later fields keep their true
            // line.
            line_ += LineEnds(part);
            at_ = quote;
            if (!Take('"')) {
                // Everything to the end of the text has been taken as the field's text.
                field.problem = "the quote opened here is never closed";
                return;
            }
            // A single quote closes the field; a doubled one adds one quote and reading goes on.
            if (!Take('"')) return;
            field.text += '"';
        }
    }

    CsvField Field() {
        CsvField field;
        // The line is that of the field's start.
        field.line = line_;
        if (!Take('"')) {
            TakeBare(field);
            return field;
        }
        TakeQuoted(field);
        if (field.problem.empty() && !AtFieldEnd()) {
            field.problem = "text after the closing quote";
            // The text after the quote still joins the field, so the separator is found.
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

void ForEachCsvRecord(std::string_view text, char separator, const std::function<bool(const CsvRecord&)>& each) {
    Reader reader(text, separator);
    for (CsvRecord record; reader.Next(record);)
        if (!each(record)) return;
}

CsvRecord FirstCsvRecord(std::string_view text, char separator) {
    CsvRecord first;
    ForEachCsvRecord(text, separator, [&](const CsvRecord& record) {
        first = record;
        return false;
    });
    return first;
}

int KnownFields(std::string_view text, char separator, bool (*known)(std::string_view)) {
    int count = 0;
    // Each known field adds 1.
    for (const CsvField& field : FirstCsvRecord(text, separator)) count += known(field.text);
    return count;
}

char SeparatorOf(std::string_view text, bool (*known)(std::string_view)) {
    char best = ',';
    int most = 0;
    for (char separator : {',', ';', '\t'})
        if (const int count = KnownFields(text, separator, known); count > most) {
            most = count;
            best = separator;
        }
    return best;
}

bool LooksLikeFormula(std::string_view text) {
    // An empty text is never one.
    return !text.empty() && std::string_view("=+-@").find(text[0]) != std::string_view::npos;
}

void AppendCsvField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // A quote inside is doubled.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvLine(std::string& out, const std::vector<std::string>& fields, const CsvStyle& style) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += style.separator;
        AppendCsvField(out, fields[i]);
    }
    // Every line ends with the style's line end, the last one too.
    out += style.line_end;
}
