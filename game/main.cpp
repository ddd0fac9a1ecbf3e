// The program's entry: the command line as one text, handed to the shell.
#include <string>

#include "shell/startup.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return shell::GameMain(line.c_str());
}
