/*
 * Decodes the flow floats from the raw reply bytes on every call, so no copy can go stale.
 */
#include "link/device_data.h"

#include "link/bytes.h"

namespace deln {

float DeviceData::FlowRate() const {
    return LoadFloat(flows.data());
}
float DeviceData::FlowDaily() const {
    return LoadFloat(flows.data() + 4);
}
float DeviceData::FlowThird() const {
    return LoadFloat(flows.data() + 8);
}

}  // namespace deln
