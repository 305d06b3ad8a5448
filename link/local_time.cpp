#include "link/local_time.h"

namespace deln {

std::optional<std::tm> LocalTime(std::time_t t) {
    std::tm local{};
#ifdef _WIN32
    // The Windows C runtime has no localtime_r; its localtime_s takes the arguments swapped.
    if (localtime_s(&local, &t) != 0) {
        return std::nullopt;
    }
#else
    if (localtime_r(&t, &local) == nullptr) {
        return std::nullopt;
    }
#endif
    return local;
}

}  // namespace deln
