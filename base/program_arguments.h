// The arguments the program was started with, in UTF-8.
#pragma once

#include <string>
#include <vector>

// POSIX: argv as it is. Windows: the command line as the system keeps it, in
// UTF-16, so that a name of any script survives whatever the code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);
