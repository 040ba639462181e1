/* The package library's C entry points (libkestrel5.so, libkestrel4.so), for
 * hosts that load it with dlopen and find them with dlsym.
 *
 * Initialize starts the package's units in the order of GetPackageInfoTable;
 * Finalize ends the started ones in reverse and then releases the Open Client
 * libraries. A second Initialize before Finalize does nothing; after Finalize
 * the next Initialize starts the units again and binds the libraries anew.
 * A unit whose start fails raises a C++ exception (derived from std::exception)
 * out of Initialize; the units started before it stay started until Finalize.
 * Call the entry points from one thread, not from the components' event
 * handlers.
 *
 * Register is what a designer calls once the package has started: it puts
 * TSybConnect and TSybQuery on the palette page "Kestrel" and registers the
 * connection's component editor and the About property's editor with the
 * host class library's design-time interfaces of the package. Finalize takes
 * them out again (and a second Register replaces them): a host that links the
 * host class library itself keeps nothing that points into the package once
 * it unloads it. */
#ifndef KESTREL_PACKAGES_PACKAGEINFO_H
#define KESTREL_PACKAGES_PACKAGEINFO_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KestrelPackageUnit {
    const char* Name; /* the unit's name, e.g. "Cspublic" */
} KestrelPackageUnit;

typedef struct KestrelPackageInfo {
    int HostLibraryVersion;          /* 5 or 4: the host class library the package was built against */
    int UnitCount;
    const KestrelPackageUnit* Units; /* in start order */
} KestrelPackageInfo;

/* What the package did with one unit; Unit is its index in the table. */
enum {
    KESTREL_UNIT_STARTED = 1,
    KESTREL_UNIT_START_FAILED = 2, /* its start raised */
    KESTREL_UNIT_ENDED = 3
};
typedef struct KestrelUnitEvent {
    int Unit;
    int Event;
} KestrelUnitEvent;

void Initialize(void);
void Finalize(void);
void Register(void);
const KestrelPackageInfo* GetPackageInfoTable(void);
/* Copies the unit events of the latest Initialize and the Finalize after it,
 * oldest first, into events (at most capacity of them) and returns how many
 * there are in all. */
int GetPackageUnitLog(KestrelUnitEvent* events, int capacity);

typedef void (*KestrelInitializeProc)(void);
typedef void (*KestrelFinalizeProc)(void);
typedef void (*KestrelRegisterProc)(void);
typedef const KestrelPackageInfo* (*KestrelGetPackageInfoTableProc)(void);
typedef int (*KestrelGetPackageUnitLogProc)(KestrelUnitEvent* events, int capacity);

#ifdef __cplusplus
}
#endif

#endif
