// Stand-in for the maker's remover program on the demo medium: prints the arguments it was
// started with, one per line, so that the add-on's uninstall command can be checked.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 0;
}
