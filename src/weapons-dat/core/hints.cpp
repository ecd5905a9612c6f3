/*
 * Suggests the name meant when a typed word matches no candidate. A case-insensitive match with a
 * grid caption wins outright. Otherwise Slips measures the edit distance to each name, and only a
 * single nearest name within a small bound is offered. WithHint appends the result to a problem
 * message.
 */
#include "hints.h"

#include <algorithm>

#include "text_coding.h"

namespace {

// How many keys a slip takes to turn `a` into `b`, in any case: a character
// more, one less, another, or two neighbours swapped.
std::size_t Slips(std::string_view a, std::string_view b) {
    // d[i][j] holds the slips between the first i characters of a and the first j of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t other = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + other});
            // An adjacent swap costs one slip, so "dmaage" to "damage" is 1, not 2.
            if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
                AsciiLower(a[i - 2]) == AsciiLower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Far longer than any name: a hostile word of a million characters is
// compared with none.
constexpr std::size_t kLongestCompared = 64;

}  // namespace

std::string NameHint(std::string_view typed, const std::vector<Candidate>& candidates) {
    typed = Trimmed(typed);
    for (const Candidate& candidate : candidates)
        if (!candidate.caption.empty() && SameButCase(typed, candidate.caption))
            return "the grid's \"" + candidate.caption + "\" column is " + candidate.name;
    // An empty or overlong word gets no hint, which also keeps the table at most 65 rows.
    if (typed.empty() || typed.size() > kLongestCompared) return "";
    // A word of up to four characters allows one slip; a longer word allows two.
    const std::size_t most = typed.size() <= 4 ? 1 : 2;
    const Candidate* nearest = nullptr;
    // Starting one past the bound means only candidates within it can become nearest.
    std::size_t best = most + 1;
    bool tie = false;
    for (const Candidate& candidate : candidates) {
        const std::size_t slips = Slips(typed, candidate.name);
        if (slips < best) {
            best = slips;
            nearest = &candidate;
            tie = false;
        } else if (slips == best) {
            tie = true;
        }
    }
    return nearest && !tie ? "did you mean " + nearest->name + "?" : "";
}

std::string WithHint(const std::string& problem, std::string_view typed, const std::vector<Candidate>& candidates) {
    const std::string hint = NameHint(typed, candidates);
    return hint.empty() ? problem : problem + "; " + hint;
}
