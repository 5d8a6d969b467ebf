/*
 * Adds one to the probe's counter during static initialisation, before any test runs.
 */
#include "tests/support/tests/LinkProbe.h"

namespace {
const bool s_registered = (++g_linkProbeRegistrations, true);
}
