// Pairs of benchmarks whose ratio is the figure that matters: after the run
// the shared main prints "ratio NAME / BASELINE = x" for every registered pair.
#pragma once

#include <string>

void RegisterRatio(const std::string& name, const std::string& baseline, double limit);
// A benchmark that must stay within `ms` milliseconds a run (a frame's 17 ms,
// say); the shared main prints "budget NAME = x ms" for it.
void RegisterBudget(const std::string& name, double ms);
// Runs the registered benchmarks and prints the ratios and budgets, for a
// program with a main of its own (one that needs a QApplication, say).
int RunBenchmarks(int argc, char** argv);
