/*
 * Parses CSV text into records of fields and quotes one field for writing. A Reader walks the text
 * once with one cursor: Records calls Field for each comma-separated field and then skips the line
 * end, and Keep and SkipLineEnd count lines so each field knows the line it starts on. A malformed
 * field gets a problem and keeps its text rather than stopping the parse, so every record comes
 * back.
 */
#include "csv.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

// Reads records one field at a time; `at` is always the next unread byte.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        // A UTF-8 byte-order mark is skipped so the first field doesn't begin with its bytes.
        if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
    }

    std::vector<CsvRecord> Records() {
        std::vector<CsvRecord> records;
        while (!AtEnd()) {
            // A blank line gives no record: "a\n\nb" gives two records.
            if (SkipLineEnd()) continue;
            CsvRecord record;
            do record.push_back(Field());
            while (Take(','));
            SkipLineEnd();
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    bool At(char c) const { return !AtEnd() && text_[at_] == c; }
    // A lone '\r' is no line end; it stays in the field's text.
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

    void Keep(CsvField& field) {
        // A line end inside a quoted field is counted too, so later fields keep the right line.
        if (At('\n')) ++line_;
        field.text += text_[at_++];
    }

    CsvField Field() {
        CsvField field;
        field.line = line_;
        if (!Take('"')) {
            while (!AtEnd() && !At(',') && !AtLineEnd()) {
                // Only the first problem is kept, and the quote stays in the text.
                if (At('"') && field.problem.empty()) field.problem = "a quote inside a field that isn't quoted";
                Keep(field);
            }
            return field;
        }
        for (;;) {
            if (AtEnd()) {
                field.problem = "the quote opened here is never closed";
                return field;
            }
            if (!Take('"')) {
                Keep(field);
                continue;
            }
            // A doubled quote stands for one: "a""b" reads as a"b.
            if (!Take('"')) break;  // the closing quote; a doubled one stands for itself
            field.text += '"';
        }
        // Text is still kept: "ab"c reads as abc, with this problem.
        if (!AtEnd() && !At(',') && !AtLineEnd()) {
            field.problem = "text after the closing quote";
            while (!AtEnd() && !At(',') && !AtLineEnd()) Keep(field);
        }
        return field;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<CsvRecord> ParseCsv(std::string_view text) { return Reader(text).Records(); }

void AppendCsvField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Each quote is doubled, so a"b is written "a""b", as Field reads it back.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}
