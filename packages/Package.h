// The package's entry points: start every unit in the order the package lists
// them and end them in reverse, then run the exit chain (which releases the
// CT-Library before the CS-Library). Each runs once per process; later calls do
// nothing. A unit whose start raises stops the start there; Finalize then ends
// only the units that started.
//
// Connections still alive at Finalize are disconnected (OnDisconnect fires)
// while the libraries are loaded. Afterwards every entry-point variable is
// null; Connect raises "The Open Client CS-Library is not loaded (released
// when the package ended)" and destroying a component calls nothing.
#pragma once

namespace kestrel {

void Initialize();
void Finalize();

} // namespace kestrel
