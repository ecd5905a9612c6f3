// What a message adds when a name typed is none of those it may be (a
// command, an option, a column, a MOD): the one meant, where it can be told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A name that may be typed, matched in any case, and the caption the
// editor's grid shows over it, which someone may type instead, or "".
struct Candidate {
    Candidate(std::string name_, std::string caption_ = "") : name(std::move(name_)), caption(std::move(caption_)) {}
    Candidate(const char* name_) : name(name_) {}
    std::string name;
    std::string caption;
};

// The hint for `typed`, given where one of `candidates` belongs: "the
// grid's "Dmg" column is unkn0" when it is a candidate's caption, else
// "did you mean damage?" for the one candidate a slip of a key or two away
// (one for a word of up to four characters). "" when none is, or when two
// are as near, which can't be told apart.
std::string NameHint(std::string_view typed, const std::vector<Candidate>& candidates);

// `problem`, then "; " and NameHint's hint when there is one.
std::string WithHint(const std::string& problem, std::string_view typed, const std::vector<Candidate>& candidates);
