// Any Windows program of the Windows build, run as the end-to-end tests run flood.exe:
// under Wine, in the test run's prefix and a session of it that has finished starting
// (which PrepareTarget readies), with its standard error to itself, to read. wine.cpp
// implements it.
#ifndef FLOOD_HARNESS_WINE_RUN_H
#define FLOOD_HARNESS_WINE_RUN_H

#include "child_process.h"

#include <string>
#include <vector>

// Starts `program` (a path on this machine) with `args` and the changes `env` makes to
// the test's environment (see Spawn).
Child StartUnderWine(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {});

// The seeding probe of the Windows build (tests/wine/probes/seeding_probe.cpp), beside
// the unpacked flood.exe so that it loads the zip's SDL.dll; once PrepareTarget has run.
std::string SeedingProbe();

#endif
