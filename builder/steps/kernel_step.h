// The start-up kernel code, in three steps: collect the game's captured
// pages in a first start, rebuild them into capture files (ranges restored
// from the OpenBIOS image, each page and file proved against the recipe),
// then run the overlay compiler on each file and prove the kernel modules it
// leaves in the game's cache folder.
#pragma once

#include <string>

#include "builder/build_context.h"
#include "builder/steps/first_start.h"
#include "common/json.h"

namespace quellmark::builder {

// Empties the game's kernel cache and runs the first start; the pages go to context.kernelPages.
void collectKernelPages(BuildContext& context);
// Writes the capture files into work\kernel.
void writeKernelCaptures(BuildContext& context);
// Compiles every capture file into the kernel cache, reporting after each
// compiler run, and proves the modules.
void runKernelStep(BuildContext& context);

// The text of one capture file: "[" + the records' JSON joined by ", " + "]",
// each record its "fields" template with every "bytes_b64" set to the page
// after its restores. Fails with "Invalid kernel recipe." or "A kernel page
// differs from the tested release."
std::string buildCaptureText(const JsonValue& capture, const PageMap& pages, const std::string& openbios);

}  // namespace quellmark::builder
