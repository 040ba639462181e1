/*
 * Implements the bare client behind TBareClient. TImpl owns one CT-Library context and connection;
 * Run sends a language command, walks ct_results and hands each row result to ReadRows. ReadRows
 * describes and binds every column except text and image, reads those with ct_get_data after each
 * ct_fetch, then copies the row into a block laid out column by column as indicator, length and
 * bytes. In keeping mode each row gets its own malloc'd block held in TImpl::Kept until FreeKept,
 * and each datetime is cracked with the context. The constructor sets up the context and inline
 * diagnostics; Connect must succeed before Execute or ReadAll.
 */
#include "bench/SandboxBare.h"

#include <ctpublic.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sandboxbench {

namespace {

// Size of the buffer of each text or image column; ct_get_data reads of one value stop once this
// many bytes are in it, so longer values are cut.
constexpr CS_INT GetDataPiece = 64 * 1024;

struct TColumn {
    CS_DATAFMT Format;
    bool Bound = false;
    std::vector<char> Buffer;
    CS_INT Copied = 0;
    CS_SMALLINT Indicator = 0;
    // For a bound column its bytes follow the indicator and length here; an unbound column keeps
    // only indicator and length here, and its bytes go to the tail after blockSize.
    size_t Offset = 0; // in the row block: indicator, length, bytes
};

bool IsLong(CS_INT type) { return type == CS_TEXT_TYPE || type == CS_IMAGE_TYPE; }

// Rows kept by the keeping loop, freed outside the timing.
struct TKept {
    std::vector<char*> Rows;
    void Clear() {
        for (char* row : Rows) std::free(row);
        Rows.clear();
    }
};

// Kept, with Context for the cracks, when Kept is set.
int64_t ReadRows(CS_COMMAND* cmd, TKept* Kept = nullptr, CS_CONTEXT* Context = nullptr) {
    CS_INT count = 0;
    if (ct_res_info(cmd, CS_NUMDATA, &count, sizeof count, nullptr) != CS_SUCCEED) return -1;
    std::vector<TColumn> columns(static_cast<size_t>(count));
    size_t blockSize = 0;
    for (CS_INT c = 1; c <= count; ++c) {
        TColumn& col = columns[static_cast<size_t>(c - 1)];
        std::memset(&col.Format, 0, sizeof col.Format);
        if (ct_describe(cmd, c, &col.Format) != CS_SUCCEED) return -1;
        // Text and image stay unbound: their values are pulled in pieces with ct_get_data after
        // each fetch.
        col.Bound = !IsLong(col.Format.datatype);
        // Fixed types report their size; a numeric is bound as the whole record.
        CS_INT length = col.Format.maxlength;
        if (col.Format.datatype == CS_NUMERIC_TYPE || col.Format.datatype == CS_DECIMAL_TYPE)
            length = static_cast<CS_INT>(sizeof(CS_NUMERIC));
        col.Buffer.resize(static_cast<size_t>(col.Bound ? length : GetDataPiece));
        col.Offset = blockSize;
        // With a 2-byte CS_SMALLINT and a 4-byte CS_INT, a bound int column takes 2 + 4 + 4 = 10
        // bytes of the fixed part and an unbound column 6.
        blockSize += sizeof(CS_SMALLINT) + sizeof(CS_INT) + static_cast<size_t>(col.Bound ? length : 0);
        if (!col.Bound) continue;
        CS_DATAFMT format = col.Format;
        // One row per fetch, with no string formatting of the value.
        format.format = CS_FMT_UNUSED;
        format.count = 1;
        format.maxlength = length;
        if (ct_bind(cmd, c, &format, col.Buffer.data(), &col.Copied, &col.Indicator) != CS_SUCCEED) return -1;
    }
    // The reused block: the fixed part plus one GetDataPiece of tail for unbound bytes.
    std::vector<char> block(blockSize + static_cast<size_t>(GetDataPiece));
    int64_t rows = 0;
    CS_DATEREC parts;
    CS_INT read = 0;
    CS_RETCODE rc;
    while ((rc = ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read)) == CS_SUCCEED) {
        for (CS_INT c = 1; c <= count; ++c) {
            TColumn& col = columns[static_cast<size_t>(c - 1)];
            if (col.Bound) continue;
            CS_INT total = 0, out = 0;
            CS_RETCODE got;
            do {
                out = 0;
                // Each call appends after the bytes already read and is offered only the space
                // left; the loop ends on CS_END_ITEM, CS_END_DATA or a full buffer.
                got = ct_get_data(cmd, c, col.Buffer.data() + total, GetDataPiece - total, &out);
                if (got != CS_SUCCEED && got != CS_END_ITEM && got != CS_END_DATA) return -1;
                // A negative count from the library adds nothing.
                total += std::max<CS_INT>(out, 0);
            } while (got == CS_SUCCEED && total < GetDataPiece);
            col.Copied = total;
            // An unbound value is never marked NULL here, so its copied bytes always go to the
            // tail.
            col.Indicator = 0;
        }
        char* target = block.data();
        // Keeping mode sizes the block to this row: the fixed part plus the bytes of its unbound
        // values; Kept owns the pointer from here.
        if (Kept) {
            size_t bytes = blockSize;
            for (const TColumn& col : columns)
                if (!col.Bound && col.Indicator != -1) bytes += static_cast<size_t>(col.Copied);
            target = static_cast<char*>(std::malloc(bytes));
            if (!target) return -1;
            Kept->Rows.push_back(target);
        }
        size_t tail = blockSize;
        for (const TColumn& col : columns) {
            char* at = target + col.Offset;
            std::memcpy(at, &col.Indicator, sizeof col.Indicator);
            std::memcpy(at + sizeof col.Indicator, &col.Copied, sizeof col.Copied);
            // A NULL still writes its indicator and length but copies no bytes.
            const size_t bytes = col.Indicator == -1 ? 0 : static_cast<size_t>(col.Copied);
            char* to = col.Bound ? at + sizeof col.Indicator + sizeof col.Copied : target + tail;
            if (!col.Bound) tail += bytes;
            std::memcpy(to, col.Buffer.data(), bytes);
            // The cracked parts are discarded; a failed crack ends the read with -1, leaving
            // earlier rows in Kept.
            if (Kept && col.Format.datatype == CS_DATETIME_TYPE && col.Indicator != -1 &&
                cs_dt_crack(Context, CS_DATETIME_TYPE, const_cast<char*>(col.Buffer.data()), &parts) != CS_SUCCEED)
                return -1;
        }
        ++rows;
    }
    // Any ending of ct_fetch other than CS_END_DATA counts as a failure.
    return rc == CS_END_DATA ? rows : -1;
}

} // namespace

struct TBareClient::TImpl {
    CS_CONTEXT* Context = nullptr;
    CS_CONNECTION* Connection = nullptr;
    TKept Kept;

    // Reads the server and client messages queued by inline diagnostics (enabled in the
    // constructor), prints each to stderr, then clears the queue so a later failure shows only its
    // own messages.
    void PrintMessages() {
        CS_INT count = 0;
        if (ct_diag(Connection, CS_STATUS, CS_SERVERMSG_TYPE, CS_UNUSED, &count) == CS_SUCCEED)
            for (CS_INT i = 1; i <= count; ++i) {
                CS_SERVERMSG s;
                std::memset(&s, 0, sizeof s);
                if (ct_diag(Connection, CS_GET, CS_SERVERMSG_TYPE, i, &s) == CS_SUCCEED)
                    std::fprintf(stderr, "server message %d: %s\n", static_cast<int>(s.msgnumber), s.text);
            }
        count = 0;
        if (ct_diag(Connection, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &count) == CS_SUCCEED)
            for (CS_INT i = 1; i <= count; ++i) {
                CS_CLIENTMSG m;
                std::memset(&m, 0, sizeof m);
                if (ct_diag(Connection, CS_GET, CS_CLIENTMSG_TYPE, i, &m) == CS_SUCCEED)
                    std::fprintf(stderr, "client message %d: %s\n", static_cast<int>(m.msgnumber), m.msgstring);
            }
        ct_diag(Connection, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, nullptr);
    }

    // Sends a language command; drains every result, reading row results with
    // ReadRows. Returns the rows of the last row result, -1 on a failure.
    int64_t Run(const std::string& sql, bool keep = false) {
        CS_COMMAND* cmd = nullptr;
        if (ct_cmd_alloc(Connection, &cmd) != CS_SUCCEED) return -1;
        int64_t rows = 0;
        bool failed = ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
                      ct_send(cmd) != CS_SUCCEED;
        CS_INT type = 0;
        CS_RETCODE rc = CS_END_RESULTS;
        // The loop stops at the first failure, including a CS_CMD_FAIL result; a failed send
        // leaves rc at CS_END_RESULTS but failed set.
        while (!failed && (rc = ct_results(cmd, &type)) == CS_SUCCEED) {
            if (type == CS_CMD_FAIL) failed = true;
            if (type == CS_ROW_RESULT) {
                // Each row result overwrites rows, so a batch with several selects returns the
                // count of the last one.
                rows = keep ? ReadRows(cmd, &Kept, Context) : ReadRows(cmd);
                failed = failed || rows < 0;
            }
        }
        if (failed || rc != CS_END_RESULTS) {
            PrintMessages();
            // Cancels what is still pending so the connection can take the next command.
            ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
            rows = -1;
        }
        ct_cmd_drop(cmd);
        return rows;
    }
};

TBareClient::TBareClient() : FImpl(std::make_unique<TImpl>()) {
    // Order matters: context, ct_init, connection, and inline diagnostics before any connect so
    // PrintMessages can read a failed login.
    cs_ctx_alloc(CS_VERSION_100, &FImpl->Context);
    ct_init(FImpl->Context, CS_VERSION_100);
    ct_con_alloc(FImpl->Context, &FImpl->Connection);
    ct_diag(FImpl->Connection, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr);
}

// Teardown in reverse order of the constructor.
TBareClient::~TBareClient() {
    ct_close(FImpl->Connection, CS_FORCE_CLOSE);
    ct_con_drop(FImpl->Connection);
    ct_exit(FImpl->Context, CS_FORCE_EXIT);
    cs_ctx_drop(FImpl->Context);
}

bool TBareClient::Connect(const std::string& address, const std::string& password) {
    // The login name is always sa; only the password comes from the caller.
    std::string user = "sa";
    ct_con_props(FImpl->Connection, CS_SET, CS_USERNAME, user.data(), CS_NULLTERM, nullptr);
    ct_con_props(FImpl->Connection, CS_SET, CS_PASSWORD, const_cast<char*>(password.c_str()), CS_NULLTERM, nullptr);
    if (ct_connect(FImpl->Connection, const_cast<char*>(address.c_str()), CS_NULLTERM) == CS_SUCCEED) return true;
    FImpl->PrintMessages();
    return false;
}

// Execute keeps only success; ReadAll passes the row count or -1 on.
bool TBareClient::Execute(const std::string& sql) { return FImpl->Run(sql) >= 0; }

int64_t TBareClient::ReadAll(const std::string& sql) { return FImpl->Run(sql); }

int64_t TBareClient::ReadAllKeepCrack(const std::string& sql) { return FImpl->Run(sql, true); }

// Frees every kept block and empties the list, outside any timed section.
void TBareClient::FreeKept() { FImpl->Kept.Clear(); }

} // namespace sandboxbench
