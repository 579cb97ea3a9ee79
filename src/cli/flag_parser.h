// The table-driven command-line parser shared by corvane and its companion programs: a program
// lists its flags as bindings (name → the variable that receives the value) and hands the list
// and the arguments to ParseFlagList. The syntax, the error lines and what they mean for the exit
// status are the same for every program.
#ifndef CORVANE_CLI_FLAG_PARSER_H_
#define CORVANE_CLI_FLAG_PARSER_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::cli {

enum class ParseStatus {
  kOk,
  kHelp,   // -h / -help: print the usage text, exit status 0
  kError,  // syntax error: print `errorLine`, then the usage text, exit status 2
};

struct ParseOutcome {
  ParseStatus status = ParseStatus::kOk;
  std::string errorLine;     // without its newline
  std::size_t consumed = 0;  // arguments taken as flags (and "--"); those after are operands
};

// The variable a flag writes; its type decides the flag's kind (string, integer, float, boolean,
// or a list of strings that each use of the flag appends to).
using FlagTarget =
    std::variant<std::string*, std::int64_t*, double*, bool*, std::vector<std::string>*>;

struct FlagBinding {
  std::string_view name;  // without dashes
  FlagTarget target;
  bool* given = nullptr;  // when set, becomes true once the flag is met with a valid value
};

// Parses `args` (the arguments after the invocation name) against `flags`: one or two dashes,
// "-name=value" or the next argument as the value (even when it starts with a dash), booleans
// take a value only after "=", integers in four bases, the last of repeated flags wins, parsing
// stops at the first non-flag argument or after "--" (a list flag keeps every value, in order). On
// an error the variables hold whatever the arguments before the faulty one set.
ParseOutcome ParseFlagList(std::span<const std::string> args, std::span<const FlagBinding> flags);

inline constexpr int kSyntaxErrorStatus = 2;

// A command line split into the program's name (argv[0], which the usage texts show; empty when
// there is none) and the arguments after it.
struct CommandLine {
  std::string program;
  std::span<const std::string> arguments;
};
CommandLine SplitCommandLine(const std::vector<std::string>& args);

// What every program does with a parse that ends the run: for help, `usage` on `err` and status
// 0; for a syntax error, the error line and `usage` on `err` and status 2. Empty when the run
// goes on.
std::optional<int> FinishParse(const ParseOutcome& parsed, const std::string& usage,
                               std::ostream& err);

// A string in double quotes with backslash escapes, as the error lines show values: \" and \\,
// \a \b \f \n \r \t \v, other non-printable characters as \xNN, \uNNNN or \UNNNNNNNN, and each
// byte that is not part of valid UTF-8 as \xNN.
std::string Quote(std::string_view text);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_FLAG_PARSER_H_
