#include "builder/build_error.h"

namespace quellmark::builder {

void failBuild(const std::string& message) { throw BuildError(message); }

}  // namespace quellmark::builder
