// Reading compile_commands.json with the shared JSON tokenizer, and turning an entry's command
// into arguments for libclang.
//
// libclang resolves relative paths against the process's working directory unless it is told
// otherwise, so each unit carries "-working-directory=DIR" instead of the process changing its
// own directory (which workers running side by side could not share). Output and dependency
// file options are dropped: the front end must not write anything. Every other flag is kept,
// including flags only GCC knows: clang reports them as diagnostics and still parses the file.
// A GCC command without -std is given GCC 12's default language (gnu++17 for C++, the C default
// is the same in both compilers), because clang 14 would parse it as C++14 and lose every
// function body that uses a C++17 library feature.
#include "extract/clang/compile_db.h"

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "base/json_reader.h"

namespace corvane::extract {
namespace {

using base::JsonEvent;
using base::JsonReader;

// Skips the value whose first event is `first` (nested containers included).
bool skipValue(JsonReader& reader, JsonEvent first) {
  if (first != JsonEvent::kBeginObject && first != JsonEvent::kBeginArray) {
    return first != JsonEvent::kError;
  }
  std::size_t depth = 1;
  while (depth > 0) {
    JsonEvent event = reader.Next();
    if (event == JsonEvent::kError) return false;
    if (event == JsonEvent::kBeginObject || event == JsonEvent::kBeginArray) ++depth;
    if (event == JsonEvent::kEndObject || event == JsonEvent::kEndArray) --depth;
  }
  return true;
}

struct RawEntry {
  std::string directory;
  std::string file;
  std::string command;
  std::vector<std::string> arguments;
  bool hasDirectory = false;
  bool hasFile = false;
  bool hasCommand = false;
  bool hasArguments = false;
};

std::string baseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// GCC's drivers as build systems name them: gcc, g++, cc, c++, with a target prefix
// (x86_64-linux-gnu-g++) or a version suffix (g++-12). "clang++" and friends are not GCC.
bool isGccDriver(std::string_view argv0) {
  std::string name = baseName(argv0);
  if (name.find("clang") != std::string::npos) return false;
  std::size_t dash = name.find_last_of('-');
  auto endsWithDriver = [](std::string_view n) {
    for (std::string_view d : {"gcc", "g++", "cc", "c++"}) {
      if (n.size() >= d.size() && n.substr(n.size() - d.size()) == d &&
          (n.size() == d.size() || n[n.size() - d.size() - 1] == '-')) {
        return true;
      }
    }
    return false;
  };
  if (endsWithDriver(name)) return true;
  // A version suffix: g++-12, gcc-12.2.
  if (dash != std::string::npos &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash) + 1, name.end(),
                  [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
    return endsWithDriver(std::string_view(name).substr(0, dash));
  }
  return false;
}

bool isCxxSource(std::string_view file, const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-x") return arguments[i + 1].rfind("c++", 0) == 0;
  }
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = file.substr(dot + 1);
  for (std::string_view e : {"cc", "cpp", "cxx", "c++", "C", "CC", "cp", "CPP", "ii"}) {
    if (ext == e) return true;
  }
  return false;
}

}  // namespace

std::string AbsolutePath(const std::string& base, const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(base) / p;
  std::string normal = p.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::vector<std::string> SplitCommandLine(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else if (c == '\'') {
      std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) close = command.size();
      word.append(command.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '"') {
      for (++i; i < command.size() && command[i] != '"'; ++i) {
        if (command[i] == '\\' && i + 1 < command.size()) {
          char next = command[i + 1];
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word += next;
            ++i;
            continue;
          }
        }
        word += command[i];
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

base::Result<std::vector<CompileCommand>> LoadCompileDatabase(const std::string& path) {
  base::Result<std::string> text = base::ReadFile(path);
  if (!text.ok()) {
    return base::Error::Wrap("cannot read compilation database: ", text.error());
  }
  auto malformed = [&path](const std::string& what) {
    return base::Error::New("malformed compilation database " + path + ": " + what);
  };
  JsonReader reader(*text);
  JsonEvent event = reader.Next();
  if (event == JsonEvent::kError) return malformed(reader.error().Text());
  if (event != JsonEvent::kBeginArray) {
    return malformed("expected an array of entries at " + reader.EventPosition());
  }
  std::string dbDir =
      std::filesystem::path(AbsolutePath(std::filesystem::current_path().string(), path))
          .parent_path()
          .string();
  std::vector<CompileCommand> commands;
  for (std::size_t index = 0;; ++index) {
    event = reader.Next();
    if (event == JsonEvent::kEndArray) break;
    if (event == JsonEvent::kError) return malformed(reader.error().Text());
    if (event != JsonEvent::kBeginObject) {
      return malformed("entry " + std::to_string(index + 1) + " at " + reader.EventPosition() +
                       " is not an object");
    }
    std::string where = "entry " + std::to_string(index + 1) + " at " + reader.EventPosition();
    RawEntry raw;
    for (;;) {
      event = reader.Next();
      if (event == JsonEvent::kEndObject) break;
      if (event == JsonEvent::kError) return malformed(reader.error().Text());
      std::string key(reader.Text());
      JsonEvent value = reader.Next();
      if (value == JsonEvent::kError) return malformed(reader.error().Text());
      auto stringField = [&](std::string& target, bool& has) -> base::Error {
        if (value != JsonEvent::kString) {
          return malformed(where + ": \"" + key + "\" is not a string");
        }
        target = std::string(reader.Text());
        has = true;
        return base::Error();
      };
      base::Error error;
      if (key == "directory") {
        error = stringField(raw.directory, raw.hasDirectory);
      } else if (key == "file") {
        error = stringField(raw.file, raw.hasFile);
      } else if (key == "command") {
        error = stringField(raw.command, raw.hasCommand);
      } else if (key == "arguments") {
        if (value != JsonEvent::kBeginArray) {
          return malformed(where + ": \"arguments\" is not an array");
        }
        raw.arguments.clear();
        raw.hasArguments = true;
        for (;;) {
          JsonEvent item = reader.Next();
          if (item == JsonEvent::kEndArray) break;
          if (item == JsonEvent::kError) return malformed(reader.error().Text());
          if (item != JsonEvent::kString) {
            return malformed(where + ": \"arguments\" holds a value that is not a string");
          }
          raw.arguments.emplace_back(reader.Text());
        }
      } else if (!skipValue(reader, value)) {
        return malformed(reader.error().Text());
      }
      if (error) return error;
    }
    if (!raw.hasFile) return malformed(where + ": no \"file\"");
    if (!raw.hasArguments && !raw.hasCommand) {
      return malformed(where + ": neither \"arguments\" nor \"command\"");
    }
    CompileCommand command;
    command.directory = AbsolutePath(dbDir, raw.hasDirectory ? raw.directory : dbDir);
    command.file = AbsolutePath(command.directory, raw.file);
    command.arguments = raw.hasArguments ? std::move(raw.arguments) : SplitCommandLine(raw.command);
    if (command.arguments.empty()) return malformed(where + ": empty command");
    commands.push_back(std::move(command));
  }
  if (reader.Next() != JsonEvent::kEnd) return malformed(reader.error().Text());
  return commands;
}

bool IsAssemblerSource(const CompileCommand& command) {
  const std::vector<std::string>& args = command.arguments;
  std::string language = "none";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-x" && i + 1 < args.size()) {
      language = args[++i];
    } else if (a.size() > 2 && a.compare(0, 2, "-x") == 0) {
      language = a.substr(2);
    } else if (!a.empty() && a[0] != '-' && AbsolutePath(command.directory, a) == command.file) {
      break;  // a -x after the source does not apply to it
    }
  }
  if (language != "none") return language == "assembler" || language == "assembler-with-cpp";
  std::size_t dot = command.file.rfind('.');
  if (dot == std::string::npos || command.file.find('/', dot) != std::string::npos) return false;
  std::string_view ext = std::string_view(command.file).substr(dot + 1);
  return ext == "s" || ext == "S" || ext == "sx" || ext == "asm";
}

std::vector<std::string> ClangArguments(const CompileCommand& command) {
  const std::vector<std::string>& in = command.arguments;
  std::vector<std::string> out;
  out.push_back(in.empty() ? std::string("clang") : in[0]);
  bool hasStd = false;
  for (std::size_t i = 1; i < in.size(); ++i) {
    const std::string& a = in[i];
    // Options whose value is the next argument, or joined to them.
    bool dropWithValue = a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ";
    if (dropWithValue) {
      ++i;
      continue;
    }
    if (a == "-c" || a == "-MD" || a == "-MMD" || a == "-M" || a == "-MM" || a == "-MP" ||
        a == "-MG" || a.rfind("-o", 0) == 0 || a.rfind("-MF", 0) == 0 || a.rfind("-MT", 0) == 0 ||
        a.rfind("-MQ", 0) == 0 || a.rfind("-Wp,-MD", 0) == 0 || a.rfind("-Wp,-MMD", 0) == 0) {
      continue;
    }
    if (a == "--") continue;
    // The source file itself is passed to libclang separately.
    if (!a.empty() && a[0] != '-' && AbsolutePath(command.directory, a) == command.file) continue;
    if (a.rfind("-std=", 0) == 0 || a.rfind("--std=", 0) == 0 || a == "-std" || a == "--std") {
      hasStd = true;
    }
    out.push_back(a);
  }
  if (!hasStd && isGccDriver(out[0]) && isCxxSource(command.file, in)) {
    out.emplace_back("-std=gnu++17");
  }
  out.push_back("-working-directory=" + command.directory);
  return out;
}

}  // namespace corvane::extract
