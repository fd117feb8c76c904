// The console programs (the builder and the disc import) write UTF-8 lines.
// The console's output code page belongs to the console, not to the program:
// a player who ran one of them from a cmd window would keep UTF-8 there
// after it ended. Utf8ConsoleOutput sets it for as long as it lives and puts
// the player's one back when it ends, and also when Ctrl+C, Ctrl+Break or
// closing the window ends the program.
#pragma once

#include <windows.h>

namespace quellmark {

class Utf8ConsoleOutput {
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

private:
    UINT previous_;  // 0: there is no console, or it was UTF-8 already
};

}  // namespace quellmark
