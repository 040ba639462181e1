#include "packages/Package.h"

#include <cstddef>
#include <exception>
#include <iterator>

#include "binding/Csconfig.h"
#include "binding/Cspublic.h"
#include "binding/Cstypes.h"
#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "design/KestrelAboutFrm.h"
#include "design/SybConnectDesign.h"
#include "design/SybConnectPropertyFrm.h"
#include "vcl/DesignIntf.h"
#include "vcl/System.h"

namespace kestrel {

namespace {

// Units without start or end actions keep their slot.
void NoAction() {}

struct TUnit {
    const char* Name;
    void (*Start)();
    void (*End)();
};

// The libraries are bound before the connection unit creates the registry.
const TUnit Units[] = {
#if KESTREL_VCL_VERSION == 4
    {"SybDataSet", NoAction, NoAction},
    {"Csconfig", Csconfig::Initialization, Csconfig::Finalization},
    {"Cstypes", Cstypes::Initialization, Cstypes::Finalization},
    {"Cspublic", Cspublic::Initialization, Cspublic::Finalization},
    {"Ctpublic", Ctpublic::Initialization, Ctpublic::Finalization},
    {"KestrelAboutFrm", KestrelAboutFrm::Initialization, KestrelAboutFrm::Finalization},
    {"SybConnectPropertyFrm", SybConnectPropertyFrm::Initialization, SybConnectPropertyFrm::Finalization},
    {"SybConnect", SybConnect::Initialization, SybConnect::Finalization},
#else
    {"Cstypes", Cstypes::Initialization, Cstypes::Finalization},
    {"Cspublic", Cspublic::Initialization, Cspublic::Finalization},
    {"Ctpublic", Ctpublic::Initialization, Ctpublic::Finalization},
    {"Csconfig", Csconfig::Initialization, Csconfig::Finalization},
    {"KestrelAboutFrm", KestrelAboutFrm::Initialization, KestrelAboutFrm::Finalization},
    {"SybDataSet", NoAction, NoAction},
    {"SybConnectPropertyFrm", SybConnectPropertyFrm::Initialization, SybConnectPropertyFrm::Finalization},
    {"SybConnect", SybConnect::Initialization, SybConnect::Finalization},
#endif
};
constexpr int UnitCount = static_cast<int>(std::size(Units));

// Starting and Ending keep a call made from a unit or an event handler while
// the package starts or ends from running the units a second time.
enum class TState { Ended, Starting, Started, Ending };
TState State = TState::Ended;
// The host's newest exit action when the units started: the end runs the
// chain down to it, not the host's own actions.
vcl::TExitProc HostExitProc = nullptr;
int StartedUnits = 0;
std::vector<KestrelUnitEvent> Log;

// What the design-time registrations know this package by: an object of its
// own, at one address for as long as the package is loaded.
const char ModuleTag = 0;
constexpr vcl::TModuleId Module = &ModuleTag;

} // namespace

void Initialize() {
    if (State != TState::Ended) return;
    State = TState::Starting;
    HostExitProc = vcl::ExitProc;
    Log.clear();
    Log.reserve(2 * UnitCount); // the end then records without allocating
    StartedUnits = 0;
    for (int i = 0; i < UnitCount; ++i) {
        try {
            Units[i].Start();
        } catch (...) {
            Log.push_back({i, KESTREL_UNIT_START_FAILED});
            State = TState::Started;
            throw;
        }
        Log.push_back({i, KESTREL_UNIT_STARTED});
        ++StartedUnits;
    }
    State = TState::Started;
}

void Finalize() {
    // The registrations point into the package's code, which the host may
    // unload next: they go whatever state the units are in.
    vcl::UnregisterModule(Module);
    if (State != TState::Started) return;
    State = TState::Ending;
    // Every unit ends and the libraries go even when one end raises; the first
    // exception is passed on afterwards.
    std::exception_ptr failure;
    while (StartedUnits > 0) {
        const int i = --StartedUnits;
        try {
            Units[i].End();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        Log.push_back({i, KESTREL_UNIT_ENDED});
    }
    try {
        vcl::RunExitProcs(HostExitProc);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    State = TState::Ended;
    if (failure) std::rethrow_exception(failure);
}

void Register() {
    vcl::UnregisterModule(Module);
    vcl::TRegisteringModule scope(Module);
    try {
        SybConnect::Register();
    } catch (...) {
        vcl::UnregisterModule(Module);
        throw;
    }
}

const KestrelPackageInfo& PackageInfo() {
    static KestrelPackageUnit names[UnitCount];
    static const KestrelPackageInfo info = [] {
        for (int i = 0; i < UnitCount; ++i) names[i].Name = Units[i].Name;
        return KestrelPackageInfo{KESTREL_VCL_VERSION, UnitCount, names};
    }();
    return info;
}

std::vector<KestrelUnitEvent> UnitLog() { return Log; }

} // namespace kestrel
