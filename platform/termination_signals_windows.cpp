/*
 * Watches nothing: the callback is dropped uncalled and received() stays 0, so exit_status()
 * returns its argument.
 */
#include "platform/termination_signals.h"

namespace tavelio {

struct TerminationSignals::Watch {};

TerminationSignals::TerminationSignals(std::function<void(int)>) {}
TerminationSignals::~TerminationSignals() = default;
int TerminationSignals::received() const { return 0; }

}  // namespace tavelio
