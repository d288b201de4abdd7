#pragma once
namespace shop {
bool step_done(int rows);
}  // namespace shop
