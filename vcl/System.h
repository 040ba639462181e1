// Process-wide runtime state of the host class library: the exit chain that
// unit end actions hook into, and whether the code runs inside a loaded library.
#pragma once

namespace vcl {

// The newest exit action. A unit that registers one saves the previous value and
// puts it back when its own action runs; RunExitProcs calls them newest first.
using TExitProc = void (*)();
extern TExitProc ExitProc;

// Runs the chain's actions newest first until it is empty, or until the
// newest is Until: a library that ends runs the actions it added and leaves
// those its host had registered before it started.
void RunExitProcs(TExitProc Until = nullptr);

// True when the component code runs in a library that a host program loaded.
extern bool IsLibrary;

} // namespace vcl
