// The in-record images of the numeric storage codes: integers of 1, 2 or 4
// bytes and floats of 4 or 8 bytes, in host byte order.
#pragma once

#include <cstdint>
#include <cstring>

namespace brenvox {

inline std::int64_t int_image_read(const std::uint8_t* s, std::uint32_t width, bool is_signed) {
  switch (width) {
    case 1: return is_signed ? static_cast<std::int8_t>(s[0]) : s[0];
    case 2: {
      std::uint16_t u;
      std::memcpy(&u, s, 2);
      return is_signed ? static_cast<std::int16_t>(u) : u;
    }
    default: {
      std::uint32_t u;
      std::memcpy(&u, s, 4);
      return is_signed ? static_cast<std::int32_t>(u) : static_cast<std::int64_t>(u);
    }
  }
}

inline double float_image_read(const std::uint8_t* s, std::uint32_t width) {
  if (width == 4) {
    float f;
    std::memcpy(&f, s, 4);
    return f;
  }
  double d;
  std::memcpy(&d, s, 8);
  return d;
}

inline void float_image_write(std::uint8_t* t, std::uint32_t width, double v) {
  if (width == 4) {
    const float f = static_cast<float>(v);
    std::memcpy(t, &f, 4);
  } else {
    std::memcpy(t, &v, 8);
  }
}

}  // namespace brenvox
