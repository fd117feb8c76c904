#include "builder/builder_state.h"

namespace quellmark::builder {

BuilderState& builderState() {
    static BuilderState state;
    return state;
}

void resetBuilderState() {
    BuilderState& state = builderState();
    state.buildLog.close();
    state.buildLog.clear();
    state.installationRoot.clear();
    state.kitFolder.clear();
    state.gameFolder.clear();
    state.workFolder.clear();
    state.discImagePath.clear();
    state.logPath.clear();
    state.jobCount = 0;
    state.keepWork = false;
    state.recipe = JsonValue{};
}

}  // namespace quellmark::builder
