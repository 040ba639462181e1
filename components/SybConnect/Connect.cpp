/*
 * Connects a TSybConnect to a server through the Open Client libraries and releases it again.
 * Connect checks that both libraries and their entry points are loaded and that the connection is
 * still in CTLibConnections, then drops whatever a broken connection left behind. It then
 * allocates a context and a connection, sets login properties and timeouts, logs in and reads the
 * date format. Only after all of that does it set FConnected, change the database and fire
 * OnConnect. FContext, FConnection, FLoginOpen and FConnected are shared by every method here, and
 * the connection is always dropped before its context.
 */
#include "binding/Ctpublic.h"
#include "components/SybConnect.h"

namespace SybConnect {

using namespace Cstypes;

namespace {

[[noreturn]] void RoutineFailed(const char* routine) {
    throw vcl::Exception(vcl::Format("CT-Lib routine %s failed", {routine}));
}

// Separates names with ", ": {"x", "y"} gives "x, y", and an empty list gives an empty string.
template <typename Names>
std::string JoinNames(const Names& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

template <typename Names>
[[noreturn]] void NotLoaded(const char* library, const Names& names) {
    throw vcl::Exception(vcl::Format("The Open Client %s is not loaded (tried %s)", {library, JoinNames(names)}));
}

[[noreturn]] void MissingEntry(const char* name) {
    throw vcl::Exception(vcl::Format("The Open Client entry point %s is not bound", {name}));
}

[[noreturn]] void Released(const char* library) {
    throw vcl::Exception(vcl::Format("The Open Client %s is not loaded (released when the package ended)", {library}));
}

// Without this check a missing library would be called through null pointers.
void CheckClientLibraries() {
    // The loaded checks come first, so a library that never loaded reports the file names that
    // were tried, not the released message.
    if (!Cspublic::csDLLLoaded) NotLoaded("CS-Library", Cspublic::CSLibraryFileNames);
    if (!Ctpublic::ctDLLLoaded) NotLoaded("CT-Library", Ctpublic::CTLibraryFileNames);
    if (Cspublic::csDLLReleased) Released("CS-Library");
    if (Ctpublic::ctDLLReleased) Released("CT-Library");
// #fn turns the pointer's name into text, so the error names the exact entry point that is
// unbound.
#define KESTREL_NEED(unit, fn) \
    if (!unit::fn) MissingEntry(#fn)
    KESTREL_NEED(Cspublic, cs_ctx_alloc);
    KESTREL_NEED(Cspublic, cs_ctx_drop);
    KESTREL_NEED(Ctpublic, ct_init);
    KESTREL_NEED(Ctpublic, ct_exit);
    KESTREL_NEED(Ctpublic, ct_con_alloc);
    KESTREL_NEED(Ctpublic, ct_con_drop);
    KESTREL_NEED(Ctpublic, ct_diag);
    KESTREL_NEED(Ctpublic, ct_con_props);
    KESTREL_NEED(Ctpublic, ct_config);
    KESTREL_NEED(Ctpublic, ct_connect);
    KESTREL_NEED(Ctpublic, ct_options);
    KESTREL_NEED(Ctpublic, ct_close);
#undef KESTREL_NEED
}

// A connection built before the package last ended is in no registry: queries
// cannot find it, and the next end would not log it out before the libraries go.
bool InRegistry(TSybConnect* connection) {
    // With no registry at all, every connection counts as unregistered and Connect refuses.
    if (!CTLibConnections) return false;
    // The list lock is held only for the lookup and is released on return.
    vcl::TThreadListLock list(*CTLibConnections);
    return list->IndexOf(connection) >= 0;
}

} // namespace

void TSybConnect::SetTextProperty(CS_INT property, const std::string& value) {
    // The copy lives until ct_con_props returns.
    std::string text = value; // the library takes a non-const buffer
    CSCHECK(Ctpublic::ct_con_props(FConnection, CS_SET, property, text.data(), CS_NULLTERM, nullptr));
}

// Zero means no limit: 0 gives CS_NO_LIMIT and 30 gives 30.
CS_INT TSybConnect::LibraryCommandTimeout() const { return FCommandTimeout == 0 ? CS_NO_LIMIT : FCommandTimeout; }

void TSybConnect::SetCommandTimeout(CS_INT Value) {
    // A negative value is rejected before it is stored, so the previous timeout stays.
    if (Value < 0) throw vcl::Exception(vcl::Format("Invalid CommandTimeout value %d", {Value}));
    FCommandTimeout = Value;
    // While disconnected the value is only stored; Connect applies it to the context through
    // ct_config.
    if (!FConnected || !FConnection) return;
    CS_INT commandTimeout = LibraryCommandTimeout();
    CSCHECK(Ctpublic::ct_con_props(FConnection, CS_SET, CS_TIMEOUT, &commandTimeout, CS_UNUSED, nullptr));
}

void TSybConnect::Connect() {
    // Calling Connect again while connected does nothing, even after properties have changed.
    if (FConnected) return;
    FDateFormat = 1;
    CheckClientLibraries();
    if (!InRegistry(this))
        throw vcl::Exception(
            vcl::Format("Connection \"%s\" outlived the end of the package and cannot connect", {FDatabaseName}));
    // A connection the library broke leaves its context behind.
    ReleaseConnection();
    // The connection is released before the context, which ct_exit and cs_ctx_drop need.
    ReleaseContext();

    try {
        if (Cspublic::cs_ctx_alloc(CS_VERSION_100, &FContext) != CS_SUCCEED)
            RoutineFailed("cs_ctx_alloc(CS_VERSION_110, FContext)");
        if (Ctpublic::ct_init(FContext, CS_VERSION_100) != CS_SUCCEED)
            RoutineFailed("ct_init(FContext, CS_VERSION_110)");
        if (Ctpublic::ct_con_alloc(FContext, &FConnection) != CS_SUCCEED) {
            FConnection = nullptr; // nothing of a failed allocation is ours to drop
            RoutineFailed("ct_con_alloc(FContext, FConnection)");
        }
        // Inline diagnostics are initialised here so that CheckMessages can read the messages
        // later connection calls leave.
        if (Ctpublic::ct_diag(FConnection, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr) != CS_SUCCEED)
            RoutineFailed("ct_diag(FConnection, CS_INIT,CS_UNUSED,CS_UNUSED,nil)");

        CS_INT diagTimeout = CS_TRUE;
        CSCHECK(Ctpublic::ct_con_props(FConnection, CS_SET, CS_DIAG_TIMEOUT, &diagTimeout, CS_UNUSED, nullptr));
        SetTextProperty(CS_USERNAME, FUserName);
        SetTextProperty(CS_PASSWORD, FPassword);
        SetTextProperty(CS_APPNAME, FApplicationName);
        // A blank or all-space host name is replaced and stored back, so later connects reuse the
        // default.
        if (vcl::Trim(FHostName).empty()) FHostName = GetDefaultHostName();
        SetTextProperty(CS_HOSTNAME, FHostName);

        // The login and command timeouts are set on the context with ct_config, which covers
        // connections made in it.
        CS_INT loginTimeout = FLoginTimeout;
        CSCHECK(Ctpublic::ct_config(FContext, CS_SET, CS_LOGIN_TIMEOUT, &loginTimeout, CS_UNUSED, nullptr));
        CS_INT commandTimeout = LibraryCommandTimeout();
        CSCHECK(Ctpublic::ct_config(FContext, CS_SET, CS_TIMEOUT, &commandTimeout, CS_UNUSED, nullptr));

        std::string server = FServerName;
        // CheckMessages runs before the generic exception; either way the catch below releases
        // everything.
        if (Ctpublic::ct_connect(FConnection, server.data(), CS_NULLTERM) != CS_SUCCEED) {
            CheckMessages();
            throw vcl::Exception("Connect failed");
        }
        // Set only after a successful login, so ReleaseConnection calls ct_close only for a login
        // that was opened.
        FLoginOpen = true;

        CS_INT outLength = 0;
        // FDateFormat keeps the 1 set at the start unless ct_options writes it.
        Ctpublic::ct_options(FConnection, CS_GET, CS_OPT_DATEFORMAT, &FDateFormat, CS_UNUSED, &outLength);
        CheckMessages();
    } catch (...) {
        // Nothing of a failed login outlives it: the next Connect starts afresh.
        ReleaseConnection();
        ReleaseContext();
        throw;
    }

    // Set only after the whole login succeeded; if ChangeDatabase or OnConnect throws, the
    // connection stays connected.
    FConnected = true;
    ChangeDatabase();
    if (FOnConnect) FOnConnect(this);
}

void TSybConnect::Disconnect() {
    if (!FConnected) return;
    try {
        // The handler runs after the login is closed but before the context goes.
        ReleaseConnection();
        // Connected still reads true here and the context is still there.
        if (FOnDisconnect) FOnDisconnect(this);
    } catch (...) {
        // Even on a handler exception, the context is released and the flag is cleared before
        // rethrowing, so the state matches a normal disconnect.
        ReleaseContext();
        FConnected = false;
        throw;
    }
    ReleaseContext();
    FConnected = false;
}

// When not connected, Disconnect does nothing and this simply connects.
void TSybConnect::Reconnect() {
    Disconnect();
    Connect();
}

void TSybConnect::ReleaseConnection() {
    if (!FConnection) return;
    if (FLoginOpen) {
        // A graceful close is tried first; a forced close is used only if that fails.
        if (Ctpublic::ct_close(FConnection, CS_UNUSED) != CS_SUCCEED) Ctpublic::ct_close(FConnection, CS_FORCE_CLOSE);
        FLoginOpen = false;
    }
    Ctpublic::ct_con_drop(FConnection);
    FConnection = nullptr;
    // Bumped once per dropped connection; nothing is bumped when FConnection was already null.
    ++FLoginSerial;
    FUndelivered = {}; // they went with the login
}

bool TSybConnect::ReleaseIfDead() {
    // Returns false when the libraries are not bound, rather than calling through a null pointer.
    if (!FConnected || !FConnection || !Ctpublic::ct_con_props) return false;
    CS_INT status = 0;
    // A status query that fails counts as alive.
    if (Ctpublic::ct_con_props(FConnection, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr) != CS_SUCCEED)
        return false;
    if (!(status & CS_CONSTAT_DEAD)) return false;
    // Only the connection goes here; Connect drops the remaining context before its next login.
    ReleaseConnection();
    FConnected = false;
    return true;
}

void TSybConnect::ReleaseContext() {
    if (!FContext) return;
    // CS_FORCE_EXIT lets ct_exit succeed even with connections still open, and the context is
    // dropped only after ct_exit.
    Ctpublic::ct_exit(FContext, CS_FORCE_EXIT);
    Cspublic::cs_ctx_drop(FContext);
    FContext = nullptr;
}

} // namespace SybConnect
