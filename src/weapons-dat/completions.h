// The shells' completions of weapons-dat, made from its table of commands:
// the commands, each one's options, and the values of those whose values
// are words or columns; no option after --.
#pragma once

#include <string>

// The text of each shell's completion file: bash's to source or install in
// bash-completion's folder, zsh's _weapons-dat for a folder on $fpath,
// fish's weapons-dat.fish for its completions folder.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();
