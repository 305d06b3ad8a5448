/*
 * Answers questions about registers and composition shares from the register table.
 */
#include "link/registers.h"

#include "link/register_table.h"

namespace deln {

int ValueWidth(std::uint8_t reg) {
    const RegisterInfo* r = FindRegister(reg);
    return r != nullptr ? r->DecodedWidth() : 0;
}

std::optional<int> CompositionIndex(std::uint8_t reg) {
    const RegisterInfo* r = FindRegister(reg);
    if (r == nullptr) {
        return std::nullopt;
    }
    // Tests the field, not the kind, so the remainder register yields its index too.
    if (const auto* share = std::get_if<ShareField>(&r->field)) {
        return share->index;
    }
    return std::nullopt;
}

int CompositionRow(int index) {
    // Rows must be looked up: index 8 shows in row 20, index 9 in row 9.
    for (const RegisterInfo& r : kRegisterTable) {
        if (const auto* share = std::get_if<ShareField>(&r.field); share && share->index == index) {
            return r.row;
        }
    }
    return 0;
}

}  // namespace deln
