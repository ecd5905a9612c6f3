// Standard output and error on a Windows console. The program writes UTF-8,
// which a console shows right only as UTF-16, through WriteConsoleW; a file
// or a pipe gets the bytes as they are.
#pragma once

// Sends each of standard output and error that is a console through a pipe
// to a thread that writes it to the console with WriteConsoleW; at exit,
// once everything is shown. Before anything is written.
void StartConsoleOutput();
