// Has the compilers that can check a printf format against its arguments do
// so; others (MSVC) take the declaration without the check.
#pragma once

#if defined(__MINGW32__) && !defined(__clang__)
// MinGW's own printf rules are the Microsoft C library's; the program's
// formats follow the C standard, which its C++ library provides.
#define CHECKS_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define CHECKS_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define CHECKS_PRINTF_FORMAT(formatIndex, firstArgument)
#endif
