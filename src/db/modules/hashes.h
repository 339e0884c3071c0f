// The two hash uses of the engine, as plain functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// SHA-0 of the password's bytes (code page 936 text, no terminator), in the engine's
// base64 digest text form. This is what the options block stores and compares.
std::string PasswordDigestText(const std::string& password);

// CRC-32 (reflected polynomial 0xEDB88320, start all ones, result inverted) of a
// buffer of any length; 0 for an empty buffer. data may be null when size is 0.
uint32_t Crc32Checksum(const uint8_t* data, size_t size);

}  // namespace qv
