/*
 * Drives one client connection through a TDS 5.0 exchange. Run reads the login, checks it against
 * the server settings and opens the default database, then Serve loops over messages. Serve hands
 * language text, RPCs, dynamic SQL and option commands to the Executor, which writes its tokens
 * into the same Reply that Session writes into. Executor and the option handlers read and change
 * one shared SessionState. Each request's reply is closed by Reply's Finish, or by FinishCancelled
 * after an attention. An exception that leaves Login or Serve ends the connection in Run, and
 * Refuse is used only for a connection over the limit.
 */
#include "sandbox/engine/Session.h"

#include <cstdio>
#include <sqlite3.h>
#include <sys/socket.h>

#include "sandbox/engine/LanguageParams.h"
#include "sandbox/engine/Messages.h"
#include "sandbox/tds/Decode.h"
#include "sandbox/tds/Login.h"
#include "sandbox/tds/Requests.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::engine {

using namespace sandbox::tds;

namespace {

// Upper clamp on the packet size a client asks for at login, with 512 as the floor: a request for
// 65535 becomes 16384.
constexpr size_t kMaxPacketSize = 16384;
const char* const kProgramName = "kestrel-sandbox";

// Bit number in the client's capability request block, read with HasBit after ClearUnsupported;
// when it is set, Reply's WideFormats is turned on.
constexpr int kReqWideTable = 59;

// Bits count from the last byte of the block: bit n is bit n%8 of the byte n/8 places from the
// end, so n=59 reads bit 3 of block[size-8]. A block too short to hold that byte reports false.
bool HasBit(const std::string& block, int n) {
    const size_t byte = static_cast<size_t>(n / 8);
    return byte < block.size() && (block[block.size() - 1 - byte] >> (n % 8) & 1);
}

// Capabilities the sandbox does not take from the client: bulk copy, cursors,
// and parameter types outside the classic set. Dynamic SQL it takes, with the
// statement of a prepare in a "create proc" or bare.
void ClearUnsupported(std::string& request) {
    // Uses the same numbering as HasBit, so bit 93 clears bit 5 of the byte 11 places from the
    // end. A bit whose byte lies past a short block is skipped, and the block's length never
    // changes.
    static const int kBits[] = {5, 6, 33, 34, 35, 36, 37, 38, 61, 62, 63, 64, 71, 72, 93, 94};
    const size_t len = request.size();
    for (int n : kBits) {
        const size_t byte = static_cast<size_t>(n / 8);
        if (byte >= len) continue;
        request[len - 1 - byte] = static_cast<char>(request[len - 1 - byte] & ~(1 << (n % 8)));
    }
}

}  // namespace

// The on and off codes of arithignore, and those of arithabort, share one flag, and HandleOption
// tells them apart by the code itself. Null for every other code: HandleOption refuses such a code
// on set and lists it as 0.
bool* Session::OptionFlag(uint8_t option) {
    switch (option) {
        case kOptNoExec: return &FState.noExec;
        case kOptParseOnly: return &FState.parseOnly;
        case kOptChained: return &FState.chained;
        case kOptCloseOnEndTran: return &FState.closeOnEndTran;
        case kOptAnsiNull: return &FState.ansiNull;
        case kOptArithIgnoreOn:
        case kOptArithIgnoreOff: return &FState.arithIgnore;
        case kOptArithAbortOn:
        case kOptArithAbortOff: return &FState.arithAbort;
        default: return nullptr;
    }
}

// Members are built in declaration order (FIo, FReply, FState, FExec), so FReply gets a
// constructed PacketIO and FExec gets a constructed state and reply. Reordering the fields in the
// header would pass them unbuilt objects.
Session::Session(int fd, const ServerSettings& settings, int spid) : FIo(fd), FReply(FIo, settings.serverName), FExec(FState, FReply) {
    FState.settings = &settings;
    FState.spid = spid;
    // Set once here, so it applies to every write this session makes, the login reply included.
    FIo.SetSendTimeout(settings.sendTimeoutMs);
}

// One line per event, tagged with the spid so that lines from different sessions can be told
// apart.
void Session::Log(const std::string& what) const {
    std::fprintf(stderr, "kestrel-sandbox: spid %d: %s\n", FState.spid, what.c_str());
    std::fflush(stderr);
}

// The narrower handlers sit ahead of std::exception, so a client that simply leaves is not logged.
// The socket is shut down in both directions on every path, but the descriptor itself is left for
// the server to close.
void Session::Run() noexcept {
    try {
        if (Login()) Serve();
    } catch (const ProtocolError& e) {
        Log(std::string("closing the connection: malformed request: ") + e.what());
    } catch (const net::SendTimedOut& e) {
        Log(std::string("closing the connection: ") + e.what());
    } catch (const net::ConnectionClosed&) {
        // The client left: nothing to report.
    } catch (const std::exception& e) {
        Log(std::string("closing the connection: ") + e.what());
    } catch (...) {
        Log("closing the connection: unexpected failure");
    }
    ::shutdown(FIo.Fd(), SHUT_RDWR);
}

// The length 10 + name size counts the status byte, the first 4-byte field, the name's length
// byte, the name and the last 4-byte field (1+4+1+n+4). Status 5 is sent after a good login and 6
// after a refused one.
void Session::LoginAck(uint8_t status) {
    Buffer& b = FReply.Token();
    PutU8(b, kTokLoginAck);
    const std::string name = kProgramName;
    PutU16(b, static_cast<uint16_t>(10 + name.size()));
    PutU8(b, status);
    PutBytes(b, "\x05\x00\x00\x00", 4);
    PutU8(b, static_cast<uint8_t>(name.size()));
    PutBytes(b, name);
    PutBytes(b, "\x0f\x00\x00\x00", 4);  // 15.0.0.0: FreeTDS quotes names with brackets
}

// Reads at most one message. Only a login gets the refusal; any other first message gets no reply.
void Session::Refuse() noexcept {
    try {
        // Short: a refused client must not hold even this spare thread for long.
        const int timeout = FState.settings->loginTimeoutMs < 5000 ? FState.settings->loginTimeoutMs : 5000;
        const net::Message m = FIo.ReadMessage(timeout);
        if (m.type == kPacketLogin) {
            FReply.Message(ServerMessage{1601, 17, 1,
                                         "There are not enough 'user connections' available to start a new process. "
                                         "Retry when there are fewer active users, or start the sandbox with a higher "
                                         "--max-connections.",
                                         "", 0});
            LoginAck(6);
            FReply.Finish();
        }
    } catch (const std::exception&) {
        // Gone, silent or garbage: it was refused anyway.
    }
    ::shutdown(FIo.Fd(), SHUT_RDWR);
}

// A wrong user or password and a default database that cannot be opened both get the same message
// 4002 and ack status 6; only the log tells the two apart. A first message that is not a login
// gets no reply at all.
bool Session::Login() {
    net::Message m = FIo.ReadMessage(FState.settings->loginTimeoutMs);
    if (m.type != kPacketLogin) {
        // A TDS 7 prelogin, a Kerberos attempt's logout, or garbage.
        Log("closing the connection: the first message is not a TDS 5.0 login");
        return false;
    }
    const LoginRecord rec = ParseLogin(m.payload);
    FState.info.userName = rec.userName;
    FState.info.hostName = rec.hostName;
    // Only the user name "sa" is accepted, and its password must equal the one in the server
    // settings.
    bool ok = rec.userName == "sa" && rec.password == FState.settings->password;
    if (ok) {
        try {
            FExec.UseDatabase(FState.settings->defaultDatabase);
        } catch (const SqlError& e) {
            Log("login refused: the default database cannot be opened: " + e.Text);
            ok = false;
        }
    }
    if (!ok) {
        Log("login failed for user '" + rec.userName + "'");
        FReply.Message(ServerMessage{4002, 14, 1, "Login failed.", "", 0});
        LoginAck(6);
        FReply.Finish();
        return false;  // the socket is shut down right away: FreeTDS's logout then gets end of file
    }
    // The database, language and character-set changes go out ahead of the login ack; the packet
    // size and capabilities follow it, and a single DONE closes the reply.
    const std::string db = FState.settings->defaultDatabase;
    FReply.EnvChange(1, db, "");
    FReply.Message(ServerMessage{5701, 10, 2, ChangedDatabase(db), "", 0});
    FReply.EnvChange(2, "us_english", "");
    FReply.Message(ServerMessage{5703, 10, 1, "Changed language setting to 'us_english'.", "", 0});
    if (!rec.charset.empty()) {
        // The sandbox stores the bytes it is sent: the client's character set is the session's.
        FReply.EnvChange(3, rec.charset, "");
        FReply.Message(ServerMessage{5704, 10, 1, "Changed client character set setting to '" + rec.charset + "'.", "", 0});
    }
    LoginAck(5);
    // Clamped to [512, kMaxPacketSize]: 0 gives 512, 4096 stays 4096, 65535 gives 16384. The
    // change is announced only when the result differs from 512, with "512" as the old value.
    size_t packetSize = rec.packetSize < 512 ? 512 : (rec.packetSize > kMaxPacketSize ? kMaxPacketSize : rec.packetSize);
    if (packetSize != 512) FReply.EnvChange(4, std::to_string(packetSize), "512");
    // The request block is echoed with the unsupported bits cleared and the response block is
    // echoed as sent. The length 4 + both sizes covers the two type bytes and the two length bytes
    // that PutName8 writes.
    if (!rec.capRequest.empty() || !rec.capResponse.empty()) {
        std::string request = rec.capRequest;
        ClearUnsupported(request);
        // Decided from the cleared copy, so it matches what the client is told the sandbox
        // accepts.
        FReply.WideFormats = HasBit(request, kReqWideTable);
        Buffer& b = FReply.Token();
        PutU8(b, kTokCapability);
        PutU16(b, static_cast<uint16_t>(4 + request.size() + rec.capResponse.size()));
        PutU8(b, 1);
        PutName8(b, request);
        PutU8(b, 2);
        PutName8(b, rec.capResponse);
    }
    FReply.Done(kTokDone, 0, 0);
    FReply.Finish();
    // Called only after the login reply has been sent, so that reply is still framed at the size
    // the client started with.
    FIo.SetPacketSize(packetSize);
    return true;
}

// Returns only on a logout; every other end arrives as an exception that Run handles. Each request
// gets exactly one Finish or FinishCancelled.
void Session::Serve() {
    for (;;) {
        net::Message m = FIo.ReadMessage();
        if (m.type == kPacketAttention) {
            // The reply it meant to stop was already complete.
            FReply.FinishCancelled();
            continue;
        }
        if (m.type == kPacketLanguage) {
            // The older language buffer: the whole payload is the batch's text.
            try {
                FExec.RunBatch(std::string_view(reinterpret_cast<const char*>(m.payload.data()), m.payload.size()));
                FReply.Finish();
            } catch (const Cancelled&) {
                FReply.FinishCancelled();
            }
            continue;
        }
        // Any other packet type, including a second login, throws a ProtocolError, and Run closes
        // the connection.
        if (m.type != kPacketNormal) throw ProtocolError("a second login on a logged-in connection");
        Reader r(m.payload);
        const uint8_t token = r.U8();
        try {
            switch (token) {
                case kTokLanguage: HandleLanguage(r); break;
                case kTokDbRpc: HandleRpc(r); break;
                case kTokOptionCmd: HandleOption(r); break;
                case kTokDynamic:
                case kTokDynamic2: {
                    // The second dynamic token is read with the flag set to true, the first with
                    // it false; both then run the same way.
                    DynamicRequest req = ReadDynamic(r, token == kTokDynamic2);
                    FExec.RunDynamic(req);
                    break;
                }
                // The logout's reply is finished here and Serve returns, after which Run shuts the
                // socket down.
                case kTokLogout:
                    FReply.Finish();
                    return;
                // An unknown token gets error 16001 with an error DONE and the connection stays
                // open. The rest of the payload is never read.
                default: {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "The sandbox does not support requests of token 0x%02X.", token);
                    FReply.Message(ServerMessage{16001, 16, 1, buf, "", 0});
                    FReply.Done(kTokDone, kDoneError, 0);
                    break;
                }
            }
            // The handlers write their own DONE tokens, and this Finish sends whatever they left
            // in the reply.
            FReply.Finish();
        } catch (const Cancelled&) {
            FReply.FinishCancelled();
        }
    }
}

// Parameters are bound only when the request says it carries them; otherwise the batch runs with
// an empty Variables.
void Session::HandleLanguage(Reader& r) {
    LanguageRequest req = ReadLanguage(r);
    Variables vars;
    if (req.hasParams) vars = BindLanguageParams(req.text, std::move(req.params));
    FExec.RunBatch(req.text, std::move(vars));
}

// Each client parameter becomes a CallArg, with its value moved rather than copied. The name is
// cut after its last dot, so "a.b.c" gives "c", and a name without a dot stays whole.
void Session::HandleRpc(Reader& r) {
    RpcRequest req = ReadRpc(r);
    std::vector<CallArg> args;
    for (ClientParam& p : req.params) {
        CallArg a;
        a.name = p.name;
        a.value = std::move(p.value);
        a.output = p.output;
        args.push_back(std::move(a));
    }
    // "db..proc" and "dbo.proc" name the procedure by its last part.
    std::string name = std::move(req.name);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    FExec.RunRpc(name, std::move(args));
}

// The payload is a 16-bit length, then a command byte, an option byte, an argument length byte and
// that many argument bytes. A length under 3 is rejected, but the length is not checked against
// the argument length.
void Session::HandleOption(Reader& r) {
    const uint16_t len = r.U16();
    if (len < 3) throw ProtocolError("option command of length " + std::to_string(len));
    const uint8_t command = r.U8();
    const uint8_t option = r.U8();
    const uint8_t argLen = r.U8();
    const std::string arg = r.Bytes(argLen);
    // Little-endian over at most the first four bytes: the bytes 03 00 give 3, 00 00 01 00 give
    // 65536, and an empty argument gives 0.
    auto argValue = [&]() -> int64_t {
        int64_t v = 0;
        for (size_t k = 0; k < arg.size() && k < 4; ++k) v |= static_cast<int64_t>(static_cast<uint8_t>(arg[k])) << (8 * k);
        return v;
    };
    // Sends message 16002 and an error DONE, and returns void, so a case can end with "return
    // refuse(...)".
    auto refuse = [&](const std::string& text) {
        FReply.Message(ServerMessage{16002, 16, 1, text, "", 0});
        FReply.Done(kTokDone, kDoneError, 0);
    };
    // A list command answers with one option token holding one info entry: length 4 for a one-byte
    // value, or 7 for the four-byte text size. Isolation is always reported as 1.
    if (command == kOptList) {
        Buffer& b = FReply.Token();
        PutU8(b, kTokOptionCmd);
        auto reply1 = [&](uint8_t v) {
            PutU16(b, 4);
            PutU8(b, kOptInfo);
            PutU8(b, option);
            PutU8(b, 1);
            PutU8(b, v);
        };
        switch (option) {
            case kOptDateFormat: reply1(static_cast<uint8_t>(FState.dateOrder)); break;
            case kOptDateFirst: reply1(static_cast<uint8_t>(FState.dateFirst)); break;
            case kOptIsolation: reply1(1); break;
            case kOptTextSize:
                PutU16(b, 7);
                PutU8(b, kOptInfo);
                PutU8(b, option);
                PutU8(b, 4);
                PutU32(b, FState.textSize);
                break;
            case 21: reply1(FState.noCount ? 1 : 0); break;           // NOCOUNT
            case 35: reply1(FState.quotedIdentifier ? 1 : 0); break;  // QUOTED_IDENT
            default: {
                const bool* flag = OptionFlag(option);
                reply1(flag && *flag ? 1 : 0);
                break;
            }
        }
        FReply.Done(kTokDone, 0, 0);
        return;
    }
    if (command != kOptSet && command != kOptDefault) {
        refuse("Unknown option command " + std::to_string(command) + ".");
        return;
    }
    // A default command takes fixed values in place of the argument: date format 1, DATEFIRST 7,
    // and text size 0, which turns into kDefaultTextSize.
    const bool reset = command == kOptDefault;
    switch (option) {
        case kOptDateFormat: {
            const int64_t v = reset ? 1 : argValue();
            // Only 1 to 6 are cast to a date order; 0 or 7 is refused and leaves the current order
            // unchanged.
            if (v < 1 || v > 6) return refuse("Date format " + std::to_string(v) + " is not valid.");
            FState.dateOrder = static_cast<sql::DateOrder>(v);
            break;
        }
        case kOptDateFirst: {
            const int64_t v = reset ? 7 : argValue();
            if (v < 1 || v > 7) return refuse("DATEFIRST " + std::to_string(v) + " is out of range.");
            FState.dateFirst = static_cast<int>(v);
            break;
        }
        case kOptTextSize: {
            const int64_t v = reset ? 0 : argValue();
            // A value of zero or less gives the default of 32768. argValue reads at most four
            // bytes, so any positive value fits in the uint32_t.
            FState.textSize = v <= 0 ? kDefaultTextSize : static_cast<uint32_t>(v);
            break;
        }
        case 21: FState.noCount = !reset && argValue() != 0; break;
        case 35: FState.quotedIdentifier = !reset && argValue() != 0; break;
        case kOptIsolation: break;  // SQLite's transactions are serialisable: every level holds
        default: {
            bool* flag = OptionFlag(option);
            if (!flag) return refuse("The sandbox does not support option " + std::to_string(option) + ".");
            // ARITHABORT/ARITHIGNORE have an "off" code of their own; an argument of 0 means off too.
            const bool offCode = option == kOptArithIgnoreOff || option == kOptArithAbortOff;
            // After a default command, ansinull and both arithignore codes go to on and every
            // other flag goes to off.
            const bool fixedDefault = option == kOptAnsiNull || option == kOptArithIgnoreOn || option == kOptArithIgnoreOff;
            // Otherwise an off code always gives false. An on code gives true only when its
            // argument is nonzero, so arithabort-on with argument 1 asks for true.
            const bool on = reset ? fixedDefault : !offCode && argValue() != 0;
            // The chained flag cannot change while SQLite is inside a transaction that this
            // session opened; the extra null check covers a session that has no database.
            if (option == kOptChained && FState.tranCount > 0 && FState.db && !sqlite3_get_autocommit(FState.db->Handle())) {
                FReply.Message(ServerMessage{226, 16, 1, "SET CHAINED command not allowed within multi-statement transaction.", "", 0});
                FReply.Done(kTokDone, kDoneError, 0);
                return;
            }
            // Asking for a fixed setting's current value succeeds and changes nothing. Asking for
            // the other value is refused: arithabort-on with argument 1 meets the kept false and
            // gets UnsupportedSetting.
            if (flag == &FState.ansiNull || flag == &FState.arithIgnore || flag == &FState.arithAbort) {
                if (on != *flag) {
                    const char* name = flag == &FState.ansiNull ? "ansinull" : flag == &FState.arithIgnore ? "arithignore" : "arithabort";
                    const SqlError e = UnsupportedSetting(name, on);
                    FReply.Message(ServerMessage{e.Number, e.Severity, e.State, e.Text, "", 0});
                    FReply.Done(kTokDone, kDoneError, 0);
                    return;
                }
                break;
            }
            *flag = on;
            break;
        }
    }
    FReply.Done(kTokDone, 0, 0);
}

}  // namespace sandbox::engine
