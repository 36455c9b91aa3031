// The program itself: a bad configuration stops it before anything starts,
// with exit status 2 and the file, line and key on its error output.
#include "gateway/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace rfidlink::gateway {
namespace {

// Outcome of one run of the program: its exit status and all it wrote to stderr.
struct ProgramRun {
    // -1 lies outside the 0 to 255 that a process can exit with, so a run ended by a signal is not
    // mistaken for a real status.
    int status = -1;
    std::string errors;
};

// Runs the program through the shell and blocks until it ends. `arguments` goes into the command
// line unquoted, so the shell splits it at spaces and "--config x --check" arrives as three
// arguments.
ProgramRun RunGateway(const std::string &arguments, const testing::TempDir &dir)
{
    // A second run with the same `dir` truncates this file, so the errors returned belong to the
    // latest run alone.
    const std::string errorFile = dir.File("stderr.txt");
    const std::string command =
        std::string(RFIDLINK_GATEWAY_PROGRAM) + " " + arguments + " 2>" + errorFile + " >/dev/null";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // If the file can't be opened, `errors` stays empty and the status is still returned.
    if (FILE *f = std::fopen(errorFile.c_str(), "r")) {
        char buffer[1024];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            run.errors.append(buffer, n);
        std::fclose(f);
    }
    return run;
}

TEST(GatewayProgram, BadConfigExitsWith2NamingFileLineAndKey)
{
    testing::TempDir dir;
    const std::string path =
        dir.Write("gw.toml", "[gateway]\nname = \"g\"\n[mqtt]\nbrokers = [\"mqtt://h\"]\n"
                             "qos = 5\n[spool]\npath = \"s.db\"\n[[reader]]\nname = \"r\"\n"
                             "host = \"h\"\n");
    const ProgramRun run = RunGateway("--config " + path, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(path + ":5: mqtt.qos: "), std::string::npos) << run.errors;
    // Nothing was started: no spool was made.
    EXPECT_FALSE(std::filesystem::exists(dir.File("s.db")));
}

TEST(GatewayProgram, TakesItsCommentedExampleConfig)
{
    testing::TempDir dir;
    const ProgramRun run = RunGateway(std::string("--config ") + RFIDLINK_GATEWAY_EXAMPLE + " --check", dir);
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST(GatewayProgram, UsageErrorsExitWith2)
{
    testing::TempDir dir;
    EXPECT_EQ(RunGateway("", dir).status, 2);
    EXPECT_EQ(RunGateway("--bogus", dir).status, 2);
    // The arguments are well formed here but the file is absent, so the message has to name the
    // path.
    const ProgramRun missing = RunGateway("--config " + dir.File("none.toml"), dir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.errors.find(dir.File("none.toml")), std::string::npos) << missing.errors;
}

} // namespace
} // namespace rfidlink::gateway
