/*
 * Finds table entries by grid row and moves register values between wire bytes and the record.
 * StoreValue and EncodeValue are mirror images: each visits the entry's field, whose type alone
 * selects the conversion, so a new field type needs a branch in both.
 */
#include "link/register_table.h"

#include <cstring>

#include "link/bytes.h"
#include "link/overloaded.h"

namespace deln {

const RegisterInfo* FindByRow(Grid grid, int row) {
    for (const RegisterInfo& r : kRegisterTable) {
        // An entry covers Rows() consecutive rows: the coefficients start at 7 with width 12, so
        // rows 7 to 9 match. Entries off the grids have no rows and match nothing.
        if (r.grid == grid && row >= r.row && row < r.row + r.Rows()) {
            return &r;
        }
    }
    return nullptr;
}

void StoreValue(const RegisterInfo& r, const std::uint8_t* v, DeviceData& d) {
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](std::uint16_t DeviceData::*m) { d.*m = LoadU16(v); },
            [&](std::int32_t DeviceData::*m) { d.*m = LoadI32(v); },
            [&](float DeviceData::*m) { d.*m = LoadFloat(v); },
            [&](std::array<float, 3> DeviceData::*m) {
                // The floats lie back to back, at offsets 0, 4 and 8.
                for (std::size_t i = 0; i < (d.*m).size(); ++i) {
                    (d.*m)[i] = LoadFloat(v + 4 * i);
                }
            },
            [&](VersionField f) {
                d.*f.major = v[0];
                d.*f.minor = v[1];
            },
            [&]<std::size_t N>(std::array<std::uint8_t, N> DeviceData::*m) {
                std::memcpy((d.*m).data(), v, N);
            },
            [&](ShareField f) { d.composition[static_cast<std::size_t>(f.index)] = LoadFloat(v); },
        },
        r.field);
}

std::vector<std::uint8_t> EncodeValue(const RegisterInfo& r, const DeviceData& d) {
    std::vector<std::uint8_t> out;
    // Only sets capacity: the last-point entry has width 16 but no field, so its result stays
    // empty.
    out.reserve(r.width);
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](std::uint16_t DeviceData::*m) { AppendU16(out, d.*m); },
                   [&](std::int32_t DeviceData::*m) { AppendI32(out, d.*m); },
                   [&](float DeviceData::*m) { AppendFloat(out, d.*m); },
                   [&](std::array<float, 3> DeviceData::*m) {
                       for (float x : d.*m) {
                           AppendFloat(out, x);
                       }
                   },
                   [&](VersionField f) {
                       out.push_back(d.*f.major);
                       out.push_back(d.*f.minor);
                   },
                   [&]<std::size_t N>(std::array<std::uint8_t, N> DeviceData::*m) {
                       out.insert(out.end(), (d.*m).begin(), (d.*m).end());
                   },
                   [&](ShareField f) {
                       AppendFloat(out, d.composition[static_cast<std::size_t>(f.index)]);
                   },
               },
               r.field);
    return out;
}

}  // namespace deln
