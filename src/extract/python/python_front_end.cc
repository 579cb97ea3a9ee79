// The Python front end: Collect builds each file's summary (python_ir.h), Link resolves the
// whole project at once (python_resolve.h; serial, so its output never depends on threads),
// handing each file's calls and references over as soon as its last pass is done when it can,
// and Resolve hands each file the rest of its share of the result.
#include "extract/python/python_front_end.h"

#include <unordered_map>

#include "extract/python/python_ir.h"
#include "extract/python/python_resolve.h"

namespace corvane::extract {
namespace {

class PythonFrontEnd final : public FrontEnd {
 public:
  explicit PythonFrontEnd(const FrontEndSettings& settings) : settings_(settings) {}

  std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const override {
    return python::CollectPythonFile(file);
  }

  void Link(const std::vector<const FileSummary*>& files,
            const std::vector<std::string>& paths) override {
    link(files, paths, nullptr);
  }

  void LinkHanding(const std::vector<const FileSummary*>& files,
                   const std::vector<std::string>& paths, const Finished& done) override {
    link(files, paths, &done);
  }

  void Resolve(const FileSummary& /*file*/, const std::string& path,
               FileResult& result) const override {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return;
    // Each file's slot is taken by the one thread resolving that file.
    result = std::move(results_[it->second]);
  }

 private:
  void link(const std::vector<const FileSummary*>& files, const std::vector<std::string>& paths,
            const Finished* done) {
    std::vector<const python::PythonFile*> pythonFiles;
    pythonFiles.reserve(files.size());
    for (const FileSummary* f : files) {
      pythonFiles.push_back(static_cast<const python::PythonFile*>(f));
    }
    results_ = python::ResolvePythonProject(pythonFiles, paths, settings_, done);
    for (std::size_t i = 0; i < paths.size(); ++i) byPath_.emplace(paths[i], i);
  }

  FrontEndSettings settings_;
  mutable std::vector<FileResult> results_;
  std::unordered_map<std::string, std::size_t> byPath_;
};

}  // namespace

std::unique_ptr<FrontEnd> NewPythonFrontEnd(const FrontEndSettings& settings) {
  return std::make_unique<PythonFrontEnd>(settings);
}

}  // namespace corvane::extract
