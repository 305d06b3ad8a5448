#include "link/local_time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace deln {
namespace {

TEST(LocalTime, MktimeBuildsTheSameInstantBack) {
    // From 1970 to 2100: all of them within the range of both the GNU and the Windows C library.
    for (const std::time_t t : {std::time_t{2 * 86400}, std::time_t{1'000'000'000},
                                std::time_t{1'700'000'000}, std::time_t{4'102'444'799}}) {
        const auto local = LocalTime(t);
        ASSERT_TRUE(local.has_value()) << t;
        std::tm copy = *local;
        EXPECT_EQ(std::mktime(&copy), t) << t;
    }
}

TEST(LocalTime, NothingBeyondTheYearsTheCLibraryHandles) {
    EXPECT_FALSE(LocalTime(std::numeric_limits<std::time_t>::max()).has_value());
}

}  // namespace
}  // namespace deln
