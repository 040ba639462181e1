// The connection unit: TSybConnect (login and logout through the CT-Library),
// the diagnostics read from a connection's message queue, and the registry of
// live connections that queries search by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binding/Cspublic.h"
#include "binding/Cstypes.h"
#include "vcl/Classes.h"
#include "vcl/SyncObjs.h"
#include "vcl/SysUtils.h"

namespace SybConnect {

using Cstypes::CS_CONNECTION;
using Cstypes::CS_CONTEXT;
using Cstypes::CS_INT;
using Cstypes::CS_RETCODE;

// The query component; it finds its connection by name and runs its commands on it.
class TSybQuery;

// The type of the About property that both components publish, so that the
// designer can give that property its editor (the About dialog). It holds
// nothing and no object of it is ever made: the property is always null.
class TKestrelAbout {};

// ---------------------------------------------------------------------------
// Diagnostics

// One diagnostic as a handler sees it. Message objects live only while they are
// dispatched: a handler must not keep a reference.
class TSybMessage : public vcl::TObject {
public:
    CS_INT GetMsgNumber() const { return FMsgNumber; }
    CS_INT GetSeverity() const { return FSeverity; }
    const std::string& GetText() const { return FText; }
    // The text that is raised when the message counts as an error.
    virtual std::string GetMsgText() const = 0;

protected:
    TSybMessage(CS_INT msgNumber, CS_INT severity, std::string text);

private:
    CS_INT FMsgNumber;
    CS_INT FSeverity;
    std::string FText;
};

// A message of the server. Built from the record ct_diag filled (null: number 0,
// severity 0, empty text); the text is the first textlen bytes, never more than
// the record holds. Severity 11 and up is an error, 10 and below information.
class TSybServerMessage : public TSybMessage {
public:
    explicit TSybServerMessage(const Cspublic::CS_SERVERMSG* record);
    // "Message %d,Level %d: %s "
    std::string GetMsgText() const override;
};

// A message of the client library, never offered to a handler. Any severity
// but 0 means the library gave up on the connection.
class TSybClientMessage : public TSybMessage {
public:
    explicit TSybClientMessage(const Cspublic::CS_CLIENTMSG* record);
    // "Client library error %d, severity %d, number %d, origin %d, layer %d %s "
    std::string GetMsgText() const override;
};

// A handler for server messages. For errors, setting Handled to true keeps the
// message out of the raised text; for information Handled is ignored.
using TSybMessageProc = std::function<void(const TSybMessage& Msg, bool& Handled)>;

// Raised by the query side for argument errors.
class ESybQueryError : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// Part of the public interface for applications; nothing here raises it.
class ESybServerError : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// ---------------------------------------------------------------------------
// The connection component

// A login to one server. While connected it owns one CS-Library context and one
// CT-Library connection and releases both on Disconnect; it is entered in the
// registry under its DatabaseName from construction to destruction.
//
// What can go wrong:
// - Connect raises vcl::Exception: "CT-Lib routine %s failed" when allocating the
//   context or connection fails; the joined diagnostic texts (CheckMessages);
//   "Connect failed" when the login fails without a message; a clear text naming
//   the library when the CS-Library or CT-Library could not be loaded at start.
//   A failed Connect releases whatever it allocated (context, connection, an open
//   library connection), so retries leak nothing.
// - Construction raises when the registry does not exist (the unit has not
//   started) or the default name "Connection<n>" is taken; nothing is left behind.
// - A client-library error seen by CheckMessages drops the connection and leaves
//   Connected false without firing OnDisconnect; the context is kept until the
//   next Connect or destruction releases it.
//
// Timeouts: CS_LOGIN_TIMEOUT is LoginTimeout, and the context's command timeout
// (CS_TIMEOUT) is CommandTimeout, CS_NO_LIMIT while that is 0 (the default), so
// by default statements wait as long as the server takes. When either expires
// the client library ends the call with client message 20003 ("... timed out");
// over FreeTDS the adapter makes it do so (it would otherwise wait on). Such a
// failed Connect releases everything as any failed Connect does. A command that
// times out leaves the login dead: the message's text is raised with the
// failing statement, the connection is released (Connected false, no
// OnDisconnect) and the next execution, Connect or Reconnect logs in anew.
//
// Thread use: the component's operations take no lock and belong to one thread
// at a time; queries hold GetLock() for each execution.
class TSybConnect : public vcl::TComponent {
public:
    explicit TSybConnect(vcl::TComponent* AOwner);
    ~TSybConnect() override;

    // Stored, in this order: Connected (never written), ServerName, Database,
    // UserName, ApplicationName, HostName (never written), DatabaseName,
    // LoginTimeout (always), the four events by handler name, CommandTimeout
    // (when not 0). The password is never stored.
    static const vcl::TClassInfo& StaticClassInfo();
    const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // A form that holds Connected = True (written by hand: it is never
    // stored) logs in here, once every property has been read.
    void Loaded() override;

    void Connect();
    void Disconnect();
    void Open() { Connect(); }
    void Close() { Disconnect(); }
    void Reconnect();
    // Runs "use <Database>" when Database is not blank.
    void ChangeDatabase();
    // The host's name, else the machine's name, else empty.
    static std::string GetDefaultHostName();

    // Reads and empties the connection's message queue, offering server messages
    // to the handlers; raises the joined texts of unhandled errors.
    // The queue is read in full and cleared before the first handler runs, so a
    // handler may run a query on this connection (its failure raises inside the
    // handler, and it never sees these messages again), Disconnect or change a
    // login property: each message is offered once, and a client-library error
    // read before such a reconnect does not drop the new login. When a handler
    // raises, the messages after its own wait for the next check.
    void CheckMessages();
    // CheckMessages when a library call did not succeed.
    void CSCHECK(CS_RETCODE rc);

    // Published properties.
    TKestrelAbout* GetAbout() const { return FAbout; }
    void SetAbout(TKestrelAbout* Value) { FAbout = Value; }
    bool GetConnected() const { return FConnected; }
    // While csDesigning (a designer's module) SetConnected(true) does not log
    // in: the value is kept here, and Loaded logs in nowhere either.
    bool DesignConnected() const { return FStreamedConnected; }
    // While the component is read from a form file only remembers the value.
    void SetConnected(bool Value);
    const std::string& GetServerName() const { return FServerName; }
    void SetServerName(const std::string& Value);
    const std::string& GetDatabase() const { return FDatabase; }
    void SetDatabase(const std::string& Value);
    const std::string& GetUserName() const { return FUserName; }
    void SetUserName(const std::string& Value);
    const std::string& GetApplicationName() const { return FApplicationName; }
    void SetApplicationName(const std::string& Value);
    const std::string& GetHostName() const { return FHostName; }
    // Ignored: the host name is found by the first Connect.
    void SetHostName(const std::string& Value);
    // The name queries look the connection up by. Raises
    // "Connection named "%s" already exists" when another (or this) connection's
    // name has the same key.
    const std::string& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& Value);
    CS_INT GetLoginTimeout() const { return FLoginTimeout; }
    // Takes effect at the next Connect.
    void SetLoginTimeout(CS_INT Value) { FLoginTimeout = Value; }
    // Seconds a command may wait for the server; 0, the default, waits for
    // ever. Takes effect at once on a live connection. Raises
    // "Invalid CommandTimeout value %d" for a negative value.
    CS_INT GetCommandTimeout() const { return FCommandTimeout; }
    void SetCommandTimeout(CS_INT Value);
    const TSybMessageProc& GetOnServerError() const { return FOnServerError; }
    void SetOnServerError(TSybMessageProc Value) { FOnServerError = std::move(Value); }
    const TSybMessageProc& GetOnServerMessage() const { return FOnServerMessage; }
    void SetOnServerMessage(TSybMessageProc Value) { FOnServerMessage = std::move(Value); }
    const vcl::TNotifyEvent& GetOnConnect() const { return FOnConnect; }
    void SetOnConnect(vcl::TNotifyEvent Value) { FOnConnect = std::move(Value); }
    const vcl::TNotifyEvent& GetOnDisconnect() const { return FOnDisconnect; }
    void SetOnDisconnect(vcl::TNotifyEvent Value) { FOnDisconnect = std::move(Value); }

    // Public, never stored.
    const std::string& GetPassword() const { return FPassword; }
    void SetPassword(const std::string& Value);

    // State the query side uses.
    CS_CONTEXT* GetContext() const { return FContext; }
    // Null whenever the connection is released.
    CS_CONNECTION* GetConnection() const { return FConnection; }
    // Changes each time the library connection is released, so that a login
    // is told from a later one whose handle has the same address.
    uint32_t GetLoginSerial() const { return FLoginSerial; }
    vcl::TCriticalSection& GetLock() { return *FLock; }
    // Asks the client library whether the login is still alive. A connection the
    // library reports dead (the server went away without a word) is released as
    // a client-library error would release it; returns true then.
    bool ReleaseIfDead();
    TSybQuery* GetActiveQuery() const { return FActiveQuery; }
    void SetActiveQuery(TSybQuery* Value) { FActiveQuery = Value; }
    // The server's date order (1..6), read at each login; 0 before the first.
    CS_INT GetDateFormat() const { return FDateFormat; }
    // The design-time password dialog while it is shown; not owned.
    vcl::TObject* GetOptionsForm() const { return FOptionsForm; }
    void SetOptionsForm(vcl::TObject* Value) { FOptionsForm = Value; }

protected:
    // The active query's own handlers; an empty function leaves the
    // connection's handler in place. The query side supplies them.
    virtual TSybMessageProc ActiveQueryOnServerMessage() const;
    virtual TSybMessageProc ActiveQueryOnServerError() const;

private:
    // "use <Database>" through a temporary query named after this connection.
    void ExecUseStatement(const std::string& sql);
    void SetTextProperty(CS_INT property, const std::string& value);
    // CommandTimeout as the library takes it.
    CS_INT LibraryCommandTimeout() const;
    // Closes (if the login is open) and drops the library connection.
    void ReleaseConnection();
    // Exits and drops the context.
    void ReleaseContext();
    void RegisterConnection();
    void UnregisterConnection();
    // Disconnects (events included, their exceptions swallowed) and releases
    // what a broken login left: no library handle remains.
    void ReleaseAtEnd();
    // The unit's end logs every live connection out before the libraries go.
    friend void Finalization();

    // Messages read from the queue of connection handle Of (and cleared there)
    // that were not yet dispatched when a handler raised; the next check on
    // the same handle dispatches them first.
    struct TUndelivered {
        CS_CONNECTION* Of = nullptr;
        std::vector<Cspublic::CS_SERVERMSG> Server;
        std::vector<Cspublic::CS_CLIENTMSG> Client;
    };
    TUndelivered FUndelivered;

    std::unique_ptr<vcl::TCriticalSection> FLock;
    CS_CONTEXT* FContext = nullptr;
    CS_CONNECTION* FConnection = nullptr;
    // The library connection is logged in (ct_connect succeeded, not yet closed).
    bool FLoginOpen = false;
    uint32_t FLoginSerial = 0;
    TSybQuery* FActiveQuery = nullptr;
    CS_INT FDateFormat = 0;
    vcl::TObject* FOptionsForm = nullptr;
    TKestrelAbout* FAbout = nullptr;
    CS_INT FCommandTimeout = 0;

    bool FConnected = false;
    bool FStreamedConnected = false;
    std::string FServerName;
    std::string FDatabase;
    std::string FUserName;
    std::string FApplicationName;
    std::string FHostName;
    std::string FDatabaseName;
    std::string FPassword;
    CS_INT FLoginTimeout = 60;
    TSybMessageProc FOnServerError;
    TSybMessageProc FOnServerMessage;
    vcl::TNotifyEvent FOnConnect;
    vcl::TNotifyEvent FOnDisconnect;
};

// ---------------------------------------------------------------------------
// The registry

// Every live connection in construction order, not owned. Exists between the
// unit's start and its end; null otherwise.
extern vcl::TThreadList* CTLibConnections;

// The key names are compared by: trimmed of blanks and control characters,
// ASCII letters upper-cased.
std::string NameKey(const std::string& name);

// The first live connection whose DatabaseName has the key of name, or null.
TSybConnect* FindConnection(const std::string& name);
// The same, and the found connection's ActiveQuery becomes asking.
TSybConnect* FindConnectionByName(const std::string& name, TSybQuery* asking);

// The form-file classes of the unit (TSybConnect, TSybQuery, and the data
// source and data module that hold them) are registered by the unit's start
// and unregistered by its end.
//
// Unit start (creates the registry, once per start of the package) and end
// (disconnects every live connection, firing OnDisconnect, then destroys the
// registry). A connection that outlives the end holds no library handle; its
// Connect raises "The Open Client CT-Library is not loaded (...)" once the
// libraries are gone, and still refuses after the package starts again.
void Initialization();
void Finalization();

} // namespace SybConnect

#if __has_include("components/SybConnect/Query.h")
#include "components/SybConnect/Query.h"
#endif
