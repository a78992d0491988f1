// The shared main of the benchmark programs (see ratio.h).
#include "ratio.h"

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
