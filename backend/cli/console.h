#pragma once
// What the command-line program needs of its terminal, per system: whether standard error is
// one (progress is drawn only there), text that reaches it as UTF-8, and Ctrl-C.
#include <string>
#include <vector>

#include "progress.h"

namespace tessaly::cli {

bool stderrIsTerminal();

// The program's arguments in UTF-8 (on Windows read again in UTF-16, as argv is in the ANSI
// code page, which cannot hold every file name).
std::vector<std::string> arguments(int argc, char** argv);

// Standard streams pass bytes unchanged and a console shows them as UTF-8; what this changes of
// a console is given back when the program ends.
void setUpConsole();

// The first Ctrl-C sets cancel of the operation handed to watchInterrupt (none: nothing); the
// engine then stops between steps. A second one ends the program at once.
void installInterruptHandler();
void watchInterrupt(Progress* operation);

}  // namespace tessaly::cli
