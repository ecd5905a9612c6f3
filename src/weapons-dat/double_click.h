// Whether weapons-dat was started where nobody could read what it prints:
// by a double-click in Explorer, which gives it a console of its own that
// closes as soon as it ends.
#pragma once

struct ConsoleFacts {
    int console_processes;  // attached to its console, itself included
    bool stdin_is_console;
    bool stdout_is_console;
    bool no_arguments;
    bool under_wine;
};

// True only for a console of its own (a Command Prompt shares its console,
// so it counts two), both streams on it, and no arguments. Never under Wine:
// there a terminal's console counts one process too.
bool WaitsForEnter(const ConsoleFacts& facts);
