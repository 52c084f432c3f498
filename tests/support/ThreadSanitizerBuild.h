#pragma once

namespace testsupport {

// Whether this build runs under ThreadSanitizer, whose allocator ends the process on an
// allocation it cannot make instead of throwing std::bad_alloc, and whose state of each
// thread counts in a program's resident size.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool ThreadSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool ThreadSanitizerBuild = true;
#else
inline constexpr bool ThreadSanitizerBuild = false;
#endif
#else
inline constexpr bool ThreadSanitizerBuild = false;
#endif

} // namespace testsupport
