#pragma once

// One visitor from several lambdas, for std::visit over a register's record field.

namespace deln {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace deln
