#include "app/command_line.h"

int main(int argc, char** argv) { return tavelio::run_tavelio(argc, argv); }
