// The first start: the freshly linked game runs once, headless, and writes
// the memory pages it captures while it starts as JSON documents. The
// builder collects the pages the kernel recipe asks for (named by CRC-32)
// and ends the game as soon as it has them all.
#pragma once

#include <set>
#include <string>

#include "builder/build_context.h"
#include "common/json.h"

namespace quellmark::builder {

// kernel: the recipe's "kernel" object. Reports how much of the start-up
// time limit has passed.
PageMap runFirstStart(BuildContext& context, const JsonValue& kernel);

// Stores every page of a captures document (an array of objects with a
// Base64 "bytes_b64") whose CRC-32 is wanted; a later copy replaces an
// earlier one. Throws on a malformed element, keeping the pages stored before it.
void takeWantedPages(const JsonValue& document, const std::set<std::string>& wanted, PageMap& pages);

}  // namespace quellmark::builder
