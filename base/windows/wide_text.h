// The Windows API takes names as UTF-16; the program keeps them as UTF-8.
#pragma once

#include <string>
#include <string_view>

std::wstring Widened(std::string_view text);
std::string Narrowed(std::wstring_view text);
