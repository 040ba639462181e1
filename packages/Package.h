// The package's entry points: start every unit in the order the package lists
// them and end them in reverse, then run the exit chain down to the host's own
// actions (the package's release the CT-Library before the CS-Library; those
// the host registered before Initialize are left to the host). The classes
// the units made known to form files go with them, not those the host had
// registered itself. A second Initialize before Finalize does
// nothing, and so does a Finalize without Initialize; after Finalize the next
// Initialize starts every unit again and binds the libraries anew. A unit whose
// start raises stops the start there; Finalize then ends only the units that
// started.
//
// Connections still alive at Finalize are disconnected (OnDisconnect fires)
// while the libraries are loaded. Afterwards every entry-point variable is
// null; Connect raises "The Open Client CS-Library is not loaded (released
// when the package ended)" and destroying a component calls nothing. Such a
// connection stays out of the registry of a later start and cannot connect.
//
// Register puts the package's components and editors into the host class
// library's design-time registry as belonging to the package (a second call
// replaces what the first put there, and a Register that raises leaves none of
// it); Finalize takes them out again, so that a host that unloads the package
// afterwards keeps nothing that points into it.
//
// A host that loads the package library with dlopen uses the C entry points of
// packages/PackageInfo.h, which are these.
#pragma once

#include <vector>

#include "packages/PackageInfo.h"

namespace kestrel {

void Initialize();
void Finalize();
void Register();

// The units of this build in start order.
const KestrelPackageInfo& PackageInfo();
// The unit events of the latest Initialize and the Finalize after it.
std::vector<KestrelUnitEvent> UnitLog();

} // namespace kestrel
