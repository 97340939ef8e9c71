// varoctl as a user runs it: exit statuses, messages, export/import through files (also
// across to PostgreSQL and back), render, and check, simulate and used; and given hostile
// names, descriptions and code, an empty store and a store written by a newer program: each
// is taken whole or refused with a message, and a refusal leaves the store as it was.
#include <gtest/gtest.h>

#include <cairo/cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <fstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "support/process_runner.h"
#include "support/store_fixture.h"
#include "varo/file_write.h"
#include "varo/backends.h"
#include "varo/recovery.h"
#include "varo/sqlite_db.h"

using ProcessResult = proc::Result;

namespace {

class Varoctl : public ::testing::Test {
protected:
    // "-" as the store: no --store at all.
    ProcessResult run(std::vector<std::string> args, const std::string& input = "", const std::string& store = "") {
        return proc::run_varoctl(store == "-" ? "" : store.empty() ? "sqlite:" + file("a.db") : store, args, input);
    }
    std::string file(const std::string& name) const { return dir.path() + "/" + name; }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A fresh PostgreSQL database in pg (false without a server; a failure when one is required).
    bool with_postgres() {
        if (testenv::postgres_available()) pg = std::make_unique<testenv::ScratchPgDatabase>();
        else if (testenv::postgres_required()) ADD_FAILURE() << "VARO_TEST_PG is not set";
        return pg != nullptr;
    }

    testenv::TempDir dir;
    std::unique_ptr<testenv::ScratchPgDatabase> pg;
};

const char* const kTemplateFile = R"({
  "format": "tarnwright-varo",
  "format_version": 1,
  "severities": [ { "name": "Warning", "value": 5, "color": "gold" } ],
  "poll_rates": [ { "name": "Fast", "rate": 10 } ],
  "conditions": [ { "name": "Hot", "descr": "too hot", "code": "# degrees\ntemp > 70\n" } ],
  "templates": [ {
    "name": "Thermo", "descr": "Watches the temperature",
    "states": [
      { "name": "Ground", "descr": "", "severity": "Normal", "poll_rate": "default_rate" },
      { "name": "Warm", "descr": "getting warm", "severity": "Warning", "poll_rate": "Fast" }
    ],
    "transitions": [
      { "from": "Ground", "to": "Warm", "condition": "Hot", "actions": [
        { "kind": "COMMAND", "arg0": "\"/usr/bin/logger\"", "arg1": "\"warm\"" },
        { "kind": "CONDITION", "arg0": "LinkDown", "arg1": "" } ] },
      { "from": "Warm", "to": "Ground", "condition": "LinkDown", "actions": [] }
    ]
  } ]
}
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    else text.replace(at, from.size(), to);
    return text;
}

TEST_F(Varoctl, HelpVersionAndUsageErrors) {
    ProcessResult r = run({"--help"}, "", "-");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: varoctl"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
    r = run({"--version"}, "", "-");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("varoctl ", 0), 0u);

    // Each usage mistake: status 2, a message on stderr, nothing on stdout, no store made.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"list"}, {"list widgets"}, {"list", "widgets"}, {"show", "template"},
             {"add", "severity", "X", "high", "red"}, {"add", "pollrate", "F", "-1"}, {"delete", "template", "a", "b"},
             {"export", "--template"}, {"export", "a", "b"}, {"import"}, {"import", "--with-history"},
             {"export", "--with-history", "--with-history"}, {"--bogus", "init"}, {"render", "T"},
             {"render", "T", "out.gif"}, {"check", "a", "b"}, {"check", "--yaml"}, {"simulate"},
             {"used", "template", "x"}, {"used", "condition"}, {"--store", "", "init"}, {"--store=", "init"},
             {"history", "a", "b"}, {"history", "--yaml"}, {"diff", "T", "x"}, {"restore", "T", "v1"}, {"log", "a"},
             {"prune"}, {"prune", "--keep", "0"}, {"prune", "--keep", "1", "--keep", "2"}}) {
        r = run(bad);
        std::string shown;
        for (const auto& a : bad) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_EQ(r.err.rfind("varoctl: ", 0), 0u) << shown;
        EXPECT_TRUE(r.out.empty()) << shown;
    }
    EXPECT_FALSE(std::filesystem::exists(file("a.db")));

    // A password on the command line is there for every user to read (ps): refused before any
    // connection is tried, pointing at the ways that keep it private, and never echoed.
    for (const std::string address : {"postgresql://ann:s3cret@db.example/varo", "postgres://db/varo?password=s3cret",
                                       "pg:host=db.example password=s3cret", "pg:password = 's3cret' dbname=varo"}) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--store", address, "list", "templates"}, {"--store=" + address, "init"}}) {
            r = run(args, "", "-");
            EXPECT_EQ(r.status, 2) << address;
            EXPECT_NE(r.err.find("PGPASSWORD"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(".pgpass"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
        }
    }
}

TEST_F(Varoctl, CommandsAndTheirFailures) {
    write(file("code"), "temp >= 90");
    write(file("t.json"), kTemplateFile);
    // In order, on one store; store refusals give status 1 and the store's reason.
    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out, err;  // contained in the output ("^": at its start)
    } steps[] = {
        {{"init"}, "", 0, "", ""},
        {{"add", "severity", "Warning", "5", "gold"}, "", 0, "", ""},
        {{"add", "pollrate", "Fast", "10"}, "", 0, "", ""},
        {{"add", "condition", "Hot", "too hot"}, "temp > 70\n", 0, "", ""},  // code from stdin
        {{"add", "condition", "Boiling", "very hot", file("code")}, "", 0, "", ""},
        {{"list", "severities"}, "", 0, "Warning", ""},
        {{"list", "pollrates"}, "", 0, "Fast", ""},
        {{"show", "condition", "Boiling"}, "", 0, "temp >= 90", ""},
        // A description may hold any text: listed on its one line, escaped.
        {{"add", "condition", "Two", "two\nlines\x1b[2J"}, "a > 1\n", 0, "", ""},
        {{"list", "conditions"}, "", 0, "Two                     two\\nlines\\x1b[2J\n", ""},
        {{"add", "condition", "Bidi", "a\u202Eb\u2028c"}, "a > 1\n", 0, "", ""},
        {{"show", "condition", "Bidi"}, "", 0, "Description: a\\u{202e}b\\u{2028}c\n", ""},
        // Names are text: no hidden characters, no look-alike scripts mixed (one spelling: the
        // store's test).
        {{"add", "severity", "Rout\u0435r", "5", "gold"}, "", 1, "", "mixes look-alike letters of different scripts"},
        {{"add", "pollrate", "Fa\u200Bst", "10"}, "", 1, "", "invisible or control character (U+200B)"},
        {{"add", "condition", "\u202Eevil", "x"}, "a > 1\n", 1, "", "(U+202E)"},
        {{"add", "condition", "Broken", ""}, "temp >", 1, "", "line 1, column 7: expected a value after '>'"},
        {{"add", "condition", "Nul", ""}, std::string("a > 1\0b", 7), 1, "", ""},
        {{"add", "condition", "Big", ""}, "# " + std::string(1 << 20, 'x') + "\na > 1\n", 1, "", "longer than"},
        {{"add", "severity", "esc\x1b]0;owned\x07", "5", "gold"}, "", 1, "", "name contains a control character"},
        {{"add", "severity", "Warning", "6", "gold"}, "", 1, "", "already exists"},
        {{"add", "severity", "Big", "40000", "red"}, "", 1, "", ""},
        {{"used"}, "", 2, "", "'used' needs the kind of name: condition, severity or pollrate"},
        {{"add", "pollrate", "Huge", "99999999999"}, "", 1, "", "rate must be 1 to 32767"},
        {{"delete", "pollrate", "Nope"}, "", 1, "", ""},
        {{"show", "template", "Nope"}, "", 1, "", ""},
        {{"add", "condition", "X", "", file("missing")}, "", 1, "", ""},
        {{"add", "condition", "X", "", dir.path()}, "", 1, "", "cannot read " + dir.path() + ": Is a directory"},
        {{"import", dir.path()}, "", 1, "", "cannot read " + dir.path() + ": Is a directory"},
        {{"import", file("t.json")}, "", 0, "", ""},
        {{"show", "template", "Thermo"}, "", 0, "-> Warm on Hot", ""},
        {{"list", "templates"}, "", 0, "^Thermo", ""},
        {{"delete", "condition", "Hot"}, "", 1, "", "used by template \"Thermo\""},
        {{"run", "Thermo", "rack7"}, "", 0, "", ""},
        {{"running"}, "", 0, "^rack7                   Thermo\n", ""},
        {{"delete", "template", "Thermo"}, "", 1, "", "template \"Thermo\" is running on rack7"},
        {{"stop", "Thermo", "rack7"}, "", 0, "", ""},
        {{"stop", "Thermo", "rack7"}, "", 1, "", ""},
        {{"delete", "template", "Thermo"}, "", 0, "", ""},
        // Its history: each version, its deletion, a restore as a new version.
        {{"history"}, "", 0, "", ""},
        {{"history", "--deleted"}, "", 0, "^Thermo                  2     ", ""},
        {{"history", "--json", "Thermo"}, "", 0, "\"kind\": \"delete\"", ""},
        {{"diff", "Thermo", "2"}, "", 1, "", "is not stored: give the second version too"},
        {{"diff", "Thermo", "1", "2"}, "", 1, "", "has no version 2"},
        {{"restore", "Thermo", "1"}, "", 0, "template Thermo version 1 restored as version 3\n", ""},
        {{"diff", "Thermo", "1"}, "", 0, "", ""},
        {{"delete", "template", "Thermo"}, "", 0, "", ""},
        {{"delete", "condition", "Hot"}, "", 0, "", ""},
        {{"grant", "alice", "edit"}, "", 1, "", "a store file has no roles"},
        {{"grant", "alice", "owner"}, "", 2, "", "the level must be read, edit or admin, not 'owner'"},
        {{"restore", "Thermo", "1"}, "", 1, "", "no condition \"Hot\""},
        {{"log", "--json"}, "", 0, "\"action\": \"deleted\"", ""},
        {{"prune", "--keep", "1", "--deleted"}, "", 0, "4 versions removed\n", ""},
    };
    for (const auto& step : steps) {
        std::string shown;
        for (const auto& a : step.args) shown += a + " ";
        ProcessResult r = run(step.args, step.input);
        EXPECT_EQ(r.status, step.status) << shown << r.err;
        if (step.out[0] == '^') EXPECT_EQ(r.out.rfind(step.out.substr(1), 0), 0u) << shown << r.out;
        else EXPECT_NE(r.out.find(step.out), std::string::npos) << shown << r.out;
        EXPECT_NE(r.err.find(step.err), std::string::npos) << shown << r.err;
        // Whatever text was given, a message holds no terminal controls: it is quoted escaped.
        for (unsigned char c : r.err) EXPECT_TRUE((c >= 0x20 && c != 0x7f) || c == '\n') << shown << r.err;
    }
    // A recovery journal stored in place, never over another client's save; under a new name then.
    setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    ASSERT_EQ(0, run({"import", file("t.json")}).status);
    auto store = varo::open_store("sqlite:" + file("a.db"));
    varo::Journal j{store->describe(), "Thermo", store->load_template("Thermo")->version, 0, 1, "gone", "Thermo", "mine",
                    *store->load_template("Thermo")};
    j.contents.states.pop_back();
    j.contents.transitions.clear();
    std::string why;
    for (int stale = 0; stale < 2; ++stale) {
        varo::JournalWriter journal(varo::recovery_folder());
        ASSERT_TRUE(journal.write(j, &why)) << why;
        EXPECT_NE(run({"recover"}).out.find(journal.path() + "  Thermo  "), std::string::npos);
        ProcessResult stored = run({"recover", journal.path()});
        EXPECT_EQ(stale, stored.status) << stored.err;
        EXPECT_NE((stale ? stored.err : stored.out).find(stale ? "store them under another name" : "stored template Thermo"),
                  std::string::npos);
        if (stale) {
            EXPECT_EQ(0, run({"recover", journal.path(), "Thermo2"}).status);
        }
    }
    EXPECT_EQ(1u, store->load_template("Thermo")->states.size());
    EXPECT_EQ("mine", store->load_template("Thermo2")->descr);

    ProcessResult r = run({"init"}, "", "nowhere:at-all");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown store"), std::string::npos);

    // A server that does not answer, and one that refuses a role CONNECT: the server's reason
    // on one line, without escapes.
    std::vector<std::pair<std::string, std::string>> refusing = {{proc::unreachable_store(), "Connection refused"}};
    std::string role;
    if (with_postgres()) {
        role = pg->name() + "_outsider";
        testenv::pg_admin(pg->conninfo(), "REVOKE CONNECT ON DATABASE " + pg->name() + " FROM PUBLIC");
        testenv::pg_admin(pg->conninfo(), "CREATE ROLE " + role + " LOGIN");
        refusing.push_back({"pg:" + pg->conninfo() + " user=" + role,
                            "permission denied for database \"" + pg->name() + "\"; User does not have CONNECT privilege."});
    }
    for (const auto& [store, reason] : refusing) {
        r = run({"list", "templates"}, "", store);
        EXPECT_EQ(r.status, 1) << store;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.find('\\'), std::string::npos) << r.err;
    }
    if (pg) testenv::pg_admin(pg->conninfo(), "DROP ROLE " + role);
}

// Who may change what. A store file the user may not write is read, and a write says why. On
// PostgreSQL the owner and an administrator manage membership, which counts from the next
// command; each refusal names the role and the right it takes.
TEST_F(Varoctl, RolesDecideWhatEachMayChangeAndRefusalsNameTheRight) {
    ASSERT_EQ(run({"init"}).status, 0);
    chmod(file("a.db").c_str(), 0400);
    EXPECT_EQ(run({"list", "severities"}).status, 0);
    EXPECT_NE(run({"add", "pollrate", "Fast", "10"}).err.find(" may not change poll rates: the store file is read-only to it"),
              std::string::npos);

    REQUIRE_POSTGRES();
    testenv::ScratchPgDatabase pg;
    write(file("t.json"), kTemplateFile);
    ASSERT_EQ(run({"import", file("t.json")}, "", "pg:" + pg.conninfo()).status, 0);
    testenv::GroupRoles roles(pg);
    const std::string reader = roles.role("read");
    const struct {
        std::string group;
        std::vector<std::string> args;
        std::string err;  // "" when done
    } steps[] = {
        {"read", {"run", "Thermo", "rack1"},
         "role " + reader + " may not change which templates run on managed objects (that takes varo_edit)"},
        {"edit", {"grant", reader, "edit"}, "may not make others members of varo_edit (that takes varo_admin)"},
        {"admin", {"grant", reader, "edit"}, ""},
        {"read", {"run", "Thermo", "rack1"}, ""},
        {"read", {"add", "pollrate", "Fast2", "10"}, "role " + reader + " may not change poll rates (that takes varo_admin)"},
        {"admin", {"grant", reader, "admin"}, "(that takes the store's owner)"},
        {"admin", {"revoke", reader}, ""},
        {"read", {"running"}, "role " + reader + " may not read the store (that takes varo_read)"},
    };
    for (const auto& step : steps) {
        ProcessResult r = run(step.args, "", roles.address(step.group));
        EXPECT_EQ(r.status, step.err.empty() ? 0 : 1) << step.group << " " << step.args[0] << r.err;
        EXPECT_NE(r.err.find(step.err), std::string::npos) << r.err;
    }
}

TEST_F(Varoctl, ExportImportRoundTripIsByteExact) {
    write(file("t.json"), kTemplateFile);
    ASSERT_EQ(run({"import", file("t.json")}).status, 0);
    ASSERT_EQ(run({"add", "condition", "Quote", "has \"quotes\" and ünïcode"}, "msg == \"a\\\\b\" # tab\t\n").status, 0);
    ProcessResult first = run({"export"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(run({"export", file("all.json")}).status, 0);
    EXPECT_EQ(proc::read_file(file("all.json")), first.out);
    ASSERT_EQ(run({"import", file("t.json")}).status, 0);  // Thermo's second version
    const std::string full = run({"export", "--with-history"}).out;
    const auto history = nlohmann::json::parse(run({"history", "--json", "--deleted"}).out);

    // Into a fresh store and out again, the same bytes: SQLite, then PostgreSQL and back. With
    // the history, each version as it was recorded, the import numbered on after them; taken
    // again, the store keeps its own.
    std::vector<std::string> others = {"sqlite:" + dir.path() + "/b.db"};
    if (with_postgres()) others.insert(others.begin(), "pg:" + pg->conninfo());
    for (const std::string& other : others) {
        ProcessResult imported = run({"import", "--with-history", "-"}, full, other);
        ASSERT_EQ(imported.status, 0) << other << ": " << imported.err;
        EXPECT_EQ(run({"export"}, "", other).out, first.out) << other;
        ASSERT_EQ(run({"import", "--with-history", "-"}, full, other).status, 0);
        auto taken = nlohmann::json::parse(run({"history", "--json", "--deleted"}, "", other).out);
        ASSERT_EQ(taken.size(), history.size() + 2);
        EXPECT_EQ(taken[0]["version"], 4);
        taken.erase(taken.begin(), taken.begin() + 2);
        EXPECT_EQ(taken, history) << other;
        auto shown = [this](const std::string& store) {  // but the heading's version
            std::string out = run({"show", "template", "Thermo"}, "", store).out;
            return out.substr(out.find('\n'));
        };
        EXPECT_EQ(shown(other), shown(""));
    }

    // One template carries what it names, and imports on its own into a fresh store.
    ProcessResult one = run({"export", "--template", "Thermo"});
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(one.out.find("\"Quote\""), std::string::npos);
    EXPECT_NE(one.out.find("\"Warning\""), std::string::npos);
    EXPECT_EQ(run({"import", "-"}, one.out, "sqlite:" + dir.path() + "/c.db").status, 0);
    EXPECT_EQ(run({"export", "--template", "Thermo"}, "", "sqlite:" + dir.path() + "/c.db").out, one.out);
    EXPECT_EQ(run({"export", "--template", "Nope"}).status, 1);
}

TEST_F(Varoctl, BadImportChangesNothingAndSaysWhere) {
    ASSERT_EQ(run({"init"}).status, 0);
    std::string before = run({"export"}).out;

    struct Case {
        std::string text, where;
    } cases[] = {
        {"{\n  \"format\": \"tarnwright-varo\",\n  \"format_version\": 1,\n  oops\n}", "line 4, column 3"},
        {replaced(kTemplateFile, "\"Warning\", \"poll_rate\"", "\"Absent\", \"poll_rate\""),
         "/templates/0/states/1/severity: no severity \"Absent\""},
        {replaced(kTemplateFile, "temp > 70", "temp >"),
         "/conditions/0: condition \"Hot\": line 2, column 7: expected a value after '>'"},
        {replaced(kTemplateFile, "\"rate\": 10", "\"rate\": \"10\""), "/poll_rates/0/rate: expected a whole number"},
        {replaced(kTemplateFile, "\"color\"", "\"colour\""), "/severities/0/colour: unknown key 'colour'"},
        {replaced(kTemplateFile, "\"to\": \"Ground\"", "\"to\": \"Gone\""),
         "/templates/0: template \"Thermo\": transition \"Warm\" -> \"Gone\": no state \"Gone\""},
        {replaced(kTemplateFile, "\"format_version\": 1", "\"format_version\": 4"),
         "/format_version: written by a newer program"},
        {replaced(kTemplateFile, "\"templates\": [", "\"history\": [ { \"template\": \"T\", \"version\": 0 } ], \"templates\": ["),
         "/history/0: missing 'kind'"},
        {replaced(kTemplateFile, "\"value\": 5", "\"value\": 5" + std::string(400, '4')), "not valid JSON: a number is too large"},
        // 200 KB of brackets: refused by the parser at the first one past the bound, not a crash.
        {std::string(100000, '[') + std::string(100000, ']'), "line 1, column 65: not valid JSON: nested more than 64 deep"},
        {replaced(kTemplateFile, "\"descr\": \"getting warm\"", "\"descr\": " + std::string(61, '[') + std::string(61, ']')),
         "line 11, column 93: not valid JSON: nested more than 64 deep"},
        {replaced(kTemplateFile, "\"name\": \"Warm\"", "\"name\": \"W\u202Earm\""),
         "/templates/0: template \"Thermo\": state name contains an invisible or control character (U+202E)"},
        {replaced(kTemplateFile, "\"name\": \"Thermo\"", "\"name\": \"Therm\u043E\""),
         "/templates/0: template name \"Therm\u043E\" mixes look-alike letters"},
        {replaced(kTemplateFile, "\"name\": \"Fast\", \"rate\": 10 }", "\"name\": \"Caf\u00E9\", \"rate\": 10 },"
                  " { \"name\": \"Cafe\u0301\", \"rate\": 10 }"),
         "/poll_rates/1/name: \"Caf\u00E9\" appears twice"},
    };
    for (const Case& c : cases) {
        write(file("bad.json"), c.text);
        ProcessResult r = run({"import", file("bad.json")});
        EXPECT_EQ(r.status, 1) << c.where;
        EXPECT_NE(r.err.find(file("bad.json") + ": " + c.where), std::string::npos) << r.err;
        EXPECT_EQ(run({"export"}).out, before) << c.where;
    }

    // A template running here cannot be replaced: the whole import is refused.
    write(file("t.json"), kTemplateFile);
    ASSERT_EQ(run({"import", file("t.json")}).status, 0);
    ASSERT_EQ(run({"run", "Thermo", "rack1"}).status, 0);
    before = run({"export"}).out;
    ProcessResult r = run({"import", "-"}, replaced(kTemplateFile, "\"value\": 5", "\"value\": 6"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("template \"Thermo\" is running on rack1"), std::string::npos) << r.err;
    EXPECT_EQ(run({"export"}).out, before);
}

// An export goes where its name leads: a link keeps pointing at its file, which keeps its
// mode; a FIFO stays a FIFO and its reader gets the text. A link planted at the temporary
// file's name (fixed here; random in use) fails the write and is neither followed nor removed.
TEST_F(Varoctl, ExportWritesThroughLinksAndPipes) {
    write(file("victim"), "secret");
    chmod(file("victim").c_str(), 0600);
    for (const char* planted_at : {"victim", "absent"}) {  // an existing file; one a follower would create
        std::filesystem::create_symlink(file(planted_at), file("out.json.tmp"));
        std::string why;
        EXPECT_FALSE(varo::write_file_replacing(file("out.json"), "new", &why, 0644,
                                                [](const std::string& target) { return target + ".tmp"; }));
        EXPECT_NE(why.find("File exists"), std::string::npos) << why;
        EXPECT_EQ(std::filesystem::read_symlink(file("out.json.tmp")), file(planted_at));
        EXPECT_EQ(proc::read_file(file("victim")), "secret");
        EXPECT_FALSE(std::filesystem::exists(file("absent")));
        EXPECT_FALSE(std::filesystem::exists(file("out.json")));
        std::filesystem::remove(file("out.json.tmp"));
    }

    ASSERT_EQ(run({"init"}).status, 0);
    const std::string expected = run({"export"}).out;
    write(file("real.json"), "old");
    chmod(file("real.json").c_str(), 0600);
    std::filesystem::create_symlink("real.json", file("link.json"));
    ProcessResult r = run({"export", file("link.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(file("link.json")));
    EXPECT_EQ(proc::read_file(file("real.json")), expected);
    struct stat st {};
    ASSERT_EQ(stat(file("real.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
    int reader = open(file("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    r = run({"export", file("pipe")});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(std::filesystem::is_fifo(file("pipe")));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path() << " left behind";
}

TEST_F(Varoctl, RenderDrawsTheDiagramAsSvgAndPng) {
    {  // Ground, Warm and Hot at places of their own, Cold on the slot of the fourth state (400,
       // 400), as the editor places it: both directions between Ground and Warm, two conditions
       // Warm -> Hot, a loop on Hot.
        auto s = varo::open_store("sqlite:" + file("a.db"));
        s->add_severity({"Warning", 5, "gold"});
        s->add_condition({"Hot", "too hot", "temp > 70\n"});
        s->insert_template({"Thermo", "",
                            {{"Ground", "", "Normal", "Poll", varo::StatePosition{100, 100}},
                             {"Warm", "", "Warning", "Poll", varo::StatePosition{300, 100}},
                             {"Hot", "", "Critical", "Poll", varo::StatePosition{300, 300}}, {"Cold", "", "Minor", "Poll"}},
                            {{"Ground", "Warm", "Hot", {}}, {"Warm", "Ground", "LinkDown", {}}, {"Warm", "Hot", "Hot", {}},
                             {"Warm", "Hot", "LinkDown", {}}, {"Hot", "Hot", "HighErrors", {}}, {"Cold", "Ground", "LinkDown", {}}}});
    }

    ASSERT_EQ(run({"render", "Thermo", file("t.svg")}).status, 0);
    std::string svg = proc::read_file(file("t.svg"));
    auto count = [&](const std::string& pattern) {
        std::regex re(pattern);
        return std::distance(std::sregex_iterator(svg.begin(), svg.end(), re), std::sregex_iterator());
    };
    EXPECT_EQ(4, count("<circle class=\"state\""));
    std::multiset<std::string> names;
    std::regex name_re("<text class=\"name\"[^>]*>(.*?)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), name_re); it != std::sregex_iterator(); ++it)
        names.insert(std::regex_replace((*it)[1].str(), std::regex("<[^>]*>"), ""));
    EXPECT_EQ(names, (std::multiset<std::string>{"Cold", "Ground", "Hot", "Warm"}));
    EXPECT_EQ(5, count("<rect class=\"label\"")) << "one per pair of states, each direction its own";
    EXPECT_EQ(5, count("<polygon class=\"arrow\""));
    EXPECT_EQ(1, count("<circle class=\"loop\""));
    EXPECT_NE(svg.find(">2</tspan>"), std::string::npos) << "Warm -> Hot counts two conditions";

    ASSERT_EQ(run({"render", "Thermo", file("t.png")}).status, 0);
    cairo_surface_t* png = cairo_image_surface_create_from_png(file("t.png").c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(png));
    // From Ground's top left (98, 98, its outline included) to Cold's bottom right (452, 452),
    // with 20 pixels around.
    EXPECT_EQ(452 - 98 + 40, cairo_image_surface_get_width(png));
    EXPECT_EQ(452 - 98 + 40, cairo_image_surface_get_height(png));
    cairo_surface_flush(png);
    auto pixel = [&](int x, int y) {
        const unsigned char* data = cairo_image_surface_get_data(png);
        std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(
            data + (y - 98 + 20) * cairo_image_surface_get_stride(png) + (x - 98 + 20) * 4);
        return p & 0xFFFFFF;
    };
    // Above each name, inside the circle: the severity's colour.
    const std::map<std::string, std::pair<std::pair<int, int>, std::uint32_t>> colours = {
        {"Ground", {{125, 110}, 0x00FF00}}, {"Warm", {{325, 110}, 0xFFD700}},
        {"Hot", {{325, 310}, 0xFF0000}}, {"Cold", {{425, 410}, 0xFFFF00}}};
    for (const auto& [name, where] : colours)
        EXPECT_EQ(where.second, pixel(where.first.first, where.first.second)) << name;
    EXPECT_EQ(0xFFFFFFu, pixel(250, 380)) << "the background is white";
    cairo_surface_destroy(png);

    ProcessResult r = run({"render", "Nothing", file("n.svg")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(file("n.svg")));
    r = run({"render", "Thermo", file("no/such/folder/t.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot draw"), std::string::npos) << r.err;
}

TEST_F(Varoctl, CheckSimulateAndUsed) {
    {  // Clean: a loop through Down with two kinds of action. Messy: a severity the server loses,
       // one condition to two states, an end state and a state nothing leads to.
        auto s = varo::open_store("sqlite:" + file("a.db"));
        s->add_severity({"Doomed", 9, "black"});
        s->add_condition({"Escalate", "raised", "ifOperStatus != \"up\"\n"});
        s->insert_template({"Clean", "", {{"Ground", "", "Normal", "Poll"}, {"Down", "", "Critical", "default_rate"}},
                            {{"Ground", "Down", "LinkDown", {{"COMMAND", "\"/usr/bin/page\"", "\"-u ops\""}, {"CONDITION", "Escalate", ""}}},
                             {"Down", "Ground", "HighErrors", {}}}});
        s->insert_template({"Messy", "", {{"Ground", "", "Doomed", "Poll"}, {"Down", "", "Critical", "Poll"}, {"Orphan", "", "Normal", "Poll"}},
                            {{"Ground", "Down", "LinkDown", {}}, {"Ground", "Ground", "LinkDown", {}}, {"Orphan", "Ground", "HighErrors", {}}}});
    }
    // A store from before deleting a used severity was refused can hold such a template.
    varo::SqliteDb(file("a.db")).exec("DELETE FROM severities WHERE name = ?", {std::string("Doomed")});
    const std::string messy =
        "Messy: Ground: error: severity Doomed is not on the server\n"
        "Messy: Ground: error: condition LinkDown leads to different states: Down, Ground\n"
        "Messy: Down: note: no transition leaves this state\n"
        "Messy: Orphan: warning: cannot be reached from Ground\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"check", "Clean"}, 0, "1 template checked: 0 errors, 0 warnings, 0 notes\n"},
        {{"check", "--", "Clean"}, 0, "1 template checked: 0 errors, 0 warnings, 0 notes\n"},
        {{"--", "check", "--json", "--", "Clean"}, 0, "[]\n"},
        {{"check"}, 1, messy + "2 templates checked: 2 errors, 1 warning, 1 note\n"},
        {{"check", "Clean", "--json"}, 0, "[]\n"},
        {{"check", "Nope"}, 1, ""},
        // (Each kind of step's lines: the simulation's own test.)
        {{"simulate", "Clean", "Bogus"}, 0, "Starts in Ground (severity Normal, poll rate Poll)\n1. Bogus in Ground:\n"
                                             "   no transition: stays in Ground\n"},
        {{"simulate", "Nope", "LinkDown"}, 1, ""},
        {{"used", "condition", "Escalate"}, 0, "Clean: Ground: raised by the transition to Down on LinkDown\n"},
        {{"used", "severity", "Doomed"}, 0, "Messy: Ground: severity of the state\n"},
        {{"used", "pollrate", "Nothing"}, 0, ""},
    };
    for (const Case& c : cases) {
        ProcessResult r = run(c.args);
        EXPECT_EQ(c.status, r.status) << c.args.back() << r.err;
        EXPECT_EQ(c.out, r.out) << c.args.back();
    }
    nlohmann::json findings = nlohmann::json::parse(run({"check", "--json", "Messy"}).out);
    ASSERT_EQ(4u, findings.size());
    EXPECT_EQ((nlohmann::json{{"template", "Messy"}, {"state", "Ground"}, {"level", "error"},
                              {"problem", "missing_severity"}, {"text", "severity Doomed is not on the server"}}),
              findings[0]);
}

TEST_F(Varoctl, EmptyAndNewerStoresInVaroctlAndTheEditor) {
    // A store that was never made: made empty (with its seeds) on first use, never an error.
    for (const char* what : {"templates", "conditions"}) {
        ProcessResult r = run({"list", what});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(run({"export"}).status, 0);

    // A store of a newer schema: every command refused, naming the version, the file untouched.
    varo::SqliteDb(file("a.db")).exec("UPDATE schema_version SET version = 99");
    std::string bytes = proc::read_file(file("a.db"));
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"list", "templates"}, {"add", "pollrate", "Fast", "10"}, {"export"}, {"init"}}) {
        ProcessResult r = run(command);
        EXPECT_EQ(r.status, 1) << command[0];
        EXPECT_NE(r.err.find("99"), std::string::npos) << r.err;
    }
    // The editor says it cannot open Varo and ends with status 1 once that is answered.
    proc::Child editor(proc::tarnedit(), proc::editor_options("sqlite:" + file("a.db"), dir.path()));
    EXPECT_EQ(proc::answer_error(editor).status, 1);
    EXPECT_EQ(proc::read_file(file("a.db")), bytes);
}

// A full disk: named as such by varoctl and the starting editor; reads still work, with no
// program holding the store (its shared index cannot be made) and with one; a write refused
// for want of space gives the log's space back at once, and once there is room it is taken.
TEST_F(Varoctl, AFullDiskIsNamedStillReadAndGivenBackItsSpace) {
    testenv::SmallDisk disk(2048);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const std::string store = "sqlite:" + disk.path() + "/v.db";
    ASSERT_EQ(run({"import", "-"}, kTemplateFile, store).status, 0);
    const std::string before = run({"export"}, "", store).out;

    disk.fill();
    ProcessResult r = run({"list", "templates"}, "", store);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Thermo", 0), 0u);
    EXPECT_EQ(run({"export"}, "", store).out, before);
    r = run({"add", "pollrate", "Fast2", "10"}, "", store);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    proc::Child editor(proc::tarnedit(), proc::editor_options(store, dir.path()));
    r = proc::answer_error(editor);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;

    disk.unfill();
    auto holder = varo::open_store(store);  // as an editor holds it
    disk.fill(256 * 1024);
    const unsigned long long free_before = disk.free_bytes();
    varo::StoreContents big;  // more than the space left
    for (int i = 0; i < 8; ++i) big.conditions.push_back({"Big" + std::to_string(i), "", "# " + std::string(60000, 'x') + "\na > 1\n"});
    std::string text;
    EXPECT_EQ(testenv::refusal([&] { holder->import_contents(big); }, &text), varo::StoreError::Busy);
    EXPECT_NE(text.find("the disk is full"), std::string::npos) << text;
    EXPECT_GE(disk.free_bytes() + 16 * 1024, free_before) << "the refused write's log keeps its space";
    EXPECT_EQ(run({"export"}, "", store).out, before);
    disk.unfill();
    holder->import_contents(big);
    EXPECT_EQ(holder->list_conditions().size(), 3u + big.conditions.size());
}

// A copy by 'backup' of a store another process writes all the while is whole: it exports as
// one of the states the writer leaves, never a mix, and reading it changes none of its bytes.
TEST_F(Varoctl, BackupOfAStoreInUseIsWhole) {
    const std::string store = "sqlite:" + file("live.db");
    std::string exports[2];  // two versions of one big template, imported in turn by another process
    for (int v = 0; v < 2; ++v) {
        nlohmann::json doc = nlohmann::json::parse(kTemplateFile);
        for (int i = 0; i < 400; ++i)
            doc["templates"][0]["states"].push_back({{"name", "S" + std::to_string(i)}, {"descr", std::string(200, v ? 'b' : 'a')},
                                                     {"severity", "Normal"}, {"poll_rate", "Poll"}});
        write(file("v" + std::to_string(v) + ".json"), doc.dump());
        ASSERT_EQ(run({"import", file("v" + std::to_string(v) + ".json")}, "", store).status, 0);
        exports[v] = run({"export"}, "", store).out;
    }
    proc::Options writer;
    writer.args = {"-c", "while :; do \"$0\" import \"$1\" && \"$0\" import \"$2\" || exit 1; done", proc::varoctl(),
                   file("v0.json"), file("v1.json")};
    writer.env = {{"VARO_STORE", store}};
    proc::Child busy("/bin/sh", writer);
    for (int i = 0; i < 5; ++i) {
        ProcessResult r = run({"backup", file("backup.db")}, "", store);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = proc::read_file(file("backup.db"));
        std::string copied = run({"export"}, "", "sqlite:" + file("backup.db")).out;
        EXPECT_TRUE(copied == exports[0] || copied == exports[1]) << "backup " << i << " is not one whole state";
        EXPECT_TRUE(proc::read_file(file("backup.db")) == bytes) << "reading a copy changed it";
    }
    EXPECT_TRUE(busy.running()) << "the writer stopped: " << busy.finish(1).err;
    // Refused: onto the store itself, and from a server (its own pg_dump copies it).
    std::vector<std::tuple<std::string, std::string, std::string>> refused = {{store, "live.db", "is the store itself"}};
    if (with_postgres()) refused.push_back({"pg:" + pg->conninfo(), "pg.db", "pg_dump"});
    for (const auto& [from, to, said] : refused) {
        ProcessResult r = run({"backup", file(to)}, "", from);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(file("pg.db")));
}

}  // namespace
