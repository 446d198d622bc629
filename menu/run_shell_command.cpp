#include "menu/run_shell_command.h"

#include "platform/platform.h"

namespace {

// Large texts live here rather than on the stack.
PathText Interpreter;
PathText Tail;

}  // namespace

int16_t RunThroughInterpreter(TextRef command, TextRef arguments) {
    TextRef prefix = " /C ";
    if (prefix.Length + command.Length + arguments.Length > PathCapacity) return ProgramNotStarted;
    GetEnvironment("COMSPEC", Interpreter);
    Assign(Tail, prefix);
    Append(Tail, command);
    Append(Tail, arguments);
    SwapVectors();
    int16_t status = RunProgram(Interpreter, Tail);
    SwapVectors();
    return status;
}

int16_t RunShellCommand(TextRef commandLine) {
    return RunThroughInterpreter(commandLine, "");
}

void DeleteCourseFiles(TextRef baseName) {
    const char* const extensions[] = {".FWY", ".HOF"};
    for (const char* extension : extensions) {
        Text<16> command{};
        Assign(command, "DEL ");
        Append(command, baseName);
        Append(command, extension);
        RunShellCommand(command);
    }
}
