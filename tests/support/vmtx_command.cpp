/*
 * Builds a shell command from quoted words, runs it to its end and collects its exit status and
 * both output streams. The streams go to the fixed names stdout and stderr in the folder, so a
 * second run there overwrites the first.
 */
#include "tests/support/vmtx_command.h"

#include <sys/wait.h>

#include <cstdlib>

namespace vspl::test {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote closes the quoting, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Outcome RunProgram(const ScratchFolder& folder, const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input, const std::string& environment) {
    // The environment stays unquoted so that the shell reads it as assignments.
    std::string command = environment + " " + ShellQuoted(program);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    command += " >" + ShellQuoted(folder.Path("stdout")) + " 2>" + ShellQuoted(folder.Path("stderr")) + " <" + ShellQuoted(input);
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // -1 stands for a command that did not exit normally.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadFile(folder.Path("stdout"));
    outcome.err = ReadFile(folder.Path("stderr"));
    return outcome;
}

Outcome RunVmtx(const ScratchFolder& folder, const std::vector<std::string>& arguments, const std::string& input,
                const std::string& environment) {
    return RunProgram(folder, std::string(VMTX_BIN_DIR) + "/vmtx", arguments, input, environment);
}

}  // namespace vspl::test
