// The fields of the messages between the batch and its child processes
// (workers and walks of images): a string as its length, a colon and its
// bytes; a number as such a string of decimal digits.  Reading refuses
// anything that is not a field whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pfsconv {

void PutString(std::string& out, const std::string& s);
void PutNumber(std::string& out, std::uint64_t value);

bool GetString(const std::string& in, std::size_t& at, std::string& s);
// A number no greater than high.
bool GetNumber(const std::string& in, std::size_t& at, std::uint64_t& value, std::uint64_t high);
bool GetNumber(const std::string& in, std::size_t& at, int& value, int high);

}  // namespace pfsconv
