#pragma once
// The coroutine library types under one name, engine::coro, whichever standard library is in use:
// <coroutine> where the library has it, <experimental/coroutine> on libc++ 13 (the browser build's
// toolchain), which has the same types under std::experimental.

#include <version>

#if defined(__cpp_lib_coroutine)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "this standard library has no coroutine support"
#endif
