// Indexing units in worker processes. Each worker is a child process with its own libclang
// index; the parent hands it one unit at a time and reads back the unit's facts. A unit that
// brings libclang down kills only its worker: the unit is reported as failed, a fresh worker
// takes its place, and the run goes on with the remaining units. So does a unit that runs past
// its time limit: its worker is killed.
#ifndef CORVANE_EXTRACT_CLANG_WORKERS_H_
#define CORVANE_EXTRACT_CLANG_WORKERS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/error.h"
#include "extract/clang/compile_db.h"
#include "extract/clang/indexer.h"
#include "extract/facts.h"

namespace corvane::extract {

// Called in the parent as each unit finishes (in completion order).
using UnitDone = std::function<void(std::size_t unit, UnitFacts&& facts)>;

// Indexes every command with up to `jobs` workers, units handed out in the order given. A worker
// still on one unit after `unitTimeoutSeconds` (0: no limit) is killed and the unit reported as
// failed. Must be called while the process has a single thread (workers are forked). Fails only
// when no worker can be started.
base::Error RunWorkers(const std::vector<CompileCommand>& commands, int jobs,
                       const IndexSettings& settings, std::int64_t unitTimeoutSeconds,
                       const UnitDone& done);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_CLANG_WORKERS_H_
