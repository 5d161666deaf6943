// The KAKASI library it is linked with, as a program: its arguments are
// KAKASI's options (and dictionaries), standard input the EUC-JP text,
// given to KAKASI whole as the kana reader gives it, standard output what
// KAKASI makes of it. Built once for each KAKASI that kakasi_index_test.cpp
// compares.
extern "C" {
#include <libkakasi.h>
}

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (text.find('\0') != std::string::npos) {
    std::cerr << "kakasi_reader: the text holds a NUL byte, where KAKASI would stop\n";
    return 2;
  }
  // KAKASI keeps pointers into argv, which outlives it here.
  if (kakasi_getopt_argv(argc, argv) != 0) {
    std::cerr << "kakasi_reader: KAKASI refused its options\n";
    return 2;
  }
  char* out = kakasi_do(text.data());
  if (out == nullptr) {
    std::cerr << "kakasi_reader: KAKASI gave no result\n";
    return 1;
  }
  std::fwrite(out, 1, std::strlen(out), stdout);
  kakasi_free(out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
