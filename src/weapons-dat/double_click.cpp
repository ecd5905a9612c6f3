/*
 * Decides from the console facts whether a run waits for Enter.
 */
#include "double_click.h"

bool WaitsForEnter(const ConsoleFacts& facts) {
    return facts.console_processes == 1 && facts.stdin_is_console && facts.stdout_is_console && facts.no_arguments &&
           !facts.under_wine;
}
