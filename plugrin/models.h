// Plugrin's model table: the model names it opens and, for each, the USB
// hardware ids (vendor and product, four upper-case hex digits each) tried
// in order. No Qt.
#pragma once

#include <vector>

namespace plugrin {

struct ModelRow {
    const char* name;
    struct Id {
        const char* vid; // nullptr ends a row's ids
        const char* pid;
    } ids[3];
};

const std::vector<ModelRow>& ModelTable();

} // namespace plugrin
