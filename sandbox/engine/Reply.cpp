/*
 * Reply builds TDS tokens into FOut. Every token writer goes through Token, which first emits any
 * held-back DONE with MORE set. Done replaces the held DONE, and Finish writes it without MORE (or
 * a plain DONE if none was held) and sends the final packet. Checkpoint and FlushFull send whole
 * packets as the buffer grows, while attention polls on FIo set FCancelled, which FinishCancelled
 * clears after sending DONE ATTN.
 */
#include "sandbox/engine/Reply.h"

#include <chrono>

#include "sandbox/sql/SqlError.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::engine {

using namespace sandbox::tds;

void Reply::WritePending(bool more) {
    if (!FHasPending) return;
    FHasPending = false;
    // A DONE is the token byte, status, a zero transaction-state word and the row count.
    PutU8(FOut, FPendingToken);
    PutU16(FOut, static_cast<uint16_t>(FPendingStatus | (more ? kDoneMore : 0)));
    PutU16(FOut, 0);
    PutI32(FOut, FPendingCount);
}

Buffer& Reply::Token() {
    WritePending(true);
    return FOut;
}

void Reply::Done(uint8_t token, uint16_t status, int32_t count) {
    // The previously held DONE is written with MORE, since this one follows it. ExtraDoneStatus is
    // applied now, so changing it later does not affect a DONE already held.
    WritePending(true);
    FHasPending = true;
    FPendingToken = token;
    FPendingStatus = static_cast<uint16_t>(status | ExtraDoneStatus);
    FPendingCount = count;
}

void Reply::Message(const ServerMessage& m) {
    Buffer& b = Token();
    PutU8(b, kTokEed);
    // The placeholder is patched at the end with the byte count that follows the two-byte length
    // itself.
    const size_t lenAt = b.size();
    PutU16(b, 0);
    PutI32(b, m.number);
    PutU8(b, static_cast<uint8_t>(m.state));
    PutU8(b, static_cast<uint8_t>(m.severity));
    PutU8(b, 0);      // no SQLSTATE
    PutU8(b, 0);      // status: no extended data follows
    PutU16(b, 0);     // transaction state
    // The text is cut to 1024 bytes so its 16-bit length field stays small.
    const std::string text = m.text.size() > 1024 ? m.text.substr(0, 1024) : m.text;
    PutU16(b, static_cast<uint16_t>(text.size()));
    PutBytes(b, text);
    PutName8(b, FServerName);
    PutName8(b, m.procedure);
    PutU16(b, static_cast<uint16_t>(m.line));
    PatchU16(b, lenAt, static_cast<uint16_t>(b.size() - lenAt - 2));
}

void Reply::EnvChange(uint8_t type, const std::string& now, const std::string& before) {
    Buffer& b = Token();
    PutU8(b, kTokEnvChange);
    PutU16(b, static_cast<uint16_t>(3 + now.size() + before.size()));
    PutU8(b, type);
    PutName8(b, now);
    PutName8(b, before);
}

void Reply::Format(const std::vector<ColumnInfo>& columns, const EncodeContext& ctx, bool params, bool output) {
    Buffer& b = Token();
    // The mark is the token byte, so the narrow length is the size minus that byte and the
    // two-byte length field.
    const size_t mark = b.size();
    auto status = [&](const ColumnInfo& c) {
        return static_cast<uint8_t>((params && output ? kParamReturn : 0) | (c.type.nullable ? kColNullable : 0));
    };
    PutU8(b, params ? kTokParamFmt : kTokRowFmt);
    PutU16(b, 0);
    PutU16(b, static_cast<uint16_t>(columns.size()));
    for (const ColumnInfo& c : columns) {
        PutName8(b, c.name);
        PutU8(b, status(c));
        PutU32(b, 0);  // usertype
        PutTypeInfo(b, c.type, ctx);
        PutU8(b, 0);  // locale
    }
    const size_t length = b.size() - mark - 3;
    if (length <= 0xFFFF) {
        PatchU16(b, mark + 1, static_cast<uint16_t>(length));
        return;
    }
    // The 16-bit length cannot hold it: the wide token, or an error for a
    // client that cannot read one.
    b.resize(mark);
    if (!WideFormats)
        throw SqlError(16003, 16, 1,
                       "The " + std::string(params ? "parameter" : "column") + " formats of this result take " +
                           std::to_string(length) +
                           " bytes, more than the 65535 a client without wide-table support can read.");
    // The wide form has a four-byte length and four-byte status, and a row format also carries
    // empty catalog, schema and table names plus a label.
    PutU8(b, params ? kTokParamFmt2 : kTokRowFmt2);
    PutU32(b, 0);
    PutU16(b, static_cast<uint16_t>(columns.size()));
    for (const ColumnInfo& c : columns) {
        PutName8(b, c.name);
        if (!params) {
            PutU8(b, 0);  // catalog
            PutU8(b, 0);  // schema
            PutU8(b, 0);  // table
            PutName8(b, c.name);
        }
        PutU32(b, status(c));
        PutU32(b, 0);  // usertype
        PutTypeInfo(b, c.type, ctx);
        PutU8(b, 0);  // locale
    }
    // The wide length excludes the token byte and its own four bytes.
    PatchU32(b, mark + 1, static_cast<uint32_t>(b.size() - mark - 5));
}

void Reply::RowFormat(const std::vector<ColumnInfo>& columns, const EncodeContext& ctx) {
    Format(columns, ctx, false, false);
}

void Reply::ParamFormat(const std::vector<ColumnInfo>& params, const EncodeContext& ctx, bool output) {
    Format(params, ctx, true, output);
}

void Reply::ReturnStatus(int32_t status) {
    Buffer& b = Token();
    PutU8(b, kTokReturnStatus);
    PutI32(b, status);
}

void Reply::FlushFull() {
    const size_t chunk = FIo.PacketSize() - kHeaderSize;
    if (FOut.size() <= chunk) return;
    // Keep the tail, at least one byte, for the packet that ends the reply.
    const size_t full = (FOut.size() - 1) / chunk * chunk;
    FIo.Send(FOut.data(), full, false);
    FOut.erase(FOut.begin(), FOut.begin() + static_cast<long>(full));
}

void Reply::Checkpoint() {
    // Packets go out in batches, and the socket is looked at for an attention
    // every 64 rows: a system call per packet or row costs more than the row.
    if (FOut.size() >= kFlushBytes) FlushFull();
    // Polling stops once a cancel has been seen.
    if (++FChecks % 64 == 0 && !FCancelled && FIo.PollAttention()) FCancelled = true;
}

void Reply::ThrowIfCancelled() {
    if (!FCancelled && FIo.PollAttention()) FCancelled = true;
    // Unlike Checkpoint, this polls on every call.
    if (FCancelled) throw engine::Cancelled{};
}

bool Reply::PollCancel() {
    if (!FCancelled && FIo.PollAttention()) FCancelled = true;
    return FCancelled;
}

void Reply::Sleep(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    // Buffered full packets go out before the wait, so the client has them during the sleep.
    FlushFull();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return;
        // The sleep waits in slices of at most 200 ms until the deadline is reached or an
        // attention arrives.
        if (FIo.WaitAttention(static_cast<int>(left > 200 ? 200 : left))) {
            FCancelled = true;
            throw engine::Cancelled{};
        }
    }
}

void Reply::Finish() {
    if (FHasPending) {
        WritePending(false);
    } else {
        // Without a held DONE, a plain DONE still ends the reply, carrying ExtraDoneStatus.
        PutU8(FOut, kTokDone);
        PutU16(FOut, ExtraDoneStatus);
        PutU16(FOut, 0);
        PutI32(FOut, 0);
    }
    FIo.Send(FOut.data(), FOut.size(), true);
    FOut.clear();
    // The poll counter restarts with each reply.
    FChecks = 0;
}

void Reply::FinishCancelled() {
    // A held DONE goes out with MORE because the ATTN acknowledgement follows it; clearing
    // FCancelled readies the next request.
    WritePending(true);
    PutU8(FOut, kTokDone);
    PutU16(FOut, kDoneAttn);
    PutU16(FOut, 0);
    PutI32(FOut, 0);
    FIo.Send(FOut.data(), FOut.size(), true);
    FOut.clear();
    FCancelled = false;
    FChecks = 0;
}

}  // namespace sandbox::engine
