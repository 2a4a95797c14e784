// Early return for std::expected: TESSEL_TRY(x, expr) binds the value of expr to x or returns its
// error from the enclosing function; TESSEL_TRY_VOID(expr) does the same for expected<void, E>.
#pragma once

#include <expected>
#include <utility>

#define TESSEL_CONCAT_INNER(a, b) a##b
#define TESSEL_CONCAT(a, b) TESSEL_CONCAT_INNER(a, b)

#define TESSEL_TRY_IMPL(tmp, decl, expr)                    \
  auto tmp = (expr);                                        \
  if (!tmp) return std::unexpected(std::move(tmp).error()); \
  decl = std::move(*tmp)

#define TESSEL_TRY(decl, expr) TESSEL_TRY_IMPL(TESSEL_CONCAT(tessel_try_, __LINE__), decl, expr)

#define TESSEL_TRY_VOID(expr)                                            \
  do {                                                                   \
    auto tessel_try_void_result = (expr);                                \
    if (!tessel_try_void_result)                                         \
      return std::unexpected(std::move(tessel_try_void_result).error()); \
  } while (false)
