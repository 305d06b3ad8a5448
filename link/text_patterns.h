/*
 * Gathers the patterns with placeholders from several headers into one constant array, so that
 * code can go through them in a loop.
 */
#pragma once

// Every marked pattern of link/ that takes arguments, in one list; each needs its translation.

#include <array>

#include "link/bus_scan.h"
#include "link/errors.h"
#include "link/rows.h"
#include "link/trace.h"

namespace deln {

// The size is spelled out and must change with the list: an entry too many does not compile, while
// one too few leaves a null pointer at the end. "целое число" from RangeWording takes no argument
// and is not listed.
inline constexpr std::array<const char*, 13> kLinkTextPatterns = {kNotWholeText,
                                                                  kNotNumberText,
                                                                  kNotDeviceNumberText,
                                                                  kPayloadTooLongText,
                                                                  kTraceUnwritableText,
                                                                  BusScan::kPollingText,
                                                                  BusScan::kFoundText,
                                                                  BusScan::kStoppedAtText,
                                                                  BusScan::kLineHeldText,
                                                                  BusScan::kFailedAtText,
                                                                  kWholeRangeText,
                                                                  kAboveText,
                                                                  kAtMostText};

}  // namespace deln
