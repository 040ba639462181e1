/*
 * Turns the command line into a TOptions and supplies the usage texts. ParseOptions reads the
 * arguments once, left to right: an option that takes a value consumes the next argument, and a
 * bare argument names the script file. Bad input throws EUsage with the message to show. Two
 * checks run only after the whole loop: -e and a script file must not be combined, and a default
 * database is chosen when there is no server. HelpText ends with CommandHelpText, so the shell
 * commands are listed there as well.
 */
#include "tools/kestrel-sql/Options.h"

#include <string>

namespace KestrelSql {

namespace {

// A whole number of seconds, from least to a day.
int Seconds(const std::string& option, const std::string& text, int least) {
    // The five-digit cap keeps std::stoi from overflowing on a long run of digits, and the empty
    // check keeps it from throwing on no digits. A sign fails the digit test, so "-5" and "+5" are
    // both rejected. For example, "123456" fails the length check, while "90000" passes it and
    // fails the upper bound below.
    const bool digits = !text.empty() && text.size() <= 5 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    // Both bounds are inclusive. -l passes least 1, so "0" is refused; -t passes least 0, so "0"
    // is accepted.
    if (!digits || std::stoi(text) < least || std::stoi(text) > 86400)
        throw EUsage("option " + option + " needs a number of seconds from " + std::to_string(least) +
                     " to 86400, not '" + text + "'");
    return std::stoi(text);
}

} // namespace

TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The lambda advances i past the argument it returns, so the loop does not read that
        // argument again as an option or file. An option given as the last argument throws here.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw EUsage("option " + a + " needs a value");
            return argv[++i];
        };
        // --help only sets a flag and parsing goes on, so a later bad argument still throws. A
        // lone "-" fails the size test below and is taken as a file name.
        if (a == "-h" || a == "--help") o.Help = true;
        else if (a == "-S") o.Server = value();
        else if (a == "-U") o.User = value();
        else if (a == "-P") o.Password = value();
        else if (a == "-D") o.Database = value();
        else if (a == "-e") o.Statements.push_back(value());
        else if (a == "-l") o.LoginTimeout = Seconds(a, value(), 1);
        else if (a == "-t") o.CommandTimeout = Seconds(a, value(), 0);
        else if (a == "--no-timing") o.Timing = false;
        else if (a == "--echo") o.Echo = true;
        else if (a.size() > 1 && a[0] == '-') throw EUsage("unknown option '" + a + "'");
        else if (!o.File.empty()) throw EUsage("more than one script given: '" + o.File + "' and '" + a + "'");
        else o.File = a;
    }
    // Checked after the loop, so the order of -e and the file on the command line does not matter.
    if (!o.File.empty() && !o.Statements.empty())
        throw EUsage("give either -e or a script file, not both ('" + o.File + "')");
    // Applies only when neither -S nor -D is given. With -S and no -D, Database keeps its TOptions
    // default.
    if (o.Server.empty() && o.Database.empty()) o.Database = "kestrel_sample";
    return o;
}

std::string CommandHelpText() {
    return "Commands (each on a line of its own):\n"
           "  go                   run the batch typed so far (also at the end of the input and of -e)\n"
           "  \\set NAME VALUE      give :NAME in later batches a value: 42, -1.5, 'text' ('' for a quote),\n"
           "                       2020-01-31 or 2020-01-31 14:30[:00[.000]] (a date), null\n"
           "  \\unset NAME          forget a value;  \\set alone lists them\n"
           "  \\sort COL[, COL...] [desc] [nocase]\n"
           "                       reorder the last result by the columns (nocase: letters without case)\n"
           "  \\filter COL OP VAL   keep the rows where COL OP VAL holds; OP is = <> != < <= > >=\n"
           "  \\filter off          show every row again\n"
           "  \\locate COL VALUE [nocase] [partial]\n"
           "                       go to the first row (in the order shown) whose COL equals VALUE\n"
           "                       (nocase: letters without case; partial: COL begins with VALUE)\n"
           "  \\lookup COL VALUE RESULT\n"
           "                       show RESULT of the first row whose COL equals VALUE\n"
           "  \\show                show the last result again\n"
           "  \\help                this text\n"
           "  \\q                   quit (so do quit and exit at the start of a batch)\n"
           "Sort, filter, locate and lookup work on the last row result of the last batch that had one.\n";
}

// The literals before "\n" join into one string. Adding CommandHelpText's std::string then makes
// the result a std::string.
std::string HelpText() {
    return "usage: kestrel-sql [-S host:port] [-U user] [-P password] [-D database] [-l seconds]\n"
           "                   [-t seconds] [--no-timing] [--echo] [-e SQL ... | FILE]\n"
           "\n"
           "An SQL shell for Adaptive Server. Without -S it starts kestrel-sandbox with its sample\n"
           "database on a free loopback port and connects to it. It reads batches from -e (each\n"
           "one a batch), from FILE, or from standard input, and prints every row result as a\n"
           "table with its row count, then the return status and output parameters of a\n"
           "procedure. Server messages are printed as \"-- text\"; errors go to standard error,\n"
           "and the shell goes on with the next batch (the exit status is then 1).\n"
           "\n"
           "  -S host:port  the server (FreeTDS speaks TDS 5.0 unless TDSVER says otherwise)\n"
           "  -U user       login name (default sa)\n"
           "  -P password   password (default empty)\n"
           "  -D database   database to use after login (default with the sandbox: kestrel_sample)\n"
           "  -l seconds    give up a login after this long (default 15)\n"
           "  -t seconds    give up a batch after this long (default 0: no limit); the login is\n"
           "                then dropped and the next batch logs in anew\n"
           "  -e SQL        run SQL as one batch; may be repeated\n"
           "  --no-timing   leave the timings out (for comparing output)\n"
           "  --echo        print each input line, as \"> line\", before what it does\n"
           "  -h, --help    this text\n"
           "\n" +
           CommandHelpText();
}

} // namespace KestrelSql
