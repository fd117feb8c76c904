// The copy-and-hash pipeline of the import: the dump's inputs are read by
// one thread, hashed by the caller and, given a copy, written by a third,
// over a ring of chunks, so that every byte is read once and hashing sets
// the pace.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "setup/disc_import.h"
#include "setup/dump_plan.h"

namespace quellmark::setup {

// Reads every input to its recorded size, hashes it and, given a copy,
// writes it there; reports progress from 1 to 99. Returns the digest text;
// given inputDigests, also each input's own digest there (a chunk never
// holds bytes of two inputs).
std::string copyAndHash(std::vector<InputFile>& inputs, HANDLE copy, const std::string& writeFailure,
                        const std::string& phrase, const ImportProgress& progress,
                        std::vector<std::string>* inputDigests = nullptr);

}  // namespace quellmark::setup
