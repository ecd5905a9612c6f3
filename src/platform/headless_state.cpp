#include "headless_state.h"

namespace headless::internal {

State& Current() {
    static State state;
    return state;
}

}  // namespace headless::internal

void headless::Reset() { internal::Current() = internal::State(); }
