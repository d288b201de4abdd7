// The request mask's input fields that keep one meaning across its jobs,
// by their index in Fendrix1.
#pragma once

namespace tavrel::requests::mask_field {

inline constexpr int kPeriod = 0;
inline constexpr int kYear = 1;
inline constexpr int kCategory = 2;
inline constexpr int kStreet = 3;
inline constexpr int kCustomerState = 4;
inline constexpr int kPaymentChannel = 5;
inline constexpr int kNote = 6;
inline constexpr int kLetters = 7;
inline constexpr int kMunicipality = 19;
inline constexpr int kRound = 20;
inline constexpr int kIstatCode = 21;

}  // namespace tavrel::requests::mask_field
