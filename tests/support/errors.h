// Which runtime error a step meets, for the tests of failures and the fuzz
// targets alike.
#pragma once

#include <optional>

#include "app/forms/types.h"

namespace testsupport {

// The error number a call throws, or nothing when it returns.
template <typename F>
std::optional<int> errorOf(F&& call) {
    try {
        call();
    } catch (const forms::RuntimeError& e) {
        return e.Number();
    }
    return std::nullopt;
}

}  // namespace testsupport
