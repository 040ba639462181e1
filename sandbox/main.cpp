// kestrel-sandbox: a TDS 5.0 server over SQLite for development, demos and
// tests. Not a production database.
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "sandbox/engine/Sample.h"
#include "sandbox/net/Server.h"
#include "sandbox/sql/SqlError.h"

namespace {

// Self-pipe for stopping: the signal handler writes to end 1 and Server::Run is given end 0, so a
// signal reaches the server loop through a single write.
int gStopPipe[2] = {-1, -1};

// Does nothing but one write, which is async-signal-safe, and discards its result.
void OnSignal(int) {
    const char c = 1;
    const ssize_t ignored = ::write(gStopPipe[1], &c, 1);
    (void)ignored;
}

// A duration in seconds, fractions allowed, as milliseconds; exits on a bad value.
int Seconds(const std::string& option, const std::string& v) {
    char* end = nullptr;
    const double s = std::strtod(v.c_str(), &end);
    // strtod must consume the whole text; !(s > 0) also rejects NaN, and values above one day are
    // refused.
    if (v.empty() || *end || !(s > 0) || s > 86400) {
        std::fprintf(stderr, "kestrel-sandbox: invalid %s '%s': seconds from 0.001 to 86400\n", option.c_str(), v.c_str());
        std::exit(2);
    }
    // Truncates to whole milliseconds, so 1.5 gives 1500; 0.0005 gives 0, which is raised to 1 so
    // a positive value never becomes zero.
    const int ms = static_cast<int>(s * 1000);
    return ms < 1 ? 1 : ms;
}

void Usage(FILE* out) {
    std::fputs(
        "usage: kestrel-sandbox [--port N] [--data DIR] [--password PW] [--sample]\n"
        "\n"
        "A TDS 5.0 server over SQLite for development and tests: it is not a\n"
        "production database. It listens on 127.0.0.1 only and accepts the login\n"
        "'sa' with the given password (empty by default).\n"
        "\n"
        "  --port N       port to listen on; 0 or none picks a free one\n"
        "  --data DIR     folder of the SQLite databases (NAME.db per database);\n"
        "                 default: a new temporary folder, removed at exit\n"
        "  --password PW  password of the login 'sa'\n"
        "  --sample       create the sample database kestrel_sample if missing\n"
        "  --max-connections N\n"
        "                 sessions served at once (64); a login over it is refused\n"
        "  --login-timeout S\n"
        "                 seconds a client has to send its whole login (30)\n"
        "  --send-timeout S\n"
        "                 seconds a client may leave a reply unread before its\n"
        "                 session is ended (30)\n"
        "  --help         show this text\n"
        "\n"
        "When ready it prints 'kestrel-sandbox listening on 127.0.0.1:PORT'.\n"
        "\n"
        "Transact-SQL it runs (SQLite underneath):\n"
        "  batches of statements with or without ';', select/insert/update/delete,\n"
        "  create/alter/drop table, view and index, truncate table, print,\n"
        "  raiserror, use, create/drop database, set options (nocount, rowcount,\n"
        "  textsize, dateformat, datefirst, chained, noexec, parseonly, ...),\n"
        "  declare and @variables, select @v = ..., select alias = expr,\n"
        "  select ... into a new table, identity columns (int or numeric(p,0))\n"
        "  and @@identity, #tables (the session's own, kept across \"use\", gone\n"
        "  at logout), if ... else on a condition, while with break and\n"
        "  continue (a loop stops on cancel), begin ... end blocks,\n"
        "  begin/commit/rollback/save tran, waitfor,\n"
        "  create procedure and exec (kept as data, by name and by RPC, with\n"
        "  output parameters and return status), exec ('text'), parameters of\n"
        "  language commands, dynamic SQL (statements with ? markers prepared\n"
        "  under an id of the session, executed with parameters, described,\n"
        "  deallocated; execute immediate), the catalog procedures (sp_tables,\n"
        "  sp_columns, sp_help, sp_who, ...), read-only system tables\n"
        "  (sysobjects, syscolumns, systypes, sysdatabases, sysusers,\n"
        "  syscharsets), exact money and numeric values, @@ globals\n"
        "  (@@rowcount, @@error, @@trancount, @@identity, ...).\n"
        "Not supported: cursors, goto and labels, triggers, set\n"
        "  identity_insert (an identity column takes any value given to it),\n"
        "  text pointers (readtext/writetext), bulk copy, compute,\n"
        "  logins, users and permissions, locking between sessions beyond\n"
        "  SQLite's own.\n",
        out);
}

}  // namespace

// Parses the options, prepares the data folder and its default database, installs the stop
// signals, and serves until stopped. Exit code 2 means a bad command line, 1 a setup or server
// failure.
int main(int argc, char** argv) {
    int port = 0;
    std::string dataDir;
    bool sample = false;
    sandbox::engine::ServerSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and advances i past it; an option at the end of argv
        // exits with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kestrel-sandbox: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--port") {
            const std::string v = value();
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            // The whole text must be a number from 0 to 65535; 0 goes on to Listen, whose bound
            // port is printed later.
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "kestrel-sandbox: invalid port '%s'\n", v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--data") {
            dataDir = value();
        } else if (a == "--password") {
            settings.password = value();
        } else if (a == "--max-connections") {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 1 || n > 4096) {
                std::fprintf(stderr, "kestrel-sandbox: invalid --max-connections '%s': 1 to 4096\n", v.c_str());
                return 2;
            }
            settings.maxConnections = static_cast<size_t>(n);
        } else if (a == "--login-timeout") {
            settings.loginTimeoutMs = Seconds(a, value());
        } else if (a == "--send-timeout") {
            settings.sendTimeoutMs = Seconds(a, value());
        } else if (a == "--sample") {
            sample = true;
        } else {
            // Anything unrecognised, positional arguments included, prints the usage to stderr and
            // exits with 2.
            std::fprintf(stderr, "kestrel-sandbox: unknown option '%s'\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }

    // Set only when the folder is made here, so a folder given with --data is never removed.
    bool removeData = false;
    try {
        if (dataDir.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "kestrel-sandbox-XXXXXX").string();
            // mkdtemp replaces the trailing XXXXXX in place, so tmpl holds the created path
            // afterwards.
            if (!::mkdtemp(tmpl.data())) {
                std::fprintf(stderr, "kestrel-sandbox: cannot create a data folder: %s\n", std::strerror(errno));
                return 1;
            }
            dataDir = tmpl;
            removeData = true;
        } else {
            // An existing folder is kept, and missing parent folders are created as well.
            std::filesystem::create_directories(dataDir);
        }
        // Stored as an absolute path, so the settings do not depend on the working directory.
        settings.dataDir = std::filesystem::absolute(dataDir).string();
        sandbox::engine::EnsureDatabase(settings.dataDir, settings.defaultDatabase);
        if (sample) sandbox::engine::CreateSampleDatabase(settings.dataDir);
    } catch (const sandbox::SqlError& e) {
        std::fprintf(stderr, "kestrel-sandbox: %s\n", e.Text.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-sandbox: %s\n", e.what());
        return 1;
    }

    int rc = 0;
    // The pipe is created close-on-exec and before the handlers are installed, so a signal always
    // finds a valid write end.
    if (::pipe2(gStopPipe, O_CLOEXEC) != 0) {
        std::perror("kestrel-sandbox: pipe");
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // SIGPIPE is ignored so that a write to a socket whose client has left returns an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        sandbox::net::Server server(settings);
        const int bound = server.Listen(port);
        // Printed only after Listen has bound the port, and flushed at once because stdout may be
        // a pipe that another process reads to learn the port.
        std::printf("kestrel-sandbox listening on 127.0.0.1:%d\n", bound);
        std::fflush(stdout);
        server.Run(gStopPipe[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-sandbox: %s\n", e.what());
        rc = 1;
    }
    // The temporary folder is removed even when the server failed. The error_code overload of
    // remove_all reports failure instead of throwing, so rc is left unchanged.
    if (removeData) {
        std::error_code ec;
        std::filesystem::remove_all(settings.dataDir, ec);
    }
    return rc;
}
