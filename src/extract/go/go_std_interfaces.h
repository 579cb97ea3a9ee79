// The standard library's interfaces that project types most often implement (error, io.Reader,
// io.Writer, fmt.Stringer, sort.Interface, http.Handler, ...). The standard library is not
// parsed, yet a call through `w io.Writer` should reach the project's writers: each method of
// these interfaces becomes an external node (`io.Writer.Write`) with DISPATCHES to the project
// methods that implement it. Written here because no library lists them; the table holds the
// method names and their numbers of parameters and results, which is all satisfaction checks.
#ifndef CORVANE_EXTRACT_GO_GO_STD_INTERFACES_H_
#define CORVANE_EXTRACT_GO_GO_STD_INTERFACES_H_

#include <span>
#include <string_view>

namespace corvane::extract::go {

struct StdMethod {
  std::string_view owner;  // the interface that declares the method: "io.Reader"
  std::string_view name;   // "Read"
  int params = 0;
  int results = 0;
};

// The method set of the interface named `name` ("io.ReadWriter", "error"); empty when the
// table does not know it.
std::span<const StdMethod> StdInterfaceMethods(std::string_view name);

// Every interface the table knows, in a fixed order.
std::span<const std::string_view> StdInterfaces();

}  // namespace corvane::extract::go

#endif  // CORVANE_EXTRACT_GO_GO_STD_INTERFACES_H_
